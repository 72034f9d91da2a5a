// The employee screen: its save checks, the lookups that narrow to the chosen member, the
// salary typed in the Brazilian form and kept exact, the date boxes and the list.
#include "DialogScript.h"
#include "ScreenDriver.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "platform/data/DateCodec.h"
#include "registries/ufrmFuncionario.h"

#include <QTest>

// Registers Dialogs::Button as a Qt meta-type so that values of it can be held in a QVariant.
Q_DECLARE_METATYPE(Dialogs::Button)

using Dialogs::Button;
using Dialogs::Kind;

namespace {

// This is the valid CPF used by fillRequired, by the seeded employee and by the "all right" save
// case. The wrong-digit case changes its last digit, the ten-digit case drops that digit, and
// cpfBox expects messy typing to come down to exactly this value.
const QString Cpf = QStringLiteral("52998224725"); // check digits right

// Alfa with the departments Compras and RH and the codes 01 and 02; Beta with Vendas and 05.
struct Fixture {
    // Builds a fresh database on the given engine and seeds it before the screen exists. RH goes
    // in before Compras, and code 02 before 01. The lists the tests expect (Compras,RH and Folha
    // Alfa,Adiantamento Alfa) are therefore in the reverse of insertion order.
    Fixture(Engine e, bool employee) : db(e) {
        Connection& c = db.conn();
        alfa = drv::insertMember(c, "Alfa");
        beta = drv::insertMember(c, "Beta");
        drv::insertDepartment(c, alfa, "RH");
        drv::insertDepartment(c, alfa, "Compras");
        vendas = drv::insertDepartment(c, beta, "Vendas");
        code(alfa, "02", "Adiantamento Alfa");
        code(alfa, "01", "Folha Alfa");
        folhaBeta = code(beta, "05", "Folha Beta");
        // The seeded employee belongs to Beta, in Vendas, with code 05. Its salary of 123456 cents
        // is what the tests expect to see as 1.234,56. Its admission of 2 Jan 2020 is expected to
        // show as 02/01/2020.
        if (employee)
            c.execute("INSERT INTO funcionario (cod_associado, cod_departamento, cod_movimento, "
                      "nom_funcionario, num_cpf, dat_admissao, vlr_salario, num_cc_bancoob) "
                      "VALUES (?, ?, ?, 'Joao', ?, ?, ?, '4455')",
                      {beta, vendas, folhaBeta, Cpf, QDate(2020, 1, 2),
                       Money::fromCents(123456).toVariant()});
        // Created only after every seed row exists, so the screen's first load sees them. It uses
        // the same connection the tests query directly.
        screen = std::make_unique<TfrmFuncionario>(&db.conn());
    }
    // Inserts a movement code for a member and returns the key the database generated through
    // RETURNING. Only Beta's key is kept, for listReadable to rename it.
    int code(int member, const QString& num, const QString& text) {
        return db.conn()
            .insertReturning("INSERT INTO movimento (cod_associado, num_cod_movimento, "
                             "dsc_movimento) VALUES (?, ?, ?) RETURNING cod_movimento",
                             {member, num, text})
            .toInt();
    }
    TfrmFuncionario* w() const { return screen.get(); }
    // Reaches the screen's employee dataset so that tests can check its state, current row and
    // field values without going through the widgets.
    Dataset* q() const { return dataModule<TdtmFuncionario>(*screen)->qryFuncionario(); }
    TestDb db;
    int alfa = 0, beta = 0, vendas = 0, folhaBeta = 0;
    // Declared after db, so by the language's reverse destruction order the screen is destroyed
    // before the database it reads.
    std::unique_ptr<TfrmFuncionario> screen;
};

// Reads the item texts a combo box holds at this moment, in order, without opening it. dropDown
// opens the box first and then calls this.
QStringList entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Drops the list down as the operator does (F4), notes what it offers, closes it.
QStringList dropDown(QComboBox* box) {
    // Focus first, so the F4 key reaches this box and opens its list the way the operator does.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F4);
    // Read while the list is open. The lookups test expects the lists to narrow to the chosen
    // member only at this point.
    const QStringList offered = entries(box);
    box->hidePopup();
    return offered;
}

// Puts the cursor at the start of the mask so the digits fill day, month and year in order. For
// example, "01022024" becomes 01/02/2024, while "0102" leaves the year blank and shows "01/02/
// ".
void typeDate(DbDateEdit* box, const QString& digits) {
    box->setFocus();
    box->setCursorPosition(0);
    QTest::keyClicks(box, digits);
}

// Everything the save checks ask for.
void fillRequired(TfrmFuncionario* w, const QString& name) {
    drv::typeInto(widget<DbEdit>(w, "edNome"), name);
    drv::typeInto(widget<DbEdit>(w, "edCpf"), Cpf);
    typeDate(widget<DbDateEdit>(w, "edAdmissao"), "01022024");
    drv::typeInto(widget<DbCurrencyEdit>(w, "edSalario"), "1.500,00");
    drv::typeInto(widget<DbEdit>(w, "edConta"), "778899");
}

} // namespace

