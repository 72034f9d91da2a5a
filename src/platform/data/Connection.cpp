#include "platform/data/Connection.h"

#include "platform/data/DateCodec.h"
#include "platform/data/Money.h"
#include "platform/data/PgAddress.h"
#include "platform/data/PgDirect.h"
#include "platform/data/SqliteDirect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const QString NotOpen = QStringLiteral("A conexão com o banco de dados não está aberta.");

// A stable number for a name, the same in every copy of the program (qHash is seeded per run).
qint64 lockKey(const QString& name) {
    quint64 h = 14695981039346656037ull; // FNV-1a
    for (const char c : name.toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    return qint64(h >> 1);
}

// Stands for a session that broke and could not be opened again: every use tries again.
class LostSession : public EngineSession {
public:
    ResultSet run(const QString&, const QList<DbBinding>&, bool, int*) override {
        throw DbError::fromEngine(DbError::Kind::Lost, QString());
    }
    void setBusyTimeout(int) override {}
    bool transactionFailed() const override { return true; }
    bool lost() const override { return true; }
};

} // namespace

ResultSet EngineSession::runAfter(const QList<AheadStatement>& ahead, const QString& sql,
                                  const QList<DbBinding>& bindings, bool wantRows, int* affected) {
    for (const AheadStatement& a : ahead) {
        try {
            const ResultSet rs = run(a.sql, a.bindings, a.rows != nullptr, nullptr);
            if (a.rows)
                *a.rows = rs;
        } catch (const DbError& e) {
            throw AheadFailure(e);
        }
    }
    return run(sql, bindings, wantRows, affected);
}

Connection::Connection(const QString& name) : m_name(name) {}

Connection::~Connection() {
    close();
}

Engine Connection::engineOf(const QString& target) {
    const QString t = target.trimmed();
    if (t.isEmpty())
        return Engine::None;
    if (PgAddress::isAddress(t))
        return Engine::PostgreSQL;
    return Engine::SQLite;
}

QString Connection::targetIn(const QString& caminho, const QString& folder) {
    const QString path = caminho.trimmed();
    if (engineOf(path) == Engine::SQLite && QDir::isRelativePath(path))
        return QDir(folder).absoluteFilePath(path);
    return caminho;
}

void Connection::close() {
    m_session.reset();
    m_ahead.clear();
    m_aheadRows.clear();
    // A transaction still open went with the session.
    const bool lost = std::exchange(m_inTransaction, false);
    if (lost)
        runUndos();
    m_spoiled = false;
    m_engine = Engine::None;
}

std::unique_ptr<EngineSession> Connection::newSession() const {
    switch (engineOf(m_target)) {
    case Engine::None:
        break;
    case Engine::SQLite:
        return std::make_unique<SqliteDirect::Session>(m_target.trimmed(),
                                                       m_readOnly ? SqliteDirect::Mode::ReadOnly
                                                                  : SqliteDirect::Mode::ReadWrite,
                                                       m_busyTimeoutMs);
    case Engine::PostgreSQL:
        return std::make_unique<PgDirect::Session>(m_target.trimmed(), m_busyTimeoutMs,
                                                   m_statementTimeoutMs, m_credentials);
    }
    throw DbError(QStringLiteral("Nenhum banco de dados informado."));
}

QString Connection::databaseOf(const QString& target) {
    return PgDirect::databaseOf(target);
}

QString Connection::passwordVerifier(const QString& password) const {
    if (!m_session)
        throw DbError(QStringLiteral("A conexão com o banco de dados não está aberta."));
    return m_session->passwordVerifier(password);
}

void Connection::open() {
    close();
    m_session = newSession();
    m_engine = engineOf(m_target);
}

void Connection::reconnect() const {
    // The broken session goes first; when the database cannot be reached yet, the connection
    // stays lost and the next statement tries again.
    m_session.reset();
    try {
        m_session = newSession();
    } catch (const DbError& e) {
        m_session = std::make_unique<LostSession>();
        throw;
    }
}

void Connection::createSqliteFile(const QString& path) {
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("O arquivo %1 já existe.").arg(path));
    // The database holds taxpayer numbers and salaries: no access for other accounts, whatever
    // the umask. The group keeps reading and writing, since a copy of the program that cannot
    // write refuses the database; SQLite gives its -wal and -shm files the same mode.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    const bool created = fd >= 0 && ::fchmod(fd, 0660) == 0;
    if (fd >= 0)
        ::close(fd);
    try {
        if (!created)
            throw DbError::fromEngine(DbError::Kind::CannotOpen, QString());
        SqliteDirect::Session session(path, SqliteDirect::Mode::Create, 5000);
    } catch (const DbError& e) {
        if (fd >= 0)
            QFile::remove(path);
        throw DbError(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                          .arg(path, DbError::fromEngine(e.kind(), QString()).message()),
                      e.kind());
    }
}

