// The report screen driven as the operator does: its checks and messages, the kinds, the
// criteria reaching the listings, what it keeps and what it clears; on every engine.

#include "DialogScript.h"
#include "PageText.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "platform/data/Money.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/DbDateEdit.h"
#include "reports/LookupBox.h"
#include "reports/ufrmRelatorio.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Title of every warning box the report screen raises in these tests, checked with each expected
// message.
const QString Atencao = QStringLiteral("Atenção");
// The one message for a search with no rows; the cheque rows and the employee rows both expect it.
const QString NadaEncontrado =
    QStringLiteral("Nenhuma informação encontrada que atenda aos critérios utilizados!");

// The listings the screen asked to preview.
struct Shown {
    // The page model exactly as the screen handed it to the preview, read back through pt::texts.
    Report::PageModel pages;
    // Title passed with the pages, e.g. "Relação de cheques capturados" for the first kind.
    QString title;
};

// Owns a database on one engine, two members, and the screen under test; every preview request is
// recorded in shown instead of being displayed.
class Fixture {
public:
    explicit Fixture(Engine e) : db(e) {
        // The lambda captures this, so it is valid only while the fixture lives; the destructor
        // removes it so a later test never calls into a destroyed fixture.
        Report::setPreviewHandler([this](const Report::PageModel& m, const QString& title) {
            shown.append({m, title});
        });
        // The member every criteria() call picks, the one with agency 3041; all lots, departments
        // and employees below belong to it.
        member = db.conn()
                     .insertReturning("INSERT INTO associado (nom_associado, num_ag_bancoob) "
                                      "VALUES ('Padaria Pão Quente', '3041') RETURNING "
                                      "cod_associado",
                                      {})
                     .toInt();
        // A second member with no lots or departments; the employees test picks it to see the
        // department list empty.
        other = db.conn()
                    .insertReturning("INSERT INTO associado (nom_associado) VALUES ('Açougue "
                                     "Boi Bravo') RETURNING cod_associado",
                                     {})
                    .toInt();
        screen = std::make_unique<TfrmRelatorio>(&db.conn());
    }
    ~Fixture() { Report::setPreviewHandler(nullptr); }

    // Inserts a lot of the first member and returns its code; ind_gerado is true exactly when a
    // generation date is given, otherwise dat_gerado is NULL.
    int lot(int number, const QString& datLote, const QString& datGerado = {}) {
        return db.conn()
            .insertReturning("INSERT INTO lote_cheque (cod_associado, num_lote, ind_gerado, "
                             "dat_lote, dat_gerado) VALUES (?, ?, ?, ?, ?) RETURNING cod_lote",
                             {member, QString::number(number), !datGerado.isEmpty(), datLote,
                              datGerado.isEmpty() ? QVariant() : QVariant(datGerado)})
            .toInt();
    }
    // Each call advances the shared counter, which gives both the six-digit cheque number and the
    // value: the third cheque is "000003" worth 30000; no deposit date stores NULL, and
    // ind_devolvido is true only when a return date is given.
    void cheque(int lot, const QString& datDeposito = {}, const QString& datDevolucao = {}) {
        db.conn().execute(
            "INSERT INTO cheque (cod_lote, num_banco, num_agencia, num_dv2, num_compe, "
            "num_cheque, num_tipificacao, num_dv1, num_conta, num_dv3, vlr_cheque, "
            "dat_deposito, ind_devolvido, dat_devolucao) VALUES (?, '756', '3041', '7', '018', "
            "?, '5', '3', '0012345678', '9', ?, ?, ?, ?)",
            {lot, QStringLiteral("%1").arg(++cheques, 6, 10, QChar('0')),
             qlonglong(cheques) * 10000, datDeposito.isEmpty() ? QVariant() : QVariant(datDeposito),
             !datDevolucao.isEmpty(),
             datDevolucao.isEmpty() ? QVariant() : QVariant(datDevolucao)});
    }
    // Inserts a department of the first member and returns its code.
    int department(const QString& name) {
        return db.conn()
            .insertReturning("INSERT INTO departamento (cod_associado, nom_departamento) VALUES "
                             "(?, ?) RETURNING cod_departamento",
                             {member, name})
            .toInt();
    }
    // The first call inserts one movimento row and keeps its code, so every employee shares it;
    // salary goes in as given, so a null QVariant stores no salary.
    void employee(int dept, const QString& name, QVariant salary, const QString& demissao = {}) {
        if (movimento == 0)
            movimento = db.conn()
                            .insertReturning("INSERT INTO movimento (cod_associado, "
                                             "num_cod_movimento, dsc_movimento) VALUES (?, '01', "
                                             "'Crédito em conta') RETURNING cod_movimento",
                                             {member})
                            .toInt();
        db.conn().execute("INSERT INTO funcionario (cod_associado, cod_departamento, "
                          "cod_movimento, nom_funcionario, vlr_salario, dat_demissao) VALUES (?, "
                          "?, ?, ?, ?, ?)",
                          {member, dept, movimento, name, salary,
                           demissao.isEmpty() ? QVariant() : QVariant(demissao)});
    }