// Drives the employee screen through its widgets and checks both what it shows and what reaches
// the database. Most slots run once per row of their _data partner, and those rows repeat for
// every engine from TestDb::engines(). cpfBox, longerStoredCpf and listReadable run on SQLite
// only.
class TestFuncionario : public QObject {
    Q_OBJECT
private slots:
    void enabling_data();
    void enabling();
    void saveChecks_data();
    void saveChecks();
    void lookups_data();
    void lookups();
    void salary_data();
    void salary();
    // Only the engine column is needed, and TestDb::addEngineRows fills it.
    void dates_data() { TestDb::addEngineRows(); }
    void dates();
    void cpfBox();
    void longerStoredCpf();
    void list_data() { TestDb::addEngineRows(); }
    void list();
    void listReadable();
    void refusedDelete_data();
    void refusedDelete();
};

// Each script is a list of space-separated steps: "ins" clicks Inserir, "can" clicks Cancelar, and
// "type" types one character into the identity box. The expected buttons string is compared whole,
// so its order and spelling must match what drv::enabledButtons returns.
void TestFuncionario::enabling_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("employee");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("buttons");
    struct Case {
        const char* tag;
        bool employee;
        const char *script, *buttons;
    };
    const Case cases[] = {
        {"empty table", false, "", "Inserir Pesquisar"},
        {"one employee", true, "", "Inserir Pesquisar Excluir Próximo Último"},
        {"insert", true, "ins", "Cancelar Salvar Primeiro Anterior Próximo Último"},
        {"insert, cancel", true, "ins can",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último"},
        {"typing edits", true, "type", "Cancelar Salvar Próximo Último"},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << c.employee << QString(c.script) << QString(c.buttons);
}

// The "type" row shows that editing a stored record switches the screen to Cancelar and Salvar
// without any button being clicked.
void TestFuncionario::enabling() {
    QFETCH(Engine, engine);
    QFETCH(bool, employee);
    QFETCH(QString, script);
    QFETCH(QString, buttons);
    Fixture f(engine, employee);
    TfrmFuncionario* w = f.w();
    QVERIFY(drv::showScreen(w));
    // The member lookup holds the focus from the moment the screen is shown.
    QCOMPARE(w->focusWidget(), widget<DbLookupComboBox>(w, "cbAssociado"));
    for (const QString& op : script.split(' ', Qt::SkipEmptyParts)) {
        if (op == "ins")
            widget<QToolButton>(w, "btnInserir")->click();
        else if (op == "can")
            widget<QToolButton>(w, "btnCancelar")->click();
        else if (op == "type")
            drv::typeInto(widget<DbEdit>(w, "edIdentidade"), "x");
    }
    QCOMPARE(drv::enabledButtons(w), buttons);
    // Inserting does not move the focus.
    QCOMPARE(w->focusWidget(), script == "type" ? (QWidget*)widget<DbEdit>(w, "edIdentidade")
                                                : widget<DbLookupComboBox>(w, "cbAssociado"));
}

// Each row leaves one thing wrong, except "nothing". Its expected message is the name one, so a
// save reports a single message and the name is checked ahead of every other field.
void TestFuncionario::saveChecks_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("admission"); // digits typed into the date box
    QTest::addColumn<QString>("salary");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<QString>("message"); // empty: saved
    struct Case {
        const char *tag, *name, *admission, *salary, *account, *cpf, *message;
    };
    const QByteArray cpf = Cpf.toLatin1();
    const char* noAdmission = "Favor informar a data de admissão do funcionário!";
    const char* noSalary = "Favor informar o salário do funcionário!";
    // The line break inside the message is written as "\n\r" exactly as the box shows it, so it
    // must match character for character.
    const char* noAccount =
        "Favor informar o número da conta do\n\rfuncionário para crédito do salário!";
    // The length message covers both an empty CPF and one of 10 digits. The other message is for
    // 11 digits that fail the check, including all zeros.
    const char* length = "O número informado não corresponde a um Cpf!";
    const char* digits = "O Cpf informado é inválido!";
    const Case cases[] = {
        {"nothing", "", "", "", "", "", "Favor informar o nome do funcionário!"},
        {"blank name", "  ", "01022024", "10,00", "1", cpf,
         "Favor informar o nome do funcionário!"},
        {"no admission", "Ana", "", "10,00", "1", cpf, noAdmission},
        // A date left half typed is never saved as no date.
        {"admission half typed", "Ana", "0102", "10,00", "1", cpf,
         "Data inválida no campo Admissão!"},
        {"no salary", "Ana", "01022024", "", "1", cpf, noSalary},
        {"no account", "Ana", "01022024", "10,00", "", cpf, noAccount},
        {"no cpf", "Ana", "01022024", "10,00", "1", "", length},
        {"cpf of 10", "Ana", "01022024", "10,00", "1", "5299822472", length},
        {"cpf wrong digit", "Ana", "01022024", "10,00", "1", "52998224724", digits},
        {"cpf all zeros", "Ana", "01022024", "10,00", "1", "00000000000", digits},
        {"all right", "Ana", "01022024", "10,00", "1", cpf, ""},
        {"salary of zero", "Ana", "01022024", "0,00", "1", cpf, ""},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.name) << QString(c.admission) << QString(c.salary)
                << QString(c.account) << QString(c.cpf) << QString::fromUtf8(c.message);
}

