#include "TestDb.h"

#include "core/DireitosServidor.h"
#include "core/Schema.h"
#include "core/Sessao.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <cstdlib>

namespace {
QAtomicInt counter;

QString serverUri() {
    return qEnvironmentVariable("CAP_TEST_PG");
}

void adminExec(const QString& sql) {
    Connection admin(QStringLiteral("cap_test_admin"));
    admin.setConnectionString(serverUri());
    admin.open();
    admin.execute(sql);
}

// Creating and dropping a PostgreSQL database costs far more than a test case, so each test
// program keeps one, created at its first use and dropped when the program ends, and hands it
// emptied to one TestDb at a time; a second TestDb alive at the same time gets one of its own.
// It is dropped while the application still stands (a static's destructor would run after the
// statics the connection uses are gone).
struct SharedPgDatabase {
    QString name;
    bool inUse = false;
    static void drop();
};
SharedPgDatabase sharedPg;

void SharedPgDatabase::drop() {
    try {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(sharedPg.name));
    } catch (...) {
    }
}

QString newPgDatabase() {
    const QString name =
        QStringLiteral("cap_test_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    adminExec(QStringLiteral("CREATE DATABASE %1").arg(name));
    return name;
}
} // namespace

QString TestDb::pgUri(const QString& database) {
    QUrl url(serverUri());
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

TestDb::TestDb(Engine engine, bool withSchema) : m_engine(engine) {
    const QString tag = QStringLiteral("t%1").arg(counter.fetchAndAddRelaxed(1));
    if (engine == Engine::SQLite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_target = m_dir->filePath(QStringLiteral("cap.db"));
        // An empty file is an empty SQLite database; the program itself never creates one.
        QFile f(m_target);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(m_target));
        f.close();
    } else if (sharedPg.inUse) {
        m_pgName = newPgDatabase();
        m_target = pgUri(m_pgName);
    } else {
        if (sharedPg.name.isEmpty()) {
            sharedPg.name = newPgDatabase();
            if (QCoreApplication::instance())
                qAddPostRoutine(SharedPgDatabase::drop);
            else
                std::atexit(SharedPgDatabase::drop);
        }
        sharedPg.inUse = true;
        m_sharedPg = true;
        m_target = pgUri(sharedPg.name);
        // What an earlier test left: the connections it did not close (as dropping its database
        // would have ended them) and every object and row.
        adminExec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                 "WHERE datname = '%1' AND pid <> pg_backend_pid()")
                      .arg(sharedPg.name));
    }
    m_conn = std::make_unique<Connection>(QStringLiteral("cap_test_") + tag);
    m_conn->setConnectionString(m_target);
    m_conn->open();
    if (m_sharedPg) {
        m_conn->execute(QStringLiteral("DROP SCHEMA public CASCADE"));
        m_conn->execute(QStringLiteral("CREATE SCHEMA public"));
        // And the server's roles of its users and groups, which outlive the tables.
        for (const QVariantList& r :
             m_conn
                 ->select(QStringLiteral("SELECT rolname FROM pg_roles WHERE "
                                         "starts_with(rolname, ?) OR starts_with(rolname, ?)"),
                          {sharedPg.name + QLatin1Char('.'), sharedPg.name + QLatin1Char('_')})
                 .rows)
            m_conn->execute(QStringLiteral("DROP ROLE \"%1\"").arg(r.value(0).toString()));
    }
    if (withSchema) {
        Schema::create(*m_conn);
        // What the program does is logged as done by whoever logged in: the administrator.
        Sessao::define(
            {1, QStringLiteral("chefia"), QStringLiteral("Administrador"), Papel::Administrador});
    }
}

TestDb::~TestDb() {
    m_conn.reset();
    if (m_sharedPg)
        sharedPg.inUse = false;
    if (!m_pgName.isEmpty()) {
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        } catch (...) {
        }
    }
}

void TestDb::createSchemaOfVersion(int version) {
    if (m_engine == Engine::SQLite) {
        // The file that version made, in place of the empty one.
        m_conn->close();
        QFile::remove(m_target);
        if (!QFile::copy(QStringLiteral(CAP_TEST_FIXTURES "/esquema_v%1_sqlite.db").arg(version),
                         m_target) ||
            !QFile(m_target).setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            qFatal("cannot copy a database of version %d to %s", version, qPrintable(m_target));
        m_conn->open();
        return;
    }
    QFile f(QStringLiteral(CAP_TEST_FIXTURES "/esquema_v%1_postgresql.sql").arg(version));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    for (const QString& s : QString::fromUtf8(f.readAll()).split(QStringLiteral(";\n")))
        if (!s.trimmed().isEmpty())
            m_conn->execute(s);
}

std::unique_ptr<Connection> TestDb::connectAs(const QString& target, const QString& login,
                                              const QString& senha) {
    auto c = std::make_unique<Connection>(QStringLiteral("desk_") + login);
    c->setConnectionString(target);
    if (Connection::engineOf(target) == Engine::PostgreSQL)
        c->setCredentials(DireitosServidor::credenciais(target, login, senha));
    c->open();
    return c;
}

QList<Engine> TestDb::engines() {
    // A run that would drop every PostgreSQL case without a word is refused under CI.
    if (serverUri().isEmpty() && !qEnvironmentVariableIsEmpty("CI"))
        qFatal("CI is set but CAP_TEST_PG names no PostgreSQL server: the PostgreSQL cases "
               "would not run");
    QList<Engine> e{Engine::SQLite};
    if (!serverUri().isEmpty())
        e << Engine::PostgreSQL;
    return e;
}

QString TestDb::engineName(Engine e) {
    return e == Engine::PostgreSQL ? QStringLiteral("pg") : QStringLiteral("sqlite");
}

void TestDb::addEngineRows() {
    QTest::addColumn<Engine>("engine");
    for (Engine e : engines())
        QTest::newRow(qPrintable(engineName(e))) << e;
}
