// The holiday screen: its order, save checks, date box, fixed-date choice, check-box column and
// the action that adds a year's national holidays.
#include "DialogScript.h"
#include "ScreenDriver.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "core/Feriados.h"
#include "platform/data/DateCodec.h"
#include "platform/data/DbError.h"
#include "platform/widgets/Colors.h"
#include "registries/ufrmFeriado.h"

#include <QCalendarWidget>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>

namespace {

// "Natal 2006-12-25 S" (S fixed, N not, - no value) separated by commas.
void insertHolidays(Connection& c, const QString& rows) {
    // Each entry is split on spaces into description, ISO date and flag, so descriptions cannot
    // hold spaces. An empty string yields no rows because of SkipEmptyParts, and the yearsHolidays
    // cases rely on that.
    for (const QString& r : rows.split(',', Qt::SkipEmptyParts)) {
        const QStringList p = r.trimmed().split(' ');
        const QString flag = p.at(2);
        // The flag "-" stores NULL and "S" stores true; any other flag, such as "N", stores false.
        c.execute("INSERT INTO feriado (dsc_feriado, dat_feriado, ind_dia_fixo) VALUES (?, ?, ?)",
                  {p.at(0), QDate::fromString(p.at(1), Qt::ISODate),
                   flag == "-" ? QVariant() : QVariant(flag == "S")});
    }
}

// Reads column 0, the description, of every grid row in display order.
QStringList listed(const TfrmFeriado& w) {
    QStringList out;
    const QAbstractItemModel* m = widget<DbGrid>(w, "gradeFeriados")->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

// The check box as the list draws it in a cell, on the cell's own background.
QImage expectedCell(const QTableView* grid, const QSize& size, QRgb background, bool ticked) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    QPainter p(&img);
    QStyleOptionButton opt;
    opt.initFrom(grid);
    opt.palette.setColor(QPalette::Base, Qt::white);
    const QRect box = QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1);
    const int w = grid->style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, grid);
    const int h = grid->style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, grid);
    // qMin keeps the indicator inside cells smaller than the style's indicator size.
    opt.rect = QRect(0, 0, qMin(w, box.width()), qMin(h, box.height()));
    opt.rect.moveCenter(box.center());
    opt.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
    p.setClipRect(box);
    grid->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, grid);
    return img;
}

// Grabs the whole viewport and crops one cell, scaling the cell's rectangle by the device pixel
// ratio. At ratio 2, a 100x30 cell at (0,30) becomes a 200x60 region at (0,60). The conversion
// gives the same format that expectedCell paints in, so the images can be compared.
QImage cellImage(QTableView* grid, int row, int column) {
    const QImage all =
        grid->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    const qreal dpr = all.devicePixelRatio();
    return all.copy(QRect(r.topLeft() * dpr, r.size() * dpr));
}

} // namespace

class TestFeriado : public QObject {
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void saveChecks_data();
    void saveChecks();
    void dateBox_data() { TestDb::addEngineRows(); }
    void dateBox();
    void halfTypedDate_data();
    void halfTypedDate();
    void fixedChoice_data() { TestDb::addEngineRows(); }
    void fixedChoice();
    void checkBoxColumn();
    void yearsHolidays_data();
    void yearsHolidays();
    void yearsHolidaysTwice_data() { TestDb::addEngineRows(); }
    void yearsHolidaysTwice();
    void yearsHolidaysBusy_data() { TestDb::addEngineRows(); }
    void yearsHolidaysBusy();
};

void TestFeriado::order_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("listed");
    struct Case {
        const char *tag, *rows, *listed;
    };
    // The expected lists encode the order: fixed ("S") rows first, then the others, each group by
    // full date ascending. A NULL flag ranks with "N": in the third case Z (2000) comes before X
    // (2001).
    const Case cases[] = {
        {"fixed first whatever the dates",
         "Eleicao 2006-10-01 N, Natal 2006-12-25 S, Carnaval 2006-02-28 N, Tiradentes 2007-04-21 S",
         "Natal,Tiradentes,Carnaval,Eleicao"},
        {"each group by the full date",
         "B 2008-01-05 S, A 2007-12-31 S, D 2006-03-01 N, C 2006-02-01 N", "A,B,C,D"},
        {"no flag goes with the dated ones", "X 2001-01-01 -, Y 2009-09-09 S, Z 2000-01-01 N",
         "Y,Z,X"},
        {"same date both kept", "Um 2006-05-01 S, Dois 2006-05-01 S", "Um,Dois"},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.rows) << QString(c.listed);
}