// The fields are typed in a fixed order, ending with the account. The focus noted after that is
// what a refused save must leave unchanged, except when the date is at fault.
void TestFuncionario::saveChecks() {
    QFETCH(Engine, engine);
    QFETCH(QString, name);
    QFETCH(QString, admission);
    QFETCH(QString, salary);
    QFETCH(QString, account);
    QFETCH(QString, cpf);
    QFETCH(QString, message);
    Fixture f(engine, true);
    TfrmFuncionario* w = f.w();
    QVERIFY(drv::showScreen(w));
    widget<QToolButton>(w, "btnInserir")->click();
    drv::typeInto(widget<DbEdit>(w, "edNome"), name);
    drv::typeInto(widget<DbEdit>(w, "edCpf"), cpf);
    typeDate(widget<DbDateEdit>(w, "edAdmissao"), admission);
    drv::typeInto(widget<DbCurrencyEdit>(w, "edSalario"), salary);
    drv::typeInto(widget<DbEdit>(w, "edConta"), account);
    QWidget* focused = w->focusWidget();

    // With no box added, the script expects the save to raise no message at all.
    DialogScript s;
    if (!message.isEmpty())
        s.box("Atenção", message);
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    // The count includes the seeded employee, so 1 means the save was refused and 2 means the new
    // row was stored.
    const int stored = f.db.conn().selectValue("SELECT count(*) FROM funcionario").toInt();
    if (!message.isEmpty()) {
        QCOMPARE(stored, 1);
        // A refused save keeps the record in Insert state with every typed text intact, so the
        // operator can correct it without retyping.
        QCOMPARE(f.q()->state(), Dataset::State::Insert);
        QCOMPARE(widget<DbEdit>(w, "edNome")->text(), name);
        QCOMPARE(widget<DbEdit>(w, "edCpf")->text(), cpf);
        QCOMPARE(widget<DbCurrencyEdit>(w, "edSalario")->text(), salary);
        QCOMPARE(widget<DbEdit>(w, "edConta")->text(), account);
        // A half-typed date takes the focus back, its text kept for correction.
        if (message.startsWith("Data inválida")) {
            QCOMPARE(w->focusWidget(), static_cast<QWidget*>(widget<DbDateEdit>(w, "edAdmissao")));
            QCOMPARE(widget<DbDateEdit>(w, "edAdmissao")->displayText(), QString("01/02/    "));
        } else {
            QCOMPARE(w->focusWidget(), focused);
        }
        return;
    }
    // A save that succeeds returns to Browse, puts the focus back on the member lookup, and stores
    // the CPF digits exactly as typed.
    QCOMPARE(stored, 2);
    QCOMPARE(f.q()->state(), Dataset::State::Browse);
    QCOMPARE(w->focusWidget(), widget<DbLookupComboBox>(w, "cbAssociado"));
    QCOMPARE(f.db.conn()
                 .selectValue("SELECT num_cpf FROM funcionario WHERE nom_funcionario = ?", {name})
                 .toString(),
             cpf);
}

