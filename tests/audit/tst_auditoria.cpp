// The audit screen driven as a supervisor does: the filters, the order, the pages read as the
// list scrolls, a lot's whole history, the refusal of an operator, and the listing as a PDF;
// on every engine.

#include "DialogScript.h"
#include "PageText.h"
#include "Planilha.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "audit/udtmAuditoria.h"
#include "audit/ufrmAuditoria.h"
#include "core/Sessao.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/DbDateEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

class Fixture {
public:
    explicit Fixture(Engine e) : db(e) {
        ana = usuario("ana", "operador");
        bia = usuario("bia", "supervisor");
        Report::setPreviewHandler(
            [this](const Report::PageModel& m, const QString&) { shown << m; });
        screen = std::make_unique<TfrmAuditoria>(&db.conn());
    }
    ~Fixture() { Report::setPreviewHandler(nullptr); }

    int usuario(const QString& login, const QString& papel) {
        return db.conn()
            .insertReturning("insert into usuario (nom_login, nom_usuario, idt_papel, dsc_senha) "
                             "values (?, ?, ?, 'x') returning cod_usuario",
                             {login, login.toUpper(), papel})
            .toInt();
    }
    void entrada(const QString& quando, int usuario, const QString& acao, const QString& lote,
                 const QString& objeto) {
        // An entry of a chosen time: PostgreSQL's trigger would stamp the server's clock.
        const bool pg = db.conn().engine() == Engine::PostgreSQL;
        if (pg)
            db.conn().execute("set session_replication_role = replica");
        db.conn().execute(
            "insert into auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao, "
            "num_lote, dsc_objeto) values (?, ?, 'caixa-1', ?, ?, ?)",
            {quando, usuario, acao, lote.isEmpty() ? QVariant() : QVariant(lote), objeto});
        if (pg)
            db.conn().execute("set session_replication_role = default");
    }
    // The operator's choice of a drop-down entry by its text.
    static void pick(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        box->setCursorPosition(0);
        QTest::keyClicks(box, text);
    }
    bool open() {
        screen->show();
        return QTest::qWaitForWindowExposed(screen.get());
    }
    // The column "Objeto" of the rows the grid holds, top to bottom.
    QStringList objetos() const {
        QStringList out;
        const QAbstractItemModel* m = widget<QTableView>(screen, "grdAuditoria")->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 5).data().toString();
        return out;
    }

    TestDb db;
    int ana = 0;
    int bia = 0;
    QList<Report::PageModel> shown;
    std::unique_ptr<TfrmAuditoria> screen;
};

} // namespace

class TestAuditoria : public QObject {
    Q_OBJECT

private slots:
    void filtros_data();
    void filtros();
    void paginas_data() { TestDb::addEngineRows(); }
    void paginas();
    void operadorRecusado_data() { TestDb::addEngineRows(); }
    void operadorRecusado();
    void listagem_data() { TestDb::addEngineRows(); }
    void listagem();
    void listagemEmBlocos_data() { TestDb::addEngineRows(); }
    void listagemEmBlocos();
};

void TestAuditoria::filtros_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("acao");
    QTest::addColumn<QString>("lote");
    QTest::addColumn<QStringList>("objetos"); // newest first
    const struct {
        const char* nome;
        const char* usuario;
        const char* acao;
        const char* lote;
        QStringList objetos;
    } casos[] = {
        // Both days whole; entries of one second in the order they were written.
        {"the period", "(todos)", "(todas)", "", {"e3", "e6", "e2", "e1"}},
        {"one user", "bia", "(todas)", "", {"e2"}},
        {"one action", "(todos)", "Cheque capturado", "", {"e3", "e6"}},
        {"a lot's whole history, whatever the period",
         "(todos)",
         "(todas)",
         "0010",
         {"e4", "e6", "e2", "e1", "e7"}},
        {"a lot of one user", "ana", "(todas)", "10", {"e6", "e1", "e7"}},
    };
    for (const Engine e : TestDb::engines())
        for (const auto& c : casos)
            QTest::addRow("%s: %s", qPrintable(TestDb::engineName(e)), c.nome)
                << e << c.usuario << c.acao << c.lote << c.objetos;
}

