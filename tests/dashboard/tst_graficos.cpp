// The charts' figures against the cheque listings of the same periods, summed over the members;
// the screen on an empty database; a chart exported to PDF.
#include "DialogScript.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "core/Graficos.h"
#include "dashboard/ufrmGraficos.h"
#include "reports/udtmRelatorio.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fixed "today" for every test. The twelve months charted run from April 2024 to March 2025,
// and the returns and captures run from March 1st to this day. Each dated row below therefore
// falls inside or outside a period whatever the real clock says.
const QDate Hoje(2025, 3, 20);

// Two members' lots in every state, inside and just outside the periods charted.
struct Base {
    // The members are inserted first because every lot refers to one by its index in membros: 0 is
    // the first name and 1 the second.
    explicit Base(Engine e) : db(e) {
        auto& c = db.conn();
        for (const char* nome : {"Padaria Pão Quente", "Mercado Boa Vista"})
            membros << c.insertReturning("INSERT INTO associado (idt_tpo_associado, "
                                         "nom_associado, num_cgc_cpf, num_bancoob, "
                                         "num_ag_bancoob) VALUES ('J', ?, '', '756', '3041') "
                                         "RETURNING cod_associado",
                                         {QString::fromUtf8(nome)})
                           .toInt();
        const auto alinea = [&](const char* num) {
            return c.selectValue("SELECT cod_alinea FROM alinea WHERE num_alinea = ?",
                                 {QString::fromLatin1(num)});
        };
        const QVariant a11 = alinea("11"), a12 = alinea("12");
        // Captured this month, one lot of each member; another captured and generated.
        cheque(lote(0, "D", "2025-03-03 09:00:00"), 100);
        cheque(lote(1, "C", "2025-03-03 17:30:00"), 250);
        // Captured at 23:59:59 on the last day charted. It must still count on the 20th, which
        // dias[19] checks.
        cheque(lote(0, "D", "2025-03-20 23:59:59"), 7);
        // Captured on the 5th and generated on the 6th. The capture chart still counts it as
        // captured on the 5th but not among the lots waiting (dias[4] below).
        const int gerMarco = lote(1, "D", "2025-03-05 10:00:00", "2025-03-06 00:00:00");
        cheque(gerMarco, 30, "2025-03-06 00:00:00");
        // Captured on February 28th, before the capture period, so it never reaches the 20 days
        // checked.
        cheque(lote(0, "D", "2025-02-28 18:00:00"), 999); // the month before
        // Generated: deposit and custody, in April of last year (the first month charted)
        // and in February; a cheque whose good date is not its lot's generation (a listing
        // of deposits leaves it out), a month before the twelve.
        const int dep = lote(0, "D", "2024-04-01 08:00:00", "2024-04-01 00:00:00");
        cheque(dep, 1234.56, "2024-04-01 00:00:00");
        // Its deposit date is a day after its lot's generation. April's total of one cheque shows
        // that the chart leaves it out, as the listing does.
        cheque(dep, 10, "2024-04-02 00:00:00");
        const int cus = lote(1, "C", "2025-02-10 08:00:00", "2025-02-11 00:00:00");
        cheque(cus, 500.25, "2025-02-11 00:00:00");
        // A custody cheque returned on February 20th for reason 11. It still counts among
        // February's two custody cheques (meses[10]).
        cheque(cus, 40, "2025-02-11 00:00:00", "2025-02-20 00:00:00", {}, {}, a11);
        // Generated on March 31st 2024, a month before the twelve, so no month may count its 77.
        cheque(lote(0, "D", "2024-03-10 08:00:00", "2024-03-31 00:00:00"), 77,
               "2024-03-31 00:00:00");
        // Returns: by reason, re-presented once and twice, one returned before the period.
        const int devs = lote(1, "D", "2025-01-05 08:00:00", "2025-01-06 00:00:00");
        // Returned on March 1st for reason 12, the first day of the returns period.
        cheque(devs, 60, "2025-01-06 00:00:00", "2025-03-01 00:00:00", {}, {}, a12);
        // Returned in January but re-presented on March 2nd. It counts among March's returns under
        // reason 11.
        cheque(devs, 70, "2025-01-06 00:00:00", "2025-01-20 00:00:00", "2025-03-02 10:00:00", {},
               a11);
        // Re-presented in February and again on March 20th. It counts once, on the 20th, so with
        // the two above March has 3 returns.
        cheque(devs, 80, "2025-01-06 00:00:00", "2025-01-20 00:00:00", "2025-02-02 00:00:00",
               "2025-03-20 12:00:00", a11);
        // Returned on February 28th, just outside March, so it must not appear among the returns.
        cheque(devs, 90, "2025-01-06 00:00:00", "2025-02-28 23:00:00", {}, {}, a12);
    }
    // Numbers lots with the running counter lotes. A non-null datGerado sets ind_gerado and stores
    // that date. Without it the lot is not generated and dat_gerado is null. Returns the new
    // cod_lote.
    int lote(int membro, const char* tipo, const char* datLote, const char* datGerado = nullptr) {
        return db.conn()
            .insertReturning("INSERT INTO lote_cheque (cod_associado, num_lote, idt_dep_custodia, "
                             "ind_gerado, dat_lote, dat_gerado) VALUES (?, ?, ?, ?, ?, ?) "
                             "RETURNING cod_lote",
                             {membros[membro], QString::number(++lotes), QString::fromLatin1(tipo),
                              datGerado != nullptr, QString::fromLatin1(datLote),
                              datGerado ? QVariant(QString::fromLatin1(datGerado)) : QVariant()})
            .toInt();
    }
    // A null date pointer leaves its column null. ind_devolvido is true only when devolucao is
    // given. The serial is the running counter padded to six digits, so 7 becomes "000007".
    void cheque(int lote, double reais, const char* deposito = nullptr,
                const char* devolucao = nullptr, const char* reap = nullptr,
                const char* reap2 = nullptr, const QVariant& alinea = {}) {
        const auto data = [](const char* d) {
            return d ? QVariant(QString::fromLatin1(d)) : QVariant();
        };
        // vlr_cheque is stored in ten-thousandths, rounded half up: 500.25 becomes 5002500.
        db.conn().execute(
            "INSERT INTO cheque (cod_lote, num_banco, num_agencia, num_dv2, num_compe, "
            "num_cheque, num_tipificacao, num_dv1, num_conta, num_dv3, vlr_cheque, dat_deposito, "
            "ind_devolvido, dat_devolucao, dat_reapresentacao, dat_2reapresentacao, cod_alinea) "
            "VALUES (?, '756', '3041', '7', '018', ?, '5', '3', '0012345678', '9', ?, ?, ?, ?, "
            "?, ?, ?)",
            {lote, QStringLiteral("%1").arg(++cheques, 6, 10, QChar('0')),
             qlonglong(reais * 10000 + 0.5), data(deposito), devolucao != nullptr, data(devolucao),
             data(reap), data(reap2), alinea});
    }

