// The member screen: its save checks, the number box (its length limit and a company's letters),
// the digits-only boxes, and the movement codes of the current member edited in their own list.
#include "DialogScript.h"
#include "ScreenDriver.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "platform/widgets/Colors.h"
#include "registries/ufrmAssociado.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

// Registers Button as a Qt metatype, so that movementDelete_data can declare a column of it and
// movementDelete can QFETCH it.
Q_DECLARE_METATYPE(Dialogs::Button)

using Dialogs::Button;
using Dialogs::Kind;

namespace {

// The exact confirmation text that each delete must ask with. DialogScript compares it in
// movementDelete and refusedDelete.
const QString Confirm = QStringLiteral("Tem certeza de que deseja excluir o registro?");
// The box that follows a Yes when other rows still refer to the record, so the delete is refused.
const QString Linked = QStringLiteral(
    "Não é possível excluir o registro, pois existem outros registros vinculados a ele!");
const QString Cpf = QStringLiteral("52998224725");     // check digits right
const QString Cnpj = QStringLiteral("11222333000181"); // check digits right

// Unlike drv::insertMember, this fills the type ('J'), the number, the bank (756) and the agency
// (3001), so the row already passes the save checks. An empty number falls back to Cnpj, so Beta
// in numberLimitKept gets Cpf stored while its type stays 'J'.
int insertMember(Connection& c, const QString& name, const QString& number = {}) {
    return c
        .insertReturning("INSERT INTO associado (nom_associado, idt_tpo_associado, num_cgc_cpf, "
                         "num_bancoob, num_ag_bancoob) VALUES (?, 'J', ?, '756', '3001') "
                         "RETURNING cod_associado",
                         {name, number.isEmpty() ? Cnpj : number})
        .toInt();
}

// Returns the generated cod_movimento key. The two-character code the operator sees is
// num_cod_movimento, a separate column.
int insertMovement(Connection& c, int member, const QString& code, const QString& text) {
    return c
        .insertReturning("INSERT INTO movimento (cod_associado, num_cod_movimento, dsc_movimento) "
                         "VALUES (?, ?, ?) RETURNING cod_movimento",
                         {member, code, text})
        .toInt();
}

// Members "Alfa", "Beta", "Gama" (as many as asked), Alfa with codes 01 and 02, Beta with 05.
struct Fixture {
    // members is taken as 0 to 3, the length of names. codes receives each generated key in the
    // same order, so codes[2] is Gama.
    Fixture(Engine e, int members) : db(e) {
        const char* names[] = {"Alfa", "Beta", "Gama"};
        for (int i = 0; i < members; ++i)
            codes << insertMember(db.conn(), names[i]);
        // Alfa's two codes make the movement list non-empty on opening. Beta gets one code and
        // Gama none, which is what "member without movements" relies on.
        if (members > 0) {
            insertMovement(db.conn(), codes[0], "01", "Folha");
            insertMovement(db.conn(), codes[0], "02", "Adiantamento");
        }
        if (members > 1)
            insertMovement(db.conn(), codes[1], "05", "Pro-labore");
        // Built last, once every row is in the tables, and given the same connection the fixture
        // inserted through.
        screen = std::make_unique<TfrmAssociado>(&db.conn());
    }
    TfrmAssociado* w() const { return screen.get(); }
    // Reaches the screen's data module directly, so tests can check a dataset's state and field
    // values without going through widgets.
    Dataset* members() const { return dataModule<TdtmAssociado>(*screen)->qryAssociado(); }
    Dataset* movements() const { return dataModule<TdtmAssociado>(*screen)->qryMovimento(); }
    // "code description" of the movement rows the list shows.
    QStringList listed() const {
        QStringList out;
        // Column 0 of the movement grid is the code and column 1 the description. A row reads, for
        // example, "01 Folha".
        const QAbstractItemModel* m = widget<DbGrid>(screen, "gradeMovimentos")->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + ' ' + m->index(r, 1).data().toString();
        return out;
    }
    // "member:code description" of the stored movement rows.
    QStringList stored() {
        QStringList out;
        // ORDER BY name and then code, both compared as text, keeps the list stable. "12" sorts
        // after "02", which movementRows relies on.
        for (const QVariantList& r :
             db.conn()
                 .select("SELECT a.nom_associado, m.num_cod_movimento, m.dsc_movimento FROM "
                         "movimento m JOIN associado a ON a.cod_associado = m.cod_associado "
                         "ORDER BY 1, 2")
                 .rows)
            out << r[0].toString() + ':' + r[1].toString() + ' ' + r[2].toString();
        return out;
    }
    // Declared before screen, so it is destroyed after it: members die in reverse order, and the
    // screen holds a pointer to this connection.
    TestDb db;
    QList<int> codes;
    std::unique_ptr<TfrmAssociado> screen;
};

// The movement area as "on|off Cancelar Excluir Salvar" (the enabled buttons only).
QString movementArea(const TfrmAssociado* w) {
    // The first word is "on" or "off" for the grid; the tooltips of the enabled movement buttons
    // follow, for example "on Cancelar Salvar".
    QStringList s{widget<DbGrid>(w, "gradeMovimentos")->isEnabled() ? "on" : "off"};
    for (const QToolButton* b :
         {widget<QToolButton>(w, "btnCancelarMV"), widget<QToolButton>(w, "btnExcluirMV"),
          widget<QToolButton>(w, "btnSalvarMV")})
        if (b->isEnabled())
            s << b->toolTip();
    return s.join(' ');
}

// Keys typed where the focus is (into a cell editor once the first key opened it).
void keysHere(const QString& text) {
    // Looks up the focus widget again for every key, so once the first key opens a cell editor the
    // remaining keys go into it. Only ASCII characters come through unchanged, since each is cast
    // to char.
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), char(c.unicode()));
}

// Makes a cell of the movement list current and types into it.
void typeInCell(TfrmAssociado* w, int row, int column, const QString& text) {
    // Focus goes to the grid before the current index is set, so the first typed key reaches the
    // grid and opens the editor on that cell.
    widget<DbGrid>(w, "gradeMovimentos")->setFocus();
    widget<DbGrid>(w, "gradeMovimentos")
        ->setCurrentIndex(widget<DbGrid>(w, "gradeMovimentos")->model()->index(row, column));
    keysHere(text);
}

