// A server restarted or gone, a database file moved away, in the middle of a session: the
// action in progress fails with a Portuguese message and changes nothing half-way; the next
// one finds the database again by itself once it is back.
#include "OwnServer.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"

#include <QSignalSpy>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <csignal>
#include <functional>

namespace {

// What the operator reads: our own Portuguese, never the engine's English.
void checkMessage(const DbError& e) {
    const QString m = e.message();
    QVERIFY2(e.kind() == DbError::Kind::Lost || e.kind() == DbError::Kind::Unreachable ||
                 e.kind() == DbError::Kind::CannotOpen,
             qPrintable(m));
    for (const char* english : {"server closed", "connection to", "terminating", "unable",
                                "database file", "No such", "shutting down"})
        QVERIFY2(!m.contains(QLatin1String(english)), qPrintable(m));
}

QList<Engine> engines() {
    if (qEnvironmentVariableIsEmpty("CAP_TEST_PG"))
        return {Engine::SQLite};
    return {Engine::SQLite, Engine::PostgreSQL};
}

int rows(Connection& c) {
    return c.selectValue(QStringLiteral("select count(*) from t")).toInt();
}

} // namespace

class TestLostServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_server.reset(); }
    void init();
    void goneAndBack_data();
    void goneAndBack();
    void listWhileAway_data();
    void listWhileAway();

private:
    std::unique_ptr<OwnServer> m_server;
    QTemporaryDir m_dir;
    QString m_sqlite;
};

void TestLostServer::initTestCase() {
    if (!qEnvironmentVariableIsEmpty("CAP_TEST_PG")) {
        m_server = std::make_unique<OwnServer>();
        QVERIFY2(m_server->up(), "the test's own PostgreSQL server did not start");
    }
}

void TestLostServer::init() {
    m_sqlite = m_dir.filePath(QStringLiteral("cap%1.db").arg(QDateTime::currentMSecsSinceEpoch()));
    Connection::createSqliteFile(m_sqlite);
}

void TestLostServer::goneAndBack_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("when");
    for (Engine e : engines())
        for (const char* when : {"between two reads", "while away", "inside a transaction"})
            QTest::addRow("%s %s", e == Engine::SQLite ? "SQLite" : "PostgreSQL", when)
                << e << QString(when);
    if (engines().contains(Engine::PostgreSQL))
        QTest::newRow("PostgreSQL not answering") << Engine::PostgreSQL << QString("not answering");
}

void TestLostServer::goneAndBack() {
    QFETCH(Engine, engine);
    QFETCH(QString, when);
    const bool pg = engine == Engine::PostgreSQL;
    Connection c(QStringLiteral("tst_lost"));
    c.setConnectionString(pg ? m_server->uri() : m_sqlite);
    c.open();
    c.execute(QStringLiteral("drop table if exists t"));
    c.execute(QStringLiteral("create table t (n integer)"));
    c.execute(QStringLiteral("insert into t (n) values (1)"));

    const QString aside = m_sqlite + QStringLiteral(".fora");
    auto goAway = [&] { return pg ? m_server->pause() : QFile::rename(m_sqlite, aside); };
    auto comeBack = [&] { return pg ? m_server->resume() : QFile::rename(aside, m_sqlite); };
    auto fails = [&](const std::function<void()>& action) {
        try {
            action();
        } catch (const DbError& e) {
            checkMessage(e);
            return true;
        }
        return false;
    };

    if (when == "between two reads") {
        // Back before the operator's next action: it simply works.
        QVERIFY(goAway());
        QVERIFY(comeBack());
        QCOMPARE(rows(c), 1);
    } else if (when == "while away") {
        QVERIFY(goAway());
        QVERIFY(fails([&] { rows(c); }));
        QVERIFY(fails([&] { c.execute(QStringLiteral("insert into t (n) values (2)")); }));
        QVERIFY(fails([&] { c.beginTransaction(); }));
        QVERIFY(!c.inTransaction());
        QVERIFY(comeBack());
        QCOMPARE(rows(c), 1);
    } else if (when == "not answering") {
        // The server's process of this connection stops, its machine still acknowledging
        // every packet, as a hung server does: the statement is given up within its bound,
        // and the transaction it was part of is over.
        constexpr int Timeout = 500;
        c.setStatementTimeout(Timeout);
        const auto backend =
            pid_t(c.selectValue(QStringLiteral("select pg_backend_pid()")).toInt());
        c.beginTransaction();
        c.execute(QStringLiteral("insert into t (n) values (2)"));
        QCOMPARE(kill(backend, SIGSTOP), 0);
        QElapsedTimer waited;
        waited.start();
        const bool failed =
            fails([&] { c.execute(QStringLiteral("insert into t (n) values (3)")); });
        const qint64 ms = waited.elapsed();
        kill(backend, SIGCONT);
        QVERIFY(failed);
        // Its bound is the statement's time and 1 s for the answer; 1 s more for a busy machine.
        QVERIFY2(ms >= Timeout && ms < Timeout + 1000 + 1000, qPrintable(QString::number(ms)));
        QVERIFY(fails([&] { c.commit(); }));
        QVERIFY(!c.inTransaction());
        QCOMPARE(rows(c), 1);
    } else {
        c.beginTransaction();
        c.execute(QStringLiteral("insert into t (n) values (2)"));
        QVERIFY(goAway());
        QVERIFY(fails([&] { c.commit(); }));
        QVERIFY(!c.inTransaction());
        QVERIFY(comeBack());
        QCOMPARE(rows(c), 1); // nothing of the cut transaction stayed
    }
    // And the connection goes on as before.
    c.beginTransaction();
    c.execute(QStringLiteral("insert into t (n) values (3)"));
    c.commit();
    QCOMPARE(rows(c), 2);
}