void TestAuditoria::filtros() {
    QFETCH(Engine, engine);
    QFETCH(QString, usuario);
    QFETCH(QString, acao);
    QFETCH(QString, lote);
    QFETCH(QStringList, objetos);
    Fixture f(engine);
    f.entrada("2026-02-28 23:59:59", f.ana, "entrada", {}, "e5");
    f.entrada("2026-03-01 00:00:00", f.ana, "lote_gravado", "10", "e1");
    f.entrada("2026-03-15 09:00:00", f.bia, "arquivo_gerado", "10", "e2");
    f.entrada("2026-03-15 09:00:00", f.ana, "cheque_capturado", "10", "e6");
    f.entrada("2026-03-31 23:59:59", f.ana, "cheque_capturado", "11", "e3");
    f.entrada("2026-04-01 00:00:00", f.bia, "lote_liberado", "10", "e4");
    f.entrada("2025-12-01 10:00:00", f.ana, "lote_gravado", "10", "e7");
    DialogScript script;
    QVERIFY(f.open());
    Fixture::type(widget<DbDateEdit>(f.screen, "edDe"), "01/03/2026");
    Fixture::type(widget<DbDateEdit>(f.screen, "edAte"), "31/03/2026");
    Fixture::pick(widget<QComboBox>(f.screen, "cmbUsuario"), usuario);
    Fixture::pick(widget<QComboBox>(f.screen, "cmbAcao"), acao);
    Fixture::type(widget<QLineEdit>(f.screen, "edtLote"), lote);
    QTest::mouseClick(widget<QPushButton>(f.screen, "btnPesquisar"), Qt::LeftButton);
    VERIFY_SCRIPT(script);
    QCOMPARE(f.objetos(), objetos);
    const QAbstractItemModel* m = widget<QTableView>(f.screen, "grdAuditoria")->model();
    if (objetos.first() == "e3")
        QCOMPARE((QStringList{m->index(0, 0).data().toString(), m->index(0, 1).data().toString(),
                              m->index(0, 2).data().toString(), m->index(0, 3).data().toString(),
                              m->index(0, 4).data().toString()}),
                 (QStringList{"31/03/2026 23:59:59", "ana", "caixa-1", "Cheque capturado", "11"}));
}

// Thousands of entries of a few seconds each: every one read once, newest first, the first page
// alone when the screen opens and the next ones as the list scrolls to its end; the blocks left
// behind read again when the list goes back to them, and one that cannot be read told once.
void TestAuditoria::paginas() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    const int total = 2 * EntradasDoFiltro::Bloco + TdtmAuditoria::Pagina + 5;
    f.db.conn().beginTransaction();
    for (int i = 0; i < total; ++i)
        f.entrada(QStringLiteral("2026-03-1%1 08:00:00").arg(i % 3), f.ana, "entrada", {},
                  QString::number(i));
    f.db.conn().commit();
    DialogScript script;
    QVERIFY(f.open());
    Fixture::type(widget<DbDateEdit>(f.screen, "edDe"), "01/03/2026");
    Fixture::type(widget<DbDateEdit>(f.screen, "edAte"), "31/03/2026");
    QTest::mouseClick(widget<QPushButton>(f.screen, "btnPesquisar"), Qt::LeftButton);
    QCOMPARE(f.objetos().size(), TdtmAuditoria::Pagina);
    auto* grade = widget<QTableView>(f.screen, "grdAuditoria");
    for (int i = 0; i <= total / TdtmAuditoria::Pagina && grade->model()->rowCount() < total; ++i) {
        grade->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QStringList esperado;
    for (int dia = 2; dia >= 0; --dia)
        for (int i = total - 1; i >= 0; --i)
            if (i % 3 == dia)
                esperado << QString::number(i);
    QCOMPARE(f.objetos(), esperado);
    QCOMPARE(widget<QLabel>(f.screen, "lblTotal")->text(),
             QStringLiteral("Entradas: %1").arg(total));
    VERIFY_SCRIPT(script);

    // The database gone: the block of the top cannot be read again. The last block, held,
    // is still shown; the rest is left empty, told once however often the grid asks.
    f.db.conn().close();
    script.dlg(Dialogs::Kind::Error, "A conexão com o banco de dados não está aberta.",
               Dialogs::Button::Ok);
    grade->scrollToTop();
    QCoreApplication::processEvents();
    const QStringList depois = f.objetos();
    QCoreApplication::processEvents();
    VERIFY_SCRIPT(script);
    QCOMPARE(depois.first(), QString());
    QCOMPARE(depois.mid(2 * EntradasDoFiltro::Bloco), esperado.mid(2 * EntradasDoFiltro::Bloco));
}