// Runs gestures separated by blanks: ins can sal pro ult (member toolbar), type:TEXT (into
// edNome), row:N (click a member), cell:R:C:TEXT (type into a movement cell), mvins (the
// Insert key in the movement list), mvcan mvsal (movement toolbar).
void run(TfrmAssociado* w, const QString& script) {
    // Splitting on blanks means no TEXT can contain a space. section(':', 1) and section(':', 3)
    // take everything after the colon, so colons inside the text survive.
    for (const QString& op : script.split(' ', Qt::SkipEmptyParts)) {
        const QString name = op.section(':', 0, 0);
        // Member-toolbar names are tried first: drv::toolbar clicks and returns true for ins, pes,
        // can, exc, sal, pri, ant, pro and ult.
        if (drv::toolbar(w, name))
            continue;
        if (name == "type")
            drv::typeInto(widget<DbEdit>(w, "edNome"), op.section(':', 1));
        else if (name == "row")
            drv::clickRow(widget<DbGrid>(w, "gradeAssociados"), op.section(':', 1).toInt());
        else if (name == "cell")
            typeInCell(w, op.section(':', 1, 1).toInt(), op.section(':', 2, 2).toInt(),
                       op.section(':', 3));
        else if (name == "mvins") {
            // The grid needs the focus, or the Insert key would go to whatever widget had it.
            widget<DbGrid>(w, "gradeMovimentos")->setFocus();
            QTest::keyClick(widget<DbGrid>(w, "gradeMovimentos"), Qt::Key_Insert);
        } else if (name == "mvcan")
            widget<QToolButton>(w, "btnCancelarMV")->click();
        else if (name == "mvsal")
            widget<QToolButton>(w, "btnSalvarMV")->click();
        else
            qFatal("unknown op %s", qPrintable(op));
    }
}

} // namespace

// Each slot with a matching _data slot runs once per row that the _data slot adds, and each row
// builds its own Fixture or TestDb.
class TestAssociado : public QObject {
    Q_OBJECT
private slots:
    void enabling_data();
    void enabling();
    void newMember_data() { TestDb::addEngineRows(); }
    void newMember();
    void saveChecks_data();
    void saveChecks();
    void digitsOnly_data();
    void digitsOnly();
    void numberLimit_data();
    void numberLimit();
    void numberLimitKept_data() { TestDb::addEngineRows(); }
    void numberLimitKept();
    void longerStoredValues_data();
    void longerStoredValues();
    void movementRows_data() { TestDb::addEngineRows(); }
    void movementRows();
    void movementDroppedOnMove_data() { TestDb::addEngineRows(); }
    void movementDroppedOnMove();
    void movementDelete_data();
    void movementDelete();
    void refusedDelete_data();
    void refusedDelete();
    void tabOrder();
    void companyLetters_data();
    void companyLetters();
    void companyLettersSaved_data();
    void companyLettersSaved();
    void companyLettersPasted_data();
    void companyLettersPasted();
};

// One row per engine and case. Each row holds the member count, the gesture script, the expected
// enabled toolbar hints and the expected movement area.
void TestAssociado::enabling_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("members");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("area");
    struct Case {
        const char* tag;
        int members;
        const char *script, *buttons, *area;
    };
    // Browse with records on both sides: every button except Cancelar and Salvar.
    const char* all = "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último";
    // For example, "opening" with two members sits on the first record, so Primeiro and Anterior
    // are off. "member inserted" turns on Cancelar and Salvar, turns off Inserir, Pesquisar and
    // Excluir, and greys the movement area.
    const Case cases[] = {
        {"empty table", 0, "", "Inserir Pesquisar", "off"},
        {"empty table, insert and cancel", 0, "ins can", "Inserir Pesquisar", "off"},
        {"opening", 2, "", "Inserir Pesquisar Excluir Próximo Último", "on Excluir"},
        {"member inserted", 2, "ins", "Cancelar Salvar Primeiro Anterior Próximo Último", "off"},
        {"insert cancelled", 2, "ins can", all, "on Excluir"},
        {"member edited", 2, "type:x", "Cancelar Salvar Próximo Último", "off"},
        {"member saved", 2, "type:x sal", all, "on Excluir"},
        {"movement typed", 2, "cell:0:1:x", "Inserir Pesquisar Excluir Próximo Último",
         "on Cancelar Salvar"},
        {"movement inserted", 2, "mvins", "Inserir Pesquisar Excluir Próximo Último",
         "on Cancelar Salvar"},
        {"movement saved", 2, "cell:0:1:x mvsal", "Inserir Pesquisar Excluir Próximo Último",
         "on Excluir"},
        {"movement cancelled", 2, "mvins mvcan", "Inserir Pesquisar Excluir Próximo Último",
         "on Excluir"},
        {"member without movements", 3, "ult", "Inserir Pesquisar Excluir Primeiro Anterior",
         "on Excluir"},
        // Moving reads the movements again, and that brings the whole toolbar up to date.
        {"row click updates the toolbar", 3, "row:1", all, "on Excluir"},
        {"movement typed, member clicked", 3, "cell:0:1:x row:1", all, "on Excluir"},
    };
    // The tag becomes "engine: case", so a failure names both.
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << c.members << QString(c.script) << QString(c.buttons) << QString(c.area);
}

void TestAssociado::enabling() {
    QFETCH(Engine, engine);
    QFETCH(int, members);
    QFETCH(QString, script);
    QFETCH(QString, buttons);
    QFETCH(QString, area);
    // The fixture gives the screen its members before showing it, so "opening" already has a
    // current record.
    Fixture f(engine, members);
    QVERIFY(drv::showScreen(f.w()));
    DialogScript s; // no message on any of these
    run(f.w(), script);
    VERIFY_SCRIPT(s);
    // Compares whole strings, so the toolbar order matters as well as the set of buttons.
    QCOMPARE(drv::enabledButtons(f.w()), buttons);
    QCOMPARE(movementArea(f.w()), area);
    // Enabled: white; disabled: the button face.
    const QColor face = widget<DbGrid>(f.w(), "gradeMovimentos")->palette().color(QPalette::Button);
    QCOMPARE(widget<DbGrid>(f.w(), "gradeMovimentos")->backgroundColor(),
             area.startsWith("on") ? QColor(Qt::white) : face);
}

