#include "platform/data/PgDirect.h"

#include "platform/data/Parameters.h"
#include "platform/data/PgAddress.h"

#include <QSet>
#include <cerrno>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>
#include <utility>

namespace PgDirect {

namespace {

// Type codes of the server's catalogue that come back as numbers or booleans.
constexpr Oid BoolOid = 16, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, Float4Oid = 700,
              Float8Oid = 701, NumericOid = 1700;

struct Result {
    PGresult* r = nullptr;
    ~Result() { PQclear(r); }
};

QVariant column(const PGresult* r, int row, int col) {
    if (PQgetisnull(r, row, col))
        return QVariant();
    const char* v = PQgetvalue(r, row, col);
    switch (PQftype(r, col)) {
    case BoolOid:
        return QVariant(v[0] == 't');
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
        return QVariant(qlonglong(strtoll(v, nullptr, 10)));
    case Float4Oid:
    case Float8Oid:
        return QVariant(QByteArray(v).toDouble());
    case NumericOid: {
        // sum() of a bigint column is numeric: a whole one is read exactly, and one beyond what
        // the program holds is an error, never a wrong amount.
        const QByteArray text(v);
        if (text.contains('.') || text.contains('N'))
            return QVariant(QString::fromLatin1(text));
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("O valor %1 excede o maior valor que o programa "
                                         "representa.")
                              .arg(QString::fromLatin1(text)));
        return QVariant(n);
    }
    default:
        return QVariant(QString::fromUtf8(v, PQgetlength(r, row, col)));
    }
}

DbError::Kind kindOf(const QByteArray& state) {
    using K = DbError::Kind;
    if (state == "23505")
        return K::Unique;
    if (state == "23503")
        return K::ForeignKey;
    if (state.startsWith("23") || state == "22001" || state == "22003")
        return K::Constraint;
    // lock_timeout ran out, a deadlock, a serialization failure, a cancelled statement.
    if (state == "55P03" || state == "40P01" || state == "40001" || state == "57014")
        return K::Busy;
    if (state == "25006")
        return K::ReadOnly;
    if (state == "53100")
        return K::DiskFull;
    // The connection broke, or the server is shutting down or restarting.
    if (state.startsWith("08") || state.startsWith("57P"))
        return K::Lost;
    if (state.startsWith("28"))
        return K::Unreachable;
    return K::Other;
}

void ignoreNotice(void*, const char*) {}

// How many statements a connection keeps prepared on the server, as SQLite keeps them.
constexpr int PreparedLimit = 64;

} // namespace

Session::Session(const QString& uri, int busyTimeoutMs, int statementTimeoutMs,
                 const Credentials& credentials)
    : m_statementTimeoutMs(statementTimeoutMs) {
    const QString subject = QStringLiteral("Servidor: ") + PgAddress::servers(uri);
    const QByteArray dbname = uri.trimmed().toUtf8();
    const QByteArray user = credentials.user.toUtf8(), password = credentials.password.toUtf8();
    // The address is libpq's to read (expanded from "dbname"); the keys after it win over the
    // address, a user and password given apart among them. Only a server that accepts writes is
    // taken: libpq tries the servers in their order and passes over a standby, so that an
    // address naming a primary and its standby reaches whichever of them writes now.
    // Connecting waits at most 5 s for each server. A network cut is found without waiting for
    // an answer: an idle connection is probed after 10 s and given up 3 unanswered probes 5 s
    // apart later, and data the server's machine has not acknowledged for 15 s breaks it.
    const char* keys[] = {"dbname",
                          "target_session_attrs",
                          "connect_timeout",
                          "client_encoding",
                          "application_name",
                          "keepalives",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "tcp_user_timeout",
                          credentials.user.isEmpty() ? nullptr : "user",
                          "password",
                          nullptr};
    const char* values[] = {dbname.constData(),
                            "read-write",
                            "5",
                            "UTF8",
                            "capcheque",
                            "1",
                            "10",
                            "5",
                            "3",
                            "15000",
                            user.constData(),
                            password.constData(),
                            nullptr};
    m_conn = PQconnectdbParams(keys, values, 1);
    if (!m_conn)
        throw DbError::fromEngine(DbError::Kind::Unreachable, QString(), subject);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        if (const QString option = PgAddress::refusedOption(why); !option.isEmpty())
            throw DbError(QStringLiteral("Endereço PostgreSQL inválido: %1.").arg(option));
        throw DbError::fromEngine(DbError::isCredentialsRefusal(why) ? DbError::Kind::Credentials
                                                                     : DbError::Kind::Unreachable,
                                  why, subject);
    }
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    try {
        // Sending never blocks: every wait is a poll with a deadline.
        if (PQsetnonblocking(m_conn, 1) != 0)
            throw DbError::fromEngine(DbError::Kind::Unreachable,
                                      QString::fromUtf8(PQerrorMessage(m_conn)), subject);
        run(QStringLiteral("SET client_min_messages TO warning"), {}, false, nullptr);
        run(QStringLiteral("SET DateStyle TO ISO"), {}, false, nullptr);
        setBusyTimeout(busyTimeoutMs);
        setStatementTimeout(statementTimeoutMs);
    } catch (...) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
}