void TestFeriado::order() {
    QFETCH(Engine, engine);
    QFETCH(QString, rows);
    QFETCH(QString, listed);
    TestDb db(engine);
    insertHolidays(db.conn(), rows);
    TfrmFeriado w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    // The local QString named listed hides the helper, so the helper is reached through the global
    // scope.
    QStringList got = ::listed(w);
    if (listed == "Um,Dois") // same key: either order
        got.sort(), got = QStringList{"Um", "Dois"};
    QCOMPARE(got.join(','), listed);
    // On opening, the focus is in the description box.
    QCOMPARE(w.focusWidget(), widget<DbEdit>(w, "edDescricao"));
}

void TestFeriado::saveChecks_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("date");  // keys typed into the date box
    QTest::addColumn<QString>("fixed"); // caption picked; empty: none
    QTest::addColumn<QString>("message");
    struct Case {
        const char *tag, *description, *date, *fixed, *message;
    };
    // The checks run in this order: description, date, choice. Each failing case supplies valid
    // values for the earlier fields, so its message is the first one that fails.
    const Case cases[] = {
        {"nothing", "", "", "", "Favor informar a descrição do feriado!"},
        {"blank description", "  ", "25122006", "Sim", "Favor informar a descrição do feriado!"},
        {"no date", "Natal", "", "Sim", "Favor informar a data do feriado!"},
        {"no choice", "Natal", "25122006", "", "Favor informar se o feriado é nacional ou não!"},
        {"fixed", "Natal", "25122006", "Sim", ""},
        {"not fixed", "Eleição", "01102006", "Não", ""},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.description) << QString(c.date) << QString(c.fixed)
                << QString(c.message);
}

// One holiday, Outro, exists beforehand, so the table holds one row after a refused save and two
// after a successful one.
void TestFeriado::saveChecks() {
    QFETCH(Engine, engine);
    QFETCH(QString, description);
    QFETCH(QString, date);
    QFETCH(QString, fixed);
    QFETCH(QString, message);
    TestDb db(engine);
    insertHolidays(db.conn(), "Outro 2000-01-01 N");
    TfrmFeriado w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    widget<QToolButton>(w, "btnInserir")->click();
    QCOMPARE(w.focusWidget(), widget<DbEdit>(w, "edDescricao"));
    // The choice starts empty on a new record, so a missing choice can be tested.
    QCOMPARE(widget<DbComboBox>(w, "cbDataFixa")->currentText(),
             QString()); // a new holiday has no choice
    drv::typeInto(widget<DbEdit>(w, "edDescricao"), description);
    // Focus and cursor position 0 make the typed digits fill the date mask from the day onward,
    // for example "25122006" shows as 25/12/2006.
    widget<DbDateEdit>(w, "edData")->setFocus();
    widget<DbDateEdit>(w, "edData")->setCursorPosition(0);
    QTest::keyClicks(widget<DbDateEdit>(w, "edData"), date);
    if (!fixed.isEmpty())
        QVERIFY(drv::pick(widget<DbComboBox>(w, "cbDataFixa"), fixed));
    // The focus is recorded after the last entry; unlike the department screen, a refused save
    // here is expected to leave it in place.
    QWidget* focused = w.focusWidget();

    DialogScript s;
    if (!message.isEmpty())
        s.box("Atenção", message);
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    const int stored = db.conn().selectValue("SELECT count(*) FROM feriado").toInt();
    if (!message.isEmpty()) {
        QCOMPARE(stored, 1);
        QCOMPARE(dataModule<TdtmFeriado>(w)->qryFeriado()->state(), Dataset::State::Insert);
        QCOMPARE(widget<DbEdit>(w, "edDescricao")->text(), description);
        QCOMPARE(widget<DbComboBox>(w, "cbDataFixa")->currentText(), fixed);
        QCOMPARE(w.focusWidget(), focused);
        return;
    }
    QCOMPARE(stored, 2);
    const ResultSet rs = db.conn().select(
        "SELECT dat_feriado, ind_dia_fixo FROM feriado WHERE dsc_feriado = ?", {description});
    QCOMPARE(rs.rows.size(), 1);
    // DateCodec::fromDb reads the stored value for each engine; a midnight QDateTime is expected,
    // so no time of day is stored.
    QCOMPARE(DateCodec::fromDb(rs.rows.first().at(0)),
             QDateTime(QDate::fromString(date, "ddMMyyyy"), QTime(0, 0)));
    QCOMPARE(rs.rows.first().at(1).toBool(), fixed == "Sim");
    QCOMPARE(dataModule<TdtmFeriado>(w)->qryFeriado()->state(), Dataset::State::Browse);
    QCOMPARE(w.focusWidget(), widget<DbEdit>(w, "edDescricao"));
    QCOMPARE(drv::enabledButtons(&w),
             QString("Inserir Pesquisar Excluir Primeiro Anterior Próximo Último"));
}