// Walks a full new member: the defaults after Inserir, the stored codes for the picked captions,
// and a later change of destination.
void TestAssociado::newMember() {
    QFETCH(Engine, engine);
    Fixture f(engine, 1);
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    QCOMPARE(w->focusWidget(), widget<DbEdit>(w, "edNome"));
    // The destination shows its default before any insert.
    QCOMPARE(widget<DbComboBox>(w, "cbDestino")->currentText(), QString("Conta Corrente"));
    // Moving the focus away first is what lets the check after Inserir prove that Inserir itself
    // puts the focus back in edNome.
    widget<DbEdit>(w, "edBanco")->setFocus();
    widget<QToolButton>(w, "btnInserir")->click();
    QCOMPARE(w->focusWidget(), widget<DbEdit>(w, "edNome"));
    // A new record starts with no type, unlike the destination, which keeps "Conta Corrente".
    QCOMPARE(widget<DbComboBox>(w, "cbTipo")->currentText(), QString());
    QCOMPARE(widget<DbComboBox>(w, "cbDestino")->currentText(), QString("Conta Corrente"));
    QCOMPARE(widget<DbEdit>(w, "edNome")->text(), QString());
    QCOMPARE(f.listed(), QStringList()); // a new member has no movements

    drv::typeInto(widget<DbEdit>(w, "edNome"), "Novo");
    QVERIFY(drv::pick(widget<DbComboBox>(w, "cbTipo"), "Física"));
    drv::typeInto(widget<DbEdit>(w, "edCgcCpf"), Cpf);
    drv::typeInto(widget<DbEdit>(w, "edBanco"), "756");
    drv::typeInto(widget<DbEdit>(w, "edAgencia"), "3001");
    drv::typeInto(widget<DbEdit>(w, "edConvenio"), "1234567");
    // Nothing is expected, so any message during the save fails VERIFY_SCRIPT.
    DialogScript s;
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(w->focusWidget(), widget<DbEdit>(w, "edNome"));
    const ResultSet rs = f.db.conn().select(
        "SELECT idt_tpo_associado, num_cgc_cpf, num_bancoob, num_ag_bancoob, num_conv_bancoob, "
        "idt_dst_mov_bancoob FROM associado WHERE nom_associado = 'Novo'");
    QCOMPARE(rs.rows.size(), 1);
    QStringList got;
    for (const QVariant& v : rs.rows.first())
        got << v.toString();
    // The caption "Física" is stored as F, and the untouched "Conta Corrente" as 03. Traced:
    // F,52998224725,756,3001,1234567,03.
    QCOMPARE(got.join(','), QString("F,%1,756,3001,1234567,03").arg(Cpf));
    // The list shows the stored codes, not the captions.
    const QAbstractItemModel* m = widget<DbGrid>(w, "gradeAssociados")->model();
    const int row = widget<DbGrid>(w, "gradeAssociados")->currentIndex().row();
    // The member grid shows the stored codes (F, 03), not the combo captions.
    QCOMPARE(m->index(row, 1).data().toString(), QString("F"));
    QCOMPARE(m->index(row, 6).data().toString(), QString("03"));
    QCOMPARE(m->headerData(6, Qt::Horizontal).toString(), QString("Dest. mov."));

    // "Título Descontado" is stored as 08. The same script s is reused, still expecting no
    // message.
    QVERIFY(drv::pick(widget<DbComboBox>(w, "cbDestino"), "Título Descontado"));
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(f.db.conn()
                 .selectValue("SELECT idt_dst_mov_bancoob FROM associado WHERE nom_associado = "
                              "'Novo'")
                 .toString(),
             QString("08"));
}

// Each row fills a new member and clicks Salvar. An empty message means the save must go through
// without any box.
void TestAssociado::saveChecks_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type"); // caption picked; empty: none
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("agency");
    QTest::addColumn<QString>("message"); // empty: saved
    struct Case {
        const char *tag, *name, *type, *number, *bank, *agency, *message;
    };
    // Kept as locals so their const char* stays valid while the cases below are built and copied
    // into rows.
    const QByteArray cpf = Cpf.toLatin1(), cnpj = Cnpj.toLatin1();
    const char* noNumber = "O número informado não corresponde a um Cpf ou Cgc!";
    const char* badCpf = "O Cpf informado é inválido!";
    const char* badCgc = "O Cgc informado é inválido!";
    const char* noBank = "Favor informar o número do banco!";
    // The agency message carries a CR LF inside it, and the box must show exactly that.
    const char* noAgency = "Favor informar o número da agência\r\nonde o associado possui a conta!";
    // The first failing check wins. Name comes first, then type, then the number's length (only 11
    // or 14 digits are accepted), then its check digits, then bank and agency. 11 digits are
    // checked as a CPF even under Jurídica: "cpf right under Jurídica" reaches noBank, and a
    // 1-digit bank and agency still save.
    const Case cases[] = {
        {"nothing", "", "", "", "", "", "Favor informar o nome do associado!"},
        {"blank name, all else right", "   ", "Física", cpf, "756", "3001",
         "Favor informar o nome do associado!"},
        {"no type", "Novo", "", cpf, "756", "3001", "Favor informar o tipo do associado!"},
        {"no number", "Novo", "Física", "", "756", "3001", noNumber},
        {"12 digits", "Novo", "Jurídica", "112223330001", "756", "3001", noNumber},
        {"13 digits", "Novo", "Jurídica", "1122233300018", "756", "3001", noNumber},
        {"10 digits", "Novo", "Física", "5299822472", "756", "3001", noNumber},
        {"cpf wrong digit", "Novo", "Física", "52998224724", "756", "3001", badCpf},
        {"cpf all zeros", "Novo", "Física", "00000000000", "756", "3001", badCpf},
        {"cpf wrong under Jurídica", "Novo", "Jurídica", "52998224724", "756", "3001", badCpf},
        {"cpf right under Jurídica", "Novo", "Jurídica", cpf, "", "", noBank},
        {"cnpj wrong digit", "Novo", "Jurídica", "11222333000182", "756", "3001", badCgc},
        {"cnpj all equal", "Novo", "Jurídica", "11111111111111", "756", "3001", badCgc},
        {"no bank", "Novo", "Jurídica", cnpj, "", "3001", noBank},
        {"no agency", "Novo", "Física", cpf, "756", "", noAgency},
        {"person", "Novo", "Física", cpf, "756", "3001", ""},
        {"company, cpf number", "Novo", "Jurídica", cpf, "1", "2", ""},
        {"company", "Novo", "Jurídica", cnpj, "756", "3001", ""},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.name) << QString::fromUtf8(c.type) << QString(c.number)
                << QString(c.bank) << QString(c.agency) << QString::fromUtf8(c.message);
}

