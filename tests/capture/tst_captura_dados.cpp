// The capture data: cheques follow the lot, lot numbering, totals, and two copies at once.
#include "TestDb.h"
#include "capture/udtmCapturaCheque.h"
#include "core/Acesso.h"

#include <QScopeGuard>
#include <QTest>
#include <QThread>

namespace {

int novoAssociado(Connection& c) {
    return c
        .insertReturning("INSERT INTO associado (idt_tpo_associado, nom_associado) "
                         "VALUES ('F', 'Ana') RETURNING cod_associado",
                         {})
        .toInt();
}

void novoLote(TdtmCapturaCheque& dtm, int codAssociado) {
    dtm.qryLoteCheque().insert();
    dtm.qryLoteCheque().setValue("cod_associado", codAssociado);
    dtm.salvaLote();
}

// A valid line for a cheque number: the check digits computed.
LinhaCheque linha(int numero, int conta = 123456) {
    LinhaCheque l;
    l.banco = "001";
    l.agencia = "2345";
    l.compe = "018";
    l.numCheque = QString("%1").arg(numero, 6, 10, QChar('0'));
    l.tipificacao = "5";
    l.conta = QString("%1").arg(conta, 10, 10, QChar('0'));
    l.dv1 = QString::number(CalculaDVModulo10(l.banco + l.agencia));
    l.dv2 = QString::number(CalculaDVModulo10(l.compe + l.numCheque + l.tipificacao));
    l.dv3 = QString::number(CalculaDVModulo10(l.conta));
    return l;
}

} // namespace

class TestCapturaDados : public QObject {
    Q_OBJECT
private slots:
    void numbering_data();
    void numbering();
    void chequesFollowLot();
    void duplicateRefusedAndTotals_data();
    void duplicateRefusedAndTotals();
    void twoCopiesAtOnce_data() { TestDb::addEngineRows(); }
    void twoCopiesAtOnce();
};

void TestCapturaDados::numbering_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("next");
    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e);
        QTest::newRow(qPrintable(n + ": first lot")) << e << QStringList() << "1";
        QTest::newRow(qPrintable(n + ": numeric maximum"))
            << e << QStringList{"1", "2", "10"} << "11";
        QTest::newRow(qPrintable(n + ": above 32768")) << e << QStringList{"32768", "9"} << "32769";
        QTest::newRow(qPrintable(n + ": large")) << e << QStringList{"2147483647"} << "2147483648";
    }
}

void TestCapturaDados::numbering() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, existing);
    QFETCH(QString, next);
    TestDb db(engine);
    const int a = novoAssociado(db.conn());
    for (const QString& n : existing)
        db.conn().execute("INSERT INTO lote_cheque (cod_associado, num_lote, dat_lote) "
                          "VALUES (?, ?, ?)",
                          {a, n, QDateTime(QDate(2020, 1, 1), QTime(8, 0))});
    TdtmCapturaCheque dtm(&db.conn());
    dtm.qryLoteCheque().open();
    dtm.qryLoteCheque().insert();
    QCOMPARE(dtm.qryLoteCheque().asString("idt_dep_custodia"), QString("D"));
    QCOMPARE(dtm.qryLoteCheque().asBoolean("ind_gerado"), false);
    QCOMPARE(dtm.qryLoteCheque().asDateTime("dat_lote").date(), QDate::currentDate());
    QVERIFY(dtm.qryCheque().isOpen() && dtm.qryCheque().isEmpty());
    dtm.qryLoteCheque().setValue("cod_associado", a);
    dtm.salvaLote();
    QCOMPARE(dtm.qryLoteCheque().state(), Dataset::State::Browse);
    QCOMPARE(dtm.qryLoteCheque().asString("num_lote"), next);
    QCOMPARE(db.conn()
                 .selectValue("SELECT count(*) FROM lote_cheque WHERE num_lote = ?", {next})
                 .toInt(),
             1);
}

