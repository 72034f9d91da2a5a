#include "platform/data/SqliteDirect.h"

#include "platform/data/Parameters.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SqliteDirect {

namespace {

// On every way out a kept statement is reset for its next use, any other finalized.
struct Statement {
    sqlite3_stmt* st = nullptr;
    bool kept = false;
    ~Statement() {
        if (kept) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        } else {
            sqlite3_finalize(st);
        }
    }
};

constexpr int CacheLimit = 64;

bool onlyBlanks(const char* p, const char* end) {
    for (; p < end; ++p)
        if (!isspace(static_cast<unsigned char>(*p)) && *p != ';')
            return false;
    return true;
}

DbError::Kind kindOf(int code, const QString& message) {
    using K = DbError::Kind;
    switch (code) {
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return K::ForeignKey;
    case SQLITE_CONSTRAINT_TRIGGER:
        // ON DELETE RESTRICT reports itself as a trigger; SQLite's messages are not translated.
        return message.startsWith(QLatin1String("FOREIGN KEY")) ? K::ForeignKey : K::Constraint;
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return K::Unique;
    default:
        break;
    }
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        return K::Constraint;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return K::Busy;
    case SQLITE_READONLY:
        return K::ReadOnly;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return K::NotADatabase;
    case SQLITE_CANTOPEN:
        return K::CannotOpen;
    case SQLITE_FULL:
        return K::DiskFull;
    case SQLITE_IOERR:
        return K::IoError;
    default:
        return K::Other;
    }
}