// The menu keeps the screen from an operator, and the data module refuses one all the same:
// one entry of the refusal, nothing shown.
void TestAuditoria::operadorRecusado() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    f.entrada("2026-03-01 08:00:00", f.bia, "entrada", {}, "e1");
    const Sessao::Usuario antes = Sessao::atual();
    Sessao::define({f.ana, "ana", "ANA", Papel::Operador});
    DialogScript script;
    script.dlg(Dialogs::Kind::Error, Sessao::textoNegado(Papel::Operador, Permissao::LerAuditoria),
               Dialogs::Button::Ok);
    const bool aberta = f.open();
    Sessao::define(antes);
    QVERIFY(aberta);
    VERIFY_SCRIPT(script);
    QCOMPARE(f.objetos(), QStringList());
    QCOMPARE(widget<QComboBox>(f.screen, "cmbUsuario")->count(), 1);
    QCOMPARE(f.db.conn()
                 .selectValue("select count(*) from auditoria where cod_usuario = ? and "
                              "idt_acao = 'acao_recusada'",
                              {f.ana})
                 .toInt(),
             1);
}

// "Imprimir" lays out the entries of the filter, all of them, and the PDF holds them;
// "Planilha" writes the same entries to a spreadsheet, their times as dates.
void TestAuditoria::listagem() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    const int total = TdtmAuditoria::Pagina + 10;
    f.db.conn().beginTransaction();
    for (int i = 0; i < total; ++i)
        f.entrada("2026-03-10 08:00:00", f.bia, "arquivo_gerado", "7",
                  QStringLiteral("/home/caixa/Remessa Março %1.txt").arg(i));
    f.entrada("2026-03-10 09:00:00", f.ana, "cheque_capturado", "7", "de outra");
    f.db.conn().commit();
    DialogScript script;
    QVERIFY(f.open());
    Fixture::type(widget<QLineEdit>(f.screen, "edtLote"), "7");
    Fixture::pick(widget<QComboBox>(f.screen, "cmbUsuario"), "bia");
    QTest::mouseClick(widget<QPushButton>(f.screen, "btnImprimir"), Qt::LeftButton);
    VERIFY_SCRIPT(script);
    QCOMPARE(f.shown.size(), 1);
    const Report::PageModel& m = f.shown.first();
    QCOMPARE(pt::texts(m, "nom_login"), QStringList(QList<QString>(total, "bia")));
    QCOMPARE(pt::texts(m, "qrlCriterios").first(),
             QStringLiteral("Lote: 7 (toda a história)   Usuário: bia   Ação: (todas)"));

    QTemporaryDir dir;
    const QString xlsx = dir.filePath("auditoria.xlsx");
    script.save(xlsx).progress("Gravando a planilha...");
    QTest::mouseClick(widget<QPushButton>(f.screen, "btnPlanilha"), Qt::LeftButton);
    VERIFY_SCRIPT(script);
    const QList<planilha::Aba> abas = planilha::le(xlsx);
    QCOMPARE(abas.size(), 1);
    const planilha::Aba& a = abas[0];
    QCOMPARE(a.textos(1), QStringList{pt::texts(m, "qrlCriterios").first()});
    const int cabecalho = a.linhaCom("Data/hora");
    QCOMPARE(a.textos(cabecalho),
             (QStringList{"Data/hora", "Usuário", "Estação", "Ação", "Lote", "Objeto", "Detalhe"}));
    // Newest first, as the listing.
    QStringList objetos, esperados;
    for (int i = 0; i < total; ++i) {
        objetos << a.at(cabecalho + 1 + i, 5).texto();
        esperados << QStringLiteral("/home/caixa/Remessa Março %1.txt").arg(total - 1 - i);
    }
    QCOMPARE(objetos, esperados);
    QCOMPARE(a.at(cabecalho + 1, 0).data(), QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    const planilha::Celula entradas = a.at(a.linhaCom("Resumo") + 1, 1);
    QCOMPARE(entradas.formula,
             QStringLiteral("=ROWS(A%1:A%2)").arg(cabecalho + 2).arg(cabecalho + total + 1));
    QCOMPARE(entradas.valor.toInt(), total);

    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString path = dir.filePath("auditoria.pdf");
    Report::writePdf(m, path, "Auditoria");
    if (!qEnvironmentVariableIsEmpty("CAP_SHOT_PDF"))
        Report::writePdf(m, qEnvironmentVariable("CAP_SHOT_PDF"), "Auditoria");
    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    QVERIFY(text.waitForFinished());
    const QString t = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(t.contains("Usuário: bia"), qPrintable(t.left(400)));
    QVERIFY(t.contains(QStringLiteral("Página: 1/%1").arg(m.pageCount())));
    QVERIFY(t.contains("Arquivo de depósito/custódia gerado"));
    QVERIFY(t.contains(QStringLiteral("Março %1.txt").arg(total - 1)));
    QVERIFY(!t.contains("de outra"));
}

