// The listings as spreadsheets on the demo data: every listing of every member through capdb
// planilha, and one member's through the "Planilha" of the report screen's preview, read back
// by an independent reader (Python's openpyxl) and compared cell by cell with the rows the
// listing reads from the database, each total (the formula computed by the reader and the value
// stored beside it) with the printed listing's; a cancelled export and the database's own file
// leave the target as it was. On every engine.

#include "DemoData.h"
#include "DialogScript.h"
#include "Planilha.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "audit/ufrmRelAuditoria.h"
#include "core/Auditoria.h"
#include "core/AuditoriaLeitura.h"
#include "core/LinhaCheque.h"
#include "platform/data/DateCodec.h"
#include "platform/data/TransactionGuard.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/DbDateEdit.h"
#include "reports/LookupBox.h"
#include "reports/udtmRelatorio.h"
#include "reports/ufrmRelCapDevolvido.h"
#include "reports/ufrmRelFuncionario.h"
#include "reports/ufrmRelatorio.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>

namespace {

const QDate Hoje = QDate::currentDate();
const QDate De = Hoje.addDays(-400);

// What the summaries of a listing add up, line after line: money as centavos, counts.
using Linhas = QList<QList<qint64>>;

// The demo data, and audit entries (the demo has none): one naming a CMC-7 line, one whose
// object a spreadsheet would take for a formula.
class Demo {
public:
    explicit Demo(Engine e) : db(e) {
        TransactionGuard tx(db.conn());
        DemoData::fill(db.conn(), Hoje);
        tx.commit();
        using Auditoria::Acao;
        Auditoria::registra(
            db.conn(),
            {Acao::ChequeCapturado, "001000115000000015000000000012", "7", "R$ 1.234,56", {}});
        Auditoria::registra(db.conn(), {Acao::LoteGravado, "=HIPERLINK(\"x\")", "7", "", {}});
        Auditoria::registra(db.conn(), {Acao::ArquivoGerado, "/tmp/remessa.txt", "7", "3 cheque(s)",
                                        QString(64, QLatin1Char('a'))});
    }
    TestDb db;
};

// The rows of several listings one after the other.
class Juntas : public Report::Rows {
public:
    void junta(const Report::Rows& rows, const QStringList& campos) {
        for (int r = 0; r < rows.count(); ++r) {
            QVariantList linha;
            for (const QString& c : campos)
                linha << rows.value(r, c);
            m_linhas << linha;
        }
        m_campos = campos;
    }
    int count() const override { return int(m_linhas.size()); }
    QVariant value(int row, const QString& field) const override {
        return m_linhas.at(row).value(int(m_campos.indexOf(field)));
    }

private:
    QStringList m_campos;
    QList<QVariantList> m_linhas;
};

// The rows of a listing, its sheet's definition and what its printed summaries say.
struct Esperado {
    Report::SheetDef def;
    Juntas rows;
    Linhas impressos;
};

// The printed summaries in the order they print, `largura` values a line: the texts of the
// items named, money as centavos.
Linhas impressos(const Report::PageModel& m, const QStringList& nomes, int largura) {
    Linhas out;
    for (const Report::Page& p : m.pages)
        for (const Report::Item& i : p.items) {
            const qsizetype n = nomes.indexOf(i.name);
            if (i.kind != Report::ItemKind::Text || n < 0)
                continue;
            if (n % largura == 0)
                out << QList<qint64>();
            out.last() << (i.text.startsWith(QLatin1String("R$")) ? Money::parse(i.text)->cents()
                                                                  : i.text.toLongLong());
        }
    return out;
}

const QStringList TotaisCheques = {"qrSomaLote",  "qrTotChequeLote",  "qrTotChequesDevLote",
                                   "qrSomaAssoc", "qrTotChequeAssoc", "qrTotChequeDevAssoc"};

// Compares the sheet with the rows: the title, the header, every cell by the kind of its
// column; then the summaries, each formula as the reader computes it and as stored. Gives the
// summaries' lines.
Linhas confere(const planilha::Aba& aba, const Report::SheetDef& def, const Report::Rows& rows) {
    const auto falha = [](const QString& motivo) {
        qWarning().noquote() << motivo;
        return Linhas{{-1}};
    };
    if (aba.at(0, 0).texto() != def.title)
        return falha("título: " + aba.at(0, 0).texto());
    const int cabecalho = aba.linhaCom(def.columns.first().heading);
    if (cabecalho != 1 + def.criteria.size() + 1)
        return falha(QString("cabeçalho na linha %1").arg(cabecalho));
    for (int col = 0; col < def.columns.size(); ++col)
        if (aba.at(cabecalho, col).texto() != def.columns[col].heading)
            return falha("título da coluna " + aba.at(cabecalho, col).texto());
    for (int r = 0; r < rows.count(); ++r) {
        Report::PrintContext c;
        c.rows = &rows;
        c.row = r;
        for (int col = 0; col < def.columns.size(); ++col) {
            const Report::SheetColumn& coluna = def.columns[col];
            const planilha::Celula cel = aba.at(cabecalho + 1 + r, col);
            const QVariant v = coluna.text ? QVariant() : c.value(coluna.field);
            const QDateTime quando = DateCodec::fromDb(v);
            bool ok = true;
            switch (coluna.kind) {
            case Report::CellKind::Text: {
                const QString t = coluna.text ? coluna.text(c) : c.text(coluna.field);
                ok = t.isEmpty() ? cel.tipo.isEmpty()
                                 : cel.tipo == "s" && cel.texto() == t && cel.formato == "@";
                break;
            }
            case Report::CellKind::Money:
                ok = v.isNull() ? cel.tipo.isEmpty()
                                : cel.tipo == "n" && cel.formato == planilha::Moeda &&
                                      cel.dinheiro() == Money::fromVariant(v);
                break;
            case Report::CellKind::Date:
                ok = !quando.isValid() ? cel.tipo.isEmpty()
                                       : cel.tipo == "d" && cel.formato == "dd/mm/yyyy" &&
                                             cel.data() == QDateTime(quando.date(), QTime(0, 0));
                break;
            case Report::CellKind::DateTime:
                ok =
                    cel.tipo == "d" && cel.formato == "dd/mm/yyyy hh:mm:ss" && cel.data() == quando;
                break;
            case Report::CellKind::Integer:
                ok = cel.tipo == "n" && cel.valor.toInteger() == v.toLongLong();
                break;
            }
            if (!ok)
                return falha(QString("linha %1, %2: %3 %4 %5, no banco %6")
                                 .arg(r)
                                 .arg(coluna.heading, cel.tipo, cel.valor.toVariant().toString(),
                                      cel.formato, v.toString()));
        }
    }
    const int fim = cabecalho + rows.count();
    if (aba.filtro != QStringLiteral("A%1:%2%3")
                          .arg(cabecalho + 1)
                          .arg(QChar(char16_t(u'A' + def.columns.size() - 1)))
                          .arg(fim + 1) ||
        aba.congelado != QStringLiteral("A%1").arg(cabecalho + 2))
        return falha("filtro " + aba.filtro + ", painéis " + aba.congelado);
    const int resumo = aba.linhaCom(QStringLiteral("Resumo"));
    if (resumo != fim + 2)
        return falha(QString("resumo na linha %1").arg(resumo));
    Linhas out;
    for (int r = resumo + 1; r < aba.linhas.size(); ++r) {
        out << QList<qint64>();
        for (int i = 0; i < def.totals.size(); ++i) {
            const planilha::Celula cel = aba.at(r, i + 1);
            const bool dinheiro = cel.formato == planilha::Moeda;
            if (cel.tipo != "f" || qAbs(cel.valor.toDouble() - cel.guardado.toDouble()) > 0.001)
                return falha(QString("total %1 (%2): calculado %3, guardado %4")
                                 .arg(aba.at(r, 0).texto(), cel.formula)
                                 .arg(cel.valor.toDouble())
                                 .arg(cel.guardado.toDouble()));
            out.last() << (dinheiro ? cel.dinheiro().cents() : cel.valor.toInteger());
        }
    }
    return out;
}

} // namespace

