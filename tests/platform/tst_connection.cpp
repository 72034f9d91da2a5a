// Opening databases, statement results, parameters, the one level of transaction, another copy
// holding the database, and the texts the operator reads when the engine refuses.
#include "TestDb.h"
#include "platform/data/CodeLists.h"
#include "platform/data/Connection.h"
#include "platform/data/Money.h"
#include "platform/data/PgAddress.h"
#include "platform/data/TransactionGuard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <optional>
#include <unistd.h>

namespace {

const QString Busy = QStringLiteral(
    "O banco de dados está ocupado por outro usuário. Tente novamente em alguns instantes.");

// The engines' own English, which must never be all the operator reads.
const char* const EngineWords[] = {
    "database is locked", "unable to open", "file is not a database", "readonly database",
    "Connection refused", "does not exist", "could not connect",      "duplicate key",
    "constraint failed",  "lock timeout",   "canceling statement"};

bool speaksEnglish(const QString& message) {
    for (const char* w : EngineWords)
        if (message.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

// File permissions mean nothing to root: the test takes an ordinary user's place while it opens.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (geteuid() == 0)
            m_changed = seteuid(65534) == 0;
    }
    ~AsOrdinaryUser() {
        if (m_changed && seteuid(0) != 0)
            qFatal("cannot take back the root user");
    }

private:
    bool m_changed = false;
};

// R$ 999.999.999,99, the largest amount a box accepts, in ten-thousandths.
constexpr qint64 LargestAmount = 99'999'999'999LL * 100;

} // namespace

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void openFailures_data();
    void openFailures();
    void addressForms_data();
    void addressForms();
    void writeAheadLog();
    void emptySelectAggregates();
    void exactSums_data() { TestDb::addEngineRows(); }
    void exactSums();
    void rejectedStatementAppliesNothing();
    void parameters_data();
    void parameters();
    void codeLists_data();
    void codeLists();
    void transactions_data() { TestDb::addEngineRows(); }
    void transactions();
    void repeatedStatements();
    void refusalKinds_data();
    void refusalKinds();
    void engineTexts_data();
    void engineTexts();
    void anotherCopyHoldsTheLock_data();
    void anotherCopyHoldsTheLock();
    void undoAtRollback_data();
    void undoAtRollback();
};

