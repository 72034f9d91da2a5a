// The department screen: its save checks, the member lookup and the list.
#include "DialogScript.h"
#include "ScreenDriver.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "registries/ufrmDepartamento.h"

#include <QTest>

// Each slot with a matching _data slot runs once per row of its table, and QFETCH reads that row's
// columns; a slot without one, such as none here, runs once.
class TestDepartamento : public QObject {
    Q_OBJECT
private slots:
    void saveChecks_data();
    void saveChecks();
    // These tables hold only the engine column, so editAndSave and lookup run once per engine that
    // TestDb lists.
    void editAndSave_data() { TestDb::addEngineRows(); }
    void editAndSave();
    void lookup_data() { TestDb::addEngineRows(); }
    void lookup();
};

// Every case is crossed with every engine, so the table has engines times six rows, each tagged
// "engine: case", for example "…: blank name".
void TestDepartamento::saveChecks_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("member");  // picked in the lookup box; empty: none
    QTest::addColumn<QString>("name");    // typed
    QTest::addColumn<QString>("message"); // empty: saved
    // Plain C strings keep the table short; an empty member means nothing is picked, and an empty
    // message means the save must raise no dialog.
    struct Case {
        const char *tag, *member, *name, *message;
    };
    const Case cases[] = {
        {"nothing", "", "", "Favor informar o associado!"},
        {"name without member", "", "Compras", "Favor informar o associado!"},
        {"member without name", "Beta", "", "Favor informar o nome do departamento!"},
        {"blank name", "Beta", "   ", "Favor informar o nome do departamento!"},
        {"member and name", "Beta", "Compras", ""},
        {"name with blanks kept", "Alfa", " RH ", ""},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.member) << QString(c.name) << QString(c.message);
}

// Two members exist, an insert is started, the lookup box and name are filled, and Salvar is
// clicked; then either the first failing check's box and an untouched insert are expected, or one
// stored row that the list shows.
void TestDepartamento::saveChecks() {
    QFETCH(Engine, engine);
    QFETCH(QString, member);
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestDb db(engine);
    // The keys returned by the inserts are kept so the stored cod_associado is checked against
    // them, not against assumed numbers.
    const int alfa = drv::insertMember(db.conn(), "Alfa");
    const int beta = drv::insertMember(db.conn(), "Beta");
    TfrmDepartamento w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    widget<QToolButton>(w, "btnInserir")->click();
    QCOMPARE(w.focusWidget(),
             widget<DbLookupComboBox>(w, "cbAssociado")); // insert does not move the focus
    // With no pick the box stays empty, which is what the first two cases need to get the member
    // message ahead of the name message.
    if (!member.isEmpty())
        QVERIFY(drv::pick(widget<DbLookupComboBox>(w, "cbAssociado"), member));
    drv::typeInto(widget<DbEdit>(w, "edNome"), name);

    // The expected box is queued before the click because the save raises it from inside the
    // click; with nothing queued the save must show no dialog.
    DialogScript s;
    if (!message.isEmpty())
        s.box("Atenção", message);
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    const int stored = db.conn().selectValue("SELECT count(*) FROM departamento").toInt();
    Dataset* q = dataModule<TdtmDepartamento>(w)->qryDepartamento();
    if (!message.isEmpty()) {
        // Stopped at the first failing check: nothing written, the typed values still there.
        QCOMPARE(s.seen().size(), 1);
        QCOMPARE(stored, 0);
        QCOMPARE(q->state(), Dataset::State::Insert);
        QCOMPARE(widget<DbEdit>(w, "edNome")->text(), name);
        QCOMPARE(widget<DbLookupComboBox>(w, "cbAssociado")->currentText(), member);
        QCOMPARE(w.focusWidget(), widget<DbEdit>(w, "edNome"));
        // In insert state only cancel, save and the four navigation buttons are enabled.
        QCOMPARE(drv::enabledButtons(&w),
                 QString("Cancelar Salvar Primeiro Anterior Próximo Último"));
        return;
    }
    QCOMPARE(stored, 1);
    const ResultSet rs =
        db.conn().select("SELECT cod_associado, nom_departamento FROM departamento");
    // Only Alfa and Beta occur in the saving cases, so any member other than Alfa is expected to
    // be beta's key.
    QCOMPARE(rs.rows.first().at(0).toInt(), member == "Alfa" ? alfa : beta);
    QCOMPARE(rs.rows.first().at(1).toString(), name);
    QCOMPARE(q->state(), Dataset::State::Browse);
    QCOMPARE(drv::enabledButtons(&w),
             QString("Inserir Pesquisar Excluir Primeiro Anterior Próximo Último"));
    QCOMPARE(w.focusWidget(), widget<DbEdit>(w, "edNome")); // the focus stays where it was
    // Column 0 shows the member's name rather than its key, and column 1 the name as typed, so "
    // RH " keeps its blanks.
    QCOMPARE(widget<DbGrid>(w, "gradeDepartamentos")->model()->index(0, 0).data().toString(),
             member);
    QCOMPARE(widget<DbGrid>(w, "gradeDepartamentos")->model()->index(0, 1).data().toString(), name);
}