// Starts with one stored member, so the count tells whether the save added a row.
void TestAssociado::saveChecks() {
    QFETCH(Engine, engine);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, number);
    QFETCH(QString, bank);
    QFETCH(QString, agency);
    QFETCH(QString, message);
    Fixture f(engine, 1);
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    widget<QToolButton>(w, "btnInserir")->click();
    drv::typeInto(widget<DbEdit>(w, "edNome"), name);
    if (!type.isEmpty())
        QVERIFY(drv::pick(widget<DbComboBox>(w, "cbTipo"), type));
    drv::typeInto(widget<DbEdit>(w, "edCgcCpf"), number);
    drv::typeInto(widget<DbEdit>(w, "edBanco"), bank);
    drv::typeInto(widget<DbEdit>(w, "edAgencia"), agency);
    // Remembered after the last typing, here edAgencia: a refused save must leave the focus where
    // it was.
    QWidget* focused = w->focusWidget();

    DialogScript s;
    // Every refusal is a box titled "Atenção" with the row's message.
    if (!message.isEmpty())
        s.box("Atenção", message);
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    const int stored = f.db.conn().selectValue("SELECT count(*) FROM associado").toInt();
    // Refused: still one row, the dataset stays in Insert, every box keeps what was typed, and the
    // movement area stays off.
    if (!message.isEmpty()) {
        QCOMPARE(stored, 1);
        QCOMPARE(f.members()->state(), Dataset::State::Insert);
        QCOMPARE(widget<DbEdit>(w, "edNome")->text(), name);
        QCOMPARE(widget<DbComboBox>(w, "cbTipo")->currentText(), type);
        QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), number);
        QCOMPARE(widget<DbEdit>(w, "edBanco")->text(), bank);
        QCOMPARE(widget<DbEdit>(w, "edAgencia")->text(), agency);
        QCOMPARE(w->focusWidget(), focused);
        QCOMPARE(movementArea(w), QString("off"));
        return;
    }
    // Saved: a second row, back in Browse, focus in edNome, and the movement area on.
    QCOMPARE(stored, 2);
    const ResultSet rs = f.db.conn().select(
        "SELECT idt_tpo_associado, num_cgc_cpf FROM associado WHERE nom_associado = ?", {name});
    QCOMPARE(rs.rows.size(), 1);
    // The type is stored as its first letter: "Física" gives F, and "Jurídica" gives J.
    QCOMPARE(rs.rows.first().at(0).toString(), type.left(1) == "F" ? QString("F") : "J");
    QCOMPARE(rs.rows.first().at(1).toString(), number);
    QCOMPARE(f.members()->state(), Dataset::State::Browse);
    QCOMPARE(w->focusWidget(), widget<DbEdit>(w, "edNome"));
    QCOMPARE(movementArea(w), QString("on Excluir"));
}

// beeps counts rejected keys. "1-2 3" drops '-' and ' ' for 2 beeps. Keys past a box's limit are
// dropped without a beep: "75612" shows "756" with 0.
void TestAssociado::digitsOnly_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("number") << "edCgcCpf"
                            << "1-2 3"
                            << "123" << 2;
    QTest::newRow("bank") << "edBanco"
                          << "7x5.6"
                          << "756" << 2;
    QTest::newRow("agency") << "edAgencia"
                            << "-30,01"
                            << "3001" << 2;
    QTest::newRow("agreement") << "edConvenio"
                               << "12/34"
                               << "1234" << 1;
    QTest::newRow("bank limit") << "edBanco"
                                << "75612"
                                << "756" << 0;
    QTest::newRow("agency limit") << "edAgencia"
                                  << "300123"
                                  << "3001" << 0;
    // The salary file has seven places for it.
    QTest::newRow("agreement limit") << "edConvenio"
                                     << "123456789"
                                     << "1234567" << 0;
    QTest::newRow("name takes anything") << "edNome"
                                         << "Ab 1.x"
                                         << "Ab 1.x" << 0;
}

// Engine-independent, so it runs on SQLite only.
void TestAssociado::digitsOnly() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    Fixture f(Engine::SQLite, 1);
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    // Looked up by the row's name and verified, so a wrong name fails the test rather than
    // dereferencing null.
    auto* edit = w->findChild<DbEdit*>(box);
    QVERIFY(edit);
    DialogScript s;
    // clear is true, so the stored value is wiped before the keys.
    drv::typeInto(edit, typed, true);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(s.beeps(), beeps);
    // Backspace removes one character and must not beep.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), shown.chopped(1));
    QCOMPARE(s.beeps(), beeps);
    // The dataset field named by the box's dataField already follows the box. For bank, "756"
    // becomes "75" in the record.
    QCOMPARE(f.members()->asString(edit->dataField()), shown.chopped(1));
    VERIFY_SCRIPT(s);
}