void TestConnection::openFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("errorKind");
    QTest::addColumn<QString>("text"); // the start of the message
    const QString cannotOpen = "Não foi possível abrir o arquivo do banco de dados. Arquivo: ";
    QTest::newRow("missing file") << "missing" << int(DbError::Kind::CannotOpen) << cannotOpen;
    QTest::newRow("not a database")
        << "garbage" << int(DbError::Kind::NotADatabase)
        << "O arquivo não é um banco de dados do sistema ou está danificado. Arquivo: ";
    QTest::newRow("folder") << "folder" << int(DbError::Kind::CannotOpen) << cannotOpen;
    // Told as a permission problem of this account (an ordinary user's, below).
    QTest::newRow("read-only file") << "readonly" << int(DbError::Kind::ReadOnly)
                                    << "Sem permissão: o usuário nobody não pode ler e gravar o "
                                       "arquivo /";
    QTest::newRow("file of another account")
        << "private" << int(DbError::Kind::CannotOpen)
        << "Sem permissão: o usuário nobody não pode ler e gravar o arquivo /";
    QTest::newRow("folder closed to the -wal and -shm files")
        << "walfolder" << int(DbError::Kind::ReadOnly)
        << "Sem permissão: o usuário nobody não pode criar arquivos na pasta /";
    // The wrong part of an address is named, and the password never repeated (libpq's own
    // texts quote the whole address).
    const QString invalid = "Endereço PostgreSQL inválido: ";
    const auto address = [&](const char* tag, const char* target, const QString& text) {
        QTest::newRow(tag) << target << int(DbError::Kind::Other) << invalid + text;
    };
    address("postgres password with a bare @", "postgresql://cap:seg@redo@127.0.0.1:5432/cap",
            "o usuário ou a senha contém o caractere @, que no endereço se escreve %40 (e o "
            "próprio %, %25).");
    address("postgres password with a bare /", "postgresql://cap:seg/redo@127.0.0.1/cap",
            "o usuário ou a senha contém o caractere /, que no endereço se escreve %2F");
    address("postgres password with a bare %", "postgres://cap:segredo%@127.0.0.1/cap",
            "o usuário ou a senha contém um % que não é o começo de um caractere codificado");
    address("postgres port not a number", "postgresql://cap@127.0.0.1:cinco/cap",
            "a porta \"cinco\" não é um número de porta.");
    address("postgres second port not a number", "host=h1,h2 port=5432,cinco dbname=cap",
            "a porta \"cinco\" não é um número de porta.");
    address("postgres ports not pairing with servers",
            "postgresql://cap@h1,h2,h3/cap?port=5432,5433",
            "o endereço dá 3 servidores e 2 portas: dê uma porta para cada servidor, ou uma só "
            "para todos.");
    address("postgres unknown option in a URI",
            "postgresql://cap:segredo@127.0.0.1/cap?sslmod=require",
            "\"sslmod\" não é uma opção de conexão do PostgreSQL.");
    address("postgres unknown key", "hots=127.0.0.1 password=segredo dbname=cap",
            "\"hots\" não é uma opção de conexão do PostgreSQL.");
    address("postgres option without a value", "postgresql://cap:segredo@h/cap?sslmode",
            "cada opção depois do \"?\" se escreve chave=valor");
    address("postgres key without =", "host=h password=seg redo dbname=cap",
            "cada opção se escreve chave=valor, separadas por espaços");
    address("postgres quote left open", "host=h password='segredo dbname=cap",
            "falta a aspa simples que fecha um valor.");
    address("postgres IPv6 without ]", "postgresql://cap:segredo@[::1:5432/cap",
            "falta o \"]\" que fecha o endereço IPv6");
    address("postgres IPv6 empty", "postgresql://cap:segredo@[]:5432/cap",
            "o endereço IPv6 entre [ ] está vazio.");
    address("postgres stray character after the server", "postgresql://cap@[::1]x/cap",
            "o caractere \"x\" depois do servidor não é esperado");
    address("postgres bare % after the server", "postgresql://cap:segredo@h/c%zp",
            "o endereço contém um % que não é o começo de um caractere codificado");
    address("postgres option of a wrong value",
            "postgresql://cap:segredo@127.0.0.1:1/cap?sslmode=talvez",
            "o valor \"talvez\" não serve para a opção sslmode.");
    address("postgres standby asked for",
            "postgresql://cap@h1,h2/cap?target_session_attrs=prefer-standby",
            "target_session_attrs=prefer-standby pede um servidor que só lê, e o sistema grava; "
            "escreva target_session_attrs=read-write ou retire a opção.");
    QTest::newRow("no server on that port")
        << "postgresql://cap@127.0.0.1:1/x" << int(DbError::Kind::Unreachable)
        << "Não foi possível conectar ao servidor do banco de dados. Verifique o endereço no "
           "config.ini e se o servidor está em funcionamento. Servidor: 127.0.0.1:1/x";
    QTest::newRow("no server on either port")
        << "host=127.0.0.1,::1 port=1,2 dbname=x" << int(DbError::Kind::Unreachable)
        << "Não foi possível conectar ao servidor do banco de dados. Verifique o endereço no "
           "config.ini e se o servidor está em funcionamento. Servidor: 127.0.0.1:1, [::1]:2/x";
    if (!TestDb::engines().contains(Engine::PostgreSQL))
        return;
    QTest::newRow("no such database on the server")
        << "pgmissing" << int(DbError::Kind::Unreachable)
        << "O banco de dados informado não existe no servidor. Servidor: ";
}

void TestConnection::openFailures() {
    QFETCH(QString, kind);
    QFETCH(int, errorKind);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QString target = dir.filePath("x.db");
    if (kind == "garbage") {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    } else if (kind == "folder") {
        target = dir.path();
    } else if (kind == "readonly" || kind == "private" || kind == "walfolder") {
        Connection::createSqliteFile(target);
        if (kind == "walfolder") {
            Connection wal("wal");
            wal.setConnectionString(target);
            wal.open();
        }
        const auto read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        const auto enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(dir.path(), read | enter | QFile::WriteOwner));
        if (kind == "readonly")
            QVERIFY(QFile::setPermissions(target, read));
        if (kind == "private")
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        if (kind == "walfolder")
            QVERIFY(QFile::setPermissions(target, read | write));
    } else if (Connection::engineOf(kind) == Engine::PostgreSQL) {
        target = kind;
    } else if (kind == "pgmissing") {
        target = TestDb::pgUri("cap_no_such_database");
    }
    Connection c("t");
    c.setConnectionString(target);
    try {
        std::optional<AsOrdinaryUser> user;
        if (kind == "readonly" || kind == "private" || kind == "walfolder")
            user.emplace();
        c.open();
        QFAIL("opened");
    } catch (const DbError& e) {
        QVERIFY2(int(e.kind()) == errorKind, qPrintable(e.message() + " / " + e.engineText()));
        QCOMPARE(e.message().left(text.size()), text);
        QVERIFY2(!speaksEnglish(e.message()), qPrintable(e.message()));
        QVERIFY2(!e.message().contains("segredo") && !e.message().contains("redo@"),
                 qPrintable(e.message()));
    }
    QVERIFY(!c.isOpen());
    if (kind == "missing")
        QVERIFY(!QFile::exists(target)); // never a new empty database
}