QString Session::passwordVerifier(const QString& password) const {
    char* v = PQencryptPasswordConn(m_conn, password.toUtf8().constData(), "", "scram-sha-256");
    if (!v)
        throw DbError(QStringLiteral("Não foi possível cifrar a senha: %1")
                          .arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
    const QString out = QString::fromLatin1(v);
    PQfreemem(v);
    return out;
}

QString databaseOf(const QString& uri) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.trimmed().toUtf8().constData(), &error);
    PQfreemem(error);
    QString name, user;
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (qstrcmp(o->keyword, "dbname") == 0 && o->val)
            name = QString::fromUtf8(o->val);
        if (qstrcmp(o->keyword, "user") == 0 && o->val)
            user = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    return name.isEmpty() ? user : name;
}

Session::~Session() {
    if (m_conn)
        PQfinish(m_conn);
}

bool Session::lost() const {
    return !m_conn || PQstatus(m_conn) == CONNECTION_BAD;
}

bool Session::transactionFailed() const {
    return !m_conn || PQtransactionStatus(m_conn) != PQTRANS_INTRANS;
}

void Session::setBusyTimeout(int ms) {
    // No statement waits forever on another session's lock.
    run(QStringLiteral("SET lock_timeout = %1").arg(qMax(1, ms)), {}, false, nullptr);
}

void Session::setStatementTimeout(int ms) {
    m_statementTimeoutMs = qMax(1, ms);
    run(QStringLiteral("SET statement_timeout = %1").arg(m_statementTimeoutMs), {}, false, nullptr);
}

bool Session::await(short events, Deadline deadline) const {
    pollfd p{PQsocket(m_conn), events, 0};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return false;
        const int n = ::poll(&p, 1, int(left));
        // Ready, or the socket failed: libpq reads which.
        if (n > 0 || (n < 0 && errno != EINTR))
            return true;
    }
}

void Session::giveUp() {
    // A server that does not answer (stopped, or beyond a network cut) is left: the connection
    // is closed, so a transaction in progress can never commit, and the server rolls it back
    // when it finds the connection gone.
    PQfinish(m_conn);
    m_conn = nullptr;
    throw DbError::fromEngine(DbError::Kind::Lost, QString());
}

PGresult* Session::exec(const QByteArray& text) {
    const Deadline deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(m_statementTimeoutMs + AnswerMarginMs);
    if (!PQsendQuery(m_conn, text.constData()) || !flush(deadline))
        return nullptr;
    // The answer to the last statement, or the error that stopped the text, as PQexec gives.
    Result last;
    for (;;) {
        PGresult* r = nullptr;
        if (!next(deadline, &r))
            return nullptr;
        if (!r)
            return std::exchange(last.r, nullptr);
        PQclear(last.r);
        last.r = r;
    }
}

Session::Statement Session::prepare(const QString& sql, const QList<DbBinding>& bindings) {
    const Parameters::Numbered numbered = Parameters::number(sql, bindings, QLatin1Char('$'));
    Statement st;
    st.text = numbered.text.toUtf8();
    // Every value goes as text; the server takes its type from where it stands.
    for (const QVariant& v : numbered.values) {
        if (!v.isValid() || v.isNull())
            st.values << QByteArray();
        else if (v.metaType().id() == QMetaType::Bool)
            st.values << QByteArray(v.toBool() ? "true" : "false");
        else
            st.values << v.toString().toUtf8();
        st.nulls << (!v.isValid() || v.isNull());
    }
    return st;
}

