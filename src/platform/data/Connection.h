#pragma once

#include "platform/data/DbError.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

enum class Engine { None, SQLite, PostgreSQL };

// The rows of a select, read to the end and finished, with the column names in order.
struct ResultSet {
    QStringList columns;
    QList<QVariantList> rows;
};

// What a statement does to the database, as its caller knows it (never guessed from its text).
// A read changes nothing: one that finds the connection broken outside a transaction is tried
// once more on a new one, and its failure inside a transaction spoils the transaction. A write
// may be refused by the database's rules (a duplicate, a referenced row): inside a transaction
// it runs under a savepoint on PostgreSQL, so that a refusal undoes only itself on both engines.
// An append adds a row no rule refuses while the program is right (an entry of the audit
// trail): it takes no savepoint, and its failure spoils the transaction, so that what it records
// never commits without it.
enum class StatementKind { Read, Write, Append };

// A bound value: a name (":pCodLote"), or empty for the next "?".
using DbBinding = QPair<QString, QVariant>;

// A statement whose answer nothing waits for before the next one is sent (a BEGIN, a
// savepoint's, an entry of the audit trail, a read whose rows are looked at later): it travels
// ahead of the next statement that waits, in the same round trip. `rows`, when set, receives
// its rows.
struct AheadStatement {
    QString sql;
    QList<DbBinding> bindings;
    ResultSet* rows = nullptr;
};

// The failure of a statement sent ahead, raised by the statement it travelled with: that
// statement was not run, and the transaction cannot commit.
class AheadFailure : public DbError {
public:
    explicit AheadFailure(const DbError& e) : DbError(e) {}
};

// A database user and password given apart from the address (a PostgreSQL server checks
// them); empty for the address's own.
struct Credentials {
    QString user;
    QString password;
};

// What the connection asks of an engine. Each engine has one (SqliteDirect, PgDirect), over its
// own C library; statements, transactions and savepoints all go through run().
class EngineSession {
public:
    virtual ~EngineSession() = default;
    // Runs a text of SQL with its values; raises DbError. A value whose name the statement does
    // not have, a placeholder left without a value, or more "?" values than placeholders, is an
    // error, never a silent NULL.
    virtual ResultSet run(const QString& sql, const QList<DbBinding>& bindings, bool wantRows,
                          int* affected) = 0;
    // Runs `ahead` and then the statement; raises AheadFailure when one of `ahead` failed.
    // An engine that pipelines sends them all in one round trip.
    virtual ResultSet runAfter(const QList<AheadStatement>& ahead, const QString& sql,
                               const QList<DbBinding>& bindings, bool wantRows, int* affected);
    // Whether runAfter() saves round trips; an engine in the same process runs each at once.
    virtual bool pipelines() const { return false; }
    // The text a server keeps of a password instead of the password itself (PostgreSQL's
    // SCRAM-SHA-256 verifier), made here so that the password never travels. Empty for an
    // engine that keeps no passwords.
    virtual QString passwordVerifier(const QString&) const { return {}; }
    // How long a statement waits for a lock another connection holds before it fails with
    // DbError::Kind::Busy.
    virtual void setBusyTimeout(int ms) = 0;
    // How long a statement may run on a server before it is given up. A local file has
    // nothing to wait for but its locks.
    virtual void setStatementTimeout(int) {}
    // Whether a transaction begun on the session was ended or poisoned by a failed statement.
    virtual bool transactionFailed() const = 0;
    // Whether the session can no longer be used: the server's connection broke, or the
    // database file was removed, moved or replaced since it was opened.
    virtual bool lost() const = 0;
};