void TestConnection::addressForms_data() {
    QTest::addColumn<QString>("address"); // @h@ the server's host, @p@ its port, @d@ the database,
                                          // @s@ its socket folder, percent-encoded in a URI
    QTest::addColumn<QString>("servers"); // as the operator reads them
    QTest::newRow("URI") << "postgresql://cap@@h@:@p@/@d@"
                         << "@h@:@p@/@d@";
    QTest::newRow("postgres:// scheme") << "postgres://cap@@h@:@p@/@d@"
                                        << "@h@:@p@/@d@";
    QTest::newRow("URI, several servers: the first one down")
        << "postgresql://cap@@h@:1,@h@:@p@/@d@?target_session_attrs=read-write"
        << "@h@:1, @h@:@p@/@d@";
    QTest::newRow("URI, servers as options") << "postgresql://cap@/@d@?host=@h@,@h@&port=1,@p@"
                                             << "@h@:1, @h@:@p@/@d@";
    QTest::newRow("URI, IPv6 server in brackets") << "postgresql://cap@[::1]:1,@h@:@p@/@d@"
                                                  << "[::1]:1, @h@:@p@/@d@";
    QTest::newRow("URI, socket folder percent-encoded") << "postgresql://cap@@s@:@p@/@d@"
                                                        << "@s@:@p@/@d@";
    QTest::newRow("URI, no server: the PGHOST of the environment") << "postgresql://cap@:@p@/@d@"
                                                                   << "(local):@p@/@d@";
    QTest::newRow("URI, options") << "postgresql://cap@@h@:@p@/@d@?sslmode=prefer&"
                                     "connect_timeout=2&application_name=mesa%201"
                                  << "@h@:@p@/@d@";
    QTest::newRow("URI, password with # and ? as written") << "postgresql://cap:12#3?4@@h@:@p@/@d@"
                                                           << "@h@:@p@/@d@";
    QTest::newRow("URI, any server asked for: one that writes taken")
        << "postgresql://cap@@h@:@p@/@d@?target_session_attrs=any"
        << "@h@:@p@/@d@";
    QTest::newRow("key=value") << "host=@h@ port=@p@ dbname=@d@ user=cap"
                               << "@h@:@p@/@d@";
    QTest::newRow("key=value, several servers, quoted values")
        << "host = '@h@,@h@' port=1,@p@ dbname='@d@' user=cap application_name='mesa 1'"
        << "@h@:1, @h@:@p@/@d@";
    QTest::newRow("key=value, socket folder") << "host=@s@ port=@p@ dbname=@d@ user=cap"
                                              << "@s@:@p@/@d@";
}

// Every form of address libpq reads reaches the server (a form the program took for a file, or
// cut at a comma, never would), names its servers for the operator, and stays as written when a
// config.ini gives it.
void TestConnection::addressForms() {
    QFETCH(QString, address);
    QFETCH(QString, servers);
    if (!TestDb::engines().contains(Engine::PostgreSQL))
        QSKIP("no PostgreSQL server (CAP_TEST_PG) in this run");
    TestDb db(Engine::PostgreSQL, false);
    const QUrl url(db.target());
    const QString socket =
        db.conn().selectValue("SHOW unix_socket_directories").toString().section(',', 0, 0);
    const QString inUri = address.startsWith("postgres") ? QUrl::toPercentEncoding(socket) : socket;
    const auto fill = [&](QString text, const QString& s) {
        return text.replace("@h@", url.host())
            .replace("@p@", QString::number(url.port()))
            .replace("@d@", url.path().mid(1))
            .replace("@s@", s);
    };
    const QString target = fill(address, inUri);
    qputenv("PGHOST", url.host().toUtf8());
    Connection c("t");
    c.setConnectionString(target);
    c.open();
    qunsetenv("PGHOST");
    QCOMPARE(c.selectValue("SELECT current_database()").toString(), url.path().mid(1));
    QCOMPARE(PgAddress::servers(target), fill(servers, socket));
    QCOMPARE(Connection::targetIn(target, "/opt/capcheque"), target);
}