void Connection::setBusyTimeout(int ms) {
    m_busyTimeoutMs = ms;
    if (m_session)
        m_session->setBusyTimeout(ms);
}

void Connection::setStatementTimeout(int ms) {
    m_statementTimeoutMs = ms;
    if (m_session)
        m_session->setStatementTimeout(ms);
}

QVariant Connection::bindValue(const QVariant& v) {
    // libpq sends a text only up to its first NUL, so the rest would be lost without an
    // error; SQLite keeps it whole, but its text functions stop there. Refused on both.
    if (v.metaType() == QMetaType::fromType<QString>() && v.toString().contains(QChar(0)))
        throw DbError(QStringLiteral("O texto informado contém um caractere nulo (código 0), que "
                                     "não pode ser gravado no banco de dados. Retire-o e tente "
                                     "novamente."),
                      DbError::Kind::Constraint);
    if (!v.isValid())
        return QVariant(QMetaType::fromType<QString>());
    if (v.metaType() == QMetaType::fromType<Money>())
        return QVariant::fromValue<qlonglong>(v.value<Money>().units());
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.isNull() ? QVariant(QMetaType::fromType<QString>())
                          : QVariant(DateCodec::toSql(v.toDateTime()));
    case QMetaType::QDate:
        return v.isNull() ? QVariant(QMetaType::fromType<QString>())
                          : QVariant(DateCodec::toSql(v.toDate()));
    default:
        return v;
    }
}

ResultSet Connection::run(const QString& sql, const QList<Binding>& params, StatementKind kind,
                          bool wantRows, int* affected) const {
    findSession();
    // A refused statement poisons a PostgreSQL transaction, where SQLite undoes just that
    // statement. The statements the database's rules may refuse (a duplicate, a referenced
    // row) run under a savepoint, so both engines go on after such a refusal; the others do
    // not pay for one.
    const bool guard = m_engine == Engine::PostgreSQL && m_inTransaction && m_savepoints == 0 &&
                       kind == StatementKind::Write;
    if (guard)
        sendAhead(QStringLiteral("SAVEPOINT cap_stmt"), {}, StatementKind::Read);
    ResultSet rs;
    try {
        rs = send(sql, params, wantRows, affected);
    } catch (const AheadFailure&) {
        // The statement was not run: one sent before it failed, and the transaction with it.
        m_spoiled = m_inTransaction;
        throw;
    } catch (const DbError& e) {
        if (e.kind() == DbError::Kind::Lost && !m_inTransaction && kind == StatementKind::Read) {
            // A read found the connection broken, by a restarted server say: it changed
            // nothing, so it is tried once on a new one.
            reconnect();
            return send(sql, params, wantRows, affected);
        }
        // A connection lost took the savepoint with it.
        if (guard && e.kind() != DbError::Kind::Lost) {
            try {
                command(QStringLiteral("ROLLBACK TO SAVEPOINT cap_stmt"));
                command(QStringLiteral("RELEASE SAVEPOINT cap_stmt"));
            } catch (const DbError& undo) {
                // The statement's own failure is the one raised; the transaction can no
                // longer be trusted, so commit() refuses it.
                m_spoiled = true;
                reportUndoFailure("ROLLBACK TO SAVEPOINT cap_stmt", undo);
            }
        }
        // Any other failure spoils the transaction on both engines alike: commit() will roll
        // it back and say so.
        if (m_inTransaction && m_savepoints == 0 &&
            (m_session->transactionFailed() || kind != StatementKind::Write))
            m_spoiled = true;
        throw;
    }
    if (guard)
        sendAhead(QStringLiteral("RELEASE SAVEPOINT cap_stmt"), {}, StatementKind::Read);
    return rs;
}

ResultSet Connection::send(const QString& sql, const QList<Binding>& params, bool wantRows,
                           int* affected) const {
    ++m_roundTrips;
    if (m_ahead.isEmpty())
        return m_session->run(sql, params, wantRows, affected);
    const QList<AheadStatement> ahead = std::exchange(m_ahead, {});
    const QList<std::shared_ptr<ResultSet>> keep = std::exchange(m_aheadRows, {});
    return m_session->runAfter(ahead, sql, params, wantRows, affected);
}

void Connection::sendAhead(const QString& sql, const QList<Binding>& params, StatementKind kind,
                           ResultSet* rows) const {
    findSession();
    if (m_inTransaction && m_session->pipelines()) {
        m_ahead << AheadStatement{sql, params, rows};
        return;
    }
    const ResultSet rs = run(sql, params, kind, rows != nullptr, nullptr);
    if (rows)
        *rows = rs;
}