class TestPlanilha : public QObject {
    Q_OBJECT
private slots:
    void listagens_data();
    void listagens();
    void previa_data() { TestDb::addEngineRows(); }
    void previa();

private:
    Demo& demo(Engine e) {
        auto& d = m_demos[e];
        if (!d)
            d = std::make_unique<Demo>(e);
        return *d;
    }
    std::map<Engine, std::unique_ptr<Demo>> m_demos;
};

void TestPlanilha::listagens_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("listagem");
    for (Engine e : TestDb::engines())
        for (const char* l :
             {"capturados", "depositados", "devolvidos", "funcionarios", "auditoria"})
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + l)) << e << QString(l);
}

// capdb planilha: every member's listing, grouped as printed, and a line of all of them.
void TestPlanilha::listagens() {
    QFETCH(Engine, engine);
    QFETCH(QString, listagem);
    Demo& d = demo(engine);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(listagem + ".xlsx");
    QStringList args = {"planilha", d.db.target(), listagem};
    if (listagem != "funcionarios")
        args << DateCodec::toText(De) << DateCodec::toText(Hoje);
    QProcess capdb;
    capdb.start(QStringLiteral(CAPDB_EXE), args << arquivo);
    QVERIFY(capdb.waitForFinished(60000));
    QVERIFY2(capdb.exitCode() == 0, capdb.readAllStandardError().constData());

    // The listing of each member as the report screen shows it, member after member.
    TdtmRelatorio dados(&d.db.conn());
    Esperado e;
    const QStringList cheques = {"capturados", "depositados", "devolvidos"};
    const auto tipo = TipoCheques(qMax(0, int(cheques.indexOf(listagem))));
    TfrmRelCapDevolvido relCheques;
    if (cheques.contains(listagem))
        relCheques.defineTipo(tipo);
    TfrmRelFuncionario relFuncionarios;
    QList<AuditoriaLeitura::Entrada> entradas;
    if (listagem == "auditoria") {
        e.def = TfrmRelAuditoria().sheet(true);
        AuditoriaLeitura::Filtro f;
        f.de = De;
        f.ate = Hoje;
        entradas = AuditoriaLeitura::pagina(d.db.conn(), f, AuditoriaLeitura::Ordem::MaisAntigas,
                                            nullptr, 1000);
        QCOMPARE(entradas.size(), 3);
        e.rows.junta(EntradaRows(entradas),
                     {"dat_evento", "nom_login", "nom_estacao", "dsc_acao", "num_lote",
                      "dsc_objeto", "dsc_detalhe", "dsc_resumo", "cod_auditoria", "dsc_cadeia"});
    } else {
        e.def = listagem == "funcionarios" ? relFuncionarios.sheet() : relCheques.sheet();
        dados.qryLkpAssociado()->open();
        for (int i = 0; i < dados.qryLkpAssociado()->recordCount(); ++i) {
            const QVariant associado = dados.qryLkpAssociado()->valueAt(i, "cod_associado");
            Dataset* q = listagem == "funcionarios" ? dados.abreFuncionarios(associado)
                                                    : dados.abreCheques(tipo, associado, De, Hoje);
            if (q->isEmpty())
                continue;
            const Report::DatasetRows rows(*q);
            e.rows.junta(rows, q->fieldNames());
            e.impressos += listagem == "funcionarios"
                               ? impressos(relFuncionarios.prepare(rows),
                                           {"qrSomaSalario", "qrQtdeFuncionario"}, 2)
                               : impressos(relCheques.prepare(rows), TotaisCheques, 3);
        }
    }
    QVERIFY(e.rows.count() > 2);

    QString erro;
    const QList<planilha::Aba> abas = planilha::le(arquivo, &erro);
    QVERIFY2(abas.size() == 1, qPrintable(erro));
    QCOMPARE(abas[0].nome, e.def.name);
    Linhas resumos = confere(abas[0], e.def, e.rows);
    QVERIFY(!resumos.isEmpty() && resumos[0] != QList<qint64>{-1});
    if (listagem == "auditoria") {
        QCOMPARE(resumos, Linhas{{3}});
        // A CMC-7 line and a text that looks like a formula stay texts; the number a number.
        const planilha::Aba& a = abas[0];
        QCOMPARE(a.at(5, 5).texto(), "001000115000000015000000000012");
        QCOMPARE(a.at(6, 5).texto(), "=HIPERLINK(\"x\")");
        QCOMPARE(a.at(5, 8).tipo, "n");
        return;
    }
    // The printed summaries, in their order; with more than one member, a line of all the rows
    // after them, the sum of the members' lines.
    QList<qint64> todos;
    if (resumos.size() > e.impressos.size()) {
        todos = resumos.takeLast();
        QList<qint64> soma(todos.size());
        const int primeira = abas[0].linhaCom("Resumo") + 1;
        for (int i = 0; i < e.impressos.size(); ++i)
            if (abas[0].at(primeira + i, 0).texto().contains("associado"))
                for (int k = 0; k < soma.size(); ++k)
                    soma[k] += e.impressos[i][k];
        QCOMPARE(todos, soma);
    }
    QCOMPARE(resumos, e.impressos);
    if (!cheques.contains(listagem))
        return;
    // The CMC-7 line is its 30 digits, as text, whose check digits hold.
    const int linha = e.def.columns.size() - 2;
    const planilha::Celula cel = abas[0].at(abas[0].linhaCom("Associado") + 1, linha);
    QCOMPARE(cel.tipo, "s");
    QCOMPARE(cel.texto().size(), 30);
    QCOMPARE(ValidaLinhaCheque(cel.texto()), QChar(u'0'));
}

