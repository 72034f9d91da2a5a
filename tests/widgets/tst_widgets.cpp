// The data-aware controls over a real dataset: what they show, what typing writes, the key
// filters, the lookup box, the grid and the screen frame.
#include "DialogScript.h"
#include "TestDb.h"
#include "platform/data/DateCodec.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbCurrencyEdit.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupComboBox.h"
#include "platform/widgets/ScreenFrame.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <limits>

namespace {

// Marks a units column row whose field must end up null. It is the smallest qint64, so it cannot
// match any amount in the table, the largest of which is 9999999999900.
constexpr qint64 NoValue = std::numeric_limits<qint64>::min();

// Employees of two members, read through datasets as a screen's data module would.
struct Data {
    // Builds two members and two employees. Ana has every field set: CPF 123, admission 25/12/2006
    // and salary 1.500,00. Bia has only her member, so the tests that call q.next() start from her
    // empty date, CPF and salary.
    Data() : db(Engine::SQLite) {
        Connection& c = db.conn();
        // The generated keys are kept in alfa and beta, so the tests compare against them rather
        // than against fixed numbers.
        alfa = c.insertReturning("INSERT INTO associado (nom_associado) VALUES ('Alfa') "
                                 "RETURNING cod_associado",
                                 {})
                   .toInt();
        beta = c.insertReturning("INSERT INTO associado (nom_associado) VALUES ('Beta') "
                                 "RETURNING cod_associado",
                                 {})
                   .toInt();
        // The salary is parsed from the Brazilian form 1.500,00, and the controls are expected to
        // show it back in that form.
        c.execute("INSERT INTO funcionario (cod_associado, nom_funcionario, num_cpf, "
                  "dat_admissao, vlr_salario) VALUES (?, 'Ana', '123', ?, ?)",
                  {alfa, QDate(2006, 12, 25), Money::parse("1.500,00")->toVariant()});
        c.execute("INSERT INTO funcionario (cod_associado, nom_funcionario) VALUES (?, 'Bia')",
                  {beta});
        // Ordering by name makes Alfa row 0 and Beta row 1. The lookup box test relies on this for
        // its count of 2 and its first text Alfa.
        members.setSql("select cod_associado, nom_associado from associado order by "
                       "nom_associado");
        // The members dataset is opened before q, whose lookup field nom_associado takes its text
        // from members.
        members.defineField("cod_associado", FieldKind::Integer);
        members.open();
        // Ordering by name puts Ana at row 0 and Bia at row 1, and Caio or the zero-padded
        // Funcionário rows added later sort after them.
        q.setSql("select * from funcionario order by nom_funcionario");
        // Names the table and key column that post writes to; every check through stored() depends
        // on it.
        q.setUpdateTable("funcionario", "cod_funcionario");
        q.defineField("cod_associado", FieldKind::Integer);
        // Size 80 becomes the edit's limit, and the label Nome becomes the grid's header.
        q.defineField("nom_funcionario", FieldKind::String, "Nome").size = 80;
        // Size 14 is what cuts the 18 digits typed in the grid down to 12345678901234.
        q.defineField("num_cpf", FieldKind::String, "Cpf").size = 14;
        q.defineField("dat_admissao", FieldKind::Date, "Admissão");
        // Two decimals is why 1500 is shown as 1.500,00.
        q.defineField("vlr_salario", FieldKind::Money, "Salário").decimals = 2;
        // Adds nom_associado to each employee by matching its cod_associado against
        // members.cod_associado; Associado is the header text the grid shows.
        q.addLookupField("nom_associado", "cod_associado", &members, "cod_associado",
                         "nom_associado", "Associado");
        q.open();
        src.setDataSet(&q);
        srcMembers.setDataSet(&members);
    }
    // Reads straight from the table, past the datasets, to see what post really stored. The column
    // is pasted into the SQL, so an expression such as count(*) works too, while the name is bound
    // as a parameter.
    QVariant stored(const QString& column, const QString& name) {
        return db.conn().selectValue(
            QString("SELECT %1 FROM funcionario WHERE nom_funcionario = ?").arg(column), {name});
    }
    TestDb db;
    int alfa = 0, beta = 0;
    Dataset members{&db.conn()};
    Dataset q{&db.conn()};
    DataSource src, srcMembers;
};

// Sends the keys of a small script: "\b" backspace, "\r" Enter, "^V" the paste shortcut,
// anything else its character.
void press(QWidget* w, const QString& keys) {
    // Walks the script one character at a time, because "^" consumes the character after it.
    for (int i = 0; i < keys.size(); ++i) {
        const QChar c = keys.at(i);
        // Backspace and Enter go as keys. Other ASCII goes through keyClick's char overload. A
        // character above 127, such as ç, is sent as a raw key event carrying its text, since the
        // char overload takes a single byte.
        if (c == '\b')
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (c == '\r')
            QTest::keyClick(w, Qt::Key_Return);
        else if (c == '^' && i + 1 < keys.size()) {
            // Advances past the letter, so "^V" sends one Ctrl+V and not also a V. A "^" at the
            // very end falls through and is sent as a caret.
            QTest::keyClick(w, keys.at(++i).toLatin1(), Qt::ControlModifier);
        } else if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

// Types into the current cell of an editable grid: the first key opens the cell's editor,
// the rest go to it, Enter commits (the grid does it from its event queue).
void typeInCell(QAbstractItemView* g, const QString& text) {
    // Only the first key goes to the grid itself, where it opens the editor. The editor then has
    // the focus, so the rest of the text and Enter are sent to whatever widget has focus.
    press(g, text.left(1));
    press(QApplication::focusWidget(), text.mid(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Runs the queued commit; without it the field would still hold the old value when the caller
    // reads it.
    QCoreApplication::processEvents();
}

// A window holding the controls, shown and active, so that keys and focus behave.
struct Host {
    // A vertical layout stacks the controls; add() hands back the control with its own type, so
    // calls like h.add(new DbEdit) can be used at once.
    Host() { w.setLayout(new QVBoxLayout); }
    template <class T> T* add(T* c) {
        w.layout()->addWidget(c);
        return c;
    }
    // Returns whether the window became active; every caller checks it because key clicks and
    // focus changes need an active window.
    bool show() {
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    }
    QWidget w;
};

} // namespace

// Each slot builds its own Data and Host, so every test starts from the same two employees and a
// fresh window.
class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void digitsOnly_data();
    void digitsOnly();
    void digitsOnlyPaste();
    void editFollowsRecord();
    void limit();
    void dateEdit_data();
    void dateEdit();
    void datePaste_data();
    void datePaste();
    void currencyEdit_data();
    void currencyEdit();
    void comboBox();
    void lookupComboBox();
    void grid();
    void gridEditable();
    void gridWidthFollowsColumns();
    void gridPopupMenu();
    void gridWholeRows_data();
    void gridWholeRows();
    void gridTab_data();
    void gridTab();
    void colors_data();
    void colors();
    void frameEsc();
    void saveDialogShowsWhole();
    void promptShowsWhole_data();
    void promptShowsWhole();
    void databaseLocksKept_data();
    void databaseLocksKept();
};

// The beeps column counts refused keys. For example, "1 2.3-/" has four non-digits and so four
// beeps, and "12x\b" beeps once for x and then deletes the 2, leaving "1". Enter and backspace
// never beep, while Ctrl+V and Ctrl+C are refused with one beep each.
void TestWidgets::digitsOnly_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    QTest::newRow("digits") << "0123456789"
                            << "0123456789" << 0;
    QTest::newRow("letter dropped") << "12a3"
                                    << "123" << 1;
    QTest::newRow("space and punctuation") << "1 2.3-/"
                                           << "123" << 4;
    QTest::newRow("accented letter") << "1ç"
                                     << "1" << 1;
    QTest::newRow("backspace deletes") << "123\b"
                                       << "12" << 0;
    QTest::newRow("backspace after a refused key") << "12x\b"
                                                   << "1" << 1;
    QTest::newRow("enter passes") << "12\r"
                                  << "12" << 0;
    QTest::newRow("paste shortcut dropped") << "1^V"
                                            << "1" << 1;
    QTest::newRow("copy shortcut dropped") << "1^C"
                                           << "1" << 1;
}

// The clipboard holds digits, so a refused Ctrl+V shows the filter at work rather than an unusable
// clipboard. clear() empties Ana's 123 before the keys are typed.
void TestWidgets::digitsOnly() {
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    Data d;
    Host h;
    auto* e = h.add(new DbEdit);
    e->setDataSource(&d.src, "num_cpf");
    e->setDigitsOnly(true);
    QVERIFY(h.show());
    QGuiApplication::clipboard()->setText("999");
    e->setFocus();
    e->clear();
    DialogScript s;
    press(e, keys);
    QCOMPARE(e->text(), text);
    QCOMPARE(s.beeps(), beeps);
    VERIFY_SCRIPT(s);
}

// Starts from Ana's CPF 123. The refused x is the first beep, and the dataset stays in Browse
// because of it.
void TestWidgets::digitsOnlyPaste() {
    Data d;
    Host h;
    auto* e = h.add(new DbEdit);
    e->setDataSource(&d.src, "num_cpf");
    e->setDigitsOnly(true);
    QVERIFY(h.show());
    DialogScript s;
    // A key the filter drops does not start an edit.
    press(e, "x");
    QCOMPARE(d.q.state(), Dataset::State::Browse);
    QGuiApplication::clipboard()->setText("45ab");
    // Pasting 45ab at the end is refused whole, not trimmed to 45: the text stays 123 and one beep
    // brings the total to 2. The pure-digit paste after it is taken, gives 12345 and writes the
    // field.
    e->setCursorPosition(3);
    e->paste();
    QCOMPARE(e->text(), QString("123"));
    QCOMPARE(s.beeps(), 2);
    QGuiApplication::clipboard()->setText("45");
    e->paste();
    QCOMPARE(e->text(), QString("12345"));
    QCOMPARE(d.q.asString("num_cpf"), QString("12345"));
    QCOMPARE(s.beeps(), 2);
}

// The limit of 80 comes from the field size defined in Data.
void TestWidgets::editFollowsRecord() {
    Data d;
    Host h;
    auto* e = h.add(new DbEdit);
    e->setDataSource(&d.src, "nom_funcionario");
    QVERIFY(h.show());
    QCOMPARE(e->limit(), 80);
    QCOMPARE(e->text(), QString("Ana"));
    d.q.next();
    QCOMPARE(e->text(), QString("Bia"));
    // Typing edits the record and writes the field; the typed text stays as typed.
    e->setFocus();
    // With the cursor after Bia's three letters, typing "na" gives Biana with the cursor at 5.
    // cancel then brings back Bia, and insert empties the box.
    e->setCursorPosition(3);
    press(e, "na");
    QCOMPARE(d.q.state(), Dataset::State::Edit);
    QVERIFY(d.q.modified());
    QCOMPARE(d.q.asString("nom_funcionario"), QString("Biana"));
    QCOMPARE(e->text(), QString("Biana"));
    QCOMPARE(e->cursorPosition(), 5);
    d.q.cancel();
    QCOMPARE(e->text(), QString("Bia"));
    d.q.insert();
    QCOMPARE(e->text(), QString());
    press(e, "Caio");
    d.q.post();
    QCOMPARE(d.stored("count(*)", "Caio").toInt(), 1);
    // A closed dataset: nothing shown, nothing typed.
    d.q.close();
    QCOMPARE(e->text(), QString());
    QVERIFY(e->isReadOnly());
}

// Limit 2 is set below Ana's three letters: the value is shown whole, but no key can lengthen it.
void TestWidgets::limit() {
    Data d;
    Host h;
    auto* e = h.add(new DbEdit);
    e->setDataSource(&d.src, "nom_funcionario");
    e->setLimit(2);
    QVERIFY(h.show());
    QCOMPARE(e->text(), QString("Ana")); // a longer value is shown whole
    e->setFocus();
    e->setCursorPosition(3);
    press(e, "x");
    QCOMPARE(e->text(), QString("Ana"));
    // Trace: the first \b leaves An, which is at the limit, so x is refused. The second \b leaves
    // A, and x then gives Ax. After one more \b, the paste of 123 fits only its 1, giving A1,
    // which is also written to the field.
    press(e, "\bx\bx");
    QCOMPARE(e->text(), QString("Ax"));
    press(e, "\b");
    QGuiApplication::clipboard()->setText("123");
    e->paste();
    QCOMPARE(e->text(), QString("A1"));
    QCOMPARE(d.q.asString("nom_funcionario"), QString("A1"));
    // A new limit leaves the text alone.
    e->setLimit(1);
    d.q.cancel();
    QCOMPARE(e->text(), QString("Ana"));
}

// The mask is dd/mm/yyyy. Refused letters leave the cursor in place, so 0a1022003 still fills
// 01/02/2003. A date that is incomplete, such as 2512, or impossible, such as 31/02, is shown as
// typed while the field is null.
void TestWidgets::dateEdit_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("field"); // invalid: no date
    QTest::newRow("whole date") << "25122006"
                                << "25/12/2006" << QDate(2006, 12, 25);
    QTest::newRow("separators typed too") << "01/02/2003"
                                          << "01/02/2003" << QDate(2003, 2, 1);
    QTest::newRow("letters refused") << "0a1022003"
                                     << "01/02/2003" << QDate(2003, 2, 1);
    QTest::newRow("incomplete") << "2512"
                                << "25/12/    " << QDate();
    QTest::newRow("no such day") << "31022006"
                                 << "31/02/2006" << QDate();
    QTest::newRow("emptied") << "1\b" << DateCodec::EmptyMask << QDate();
}

// First Ana's date is shown, then Bia's empty mask. Any typing, even a partial date, puts the
// dataset in Edit.
void TestWidgets::dateEdit() {
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QDate, field);
    Data d;
    Host h;
    auto* e = h.add(new DbDateEdit);
    auto* other = h.add(new QLineEdit);
    e->setDataSource(&d.src, "dat_admissao");
    QVERIFY(h.show());
    QCOMPARE(e->displayText(), QString("25/12/2006"));
    d.q.next(); // Bia has no admission date
    QCOMPARE(e->displayText(), DateCodec::EmptyMask);
    QVERIFY(e->isEmptyMask());
    e->setFocus();
    e->setCursorPosition(0);
    press(e, keys);
    QCOMPARE(e->displayText(), shown);
    QCOMPARE(d.q.state(), Dataset::State::Edit);
    QCOMPARE(d.q.asDateTime("dat_admissao").date(), field);
    // Leaving the box shows what the record holds; a date neither empty nor whole stays for
    // correction, the operator is told and the focus comes back.
    DialogScript s;
    // A leave is blocked only when the field is null but the box is not blank. For example, 2512
    // shows "25/12/    " and is blocked, while "1\b" returns to the empty mask and may leave,
    // storing null.
    const bool invalid = !field.isValid() && shown != DateCodec::EmptyMask;
    if (invalid)
        s.box("Atenção", "Data inválida no campo Admissão!");
    other->setFocus(Qt::TabFocusReason);
    // Lets the events queued by the focus change, the warning box and the return of focus, run
    // before the script and the focus are checked.
    QTest::qWait(0);
    VERIFY_SCRIPT(s);
    QCOMPARE(e->displayText(), shown);
    QCOMPARE(QApplication::focusWidget(), invalid ? static_cast<QWidget*>(e) : other);
    // Post runs in the blocked case too; the field then holds null, so null is what gets stored.
    d.q.post();
    const QDateTime stored = DateCodec::fromDb(d.stored("dat_admissao", "Bia"));
    QCOMPARE(stored, field.isValid() ? QDateTime(field, QTime(0, 0)) : QDateTime());
}