    // Returns false if the window was not exposed in time; callers wrap it in QVERIFY.
    bool open() {
        screen->show();
        return QTest::qWaitForWindowExposed(screen.get());
    }
    // The operator picks an entry of a drop-down by its text.
    static void pick(LookupBox* box, const QString& text) {
        box->showPopup();
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
        emit box->activated(i);
        box->hidePopup();
    }
    // Clicks the group's button with that id: 0 captured, 1 deposited, 2 returned, 3 employees, as
    // kinds_data shows by title.
    void kind(int index) { widget<QButtonGroup>(screen, "botoesTipo")->button(index)->click(); }
    // Empties the box with select-all and Backspace, then sends real keystrokes from the start, so
    // a masked date box fills as typed: "31022024" shows "31/02/2024".
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        box->setCursorPosition(0);
        QTest::keyClicks(box, text);
    }
    // Always picks the first member; an empty start, end or lot leaves that box untouched.
    void criteria(const QString& start, const QString& end, const QString& lot = {}) {
        pick(widget<LookupBox>(screen, "cbAssociado"), "Padaria Pão Quente");
        if (!start.isEmpty())
            type(widget<DbDateEdit>(screen, "edDe"), start);
        if (!end.isEmpty())
            type(widget<DbDateEdit>(screen, "edAte"), end);
        if (!lot.isEmpty())
            type(widget<QLineEdit>(screen, "edLote"), lot);
    }
    // A mouse click rather than a direct call, so the button's own checks and any focus-out
    // handling run first.
    void generate() { QTest::mouseClick(widget<QPushButton>(screen, "btnGerar"), Qt::LeftButton); }

    TestDb db;
    int member = 0;
    int other = 0;
    int movimento = 0;
    int cheques = 0;
    // Every preview in request order; tests index it as shown[0], shown[1], and so on.
    QList<Shown> shown;
    // Declared after db, so it is destroyed first; the screen holds a pointer to db's connection.
    std::unique_ptr<TfrmRelatorio> screen;
};

} // namespace

// Each test except kinds runs once per engine; kinds uses SQLite only.
class TestRelatorio : public QObject {
    Q_OBJECT
private slots:
    void checks_data();
    void checks();
    void kinds_data();
    void kinds();
    void wholeEndDay_data() { TestDb::addEngineRows(); }
    void wholeEndDay();
    void lotNumber_data() { TestDb::addEngineRows(); }
    void lotNumber();
    void depositedAndReturned_data() { TestDb::addEngineRows(); }
    void depositedAndReturned();
    void invalidDate_data() { TestDb::addEngineRows(); }
    void invalidDate();
    void employees_data() { TestDb::addEngineRows(); }
    void employees();
};

// Each row gives the kind, whether a member is picked, the typed dates and lot, and the single
// message expected; the lot-only row shows a lot number does not replace the period.
void TestRelatorio::checks_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withMember");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("lot");
    QTest::addColumn<QString>("message");
    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e) + ": ";
        QTest::newRow(qPrintable(n + "no member")) << e << 0 << false << "01032024"
                                                   << "31032024"
                                                   << ""
                                                   << "Favor informar o associado!";
        QTest::newRow(qPrintable(n + "no member, employees")) << e << 3 << false << ""
                                                              << ""
                                                              << ""
                                                              << "Favor informar o associado!";
        QTest::newRow(qPrintable(n + "no start"))
            << e << 1 << true << ""
            << "31032024"
            << ""
            << "Favor informar a data de início da geração do lote!";
        QTest::newRow(qPrintable(n + "no end"))
            << e << 2 << true << "01032024"
            << ""
            << ""
            << "Favor informar a data de término da geração do lote!";
        // The end date typed last is still in its box when the button is clicked.
        QTest::newRow(qPrintable(n + "impossible end date")) << e << 1 << true << "01022024"
                                                             << "30022024"
                                                             << ""
                                                             << "Data inválida no campo Término!";
        QTest::newRow(qPrintable(n + "lot without dates"))
            << e << 0 << true << ""
            << ""
            << "1"
            << "Favor informar a data de início da geração do lote!";
        QTest::newRow(qPrintable(n + "nothing found")) << e << 0 << true << "01012020"
                                                       << "31012020"
                                                       << "" << NadaEncontrado;
        QTest::newRow(qPrintable(n + "no employees")) << e << 3 << true << ""
                                                      << ""
                                                      << "" << NadaEncontrado;
    }
}

