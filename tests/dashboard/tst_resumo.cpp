// The panel "Resumo do dia": its figures against queries of their own over lots in every
// state, the screens its double clicks open, a new database, and the setting "Mostrar ao
// entrar" stored and honoured after the login.
#include "DialogScript.h"
#include "Planilha.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "bankfiles/ufrmDevolucaoCheque.h"
#include "bankfiles/ufrmGeraArqDepositoCustodia.h"
#include "core/Resumo.h"
#include "core/Sessao.h"
#include "dashboard/ufrmResumo.h"
#include "platform/data/Money.h"
#include "shell/Startup.h"
#include "shell/UPrincipal.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Inserts through selectValue on an insert with returning, which yields the new cod_lote. data is
// parsed as ISO and stored as dat_lote, and also as dat_gerado only when gerado. A null associado
// gives a lot with no member.
int lote(Connection& c, const QVariant& associado, const QString& num, bool gerado,
         const QString& data) {
    return c
        .selectValue(QStringLiteral("insert into lote_cheque (cod_associado, num_lote, "
                                    "ind_gerado, dat_lote, dat_gerado) values (?, ?, ?, ?, ?) "
                                    "returning cod_lote"),
                     {associado, num, gerado, QDateTime::fromString(data, Qt::ISODate),
                      gerado ? QVariant(QDateTime::fromString(data, Qt::ISODate)) : QVariant()})
        .toInt();
}

// A cheque in one of the states a cheque goes through: "capturado", "apresentado",
// "devolvido" (with reason `alinea`, "" for none), "reapresentado", "devolvido2" (returned
// after one re-presentation), "reapresentado2".
void cheque(Connection& c, int codLote, int serial, qint64 centavos, const QString& estado,
            const QString& alinea = {}) {
    // Every date column a state needs gets this same day, since the tests compare only counts and
    // sums.
    const QDateTime d = QDateTime::fromString(QStringLiteral("2024-02-01T00:00:00"), Qt::ISODate);
    // Returned means "devolvido" or "devolvido2". Re-presented means "reapresentado" or any state
    // ending in '2'. So "reapresentado" has return and re-presentation dates but no flag,
    // "devolvido2" has both dates and the flag, and "reapresentado2" adds the second
    // re-presentation.
    const bool devolvido = estado.startsWith(QLatin1String("devolvido"));
    const bool reap = estado == QLatin1String("reapresentado") || estado.endsWith(QLatin1Char('2'));
    // An empty alinea leaves cod_alinea null, a return without a reason.
    const QVariant codAlinea =
        alinea.isEmpty() ? QVariant()
                         : c.selectValue(QStringLiteral("select cod_alinea from alinea where "
                                                        "num_alinea = ?"),
                                         {alinea});
    c.execute(QStringLiteral("insert into cheque (cod_lote, num_banco, num_agencia, num_dv2, "
                             "num_compe, num_cheque, num_tipificacao, num_dv1, num_conta, "
                             "num_dv3, vlr_cheque, dat_deposito, ind_devolvido, dat_devolucao, "
                             "dat_reapresentacao, dat_2reapresentacao, cod_alinea) values (?, "
                             "'001', '0001', '0', '018', ?, '5', '0', '0000000001', '0', ?, ?, "
                             "?, ?, ?, ?, ?)"),
              {codLote, QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0')),
               Money::fromCents(centavos).toVariant(),
               estado == QLatin1String("capturado") ? QVariant() : d, devolvido,
               devolvido || reap ? QVariant(d) : QVariant(), reap ? QVariant(d) : QVariant(),
               estado == QLatin1String("reapresentado2") ? QVariant(d) : QVariant(), codAlinea});
}

// The lot keys the double-click tests expect to see opened.
struct Fixture {
    int loteAntigoA = 0; // the oldest lot waiting of member A
    // Beta's lot 6, generated, holding the return for reason 12.
    int loteDevolvido12 = 0;
    // Alfa's lot 7, generated, holding cheques under reason 11 in four states.
    int loteDevolvido11 = 0;
};