// A date with or without separators is taken by either paste shortcut. Words, or a date followed
// by a time, are refused whole with one beep, leaving the empty mask.
void TestWidgets::datePaste_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("shiftInsert"); // else Ctrl+V
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("a date") << "09/12/2026" << false << "09/12/2026" << 0;
    QTest::newRow("a date, Shift+Insert") << "09122026" << true << "09/12/2026" << 0;
    QTest::newRow("words") << "9 de dezembro" << false << DateCodec::EmptyMask << 1;
    QTest::newRow("a date and more, Shift+Insert")
        << "09/12/2026 10:00" << true << DateCodec::EmptyMask << 1;
}

// Moves to Bia so the paste starts from an empty mask at position 0.
void TestWidgets::datePaste() {
    QFETCH(QString, clipboard);
    QFETCH(bool, shiftInsert);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    Data d;
    Host h;
    auto* e = h.add(new DbDateEdit);
    e->setDataSource(&d.src, "dat_admissao");
    QVERIFY(h.show());
    d.q.next(); // no admission date
    e->setFocus();
    e->setCursorPosition(0);
    DialogScript s;
    QGuiApplication::clipboard()->setText(clipboard);
    if (shiftInsert)
        QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
    else
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(e->displayText(), shown);
    QCOMPARE(s.beeps(), beeps);
}