// The limit follows the last type picked: 11 after Física, 14 after Jurídica, and 14, the column's
// size, with no pick.
void TestAssociado::numberLimit_data() {
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<QString>("shown"); // after typing 16 digits
    const QString digits = QStringLiteral("1234567890123456");
    QTest::newRow("no pick: the column's 14") << QStringList() << digits.left(14);
    QTest::newRow("Física") << QStringList{"Física"} << digits.left(11);
    QTest::newRow("Jurídica") << QStringList{"Jurídica"} << digits.left(14);
    QTest::newRow("Física, then Jurídica") << QStringList{"Física", "Jurídica"} << digits.left(14);
    QTest::newRow("Jurídica, then Física") << QStringList{"Jurídica", "Física"} << digits.left(11);
}

void TestAssociado::numberLimit() {
    QFETCH(QStringList, picks);
    QFETCH(QString, shown);
    Fixture f(Engine::SQLite, 1);
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    widget<QToolButton>(w, "btnInserir")->click();
    for (const QString& p : picks)
        QVERIFY(drv::pick(widget<DbComboBox>(w, "cbTipo"), p));
    // 16 digits, more than either limit, so the shown text reveals the limit in force.
    drv::typeInto(widget<DbEdit>(w, "edCgcCpf"), "1234567890123456");
    QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), shown);
    // limit() must agree with what was kept, so 11 or 14.
    QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->limit(), int(shown.size()));
    QCOMPARE(f.members()->asString("num_cgc_cpf"), shown);
}

// Alfa holds a 14-digit number and Beta an 11-digit one, both with type J from insertMember.
void TestAssociado::numberLimitKept() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    insertMember(db.conn(), "Alfa", Cnpj);
    insertMember(db.conn(), "Beta", Cpf);
    TfrmAssociado w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    // The screen opens on Alfa, the first member.
    QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), Cnpj);
    // On Beta, picking Física puts the 11 limit in force; Cancelar then undoes the pick.
    widget<QToolButton>(w, "btnProximo")->click();
    QVERIFY(drv::pick(widget<DbComboBox>(w, "cbTipo"), "Física"));
    widget<QToolButton>(w, "btnCancelar")->click();
    // Back on a company: its 14 digits are shown whole, and cannot grow.
    widget<QToolButton>(w, "btnPrimeiro")->click();
    QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), Cnpj);
    // "9" is dropped: the 14 stored digits are kept whole and cannot grow, whatever limit is in
    // force.
    drv::typeInto(widget<DbEdit>(w, "edCgcCpf"), "9");
    QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), Cnpj);
    // Shortened, it takes no more than a person's 11 digits again.
    drv::typeInto(widget<DbEdit>(w, "edCgcCpf"), Cpf, true);
    // "123" is dropped after the 11 digits, so the text stays Cpf.
    drv::typeInto(widget<DbEdit>(w, "edCgcCpf"), "123");
    QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), Cpf);
    // Cancelar brings back the stored 14 digits.
    widget<QToolButton>(w, "btnCancelar")->click();
    QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), Cnpj);
    // The limit outlives a closing of the screen.
    QTest::keyClick(widget<DbEdit>(w, "edNome"), Qt::Key_Escape);
    QVERIFY(drv::showScreen(&w));
    // A fresh screen with no pick takes 14 (see numberLimit). This reopened one keeps 11, so
    // "1234567890123" is cut to "12345678901".
    widget<QToolButton>(w, "btnInserir")->click();
    drv::typeInto(widget<DbEdit>(w, "edCgcCpf"), "1234567890123");
    QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), QString("12345678901"));
}

// Each row stores a value longer than the box's limit: 10 agreement digits against 7, or 14 number
// digits against 11 after Física.
void TestAssociado::longerStoredValues_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed"); // after the stored text
    // The agreement box takes 7 digits, the number box 11 after "Física": the columns hold more.
    QTest::newRow("agreement number") << "edConvenio"
                                      << "num_conv_bancoob"
                                      << "1234567890"
                                      << "1";
    QTest::newRow("taxpayer number") << "edCgcCpf"
                                     << "num_cgc_cpf" << Cnpj << "9";
}

// A box whose limit is below what the record holds shows the value whole, does not let it grow,
// and an edit of another field saves it unchanged.
void TestAssociado::longerStoredValues() {
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    Fixture f(Engine::SQLite, 1);
    // No WHERE is needed: the fixture has a single member.
    f.db.conn().execute(QString("UPDATE associado SET %1 = ?").arg(column), {stored});
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    // Inserir, Física, then Cancelar leaves the 11 limit in force while back on the stored record.
    widget<QToolButton>(w, "btnInserir")->click();
    QVERIFY(drv::pick(widget<DbComboBox>(w, "cbTipo"), "Física"));
    widget<QToolButton>(w, "btnCancelar")->click();
    auto* edit = w->findChild<DbEdit*>(box);
    QCOMPARE(edit->text(), stored);
    // The extra key is dropped, and the value stays whole.
    drv::typeInto(edit, typed);
    QCOMPARE(edit->text(), stored);
    // typeInto appends at the end, so the name becomes "Alfa" + "X" = "AlfaX". Saving this other
    // field must write the long value back unchanged.
    drv::typeInto(widget<DbEdit>(w, "edNome"), "X");
    widget<QToolButton>(w, "btnSalvar")->click();
    QCOMPARE(f.db.conn().selectValue(QString("SELECT %1 FROM associado").arg(column)).toString(),
             stored);
    QCOMPARE(f.db.conn().selectValue("SELECT nom_associado FROM associado").toString(),
             QString("AlfaX"));
}