void TestCapturaDados::chequesFollowLot() {
    TestDb db(Engine::SQLite);
    const int a = novoAssociado(db.conn());
    TdtmCapturaCheque dtm(&db.conn());
    dtm.qryLoteCheque().open();
    novoLote(dtm, a);
    QVERIFY(dtm.gravaCheque(linha(3), Money::fromCents(100)));
    QVERIFY(dtm.gravaCheque(linha(1), Money::fromCents(200)));
    QVERIFY(dtm.gravaCheque(linha(2), Money::fromCents(300)));
    novoLote(dtm, a);
    QVERIFY(dtm.qryCheque().isEmpty());
    QVERIFY(dtm.gravaCheque(linha(9), Money::fromCents(900)));
    // A new lot is inserted at the cursor, so lot 2 stands before lot 1 until the list reopens.
    dtm.qryLoteCheque().first();
    QCOMPARE(dtm.qryLoteCheque().asString("num_lote"), QString("2"));
    QCOMPARE(dtm.qryCheque().recordCount(), 1);
    dtm.qryLoteCheque().open();
    QCOMPARE(dtm.qryLoteCheque().asString("num_lote"), QString("1"));
    // In the order of capture.
    QStringList numeros;
    for (dtm.qryCheque().first(); !dtm.qryCheque().eof(); dtm.qryCheque().next())
        numeros << dtm.qryCheque().asString("num_cheque");
    QCOMPARE(numeros, QStringList({"000003", "000001", "000002"}));
}

void TestCapturaDados::duplicateRefusedAndTotals_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("operador");
    for (Engine e : TestDb::engines())
        QTest::newRow(qPrintable(TestDb::engineName(e))) << e << false;
    // On the server the capture runs with the desk's own role: an operator's rights and the
    // triggers' rules hold for it, and its entries name the operator.
    if (TestDb::engines().contains(Engine::PostgreSQL))
        QTest::newRow("pg: an operator's role") << Engine::PostgreSQL << true;
}

void TestCapturaDados::duplicateRefusedAndTotals() {
    QFETCH(Engine, engine);
    QFETCH(bool, operador);
    TestDb db(engine);
    const int a = novoAssociado(db.conn());
    Connection* cnx = &db.conn();
    std::unique_ptr<Connection> daMesa;
    int usuario = 1;
    if (operador) {
        usuario = db.conn()
                      .insertReturning("INSERT INTO usuario (nom_login, nom_usuario, idt_papel, "
                                       "dsc_senha) VALUES ('oper', 'Oper', 'operador', ?) "
                                       "RETURNING cod_usuario",
                                       {Acesso::senhaParaGravar(db.conn(), "Senha-da-mesa-1")})
                      .toInt();
        daMesa = TestDb::connectAs(db.target(), "oper", "Senha-da-mesa-1");
        cnx = daMesa.get();
    }
    const Sessao::Usuario antes = Sessao::atual();
    Sessao::define({usuario, "oper", "Oper", operador ? Papel::Operador : Papel::Administrador});
    const auto volta = qScopeGuard([&] { Sessao::define(antes); });
    TdtmCapturaCheque dtm(cnx);
    dtm.qryLoteCheque().open();
    novoLote(dtm, a);
    const int lote1 = dtm.qryLoteCheque().asInteger("cod_lote");
    QCOMPARE(dtm.totaisLote(lote1).quantidade, 0);
    QCOMPARE(dtm.totaisLote(lote1).total, Money());
    QVERIFY(dtm.gravaCheque(linha(1), *Money::parse("100,00")));
    QVERIFY(dtm.gravaCheque(linha(2), *Money::parse("50,50")));
    QVERIFY(!dtm.gravaCheque(linha(1), *Money::parse("7,00")));
    QCOMPARE(dtm.qryCheque().state(), Dataset::State::Browse);
    QCOMPARE(dtm.qryCheque().recordCount(), 2);
    // The row shown is the row stored, with its key.
    dtm.qryCheque().last();
    QCOMPARE(dtm.qryCheque().asInteger("cod_cheque"),
             db.conn().selectValue("SELECT max(cod_cheque) FROM cheque").toInt());
    QCOMPARE(dtm.qryCheque().asMoney("vlr_cheque"), *Money::parse("50,50"));
    // The same line in another lot is the same cheque.
    novoLote(dtm, a);
    QVERIFY(!dtm.gravaCheque(linha(2), *Money::parse("50,50")));
    // A capture waits for the database at most this often: on PostgreSQL it is one call of the
    // server's function, committed by itself; SQLite runs 6 statements (the audit entry reads
    // the chain's last link first).
    const quint64 viagens = cnx->roundTrips();
    QVERIFY(dtm.gravaCheque(linha(3), *Money::parse("1,00")));
    QCOMPARE(cnx->roundTrips() - viagens, quint64(engine == Engine::PostgreSQL ? 1 : 6));
    // In a sent lot even a duplicate is refused as sent, and a new cheque too.
    db.conn().execute("UPDATE lote_cheque SET ind_gerado = ? WHERE cod_lote = ?",
                      {true, dtm.qryLoteCheque().asInteger("cod_lote")});
    for (int numero : {3, 4}) {
        try {
            dtm.gravaCheque(linha(numero), *Money::parse("1,00"));
            QFAIL("captured into a sent lot");
        } catch (const ChequeEmLoteEnviado& x) {
            QVERIFY2(x.message().contains("já foi enviado"), qPrintable(x.message()));
        }
    }
    QCOMPARE(dtm.qryCheque().recordCount(), 1);
    QCOMPARE(dtm.qryCheque().state(), Dataset::State::Browse);
    QCOMPARE(dtm.totaisLote(lote1).total.formatTotal(), QString("R$ 150,50"));
    QCOMPARE(dtm.totaisLote(lote1).quantidade, 2);
    QCOMPARE(db.conn().selectValue("SELECT count(*) FROM cheque").toInt(), 3);
    // One entry per cheque stored, by the user of the session, with the lot, the cheque, its
    // line and value; none for a refusal, and nothing the server took for a change made outside
    // the program.
    QStringList entradas;
    for (const QVariantList& r :
         db.conn()
             .select("SELECT cod_usuario, num_lote, dsc_objeto, dsc_detalhe FROM auditoria "
                     "WHERE idt_acao <> 'lote_gravado' ORDER BY cod_auditoria")
             .rows)
        entradas << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}
                        .join(" | ");
    const auto entrada = [usuario](const char* lote, int numero, const char* valor) {
        return QString("%1 | %2 | Cheque %3 | Linha CMC-7 %4, valor R$ %5")
            .arg(usuario)
            .arg(lote, linha(numero).numCheque, linha(numero).formatted(), valor);
    };
    QCOMPARE(entradas, (QStringList{entrada("1", 1, "100,00"), entrada("1", 2, "50,50"),
                                    entrada("2", 3, "1,00")}));
    QVERIFY(!dtm.loteEnviado(lote1));
    db.conn().execute("UPDATE lote_cheque SET ind_gerado = ? WHERE cod_lote = ?", {true, lote1});
    QVERIFY(dtm.loteEnviado(lote1));
}