// Units are ten-thousandths: 1.234,56 is 1234.56 × 10000 = 12345600. In 15.00,5 the comma is
// refused after a two-digit group, so the 5 joins the group: 15.005, or 15005 × 10000 = 150050000.
// The tenth digit is refused, giving 123456789 × 10000 = 1234567890000. Half-typed thousands such
// as 15.00 leave the field null.
void TestWidgets::currencyEdit_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed"); // what the box shows while typing
    QTest::addColumn<qint64>("units");  // the field, in ten-thousandths
    QTest::addColumn<QString>("shown"); // after leaving the box
    QTest::addColumn<int>("beeps");
    QTest::newRow("thousands and cents") << "1.234,56"
                                         << "1.234,56" << qint64(12345600) << "1.234,56" << 0;
    QTest::newRow("centavos exact") << "0,29"
                                    << "0,29" << qint64(2900) << "0,29" << 0;
    QTest::newRow("no dots") << "1234,5"
                             << "1234,5" << qint64(12345000) << "1.234,50" << 0;
    QTest::newRow("whole") << "150"
                           << "150" << qint64(1500000) << "150,00" << 0;
    QTest::newRow("sign refused") << "-5"
                                  << "5" << qint64(50000) << "5,00" << 1;
    QTest::newRow("letter refused") << "12a"
                                    << "12" << qint64(120000) << "12,00" << 1;
    QTest::newRow("third decimal refused") << "1,234"
                                           << "1,23" << qint64(12300) << "1,23" << 1;
    QTest::newRow("second comma refused") << "1,2,3"
                                          << "1,23" << qint64(12300) << "1,23" << 1;
    QTest::newRow("minus inside refused") << "1-"
                                          << "1" << qint64(10000) << "1,00" << 1;
    QTest::newRow("point read as the comma") << "1500.50"
                                             << "1500,50" << qint64(15005000) << "1.500,50" << 0;
    QTest::newRow("comma after a short group refused")
        << "15.00,5"
        << "15.005" << qint64(150050000) << "15.005,00" << 1;
    QTest::newRow("half-typed thousands kept") << "15.00"
                                               << "15.00" << NoValue << "15.00" << 0;
    QTest::newRow("largest amount")
        << "999.999.999,99"
        << "999.999.999,99" << qint64(9999999999900) << "999.999.999,99" << 0;
    QTest::newRow("tenth digit refused")
        << "1234567890"
        << "123456789" << qint64(1234567890000) << "123.456.789,00" << 1;
    QTest::newRow("emptied") << "1\b"
                             << "" << NoValue << "" << 0;
}