void TestConnection::writeAheadLog() {
    // The mode is kept in the file, and a reader in the middle of a read never holds up a
    // writer's commit.
    TestDb db(Engine::SQLite, false);
    QCOMPARE(db.conn().selectValue("PRAGMA journal_mode").toString(), QString("wal"));
    db.conn().execute("CREATE TABLE n (v INTEGER)");
    Connection reader("reader");
    reader.setConnectionString(db.target());
    reader.open();
    reader.execute("BEGIN");
    QCOMPARE(reader.selectValue("SELECT count(*) FROM n").toInt(), 0);
    db.conn().setBusyTimeout(200);
    {
        TransactionGuard tx(db.conn());
        db.conn().execute("INSERT INTO n (v) VALUES (1)");
        tx.commit();
    }
    QCOMPARE(reader.selectValue("SELECT count(*) FROM n").toInt(), 0); // its snapshot
    reader.execute("COMMIT");
    QCOMPARE(reader.selectValue("SELECT count(*) FROM n").toInt(), 1);
}

void TestConnection::emptySelectAggregates() {
    for (Engine e : TestDb::engines()) {
        TestDb db(e, false);
        db.conn().execute("CREATE TABLE n (v BIGINT)");
        const ResultSet rs = db.conn().select("SELECT sum(v), max(v), count(*) FROM n");
        QCOMPARE(rs.rows.size(), 1);
        QVERIFY(rs.rows[0][0].isNull());
        QVERIFY(rs.rows[0][1].isNull());
        QCOMPARE(rs.rows[0][2].toInt(), 0);
        QVERIFY(db.conn().selectValue("SELECT v FROM n").isNull());
        QVERIFY_THROWS_EXCEPTION(DbError, db.conn().selectValue("SELECT v FROM n", {}, 1));
    }
}

void TestConnection::exactSums() {
    // PostgreSQL gives sum(bigint) as numeric: it reads as the exact whole number, and a sum
    // beyond what the program holds is an error, never 0 or a rounded amount.
    QFETCH(Engine, engine);
    TestDb db(engine, false);
    Connection& c = db.conn();
    c.execute("CREATE TABLE n (lote INTEGER, v BIGINT)");
    constexpr int Cheques = 1000;
    {
        TransactionGuard tx(c);
        for (int i = 0; i < Cheques; ++i)
            c.execute("INSERT INTO n (lote, v) VALUES (1, ?)",
                      {Money::fromUnits(LargestAmount).toVariant()});
        tx.commit();
    }
    const QVariant sum = c.selectValue("SELECT sum(v) FROM n WHERE lote = 1");
    QCOMPARE(sum.metaType().id(), int(QMetaType::LongLong));
    QCOMPARE(sum.toLongLong(), LargestAmount * Cheques);
    QCOMPARE(Money::fromVariant(sum).format(2), QString("999.999.999.990,00"));
    c.execute("INSERT INTO n (lote, v) VALUES (2, ?), (2, ?)",
              {std::numeric_limits<qint64>::max(), 1});
    QVERIFY_THROWS_EXCEPTION(DbError, c.selectValue("SELECT sum(v) FROM n WHERE lote = 2"));
}

void TestConnection::rejectedStatementAppliesNothing() {
    for (Engine e : TestDb::engines()) {
        TestDb db(e, false);
        db.conn().execute("CREATE TABLE n (v BIGINT NOT NULL UNIQUE)");
        db.conn().execute("INSERT INTO n (v) VALUES (1)");
        // One multi-row insert whose second row is refused: neither row stays.
        try {
            db.conn().execute("INSERT INTO n (v) VALUES (2), (1)");
            QFAIL("duplicate accepted");
        } catch (const DbError& err) {
            QCOMPARE(err.message(), QString("Registro já existente no banco de dados."));
        }
        QCOMPARE(db.conn().selectValue("SELECT count(*) FROM n").toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, db.conn().execute("SELEC nonsense"));
    }
}