// The "sal" and "ant" gestures are toolbar names handed to drv::toolbar, "row" clicks a grid row,
// and "tab" presses Tab. "251220" leaves the year unfinished, "31022007" names a day that does not
// exist, and "25" fills only the day.
void TestFeriado::halfTypedDate_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("digits");  // typed over the date of "Eleicao"
    QTest::addColumn<QString>("gesture"); // how the operator tries to leave it
    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e) + ": ";
        QTest::newRow(qPrintable(n + "two-digit year, Salvar")) << e << "251220"
                                                                << "sal";
        QTest::newRow(qPrintable(n + "no such day, Salvar")) << e << "31022007"
                                                             << "sal";
        QTest::newRow(qPrintable(n + "two-digit year, Anterior")) << e << "251220"
                                                                  << "ant";
        QTest::newRow(qPrintable(n + "day only, list click")) << e << "25"
                                                              << "row";
        QTest::newRow(qPrintable(n + "two-digit year, Tab")) << e << "251220"
                                                             << "tab";
    }
}

// The date of Eleicao is cleared and partly retyped, and leaving is attempted. One invalid-date
// box is expected, with the stored date, the Edit state, the text and the focus all kept. Typing a
// full date then saves.
void TestFeriado::halfTypedDate() {
    QFETCH(Engine, engine);
    QFETCH(QString, digits);
    QFETCH(QString, gesture);
    TestDb db(engine);
    insertHolidays(db.conn(), "Natal 2006-12-25 S, Eleicao 2006-10-01 N");
    TfrmFeriado w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    // Natal, being fixed, is first, so Proximo moves to Eleicao.
    widget<QToolButton>(w, "btnProximo")->click();
    widget<DbDateEdit>(w, "edData")->setFocus();
    // Select-all plus Backspace empties the mask before typing, as in dateBox.
    widget<DbDateEdit>(w, "edData")->selectAll();
    QTest::keyClick(widget<DbDateEdit>(w, "edData"), Qt::Key_Backspace);
    widget<DbDateEdit>(w, "edData")->setCursorPosition(0);
    QTest::keyClicks(widget<DbDateEdit>(w, "edData"), digits);
    const QString typed = widget<DbDateEdit>(w, "edData")->displayText();

    DialogScript s;
    s.box("Atenção", "Data inválida no campo Data!");
    if (gesture == "row")
        drv::clickRow(widget<DbGrid>(w, "gradeFeriados"), 0);
    else if (gesture == "tab")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    else
        QVERIFY(drv::toolbar(&w, gesture));
    // Pending events are processed so that a box raised from a queued handler appears before the
    // script is checked.
    QTest::qWait(0);
    VERIFY_SCRIPT(s);
    // Nothing written, the record still edited, the text kept and the focus back in the box.
    QCOMPARE(DateCodec::fromDb(db.conn().selectValue(
                 "SELECT dat_feriado FROM feriado WHERE dsc_feriado = 'Eleicao'")),
             QDateTime(QDate(2006, 10, 1), QTime(0, 0)));
    QCOMPARE(dataModule<TdtmFeriado>(w)->qryFeriado()->state(), Dataset::State::Edit);
    QCOMPARE(dataModule<TdtmFeriado>(w)->qryFeriado()->asString("dsc_feriado"), QString("Eleicao"));
    QCOMPARE(widget<DbDateEdit>(w, "edData")->displayText(), typed);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(widget<DbDateEdit>(w, "edData")));
    // Corrected, it saves.
    widget<DbDateEdit>(w, "edData")->setCursorPosition(0);
    QTest::keyClicks(widget<DbDateEdit>(w, "edData"), "25122020");
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(DateCodec::fromDb(db.conn().selectValue(
                 "SELECT dat_feriado FROM feriado WHERE dsc_feriado = 'Eleicao'")),
             QDateTime(QDate(2020, 12, 25), QTime(0, 0)));
}