    // The listing of `letra` ("C", "E", "D") for the period, every member: cheques by reason
    // ("" for all), and their sum.
    QMap<QString, QPair<int, Money>> listagem(const char* letra, const QDate& de,
                                              const QDate& ate) {
        // Sums the report's own cheque query over every member, giving figures that do not depend
        // on the Graficos code.
        TdtmRelatorio dtm(&db.conn());
        Dataset* q = dtm.qryRelatorioCheque();
        QMap<QString, QPair<int, Money>> soma;
        for (int m : membros) {
            // The one dataset is reused for each member, so it is closed before its parameters
            // change.
            q->close();
            q->setParam("pCodAssociado", m);
            for (const char* nome : {"Lote", "Envio", "Dev", "Reap", "2Reap"}) {
                // Each date pair covers whole days, from midnight of de to midnight of the day
                // after ate. For example, March 1st to 20th becomes 2025-03-01 00:00 to 2025-03-21
                // 00:00.
                q->setParam(QStringLiteral("pDatIni") + nome, QDateTime(de, QTime(0, 0)));
                q->setParam(QStringLiteral("pDatFim") + nome,
                            QDateTime(ate.addDays(1), QTime(0, 0)));
            }
            q->setParam("pNumLote", 1);
            q->setParam("pIndLote", "N");
            for (const char* flag : {"pIdtRelatorioG", "pIdtRelatorioE", "pIdtRelatorioD"})
                q->setParam(flag, QString::fromLatin1(letra));
            q->open();
            // Each row adds to the "" total. Only for "D" does it also add to its reason's key;
            // otherwise the break stops after the total. March's returns give "11" = (2, 150),
            // "12" = (1, 60) and "" = (3, 210).
            for (int r = 0; r < q->recordCount(); ++r)
                for (const QString& chave : {QString(), q->valueAt(r, "num_alinea").toString()}) {
                    soma[chave].first += 1;
                    soma[chave].second += Money::fromVariant(q->valueAt(r, "vlr_cheque"));
                    if (chave.isEmpty() && QString::fromLatin1(letra) != "D")
                        break;
                }
        }
        return soma;
    }