// A listing longer than a block of the reading: every entry once, in order, across the border
// of the blocks (entries of one second, told apart by their numbers); a page asked for on its
// own is the page laid out in order, and the page total is the pages there are.
void TestAuditoria::listagemEmBlocos() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    const int total = EntradasDoFiltro::Bloco + 25;
    const bool pg = engine == Engine::PostgreSQL;
    if (pg)
        f.db.conn().execute("set session_replication_role = replica");
    f.db.conn().execute(
        (QString(pg ? ""
                    : "with recursive s(i) as (select 0 union all select i + 1 from s where "
                      "i + 1 < %1) ") +
         "insert into auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao, num_lote, "
         "dsc_objeto) select ?, ?, 'caixa-1', 'arquivo_gerado', '9', 'o' || i from " +
         (pg ? "generate_series(0, %1 - 1) as s(i)" : "s"))
            .arg(total),
        {"2026-03-10 08:00:00", f.bia});
    if (pg)
        f.db.conn().execute("set session_replication_role = default");
    QStringList esperados;
    for (int i = total - 1; i >= 0; --i)
        esperados << QString("o%1").arg(i);
    QStringList objetos, paginas, aParte, emOrdem;
    int contadas = 0;
    Report::setPreviewHandler([&](const Report::Document& doc, const QString&) {
        const Report::PageModel m = doc;
        objetos = pt::texts(m, "dsc_objeto");
        paginas = pt::texts(m, "QRLabel3");
        contadas = doc.pageCount();
        // The last page, the one across the blocks' border, the first.
        for (int i : {contadas - 1, int(EntradasDoFiltro::Bloco / 80), 0}) {
            for (const Report::Item& item : doc.page(i).items)
                aParte << item.text;
            for (const Report::Item& item : m.pages.value(i).items)
                emOrdem << item.text;
        }
    });
    QVERIFY(f.open());
    Fixture::type(widget<QLineEdit>(f.screen, "edtLote"), "9");
    QTest::mouseClick(widget<QPushButton>(f.screen, "btnImprimir"), Qt::LeftButton);
    QCOMPARE(objetos.size(), total);
    QCOMPARE(objetos, esperados);
    QStringList numeros;
    for (int i = 1; i <= contadas; ++i)
        numeros << QString("%1/%2").arg(i).arg(contadas);
    QCOMPARE(paginas, numeros);
    QCOMPARE(aParte, emOrdem);
}

QTEST_MAIN(TestAuditoria)
#include "tst_auditoria.moc"