void TestConnection::parameters_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("named");
    QTest::addColumn<QVariantList>("positional");
    QTest::addColumn<QString>("error"); // empty: accepted, and the row reads "1|2"
    const char* const NulRefused = "O texto informado contém um caractere nulo (código 0), que "
                                   "não pode ser gravado no banco de dados. Retire-o e tente "
                                   "novamente.";
    struct Case {
        const char* tag;
        const char* sql;
        QVariantMap named;
        QVariantList positional;
        const char* error;
    };
    const Case cases[] = {
        {"named", "SELECT a, b FROM p WHERE a = :pA AND b = :pB", {{"pA", 1}, {"pB", 2}}, {}, ""},
        {"named twice", "SELECT a, b FROM p WHERE a = :pA AND b > :pA", {{"pA", 1}}, {}, ""},
        {"positional", "SELECT a, b FROM p WHERE a = ? AND b = ?", {}, {1, 2}, ""},
        {"name the statement lacks",
         "SELECT a, b FROM p WHERE a = :pA",
         {{"pA", 1}, {"pCodLote", 2}},
         {},
         "Parâmetro :pCodLote não existe na instrução."},
        {"name left unbound",
         "SELECT a, b FROM p WHERE a = :pA AND b = :pB",
         {{"pA", 1}},
         {},
         "Parâmetro :pB sem valor."},
        {"too few values",
         "SELECT a, b FROM p WHERE a = ? AND b = ?",
         {},
         {1},
         "A instrução tem mais parâmetros \"?\" do que os 1 valores informados."},
        {"too many values",
         "SELECT a, b FROM p WHERE a = ?",
         {},
         {1, 2},
         "A instrução tem 1 parâmetros \"?\" e recebeu 2 valores."},
        {"text with a NUL",
         "SELECT a, b FROM p WHERE a = ? AND b = ?",
         {},
         {1, QString::fromUtf8("nul\0depois", 10)},
         NulRefused},
        // Placeholders in quotes and comments are text; a cast is no name.
        {"quotes and comments",
         "SELECT a, b FROM p WHERE a = ? /* AND b = ? */ AND b = ? AND ':pX ?' <> '' -- a = ?",
         {},
         {1, 2},
         ""},
        // Every statement of a text is checked before the first one runs.
        {"later statement's name left unbound",
         "DELETE FROM p; SELECT a, b FROM p WHERE a = :pA AND b = :pB",
         {{"pA", 1}},
         {},
         "Parâmetro :pB sem valor."},
        {"named text with a NUL",
         "SELECT a, b FROM p WHERE a = :pA AND b = :pB",
         {{"pA", 1}, {"pB", QString::fromUtf8("nul\0depois", 10)}},
         {},
         NulRefused},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.sql) << c.named << c.positional << QString::fromUtf8(c.error);
    // A kind of placeholder only SQLite reads, beside every value's own.
    QTest::newRow("sqlite: @name")
        << Engine::SQLite << QString("SELECT a, b FROM p WHERE a = ? AND b = @pB") << QVariantMap()
        << QVariantList{1} << QString("Parâmetro @pB sem valor.");
}

void TestConnection::parameters() {
    // A value that finds no place, or a place that gets no value, is an error: never NULL.
    QFETCH(Engine, engine);
    QFETCH(QString, sql);
    QFETCH(QVariantMap, named);
    QFETCH(QVariantList, positional);
    QFETCH(QString, error);
    TestDb db(engine, false);
    Connection& c = db.conn();
    c.execute("CREATE TABLE p (a INTEGER, b INTEGER)");
    c.execute("INSERT INTO p (a, b) VALUES (1, 2)");
    // Twice: the second time the statement's placeholders were read already.
    for (int vez = 0; vez < 2; ++vez) {
        try {
            const ResultSet rs = named.isEmpty() ? c.select(sql, positional) : c.select(sql, named);
            QVERIFY2(error.isEmpty(), "accepted");
            QCOMPARE(rs.rows.size(), 1);
            QCOMPARE(rs.rows[0][0].toString() + "|" + rs.rows[0][1].toString(), QString("1|2"));
        } catch (const DbError& e) {
            QCOMPARE(e.message(), error);
            QCOMPARE(c.selectValue("SELECT count(*) FROM p").toInt(), 1);
        }
    }
}

void TestConnection::codeLists_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("count");
    for (Engine e : TestDb::engines())
        for (int n : {0, CodeLists::PerStatement, CodeLists::PerStatement + 1, 1001})
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + QString::number(n))) << e << n;
}