void TestFeriado::dateBox() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    insertHolidays(db.conn(), "Natal 2006-12-25 S, Eleicao 2006-10-01 N");
    TfrmFeriado w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    // Dates show as dd/MM/yyyy, and the screen opens on Natal.
    QCOMPARE(widget<DbDateEdit>(w, "edData")->displayText(), QString("25/12/2006"));
    widget<QToolButton>(w, "btnProximo")->click();
    QCOMPARE(widget<DbDateEdit>(w, "edData")->displayText(), QString("01/10/2006"));
    widget<QToolButton>(w, "btnInserir")->click();
    QCOMPARE(widget<DbDateEdit>(w, "edData")->displayText(), DateCodec::EmptyMask);
    widget<QToolButton>(w, "btnCancelar")->click();
    QCOMPARE(widget<DbDateEdit>(w, "edData")->displayText(), QString("01/10/2006"));

    // Emptied and moved away from: the date goes, no check asked.
    widget<DbDateEdit>(w, "edData")->setFocus();
    widget<DbDateEdit>(w, "edData")->selectAll();
    QTest::keyClick(widget<DbDateEdit>(w, "edData"), Qt::Key_Backspace);
    QCOMPARE(widget<DbDateEdit>(w, "edData")->displayText(), DateCodec::EmptyMask);
    QVERIFY(dataModule<TdtmFeriado>(w)->qryFeriado()->isNull("dat_feriado"));
    widget<QToolButton>(w, "btnPrimeiro")->click();
    QVERIFY(db.conn()
                .selectValue("SELECT dat_feriado FROM feriado WHERE dsc_feriado = "
                             "'Eleicao'")
                .isNull());

    // Chosen in the calendar.
    widget<QToolButton>(w, "btnUltimo")->click();
    widget<DbDateEdit>(w, "edData")->showCalendar();
    QCalendarWidget* cal = widget<DbDateEdit>(w, "edData")->calendar();
    QVERIFY(cal->isVisible());
    cal->setSelectedDate(QDate(2007, 9, 7));
    // Return on the calendar's inner table view accepts the selected date and closes the popup.
    QTest::keyClick(cal->findChild<QTableView*>(), Qt::Key_Return);
    QVERIFY(!cal->isVisible());
    QCOMPARE(widget<DbDateEdit>(w, "edData")->displayText(), QString("07/09/2007"));
    QCOMPARE(dataModule<TdtmFeriado>(w)->qryFeriado()->state(), Dataset::State::Edit);
    DialogScript s;
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(DateCodec::fromDb(db.conn().selectValue(
                 "SELECT dat_feriado FROM feriado WHERE dsc_feriado = 'Eleicao'")),
             QDateTime(QDate(2007, 9, 7), QTime(0, 0)));
}

void TestFeriado::fixedChoice() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    insertHolidays(db.conn(), "Natal 2006-12-25 S, Eleicao 2006-10-01 N");
    TfrmFeriado w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    // The box shows "Sim" for a true flag and "Não" for false.
    QCOMPARE(widget<DbComboBox>(w, "cbDataFixa")->currentText(), QString("Sim"));
    widget<QToolButton>(w, "btnProximo")->click();
    QCOMPARE(widget<DbComboBox>(w, "cbDataFixa")->currentText(), QString("Não"));
    QVERIFY(drv::pick(widget<DbComboBox>(w, "cbDataFixa"), "Sim"));
    QCOMPARE(dataModule<TdtmFeriado>(w)->qryFeriado()->state(), Dataset::State::Edit);
    DialogScript s;
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(db.conn()
                 .selectValue("SELECT ind_dia_fixo FROM feriado WHERE dsc_feriado = 'Eleicao'")
                 .toBool(),
             true);
    // Saved rows keep their place until the next opening; then both are fixed, by date.
    w.hide();
    QVERIFY(drv::showScreen(&w));
    // After reopening, both rows are fixed, so the order is by date alone: October's Eleicao
    // before December's Natal.
    QCOMPARE(listed(w).join(','), QString("Eleicao,Natal"));
}