// When no member is picked, the new row takes one from context. With the seeded employee current,
// that is Beta, giving Vendas and Folha Beta. On an empty table it is the first member, Alfa.
void TestFuncionario::lookups_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("employee");  // Beta's employee current before the insert
    QTest::addColumn<QString>("member"); // picked; empty: none
    QTest::addColumn<QString>("departments");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<bool>("save"); // else cancel
    struct Case {
        const char* tag;
        bool employee;
        const char *member, *departments, *codes;
        bool save;
    };
    const Case cases[] = {
        {"Alfa, saved", true, "Alfa", "Compras,RH", "Folha Alfa,Adiantamento Alfa", true},
        {"Alfa, cancelled", true, "Alfa", "Compras,RH", "Folha Alfa,Adiantamento Alfa", false},
        {"Beta, saved", false, "Beta", "Vendas", "Folha Beta", true},
        {"no member: the one shown last", true, "", "Vendas", "Folha Beta", false},
        {"no member on an empty list: the first", false, "", "Compras,RH",
         "Folha Alfa,Adiantamento Alfa", false},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << c.employee << QString(c.member) << QString(c.departments)
                << QString(c.codes) << c.save;
}

void TestFuncionario::lookups() {
    QFETCH(Engine, engine);
    QFETCH(bool, employee);
    QFETCH(QString, member);
    QFETCH(QString, departments);
    QFETCH(QString, codes);
    QFETCH(bool, save);
    Fixture f(engine, employee);
    TfrmFuncionario* w = f.w();
    QVERIFY(drv::showScreen(w));
    // Before any insert, both lookups hold every member's entries, so the rows of all members can
    // show their names.
    const QString allDepartments = "Compras,RH,Vendas";
    const QString allCodes = "Folha Alfa,Adiantamento Alfa,Folha Beta";
    QCOMPARE(entries(widget<DbLookupComboBox>(w, "cbDepartamento")).join(','), allDepartments);
    QCOMPARE(entries(widget<DbLookupComboBox>(w, "cbMovimento")).join(','), allCodes);

    widget<QToolButton>(w, "btnInserir")->click();
    if (!member.isEmpty())
        QVERIFY(drv::pick(widget<DbLookupComboBox>(w, "cbAssociado"), member));
    // Picking a member alone does not narrow the items the box holds; only dropping the list does.
    QCOMPARE(entries(widget<DbLookupComboBox>(w, "cbDepartamento")).join(','),
             allDepartments); // not before dropping
    QCOMPARE(dropDown(widget<DbLookupComboBox>(w, "cbDepartamento")).join(','), departments);
    QCOMPARE(dropDown(widget<DbLookupComboBox>(w, "cbMovimento")).join(','), codes);
    // Chosen from the narrowed lists.
    const QString department = departments.section(',', -1);
    const QString code = codes.section(',', -1);
    QVERIFY(drv::pick(widget<DbLookupComboBox>(w, "cbDepartamento"), department));
    QVERIFY(drv::pick(widget<DbLookupComboBox>(w, "cbMovimento"), code));
    QCOMPARE(entries(widget<DbLookupComboBox>(w, "cbDepartamento")).join(','),
             departments); // until saved or cancelled
    // The other employees' rows keep their department and code, whatever the boxes offer.
    const QAbstractItemModel* m = widget<DbGrid>(w, "gradeFuncionarios")->model();
    const QStringList columns = widget<DbGrid>(w, "gradeFuncionarios")->columns();
    QStringList others;
    for (int row = 0; row < m->rowCount(); ++row)
        if (row != f.q()->currentRow())
            others
                << QStringList{m->index(row, columns.indexOf("nom_funcionario")).data().toString(),
                               m->index(row, columns.indexOf("nom_departamento")).data().toString(),
                               m->index(row, columns.indexOf("num_cod_movimento"))
                                   .data()
                                   .toString()}
                       .join('/');
    QCOMPARE(others.join(','), QString(employee ? "Joao/Vendas/Folha Beta" : ""));

    // An empty script: neither saving nor cancelling may raise a message.
    DialogScript s;
    if (save) {
        fillRequired(w, "Novo");
        widget<QToolButton>(w, "btnSalvar")->click();
    } else {
        widget<QToolButton>(w, "btnCancelar")->click();
    }
    VERIFY_SCRIPT(s);
    // Whether the record was saved or cancelled, both lookups widen back to every member's
    // entries.
    QCOMPARE(entries(widget<DbLookupComboBox>(w, "cbDepartamento")).join(','), allDepartments);
    QCOMPARE(entries(widget<DbLookupComboBox>(w, "cbMovimento")).join(','), allCodes);
    if (!save)
        return;
    // The joins turn the stored keys back into names. This checks that the keys saved are those of
    // the member, department and code that were chosen.
    const ResultSet rs = f.db.conn().select(
        "SELECT a.nom_associado, d.nom_departamento, m.dsc_movimento FROM funcionario f "
        "JOIN associado a ON a.cod_associado = f.cod_associado "
        "JOIN departamento d ON d.cod_departamento = f.cod_departamento "
        "JOIN movimento m ON m.cod_movimento = f.cod_movimento WHERE f.nom_funcionario = 'Novo'");
    QCOMPARE(rs.rows.size(), 1);
    QCOMPARE(rs.rows.first().at(0).toString(), member);
    QCOMPARE(rs.rows.first().at(1).toString(), department);
    QCOMPARE(rs.rows.first().at(2).toString(), code);
    // Shown with all members' rows again.
    QCOMPARE(widget<DbLookupComboBox>(w, "cbDepartamento")->currentText(), department);
    QCOMPARE(widget<DbLookupComboBox>(w, "cbMovimento")->currentText(), code);
}