QList<const char*> Session::Statement::pointers() const {
    QList<const char*> out;
    for (int i = 0; i < values.size(); ++i)
        out << (nulls.at(i) ? nullptr : values.at(i).constData());
    return out;
}

DbError Session::failure(const pg_result* r) const {
    const QByteArray state(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(m_conn));
    const DbError::Kind kind =
        PQstatus(m_conn) == CONNECTION_BAD ? DbError::Kind::Lost : kindOf(state);
    return DbError::fromEngine(kind, message);
}

ResultSet Session::answer(const pg_result* r, const QString& sql, bool wantRows,
                          int* affected) const {
    const ExecStatusType st = PQresultStatus(r);
    if (!r || (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK))
        throw failure(r);
    // A COMMIT of a transaction the server had already given up ends it as a ROLLBACK.
    if (qstrcmp(PQcmdStatus(const_cast<pg_result*>(r)), "ROLLBACK") == 0 &&
        sql.trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0)
        throw DbError(QStringLiteral("A transação foi desfeita pelo banco de dados; nada foi "
                                     "gravado."));
    ResultSet rs;
    if (wantRows && st == PGRES_TUPLES_OK) {
        const int cols = PQnfields(r);
        const int rows = PQntuples(r);
        for (int c = 0; c < cols; ++c)
            rs.columns << QString::fromUtf8(PQfname(r, c));
        rs.rows.reserve(rows);
        for (int i = 0; i < rows; ++i) {
            QVariantList row;
            row.reserve(cols);
            for (int c = 0; c < cols; ++c)
                row << column(r, i, c);
            rs.rows.append(std::move(row));
        }
    }
    if (affected)
        *affected = QByteArray(PQcmdTuples(const_cast<pg_result*>(r))).toInt();
    return rs;
}

ResultSet Session::run(const QString& sql, const QList<DbBinding>& bindings, bool wantRows,
                       int* affected) {
    return runAfter({}, sql, bindings, wantRows, affected);
}

void Session::makeRoom(const QList<Statement>& all) {
    qsizetype kept = m_prepared.size();
    for (const Statement& st : all)
        kept += m_prepared.contains(st.text) ? 0 : 1;
    if (kept <= PreparedLimit || kept == m_prepared.size() ||
        PQtransactionStatus(m_conn) == PQTRANS_INERROR)
        return;
    Result r;
    r.r = exec("DEALLOCATE ALL");
    answer(r.r, QString(), false, nullptr);
    m_prepared.clear();
}

QByteArray Session::send(const Statement& st) {
    const QList<const char*> values = st.pointers();
    const int n = int(values.size());
    QByteArray name = m_prepared.value(st.text), preparing;
    if (name.isEmpty() && m_prepared.size() < PreparedLimit) {
        name = preparing = "cap_" + QByteArray::number(++m_lastName);
        if (!PQsendPrepare(m_conn, name.constData(), st.text.constData(), n, nullptr))
            giveUp();
    }
    // Past the limit (in a failed transaction) a new statement goes unnamed, parsed each time.
    const int sent = name.isEmpty() ? PQsendQueryParams(m_conn, st.text.constData(), n, nullptr,
                                                        values.constData(), nullptr, nullptr, 0)
                                    : PQsendQueryPrepared(m_conn, name.constData(), n,
                                                          values.constData(), nullptr, nullptr, 0);
    if (!sent)
        giveUp();
    return preparing;
}

bool Session::flush(Deadline deadline) {
    int flushed;
    while ((flushed = PQflush(m_conn)) == 1) {
        // The server may have to be read before it takes more.
        if (!await(POLLIN | POLLOUT, deadline))
            giveUp();
        if (!PQconsumeInput(m_conn))
            return false;
    }
    return flushed == 0;
}

bool Session::next(Deadline deadline, pg_result** result) {
    while (PQisBusy(m_conn)) {
        if (!await(POLLIN, deadline))
            giveUp();
        if (!PQconsumeInput(m_conn))
            return false;
    }
    *result = PQgetResult(m_conn);
    return true;
}