// Adds movements three ways (Insert key, Down in an empty list, Down from the last open row),
// checks what is stored, then edits a code.
void TestAssociado::movementRows() {
    QFETCH(Engine, engine);
    Fixture f(engine, 3);
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    // Alfa is current on opening, so its two codes are listed.
    QCOMPARE(f.listed(), (QStringList{"01 Folha", "02 Adiantamento"}));
    QCOMPARE(
        widget<DbGrid>(f.w(), "gradeMovimentos")->model()->headerData(0, Qt::Horizontal).toString(),
        QString("Cod. movimento"));

    // Beta: the Insert key, the code, Tab to the description, saved from the toolbar.
    drv::clickRow(widget<DbGrid>(w, "gradeAssociados"), 1);
    QCOMPARE(f.listed(), QStringList{"05 Pro-labore"});
    widget<DbGrid>(w, "gradeMovimentos")->setFocus();
    // The Insert key on the focused grid starts a new movement row.
    QTest::keyClick(widget<DbGrid>(w, "gradeMovimentos"), Qt::Key_Insert);
    QCOMPARE(f.movements()->state(), Dataset::State::Insert);
    keysHere("03");
    // Tab moves the editor from the code cell to the description cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    keysHere("Ferias");
    DialogScript s;
    widget<QToolButton>(w, "btnSalvarMV")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(f.movements()->state(), Dataset::State::Browse);

    // Gama: moving down from the last (here no) row appends one.
    drv::clickRow(widget<DbGrid>(w, "gradeAssociados"), 2);
    QCOMPARE(f.listed(), QStringList());
    widget<DbGrid>(w, "gradeMovimentos")->setFocus();
    // Gama has no rows, so Down in the empty list starts one.
    QTest::keyClick(widget<DbGrid>(w, "gradeMovimentos"), Qt::Key_Down);
    QCOMPARE(f.movements()->state(), Dataset::State::Insert);
    // A one-character code is accepted.
    keysHere("9");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    keysHere("Bonus");
    // Down in the open cell leaves it and, from the last row, saves it and appends one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(f.movements()->state(), Dataset::State::Insert);
    // Two records: the saved "9 Bonus" and the new empty row.
    QCOMPARE(f.movements()->recordCount(), 2);
    // Cancelar drops the empty row, leaving only the saved one.
    widget<QToolButton>(w, "btnCancelarMV")->click();
    QCOMPARE(f.movements()->recordCount(), 1);

    // Each member shows only its own codes, and "9 Bonus" belongs to Gama.
    QCOMPARE(f.stored(), (QStringList{"Alfa:01 Folha", "Alfa:02 Adiantamento", "Beta:03 Ferias",
                                      "Beta:05 Pro-labore", "Gama:9 Bonus"}));
    QCOMPARE(f.listed(), QStringList{"9 Bonus"});
    drv::clickRow(widget<DbGrid>(w, "gradeAssociados"), 1);
    QCOMPARE(f.listed(), (QStringList{"03 Ferias", "05 Pro-labore"}));
    drv::clickRow(widget<DbGrid>(w, "gradeAssociados"), 0);
    QCOMPARE(f.listed(), (QStringList{"01 Folha", "02 Adiantamento"}));

    // A code takes two characters.
    typeInCell(w, 0, 0, "123");
    // The third key was dropped by the cell editor: "123" shows "12".
    QCOMPARE(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), QString("12"));
    widget<QToolButton>(w, "btnSalvarMV")->click();
    // Row 01 was changed to 12, not added. As text, "02" now sorts before "12" under Alfa.
    QCOMPARE(f.stored().first(), QString("Alfa:02 Adiantamento"));
    QVERIFY(f.stored().contains("Alfa:12 Folha"));
}

// An unsaved movement edit or insert is thrown away silently when the member changes, whether by
// clicking a row or by the toolbar.
void TestAssociado::movementDroppedOnMove() {
    QFETCH(Engine, engine);
    Fixture f(engine, 2);
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    DialogScript s; // dropped without a word
    // Typing "X" into row 0's description puts the movement dataset in Edit.
    typeInCell(w, 0, 1, "X");
    QCOMPARE(f.movements()->state(), Dataset::State::Edit);
    // Clicking Beta drops the edit: Beta's list shows and Alfa's rows stay as stored.
    drv::clickRow(widget<DbGrid>(w, "gradeAssociados"), 1);
    QCOMPARE(f.listed(), QStringList{"05 Pro-labore"});
    // A row inserted and typed into, then the member toolbar moves on: dropped as well.
    widget<DbGrid>(w, "gradeMovimentos")->setFocus();
    QTest::keyClick(widget<DbGrid>(w, "gradeMovimentos"), Qt::Key_Insert);
    keysHere("07");
    // Primeiro moves back to Alfa, and the inserted "07" under Beta is dropped.
    widget<QToolButton>(w, "btnPrimeiro")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(f.listed(), (QStringList{"01 Folha", "02 Adiantamento"}));
    QCOMPARE(f.stored(),
             (QStringList{"Alfa:01 Folha", "Alfa:02 Adiantamento", "Beta:05 Pro-labore"}));
    // With nothing pending, only Excluir is on.
    QCOMPARE(movementArea(w), QString("on Excluir"));
}

// Each case answers the confirmation and gives the codes left, comma-joined, in the list and in
// the table.
void TestAssociado::movementDelete_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<Button>("answer");
    QTest::addColumn<bool>("inUse"); // an employee is paid under the code
    QTest::addColumn<QString>("listed");
    struct Case {
        const char* tag;
        Button answer;
        bool inUse;
        const char* listed;
    };
    // The current row is 01 Folha, so only Sim without a referencing employee removes it.
    const Case cases[] = {
        {"Sim deletes", Button::Yes, false, "02 Adiantamento"},
        {"Não keeps", Button::No, false, "01 Folha,02 Adiantamento"},
        {"Cancela keeps", Button::Cancel, false, "01 Folha,02 Adiantamento"},
        {"in use is refused", Button::Yes, true, "01 Folha,02 Adiantamento"},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << c.answer << c.inUse << QString(c.listed);
}

