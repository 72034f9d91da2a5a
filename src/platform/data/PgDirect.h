#pragma once

#include "platform/data/Connection.h"

#include <QHash>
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
    // Lets go of every statement kept on the server when those about to be sent would pass the
    // limit; not in a transaction already failed, which takes no statement but its end.
    void makeRoom(const QList<Statement>& all);
    // Sends a statement into the pipeline under the name it is kept by, preparing it first when
    // it is new; returns that new name, whose preparation's answer comes before the statement's.
    QByteArray send(const Statement& st);
    // The answer to the next command of the pipeline.
    pg_result* nextAnswer(Deadline deadline);
    // The rows of an answer; raises the refusal it carries.
    ResultSet answer(const pg_result* r, const QString& sql, bool wantRows, int* affected) const;
    DbError failure(const pg_result* r) const;
    // Sends what libpq holds; false when the connection failed.
    bool flush(Deadline deadline);
    // The next answer, null between statements; false when the connection failed.
    bool next(Deadline deadline, pg_result** result);
    // Sends a text without values, which may hold several statements, and awaits the answer to
    // the last until the statement's deadline; null when the connection failed (PQerrorMessage
    // tells why).
    pg_result* exec(const QByteArray& text);
    // Whether the socket became ready for `events` (or failed) before the deadline.
    bool await(short events, Deadline deadline) const;
    // Drops the connection that did not answer in time and raises DbError::Kind::Lost.
    [[noreturn]] void giveUp();

    pg_conn* m_conn = nullptr;
    int m_statementTimeoutMs;
    // Statements sent with the pipeline are kept prepared on the server by their text, as SQLite
    // keeps them, so that each is parsed and planned once a connection. A name is never used
    // twice: one the server may still hold is never taken for another text.
    QHash<QByteArray, QByteArray> m_prepared;
    quint64 m_lastName = 0;
};

} // namespace PgDirect
