// The record-maintenance pattern as the operator meets it, driven through the department
// screen (its plainest instance): enabling, navigation, search, delete, post on move, Esc.
#include "DialogScript.h"
#include "ScreenDriver.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "platform/data/DbError.h"
#include "registries/udtmAssociado.h"
#include "registries/udtmDepartamento.h"
#include "registries/udtmFeriado.h"
#include "registries/udtmFuncionario.h"
#include "registries/ufrmDepartamento.h"

#include <QTest>
#include <QWindow>

// Registers Button with Qt's metatype system, so that remove_data can declare a Button column and
// remove can QFETCH it from the row's variant-backed data.
Q_DECLARE_METATYPE(Dialogs::Button)

using Dialogs::Button;
using Dialogs::Kind;

namespace {

// The exact delete question the screen is expected to ask. remove, refusedDelete and keyboard all
// script their dialogs against it, so any change to the screen's wording must be made here as
// well.
const QString Confirm = QStringLiteral("Tem certeza de que deseja excluir o registro?");

// A screen over departments named `names` (comma separated, "_" for an empty name), all of
// one member.
struct Fixture {
    // Inserts the member first because every department row is stored under that member's key. The
    // departments are then inserted in the given order, and the screen is built only after the
    // rows exist. SkipEmptyParts turns "" into no departments, which gives the empty-table cases,
    // and "_" becomes a null name, so "Vendas,_,Compras" yields three rows, one of them nameless.
    explicit Fixture(Engine e, const QString& names) : db(e) {
        member = drv::insertMember(db.conn(), "Cooperado");
        for (const QString& n : names.split(',', Qt::SkipEmptyParts))
            drv::insertDepartment(db.conn(), member, n == "_" ? QString() : n);
        screen = std::make_unique<TfrmDepartamento>(&db.conn());
    }
    // Reaches the query inside the screen's own data module, so state and current-record checks
    // see what the screen holds, not what the table holds.
    Dataset* q() const { return dataModule<TdtmDepartamento>(*screen)->qryDepartamento(); }
    // Returns "-" for an empty dataset so it cannot be confused with the "" that a blank name or a
    // fresh insert yields. For example, "empty table" expects "-" while "insert into empty"
    // expects "".
    QString current() const {
        return q()->isEmpty() ? QStringLiteral("-") : q()->asString("nom_departamento");
    }
    // Reads the table directly on the same connection, sorted by its only column. The result
    // therefore reflects only what was written, independent of the screen's position. An empty
    // name sorts first, as in ",Bia,Caio".
    QStringList stored() {
        QStringList out;
        for (const QVariantList& r :
             db.conn().select("SELECT nom_departamento FROM departamento ORDER BY 1").rows)
            out << r.first().toString();
        return out;
    }
    // Declared before screen, so it is destroyed after it. The screen keeps a pointer to
    // db.conn(), and reversing the members would leave that pointer dangling during the screen's
    // destruction.
    TestDb db;
    // Key returned by insertMember; refusedDelete reuses it for the employee row it adds.
    int member = 0;
    std::unique_ptr<TfrmDepartamento> screen;
};

// Runs toolbar clicks and gestures separated by blanks:
//   ins pes can exc sal pri ant pro ult (the buttons), type:TEXT (into the name box), row:N (click)
void run(TfrmDepartamento* w, const QString& script) {
    // Each op is first offered to the toolbar helper; only ops it does not take are parsed as
    // gestures. An unrecognised op calls qFatal, which aborts the whole run rather than failing
    // one row.
    for (const QString& op : script.split(' ', Qt::SkipEmptyParts)) {
        // section splits at the first colon only: "type:a:b" gives name "type" and arg "a:b", and
        // "pro" gives an empty arg.
        const QString name = op.section(':', 0, 0), arg = op.section(':', 1);
        // A true result means the op named a toolbar button and was handled, so no gesture parsing
        // follows.
        if (drv::toolbar(w, name))
            continue;
        if (name == "type")
            drv::typeInto(widget<DbEdit>(w, "edNome"), arg);
        else if (name == "row")
            drv::clickRow(widget<DbGrid>(w, "gradeDepartamentos"), arg.toInt());
        else
            qFatal("unknown op %s", qPrintable(op));
    }
}

} // namespace