void TestAssociado::movementDelete() {
    QFETCH(Engine, engine);
    QFETCH(Button, answer);
    QFETCH(bool, inUse);
    QFETCH(QString, listed);
    Fixture f(engine, 1);
    // INSERT ... SELECT links the employee to movement 01 without needing its generated key.
    if (inUse)
        f.db.conn().execute("INSERT INTO funcionario (cod_associado, cod_movimento, "
                            "nom_funcionario) SELECT cod_associado, cod_movimento, 'Ze' FROM "
                            "movimento WHERE num_cod_movimento = '01'");
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    DialogScript s;
    // The dialog must offer Yes, No and Cancel, and is answered with the row's button.
    s.dlg(Kind::Confirmation, Confirm, answer, {Button::Yes, Button::No, Button::Cancel});
    if (inUse)
        s.box("Atenção", Linked);
    // Deletes the current movement, which is row 0, "01 Folha".
    widget<QToolButton>(w, "btnExcluirMV")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(f.listed().join(','), listed);
    QStringList stored;
    // Only Alfa exists, so dropping the "member:" prefix gives the same "code description" form as
    // the list.
    for (const QString& r : f.stored())
        stored << r.section(':', 1);
    QCOMPARE(stored.join(','), listed);
    // Whether deleted, kept or refused, the area returns to browsing.
    QCOMPARE(movementArea(w), QString("on Excluir"));
}

// Each child row refers to Gama through its cod_associado.
void TestAssociado::refusedDelete_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("child"); // SQL inserting a row that refers to Gama (?)
    QTest::addColumn<bool>("deleted");
    struct Case {
        const char *tag, *child;
        bool deleted;
    };
    const Case cases[] = {
        {"unreferenced", "", true},
        {"movement code",
         "INSERT INTO movimento (cod_associado, num_cod_movimento) VALUES (?, '01')", false},
        {"department",
         "INSERT INTO departamento (cod_associado, nom_departamento) VALUES (?, 'RH')", false},
        {"employee", "INSERT INTO funcionario (cod_associado, nom_funcionario) VALUES (?, 'Ze')",
         false},
        {"lot", "INSERT INTO lote_cheque (cod_associado, num_lote) VALUES (?, '1')", false},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.child) << c.deleted;
}

void TestAssociado::refusedDelete() {
    QFETCH(Engine, engine);
    QFETCH(QString, child);
    QFETCH(bool, deleted);
    // Three members, with Gama free of movements, so "unreferenced" can be deleted.
    Fixture f(engine, 3);
    if (!child.isEmpty())
        f.db.conn().execute(child, {f.codes[2]});
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    // Gama is the last record, so Ultimo makes it current.
    widget<QToolButton>(w, "btnUltimo")->click();
    DialogScript s;
    // Answered with Yes. No button list is given here, unlike in movementDelete.
    s.dlg(Kind::Confirmation, Confirm, Button::Yes);
    if (!deleted)
        s.box("Atenção", Linked);
    widget<QToolButton>(w, "btnExcluir")->click();
    VERIFY_SCRIPT(s);
    const int stored = f.db.conn().selectValue("SELECT count(*) FROM associado").toInt();
    // The table, the dataset and the member grid must all agree on the count.
    QCOMPARE(stored, deleted ? 2 : 3);
    QCOMPARE(f.members()->recordCount(), stored);
    QCOMPARE(widget<DbGrid>(w, "gradeAssociados")->model()->rowCount(), stored);
    // After a delete, Beta, the record before Gama, becomes current; after a refusal, Gama stays
    // current.
    QCOMPARE(f.members()->asString("nom_associado"), QString(deleted ? "Beta" : "Gama"));
    QCOMPARE(movementArea(w), QString("on Excluir"));
}

void TestAssociado::tabOrder() {
    Fixture f(Engine::SQLite, 1);
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    // The first entry is the focus widget after showing, which is edNome.
    QStringList order{w->focusWidget()->objectName()};
    // The member list keeps Tab for moving between its cells.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order.join(' '), QString("edNome cbTipo edCgcCpf edBanco edAgencia edConvenio "
                                      "cbDestino gradeAssociados"));
    // The title starts with a space.
    QCOMPARE(w->title(), QString(" Cadastro de Associado"));
    // Limits the name to 80 characters.
    QCOMPARE(widget<DbEdit>(w, "edNome")->limit(), 80);
}

// Under Jurídica, letters are allowed in the first 12 places and made capital; the last two places
// take digits only. For example, "12ABC34501DEx5q" refuses 'x' and 'q' (2 beeps) and keeps '5'.
void TestAssociado::companyLetters_data() {
    QTest::addColumn<QString>("type"); // caption picked on a new member; empty: none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("company, small letters made capital") << "Jurídica"
                                                         << "12abc34501de35"
                                                         << "12ABC34501DE35" << 0;
    QTest::newRow("company, capitals") << "Jurídica"
                                       << "12ABC34501DE35"
                                       << "12ABC34501DE35" << 0;
    QTest::newRow("company, letter in a check place") << "Jurídica"
                                                      << "12ABC34501DEx5q"
                                                      << "12ABC34501DE5" << 2;
    // a to l fill the 12 places, m and n beep (2), then "12" fills the check places.
    QTest::newRow("company, letters everywhere but the check places") << "Jurídica"
                                                                      << "abcdefghijklmn12"
                                                                      << "ABCDEFGHIJKL12" << 2;
    QTest::newRow("company, no accents or signs") << "Jurídica"
                                                  << "1é2ç3-4 5"
                                                  << "12345" << 4;
    QTest::newRow("company, digits only as before") << "Jurídica"
                                                    << "1122233300018199"
                                                    << "11222333000181" << 0;
    // Without Jurídica, every letter beeps: "5a2B9c" keeps "529" with 3 beeps.
    QTest::newRow("person, letters beep") << "Física"
                                          << "5a2B9c"
                                          << "529" << 3;
    QTest::newRow("no type yet, letters beep") << ""
                                               << "1a2"
                                               << "12" << 1;
    // "|" puts the cursor at the start: a key typed there moves everything one place on.
    QTest::newRow("company, a key before pushes a letter into a check place")
        << "Jurídica"
        << "12ABC34501DE|9"
        << "12ABC34501DE" << 1;
    // "2ABC34501DE3|1": the '1' pushes '3' into the 13th place, and a digit is allowed there, so
    // it is accepted without a beep.
    QTest::newRow("company, a key before digits") << "Jurídica"
                                                  << "2ABC34501DE3|1"
                                                  << "12ABC34501DE3" << 0;
}