// One database connection. The target is given as it stands in config.ini: a file path opens
// an existing SQLite file; a PostgreSQL address in any form libpq reads (see PgAddress), such as
// "postgresql://user@host:port/database" or, for a primary and its standby,
// "postgresql://user@host1:5432,host2:5432/database", a PostgreSQL database.
// Every value reaches the engine as a bound parameter converted by bindValue().
class Connection {
public:
    explicit Connection(const QString& name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString name() const { return m_name; }
    void setConnectionString(const QString& target) { m_target = target; }
    // The user and password a PostgreSQL server checks at every open, instead of the target's.
    void setCredentials(const Credentials& c) { m_credentials = c; }
    // The database a PostgreSQL target names.
    static QString databaseOf(const QString& target);
    // See EngineSession::passwordVerifier; needs the connection open.
    QString passwordVerifier(const QString& password) const;
    // Opens an SQLite file for reading only (capdb check): nothing is written to it, not even
    // the switch to write-ahead logging. Takes effect at the next open.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    static Engine engineOf(const QString& target);
    // The target a CAMINHO of a config.ini in `folder` names: a relative SQLite path is a file
    // of that folder, wherever the program was started.
    static QString targetIn(const QString& caminho, const QString& folder);

    // Opens the target; raises DbError with a Portuguese text. Never creates a database, and
    // refuses a database that cannot be written to. A SQLite file is switched to write-ahead
    // logging (kept in the file), so that readers never block the writer.
    // A connection whose server or file went away is opened again by itself at the next
    // statement outside a transaction; a read that finds it gone is tried once more on the new
    // one, since it changed nothing.
    void open();
    void close();
    bool isOpen() const { return m_session != nullptr; }
    Engine engine() const { return m_engine; }

    // How long a statement waits for another copy's lock before failing with
    // DbError::Kind::Busy; 5 s unless set. Takes effect at once and at every open.
    void setBusyTimeout(int ms);
    // How long a statement may run on a PostgreSQL server before the server cancels it; 30 s
    // unless set, well above the longest statement of the program (a lot of 50,000 cheques
    // generated). An answer that has not come 1 s later never will (the server stopped, the
    // network cut): the connection is dropped and the action fails with DbError::Kind::Lost.
    // Takes effect at once and at every open.
    void setStatementTimeout(int ms);

    // One level of transaction; SQLite begins it with BEGIN IMMEDIATE so that writers queue.
    // A refused insert, update or delete undoes only itself and the transaction goes on (on
    // PostgreSQL under a savepoint taken for just those statements); any other failure inside
    // the transaction spoils it: commit() then rolls back and raises, on both engines.
    void beginTransaction();
    void commit();
    void rollback();
    // Logs, as a defect, a failure to put something back that the caller cannot raise, such as
    // a ROLLBACK failing while an error is already on its way (but for a lost connection, whose
    // server undoes the transaction itself).
    static void reportUndoFailure(const char* what, const std::exception& e);
    bool inTransaction() const { return m_inTransaction; }
    // Changes to the program's memory that only stand if the transaction commits (a record
    // cursor's rows and state): `undo` puts them back. Run, latest first, when the transaction
    // rolls back, fails to commit or is lost with the connection; dropped at a commit.
    void onRollback(std::function<void()> undo);
    // Tells transactions apart: a new number at every beginTransaction().
    quint64 transactionSerial() const { return m_transactionSerial; }
    // How many times the program has waited for the database's answer: on PostgreSQL a round
    // trip to the server (statements sent ahead travel in the one of the statement after
    // them), on SQLite a statement run. Counted since the connection was made.
    quint64 roundTrips() const { return m_roundTrips; }

    // Undoes all its statements when one of them fails, so that the transaction goes on: for a
    // group of statements that stand or fall together. Outside a transaction it does nothing.
    // Rolled back unless release() was reached.
    class Savepoint {
    public:
        explicit Savepoint(Connection& c);
        ~Savepoint();
        void release();
        Savepoint(const Savepoint&) = delete;
        Savepoint& operator=(const Savepoint&) = delete;

    private:
        Connection& m_c;
        QString m_name;
        bool m_active = false;
    };

    // Holds, until the transaction ends, the lock that makes every copy take the numbering
    // `name` one after the other (on SQLite the write transaction already does). Needs a
    // transaction. On PostgreSQL the lock is taken by the next statement's round trip, ahead of
    // that statement, which thus waits at most the busy timeout for it.
    void lockNumbering(const QString& name);

    // Positional parameters are written "?", named ones ":name". select() and selectValue()
    // read; execute(), writeReturning() and insertReturning() write; append() appends (see
    // StatementKind).
    ResultSet select(const QString& sql, const QVariantList& params = {}) const;
    ResultSet select(const QString& sql, const QVariantMap& params) const;
    // The field at `field` of the first row, or a null QVariant when there is no row.
    QVariant selectValue(const QString& sql, const QVariantList& params = {}, int field = 0) const;
    // A read inside a transaction whose rows are looked at after the next statement: on
    // PostgreSQL it travels ahead with that statement, and its rows are in the result once
    // that statement has run (at once elsewhere, and outside a transaction). A failure is
    // raised by the statement it travelled with, and spoils the transaction.
    std::shared_ptr<const ResultSet> selectAhead(const QString& sql,
                                                 const QVariantList& params = {}) const;
    // Runs a statement without result; returns the rows it touched.
    int execute(const QString& sql, const QVariantList& params = {}) const;
    // Runs an INSERT, UPDATE or DELETE ... RETURNING and gives the rows it returned.
    ResultSet writeReturning(const QString& sql, const QVariantList& params) const;
    // Runs an INSERT ... RETURNING key and gives the key.
    QVariant insertReturning(const QString& sql, const QVariantList& params) const;
    // Runs an INSERT of StatementKind::Append; inside a transaction on PostgreSQL it travels
    // ahead of the next statement (the COMMIT at the latest), and a failure is that one's.
    void append(const QString& sql, const QVariantList& params) const;
    // The columns of a table, lower case, in table order; empty when there is no such table.
    QStringList tableColumns(const QString& table) const;

    // How a program value is bound: dates as our date text, Money as its units, bool as bool.
    // Raises DbError for a text with a NUL character, on both engines: PostgreSQL would cut it.
    static QVariant bindValue(const QVariant& v);

    using Binding = DbBinding;

    // Creates an empty SQLite database file (capdb); refuses one that exists. The file, and the
    // files SQLite keeps beside it, can be read and written by its owner and group only.
    static void createSqliteFile(const QString& path);

private:
    ResultSet run(const QString& sql, const QList<Binding>& params, StatementKind kind,
                  bool wantRows, int* affected) const;
    void command(const QString& sql) const;
    // Runs the statement, with what waits to be sent ahead of it, and counts the round trip.
    ResultSet send(const QString& sql, const QList<Binding>& params, bool wantRows,
                   int* affected) const;
    // Sends the statement ahead of the next one when the engine pipelines and a transaction is
    // open; runs it at once otherwise, as a statement of `kind`.
    void sendAhead(const QString& sql, const QList<Binding>& params, StatementKind kind,
                   ResultSet* rows = nullptr) const;
    std::unique_ptr<EngineSession> newSession() const;
    void reconnect() const;
    // The session to run on: raises when it was lost inside a transaction, opens a new one
    // when it was lost outside.
    void findSession() const;
    void runUndos();

    mutable std::unique_ptr<EngineSession> m_session;
    QString m_name;
    QString m_target;
    Credentials m_credentials;
    Engine m_engine = Engine::None;
    int m_busyTimeoutMs = 5000;
    int m_statementTimeoutMs = 30000;
    bool m_readOnly = false;
    bool m_inTransaction = false;
    mutable bool m_spoiled = false; // a statement was refused in the transaction
    int m_savepoints = 0;           // savepoints open now
    int m_savepointSerial = 0;
    quint64 m_transactionSerial = 0;
    QList<std::function<void()>> m_undos;
    mutable QList<AheadStatement> m_ahead; // sent with the next statement that waits
    // Keeps the results of the reads in m_ahead alive until they are sent.
    mutable QList<std::shared_ptr<ResultSet>> m_aheadRows;
    mutable quint64 m_roundTrips = 0;
};