// Each slot with a _data twin runs once per row it adds, and every _data multiplies its cases by
// TestDb::engines(), so each behaviour is checked against every engine.
class TestCadastro : public QObject {
    Q_OBJECT
private slots:
    void enabling_data();
    void enabling();
    void search_data();
    void search();
    void remove_data();
    void remove();
    // Adds only the engine column, so refusedDelete, postOnMove and escWhileInserting run once per
    // engine with fixed data.
    void refusedDelete_data() { TestDb::addEngineRows(); }
    void refusedDelete();
    void postOnMove_data() { TestDb::addEngineRows(); }
    void postOnMove();
    void escWhileInserting_data() { TestDb::addEngineRows(); }
    void escWhileInserting();
    void keyboard_data();
    void keyboard();
    void frame();
    void auditTrail_data();
    void auditTrail();
};

// The buttons column lists the enabled toolbar captions, separated by blanks, as
// drv::enabledButtons reports them. For instance, "next on the last" presses Próximo three times
// from Ana: Bia, then Caio, then Caio again, where Próximo and Último are now disabled.
void TestCadastro::enabling_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("current");
    // Plain C strings keep the table compact; each one is converted to QString when its row is
    // added.
    struct Case {
        const char *tag, *names, *script, *buttons, *current;
    };
    // The insert and edit cases show that navigation buttons remain enabled while a record is
    // pending, even over an empty table. "typing edits" shows that an edit on the first row still
    // disables Primeiro and Anterior.
    const Case cases[] = {
        {"empty table", "", "", "Inserir Pesquisar", "-"},
        {"opening", "Ana,Bia,Caio", "", "Inserir Pesquisar Excluir Próximo Último", "Ana"},
        {"next", "Ana,Bia,Caio", "pro",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último", "Bia"},
        {"next onto the last", "Ana,Bia,Caio", "pro pro",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último", "Caio"},
        {"next on the last", "Ana,Bia,Caio", "pro pro pro",
         "Inserir Pesquisar Excluir Primeiro Anterior", "Caio"},
        {"last", "Ana,Bia,Caio", "ult", "Inserir Pesquisar Excluir Primeiro Anterior", "Caio"},
        {"prior from the second", "Ana,Bia,Caio", "pro ant",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último", "Ana"},
        {"prior on the first", "Ana,Bia,Caio", "pro ant ant",
         "Inserir Pesquisar Excluir Próximo Último", "Ana"},
        {"first", "Ana,Bia,Caio", "ult pri", "Inserir Pesquisar Excluir Próximo Último", "Ana"},
        {"single row", "Ana", "", "Inserir Pesquisar Excluir Próximo Último", "Ana"},
        {"single row next", "Ana", "pro", "Inserir Pesquisar Excluir Primeiro Anterior", "Ana"},
        {"insert", "Ana,Bia", "ins", "Cancelar Salvar Primeiro Anterior Próximo Último", ""},
        {"insert into empty", "", "ins", "Cancelar Salvar Primeiro Anterior Próximo Último", ""},
        {"cancel insert", "Ana,Bia", "ins can",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último", "Ana"},
        {"typing edits", "Ana,Bia", "type:x", "Cancelar Salvar Próximo Último", "Anax"},
        {"cancel edit", "Ana,Bia", "type:x can",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último", "Ana"},
        {"click a row leaves the toolbar", "Ana,Bia,Caio", "row:2",
         "Inserir Pesquisar Excluir Próximo Último", "Caio"},
        {"next after a click", "Ana,Bia,Caio", "row:2 pro",
         "Inserir Pesquisar Excluir Primeiro Anterior", "Caio"},
        // A move while a blank new record is open goes where the operator pointed.
        {"insert, click Bia", "Ana,Bia,Caio", "ins row:2",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último", "Bia"},
        {"insert, click the last row", "Ana,Bia,Caio", "pro ins row:3",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último", "Caio"},
        {"insert, last", "Ana,Bia,Caio", "ins ult", "Inserir Pesquisar Excluir Primeiro Anterior",
         "Caio"},
    };
    // Engine in the outer loop gives tags of the form "<engine>: <case>", which keeps every row
    // name unique, as QTest requires.
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.names) << QString(c.script) << QString(c.buttons)
                << QString(c.current);
}

void TestCadastro::enabling() {
    QFETCH(Engine, engine);
    QFETCH(QString, names);
    QFETCH(QString, script);
    QFETCH(QString, buttons);
    QFETCH(QString, current);
    Fixture f(engine, names);
    // The screen must be shown before any clicks; if showing fails, QVERIFY returns from the slot
    // and the script never runs.
    QVERIFY(drv::showScreen(f.screen.get()));
    run(f.screen.get(), script);
    // Compares the whole enabled set at once, so a button wrongly enabled fails just as one
    // wrongly disabled does.
    QCOMPARE(drv::enabledButtons(f.screen.get()), buttons);
    QCOMPARE(f.current(), current == "-" ? QString("-") : current);
    // The list's current row is the record's.
    if (!f.q()->isEmpty())
        QCOMPARE(widget<DbGrid>(f.screen, "gradeDepartamentos")->currentIndex().row(),
                 f.q()->currentRow());
}

// The before column moves the screen off its opening row. This way "stays" cases can be told apart
// from a search that lands on the first record. In the sorted list Compras, contabilidade,
// coNtratos, Vendas, "pro" sits on contabilidade, and "con" from Compras picks contabilidade ahead
// of coNtratos.
void TestCadastro::search_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("before"); // navigation before the search
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("current");
    struct Case {
        const char *tag, *names, *before, *typed;
        bool ok;
        const char* current;
    };
    // Listed by name as a Brazilian reads it: Compras, contabilidade, coNtratos, Vendas.
    const char* names = "Vendas,contabilidade,Compras,coNtratos";
    // Two rows with empty text expect different outcomes. OK from Vendas stays on Vendas, while a
    // cancelled prompt from Vendas expects the record whose name is empty to become current.
    const Case cases[] = {
        {"two letters any case", names, "ult", "co", true, "Compras"},
        {"upper case finds lower", names, "", "CONTA", true, "contabilidade"},
        {"first of several in order", names, "", "con", true, "contabilidade"},
        {"whole name", names, "", "vendas", true, "Vendas"},
        {"no match stays", names, "pro", "xyz", true, "contabilidade"},
        {"cancelled stays", names, "pro", "co", false, "contabilidade"},
        {"OK on empty text stays", names, "ult", "", true, "Vendas"},
        {"cancelled finds the empty name", "Vendas,_,Compras", "ult", "", false, ""},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.names) << QString(c.before) << QString(c.typed) << c.ok
                << QString(c.current);
}

// The prompt's answer is scripted before the click, because the click opens the prompt during the
// call itself.
void TestCadastro::search() {
    QFETCH(Engine, engine);
    QFETCH(QString, names);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, current);
    Fixture f(engine, names);
    QVERIFY(drv::showScreen(f.screen.get()));
    run(f.screen.get(), before);
    DialogScript s;
    // ok selects whether the scripted prompt is confirmed or cancelled with the typed text.
    s.prompt("Digite o nome do departamento", typed, ok);
    widget<QToolButton>(f.screen, "btnPesquisar")->click();
    VERIFY_SCRIPT(s);
    // The prompt's caption and its empty starting text are checked as seen, whatever record was
    // current when it opened.
    QCOMPARE(s.seen().first().text, QString("Departamento"));
    QCOMPARE(s.seen().first().initialText, QString());
    QCOMPARE(f.current(), current);
    // Whatever the outcome, the search must leave the dataset browsing, never editing.
    QCOMPARE(f.q()->state(), Dataset::State::Browse);
}

// Every answer other than Yes (No, Cancel, and the dialog closed with no button) must leave all
// three rows. A Yes on the last row makes the previous record current: Caio goes and Bia takes its
// place.
void TestCadastro::remove_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("before");
    QTest::addColumn<Button>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("buttons");
    struct Case {
        const char* tag;
        const char* before;
        Button answer;
        const char *stored, *current, *buttons;
    };
    const Case cases[] = {
        {"Sim deletes, next becomes current", "pro", Button::Yes, "Ana,Caio", "Caio",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último"},
        {"Sim on the last, previous becomes current", "ult", Button::Yes, "Ana,Bia", "Bia",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último"},
        {"Não keeps it", "pro", Button::No, "Ana,Bia,Caio", "Bia",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último"},
        {"Cancela keeps it", "pro", Button::Cancel, "Ana,Bia,Caio", "Bia",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último"},
        {"closed without answer keeps it", "pro", Button::None, "Ana,Bia,Caio", "Bia",
         "Inserir Pesquisar Excluir Primeiro Anterior Próximo Último"},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.before) << c.answer << QString(c.stored) << QString(c.current)
                << QString(c.buttons);
}

// Every row starts from Ana, Bia and Caio. The before navigation picks the record to delete: "pro"
// selects Bia and "ult" selects Caio.
void TestCadastro::remove() {
    QFETCH(Engine, engine);
    QFETCH(QString, before);
    QFETCH(Button, answer);
    QFETCH(QString, stored);
    QFETCH(QString, current);
    QFETCH(QString, buttons);
    Fixture f(engine, "Ana,Bia,Caio");
    QVERIFY(drv::showScreen(f.screen.get()));
    run(f.screen.get(), before);
    DialogScript s;
    // The last argument lists the buttons the confirmation must offer, so a dialog missing Cancel
    // fails even when the scripted answer is Yes.
    s.dlg(Kind::Confirmation, Confirm, answer, {Button::Yes, Button::No, Button::Cancel});
    widget<QToolButton>(f.screen, "btnExcluir")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(s.seen().first().title, QString("Confirmação"));
    QCOMPARE(s.seen().first().icon, Dialogs::Icon::Question);
    QCOMPARE(f.stored().join(','), stored);
    QCOMPARE(f.current(), current);
    QCOMPARE(drv::enabledButtons(f.screen.get()), buttons);
}

// Bia is made the target of an employee row, so its delete is refused after the operator says Yes.
// A warning follows, and both the database and the screen must still hold two rows.
void TestCadastro::refusedDelete() {
    QFETCH(Engine, engine);
    Fixture f(engine, "Ana,Bia");
    // Fetches Bia's key by name, because the fixture does not keep the keys its inserts produce.
    const QVariant bia = f.db.conn().selectValue("SELECT cod_departamento FROM departamento WHERE "
                                                 "nom_departamento = 'Bia'");
    // The employee belongs to the fixture's member and points at Bia, which is what makes Bia
    // referenced.
    f.db.conn().execute("INSERT INTO funcionario (cod_associado, cod_departamento, "
                        "nom_funcionario) VALUES (?, ?, 'Zé')",
                        {f.member, bia});
    QVERIFY(drv::showScreen(f.screen.get()));
    widget<QToolButton>(f.screen, "btnProximo")->click();
    DialogScript s;
    // Chained steps must appear in order: the question answered Yes, then the warning box titled
    // Atenção.
    s.dlg(Kind::Confirmation, Confirm, Button::Yes)
        .box("Atenção",
             "Não é possível excluir o registro, pois existem outros registros vinculados a ele!");
    widget<QToolButton>(f.screen, "btnExcluir")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(f.stored().join(','), QString("Ana,Bia"));
    QCOMPARE(f.current(), QString("Bia"));
    // Checks both the dataset count and the grid's row count, so a row dropped on screen but kept
    // in the table would fail here.
    QCOMPARE(f.q()->recordCount(), 2);
    QCOMPARE(widget<DbGrid>(f.screen, "gradeDepartamentos")->model()->rowCount(), 2);
    QCOMPARE(drv::enabledButtons(f.screen.get()),
             QString("Inserir Pesquisar Excluir Primeiro Anterior Próximo Último"));
    // The unreferenced one still goes.
    s.dlg(Kind::Confirmation, Confirm, Button::Yes);
    // From Bia, Anterior reaches Ana, which nothing references, so its delete goes through and
    // only Bia remains.
    widget<QToolButton>(f.screen, "btnAnterior")->click();
    widget<QToolButton>(f.screen, "btnExcluir")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(f.stored().join(','), QString("Bia"));
}

void TestCadastro::postOnMove() {
    QFETCH(Engine, engine);
    Fixture f(engine, "Ana,Bia,Caio");
    QVERIFY(drv::showScreen(f.screen.get()));
    // A blank name would not pass the save checks; a move posts it without them.
    drv::typeInto(widget<DbEdit>(f.screen, "edNome"), "", true);
    QCOMPARE(f.q()->state(), Dataset::State::Edit);
    // An empty script: any dialog shown by the move would fail VERIFY_SCRIPT.
    DialogScript s; // no message expected
    widget<QToolButton>(f.screen, "btnProximo")->click();
    VERIFY_SCRIPT(s);
    QCOMPARE(f.q()->state(), Dataset::State::Browse);
    // The blank name is stored and, sorted first, shows as the empty leading entry.
    QCOMPARE(f.stored().join(','), QString(",Bia,Caio"));
    QCOMPARE(f.current(), QString("Bia"));
    // An unchanged edit is dropped by a move: nothing written.
    f.q()->edit();
    widget<QToolButton>(f.screen, "btnProximo")->click();
    QCOMPARE(f.q()->state(), Dataset::State::Browse);
    QCOMPARE(f.current(), QString("Caio"));
    QCOMPARE(f.stored().join(','), QString(",Bia,Caio"));
}

// Checks Esc twice. The first press, with a typed new record, asks and discards; the second, with
// nothing pending, closes the screen. The screen is then shown again to check it starts fresh.
void TestCadastro::escWhileInserting() {
    QFETCH(Engine, engine);
    Fixture f(engine, "Ana");
    TfrmDepartamento* w = f.screen.get();
    QVERIFY(drv::showScreen(w));
    widget<QToolButton>(w, "btnInserir")->click();
    // Picks the member in the lookup box before typing the name, so the insert has both fields
    // filled before Esc is pressed.
    QVERIFY(drv::pick(widget<DbLookupComboBox>(w, "cbAssociado"), "Cooperado"));
    drv::typeInto(widget<DbEdit>(w, "edNome"), "Novo");
    QCOMPARE(f.q()->state(), Dataset::State::Insert);
    // Esc reaches the window whatever control has the focus: the record typed is dropped once
    // the operator agrees, and the screen stays for the next one.
    DialogScript s;
    // The discard question offers only Yes and No, unlike the delete question, which also offers
    // Cancel.
    s.dlg(Kind::Confirmation, TfrmCadastro::discardQuestion(), Button::Yes,
          {Button::Yes, Button::No});
    // Esc is sent to the name box, not to the window, to show that it reaches the window's
    // handling from a focused control.
    QTest::keyClick(widget<DbEdit>(w, "edNome"), Qt::Key_Escape);
    VERIFY_SCRIPT(s);
    // No is the default, so pressing Enter at the question keeps the typed record.
    QCOMPARE(s.seen().first().defaultButton, Button::No);
    QVERIFY(w->isVisible());
    QCOMPARE(f.q()->state(), Dataset::State::Browse);
    // With the dataset back in Browse and nothing pending, Esc closes the screen without a
    // question and marks it Rejected.
    QTest::keyClick(widget<DbEdit>(w, "edNome"), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QCOMPARE(f.stored().join(','), QString("Ana"));
    // Shown again: read afresh, the new record gone, the focus on the first box.
    QVERIFY(drv::showScreen(w));
    QCOMPARE(f.q()->recordCount(), 1);
    QCOMPARE(f.current(), QString("Ana"));
    QCOMPARE(f.q()->state(), Dataset::State::Browse);
    QCOMPARE(widget<DbEdit>(w, "edNome")->text(), QString("Ana"));
    // Showing the screen puts the focus on the member lookup box, not on the name box.
    QCOMPARE(w->focusWidget(), widget<DbLookupComboBox>(w, "cbAssociado"));
    QCOMPARE(drv::enabledButtons(w), QString("Inserir Pesquisar Excluir Próximo Último"));
}

// stored and current use fromUtf8 because rows such as "Esc after saving closes" expect "Zé". In
// that row, Tab selects Ana's name, typing replaces it, Ctrl+S saves, and the sorted table reads
// Bia,Caio,Zé.
void TestCadastro::keyboard_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("state"); // b(rowse), i(nsert), e(dit); "closed" when hidden
    // Keys go where the focus is: a key name, 'TEXT typed, @grid to put the focus in the list,
    // find=TEXT (Ctrl+F answered with TEXT), KEY?yes / KEY?no (KEY answered at its question),
    // close?yes / close?no (the window's close box).
    struct Case {
        // The state letters are matched against the mapping at the end of keyboard. "closed" wins
        // whenever the window is hidden.
        const char *tag, *keys, *stored, *current, *state;
    };
    // Tab into the name box selects its text: what is typed then replaces it.
    const Case cases[] = {
        {"insert, type, save", "Ins Down Tab 'Novo Ctrl+S", "Ana,Bia,Caio,Novo", "Novo", "b"},
        {"save from the list", "Ins Down Tab 'Novo @grid Ctrl+S", "Ana,Bia,Caio,Novo", "Novo", "b"},
        {"last, previous", "Ctrl+End Ctrl+PgUp", "Ana,Bia,Caio", "Bia", "b"},
        {"next twice, first", "Ctrl+PgDown Ctrl+PgDown Ctrl+Home", "Ana,Bia,Caio", "Ana", "b"},
        // In the list Ctrl+PageDown is the next record, PageDown alone the list's next page.
        {"next from the list", "@grid Ctrl+PgDown", "Ana,Bia,Caio", "Bia", "b"},
        {"PageDown alone stays the list's", "@grid PgDown", "Ana,Bia,Caio", "Caio", "b"},
        {"search", "find=ca", "Ana,Bia,Caio", "Caio", "b"},
        {"delete, Sim", "Ctrl+PgDown Ctrl+Del?yes", "Ana,Caio", "Caio", "b"},
        {"delete, Não", "Ctrl+PgDown Ctrl+Del?no", "Ana,Bia,Caio", "Bia", "b"},
        // Ctrl+Del while typing is the box's, not a delete of the record.
        {"Ctrl+Del while editing", "Tab 'x Ctrl+Del", "Ana,Bia,Caio", "x", "e"},
        {"Esc on a blank new record", "Ins Esc", "Ana,Bia,Caio", "Ana", "b"},
        {"Esc after saving closes", "Tab 'Zé Ctrl+S Esc", "Bia,Caio,Zé", "Zé", "closed"},
        {"Esc on typed changes, Não", "Tab 'x Esc?no", "Ana,Bia,Caio", "x", "e"},
        {"Esc on typed changes, Sim", "Tab 'x Esc?yes", "Ana,Bia,Caio", "Ana", "b"},
        {"Esc on a typed new record, Não", "Ins Down Tab 'Novo Esc?no", "Ana,Bia,Caio", "Novo",
         "i"},
        {"close box on typed changes, Não", "Tab 'x close?no", "Ana,Bia,Caio", "x", "e"},
        {"close box on typed changes, Sim", "Tab 'x close?yes", "Ana,Bia,Caio", "Ana", "closed"},
        {"close box on a blank new record", "Ins close", "Ana,Bia,Caio", "Ana", "closed"},
    };
    // Same engine-by-case expansion as the other _data slots.
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.keys) << QString::fromUtf8(c.stored)
                << QString::fromUtf8(c.current) << QString(c.state);
}

// The record screen walked with the keyboard alone: the toolbar's keys work wherever the focus
// is, and typed changes are not dropped without asking.
void TestCadastro::keyboard() {
    QFETCH(Engine, engine);
    QFETCH(QString, keys);
    QFETCH(QString, stored);
    QFETCH(QString, current);
    QFETCH(QString, state);
    Fixture f(engine, "Ana,Bia,Caio");
    TfrmDepartamento* w = f.screen.get();
    QVERIFY(drv::showScreen(w));
    DialogScript s;
    for (const QString& op : keys.split(' ', Qt::SkipEmptyParts)) {
        // Each key goes to whatever widget holds the focus at that moment. An op that finds the
        // focus outside the screen fails with the op's text as the message.
        QWidget* at = QApplication::focusWidget();
        QVERIFY2(at && at->window() == w, qPrintable(op));
        // A leading quote marks text to type into the focused widget, without the quote itself.
        if (op.startsWith('\'')) {
            drv::keys(at, op.mid(1));
            continue;
        }
        if (op == "@grid") {
            widget<DbGrid>(w, "gradeDepartamentos")->setFocus();
            continue;
        }
        QString key = op;
        // A find= op scripts the prompt's answer first and then presses Ctrl+F. The answer is the
        // text after the five characters of "find=".
        if (op.startsWith("find=")) {
            s.prompt("Digite o nome do departamento", op.mid(5));
            key = "Ctrl+F";
        } else if (op.contains('?')) {
            key = op.section('?', 0, 0);
            const Button answer = op.endsWith("?yes") ? Button::Yes : Button::No;
            if (key == "Ctrl+Del")
                s.dlg(Kind::Confirmation, Confirm, answer);
            else
                s.dlg(Kind::Confirmation, TfrmCadastro::discardQuestion(), answer,
                      {Button::Yes, Button::No});
        }
        // "close" calls close() on the window, as the window's close box would, instead of sending
        // a key.
        if (key == "close") {
            w->close();
            continue;
        }
        // PortableText parses names such as "Ctrl+PgDown". A misspelt name yields Key_unknown,
        // which the next check turns into a failure instead of a silently skipped key.
        const QKeyCombination k = QKeySequence(key, QKeySequence::PortableText)[0];
        QVERIFY2(k.key() != Qt::Key_unknown, qPrintable(op));
        QTest::keyClick(at, k.key(), k.keyboardModifiers());
    }
    VERIFY_SCRIPT(s);
    QCOMPARE(f.stored().join(','), stored);
    QCOMPARE(f.current(), current);
    const Dataset::State st = f.q()->state();
    // A hidden window reports "closed" regardless of the dataset state; otherwise the state maps
    // to i, e or b.
    const QString shown = !w->isVisible()                ? "closed"
                          : st == Dataset::State::Insert ? "i"
                          : st == Dataset::State::Edit   ? "e"
                                                         : "b";
    QCOMPARE(shown, state);
}

// Runs once on SQLite only, since it checks the window's frame and keyboard layout rather than
// data.
void TestCadastro::frame() {
    TestDb db(Engine::SQLite);
    TfrmDepartamento w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    QCOMPARE(w.title(), QString(" Cadastro de Departamento"));
    // The title bar names the screen, without the band's margin.
    QCOMPARE(w.windowTitle(), QString("Cadastro de Departamento"));
    // Checks the native window's title as well as the widget's, once the screen has been shown.
    QCOMPARE(w.windowHandle()->title(), QString("Cadastro de Departamento"));
    // Equal minimum and maximum sizes mean the operator cannot resize the screen.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowContextHelpButtonHint)));
    // Pictures, hints, no text.
    for (QToolButton* b : w.findChildren<QToolButton*>()) {
        // The button's object name goes into the failure message, so a button missing its icon is
        // named.
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
        QVERIFY(b->text().isEmpty());
        QVERIFY(!b->toolTip().isEmpty());
    }
    // Each hint names the button's key.
    QStringList hints;
    // toolbarKeys pairs each toolbar button with its key, and its order fixes the order of the
    // hints compared below.
    for (const auto& [button, key] : w.toolbarKeys())
        hints << button->toolTip();
    QCOMPARE(hints.join(", "), QString("Inserir (Ins), Pesquisar (Ctrl+F), Cancelar (Esc), "
                                       "Excluir (Ctrl+Del), Salvar (Ctrl+S), Primeiro "
                                       "(Ctrl+Home), Anterior (Ctrl+PgUp), Próximo "
                                       "(Ctrl+PgDown), Último (Ctrl+End)"));
    // Tab goes round the boxes, the list and every button that can act.
    drv::insertDepartment(db.conn(), drv::insertMember(db.conn(), "Beta"), "Compras");
    // Passes 1 as the member key, expecting it to be the key of the member inserted on the line
    // above.
    drv::insertDepartment(db.conn(), 1, "Vendas");
    // Esc with nothing pending closes the screen, and showing it again reads the two rows just
    // inserted.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(drv::showScreen(&w));
    // With Compras and Vendas, Próximo lands on Vendas, the last record. Primeiro and Anterior are
    // enabled there while Próximo and Último are not, so the tab walk meets both enabled and
    // disabled buttons.
    widget<QToolButton>(w, "btnProximo")->click();
    // Tabs from the current focus until it returns to a widget already visited or no widget has
    // focus, collecting one full round of stops.
    QList<QWidget*> stops;
    for (QWidget* at = QApplication::focusWidget(); at && !stops.contains(at);
         at = QApplication::focusWidget()) {
        stops << at;
        QTest::keyClick(at, Qt::Key_Tab);
    }
    for (const auto& [button, key] : w.toolbarKeys())
        QVERIFY2(stops.contains(button) == button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(stops.contains(widget<DbGrid>(w, "gradeDepartamentos")) &&
            stops.contains(widget<DbEdit>(w, "edNome")));
    // Esc from the list and from the lookup box, which have uses of their own for keys.
    for (QWidget* focused : {static_cast<QWidget*>(widget<DbGrid>(w, "gradeDepartamentos")),
                             static_cast<QWidget*>(widget<DbLookupComboBox>(w, "cbAssociado"))}) {
        // The screen is shown again on each pass, because the previous pass's Esc closed it.
        QVERIFY(drv::showScreen(&w));
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Escape);
        QVERIFY2(!w.isVisible(), focused->metaObject()->className());
    }
}

// The row index becomes the change number that selects a branch in auditTrail's switch. Each
// expected entry is action|object|detail, with entries joined by newlines in audit-key order.
void TestCadastro::auditTrail_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("entries");
    // Money values appear formatted: the 150000 and 175050 cents set in auditTrail show as
    // 1.500,00 and 1.750,50.
    const char* cases[][2] = {
        {"member added",
         "cadastro_incluido|Associado 2 — Maria|Tipo: F; Nome: Maria; Dest. mov.: 03"},
        {"member renamed", "cadastro_alterado|Associado 1 — Cooperada|Nome: Cooperado → Cooperada"},
        {"member deleted", "cadastro_excluido|Associado 1 — Cooperado|Nome: Cooperado; Dest. mov.: "
                           "03"},
        {"movement code added", "cadastro_incluido|Movimento 01 — Depósito (Associado 1 — "
                                "Cooperado)|Associado: 1; Cod. movimento: 01; Descrição: Depósito"},
        {"salary and department changed",
         "cadastro_alterado|Funcionário 1 — Zé|Departamento: Vendas → RH; Salário: 1.500,00 → "
         "1.750,50"},
        {"holiday added",
         "cadastro_incluido|Feriado 25/12/2025 — Natal|Data: 25/12/2025; Descrição: Natal; Data "
         "fixa?: Sim"},
        {"department renamed, its refused delete not logged",
         "cadastro_alterado|Departamento 1 — Vendas 2|Departamento: Vendas → Vendas 2"},
    };
    // The row index i is what auditTrail switches on, so the case order here must match the order
    // of the switch's branches.
    for (Engine e : TestDb::engines())
        for (int i = 0; i < int(std::size(cases)); ++i)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + cases[i][0]))
                << e << i << QString::fromUtf8(cases[i][1]);
}

// Registry changes are logged in their own transaction with what changed, by the session's user.
void TestCadastro::auditTrail() {
    QFETCH(Engine, engine);
    QFETCH(int, change);
    QFETCH(QString, entries);
    // A fresh database per row, so the audit table holds only what this row's change writes.
    TestDb db(engine);
    Connection& c = db.conn();
    const int member = drv::insertMember(c, "Cooperado");
    drv::insertDepartment(c, member, "Vendas");
    const int rh = drv::insertDepartment(c, member, "RH");
    // The employee's department is given as key 1, which the "Vendas → RH" expectation shows to be
    // Vendas.
    c.execute("INSERT INTO funcionario (cod_associado, cod_departamento, nom_funcionario, "
              "vlr_salario) VALUES (?, 1, 'Zé', ?)",
              {member, Money::fromCents(150000).toVariant()});
    // All four data modules share the connection, but each branch opens only the query it changes.
    TdtmAssociado associado(&c);
    TdtmFuncionario funcionario(&c);
    TdtmFeriado feriado(&c);
    TdtmDepartamento departamento(&c);
    Dataset* q = nullptr;
    switch (change) {
    // Appends a member with type and name only; the expected detail also lists a value this branch
    // never sets.
    case 0:
        q = associado.qryAssociado();
        q->open();
        q->append();
        q->setValue("idt_tpo_associado", "F");
        q->setValue("nom_associado", "Maria");
        break;
    case 1:
    case 2:
        // Employees and departments are removed first, so the member can be renamed or deleted
        // without references remaining. Audit rows are written only through the data modules, so
        // these direct deletes add none.
        c.execute("DELETE FROM funcionario");
        c.execute("DELETE FROM departamento");
        q = associado.qryAssociado();
        q->open();
        if (change == 2) {
            // A delete needs no post, so q is cleared to skip the post after the switch.
            q->remove();
            q = nullptr;
            break;
        }
        q->edit();
        q->setValue("nom_associado", "Cooperada");
        break;
    case 3:
        // The member query is opened first, and the expected entry carries member 1 as the
        // movement's owner.
        associado.qryAssociado()->open();
        q = associado.qryMovimento();
        q->append();
        q->setValue("num_cod_movimento", "01");
        q->setValue("dsc_movimento", "Depósito");
        break;
    case 4:
        q = funcionario.qryFuncionario();
        q->open();
        // Both the department and the salary change in one edit, and the expected detail lists
        // both changes in a single entry.
        q->edit();
        q->setValue("cod_departamento", rh);
        q->setValue("vlr_salario", Money::fromCents(175050).toVariant());
        break;
    case 5:
        q = feriado.qryFeriado();
        q->open();
        q->append();
        q->setValue("dat_feriado", QDate(2025, 12, 25));
        q->setValue("dsc_feriado", "Natal");
        q->setValue("ind_dia_fixo", true);
        break;
    case 6:
        q = departamento.qryDepartamento();
        q->open();
        // Vendas is found by name, renamed and posted here. The employee still points at it, so
        // the following remove must throw DbError, and the expected trail holds only the rename.
        QVERIFY(q->locate("nom_departamento", "Vendas"));
        q->edit();
        q->setValue("nom_departamento", "Vendas 2");
        q->post();
        QVERIFY_THROWS_EXCEPTION(DbError, q->remove());
        q = nullptr;
        break;
    }
    // Posts the branches left in append or edit; the cleared branches have already written their
    // change.
    if (q)
        q->post();
    QStringList logged;
    for (const QVariantList& r :
         c.select("SELECT idt_acao, dsc_objeto, dsc_detalhe, cod_usuario FROM auditoria "
                  "ORDER BY cod_auditoria")
             .rows) {
        // Every audit row must carry user 1.
        QCOMPARE(r.value(3).toInt(), 1);
        logged << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()}
                      .join('|');
    }
    // The whole trail is compared, so an extra or missing entry fails just as a wrong one does.
    QCOMPARE(logged.join('\n'), entries);
}

// QTEST_MAIN supplies main for the class. The class is declared with Q_OBJECT inside this .cpp,
// which is why its moc output is included after it.
QTEST_MAIN(TestCadastro)
#include "tst_cadastro.moc"