// The descriptor of this process open on `path`, trying `hint` first; -1 when there is none.
int openDescriptorOf(const QByteArray& path, int hint) {
    const auto pointsThere = [&path](int fd) {
        char target[PATH_MAX];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        return n == path.size() && std::memcmp(target, path.constData(), size_t(n)) == 0;
    };
    if (hint >= 0 && pointsThere(hint))
        return hint;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (dirent* e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        if (e->d_name[0] != '.' && fd != ::dirfd(dir) && pointsThere(fd)) {
            found = fd;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Whether this process holds a lock on the file whose /proc/self/fdinfo entry is open as
// `info`. The entry is read again from its start, which makes the kernel write it anew: whole
// in one read when it fits, so that a read short of the buffer is all of it (another read would
// have the kernel write it all again to find its end).
bool holdsLock(int info) {
    char head[1024];
    ssize_t n;
    while ((n = ::pread(info, head, sizeof head, 0)) < 0 && errno == EINTR) {
    }
    if (n < 0)
        return false;
    if (size_t(n) < sizeof head)
        return QByteArrayView(head, n).contains("lock:");
    // Longer than that (locks of many ranges): read to its end.
    QByteArray text(head, n);
    for (;;) {
        char more[4096];
        n = ::pread(info, more, sizeof more, text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return text.contains("lock:");
        text.append(more, n);
    }
}

void bindOne(sqlite3_stmt* st, int index, const QVariant& v, int* rc) {
    if (!v.isValid() || v.isNull()) {
        *rc = sqlite3_bind_null(st, index);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        *rc = sqlite3_bind_int64(st, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        *rc = sqlite3_bind_double(st, index, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        *rc = sqlite3_bind_blob64(st, index, b.constData(), sqlite3_uint64(b.size()),
                                  SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        *rc = sqlite3_bind_text64(st, index, t.constData(), sqlite3_uint64(t.size()),
                                  SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    }
}

QVariant column(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                   sqlite3_column_bytes(st, i)));
    default:
        return QVariant();
    }
}

// The files of the databases open in this process, by device and inode.
QList<std::pair<dev_t, ino_t>> g_openFiles;

bool sameFile(const QByteArray& path, const std::pair<dev_t, ino_t>& file) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && st.st_dev == file.first &&
           st.st_ino == file.second;
}

bool isDatabaseFile(const QString& path) {
    const QByteArray named = QFile::encodeName(path);
    QByteArray main = named;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (main.endsWith(suffix))
            main.chop(qsizetype(std::strlen(suffix)));
    for (const auto& file : std::as_const(g_openFiles))
        if (sameFile(named, file) || sameFile(main, file))
            return true;
    return false;
}

// When the engine could not open or write the file, a file or folder this account may not use
// is told as such, naming both, since the engine's words do not say it.
void explainPermission(const QString& file, Mode mode, DbError::Kind kind) {
    const QString folder = QFileInfo(file).absolutePath();
    const auto refused = [](const QString& path, int how) {
        return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), how, AT_EACCESS) != 0 &&
               errno == EACCES;
    };
    QString what;
    if (refused(folder, X_OK))
        what = QStringLiteral("entrar na pasta %1").arg(folder);
    else if (refused(file, mode == Mode::ReadOnly ? R_OK : R_OK | W_OK))
        what = (mode == Mode::ReadOnly ? QStringLiteral("ler o arquivo %1")
                                       : QStringLiteral("ler e gravar o arquivo %1"))
                   .arg(file);
    else if (mode != Mode::ReadOnly && refused(folder, W_OK))
        what = QStringLiteral("criar arquivos na pasta %1, onde o banco de dados guarda os "
                              "arquivos -wal e -shm")
                   .arg(folder);
    else
        return;
    const passwd* user = ::getpwuid(::geteuid());
    struct stat st {};
    const group* grp = ::stat(QFile::encodeName(file).constData(), &st) == 0 ? ::getgrgid(st.st_gid)
                       : ::stat(QFile::encodeName(folder).constData(), &st) == 0
                           ? ::getgrgid(st.st_gid)
                           : nullptr;
    const QString name =
        user ? QString::fromLocal8Bit(user->pw_name) : QString::number(::geteuid());
    const QString team = grp ? QString::fromLocal8Bit(grp->gr_name) : QStringLiteral("GRUPO");
    throw DbError(QStringLiteral("Sem permissão: o usuário %1 não pode %2. O administrador inclui "
                                 "o usuário no grupo %3 (adduser %1 %3) ou corrige as permissões.")
                      .arg(name, what, team),
                  kind);
}

} // namespace

void refuseDatabaseFile(const QString& path) {
    if (isDatabaseFile(path))
        throw DbError(QStringLiteral("O arquivo \"%1\" é o banco de dados do sistema e não pode "
                                     "ser substituído. Escolha outro nome.")
                          .arg(QFileInfo(path).absoluteFilePath()));
}

void backup(const QString& source, const QString& destination, int busyTimeoutMs) {
    const QString from = QFileInfo(source).absoluteFilePath();
    const QString to = QFileInfo(destination).absoluteFilePath();
    if (!QFileInfo::exists(from))
        throw DbError(QStringLiteral("O arquivo %1 não existe.").arg(from));
    if (QFileInfo::exists(to))
        throw DbError(
            QStringLiteral("%1 já existe; a cópia nunca sobrescreve um arquivo.").arg(to));
    QTemporaryFile part(to + QStringLiteral(".parcial-XXXXXX"));
    if (!part.open())
        throw DbError(QStringLiteral("Não foi possível criar a cópia em %1: %2")
                          .arg(QFileInfo(to).absolutePath(), part.errorString()));
    part.close();

    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    auto engineError = [](sqlite3* db, const QString& subject) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        return DbError::fromEngine(kindOf(sqlite3_extended_errcode(db), message), message, subject);
    };
    auto closeBoth = [&] {
        sqlite3_close_v2(src);
        sqlite3_close_v2(dst);
        for (const char* side : {"-journal", "-wal", "-shm"})
            QFile::remove(part.fileName() + QLatin1String(side));
    };
    try {
        if (sqlite3_open_v2(from.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK)
            throw engineError(src, QStringLiteral("Arquivo: %1").arg(from));
        sqlite3_busy_timeout(src, busyTimeoutMs);
        if (sqlite3_open_v2(part.fileName().toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            throw engineError(dst, QStringLiteral("Arquivo: %1").arg(part.fileName()));
        sqlite3_busy_timeout(dst, busyTimeoutMs);
        // All pages in one step: the copy is read in one read transaction, so it is one
        // moment of the database whatever the other connections commit meanwhile.
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        if (!b)
            throw engineError(dst, QStringLiteral("Arquivo: %1").arg(part.fileName()));
        const auto start = std::chrono::steady_clock::now();
        int rc;
        while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (std::chrono::steady_clock::now() - start >=
                std::chrono::milliseconds(busyTimeoutMs))
                break;
            sqlite3_sleep(10);
        }
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            throw engineError(dst, QStringLiteral("Arquivo: %1").arg(from));
        // The copy is one file, with no write-ahead log beside it.
        if (sqlite3_exec(dst, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            throw engineError(dst, QStringLiteral("Arquivo: %1").arg(part.fileName()));
    } catch (...) {
        closeBoth();
        throw;
    }
    closeBoth();
    // link() refuses an existing name, so a destination created meanwhile is not overwritten.
    if (::link(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(to).constData()) !=
        0)
        throw DbError(QStringLiteral("Não foi possível gravar a cópia em %1: %2")
                          .arg(to, QString::fromLocal8Bit(std::strerror(errno))));
}

Session::Session(const QString& path, Mode mode, int busyTimeoutMs)
    : m_busyTimeoutMs(busyTimeoutMs) {
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString subject = QStringLiteral("Arquivo: %1").arg(file);
    // Without SQLITE_OPEN_CREATE a wrong path is an error, never a new empty database. A
    // session belongs to the thread of its connection, so the library's own locking of every
    // call is left out.
    const int flags = SQLITE_OPEN_NOMUTEX |
                      (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0);
    try {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK)
            fail(subject);
        sqlite3_extended_result_codes(m_db, 1);
        // SQLite falls back to reading only when the file cannot be written: refused here, at
        // login, rather than at the first save.
        if (mode != Mode::ReadOnly && sqlite3_db_readonly(m_db, "main") == 1)
            throw DbError::fromEngine(DbError::Kind::ReadOnly, QString(), subject);
        sqlite3_busy_handler(m_db, busyWait, this);
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) == 0) {
            m_file = {st.st_dev, st.st_ino};
            g_openFiles << m_file;
        }
        try {
            // A file that is not a database fails here, not at the first screen.
            run(QStringLiteral("select count(*) from sqlite_master"), {}, true, nullptr);
            // Readers then never block the writer nor the writer the readers; the mode stays
            // in the file.
            if (mode != Mode::ReadOnly) {
                const ResultSet journal =
                    run(QStringLiteral("PRAGMA journal_mode = WAL"), {}, true, nullptr);
                if (journal.rows.isEmpty() || journal.rows.first().value(0).toString().compare(
                                                  QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                    throw DbError(QStringLiteral("O arquivo do banco de dados não aceita "
                                                 "gravação compartilhada (WAL). %1")
                                      .arg(subject));
                m_shmPath = QFile::encodeName(file) + "-shm";
            }
            run(QStringLiteral("PRAGMA foreign_keys = ON"), {}, false, nullptr);
            if (run(QStringLiteral("PRAGMA foreign_keys"), {}, true, nullptr)
                    .rows.value(0)
                    .value(0)
                    .toInt() != 1)
                throw DbError(QStringLiteral("Chaves estrangeiras não suportadas pelo SQLite."));
        } catch (const DbError& e) {
            if (e.engineText().isEmpty() || e.kind() == DbError::Kind::Other ||
                e.kind() == DbError::Kind::Busy)
                throw;
            throw DbError::fromEngine(e.kind(), e.engineText(), subject);
        }
    } catch (const DbError& e) {
        closeAfterFailure();
        if (e.kind() == DbError::Kind::CannotOpen || e.kind() == DbError::Kind::ReadOnly)
            explainPermission(file, mode, e.kind());
        throw;
    } catch (...) {
        closeAfterFailure();
        throw;
    }
}

void Session::closeAfterFailure() {
    if (m_file.second != 0)
        g_openFiles.removeOne(m_file);
    closeShmInfo();
    clearCache();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

Session::~Session() {
    if (m_file.second != 0)
        g_openFiles.removeOne(m_file);
    closeShmInfo();
    clearCache();
    sqlite3_close_v2(m_db);
}

void Session::clearCache() {
    for (sqlite3_stmt* st : std::as_const(m_cache))
        sqlite3_finalize(st);
    m_cache.clear();
}

int Session::busyWait(void* self, int count) {
    // Every waiting writer tries again every 2 ms however long it has waited, rather than
    // backing off as SQLite's own handler does, so that the one who came first is not the one
    // who waits longest.
    auto* s = static_cast<Session*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        s->m_waitStart = now;
    if (now - s->m_waitStart >= std::chrono::milliseconds(s->m_busyTimeoutMs))
        return 0;
    sqlite3_sleep(2);
    return 1;
}

bool Session::lost() const {
    // The file this handle has open is no longer the one at its path (removed, moved or
    // replaced): what is written would go where no other copy looks.
    int moved = 0;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
        moved != 0)
        return true;
    return locksDropped();
}

bool Session::locksDropped() const {
    // On Linux, closing any descriptor of a file drops every POSIX lock the process holds on
    // it. Should anything in the process open and close the database's files, SQLite would go
    // on without the lock on its -shm file that tells other copies it still uses the log, and
    // the last of them to leave would checkpoint and delete the log this handle writes to. The
    // lock is held from the moment the file is open; it is looked for between transactions (a
    // transaction keeps what it holds from its BEGIN on), and a handle without it is lost, so
    // the next statement opens a new one, with its locks.
    // This is asked before every statement outside a transaction, so the descriptor found is
    // known again by the identity of its file (one fstat) rather than by its path in /proc,
    // and its fdinfo entry stays open: each path looked up in /proc cost more than the
    // statement that moves a list to another lot.
    if (m_shmPath.isEmpty() || sqlite3_get_autocommit(m_db) == 0)
        return false;
    struct stat st;
    if (m_shmFd < 0 || ::fstat(m_shmFd, &st) != 0 || std::pair(st.st_dev, st.st_ino) != m_shmFile) {
        closeShmInfo();
        m_shmFd = openDescriptorOf(m_shmPath, m_shmFd);
        if (m_shmFd < 0)
            return false;
        if (::fstat(m_shmFd, &st) == 0)
            m_shmFile = {st.st_dev, st.st_ino};
    }
    if (m_shmInfo < 0) {
        char name[48];
        std::snprintf(name, sizeof name, "/proc/self/fdinfo/%d", m_shmFd);
        m_shmInfo = ::open(name, O_RDONLY | O_CLOEXEC);
    }
    if (m_shmInfo >= 0 && holdsLock(m_shmInfo))
        return false;
    qWarning("As travas do SQLite no arquivo %s foram perdidas; o banco será reaberto.",
             m_shmPath.constData());
    return true;
}

void Session::closeShmInfo() const {
    if (m_shmInfo >= 0)
        ::close(m_shmInfo);
    m_shmInfo = -1;
}

bool Session::transactionFailed() const {
    // SQLite rolls a whole transaction back by itself on a full disk or an I/O error.
    return sqlite3_get_autocommit(m_db) != 0;
}

void Session::fail(const QString& subject) const {
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    throw DbError::fromEngine(kindOf(sqlite3_extended_errcode(m_db), message), message, subject);
}

ResultSet Session::run(const QString& sql, const QList<DbBinding>& bindings, bool wantRows,
                       int* affected) {
    // Every placeholder becomes "?n", so each statement of the text takes its values by number.
    const Parameters::Numbered statement = Parameters::number(sql, bindings, QLatin1Char('?'));
    // A statement kept from an earlier run is found by its text: only a new one is converted.
    sqlite3_stmt* const kept = m_cache.value(statement.text);
    const QByteArray text = kept ? QByteArray() : statement.text.toUtf8();
    const char* tail = text.constData();
    const char* end = text.constData() + text.size();
    ResultSet rs;
    int changes = 0;
    // Several statements separated by ";" run one after the other.
    for (bool whole = true; whole || tail < end; whole = false) {
        Statement s;
        if (whole && kept) {
            s.st = kept;
            s.kept = true;
        } else {
            if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &s.st, &tail) != SQLITE_OK)
                fail();
            if (!s.st)
                break; // only blanks or a comment left
            // A text of one statement is kept for the next time.
            if (whole && onlyBlanks(tail, end)) {
                if (m_cache.size() >= CacheLimit)
                    clearCache();
                m_cache.insert(statement.text, s.st);
                s.kept = true;
            }
        }
        const int count = sqlite3_bind_parameter_count(s.st);
        // A text of one statement uses every value's "?n" (Parameters checks it), so its numbers
        // are looked up only when SQLite counts more of them: sqlite3_bind_parameter_name walks
        // a list, which a statement of thousands of values would pay for squared.
        const bool lookUp = !(whole && onlyBlanks(tail, end)) || count != statement.values.size();
        for (int i = 1; i <= count; ++i) {
            // A number another statement of the text uses has no name here.
            const char* name = lookUp ? sqlite3_bind_parameter_name(s.st, i) : "?";
            if (!name)
                continue;
            // A kind of placeholder only SQLite reads ("@name", "$name").
            if (name[0] != '?' || i > statement.values.size())
                throw DbError(
                    QStringLiteral("Parâmetro %1 sem valor.").arg(QString::fromUtf8(name)));
            int rc = SQLITE_OK;
            bindOne(s.st, i, statement.values.at(i - 1), &rc);
            if (rc != SQLITE_OK)
                fail();
        }
        // The columns are read after the first step: a kept statement is prepared again by it
        // when the schema changed since, and its "*" may then stand for other columns.
        int rc = sqlite3_step(s.st);
        const int n = sqlite3_column_count(s.st);
        const bool rows = wantRows && n > 0;
        if (rows && rs.columns.isEmpty())
            for (int i = 0; i < n; ++i)
                rs.columns << QString::fromUtf8(sqlite3_column_name(s.st, i));
        for (; rc == SQLITE_ROW; rc = sqlite3_step(s.st)) {
            if (!rows)
                continue;
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << column(s.st, i);
            rs.rows.append(std::move(row));
        }
        if (rc != SQLITE_DONE)
            fail();
        changes = sqlite3_changes(m_db);
    }
    if (affected)
        *affected = changes;
    return rs;
}

} // namespace SqliteDirect