void TestFeriado::checkBoxColumn() {
    // Only SQLite is used, because this checks how the column is drawn rather than how it is
    // stored.
    TestDb db(Engine::SQLite);
    insertHolidays(db.conn(), "Natal 2006-12-25 S, Carnaval 2006-02-28 N, Velho 2001-01-01 -");
    TfrmFeriado w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    QTableView* grid = widget<DbGrid>(w, "gradeFeriados");
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QString("Data fixa?"));
    // Rows: Natal (current), Velho, Carnaval. A tick where the flag is true, an empty box
    // otherwise, no "Sim"/"Não", on the cell's own background.
    const bool ticks[] = {true, false, false};
    for (int row = 0; row < 3; ++row) {
        const QImage cell = cellImage(grid, row, 2);
        // Pixel (0,0) lies outside the box inset by one pixel, so it gives the cell's background
        // alone.
        const QRgb bg = cell.pixel(0, 0);
        QCOMPARE(cell, expectedCell(grid, cell.size(), bg, ticks[row]));
        // The opposite state must differ, so the first comparison cannot pass with an indicator
        // that looks the same ticked and unticked.
        QVERIFY(cell != expectedCell(grid, cell.size(), bg, !ticks[row]));
    }
    // No grey current row: its other cells keep the list's own selection colour.
    const QImage current = cellImage(grid, 0, 0);
    // A pixel near the right edge of the first row's first cell, away from its text, stands for
    // the row's background. The check cell's corner must match it, so both cells share the
    // selection colour.
    QVERIFY(QColor(current.pixel(current.width() - 2, 1)) != Colors::currentRow());
    QCOMPARE(cellImage(grid, 0, 2).pixel(0, 0), current.pixel(current.width() - 2, 1));
}

namespace {

// The same text is the button's tool tip and the prompt's title.
const QString Gerar = QStringLiteral("Gerar feriados do ano");

int storedHolidays(Connection& c) {
    return c.selectValue("SELECT count(*) FROM feriado").toInt();
}

} // namespace

void TestFeriado::yearsHolidays_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("existing"); // rows already there
    QTest::addColumn<QString>("typed");    // the prompt's answer; null: "Cancela"
    QTest::addColumn<int>("added");        // -1: refused as no year
    struct Case {
        const char *tag, *existing, *typed;
        int added;
    };
    // The refused cases set the accepted range at 1900 to 2199 inclusive, after trimming blanks; a
    // sign, letters or a letter O among digits are refused.
    const Case cases[] = {
        {"empty table", "", "2026", 13},
        {"year typed with blanks", "", " 2027 ", 13},
        // A fixed holiday counts for every year; a moving one only on its own date.
        {"some there", "Natal 1990-12-25 S, Carnaval 2026-02-17 N, Carnaval 2025-03-03 N", "2026",
         11},
        {"first year taken", "", "1900", 13},
        {"last year taken", "", "2199", 13},
        {"cancelled", "", nullptr, 0},
        {"not a number", "", "dois mil", -1},
        {"digits and letters", "", "2O26", -1},
        {"before 1900", "", "1899", -1},
        {"after 2199", "", "2200", -1},
        {"negative", "", "-2026", -1},
    };
    // A null typed pointer becomes a null QString, which is distinct from an empty answer and
    // stands for "Cancela".
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.existing) << (c.typed ? QString(c.typed) : QString()) << c.added;
}

void TestFeriado::yearsHolidays() {
    QFETCH(Engine, engine);
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    QFETCH(int, added);
    TestDb db(engine);
    insertHolidays(db.conn(), existing);
    const int before = storedHolidays(db.conn());
    TfrmFeriado w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    QCOMPARE(widget<QToolButton>(w, "btnGerarFeriados")->toolTip(), Gerar);
    QVERIFY(widget<QToolButton>(w, "btnGerarFeriados")->isEnabled());

    DialogScript s;
    // The third argument is false only for the null, cancelled answer.
    s.prompt(Gerar, typed, !typed.isNull());
    if (added < 0)
        s.box("Atenção", "Favor informar um ano entre 1900 e 2199!");
    else if (!typed.isNull())
        s.dlg(Dialogs::Kind::Information, Feriados::descreveInclusao(added), Dialogs::Button::Ok,
              {Dialogs::Button::Ok});
    widget<QToolButton>(w, "btnGerarFeriados")->click();
    VERIFY_SCRIPT(s);
    // The year offered is the current one.
    QCOMPARE(s.seen().first().kind, Dialogs::Kind::InputPrompt);
    // The prompt offers the current year, so the expectation is computed at run time.
    QCOMPARE(s.seen().first().initialText, QString::number(QDate::currentDate().year()));
    // qMax turns the refused case's −1 into 0: refusing and cancelling both add nothing.
    QCOMPARE(storedHolidays(db.conn()), before + qMax(added, 0));
    // The list shows what the table holds.
    QCOMPARE(listed(w).size(), before + qMax(added, 0));
    QCOMPARE(dataModule<TdtmFeriado>(w)->qryFeriado()->state(), Dataset::State::Browse);
    QVERIFY(widget<QToolButton>(w, "btnGerarFeriados")->isEnabled());
}