// The one lot is dated 2024-03-05, so the January 2020 period finds nothing; no employees exist,
// so the employee kind also finds nothing.
void TestRelatorio::checks() {
    QFETCH(Engine, engine);
    QFETCH(int, kind);
    QFETCH(bool, withMember);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, lot);
    QFETCH(QString, message);
    Fixture f(engine);
    f.cheque(f.lot(1, "2024-03-05 10:00:00"));
    QVERIFY(f.open());
    f.kind(kind);
    if (withMember)
        Fixture::pick(widget<LookupBox>(f.screen, "cbAssociado"), "Padaria Pão Quente");
    if (!start.isEmpty())
        Fixture::type(widget<DbDateEdit>(f.screen, "edDe"), start);
    if (!end.isEmpty())
        Fixture::type(widget<DbDateEdit>(f.screen, "edAte"), end);
    if (!lot.isEmpty())
        Fixture::type(widget<QLineEdit>(f.screen, "edLote"), lot);
    DialogScript script;
    script.box(Atencao, message);
    f.generate();
    VERIFY_SCRIPT(script);
    // A refused generation must not preview anything.
    QCOMPARE(f.shown.size(), 0);
}

// clicks is the sequence of kind buttons pressed; the employee kind keeps the previous period
// title while disabling the period box and enabling the department box.
void TestRelatorio::kinds_data() {
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("period");
    QTest::addColumn<bool>("department");
    QTest::newRow("opening") << QList<int>{} << " Período de captura do lote " << true << false;
    QTest::newRow("deposited") << QList<int>{1} << " Período de geração do lote " << true << false;
    QTest::newRow("returned") << QList<int>{2} << " Período de devolução do lote " << true << false;
    QTest::newRow("employees keeps the title")
        << QList<int>{2, 3} << " Período de devolução do lote " << false << true;
    QTest::newRow("back to captured")
        << QList<int>{3, 0} << " Período de captura do lote " << true << false;
}

// With no clicks only the opening state is checked; each click is preceded by typing, so every
// change of kind is seen clearing the date to its empty mask and the lot to "0".
void TestRelatorio::kinds() {
    QFETCH(QList<int>, clicks);
    QFETCH(QString, title);
    QFETCH(bool, period);
    QFETCH(bool, department);
    Fixture f(Engine::SQLite);
    QVERIFY(f.open());
    for (int k : clicks) {
        // Whatever was typed goes when the kind changes.
        Fixture::type(widget<DbDateEdit>(f.screen, "edDe"), "01032024");
        Fixture::type(widget<QLineEdit>(f.screen, "edLote"), "12");
        f.kind(k);
        QCOMPARE(widget<DbDateEdit>(f.screen, "edDe")->displayText(), QStringLiteral("  /  /    "));
        QCOMPARE(widget<QLineEdit>(f.screen, "edLote")->text(), QStringLiteral("0"));
    }
    QCOMPARE(widget<QGroupBox>(f.screen, "grpPeriodo")->title(), title);
    QCOMPARE(widget<QGroupBox>(f.screen, "grpPeriodo")->isEnabled(), period);
    QCOMPARE(widget<QGroupBox>(f.screen, "grpDepartamento")->isEnabled(), department);
    QCOMPARE(f.screen->windowTitle().isEmpty() ? f.screen->title() : f.screen->title(),
             QStringLiteral(" Relatórios"));
}