// Two members; lots captured (one without cheques, one without a member), generated,
// released; cheques presented, returned for a reason that allows presenting again, for one
// that does not, without a reason, re-presented once and twice, returned after one
// re-presentation.
Fixture fixture(Connection& c) {
    // Not generated are lots 1 to 5, with five cheques: 100.00 + 250.50 + 50.01 + 7.00 + 33.00 =
    // 440.51. Flagged returned are 123.45 (12), 1.11 (none), 200.00 and 400.00 (11).
    Fixture f;
    for (const char* nome : {"Beta Ltda", "Alfa S/A"})
        c.execute(QStringLiteral("insert into associado (nom_associado) values (?)"),
                  {QString::fromUtf8(nome)});
    // The keys are looked up by name, so the code does not depend on the order in which the
    // database assigns them.
    const QVariant a = c.selectValue(
        QStringLiteral("select cod_associado from associado where nom_associado = 'Alfa S/A'"));
    const QVariant b = c.selectValue(
        QStringLiteral("select cod_associado from associado where nom_associado = 'Beta Ltda'"));
    const int l1 = lote(c, a, QStringLiteral("1"), false, QStringLiteral("2024-01-10T09:00:00"));
    cheque(c, l1, 1, 10000, QStringLiteral("capturado"));
    cheque(c, l1, 2, 25050, QStringLiteral("capturado"));
    // Dated January 5th, before lot 1's January 10th, so it is Alfa's oldest waiting lot.
    f.loteAntigoA = lote(c, a, QStringLiteral("2"), false, QStringLiteral("2024-01-05T09:00:00"));
    cheque(c, f.loteAntigoA, 3, 5001, QStringLiteral("capturado"));
    // A lot with no cheques still counts as a waiting lot but adds no cheque.
    lote(c, b, QStringLiteral("3"), false, QStringLiteral("2024-01-07T09:00:00"));
    const int semAssociado =
        lote(c, QVariant(), QStringLiteral("4"), false, QStringLiteral("2024-01-08T09:00:00"));
    cheque(c, semAssociado, 4, 700, QStringLiteral("capturado"));
    // Released: generated once, its cheques dated, then let go for a new generation.
    const int liberado =
        lote(c, b, QStringLiteral("5"), false, QStringLiteral("2024-01-09T09:00:00"));
    cheque(c, liberado, 5, 3300, QStringLiteral("apresentado"));
    f.loteDevolvido12 =
        lote(c, b, QStringLiteral("6"), true, QStringLiteral("2024-01-02T09:00:00"));
    cheque(c, f.loteDevolvido12, 6, 90000, QStringLiteral("apresentado"));
    cheque(c, f.loteDevolvido12, 7, 12345, QStringLiteral("devolvido"), QStringLiteral("12"));
    cheque(c, f.loteDevolvido12, 8, 111, QStringLiteral("devolvido"));
    f.loteDevolvido11 =
        lote(c, a, QStringLiteral("7"), true, QStringLiteral("2024-01-03T09:00:00"));
    cheque(c, f.loteDevolvido11, 9, 20000, QStringLiteral("devolvido"), QStringLiteral("11"));
    cheque(c, f.loteDevolvido11, 10, 30000, QStringLiteral("reapresentado"), QStringLiteral("11"));
    cheque(c, f.loteDevolvido11, 11, 40000, QStringLiteral("devolvido2"), QStringLiteral("11"));
    cheque(c, f.loteDevolvido11, 12, 50000, QStringLiteral("reapresentado2"), QStringLiteral("11"));
    return f;
}

} // namespace

class TestResumo : public QObject {
    Q_OBJECT
private slots:
    void figuras_data();
    void figuras();
    void duploClique_data();
    void duploClique();
    void arquivos_data() { TestDb::addEngineRows(); }
    void arquivos();
    void mostrarAoEntrar_data() { TestDb::addEngineRows(); }
    void mostrarAoEntrar();
};

// Two rows per engine: the fixture, and a new database with no rows.
void TestResumo::figuras_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("vazio");
    for (Engine e : TestDb::engines()) {
        QTest::newRow(qPrintable(TestDb::engineName(e) + QLatin1String(": lotes em cada estado")))
            << e << false;
        QTest::newRow(qPrintable(TestDb::engineName(e) + QLatin1String(": banco novo")))
            << e << true;
    }
}