// The box shows Ana's 1.500,00 and then Bia's empty salary. The typed text is kept as typed and
// only reformatted on leaving, for example 1234,5 becomes 1.234,50.
void TestWidgets::currencyEdit() {
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(qint64, units);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    Data d;
    Host h;
    auto* e = h.add(new DbCurrencyEdit);
    auto* other = h.add(new QLineEdit);
    e->setDataSource(&d.src, "vlr_salario");
    QVERIFY(h.show());
    QCOMPARE(e->text(), QString("1.500,00"));
    d.q.next();
    QCOMPARE(e->text(), QString());
    DialogScript s;
    e->setFocus();
    press(e, keys);
    QCOMPARE(e->text(), typed);
    QCOMPARE(s.beeps(), beeps);
    if (units == NoValue)
        QVERIFY(d.q.isNull("vlr_salario"));
    else
        QCOMPARE(d.q.asMoney("vlr_salario").units(), units);
    // A text that is not a whole amount stays, and the box cannot be left with it.
    const bool invalid = units == NoValue && !typed.isEmpty();
    if (invalid)
        s.box("Atenção", "Valor inválido no campo Salário!");
    other->setFocus(Qt::TabFocusReason);
    QTest::qWait(0);
    VERIFY_SCRIPT(s);
    QCOMPARE(e->text(), shown);
    // A refused text keeps the focus, so there is nothing to post.
    if (invalid)
        return;
    d.q.post();
    const QVariant stored = d.stored("vlr_salario", "Bia");
    if (units == NoValue)
        QVERIFY(stored.isNull());
    else
        QCOMPARE(stored.toLongLong(), units);
}