void TestLostServer::listWhileAway_data() {
    QTest::addColumn<Engine>("engine");
    for (Engine e : engines())
        QTest::newRow(e == Engine::SQLite ? "SQLite" : "PostgreSQL") << e;
}

// A long list read a block at a time, with the server gone: the block past the rows held fails
// once, the grid's own reading says nothing, and no block is tried again (a server out of reach
// would hold every scroll for its timeout) until the list moves to an end or opens again.
void TestLostServer::listWhileAway() {
    QFETCH(Engine, engine);
    const bool pg = engine == Engine::PostgreSQL;
    Connection c(QStringLiteral("tst_lost_list"));
    c.setConnectionString(pg ? m_server->uri() : m_sqlite);
    c.open();
    c.execute(QStringLiteral("drop table if exists t"));
    c.execute(QStringLiteral("create table t (n integer, nome varchar(10))"));
    for (int i = 1; i <= 400; ++i)
        c.execute(QStringLiteral("insert into t (n, nome) values (?, ?)"),
                  {i, QStringLiteral("nome %1").arg(i)});
    Dataset lista(&c);
    lista.setPaged(QStringLiteral("select n, nome from t where 1 = 1%1"),
                   {{QStringLiteral("n"), QStringLiteral("n")}});
    lista.open();
    DatasetModel grade(&lista);

    const QString aside = m_sqlite + QStringLiteral(".fora");
    QVERIFY(pg ? m_server->pause() : QFile::rename(m_sqlite, aside));
    QVERIFY(grade.canFetchMore({}));
    QSignalSpy told(&grade, &DatasetModel::blockReadFailed);
    grade.fetchMore({});
    QCOMPARE(told.size(), 1);
    QVERIFY(!told.first().first().toString().isEmpty());
    QCOMPARE(grade.rowCount(), 100);
    QVERIFY(!grade.canFetchMore({}));
    QCOMPARE(lista.valueAt(99, QStringLiteral("nome")).toString(), QStringLiteral("nome 100"));
    QVERIFY(pg ? m_server->resume() : QFile::rename(aside, m_sqlite));
    QCOMPARE(lista.fetchAfter(), 0);
    lista.last();
    QCOMPARE(lista.asString(QStringLiteral("nome")), QStringLiteral("nome 400"));
    lista.open();
    grade.fetchMore({});
    QCOMPARE(grade.rowCount(), 200);
}

QTEST_GUILESS_MAIN(TestLostServer)
#include "tst_lostserver.moc"