// A list of codes of any length reaches every code once, each group with the values before it.
void TestConnection::codeLists() {
    QFETCH(Engine, engine);
    QFETCH(int, count);
    TestDb db(engine, false);
    Connection& c = db.conn();
    c.execute("CREATE TABLE k (id INTEGER, m INTEGER)");
    c.execute("WITH RECURSIVE s (x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 1002) "
              "INSERT INTO k (id, m) SELECT x, 0 FROM s");
    QList<int> codes;
    for (int i = 1; i <= count; ++i)
        codes << i;
    QCOMPARE(CodeLists::execute(c, "UPDATE k SET m = ? WHERE id IN (%1)", {7}, codes), count);
    const QList<QVariantList> rows =
        CodeLists::select(c, "SELECT id FROM k WHERE m = ? AND id IN (%1) ORDER BY id", {7}, codes);
    QCOMPARE(rows.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(rows.at(i).at(0).toInt(), i + 1);
    QCOMPARE(c.selectValue("SELECT count(*) FROM k WHERE m = 7").toInt(), count);
}

void TestConnection::transactions() {
    QFETCH(Engine, engine);
    TestDb db(engine, false);
    Connection& c = db.conn();
    c.execute("CREATE TABLE n (v BIGINT NOT NULL UNIQUE)");
    const auto count = [&] { return c.selectValue("SELECT count(*) FROM n").toInt(); };
    {
        TransactionGuard tx(c);
        c.execute("INSERT INTO n (v) VALUES (1)");
        QVERIFY_THROWS_EXCEPTION(DbError, c.beginTransaction()); // one level only
    }                                                            // not committed: rolled back
    QCOMPARE(count(), 0);
    {
        // A refused insert undoes only itself.
        TransactionGuard tx(c);
        c.execute("INSERT INTO n (v) VALUES (1)");
        QVERIFY_THROWS_EXCEPTION(DbError, c.execute("INSERT INTO n (v) VALUES (1)"));
        // A write is known by how it is run, whatever its text begins with.
        QVERIFY_THROWS_EXCEPTION(
            DbError, c.execute("WITH d (x) AS (VALUES (1)) INSERT INTO n (v) SELECT x FROM d"));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 c.writeReturning("/* again */ INSERT INTO n (v) VALUES (?) "
                                                  "RETURNING v",
                                                  {1}));
        c.execute("INSERT INTO n (v) VALUES (2)");
        tx.commit();
    }
    QCOMPARE(count(), 2);
    QVERIFY(!c.inTransaction());
    {
        // A savepoint undoes its whole group.
        TransactionGuard tx(c);
        c.execute("INSERT INTO n (v) VALUES (3)");
        {
            Connection::Savepoint sp(c);
            c.execute("INSERT INTO n (v) VALUES (4)");
            QVERIFY_THROWS_EXCEPTION(DbError, c.execute("INSERT INTO n (v) VALUES (1)"));
        }
        {
            Connection::Savepoint sp(c);
            c.execute("INSERT INTO n (v) VALUES (5)");
            sp.release();
        }
        tx.commit();
    }
    QCOMPARE(c.selectValue("SELECT sum(v) FROM n").toInt(), 1 + 2 + 3 + 5);
    {
        // Any other failure spoils the transaction on both engines: the commit says so and
        // nothing of it stays.
        TransactionGuard tx(c);
        c.execute("INSERT INTO n (v) VALUES (6)");
        QVERIFY_THROWS_EXCEPTION(DbError, c.select("SELECT nothing FROM n"));
        try {
            tx.commit();
            QFAIL("a spoiled transaction was committed");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QString("A transação foi desfeita porque uma operação foi "
                                          "recusada; nada foi gravado."));
        }
    }
    QVERIFY(!c.inTransaction());
    QCOMPARE(count(), 4);
}

void TestConnection::repeatedStatements() {
    // The same statement text runs again and again with other values (the engines keep it
    // prepared), also after a refusal, a rollback, a change of its table's columns, more other
    // texts than are kept, and after the connection was closed and opened again.
    for (Engine e : TestDb::engines()) {
        TestDb db(e, false);
        Connection& c = db.conn();
        c.execute("CREATE TABLE n (v BIGINT NOT NULL UNIQUE, t VARCHAR(5))");
        const QString ins = "INSERT INTO n (v, t) VALUES (?, ?)";
        const QString count = "SELECT count(*), max(t) FROM n WHERE v >= ?";
        const QString row = "SELECT * FROM n WHERE v = ?";
        for (int i = 1; i <= 5; ++i)
            c.execute(ins, {i, QString("t%1").arg(i)});
        QVERIFY_THROWS_EXCEPTION(DbError, c.execute(ins, {3, QString("x")}));
        c.execute(ins, {6, QVariant()});
        QCOMPARE(c.selectValue(count, {4}).toInt(), 3);
        QCOMPARE(c.selectValue(count, {2}, 1).toString(), QString("t5"));
        QCOMPARE(c.select(count, {7}).rows.first().at(0).toInt(), 0);
        {
            // First sent in a transaction that does not commit.
            TransactionGuard tx(c);
            QCOMPARE(c.select(row, {1}).rows.size(), 1);
        }
        QCOMPARE(c.select(row, {2}).rows.first().at(1).toString(), QString("t2"));
        // A text the engine refuses is refused each time, with the operator's text.
        for (int i = 0; i < 2; ++i)
            QVERIFY_THROWS_EXCEPTION(DbError, c.select("SELEC v FROM n WHERE v = ?", {1}));
        // The table's columns changed since the statement was kept: it sees the new ones.
        c.execute("ALTER TABLE n ADD COLUMN w INTEGER");
        QCOMPARE(c.select(row, {2}).columns.size(), 3);
        // More texts than either engine keeps, then the first ones again, also in a transaction.
        for (int i = 0; i < 70; ++i)
            QCOMPARE(c.selectValue(QString("SELECT v + %1 FROM n WHERE v = ?").arg(i), {1}).toInt(),
                     1 + i);
        {
            TransactionGuard tx(c);
            c.execute(ins, {7, QString("t7")});
            for (int i = 70; i < 140; ++i)
                QCOMPARE(
                    c.selectValue(QString("SELECT v + %1 FROM n WHERE v = ?").arg(i), {7}).toInt(),
                    7 + i);
            QCOMPARE(c.selectValue(count, {4}).toInt(), 4);
            tx.commit();
        }
        QCOMPARE(c.select(row, {7}).rows.first().at(1).toString(), QString("t7"));
        c.close();
        c.open();
        QCOMPARE(c.selectValue(count, {0}).toInt(), 7);
        c.execute("DROP TABLE n");
        QVERIFY_THROWS_EXCEPTION(DbError, c.selectValue(count, {0}));
    }
}