// Each entry pairs a shown name with the key stored in cod_associado. Moving the dataset changes
// the text without emitting changed, which is emitted only when the user picks an entry.
void TestWidgets::comboBox() {
    Data d;
    Host h;
    auto* c = h.add(new DbComboBox);
    c->setEntries({{"Alfa", d.alfa}, {"Beta", d.beta}});
    c->setDataSource(&d.src, "cod_associado");
    QVERIFY(h.show());
    QSignalSpy changed(c, &DbComboBox::changed);
    QCOMPARE(c->currentText(), QString("Alfa"));
    d.q.next();
    QCOMPARE(c->currentText(), QString("Beta"));
    // A new record has no key, so no entry is shown. Down from that empty state picks the first
    // entry, Alfa, and writes its key; cancel goes back to Bia and Beta.
    d.q.insert();
    QCOMPARE(c->currentText(), QString()); // nothing stored: no entry
    QCOMPARE(changed.count(), 0);
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Down);
    QCOMPARE(c->currentText(), QString("Alfa"));
    QCOMPARE(d.q.value("cod_associado").toInt(), d.alfa);
    QCOMPARE(changed.count(), 1);
    d.q.cancel();
    QCOMPARE(c->currentText(), QString("Beta"));
}

// The list comes from members, keyed by cod_associado, and is shown as nom_associado. Both lists
// have two rows, Alfa and Beta.
void TestWidgets::lookupComboBox() {
    Data d;
    Host h;
    auto* c = h.add(new DbLookupComboBox);
    c->setListSource(&d.srcMembers, "cod_associado", "nom_associado");
    c->setDataSource(&d.src, "cod_associado");
    QVERIFY(h.show());
    QCOMPARE(c->count(), 2);
    QCOMPARE(c->currentText(), QString("Alfa"));
    d.q.next();
    QCOMPARE(c->currentText(), QString("Beta"));
    // The list dataset follows the row the box shows.
    QCOMPARE(d.members.asString("nom_associado"), QString("Beta"));
    QCOMPARE(d.q.asString("nom_associado"), QString("Beta"));

    // Picking writes the key.
    c->setFocus();
    // Up from Beta picks Alfa. This puts q in Edit, writes alfa and moves members to Alfa, and
    // post then stores alfa for Bia.
    QTest::keyClick(c, Qt::Key_Up);
    QCOMPARE(c->currentText(), QString("Alfa"));
    QCOMPARE(d.q.state(), Dataset::State::Edit);
    QCOMPARE(d.q.value("cod_associado").toInt(), d.alfa);
    QCOMPARE(d.members.asString("nom_associado"), QString("Alfa"));
    d.q.post();
    QCOMPARE(d.stored("cod_associado", "Bia").toInt(), d.alfa);

    // Before dropping down a handler may narrow the list; the drop-down shows what it left.
    int before = -1;
    // The handler stays connected for the rest of the test. It records the count at the moment the
    // signal fires (2, before the list is rebuilt), then reopens members filtered on beta through
    // the parameter.
    connect(c, &DbLookupComboBox::dropDown, this, [&] {
        before = c->count();
        d.members.close();
        d.members.setSql("select cod_associado, nom_associado from associado where "
                         "cod_associado = :pCodAssociado");
        d.members.setParam("pCodAssociado", d.beta);
        d.members.open();
    });
    QSignalSpy closed(c, &DbLookupComboBox::closeUp);
    c->showPopup();
    QCOMPARE(before, 2);
    QCOMPARE(c->count(), 1);
    QCOMPARE(c->itemText(0), QString("Beta"));
    // Bia now holds alfa, which is not in the narrowed list of one row, so no text is shown.
    QCOMPARE(c->currentText(), QString()); // Alfa is not in the narrowed list
    c->hidePopup();
    QCOMPARE(closed.count(), 1);
}

// A grid that asks for room for its columns opens its window wide enough to show them whole
// (the test screen is 800 pixels wide: the columns here fit it).
void TestWidgets::gridWidthFollowsColumns() {
    // Gives Bia a long name so the name column is wide; close and open make q read the changed
    // row.
    Data d;
    d.db.conn().execute("UPDATE funcionario SET nom_funcionario = 'Maximiliano Albuquerque de "
                        "Gusmão Figueiredo' WHERE nom_funcionario = 'Bia'");
    d.q.close();
    d.q.open();
    Host h;
    auto* g = h.add(new DbGrid);
    g->setColumns({"nom_funcionario", "nom_associado", "num_cpf", "vlr_salario"});
    g->setDataSource(&d.src);
    // The minimum of 200 is far below the header length, so the check that follows is met only if
    // the window grew to fit the columns.
    g->setMinimumWidth(200);
    g->setWidthFollowsColumns(true);
    QVERIFY(h.show());
    QVERIFY2(
        g->viewport()->width() >= g->horizontalHeader()->length(),
        qPrintable(
            QString("%1 < %2").arg(g->viewport()->width()).arg(g->horizontalHeader()->length())));
    // Growing stops at the screen's right edge.
    QVERIFY(h.w.frameGeometry().right() <= h.w.screen()->availableGeometry().right());
}