void TestFuncionario::salary_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("typed");
    // Ten-thousandths: for example, 1.234,56 is 123456 cents, times 100, giving 12345600.
    QTest::addColumn<qlonglong>("units"); // ten-thousandths stored
    QTest::addColumn<QString>("shown");
    // The count of keystrokes refused with a beep.
    QTest::addColumn<int>("beeps");
    struct Case {
        const char *tag, *typed;
        qlonglong units;
        const char* shown;
        int beeps;
    };
    // Worked cases: "8a0,0b1" drops the letters a and b (2 beeps) and keeps 80,01, which is
    // 800100. "12,345" refuses the third decimal and keeps 12,34, which is 123400. "9999999999"
    // keeps nine whole digits and beeps once, giving 999.999.999,00, which is 9999999990000.
    const Case cases[] = {
        {"thousands and cents", "1.234,56", 12345600, "1.234,56", 0},
        {"29 centavos", "0,29", 2900, "0,29", 0},
        {"no dots", "1234,5", 12345000, "1.234,50", 0},
        {"whole", "1000000", 10000000000LL, "1.000.000,00", 0},
        {"comma first", ",07", 700, "0,07", 0},
        {"third decimal refused", "12,345", 123400, "12,34", 1},
        {"letters refused", "8a0,0b1", 800100, "80,01", 2},
        // A decimal point never multiplies the amount by a hundred.
        {"point as the decimal separator", "1500.50", 15005000, "1.500,50", 0},
        {"thousands point", "1.500,50", 15005000, "1.500,50", 0},
        {"second comma refused", ",,23", 2300, "0,23", 1},
        {"sign refused", "-10", 100000, "10,00", 1},
        {"largest amount", "999999999,99", 9999999999900LL, "999.999.999,99", 0},
        {"tenth digit refused", "9999999999", 9999999990000LL, "999.999.999,00", 1},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.typed) << c.units << QString(c.shown) << c.beeps;
}