// The report screen's preview, its "Planilha" clicked: the database's own file refused, an
// export cancelled midway leaving the file there as it was, then one written whole.
void TestPlanilha::previa() {
    QFETCH(Engine, engine);
    Demo& d = demo(engine);
    const QString associado =
        d.db.conn()
            .selectValue("select a.nom_associado from associado a join lote_cheque l on "
                         "l.cod_associado = a.cod_associado where l.ind_gerado order by "
                         "a.nom_associado")
            .toString();
    TfrmRelatorio screen(&d.db.conn());
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    const int i = widget<LookupBox>(screen, "cbAssociado")->findText(associado);
    widget<LookupBox>(screen, "cbAssociado")->setCurrentIndex(i);
    emit widget<LookupBox>(screen, "cbAssociado")->activated(i);
    widget<QButtonGroup>(screen, "botoesTipo")->button(1)->click();
    for (auto [box, date] : {std::pair{widget<DbDateEdit>(screen, "edDe"), De},
                             {widget<DbDateEdit>(screen, "edAte"), Hoje}}) {
        box->setFocus();
        QTest::keyClicks(box, date.toString("ddMMyyyy"));
    }

    QTemporaryDir dir;
    const QString arquivo = dir.filePath("depositados.xlsx");
    {
        QFile antes(arquivo);
        QVERIFY(antes.open(QIODevice::WriteOnly));
        antes.write("antes");
    }
    DialogScript script;
    const QString texto = "Gravando a planilha...";
    const QString banco =
        engine == Engine::SQLite ? d.db.target() : dir.filePath("nao-e-o-banco.xlsx");
    if (engine == Engine::SQLite)
        script.save(banco).box("Erro", "O arquivo \"" + banco +
                                           "\" é o banco de dados do sistema e não pode ser "
                                           "substituído. Escolha outro nome.");
    script.save(arquivo).progress(texto, 2).save(arquivo).progress(texto);
    QStringList acoes;
    bool lido = false;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(preview && preview->objectName() == "frmPreview");
        auto* planilha = preview->findChild<QAction*>("actPlanilha");
        QVERIFY(planilha);
        for (QAction* a : preview->findChildren<QAction*>())
            acoes << a->objectName();
        if (engine == Engine::SQLite)
            planilha->trigger();
        planilha->trigger();
        QFile antes(arquivo);
        lido = antes.open(QIODevice::ReadOnly) && antes.readAll() == "antes";
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        planilha->trigger();
        preview->close();
    });
    QTest::mouseClick(widget<QPushButton>(screen, "btnGerar"), Qt::LeftButton);
    VERIFY_SCRIPT(script);
    QVERIFY(lido);
    QVERIFY(acoes.indexOf("actPlanilha") > acoes.indexOf("actImprimir"));

    TdtmRelatorio dados(&d.db.conn());
    const QVariant codigo = d.db.conn().selectValue(
        "select cod_associado from associado where nom_associado = ?", {associado});
    const Report::DatasetRows rows(*dados.abreCheques(TipoCheques::Depositados, codigo, De, Hoje));
    TfrmRelCapDevolvido rel;
    rel.defineTipo(TipoCheques::Depositados);
    rel.defineCriterios(DateCodec::toText(De) + "  a  " + DateCodec::toText(Hoje), "0");
    const QList<planilha::Aba> abas = planilha::le(arquivo);
    QCOMPARE(abas.size(), 1);
    QCOMPARE(abas[0].textos(1),
             QStringList{"Período: " + DateCodec::toText(De) + " a " + DateCodec::toText(Hoje)});
    // One member: its lots' lines and its own, which is the whole listing's.
    const Linhas resumos = confere(abas[0], rel.sheet(), rows);
    QCOMPARE(resumos, impressos(rel.prepare(rows), TotaisCheques, 3));
}

QTEST_MAIN(TestPlanilha)
#include "tst_planilha.moc"