// Typed into the number box of a new member.
void TestAssociado::companyLetters() {
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    Fixture f(Engine::SQLite, 1);
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    widget<QToolButton>(w, "btnInserir")->click();
    if (!type.isEmpty())
        QVERIFY(drv::pick(widget<DbComboBox>(w, "cbTipo"), type));
    DialogScript s;
    // section(..., 0, 0) returns the whole text when there is no '|'.
    drv::typeInto(widget<DbEdit>(w, "edCgcCpf"), typed.section('|', 0, 0));
    if (typed.contains('|')) {
        // Home puts the cursor at the start, so the keys after '|' go in before what was typed.
        QTest::keyClick(widget<DbEdit>(w, "edCgcCpf"), Qt::Key_Home);
        drv::keys(widget<DbEdit>(w, "edCgcCpf"), typed.section('|', 1));
    }
    QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), shown);
    QCOMPARE(s.beeps(), beeps);
    // The record holds the capitals, not the letters as typed.
    QCOMPARE(f.members()->asString("num_cgc_cpf"), shown);
    VERIFY_SCRIPT(s);
}

void TestAssociado::companyLettersSaved_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused as a wrong number
    struct Case {
        const char *tag, *typed, *stored;
    };
    // A changed letter, a changed check digit or two letters swapped are all refused: the check
    // covers the letters, the digits and their order.
    const Case cases[] = {
        {"the tax authority's example", "12abc34501de35", "12ABC34501DE35"},
        {"typed in capitals", "12ABC34501DE35", "12ABC34501DE35"},
        {"a changed letter", "12abd34501de35", ""},
        {"a changed check digit", "12abc34501de36", ""},
        {"letters swapped", "12bac34501de35", ""},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.typed) << QString(c.stored);
}

void TestAssociado::companyLettersSaved() {
    QFETCH(Engine, engine);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Fixture f(engine, 1);
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    widget<QToolButton>(w, "btnInserir")->click();
    drv::typeInto(widget<DbEdit>(w, "edNome"), "Empresa Nova");
    QVERIFY(drv::pick(widget<DbComboBox>(w, "cbTipo"), "Jurídica"));
    drv::typeInto(widget<DbEdit>(w, "edCgcCpf"), typed);
    drv::typeInto(widget<DbEdit>(w, "edBanco"), "756");
    drv::typeInto(widget<DbEdit>(w, "edAgencia"), "3001");
    DialogScript s;
    // A refusal is the CNPJ box, the same one saveChecks expects for a bad CNPJ.
    if (stored.isEmpty())
        s.box("Atenção", "O Cgc informado é inválido!");
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    const ResultSet rs = f.db.conn().select(
        "SELECT idt_tpo_associado, num_cgc_cpf FROM associado WHERE nom_associado = ?",
        {QString("Empresa Nova")});
    if (stored.isEmpty()) {
        QCOMPARE(rs.rows.size(), 0);
        QCOMPARE(f.members()->state(), Dataset::State::Insert);
        // A refused save keeps the typed text, in capitals.
        QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), typed.toUpper());
        return;
    }
    QCOMPARE(rs.rows.size(), 1);
    QCOMPARE(rs.rows.first().at(0).toString(), QString("J"));
    QCOMPARE(rs.rows.first().at(1).toString(), stored);
    QCOMPARE(f.members()->state(), Dataset::State::Browse);
    QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), stored);
    // Read back from the table, it is shown as it was typed in.
    w->hide();
    QVERIFY(drv::showScreen(w));
    QVERIFY(f.members()->locate("nom_associado", "Empresa Nova", 0));
    QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), stored);
}

// Each row types some text, pastes at the end and checks the result. A paste is taken whole or not
// at all.
void TestAssociado::companyLettersPasted_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("before"); // typed first; the paste goes at the cursor, at the end
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("company, small letters made capital") << "Jurídica"
                                                         << ""
                                                         << "12abc34501de35"
                                                         << "12ABC34501DE35" << 0;
    QTest::newRow("company, after what was typed") << "Jurídica"
                                                   << "12a"
                                                   << "bc34501de35"
                                                   << "12ABC34501DE35" << 0;
    // "abc34501dex5" after "12" would put 'x' in a check place, so the whole paste is refused with
    // one beep and "12" remains.
    QTest::newRow("company, letter in a check place") << "Jurídica"
                                                      << "12"
                                                      << "abc34501dex5"
                                                      << "12" << 1;
    // A single sign refuses the whole paste, so the box stays empty.
    QTest::newRow("company, a sign") << "Jurídica"
                                     << ""
                                     << "12.ABC.345/01DE-35"
                                     << "" << 1;
    // As before: a person's box takes no paste from the keyboard.
    QTest::newRow("person") << "Física"
                            << "529"
                            << "98224725"
                            << "529" << 1;
}

void TestAssociado::companyLettersPasted() {
    QFETCH(QString, type);
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    Fixture f(Engine::SQLite, 1);
    TfrmAssociado* w = f.w();
    QVERIFY(drv::showScreen(w));
    widget<QToolButton>(w, "btnInserir")->click();
    QVERIFY(drv::pick(widget<DbComboBox>(w, "cbTipo"), type));
    drv::typeInto(widget<DbEdit>(w, "edCgcCpf"), before);
    // Checking the clipboard straight away makes a platform without one fail here, before the
    // paste.
    QApplication::clipboard()->setText(pasted);
    QCOMPARE(QApplication::clipboard()->text(), pasted);
    DialogScript s;
    // Ctrl+V pastes at the cursor, which typeInto left at the end.
    QTest::keyClick(widget<DbEdit>(w, "edCgcCpf"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(widget<DbEdit>(w, "edCgcCpf")->text(), shown);
    QCOMPARE(s.beeps(), beeps);
    QCOMPARE(f.members()->asString("num_cgc_cpf"), shown);
    VERIFY_SCRIPT(s);
}

// QTEST_MAIN, unlike the GUI-less main of the lost-server test, gives the screens and the
// clipboard the application they need.
QTEST_MAIN(TestAssociado)
#include "tst_associado.moc"