void Connection::findSession() const {
    if (!m_session)
        throw DbError(NotOpen);
    if (m_session->lost()) {
        // A transaction does not survive its connection: it is over, and only a rollback ends
        // it on our side. Outside one, the next statement simply finds the database again.
        if (m_inTransaction) {
            m_spoiled = true;
            throw DbError::fromEngine(DbError::Kind::Lost, QString());
        }
        reconnect();
    }
}

void Connection::command(const QString& sql) const {
    findSession();
    send(sql, {}, false, nullptr);
}

void Connection::reportUndoFailure(const char* what, const std::exception& e) {
    // A server gone meanwhile (stopped, or a standby taking over) undid the whole transaction
    // itself: no defect of the program.
    if (const auto* db = dynamic_cast<const DbError*>(&e); db && db->kind() == DbError::Kind::Lost)
        return;
    qCritical("Defeito: falha ao desfazer (%s): %s", what, e.what());
}

namespace {
QList<Connection::Binding> positional(const QVariantList& params) {
    QList<Connection::Binding> out;
    out.reserve(params.size());
    for (const QVariant& p : params)
        out << Connection::Binding(QString(), Connection::bindValue(p));
    return out;
}
} // namespace

ResultSet Connection::select(const QString& sql, const QVariantList& params) const {
    return run(sql, positional(params), StatementKind::Read, true, nullptr);
}

ResultSet Connection::select(const QString& sql, const QVariantMap& params) const {
    QList<Binding> named;
    for (auto it = params.begin(); it != params.end(); ++it)
        named << Binding(QLatin1Char(':') + it.key(), bindValue(it.value()));
    return run(sql, named, StatementKind::Read, true, nullptr);
}

QVariant Connection::selectValue(const QString& sql, const QVariantList& params, int field) const {
    const ResultSet rs = select(sql, params);
    if (field < 0 || field >= rs.columns.size())
        throw DbError(QStringLiteral("Campo %1 não existe no resultado.").arg(field));
    if (rs.rows.isEmpty())
        return {};
    return rs.rows.first().at(field);
}

int Connection::execute(const QString& sql, const QVariantList& params) const {
    int affected = 0;
    run(sql, positional(params), StatementKind::Write, false, &affected);
    return affected;
}

ResultSet Connection::writeReturning(const QString& sql, const QVariantList& params) const {
    return run(sql, positional(params), StatementKind::Write, true, nullptr);
}

void Connection::append(const QString& sql, const QVariantList& params) const {
    sendAhead(sql, positional(params), StatementKind::Append);
}

std::shared_ptr<const ResultSet> Connection::selectAhead(const QString& sql,
                                                         const QVariantList& params) const {
    auto rows = std::make_shared<ResultSet>();
    sendAhead(sql, positional(params), StatementKind::Read, rows.get());
    if (!m_ahead.isEmpty() && m_ahead.last().rows == rows.get())
        m_aheadRows << rows;
    return rows;
}

QVariant Connection::insertReturning(const QString& sql, const QVariantList& params) const {
    const ResultSet rs = writeReturning(sql, params);
    if (rs.rows.isEmpty() || rs.rows.first().isEmpty())
        throw DbError(QStringLiteral("O banco de dados não devolveu a chave do registro."));
    return rs.rows.first().first();
}

QStringList Connection::tableColumns(const QString& table) const {
    const ResultSet rs =
        m_engine == Engine::PostgreSQL
            // The catalogue, not information_schema: that one hides what the user may not
            // read, and a table is what it is whoever asks.
            ? select(QStringLiteral("select a.attname from pg_attribute a join pg_class c on "
                                    "c.oid = a.attrelid join pg_namespace n on n.oid = "
                                    "c.relnamespace where n.nspname = current_schema() and "
                                    "c.relname = ? and a.attnum > 0 and not a.attisdropped "
                                    "order by a.attnum"),
                     {table.toLower()})
            : select(QStringLiteral("select name from pragma_table_info(?)"), {table});
    QStringList out;
    for (const QVariantList& r : rs.rows)
        out << r.value(0).toString().toLower();
    return out;
}