// The seeded salary shows as 1.234,56 before typing. After the save, the same text must appear in
// the edit box and in grid row 0, the only row.
void TestFuncionario::salary() {
    QFETCH(Engine, engine);
    QFETCH(QString, typed);
    QFETCH(qlonglong, units);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    Fixture f(engine, true);
    TfrmFuncionario* w = f.w();
    QVERIFY(drv::showScreen(w));
    QCOMPARE(widget<DbCurrencyEdit>(w, "edSalario")->text(), QString("1.234,56"));
    DialogScript s;
    drv::typeInto(widget<DbCurrencyEdit>(w, "edSalario"), typed, true);
    // Beeps are counted right after typing, before the save, so they come only from refused keys.
    QCOMPARE(s.beeps(), beeps);
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(f.db.conn().selectValue("SELECT vlr_salario FROM funcionario").toLongLong(), units);
    QCOMPARE(widget<DbCurrencyEdit>(w, "edSalario")->text(), shown);
    const int column = widget<DbGrid>(w, "gradeFuncionarios")->columns().indexOf("vlr_salario");
    QCOMPARE(widget<DbGrid>(w, "gradeFuncionarios")->model()->index(0, column).data().toString(),
             shown);
    // Read back afresh.
    QTest::keyClick(widget<DbEdit>(w, "edNome"), Qt::Key_Escape);
    QVERIFY(drv::showScreen(w));
    QCOMPARE(widget<DbCurrencyEdit>(w, "edSalario")->text(), shown);
}

void TestFuncionario::dates() {
    QFETCH(Engine, engine);
    Fixture f(engine, true);
    TfrmFuncionario* w = f.w();
    QVERIFY(drv::showScreen(w));
    // Null birth and dismissal dates show the empty mask, not a date.
    QCOMPARE(widget<DbDateEdit>(w, "edAdmissao")->displayText(), QString("02/01/2020"));
    QCOMPARE(widget<DbDateEdit>(w, "edNascimento")->displayText(), DateCodec::EmptyMask);
    QCOMPARE(widget<DbDateEdit>(w, "edDemissao")->displayText(), DateCodec::EmptyMask);

    widget<QToolButton>(w, "btnInserir")->click();
    // Inserting clears the admission date to the empty mask.
    QCOMPARE(widget<DbDateEdit>(w, "edAdmissao")->displayText(), DateCodec::EmptyMask);
    fillRequired(w, "Nova");
    // 29 Feb 1988 is a leap day and must be accepted and stored as that day.
    typeDate(widget<DbDateEdit>(w, "edNascimento"), "29021988");
    typeDate(widget<DbDateEdit>(w, "edDemissao"), "31122024");
    DialogScript s;
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    const ResultSet rs = f.db.conn().select("SELECT dat_nascimento, dat_admissao, dat_demissao "
                                            "FROM funcionario WHERE nom_funcionario = 'Nova'");
    QCOMPARE(rs.rows.size(), 1);
    // Values are compared through DateCodec::fromDb as midnight QDateTimes, so every engine's
    // stored form gives the same comparison.
    QCOMPARE(DateCodec::fromDb(rs.rows.first().at(0)), QDateTime(QDate(1988, 2, 29), QTime()));
    QCOMPARE(DateCodec::fromDb(rs.rows.first().at(1)), QDateTime(QDate(2024, 2, 1), QTime()));
    QCOMPARE(DateCodec::fromDb(rs.rows.first().at(2)), QDateTime(QDate(2024, 12, 31), QTime()));

    // A dismissal typed with a two-digit year is refused, never stored as no date.
    widget<DbDateEdit>(w, "edDemissao")->setFocus();
    widget<DbDateEdit>(w, "edDemissao")->selectAll();
    QTest::keyClick(widget<DbDateEdit>(w, "edDemissao"), Qt::Key_Backspace);
    typeDate(widget<DbDateEdit>(w, "edDemissao"), "251220");
    s.box("Atenção", "Data inválida no campo Demissão!");
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(widget<DbDateEdit>(w, "edDemissao")->displayText(), QString("25/12/20  "));
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(widget<DbDateEdit>(w, "edDemissao")));
    // The refused save leaves the stored dismissal date at 31/12/2024.
    QCOMPARE(DateCodec::fromDb(f.db.conn().selectValue(
                 "SELECT dat_demissao FROM funcionario WHERE nom_funcionario = 'Nova'")),
             QDateTime(QDate(2024, 12, 31), QTime()));
    // A half-typed salary likewise.
    widget<DbDateEdit>(w, "edDemissao")->setCursorPosition(0);
    QTest::keyClicks(widget<DbDateEdit>(w, "edDemissao"), "31122024");
    drv::typeInto(widget<DbCurrencyEdit>(w, "edSalario"), "2.5", true);
    s.box("Atenção", "Valor inválido no campo Salário!");
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(widget<DbCurrencyEdit>(w, "edSalario")));
    QCOMPARE(f.db.conn()
                 .selectValue("SELECT vlr_salario FROM funcionario WHERE nom_funcionario = 'Nova'")
                 .toLongLong(),
             qlonglong(15000000));
    // Restores a complete salary so the next save has nothing to refuse. The save that follows
    // expects no message.
    drv::typeInto(widget<DbCurrencyEdit>(w, "edSalario"), "1.500", true);

    // The dismissal emptied again stores no date.
    widget<DbDateEdit>(w, "edDemissao")->setFocus();
    widget<DbDateEdit>(w, "edDemissao")->selectAll();
    QTest::keyClick(widget<DbDateEdit>(w, "edDemissao"), Qt::Key_Backspace);
    QCOMPARE(widget<DbDateEdit>(w, "edDemissao")->displayText(), DateCodec::EmptyMask);
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    QVERIFY(f.db.conn()
                .selectValue("SELECT dat_demissao FROM funcionario WHERE nom_funcionario = 'Nova'")
                .isNull());
    // The grid shows the birth date of the current row in day/month/year form.
    const int column = widget<DbGrid>(w, "gradeFuncionarios")->columns().indexOf("dat_nascimento");
    QCOMPARE(widget<DbGrid>(w, "gradeFuncionarios")
                 ->model()
                 ->index(f.q()->currentRow(), column)
                 .data()
                 .toString(),
             QString("29/02/1988"));
}

