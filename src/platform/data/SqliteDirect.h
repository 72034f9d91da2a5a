#pragma once

#include "platform/data/Connection.h"

#include <QByteArray>
#include <QHash>
#include <chrono>
#include <sys/types.h>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// A SQLite database reached straight through SQLite's C API. Values come back as INTEGER
// qlonglong, REAL double, TEXT QString, BLOB QByteArray, NULL null.
namespace SqliteDirect {

// Writes a consistent copy of the database at `source` to `destination` with SQLite's online
// backup, while other connections go on reading and writing it. The copy is made beside the
// destination and put in place only when whole; an existing destination is never overwritten.
// Raises DbError.
void backup(const QString& source, const QString& destination, int busyTimeoutMs);

// Raises DbError, naming the file, when `path` is the file of a database this process has open
// or one of the files SQLite keeps beside it (-wal, -shm, -journal): a file the program writes
// must never take its place.
void refuseDatabaseFile(const QString& path);

// How a session opens its file. ReadOnly writes nothing, not even the switch to write-ahead
// logging: a file on read-only media, or a copy kept in rollback-journal mode, stays as it is.
enum class Mode { ReadWrite, Create, ReadOnly };

class Session : public EngineSession {
public:
    // Opens an existing file, or creates it with Mode::Create; checks that it is a database
    // and, unless ReadOnly, that it can be written to, and turns write-ahead logging on.
    // Foreign keys are on.
    Session(const QString& path, Mode mode, int busyTimeoutMs);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ResultSet run(const QString& sql, const QList<DbBinding>& bindings, bool wantRows,
                  int* affected) override;
    void setBusyTimeout(int ms) override { m_busyTimeoutMs = ms; }
    bool transactionFailed() const override;
    bool lost() const override;

private:
    static int busyWait(void* self, int count);
    [[noreturn]] void fail(const QString& subject = {}) const;
    // Closes what an open that failed had opened.
    void closeAfterFailure();
    void clearCache();
    bool locksDropped() const;
    void closeShmInfo() const;

    sqlite3* m_db = nullptr;
    QByteArray m_shmPath;     // the -shm file of a database in write-ahead logging
    mutable int m_shmFd = -1; // where the process holds it open
    // The file m_shmFd was found open on, so that it is known to be still that one by its
    // identity; and m_shmFd's entry in /proc/self/fdinfo, kept open to be read again.
    mutable std::pair<dev_t, ino_t> m_shmFile{};
    mutable int m_shmInfo = -1;
    std::pair<dev_t, ino_t> m_file{};
    // Prepared statements kept by their text, so that the statements a screen runs again and
    // again (the cheques of a lot, its totals) are compiled once.
    QHash<QString, sqlite3_stmt*> m_cache;
    int m_busyTimeoutMs;
    std::chrono::steady_clock::time_point m_waitStart;
};

} // namespace SqliteDirect