void Connection::beginTransaction() {
    if (m_inTransaction)
        throw DbError(QStringLiteral("Já existe uma transação em andamento."));
    if (m_engine == Engine::SQLite) {
        command(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        // Nothing waits for its answer: it goes with the transaction's first statement.
        findSession();
        if (m_session->pipelines())
            m_ahead << AheadStatement{QStringLiteral("BEGIN"), {}, nullptr};
        else
            command(QStringLiteral("BEGIN"));
    }
    m_inTransaction = true;
    m_spoiled = false;
    ++m_transactionSerial;
    m_undos.clear();
}

void Connection::commit() {
    if (!m_inTransaction)
        throw DbError(QStringLiteral("Nenhuma transação em andamento."));
    if (m_spoiled) {
        // A transaction cut by a lost connection is told as such.
        const bool lost = !m_session || m_session->lost();
        rollback();
        if (lost)
            throw DbError::fromEngine(DbError::Kind::Lost, QString());
        throw DbError(QStringLiteral("A transação foi desfeita porque uma operação foi recusada; "
                                     "nada foi gravado."));
    }
    try {
        command(QStringLiteral("COMMIT"));
    } catch (const DbError&) {
        // Whatever the engine kept of it, the transaction is over and nothing of it stays.
        try {
            rollback();
        } catch (const DbError& undo) {
            reportUndoFailure("ROLLBACK", undo);
        }
        m_inTransaction = false;
        throw;
    }
    m_inTransaction = false;
    m_undos.clear();
}

void Connection::onRollback(std::function<void()> undo) {
    if (m_inTransaction)
        m_undos << std::move(undo);
}

void Connection::runUndos() {
    const QList<std::function<void()>> undos = std::exchange(m_undos, {});
    for (auto it = undos.crbegin(); it != undos.crend(); ++it) {
        // The database has already dropped the work: every cursor is put back, whatever a
        // screen repainting one of them may raise; what it raised is a defect, logged.
        try {
            (*it)();
        } catch (const std::exception& e) {
            reportUndoFailure("memória da transação", e);
        } catch (...) {
            qCritical("Defeito: falha ao desfazer (memória da transação): erro desconhecido");
        }
    }
}

void Connection::rollback() {
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    m_spoiled = false;
    // Whether the ROLLBACK statement itself succeeds or not, the transaction is over and none
    // of its work stays: the memory follows.
    struct Undo {
        Connection& c;
        ~Undo() { c.runUndos(); }
    } undo{*this};
    // What was not sent yet is dropped; a BEGIN among it means the server never began.
    const bool begun = m_ahead.isEmpty() || m_ahead.first().sql != QLatin1String("BEGIN");
    m_ahead.clear();
    m_aheadRows.clear();
    if (!begun)
        return;
    // A transaction whose connection broke is over: the server rolled it back; a file that
    // went away has it undone by closing its handle. The next statement opens a new session.
    if (m_session && m_session->lost()) {
        m_session = std::make_unique<LostSession>();
        return;
    }
    if (m_engine == Engine::SQLite) {
        // SQLite may already have rolled back by itself (a full disk, an I/O error).
        try {
            command(QStringLiteral("ROLLBACK"));
        } catch (const DbError& e) {
            if (!e.engineText().contains(QLatin1String("no transaction is active")))
                throw;
        }
        return;
    }
    command(QStringLiteral("ROLLBACK"));
}

Connection::Savepoint::Savepoint(Connection& c) : m_c(c) {
    if (!m_c.m_inTransaction)
        return;
    m_name = QStringLiteral("cap_sp%1").arg(++m_c.m_savepointSerial);
    m_c.sendAhead(QStringLiteral("SAVEPOINT ") + m_name, {}, StatementKind::Read);
    m_active = true;
    ++m_c.m_savepoints;
}

Connection::Savepoint::~Savepoint() {
    if (!m_active)
        return;
    --m_c.m_savepoints;
    if (!m_c.m_inTransaction)
        return; // the transaction ended first, and took the savepoint with it
    try {
        m_c.command(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
        m_c.command(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    } catch (const DbError& undo) {
        // Its statements may have stayed: the transaction can no longer commit.
        m_c.m_spoiled = true;
        reportUndoFailure("ROLLBACK TO SAVEPOINT", undo);
    }
}

void Connection::Savepoint::release() {
    if (!m_active)
        return;
    m_active = false;
    --m_c.m_savepoints;
    // Changes no row: its failure spoils the transaction.
    m_c.sendAhead(QStringLiteral("RELEASE SAVEPOINT ") + m_name, {}, StatementKind::Read);
}

void Connection::lockNumbering(const QString& name) {
    if (!m_inTransaction)
        throw DbError(QStringLiteral("A numeração %1 precisa de uma transação.").arg(name));
    // SQLite's BEGIN IMMEDIATE already holds the one write lock of the file.
    // The lock travels with the statement that reads the numbering, which waits for it.
    if (m_engine == Engine::PostgreSQL)
        sendAhead(QStringLiteral("select pg_advisory_xact_lock(?)"),
                  {Binding(QString(), lockKey(name))}, StatementKind::Read);
}