// Each count and total the panel shows equals what a query of its own finds, whatever state
// the lots and cheques are in; a new database shows zeros in plain sentences.
void TestResumo::figuras() {
    QFETCH(Engine, engine);
    QFETCH(bool, vazio);
    TestDb db(engine);
    Connection& c = db.conn();
    if (!vazio)
        fixture(c);
    DialogScript script;
    TfrmResumo resumo(&c);
    resumo.show();
    VERIFY_SCRIPT(script);
    const Resumo::Dia& dia = resumo.dia();

    // The panel's per-member lines are summed and compared with one query over all waiting lots.
    // With the fixture, that is 5 lots, 5 cheques and 440.51.
    int lotes = 0, cheques = 0;
    Money total;
    for (const Resumo::LotesPendentes& p : dia.lotes) {
        lotes += p.lotes;
        cheques += p.cheques;
        total += p.total;
    }
    // The lot count is a subquery, so a lot without cheques (lot 3) still counts. coalesce gives 0
    // on an empty database.
    const ResultSet pendentes = c.select(
        QStringLiteral("select (select count(*) from lote_cheque where ind_gerado = ?), "
                       "count(ch.cod_cheque), coalesce(sum(ch.vlr_cheque), 0) from cheque ch "
                       "where ch.cod_lote in (select cod_lote from lote_cheque where "
                       "ind_gerado = ?)"),
        {false, false});
    QCOMPARE(lotes, pendentes.rows[0][0].toInt());
    QCOMPARE(cheques, pendentes.rows[0][1].toInt());
    QCOMPARE(total, Money::fromVariant(pendentes.rows[0][2]));
    QCOMPARE(widget<QTableWidget>(resumo, "grdLotes")->rowCount(), int(dia.lotes.size()));

    // By reason, "" for a return without one.
    QMap<QString, std::pair<int, Money>> porAlinea;
    for (const Resumo::Devolvidos& d : dia.devolvidos) {
        porAlinea[d.numAlinea].first += d.cheques;
        porAlinea[d.numAlinea].second += d.total;
    }
    QMap<QString, std::pair<int, Money>> esperado;
    // The left join groups a return without a reason under a null num_alinea, which toString turns
    // into "", the same key the panel uses.
    for (const QVariantList& r :
         c.select(QStringLiteral("select a.num_alinea, count(*), sum(ch.vlr_cheque) from cheque "
                                 "ch left join alinea a on a.cod_alinea = ch.cod_alinea where "
                                 "ch.ind_devolvido = ? group by a.num_alinea"),
                  {true})
             .rows)
        esperado[r[0].toString()] = {r[1].toInt(), Money::fromVariant(r[2])};
    QCOMPARE(porAlinea, esperado);

    // "Planilha": the four lists, a sheet each, their totals formulas giving the same figures.
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("resumo.xlsx");
    // The save dialog gets xlsx, and the progress dialog with this text is expected.
    script.save(xlsx).progress(QStringLiteral("Gravando a planilha..."));
    QTest::mouseClick(widget<QPushButton>(resumo, "btnPlanilha"), Qt::LeftButton);
    VERIFY_SCRIPT(script);
    const QList<planilha::Aba> abas = planilha::le(xlsx);
    QCOMPARE(abas.size(), 4);
    QCOMPARE(abas[0].nome + "|" + abas[1].nome + "|" + abas[2].nome + "|" + abas[3].nome,
             QStringLiteral("Lotes a gerar|Devolvidos aguardando|Arquivos da semana|"
                            "Salários do mês"));
    // The line "Total" of a sheet, as the reader computes its formulas.
    const auto totais = [](const planilha::Aba& a) {
        const int r = a.linhaCom(QStringLiteral("Total"));
        QStringList out;
        for (int col = 1; col < a.linhas.value(r).size() && a.at(r, col).tipo == "f"; ++col)
            out << (a.at(r, col).formato == planilha::Moeda
                        ? a.at(r, col).dinheiro().format()
                        : QString::number(a.at(r, col).valor.toInteger()));
        return out;
    };
    // With the fixture this is 4 cheques and 724.56; on an empty database it is 0.
    int chequesDevolvidos = 0;
    Money devolvidos;
    for (const auto& [n, v] : esperado) {
        chequesDevolvidos += n;
        devolvidos += v;
    }
    if (vazio) {
        for (const planilha::Aba& a : abas)
            QCOMPARE(a.linhaCom(QStringLiteral("Resumo")), -1);
    } else {
        QCOMPARE(totais(abas[0]),
                 (QStringList{QString::number(lotes), QString::number(cheques), total.format()}));
        QCOMPARE(totais(abas[1]),
                 (QStringList{QString::number(chequesDevolvidos), devolvidos.format()}));
        // The sheet's lines from "Associado" to "Total" must equal the grid's rows plus three
        // other lines.
        QCOMPARE(abas[0].linhaCom(QStringLiteral("Total")) - abas[0].linhaCom("Associado") - 3,
                 widget<QTableWidget>(resumo, "grdLotes")->rowCount());
        const int alfa = abas[0].linhaCom(QStringLiteral("Alfa S/A"));
        // Alfa's column 4 holds its oldest lot's date and column 1 holds a number cell.
        QCOMPARE(abas[0].at(alfa, 4).data(), QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
        QCOMPARE(abas[0].at(alfa, 1).tipo, QStringLiteral("n"));
    }

    if (vazio) {
        QCOMPARE(widget<QLabel>(resumo, "lblLotes")->text(),
                 QStringLiteral("Nenhum lote aguardando geração de arquivo."));
        QCOMPARE(widget<QLabel>(resumo, "lblDevolvidos")->text(),
                 QStringLiteral("Nenhum cheque devolvido aguardando reapresentação."));
        QCOMPARE(widget<QLabel>(resumo, "lblArquivos")->text(),
                 QStringLiteral("Nenhum arquivo gerado nesta semana."));
    } else {
        QCOMPARE(porAlinea.size(), 3); // 11, 12 and none
        // The oldest lot of a member is the one a double click opens.
        const auto alfa = std::find_if(dia.lotes.begin(), dia.lotes.end(), [](const auto& p) {
            return p.associado == QLatin1String("Alfa S/A");
        });
        QVERIFY(alfa != dia.lotes.end());
        QCOMPARE(alfa->maisAntigo, QDate(2024, 1, 5));
    }
}

// An operator is refused for a lot to generate and for a reason-11 return, which would open
// generation. The operator may open the reason-12 return, whose screen is devolucao. Chefia gets
// generation for both lot and reason 11.
void TestResumo::duploClique_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("associado"); // the row double-clicked
    QTest::addColumn<QString>("alinea");
    QTest::addColumn<QString>("tela");  // the screen opened; empty: refused
    QTest::addColumn<bool>("operador"); // an operator double-clicks instead of chefia
    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e);
        // An operator may not generate: refused, and the refusal logged as everywhere else.
        QTest::newRow(qPrintable(n + QLatin1String(": operador, lote a gerar"))) << e << "grdLotes"
                                                                                 << "Alfa S/A"
                                                                                 << ""
                                                                                 << "" << true;
        QTest::newRow(qPrintable(n + QLatin1String(": operador, devolvido que reapresenta")))
            << e << "grdDevolvidos"
            << "Alfa S/A"
            << "11"
            << "" << true;
        QTest::newRow(qPrintable(n + QLatin1String(": operador, devolvido que não reapresenta")))
            << e << "grdDevolvidos"
            << "Beta Ltda"
            << "12"
            << "devolucao" << true;
        QTest::newRow(qPrintable(n + QLatin1String(": lote a gerar"))) << e << "grdLotes"
                                                                       << "Alfa S/A"
                                                                       << ""
                                                                       << "geracao" << false;
        QTest::newRow(qPrintable(n + QLatin1String(": devolvido, alínea que reapresenta")))
            << e << "grdDevolvidos"
            << "Alfa S/A"
            << "11"
            << "geracao" << false;
        QTest::newRow(qPrintable(n + QLatin1String(": devolvido, alínea que não reapresenta")))
            << e << "grdDevolvidos"
            << "Beta Ltda"
            << "12"
            << "devolucao" << false;
    }
}