void TestConnection::refusalKinds_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    struct Case {
        const char* tag;
        const char* sql;
        DbError::Kind kind;
        const char* text;
    };
    const char* const fk =
        "Operação recusada: o registro está ligado a outro registro do banco de dados.";
    const Case cases[] = {
        {"delete of a referenced row", "DELETE FROM p WHERE id = 1", DbError::Kind::ForeignKey, fk},
        {"reference to no row", "INSERT INTO c (p) VALUES (9)", DbError::Kind::ForeignKey, fk},
        {"duplicate", "INSERT INTO p (id, nome) VALUES (2, 'a')", DbError::Kind::Unique,
         "Registro já existente no banco de dados."},
        {"duplicate key", "INSERT INTO p (id, nome) VALUES (1, 'z')", DbError::Kind::Unique,
         "Registro já existente no banco de dados."},
        {"not null", "INSERT INTO p (id) VALUES (3)", DbError::Kind::Constraint,
         "Operação recusada: um valor está faltando ou fora do permitido. ("},
        {"syntax", "DELET FROM p", DbError::Kind::Other, "O banco de dados recusou a operação. ("},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.sql) << int(c.kind) << QString::fromUtf8(c.text);
}

void TestConnection::refusalKinds() {
    // The screens tell a refused delete and a duplicate by the kind, not by the text, which
    // a server may give in another language; the operator reads Portuguese.
    QFETCH(Engine, engine);
    QFETCH(QString, sql);
    QFETCH(int, kind);
    QFETCH(QString, text);
    TestDb db(engine, false);
    Connection& c = db.conn();
    c.execute("CREATE TABLE p (id INTEGER PRIMARY KEY, nome VARCHAR(5) NOT NULL UNIQUE)");
    c.execute("CREATE TABLE c (p INTEGER REFERENCES p (id) ON DELETE RESTRICT)");
    c.execute("INSERT INTO p (id, nome) VALUES (1, 'a')");
    c.execute("INSERT INTO c (p) VALUES (1)");
    try {
        c.execute(sql);
        QFAIL("the statement was accepted");
    } catch (const DbError& e) {
        QCOMPARE(int(e.kind()), kind);
        QCOMPARE(e.message().left(text.size()), text);
        QVERIFY(!e.engineText().isEmpty());
    }
}

void TestConnection::engineTexts_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("text");
    const QString restarting = "O servidor do banco de dados está sendo desligado ou reiniciado. "
                               "Tente novamente em alguns instantes. Servidor: h:5432/d";
    QTest::newRow("shutting down") << "FATAL:  the database system is shutting down\n"
                                   << restarting;
    QTest::newRow("starting up") << "FATAL:  the database system is starting up\n" << restarting;
    QTest::newRow("too many clients")
        << "FATAL:  sorry, too many clients already\n"
        << "O servidor do banco de dados não aceita mais conexões no momento. Tente novamente em "
           "alguns instantes. Servidor: h:5432/d";
    // Of a primary and its standby, the primary stopped and the standby not yet promoted.
    QTest::newRow("only a standby up")
        << "connection to server at \"h\", port 5432 failed: Connection refused\n\tIs the server "
           "running on that host and accepting TCP/IP connections?\nconnection to server at "
           "\"h2\", port 5432 failed: session is read-only\n"
        << "Não foi possível gravar no servidor do banco de dados: o servidor está em modo somente "
           "leitura: é um servidor de espera? O config.ini deve dar o servidor principal; se ele "
           "parou, o de espera precisa ser promovido. Servidor: h:5432/d";
    QTest::newRow("cut while connecting")
        << "could not receive data from server: Connection reset by peer\n"
        << "A conexão com o servidor do banco de dados foi perdida. Servidor: h:5432/d";
}

// libpq tells why a connection failed only in English words: the operator reads Portuguese.
void TestConnection::engineTexts() {
    QFETCH(QString, engine);
    QFETCH(QString, text);
    const DbError e = DbError::fromEngine(DbError::Kind::Unreachable, engine, "Servidor: h:5432/d");
    QCOMPARE(e.message(), text);
}