// A lot stamped in the last fraction of a second of the end day is listed; one of the next
// midnight is not. After the listing the screen is back at its opening state.
void TestRelatorio::wholeEndDay() {
    // Lot 1 falls at the end of 05/03, lot 2 at the next midnight and lot 3 the day before; only
    // lot 1 may be listed for the single day 05/03.
    QFETCH(Engine, engine);
    Fixture f(engine);
    // SQLite keeps whole seconds; PostgreSQL keeps the fraction.
    f.cheque(
        f.lot(1, engine == Engine::PostgreSQL ? "2024-03-05 23:59:59.9" : "2024-03-05 23:59:59"));
    f.cheque(f.lot(2, "2024-03-06 00:00:00"));
    f.cheque(f.lot(3, "2024-03-04 23:59:59"));
    QVERIFY(f.open());
    f.criteria("05032024", "05032024");
    DialogScript script;
    f.generate();
    VERIFY_SCRIPT(script);
    QCOMPARE(f.shown.size(), 1);
    const Report::PageModel& m = f.shown[0].pages;
    QCOMPARE(f.shown[0].title, QStringLiteral("Relação de cheques capturados"));
    QCOMPARE(pt::texts(m, "num_lote", "QRGroup2"), QStringList{"1"});
    QCOMPARE(pt::texts(m, "qrlPeriodo"), QStringList{"05/03/2024  a  05/03/2024"});
    QCOMPARE(pt::texts(m, "qrlLote"), QStringList{"0"});
    QCOMPARE(pt::texts(m, "nom_associado"), QStringList{"Padaria Pão Quente"});
    QCOMPARE(pt::texts(m, "QRLabel3"), QStringList{"1/1"});

    // After a cheque listing every input returns to its opening state: no member, first kind,
    // empty dates, lot 0.
    QCOMPARE(widget<LookupBox>(f.screen, "cbAssociado")->currentText(), QString());
    QCOMPARE(f.screen->itemIndex(), 0);
    QCOMPARE(widget<DbDateEdit>(f.screen, "edDe")->displayText(), QStringLiteral("  /  /    "));
    QCOMPARE(widget<DbDateEdit>(f.screen, "edAte")->displayText(), QStringLiteral("  /  /    "));
    QCOMPARE(widget<QLineEdit>(f.screen, "edLote")->text(), QStringLiteral("0"));
}

void TestRelatorio::lotNumber() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    // Lots 9, 10 and 2 get cheques 1–2, 3–4 and 5–6 in that order.
    for (int n : {9, 10, 2}) {
        const int lot = f.lot(n, "2024-03-05 10:00:00");
        f.cheque(lot);
        f.cheque(lot);
    }
    QVERIFY(f.open());
    f.criteria("01032024", "31032024");
    f.generate();
    // The criteria are entered again because the first listing cleared them, this time with lot
    // 10.
    f.criteria("01032024", "31032024", "10");
    f.generate();
    QCOMPARE(f.shown.size(), 2);
    // Lot 0 lists every lot, in the order of their numbers.
    QCOMPARE(pt::texts(f.shown[0].pages, "num_lote", "QRGroup2"), (QStringList{"2", "9", "10"}));
    // All six cheques of the three lots.
    QCOMPARE(pt::texts(f.shown[0].pages, "qrTotChequeAssoc"), QStringList{"6"});
    QCOMPARE(pt::texts(f.shown[1].pages, "num_lote", "QRGroup2"), QStringList{"10"});
    QCOMPARE(pt::texts(f.shown[1].pages, "qrlLote"), QStringList{"10"});
    // Lot 10 holds cheques 3 and 4, 30000 + 40000 = 70000, which shows as "R$ 7,00".
    QCOMPARE(pt::texts(f.shown[1].pages, "qrSomaAssoc"), QStringList{"R$ 7,00"});
}

void TestRelatorio::depositedAndReturned() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    // Lot 1 was generated on 05/03; lot 2 below was never generated and must not appear in the
    // deposited listing.
    const int sent = f.lot(1, "2024-03-01 09:00:00", "2024-03-05 00:00:00");
    f.cheque(sent, "2024-03-05 00:00:00");
    f.cheque(sent, "2024-03-05 00:00:00", "2024-03-20 00:00:00");
    f.cheque(sent, "2024-04-01 00:00:00"); // re-dated: not of this generation
    f.cheque(f.lot(2, "2024-03-05 09:00:00"));
    QVERIFY(f.open());
    // The kind is chosen before the criteria, since changing it clears whatever was typed.
    f.kind(1);
    f.criteria("05032024", "05032024");
    f.generate();
    f.kind(2);
    f.criteria("20032024", "20032024");
    f.generate();
    QCOMPARE(f.shown.size(), 2);
    QCOMPARE(f.shown[0].title, QStringLiteral("Relação de cheques depositados"));
    // Of the three cheques in lot 1, two were deposited on 05/03 and one of those two was
    // returned.
    QCOMPARE(pt::texts(f.shown[0].pages, "qrTotChequeAssoc"), QStringList{"2"});
    QCOMPARE(pt::texts(f.shown[0].pages, "qrTotChequeDevAssoc"), QStringList{"1"});
    QCOMPARE(pt::texts(f.shown[0].pages, "dat_gerado", "QRGroup2"), QStringList{"05/03/2024"});
    QCOMPARE(f.shown[1].title, QStringLiteral("Relação de cheques devolvidos"));
    // Only the second cheque was returned on 20/03.
    QCOMPARE(pt::texts(f.shown[1].pages, "num_cheque"), QStringList{"000002"});
    QCOMPARE(pt::texts(f.shown[1].pages, "ind_devolvido"), QStringList{"Sim"});
}