// paintCurrentRow is what paints the current row grey in the check further down.
void TestWidgets::grid() {
    Data d;
    Host h;
    auto* g = h.add(new DbGrid);
    g->setColumns({"nom_funcionario", "nom_associado", "vlr_salario"});
    g->setDataSource(&d.src);
    g->onDrawColumnCell = &DbGrid::paintCurrentRow;
    g->resize(500, 200);
    QVERIFY(h.show());
    QAbstractItemModel* m = g->model();
    // The header texts are the labels given in defineField and addLookupField.
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString("Nome"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("Associado"));
    QCOMPARE(m->index(0, 1).data().toString(), QString("Alfa"));
    QCOMPARE(m->index(0, 2).data().toString(), QString("1.500,00"));
    QVERIFY(!g->alternatingRowColors());
    // By default the grid selects whole rows, does not edit and paints no alternate row colours,
    // with the Button colour as its background.
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(g->backgroundColor(), g->palette().color(QPalette::Button));

    // A click makes the row current; a move of the dataset moves the grid.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(m->index(1, 0)).center());
    // Clicking row 1 moves the dataset to Bia. first() then brings the grid back to row 0, with
    // exactly that one row selected.
    QCOMPARE(d.q.asString("nom_funcionario"), QString("Bia"));
    d.q.first();
    QCOMPARE(g->currentIndex().row(), 0);
    QCOMPARE(g->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(g->selectionModel()->selectedRows().first().row(), 0);

    // The current row on the grey, the others on the grid's own background.
    const QImage img = g->viewport()->grab().toImage();
    const QRect cur = g->visualRect(m->index(0, 2));
    const QRect other = g->visualRect(m->index(1, 2));
    // Reads a pixel two in from the cell's corner, inside the cell's fill.
    QCOMPARE(QColor(img.pixel(cur.left() + 2, cur.top() + 2)), QColor(160, 160, 164));
    QCOMPARE(QColor(img.pixel(other.left() + 2, other.top() + 2)), g->backgroundColor());
}

// A right click on the rows opens the grid's menu, when it has one, and nothing otherwise.
void TestWidgets::gridPopupMenu() {
    // The right click is a context menu event sent straight to the viewport at (5,5), so no real
    // mouse is needed.
    Data d;
    Host h;
    auto* g = h.add(new DbGrid);
    g->setColumns({"nom_funcionario"});
    g->setDataSource(&d.src);
    QMenu menu;
    menu.addAction("Pesquisar");
    QVERIFY(h.show());
    auto rightClick = [g] {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5),
                            g->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(g->viewport(), &e);
    };
    rightClick();
    QVERIFY(!menu.isVisible());
    g->setPopupMenu(&menu);
    rightClick();
    // QTRY_VERIFY keeps checking until its timeout, since the menu may be shown through the event
    // loop rather than inside sendEvent.
    QTRY_VERIFY(menu.isVisible());
    menu.hide();
    g->setPopupMenu(nullptr);
    rightClick();
    QVERIFY(!menu.isVisible());
    // After null is set, the grid reports no menu.
    QCOMPARE(g->popupMenu(), nullptr);
}

// Each row of data is named by its height, so a failure shows which height broke.
void TestWidgets::gridWholeRows_data() {
    QTest::addColumn<int>("height");
    for (int h : {90, 117, 150, 181, 260, 333})
        QTest::addRow("%d", h) << h;
}

// Whatever height the layout gives the grid, the rows area ends at a whole row: the last row
// shown is never cut, and at most one row's height is left blank under it.
void TestWidgets::gridWholeRows() {
    // Forty more rows make 42 in all, more than any of the heights can show. The zero-padded names
    // keep them sorted after Ana and Bia.
    QFETCH(int, height);
    Data d;
    for (int i = 0; i < 40; ++i)
        d.db.conn().execute(
            "INSERT INTO funcionario (cod_associado, nom_funcionario) VALUES (?, ?)",
            {d.alfa, QString("Funcionário %1").arg(i, 2, 10, QChar('0'))});
    d.q.close();
    d.q.open();
    Host h;
    auto* g = h.add(new DbGrid);
    g->setColumns({"nom_funcionario", "nom_associado", "vlr_salario"});
    g->setDataSource(&d.src);
    g->setFixedHeight(height);
    QVERIFY(h.show());
    const int rowHeight = g->verticalHeader()->defaultSectionSize();
    const int shown = g->viewport()->height();
    // The rows area is a whole number of rows: with rows 30 high, for instance, it could be 150
    // but never 160.
    QCOMPARE(shown % rowHeight, 0);
    QVERIFY(shown > 0);
    // Room is the height between the frame edges, less the header and any visible horizontal
    // scroll bar. With room 170 and rows 30 high, for instance, 150 is shown and 20 is left blank,
    // which is under one row.
    const int room =
        g->height() - 2 * g->frameWidth() - g->horizontalHeader()->height() -
        (g->horizontalScrollBar()->isVisible() ? g->horizontalScrollBar()->height() : 0);
    QVERIFY2(room - shown < rowHeight, qPrintable(QString("%1 of %2").arg(shown).arg(room)));
    // The row under the area's last pixel must end exactly on the area's bottom, so it is not cut.
    const int last = g->rowAt(shown - 1);
    QVERIFY(last >= 0);
    QCOMPARE(g->rowViewportPosition(last) + g->rowHeight(last), shown);

    // Scrolled to the end, the last record is whole too.
    g->scrollToBottom();
    const int end = g->model()->rowCount() - 1;
    QVERIFY(g->rowViewportPosition(end) + g->rowHeight(end) <= shown);

    // Read again with rows that all fit, it keeps its rows area and its columns' widths.
    const int lastWidth = g->columnWidth(2);
    // Deleting the extra rows leaves 2. processEvents lets the grid take in the reopened dataset
    // before its sizes are compared with the ones taken earlier.
    d.db.conn().execute("DELETE FROM funcionario WHERE nom_funcionario LIKE 'Funcionário%'");
    d.q.reopen();
    QCoreApplication::processEvents();
    QCOMPARE(g->model()->rowCount(), 2);
    QCOMPARE(g->viewport()->height(), shown);
    QCOMPARE(g->columnWidth(2), lastWidth);
}