void TestConnection::anotherCopyHoldsTheLock_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("held"); // what the other copy holds
    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e);
        QTest::newRow(qPrintable(n + ": write transaction")) << e << "write";
        if (e == Engine::PostgreSQL) {
            QTest::newRow(qPrintable(n + ": row lock")) << e << "row";
            QTest::newRow(qPrintable(n + ": numbering")) << e << "numbering";
        }
    }
}

void TestConnection::anotherCopyHoldsTheLock() {
    // Another copy holds the database: this one waits its time, then the operator reads that the
    // database is busy; nothing is lost and the same action goes through once the other is done.
    QFETCH(Engine, engine);
    QFETCH(QString, held);
    TestDb db(engine, false);
    db.conn().execute("CREATE TABLE n (id INTEGER PRIMARY KEY, v INTEGER)");
    db.conn().execute("INSERT INTO n (id, v) VALUES (1, 0)");
    Connection other("other");
    other.setConnectionString(db.target());
    other.open();
    other.beginTransaction();
    if (held == "numbering") {
        other.lockNumbering("lote_cheque.num_lote");
        other.selectValue("SELECT 1"); // the lock is taken with the next statement
    } else
        other.execute("UPDATE n SET v = 1 WHERE id = 1");

    Connection& c = db.conn();
    constexpr int Wait = 300;
    c.setBusyTimeout(Wait);
    // Readers are never held up.
    QCOMPARE(c.selectValue("SELECT v FROM n WHERE id = 1").toInt(), 0);
    const auto action = [&] {
        TransactionGuard tx(c);
        if (held == "numbering")
            c.lockNumbering("lote_cheque.num_lote");
        c.execute("UPDATE n SET v = 2 WHERE id = 1");
        c.execute("INSERT INTO n (id, v) VALUES (2, 2)");
        tx.commit();
    };
    QElapsedTimer waited;
    waited.start();
    try {
        action();
        QFAIL("went through while the other copy held the lock");
    } catch (const DbError& e) {
        QCOMPARE(int(e.kind()), int(DbError::Kind::Busy));
        QCOMPARE(e.message(), Busy);
    }
    QVERIFY2(waited.elapsed() >= Wait - 20, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(!c.inTransaction());
    QCOMPARE(c.selectValue("SELECT count(*) FROM n").toInt(), 1);
    other.commit();
    action(); // the same action, repeated
    QCOMPARE(c.selectValue("SELECT sum(v) FROM n").toInt(), 4);
}

void TestConnection::undoAtRollback_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("end");    // how the transaction ends
    QTest::addColumn<QString>("undone"); // the undos run, in order
    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e);
        QTest::newRow(qPrintable(n + ": commit")) << e << "commit"
                                                  << "";
        QTest::newRow(qPrintable(n + ": rollback")) << e << "rollback"
                                                    << "2,1";
        QTest::newRow(qPrintable(n + ": guard left")) << e << "guard"
                                                      << "2,1";
        QTest::newRow(qPrintable(n + ": commit refused")) << e << "refused"
                                                          << "2,1";
        QTest::newRow(qPrintable(n + ": connection closed")) << e << "close"
                                                             << "2,1";
    }
}

// What a transaction changed in memory is put back, latest first, exactly when its work is lost.
void TestConnection::undoAtRollback() {
    QFETCH(Engine, engine);
    QFETCH(QString, end);
    QFETCH(QString, undone);
    TestDb db(engine, false);
    Connection& c = db.conn();
    c.execute("CREATE TABLE p (id INTEGER PRIMARY KEY)");
    c.execute("CREATE TABLE f (p_id INTEGER REFERENCES p (id) DEFERRABLE INITIALLY DEFERRED)");
    QStringList ran;
    c.onRollback([&] { ran << "outside"; }); // no transaction: nothing to undo
    // An undo that fails is a defect: logged, and the others still run.
    if (!undone.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("Defeito: .*a screen that fails while repainting"));
    try {
        TransactionGuard tx(c);
        c.onRollback([&] { ran << "1"; });
        c.onRollback([&] {
            ran << "2";
            throw DbError("a screen that fails while repainting");
        });
        if (end == "commit")
            tx.commit();
        else if (end == "rollback")
            c.rollback();
        else if (end == "refused") {
            c.execute("INSERT INTO f (p_id) VALUES (7)");
            tx.commit();
        } else if (end == "close")
            c.close();
    } catch (const DbError&) {
        QVERIFY(end == "refused");
    }
    QCOMPARE(ran.join(','), undone);
    // A later transaction that rolls back undoes only its own changes.
    if (!c.isOpen())
        c.open();
    ran.clear();
    c.beginTransaction();
    c.rollback();
    QCOMPARE(ran, QStringList());
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
