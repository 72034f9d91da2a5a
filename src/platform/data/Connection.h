#pragma once

#include "platform/data/DbError.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

namespace SqliteDirect {
class Cache;
}

enum class Engine { None, SQLite, PostgreSQL };

// The rows of a select, read to the end and finished, with the column names in order.
struct ResultSet {
    QStringList columns;
    QList<QVariantList> rows;
};

// One database connection. The target is given as it stands in config.ini: a file path opens
// an existing SQLite file; "postgresql://user:password@host:port/database" a PostgreSQL database.
// Every value reaches the engine as a bound parameter converted by bindValue().
class Connection {
public:
    explicit Connection(const QString& name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString name() const { return m_name; }
    void setConnectionString(const QString& target) { m_target = target; }
    QString connectionString() const { return m_target; }
    static Engine engineOf(const QString& target);

    // Opens the target; raises DbError with the engine's text. Never creates a database.
    void open();
    void close();
    bool isOpen() const;
    Engine engine() const { return m_engine; }
    QSqlDatabase database() const;

    // One level of transaction; SQLite begins it with BEGIN IMMEDIATE so that writers queue.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Positional parameters are written "?", named ones ":name".
    ResultSet select(const QString& sql, const QVariantList& params = {}) const;
    ResultSet select(const QString& sql, const QVariantMap& params) const;
    // The field at `field` of the first row, or a null QVariant when there is no row.
    QVariant selectValue(const QString& sql, const QVariantList& params = {}, int field = 0) const;
    // Runs a statement without result; returns the rows it touched.
    int execute(const QString& sql, const QVariantList& params = {}) const;
    // Runs an INSERT ... RETURNING key and gives the key.
    QVariant insertReturning(const QString& sql, const QVariantList& params) const;

    // How a program value is bound: dates as our date text, Money as its units, bool as bool.
    static QVariant bindValue(const QVariant& v);

    // A bound value: a name (":pCodLote"), or empty for the next "?".
    using Binding = QPair<QString, QVariant>;

    // Text of a QSqlError as the operator should read it (the engine's own message).
    static QString errorText(const class QSqlError& e);

private:
    ResultSet run(const QString& sql, const QList<Binding>& params, bool wantRows,
                  int* affected) const;
    void openSqlite();
    void openPostgres();
    void rawExec(const QString& sql) const;

    std::unique_ptr<SqliteDirect::Cache> m_cache; // SQLite's prepared statements
    QString m_name;
    QString m_target;
    Engine m_engine = Engine::None;
    bool m_inTransaction = false;
};
