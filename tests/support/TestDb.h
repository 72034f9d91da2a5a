#pragma once

#include "platform/data/Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh database with the whole schema, on SQLite (a file in a temporary folder) or on the
// PostgreSQL server named by CAP_TEST_PG (the test program's own database, emptied for each
// TestDb; a new one when that one is in use).
class TestDb {
public:
    explicit TestDb(Engine engine, bool withSchema = true);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    // The CAMINHO value that opens this database.
    QString target() const { return m_target; }
    Engine engine() const { return m_engine; }
    // A connection of its own, already open.
    Connection& conn() { return *m_conn; }

    // Makes the database an earlier version of the program made out of a database made
    // without the schema: on SQLite the very file it wrote, on PostgreSQL its tables and rows.
    // Version 1 is the first, before the schema recorded its version; 3 is also kept.
    void createSchemaOfVersion(int version);
    void createSchemaVersion1() { createSchemaOfVersion(1); }

    // The engines to run data tests on: SQLite always, PostgreSQL when CAP_TEST_PG is set.
    static QList<Engine> engines();
    static QString engineName(Engine e);
    // Add one row per engine to a QtTest _data() table with an "engine" column.
    static void addEngineRows();
    // The server URI with another database name.
    static QString pgUri(const QString& database);
    // A connection to `target` as the desk of `login` opens it: on PostgreSQL as that user's
    // own role with `senha` (DbError of kind Credentials when the server refuses them).
    static std::unique_ptr<Connection> connectAs(const QString& target, const QString& login,
                                                 const QString& senha);

private:
    Engine m_engine;
    QString m_target;
    QString m_pgName; // a database of its own, dropped at the end
    bool m_sharedPg = false;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Connection> m_conn;
};

Q_DECLARE_METATYPE(Engine)