void TestFeriado::yearsHolidaysTwice() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    TfrmFeriado w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    DialogScript s;
    s.prompt(Gerar, "2026");
    s.dlg(Dialogs::Kind::Information, "13 feriados incluídos.", Dialogs::Button::Ok);
    widget<QToolButton>(w, "btnGerarFeriados")->click();
    VERIFY_SCRIPT(s);
    // On an empty table, 2026 adds all 13.
    QCOMPARE(storedHolidays(db.conn()), 13);
    QVERIFY(listed(w).contains("Sexta-feira da Paixão"));
    QCOMPARE(listed(w).size(), 13);

    s.prompt(Gerar, "2026");
    s.dlg(Dialogs::Kind::Information, "Nenhum feriado incluído: todos já estavam cadastrados.",
          Dialogs::Button::Ok);
    widget<QToolButton>(w, "btnGerarFeriados")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(storedHolidays(db.conn()), 13);

    // The next year brings only its four moving holidays.
    s.prompt(Gerar, "2027");
    s.dlg(Dialogs::Kind::Information, "4 feriados incluídos.", Dialogs::Button::Ok);
    widget<QToolButton>(w, "btnGerarFeriados")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(storedHolidays(db.conn()), 17);
    QCOMPARE(listed(w).size(), 17);

    // Not while a holiday is being typed: the button is off, and the record stays as it is.
    widget<QToolButton>(w, "btnInserir")->click();
    QVERIFY(!widget<QToolButton>(w, "btnGerarFeriados")->isEnabled());
    drv::typeInto(widget<DbEdit>(w, "edDescricao"), "Aniversario");
    QVERIFY(!widget<QToolButton>(w, "btnGerarFeriados")->isEnabled());
    widget<QToolButton>(w, "btnCancelar")->click();
    QVERIFY(widget<QToolButton>(w, "btnGerarFeriados")->isEnabled());
    QCOMPARE(storedHolidays(db.conn()), 17);
}

// While another copy adds holidays, the action fails with the database's error (the general error
// display shows it), reports nothing as added and leaves the list; once the other copy is done,
// it adds what is still missing.
void TestFeriado::yearsHolidaysBusy() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    TfrmFeriado w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    // A second connection to the same database opens its own transaction, locks the numbering of
    // feriado and inserts Natal 2026 without committing.
    Connection other(QStringLiteral("other_copy"));
    other.setConnectionString(db.target());
    other.open();
    other.beginTransaction();
    other.lockNumbering(QStringLiteral("feriado"));
    other.execute("INSERT INTO feriado (dsc_feriado, dat_feriado, ind_dia_fixo) VALUES (?, ?, ?)",
                  {QString("Natal"), QDate(2026, 12, 25), true});
    // A short busy timeout makes the blocked action fail quickly instead of waiting for the other
    // transaction.
    db.conn().setBusyTimeout(300);

    DialogScript s;
    s.prompt(Gerar, "2026");
    // Calling the handler directly lets QVERIFY_THROWS_EXCEPTION catch the DbError that a click
    // passes to the general error display.
    QVERIFY_THROWS_EXCEPTION(DbError, w.btnGerarFeriadosClick());
    VERIFY_SCRIPT(s);
    // The list is empty: the uncommitted Natal is not seen, and nothing was added.
    QCOMPARE(listed(w).size(), 0);
    QCOMPARE(dataModule<TdtmFeriado>(w)->qryFeriado()->state(), Dataset::State::Browse);
    QVERIFY(widget<QToolButton>(w, "btnGerarFeriados")->isEnabled());

    // After the commit Natal 2026 exists, so 12 are added, making 13.
    other.commit();
    s.prompt(Gerar, "2026");
    s.dlg(Dialogs::Kind::Information, "12 feriados incluídos.", Dialogs::Button::Ok);
    widget<QToolButton>(w, "btnGerarFeriados")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(storedHolidays(db.conn()), 13);
    QCOMPARE(listed(w).size(), 13);
}

QTEST_MAIN(TestFeriado)
#include "tst_feriado.moc"