// An impossible date is refused on leaving its box, as in the registries, and stays there for
// correction.
void TestRelatorio::invalidDate() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    QVERIFY(f.open());
    // Activation is needed for the Tab key to move the focus out of the box and trigger its check.
    f.screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.screen.get()));
    Fixture::type(widget<DbDateEdit>(f.screen, "edDe"), "31022024");
    DialogScript script;
    script.box(Atencao, "Data inválida no campo Início!");
    QTest::keyClick(widget<DbDateEdit>(f.screen, "edDe"), Qt::Key_Tab);
    // Lets pending events run so the refusal has been shown before the script is verified.
    QTest::qWait(0);
    VERIFY_SCRIPT(script);
    // The focus is held in the box and its text is kept, so the operator can correct it.
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(widget<DbDateEdit>(f.screen, "edDe")));
    QCOMPARE(widget<DbDateEdit>(f.screen, "edDe")->displayText(), QStringLiteral("31/02/2024"));
    QCOMPARE(f.shown.size(), 0);
}

// Dismissed employees and those without salary are listed; a department narrows the listing,
// Delete in the department box widens it again; the inputs stay after the listing.
void TestRelatorio::employees() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    // Cozinha gets Ana at 1500 and Bruno, dismissed and with no salary; Vendas gets 2000 + 1000 +
    // 500 = 3500, and the total is 5000.
    const int cozinha = f.department("Cozinha");
    const int vendas = f.department("Vendas");
    f.employee(cozinha, "Ana", Money::fromCents(150000).toVariant());
    f.employee(cozinha, "Bruno", QVariant(), "2023-01-31 00:00:00");
    f.employee(vendas, "Carla", Money::fromCents(200000).toVariant());
    f.employee(vendas, "Davi", Money::fromCents(100000).toVariant());
    f.employee(vendas, "Érica", Money::fromCents(50000).toVariant());
    QVERIFY(f.open());
    f.kind(3);
    Fixture::pick(widget<LookupBox>(f.screen, "cbAssociado"), "Padaria Pão Quente");
    f.generate();
    Fixture::pick(widget<LookupBox>(f.screen, "cbDepartamento"), "Vendas");
    f.generate();
    // Delete in the department box clears the choice, so the third listing covers every department
    // again.
    widget<LookupBox>(f.screen, "cbDepartamento")->setFocus();
    QTest::keyClick(widget<LookupBox>(f.screen, "cbDepartamento"), Qt::Key_Delete);
    QCOMPARE(widget<LookupBox>(f.screen, "cbDepartamento")->currentText(), QString());
    f.generate();

    QCOMPARE(f.shown.size(), 3);
    QCOMPARE(pt::texts(f.shown[0].pages, "nom_funcionario"),
             (QStringList{"Ana", "Bruno", "Carla", "Davi", "Érica"}));
    // Per department then overall: Cozinha 2, Vendas 3, all 5; Bruno counts though dismissed, and
    // his missing salary adds nothing to 1500.
    QCOMPARE(pt::texts(f.shown[0].pages, "qrQtdeFuncionario"), (QStringList{"2", "3", "5"}));
    QCOMPARE(pt::texts(f.shown[0].pages, "qrSomaSalario"),
             (QStringList{"R$ 1500,00", "R$ 3500,00", "R$ 5000,00"}));
    QCOMPARE(pt::texts(f.shown[1].pages, "nom_departamento", "QRGroup2"), QStringList{"Vendas"});
    // Department subtotal and grand total are equal, because only Vendas is listed.
    QCOMPARE(pt::texts(f.shown[1].pages, "qrSomaSalario"),
             (QStringList{"R$ 3500,00", "R$ 3500,00"}));
    QCOMPARE(pt::texts(f.shown[2].pages, "nom_funcionario").size(), 5);
    // The inputs stay.
    QCOMPARE(f.screen->itemIndex(), 3);
    QCOMPARE(widget<LookupBox>(f.screen, "cbAssociado")->currentText(),
             QStringLiteral("Padaria Pão Quente"));
    // The department list follows the member chosen.
    Fixture::pick(widget<LookupBox>(f.screen, "cbAssociado"), "Açougue Boi Bravo");
    widget<LookupBox>(f.screen, "cbDepartamento")->showPopup();
    QCOMPARE(widget<LookupBox>(f.screen, "cbDepartamento")->count(), 0);
    widget<LookupBox>(f.screen, "cbDepartamento")->hidePopup();
}

QTEST_MAIN(TestRelatorio)
#include "tst_relatorio.moc"