// Insert adds a third record, and the grid's current row follows the dataset's current row.
void TestWidgets::gridEditable() {
    Data d;
    Host h;
    auto* g = h.add(new DbGrid);
    g->setColumns({"nom_funcionario", "num_cpf"});
    g->setDataSource(&d.src);
    g->setEditable(true);
    QVERIFY(h.show());
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Insert);
    QCOMPARE(d.q.state(), Dataset::State::Insert);
    QCOMPARE(d.q.recordCount(), 3);
    QCOMPARE(g->currentIndex().row(), d.q.currentRow());
    d.q.cancel();
    d.q.last();
    // Down from the last row appends a record at row 2. A second Down on that still blank record
    // adds nothing, so the count stays 3.
    QTest::keyClick(g, Qt::Key_Down); // from the last row: a new one at the end
    QCOMPARE(d.q.state(), Dataset::State::Insert);
    QCOMPARE(d.q.currentRow(), 2);
    QTest::keyClick(g, Qt::Key_Down); // still blank: stays
    QCOMPARE(d.q.recordCount(), 3);
    // Typing in a cell writes the field, no longer than the column.
    typeInCell(g, "Caio");
    QCOMPARE(d.q.asString("nom_funcionario"), QString("Caio"));
    // Moves to the CPF cell of the new row; the 18 digits are cut to the field size of 14.
    g->setCurrentIndex(g->model()->index(2, 1));
    typeInCell(g, "123456789012345678");
    QCOMPARE(d.q.asString("num_cpf"), QString("12345678901234"));
    d.q.post();
    QCOMPARE(d.stored("num_cpf", "Caio").toString(), QString("12345678901234"));
}

// A read-only grid hands Tab on to the next control. An editable one keeps the focus and moves
// between its cells.
void TestWidgets::gridTab_data() {
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("read-only list passes Tab on") << false << true;
    QTest::newRow("editable list moves between cells") << true << false;
}

void TestWidgets::gridTab() {
    QFETCH(bool, editable);
    QFETCH(bool, leaves);
    Data d;
    Host h;
    auto* g = h.add(new DbGrid);
    auto* next = h.add(new QLineEdit);
    g->setColumns({"nom_funcionario", "num_cpf"});
    g->setDataSource(&d.src);
    g->setEditable(editable);
    QVERIFY(h.show());
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 0));
    QTest::keyClick(g, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget() == next, leaves);
}

// The colours are given as BGR integers: the low byte is red, so 0x0000FF gives (255, 0, 0) and
// 0xFF0000 gives (0, 0, 255).
void TestWidgets::colors_data() {
    QTest::addColumn<uint>("bgr");
    QTest::addColumn<QColor>("rgb");
    QTest::newRow("current row grey") << uint(Colors::CurrentRowBgr) << QColor(160, 160, 164);
    QTest::newRow("title band green") << uint(Colors::TitleBandBgr) << QColor(211, 231, 211);
    QTest::newRow("red is the low byte") << 0x0000FFu << QColor(255, 0, 0);
    QTest::newRow("blue is the high byte") << 0xFF0000u << QColor(0, 0, 255);
}

void TestWidgets::colors() {
    QFETCH(uint, bgr);
    QFETCH(QColor, rgb);
    QCOMPARE(Colors::fromBgr(bgr), rgb);
}

// The title band shows the title as given, leading space included, on green.
void TestWidgets::frameEsc() {
    ScreenFrame f(" Título");
    auto* box = new QLineEdit(&f);
    f.body()->addWidget(box);
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(f.titleBand()->text(), QString(" Título"));
    QCOMPARE(f.titleBand()->palette().color(QPalette::Window), QColor(211, 231, 211));
    box->setFocus();
    QTest::keyClicks(box, "ab");
    QCOMPARE(box->text(), QString("ab")); // other keys reach the control
    // Esc from a child control hides the frame and sets the dialog result to Rejected.
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
    // Shown again, Esc closes it again: the window is kept, not destroyed.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
}

namespace {
// What another process finds on the database; stdout of the probe, trimmed.
QString probe(const QString& file, const QString& what) {
    // Runs the probe program on the database file with one command. It waits at most 20 seconds
    // (waitForFinished takes milliseconds).
    QProcess p;
    p.start(SQLITE_PROBE, {file, what});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return "falhou: " + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
} // namespace

// The save dialog tells a folder as "Pasta" and shows every column of the folder's details
// whole.
void TestWidgets::saveDialogShowsWhole() {
    // A folder and a long file name give the dialog's columns something to fit.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("remessas"));
    QFile file(dir.filePath("lote com um nome bem comprido de arquivo.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QString folderType;
    QStringList cut;
    QTimer poll;
    int polls = 0;
    // The timer fires inside the modal loop of saveFile, every 25 ms. It waits until the model
    // reports a type for both the folder and the file, or 200 polls, about 5 seconds, have passed.
    // It then records the headers of columns narrower than their contents and rejects the dialog
    // so saveFile returns.
    connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        auto* model = dlg->findChild<QFileSystemModel*>();
        auto* view = dlg->findChild<QTreeView*>("treeView");
        // An empty type means the model has not listed the entry yet.
        folderType = model->type(model->index(dir.filePath("remessas")));
        const bool listed =
            !folderType.isEmpty() && !model->type(model->index(file.fileName())).isEmpty();
        if (!listed && ++polls < 200)
            return;
        cut.clear();
        for (int c = 0; c < model->columnCount(); ++c)
            if (view->header()->sectionSize(c) <
                static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c))
                cut << model->headerData(c, Qt::Horizontal).toString();
        dlg->reject();
    });
    poll.start(25);
    Dialogs::saveFile(nullptr, dir.path(), "txt", "*");
    QCOMPARE(folderType, QString("Pasta"));
    QCOMPARE(cut, QStringList());
}