    // membros holds the two cod_associado values in insertion order. lotes and cheques are the
    // running numbers behind num_lote and num_cheque.
    TestDb db;
    QList<int> membros;
    int lotes = 0;
    int cheques = 0;
};

// Runs pdftotext with -layout, writing to standard output. If the program fails, the text is empty
// and the contains checks fail, printing it.
QString pdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestGraficos : public QObject {
    Q_OBJECT
private slots:
    // Each row carries an engine that the test body fetches, so the test runs once per engine row.
    void figuresAgreeWithListings_data() { TestDb::addEngineRows(); }
    void figuresAgreeWithListings();
    void emptyDatabase_data() { TestDb::addEngineRows(); }
    void emptyDatabase();
    void pdfExport();
};

void TestGraficos::figuresAgreeWithListings() {
    QFETCH(Engine, engine);
    Base b(engine);
    using P = QPair<int, Money>;

    // Each month is compared with the "E" listing from its 1st to its last day;
    // addMonths(1).addDays(-1) turns April 1st into April 30th.
    const QList<Graficos::Mes> meses = Graficos::depositos(b.db.conn(), Hoje);
    QCOMPARE(meses.size(), 12);
    QCOMPARE(meses.first().mes, QDate(2024, 4, 1));
    int total = 0;
    for (const Graficos::Mes& m : meses) {
        const P lista = b.listagem("E", m.mes, m.mes.addMonths(1).addDays(-1)).value(QString());
        QCOMPARE(P(m.qtdDeposito + m.qtdCustodia, m.deposito + m.custodia), lista);
        total += lista.first;
    }
    QCOMPARE(meses.first().deposito, Money::parse("1234,56").value());
    QCOMPARE(meses[10].qtdCustodia, 2); // February
    // April holds 1 (the 10 is left out), January 4, February 2, and March 1 (the 30 generated on
    // the 6th).
    QCOMPARE(total, 1 + 4 + 2 + 1);     // April, January, February, March

    const QDate de(2025, 3, 1);
    const auto lista = b.listagem("D", de, Hoje);
    const QList<Graficos::Motivo> motivos = Graficos::devolucoes(b.db.conn(), de, Hoje);
    QCOMPARE(motivos.size(), 2);
    P soma;
    for (const Graficos::Motivo& m : motivos) {
        QVERIFY(!m.descricao.isEmpty());
        // Each reason's figures must match that reason's key. The sum over reasons must also equal
        // the "" key, so a reason dropped from the chart would make the totals differ.
        QCOMPARE(P(m.quantidade, m.valor), lista.value(m.alinea));
        soma.first += m.quantidade;
        soma.second += m.valor;
    }
    QCOMPARE(soma, lista.value(QString()));
    QCOMPARE(soma.first, 3); // returned on the 1st, re-presented on the 2nd, and on the 20th

    // One entry per day from March 1st to the 20th, so dias[i] is March i+1.
    const QList<Graficos::Dia> dias = Graficos::capturas(b.db.conn(), de, Hoje);
    QCOMPARE(dias.size(), 20);
    int capturados = 0;
    for (const Graficos::Dia& d : dias) {
        QCOMPARE(P(d.naoGerados, d.valorNaoGerados),
                 b.listagem("C", d.dia, d.dia).value(QString()));
        capturados += d.capturados;
    }
    // March 3rd holds the lots of 100 and 250 and the 20th holds the 7. In total, 4 cheques were
    // captured in March (100, 250, 7 and 30); the 999 from February is left out.
    QCOMPARE(dias[2].naoGerados, 2);
    QCOMPARE(dias[19].naoGerados, 1);
    QCOMPARE(dias[4].capturados, 1); // generated since: captured, but no longer listed
    QCOMPARE(dias[4].naoGerados, 0);
    QCOMPARE(capturados, 4);
}