// Of the 17 characters typed, four are not digits (the letter, the dot, the dash and the space),
// giving 4 beeps. The first 11 digits form Cpf, and the extra "99" is dropped without any beep.
void TestFuncionario::cpfBox() {
    Fixture f(Engine::SQLite, true);
    TfrmFuncionario* w = f.w();
    QVERIFY(drv::showScreen(w));
    DialogScript s;
    drv::typeInto(widget<DbEdit>(w, "edCpf"), "5a29.98-2247 2599", true);
    QCOMPARE(widget<DbEdit>(w, "edCpf")->text(), Cpf); // digits only, at most 11
    QCOMPARE(s.beeps(), 4);
    // Backspace is not refused, and the dataset field follows the box at once, before any save.
    QTest::keyClick(widget<DbEdit>(w, "edCpf"), Qt::Key_Backspace);
    QCOMPARE(widget<DbEdit>(w, "edCpf")->text(), Cpf.chopped(1));
    QCOMPARE(s.beeps(), 4);
    QCOMPARE(f.q()->asString("num_cpf"), Cpf.chopped(1));
    VERIFY_SCRIPT(s);
}

// The CPF box takes 11 digits; a longer number the column holds is shown whole and kept.
void TestFuncionario::longerStoredCpf() {
    // The CPF is widened to 14 digits before the screen loads. Typing "5" then changes neither the
    // box nor the field.
    Fixture f(Engine::SQLite, true);
    f.db.conn().execute("UPDATE funcionario SET num_cpf = '12345678901234'");
    TfrmFuncionario* w = f.w();
    QVERIFY(drv::showScreen(w));
    QCOMPARE(widget<DbEdit>(w, "edCpf")->text(), QString("12345678901234"));
    drv::typeInto(widget<DbEdit>(w, "edCpf"), "5");
    QCOMPARE(widget<DbEdit>(w, "edCpf")->text(), QString("12345678901234"));
    QCOMPARE(f.q()->asString("num_cpf"), QString("12345678901234"));
}

void TestFuncionario::list() {
    QFETCH(Engine, engine);
    Fixture f(engine, true);
    TfrmFuncionario* w = f.w();
    QVERIFY(drv::showScreen(w));
    const QAbstractItemModel* m = widget<DbGrid>(w, "gradeFuncionarios")->model();
    QStringList titles, row;
    for (int c = 0; c < m->columnCount(); ++c) {
        titles << m->headerData(c, Qt::Horizontal).toString();
        row << m->index(0, c).data().toString();
    }
    // Compared whole, so the column order and each title must match exactly.
    QCOMPARE(titles.join('|'), QString("Associado|Departamento|Nome|Cpf|Nascimento|Identidade|"
                                       "Admissão|Demissão|Salário|Nº conta|Cód. movimento"));
    // The movement column shows the description, not the code.
    QCOMPARE(row.join('|'),
             QString("Beta|Vendas|Joao|%1|||02/01/2020||1.234,56|4455|Folha Beta").arg(Cpf));
    // The lookups show the names belonging to the current record.
    QCOMPARE(widget<DbLookupComboBox>(w, "cbAssociado")->currentText(), QString("Beta"));
    QCOMPARE(widget<DbLookupComboBox>(w, "cbDepartamento")->currentText(), QString("Vendas"));
    QCOMPARE(widget<DbLookupComboBox>(w, "cbMovimento")->currentText(), QString("Folha Beta"));
}