void TestCapturaDados::twoCopiesAtOnce() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    const int a = novoAssociado(db.conn());
    constexpr int Lotes = 15, Cheques = 4;
    // Each copy saves lots and captures cheques; both try the same lines, so each line is
    // stored once, by whichever copy came first.
    auto copia = [&](int id, QStringList* erros) {
        try {
            Connection c(QString("copia%1").arg(id));
            c.setConnectionString(db.target());
            c.open();
            TdtmCapturaCheque dtm(&c);
            dtm.qryLoteCheque().open();
            for (int i = 0; i < Lotes; ++i) {
                novoLote(dtm, a);
                for (int k = 0; k < Cheques; ++k)
                    dtm.gravaCheque(linha(i * Cheques + k), Money::fromCents(100));
            }
        } catch (const std::exception& e) {
            *erros << QString::fromUtf8(e.what());
        }
    };
    QStringList erros1, erros2;
    QThread* t1 = QThread::create(copia, 1, &erros1);
    QThread* t2 = QThread::create(copia, 2, &erros2);
    t1->start();
    t2->start();
    QVERIFY(t1->wait(120000) && t2->wait(120000));
    delete t1;
    delete t2;
    QCOMPARE(erros1 + erros2, QStringList());
    Connection& c = db.conn();
    QCOMPARE(c.selectValue("SELECT count(*) FROM lote_cheque").toInt(), 2 * Lotes);
    QCOMPARE(c.selectValue("SELECT count(DISTINCT num_lote) FROM lote_cheque").toInt(), 2 * Lotes);
    QCOMPARE(c.selectValue("SELECT max(CAST(num_lote AS INTEGER)) FROM lote_cheque").toInt(),
             2 * Lotes);
    QCOMPARE(c.selectValue("SELECT count(*) FROM cheque").toInt(), Lotes * Cheques);
}

QTEST_GUILESS_MAIN(TestCapturaDados)
#include "tst_captura_dados.moc"