void TestGraficos::emptyDatabase() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    DialogScript script; // any dialog fails the test
    TfrmGraficos screen(&db.conn());
    // Today is fixed so that the period texts in the labels are known.
    screen.setHoje(Hoje);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QCOMPARE(
        widget<QLabel>(screen, "lblDepositos")->text(),
        "Período: 01/04/2024 a 31/03/2025\nNenhum cheque depositado ou custodiado no período.");
    widget<QTabWidget>(screen, "tabGraficos")->setCurrentIndex(1);
    QCOMPARE(widget<QLabel>(screen, "lblDevolucoes")->text(),
             "Período: 01/03/2025 a 20/03/2025\nNenhum cheque devolvido no período.");
    widget<QTabWidget>(screen, "tabGraficos")->setCurrentIndex(2);
    QCOMPARE(widget<QLabel>(screen, "lblCapturas")->text(),
             "Período: 01/03/2025 a 20/03/2025\nNenhum cheque capturado no período.");
    VERIFY_SCRIPT(script);
}

void TestGraficos::pdfExport() {
    // The PDF is read back only through pdftotext, so without it there is nothing to check.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Base b(Engine::SQLite);
    QTemporaryDir dir;
    const QString path = dir.filePath("devolucoes.pdf");
    DialogScript script;
    // The save dialog is answered with path, and any other dialog fails the test.
    script.save(path);
    TfrmGraficos screen(&b.db.conn());
    screen.setHoje(Hoje);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    widget<QTabWidget>(screen, "tabGraficos")->setCurrentIndex(1);
    QTest::mouseClick(widget<QPushButton>(screen, "btnExportarPdf"), Qt::LeftButton);
    VERIFY_SCRIPT(script);
    const QString t = pdfText(path).simplified();
    QVERIFY2(t.contains("Devoluções por alínea"), qPrintable(t));
    QVERIFY2(t.contains("Período: 01/03/2025 a 20/03/2025"), qPrintable(t));
    // From Base, reason 11 counts 70 + 80 = 150 and reason 12 counts 60, giving 3 cheques and R$
    // 210,00, the same as figuresAgreeWithListings.
    QVERIFY2(t.contains("11 – Cheque sem fundos - 1ª apresentação: 2 cheques, R$ 150,00"),
             qPrintable(t));
    QVERIFY2(t.contains("12 – Cheque sem fundos - 2ª apresentação: 1 cheque, R$ 60,00"),
             qPrintable(t));
    QVERIFY2(t.contains("Total: 3 cheques, R$ 210,00"), qPrintable(t));
}

QTEST_MAIN(TestGraficos)
#include "tst_graficos.moc"