// A double click opens the screen that acts on the row's lot, with that lot current.
void TestResumo::duploClique() {
    QFETCH(Engine, engine);
    QFETCH(QString, lista);
    QFETCH(QString, associado);
    QFETCH(QString, alinea);
    QFETCH(QString, tela);
    QFETCH(bool, operador);
    TestDb db(engine);
    Connection& c = db.conn();
    const Fixture f = fixture(c);
    // The current user is kept, and the guard restores it on any return from this function.
    const Sessao::Usuario chefia = Sessao::atual();
    const auto volta = qScopeGuard([&] { Sessao::define(chefia); });
    int ana = 0;
    if (operador) {
        // A real user row, so the refusal can be logged under its code.
        ana = c.insertReturning("insert into usuario (nom_login, nom_usuario, idt_papel, "
                                "dsc_senha) values ('ana', 'Ana', 'operador', '-') returning "
                                "cod_usuario",
                                {})
                  .toInt();
        Sessao::define({ana, QStringLiteral("ana"), QStringLiteral("Ana"), Papel::Operador});
    }
    TfrmGeraArqDepositoCustodia geracao(&c);
    TfrmDevolucaoCheque devolucao(&c);
    QString aberta;
    // The hook records which screen would open and places that screen on codLote. It is cleared at
    // the end of each path.
    TfrmResumo::abreLote = [&](TfrmResumo::Destino d, int codLote) {
        if (d == TfrmResumo::Destino::Geracao) {
            aberta = QStringLiteral("geracao");
            geracao.posicionaNoLote(codLote);
            geracao.show();
        } else {
            aberta = QStringLiteral("devolucao");
            devolucao.posicionaNoLote(codLote);
            devolucao.show();
        }
    };
    DialogScript script;
    TfrmResumo resumo(&c);
    resumo.show();
    // Finds the first row with the member in column 0 of grdLotes, or in column 1 of grdDevolvidos
    // with the reason at the start of column 0.
    auto* grade = resumo.findChild<QTableWidget*>(lista);
    int linha = -1;
    for (int r = 0; r < grade->rowCount() && linha < 0; ++r)
        if (grade->item(r, lista == QLatin1String("grdLotes") ? 0 : 1)->text() == associado &&
            (alinea.isEmpty() || grade->item(r, 0)->text().startsWith(alinea)))
            linha = r;
    QVERIFY(linha >= 0);
    // Alfa's lot to open is its oldest, lot 2 and not lot 1. Returns map by reason to lot 7 or lot
    // 6.
    const int esperado = lista == QLatin1String("grdLotes") ? f.loteAntigoA
                         : alinea == QLatin1String("11")    ? f.loteDevolvido11
                                                            : f.loteDevolvido12;
    // On refusal a box titled "Atenção" with the operator's denial text is expected; any other
    // dialog fails.
    if (tela.isEmpty())
        script.box(QStringLiteral("Atenção"),
                   Sessao::textoNegado(Papel::Operador, Permissao::GerarArquivos));
    const QRect celula = grade->visualRect(grade->model()->index(linha, 0));
    // A click first selects the row under the cell's centre, then the double click acts on it.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    VERIFY_SCRIPT(script);
    QCOMPARE(aberta, tela);
    const ResultSet recusas = c.select(QStringLiteral(
        "select cod_usuario, dsc_objeto, dsc_detalhe from auditoria where idt_acao = "
        "'acao_recusada'"));
    if (tela.isEmpty()) {
        // A refusal logs one audit row: the operator's code, "Lote " plus the lot's number (for
        // example "Lote 2" for Alfa's oldest lot) and the denial text.
        const QString numLote =
            c.selectValue(QStringLiteral("select num_lote from lote_cheque where cod_lote = ?"),
                          {esperado})
                .toString();
        QCOMPARE(recusas.rows.size(), 1);
        QCOMPARE(recusas.rows[0],
                 (QVariantList{ana, QStringLiteral("Lote ") + numLote,
                               Sessao::textoNegado(Papel::Operador, Permissao::GerarArquivos)}));
        TfrmResumo::abreLote = nullptr;
        return;
    }
    QCOMPARE(recusas.rows.size(), 0);
    // The opened screen's current lot is read from its data module, so the check covers the
    // positioning and not just the choice of screen.
    const int atual = tela == QLatin1String("geracao")
                          ? dataModule<TdtmGeraArqDepositoCustodia>(geracao)->codLoteAtual()
                          : dataModule<TdtmDevolucaoCheque>(devolucao)->qryLoteCheque().asInteger(
                                QStringLiteral("cod_lote"));
    QCOMPARE(atual, esperado);
    TfrmResumo::abreLote = nullptr;
}