void TestWidgets::promptShowsWhole_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    QTest::newRow("member") << "Digite o nome do associado"
                            << "Associado";
    QTest::newRow("employee") << "Digite o nome do funcionário"
                              << "Funcionário";
    QTest::newRow("holiday") << "Digite a descrição do feriado"
                             << "Feriado";
    QTest::newRow("long label") << "Ano"
                                << "Ano dos feriados nacionais a gerar, com quatro algarismos";
}

// The prompt is wide enough for its title in the title bar beside the close box (a window
// manager cuts a title wider than the window) and for its label.
void TestWidgets::promptShowsWhole() {
    QFETCH(QString, title);
    QFETCH(QString, label);
    int width = 0, labelWidth = 0;
    QString shownTitle;
    QTimer poll;
    // Polls every 20 ms until the input dialog is visible. It then records the width, title and
    // label width, and rejects so inputBox returns.
    connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        width = dlg->width();
        shownTitle = dlg->windowTitle();
        if (auto* l = dlg->findChild<QLabel*>())
            labelWidth = l->width();
        dlg->reject();
    });
    poll.start(20);
    Dialogs::inputBox(title, label);
    QCOMPARE(shownTitle, title);
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // Room needed: the title's width in the bold application font plus three font heights beside
    // it.
    const int needed = fm.horizontalAdvance(title) + 3 * fm.height();
    QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
    QVERIFY(labelWidth >= QFontMetrics(QApplication::font()).horizontalAdvance(label));
}

void TestWidgets::databaseLocksKept_data() {
    QTest::addColumn<bool>("dialog");
    QTest::newRow("save dialog listing the database's folder") << true;
    QTest::newRow("its files opened and closed behind SQLite's back") << false;
}

// Whatever opens and closes the database's files in the program (on Linux that drops every
// lock the process holds on them), other processes still see it as a user of the database, and
// what it commits is neither lost nor hidden when another process checkpoints and leaves.
void TestWidgets::databaseLocksKept() {
    // The probe's "locks" command prints the process id holding locks on the database, or "nenhum"
    // when none does.
    QFETCH(bool, dialog);
    TestDb db(Engine::SQLite);
    Connection& c = db.conn();
    const QString file = db.target();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    c.execute("INSERT INTO feriado (dsc_feriado) VALUES ('antes')");
    QCOMPARE(probe(file, "locks"), pid);

    if (dialog) {
        // The real dialog, left open until it has told the type of each of the database's files.
        QTimer poll;
        int polls = 0;
        QStringList types;
        // Rejects the dialog once the model has a type for the database file and its -wal and -shm
        // files, or after 200 polls. An empty string in types marks a file not yet looked at.
        connect(&poll, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            auto* model = dlg->findChild<QFileSystemModel*>();
            types.clear();
            for (const QString& f : {file, file + "-wal", file + "-shm"})
                if (model)
                    types << model->type(model->index(f));
            if (!types.contains(QString()) || ++polls > 200)
                dlg->reject();
        });
        poll.start(25);
        // The toolkit looks at every file of the folder whatever the filter; with all files
        // shown the test sees that it has.
        QCOMPARE(Dialogs::saveFile(nullptr, QFileInfo(file).absolutePath(), "txt", "*"), QString());
        QVERIFY2(!types.contains(QString()), qPrintable(types.join(',')));
        QCOMPARE(probe(file, "locks"), pid);
    } else {
        // Each QFile is opened and then closed when the loop iteration ends. The probe then finds
        // no locks, and the next statement through the connection makes it report this process
        // again.
        for (const QString& f : {file, file + "-wal", file + "-shm"}) {
            QFile other(f);
            QVERIFY(other.open(QIODevice::ReadOnly));
        }
        QCOMPARE(probe(file, "locks"), QString("nenhum"));
        QCOMPARE(c.selectValue("SELECT count(*) FROM feriado").toInt(), 1);
        QCOMPARE(probe(file, "locks"), pid);
    }

    // The probe checkpoints and then reads; its first output line is the checkpoint's result,
    // which mid(1) drops.
    c.execute("INSERT INTO feriado (dsc_feriado) VALUES ('depois')");
    QCOMPARE(probe(file, "PRAGMA wal_checkpoint; SELECT dsc_feriado FROM feriado ORDER BY 1")
                 .split('\n')
                 .mid(1),
             (QStringList{"antes", "depois"}));
    // Written after the probe has left, this row must still be seen along with the two before it.
    c.execute("INSERT INTO feriado (dsc_feriado) VALUES ('por fim')");
    QCOMPARE(probe(file, "SELECT dsc_feriado FROM feriado ORDER BY 1"),
             QString("antes\ndepois\npor fim"));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