void TestDepartamento::editAndSave() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    const int alfa = drv::insertMember(db.conn(), "Alfa");
    const int beta = drv::insertMember(db.conn(), "Beta");
    drv::insertDepartment(db.conn(), alfa, "Vendas");
    // The key of Compras is kept so the later query reads back that same row, proving it was
    // updated and no new row was added.
    const int compras = drv::insertDepartment(db.conn(), alfa, "Compras");
    TfrmDepartamento w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    // Vendas was inserted first, yet the screen opens on Compras, the first department by name.
    QCOMPARE(widget<DbEdit>(w, "edNome")->text(), QString("Compras"));
    // Moving the department to another member and renaming it.
    QVERIFY(drv::pick(widget<DbLookupComboBox>(w, "cbAssociado"), "Beta"));
    // Picking a member alone already puts the record into Edit.
    QCOMPARE(dataModule<TdtmDepartamento>(w)->qryDepartamento()->state(), Dataset::State::Edit);
    // The expected result "Compras e Suprimentos" shows that the typed text is appended after the
    // text already in the box.
    drv::typeInto(widget<DbEdit>(w, "edNome"), " e Suprimentos");
    DialogScript s;
    widget<QToolButton>(w, "btnSalvar")->click();
    VERIFY_SCRIPT(s);
    const ResultSet rs = db.conn().select(
        "SELECT cod_associado, nom_departamento FROM departamento WHERE cod_departamento = ?",
        {compras});
    QCOMPARE(rs.rows.first().at(0).toInt(), beta);
    QCOMPARE(rs.rows.first().at(1).toString(), QString("Compras e Suprimentos"));
}

void TestDepartamento::lookup() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    // Zeta is inserted before Alfa, so the box offering "Alfa,Zeta" shows that the box sorts by
    // name and not by insertion order.
    const int zeta = drv::insertMember(db.conn(), "Zeta");
    const int alfa = drv::insertMember(db.conn(), "Alfa");
    drv::insertDepartment(db.conn(), zeta, "Vendas");
    drv::insertDepartment(db.conn(), alfa, "Vendas");
    drv::insertDepartment(db.conn(), zeta, "Almoxarifado");
    TfrmDepartamento w(&db.conn());
    QVERIFY(drv::showScreen(&w));
    // Listed by department name, the member's name beside it; same names side by side.
    QAbstractItemModel* m = widget<DbGrid>(w, "gradeDepartamentos")->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString("Associado"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("Departamento"));
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->index(r, 0).data().toString() + "/" + m->index(r, 1).data().toString();
    // The two Vendas rows are expected with Zeta's first, which is also the order in which they
    // were inserted.
    QCOMPARE(rows.join(','), QString("Zeta/Almoxarifado,Zeta/Vendas,Alfa/Vendas"));
    // The box shows the current department's member, and lists the members by name.
    QCOMPARE(widget<DbLookupComboBox>(w, "cbAssociado")->currentText(), QString("Zeta"));
    QStringList offered;
    for (int i = 0; i < widget<DbLookupComboBox>(w, "cbAssociado")->count(); ++i)
        offered << widget<DbLookupComboBox>(w, "cbAssociado")->itemText(i);
    QCOMPARE(offered.join(','), QString("Alfa,Zeta"));
    // Row 2 is Alfa/Vendas; clicking it moves the current record, and the box follows it.
    drv::clickRow(widget<DbGrid>(w, "gradeDepartamentos"), 2);
    QCOMPARE(widget<DbLookupComboBox>(w, "cbAssociado")->currentText(), QString("Alfa"));

    // A member added elsewhere is offered at the next opening.
    drv::insertMember(db.conn(), "Meio");
    // The screen is hidden and shown again, and the new member is expected only after that
    // reopening.
    w.hide();
    QVERIFY(drv::showScreen(&w));
    QCOMPARE(widget<DbLookupComboBox>(w, "cbAssociado")->count(), 3);
    QCOMPARE(widget<DbLookupComboBox>(w, "cbAssociado")->itemText(1), QString("Meio"));
}

QTEST_MAIN(TestDepartamento)
#include "tst_departamento.moc"