// The week's generations from the audit trail, each file compared with its logged digest;
// other actions and last week's files are left out.
void TestResumo::arquivos() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    Connection& c = db.conn();
    QTemporaryDir dir;
    // Every entry logs the digest of this content. confere.txt matches it, alterado.txt has one
    // byte more, and sumido.txt is never written.
    const QByteArray conteudo("registro\r\n");
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex());
    const auto grava = [&](const QString& nome, const QByteArray& bytes) {
        QFile f(dir.filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    grava(QStringLiteral("confere.txt"), conteudo);
    grava(QStringLiteral("alterado.txt"), conteudo + "x");
    const QDateTime agora = QDateTime::currentDateTime();
    // Noon of the day before the week's start, so this entry belongs to the week before.
    const QDateTime semanaPassada(Resumo::inicioSemana(agora.date()).addDays(-1), QTime(12, 0));
    const struct {
        const char* acao;
        const char* arquivo;
        QDateTime quando;
    } entradas[] = {
        {"arquivo_gerado", "confere.txt", agora}, {"arquivo_reapresentado", "alterado.txt", agora},
        {"arquivo_salario", "sumido.txt", agora}, {"arquivo_gerado", "confere.txt", semanaPassada},
        {"lote_gravado", "confere.txt", agora},
    };
    // Entries of chosen times: PostgreSQL's trigger would stamp the server's clock.
    if (c.engine() == Engine::PostgreSQL)
        c.execute(QStringLiteral("set session_replication_role = replica"));
    // dsc_objeto holds the file's full path and dsc_resumo the digest. Row 0's columns 3 and 4
    // show the "3" and "R$ 1.234,56" written in dsc_detalhe.
    for (const auto& e : entradas)
        c.execute(
            QStringLiteral("insert into auditoria (dat_evento, cod_usuario, nom_estacao, "
                           "idt_acao, num_lote, dsc_objeto, dsc_detalhe, dsc_resumo) values "
                           "(?, 1, 'caixa', ?, '7', ?, '3 cheque(s), total R$ 1.234,56, "
                           "30 bytes', ?)"),
            {e.quando, QLatin1String(e.acao), dir.filePath(QLatin1String(e.arquivo)), digest});
    if (c.engine() == Engine::PostgreSQL)
        c.execute(QStringLiteral("set session_replication_role = default"));
    DialogScript script;
    TfrmResumo resumo(&c);
    resumo.show();
    VERIFY_SCRIPT(script);
    // Maps each row's kind in column 1 to its status in column 6.
    QMap<QString, QString> situacao;
    for (int r = 0; r < widget<QTableWidget>(resumo, "grdArquivos")->rowCount(); ++r)
        situacao[widget<QTableWidget>(resumo, "grdArquivos")->item(r, 1)->text()] =
            widget<QTableWidget>(resumo, "grdArquivos")->item(r, 6)->text();
    const QMap<QString, QString> esperado{{QStringLiteral("Depósito/custódia"), "confere"},
                                          {QStringLiteral("Reapresentação"), "alterado"},
                                          {QStringLiteral("Salários"), "não encontrado"}};
    QCOMPARE(situacao, esperado);
    QCOMPARE(widget<QTableWidget>(resumo, "grdArquivos")->rowCount(), 3);
    QCOMPARE(widget<QTableWidget>(resumo, "grdArquivos")->item(0, 3)->text(), QStringLiteral("3"));
    QCOMPARE(widget<QTableWidget>(resumo, "grdArquivos")->item(0, 4)->text(),
             QStringLiteral("R$ 1.234,56"));
}

// The box stores the user's choice, off by default; the login opens the panel only for a user
// who turned it on.
void TestResumo::mostrarAoEntrar() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    Connection& c = db.conn();
    // The factory builds the panel on this connection whenever TfrmPrincipal asks for it.
    TfrmPrincipal::setScreenFactory(Screen::Resumo, [&c] { return new TfrmResumo(&c); });
    DialogScript script;
    // The setting is off by default for a new user, so this call leaves the panel hidden.
    abreResumoAoEntrar(c);
    auto* resumo = static_cast<TfrmResumo*>(TfrmPrincipal::screen(Screen::Resumo));
    QVERIFY(!resumo->isVisible());
    resumo->show();
    QVERIFY(!widget<QCheckBox>(resumo, "chkMostrarAoEntrar")->isChecked());
    // Turning the box on stores the choice for the current user, as mostraAoEntrar confirms below.
    widget<QCheckBox>(resumo, "chkMostrarAoEntrar")->click();
    resumo->hide();
    QVERIFY(Resumo::mostraAoEntrar(c, Sessao::atual().codigo));
    abreResumoAoEntrar(c);
    QVERIFY(resumo->isVisible());
    QVERIFY(widget<QCheckBox>(resumo, "chkMostrarAoEntrar")->isChecked());
    VERIFY_SCRIPT(script);
    // The screens and factories are static, so both are cleared before the connection goes away.
    TfrmPrincipal::destroyScreens();
    TfrmPrincipal::clearScreenFactories();
}

QTEST_MAIN(TestResumo)
#include "tst_resumo.moc"