PGresult* Session::nextAnswer(Deadline deadline) {
    Result last;
    for (pg_result* r = nullptr; next(deadline, &r) && r; r = nullptr) {
        PQclear(last.r);
        last.r = r;
    }
    if (PQstatus(m_conn) == CONNECTION_BAD)
        giveUp();
    return std::exchange(last.r, nullptr);
}

ResultSet Session::runAfter(const QList<AheadStatement>& ahead, const QString& sql,
                            const QList<DbBinding>& bindings, bool wantRows, int* affected) {
    QList<Statement> all;
    for (const AheadStatement& a : ahead)
        all << prepare(a.sql, a.bindings);
    all << prepare(sql, bindings);
    if (!m_conn)
        throw DbError::fromEngine(DbError::Kind::Lost, QString());
    // A text without values, alone, may hold several statements: it goes as it stands.
    if (ahead.isEmpty() && all.last().values.isEmpty()) {
        Result res;
        res.r = exec(all.last().text);
        return answer(res.r, sql, wantRows, affected);
    }
    makeRoom(all);
    // One round trip: every statement and a sync point go out together, and the answers come
    // back in order. The server skips what follows a failed statement up to the sync.
    // A connection whose pipeline broke off half-way cannot be trusted with another statement:
    // it is dropped, as one that did not answer.
    if (!PQenterPipelineMode(m_conn))
        giveUp();
    Deadline deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(m_statementTimeoutMs + AnswerMarginMs);
    QList<QByteArray> preparing;
    for (const Statement& st : std::as_const(all))
        preparing << send(st);
    if (!PQpipelineSync(m_conn) || !flush(deadline))
        giveUp();
    std::optional<DbError> aheadFailure;
    ResultSet rs;
    std::optional<DbError> ownFailure;
    // Whether the statement failed because it was kept from before a change of its tables' columns.
    bool stale = false;
    for (int i = 0; i < all.size(); ++i) {
        std::optional<DbError>& failed = i < ahead.size() ? aheadFailure : ownFailure;
        if (!preparing.at(i).isEmpty()) {
            Result prepared;
            prepared.r = nextAnswer(deadline);
            const ExecStatusType st = PQresultStatus(prepared.r);
            if (st == PGRES_COMMAND_OK)
                m_prepared.insert(all.at(i).text, preparing.at(i));
            else if (st != PGRES_PIPELINE_ABORTED)
                failed.emplace(failure(prepared.r));
        }
        // Each statement has the whole statement time from the moment the one before answered.
        Result last;
        last.r = nextAnswer(deadline);
        deadline = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(m_statementTimeoutMs + AnswerMarginMs);
        if (PQresultStatus(last.r) == PGRES_PIPELINE_ABORTED)
            continue;
        // The server refuses to run a kept statement whose columns changed since it was
        // prepared: it is let go, to be prepared again.
        if (preparing.at(i).isEmpty() &&
            qstrcmp(PQresultErrorField(last.r, PG_DIAG_SQLSTATE), "0A000") == 0 &&
            m_prepared.remove(all.at(i).text))
            stale = i == ahead.size();
        try {
            if (i < ahead.size()) {
                const ResultSet r = answer(last.r, ahead.at(i).sql, ahead.at(i).rows, nullptr);
                if (ahead.at(i).rows)
                    *ahead.at(i).rows = r;
            } else {
                rs = answer(last.r, sql, wantRows, affected);
            }
        } catch (const DbError& e) {
            failed.emplace(e);
        }
    }
    Result sync;
    if (!next(deadline, &sync.r) || PQresultStatus(sync.r) != PGRES_PIPELINE_SYNC ||
        !PQexitPipelineMode(m_conn))
        giveUp();
    if (aheadFailure)
        throw AheadFailure(*aheadFailure);
    // Outside a transaction nothing of the refused statement was applied: it is sent again.
    if (ownFailure && stale && ahead.isEmpty() && PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return runAfter(ahead, sql, bindings, wantRows, affected);
    if (ownFailure)
        throw *ownFailure;
    return rs;
}

} // namespace PgDirect
