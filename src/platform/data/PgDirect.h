#pragma once

#include "platform/data/Connection.h"

#include <chrono>

struct pg_conn;
struct pg_result;

// A PostgreSQL database reached straight through libpq. Values come back by their type:
// integers as qlonglong, booleans as bool, floating point as double, whole numerics (a sum of
// bigint) as qlonglong, and everything else, timestamps included, as the server's text
// (timestamps read "YYYY-MM-DD HH:MM:SS", the form SQLite keeps), NULL as null.
namespace PgDirect {

// The database an address names (libpq's own reading: a URI or key=value pairs); when it
// names none, the user's name, as libpq takes it.
QString databaseOf(const QString& uri);

class Session : public EngineSession {
public:
    // Connects to the first server of the address (see PgAddress) that accepts writes; refuses
    // an address without one, such as a standby's alone. A user and password given apart
    // replace the address's. Every statement waits at most busyTimeoutMs for another session's
    // lock and runs at most statementTimeoutMs; the session waits AnswerMarginMs more for the
    // answer, then drops the connection and counts it lost.
    Session(const QString& uri, int busyTimeoutMs, int statementTimeoutMs,
            const Credentials& credentials = {});
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ResultSet run(const QString& sql, const QList<DbBinding>& bindings, bool wantRows,
                  int* affected) override;
    // Sends `ahead` and the statement in one pipeline: one round trip for all.
    ResultSet runAfter(const QList<AheadStatement>& ahead, const QString& sql,
                       const QList<DbBinding>& bindings, bool wantRows, int* affected) override;
    bool pipelines() const override { return true; }
    QString passwordVerifier(const QString& password) const override;
    void setBusyTimeout(int ms) override;
    void setStatementTimeout(int ms) override;
    bool transactionFailed() const override;
    bool lost() const override;

    // How long past the server's own statement timeout the answer is awaited: the server's
    // cancel arrives first when it is alive.
    static constexpr int AnswerMarginMs = 1000;

private:
    using Deadline = std::chrono::steady_clock::time_point;
    // A statement's text with its values as the server reads them.
    struct Statement {
        QByteArray text;
        QList<QByteArray> values;
        QList<bool> nulls;
        QList<const char*> pointers() const;
    };
    static Statement prepare(const QString& sql, const QList<DbBinding>& bindings);
    // The rows of an answer; raises the refusal it carries.
    ResultSet answer(const pg_result* r, const QString& sql, bool wantRows, int* affected) const;
    DbError failure(const pg_result* r) const;
    // Sends what libpq holds; false when the connection failed.
    bool flush(Deadline deadline);
    // The next answer, null between statements; false when the connection failed.
    bool next(Deadline deadline, pg_result** result);
    // Sends a text with its values and awaits the answer until the statement's deadline; null
    // when the connection failed (PQerrorMessage tells why).
    pg_result* exec(const QByteArray& text, const QList<const char*>& values);
    // Whether the socket became ready for `events` (or failed) before the deadline.
    bool await(short events, Deadline deadline) const;
    // Drops the connection that did not answer in time and raises DbError::Kind::Lost.
    [[noreturn]] void giveUp();

    pg_conn* m_conn = nullptr;
    int m_statementTimeoutMs;
};

} // namespace PgDirect