// Every column shows its title and its longest text whole, however long the names are.
void TestFuncionario::listReadable() {
    // Lengthens the member name, the code description and the employee name before the screen
    // loads. Each column must then be wider than both its title and the text of row 0, measured
    // with the grid's own font.
    Fixture f(Engine::SQLite, true);
    f.db.conn().execute("UPDATE associado SET nom_associado = "
                        "'Cooperativa dos Produtores Rurais do Vale' WHERE cod_associado = ?",
                        {f.beta});
    f.db.conn().execute("UPDATE movimento SET dsc_movimento = 'Folha de pagamento mensal "
                        "da matriz' WHERE cod_movimento = ?",
                        {f.folhaBeta});
    f.db.conn().execute("UPDATE funcionario SET nom_funcionario = "
                        "'Maria Aparecida dos Santos Nogueira'");
    TfrmFuncionario* w = f.w();
    QVERIFY(drv::showScreen(w));
    DbGrid* g = widget<DbGrid>(w, "gradeFuncionarios");
    const QAbstractItemModel* m = g->model();
    const QFontMetrics fm(g->font());
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString title = m->headerData(c, Qt::Horizontal).toString();
        const QString text = m->index(0, c).data().toString();
        const int need = qMax(fm.horizontalAdvance(title), fm.horizontalAdvance(text));
        QVERIFY2(g->columnWidth(c) > need, qPrintable(title));
    }
    // When CAP_SHOT is set, a picture of the screen is saved to the path it names.
    if (!qEnvironmentVariableIsEmpty("CAP_SHOT"))
        w->grab().save(qEnvironmentVariable("CAP_SHOT"));
}

// Two rows per engine: one for an employee with no payment, one for an employee with a linked
// payment.
void TestFuncionario::refusedDelete_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("paid");
    for (Engine e : TestDb::engines()) {
        QTest::newRow(qPrintable(TestDb::engineName(e) + ": never paid")) << e << false;
        QTest::newRow(qPrintable(TestDb::engineName(e) + ": paid")) << e << true;
    }
}

void TestFuncionario::refusedDelete() {
    QFETCH(Engine, engine);
    QFETCH(bool, paid);
    Fixture f(engine, true);
    // INSERT ... SELECT links a payment row to the seeded employee by its key, so the delete has a
    // linked record to run into.
    if (paid)
        f.db.conn().execute("INSERT INTO pagamento_funcionario (cod_funcionario, dat_geracao, "
                            "dat_pagamento, mes_referencia) SELECT cod_funcionario, ?, ?, "
                            "'202401' FROM funcionario",
                            {QDate(2024, 1, 5), QDate(2024, 1, 5)});
    TfrmFuncionario* w = f.w();
    QVERIFY(drv::showScreen(w));
    DialogScript s;
    // The confirmation is answered Yes in both rows. Only the paid row then expects the box
    // refusing the delete.
    s.dlg(Kind::Confirmation, "Tem certeza de que deseja excluir o registro?", Button::Yes);
    if (paid)
        s.box("Atenção", "Não é possível excluir o registro, pois existem outros registros "
                         "vinculados a ele!");
    widget<QToolButton>(w, "btnExcluir")->click();
    VERIFY_SCRIPT(s);
    // After a refused delete, the employee stays in the table and in the dataset, and its name is
    // still shown.
    const int left = paid ? 1 : 0;
    QCOMPARE(f.db.conn().selectValue("SELECT count(*) FROM funcionario").toInt(), left);
    QCOMPARE(f.q()->recordCount(), left);
    QCOMPARE(widget<DbEdit>(w, "edNome")->text(), QString(paid ? "Joao" : ""));
}

// QTEST_MAIN provides main(), which creates the application object the widgets need. The moc
// include that follows is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFuncionario)
#include "tst_funcionario.moc"
