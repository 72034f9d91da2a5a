#include "platform/files/RecordFile.h"

#include "platform/data/Connection.h"
#include "platform/data/SqliteDirect.h"
#include "platform/files/WholeFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace RecordFile {

namespace {

using WholeFile::fail;

QString shown(const QByteArray& path) {
    return QFile::decodeName(path);
}

// The content of the file being written and its digest once made: the caller's audit entry
// and the row of arquivo_pendente both want it, and a generation's file is megabytes long.
struct Digested {
    const QByteArray& content;
    QString digest;
};
thread_local Digested* g_digested = nullptr;

} // namespace

QByteArray bytesOf(const QList<QByteArray>& records) {
    qsizetype size = 0;
    for (const QByteArray& r : records)
        size += r.size() + 2;
    QByteArray out;
    out.reserve(size);
    for (const QByteArray& r : records) {
        out += r;
        out += "\r\n";
    }
    return out;
}

QString digest(const QByteArray& content) {
    // The content in writing is held unchanged until its file is written: the same bytes when
    // they are the same array's.
    const bool inWriting = g_digested && content.isSharedWith(g_digested->content);
    if (inWriting && !g_digested->digest.isEmpty())
        return g_digested->digest;
    // libsodium's SHA-256: two to three times as fast as the toolkit's on a lot's file.
    unsigned char sum[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(sum, reinterpret_cast<const unsigned char*>(content.constData()),
                       quint64(content.size()));
    const QString out = QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(sum), sizeof sum).toHex());
    if (inWriting)
        g_digested->digest = out;
    return out;
}

void writeAndSync(int fd, const QByteArray& content, const QString& path) {
    const char* p = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("gravar", path, errno);
        }
        if (n == 0)
            fail("gravar", path, EIO);
        p += n;
        left -= n;
    }
    // The data must be on the disk before the file takes the target's place: a file in place
    // whose last blocks never reached the disk would be a partial file.
    if (::fsync(fd) != 0)
        fail("gravar", path, errno);
}

namespace {

StopHook g_stop = nullptr;

void stopPoint(const char* step) {
    if (g_stop)
        g_stop(step);
}

// When process `pid` started, in clock ticks since boot, or empty when it is gone (a zombie is
// gone). A process id is reused once its process ends; the pair of both is not.
QString processStart(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll();
    // The command name (field 2) may hold spaces and parentheses: count after its last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() <= 19 || fields.at(0) == "Z")
        return {};
    return QString::fromLatin1(fields.at(19)); // field 22
}

QString thisMachine() {
    return QSysInfo::machineHostName();
}

// Creates the temporary file, writes the whole content and flushes it to the disk. The file
// gets the previous file's permissions, or those of any new file.
void writeTemporary(const QByteArray& temp, const QByteArray& target, const QByteArray& content) {
    const QString shownTarget = shown(target);
    const int fd = WholeFile::createTemporary(temp, target);
    stopPoint("temporario");
    try {
        writeAndSync(fd, content, shownTarget);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        fail("gravar", shownTarget, errno);
}

void forget(Connection& conn, int id) {
    conn.execute(QStringLiteral("delete from arquivo_pendente where cod_arquivo = ?"), {id});
}

// Settles one pending file: one whose records were committed is put in place, any other
// removed; then its row goes. Gives whether the records were committed.
bool settle(Connection& conn, int id) {
    const ResultSet rs =
        conn.select(QStringLiteral("select nom_arquivo, nom_temporario, dsc_resumo, ind_confirmado "
                                   "from arquivo_pendente where cod_arquivo = ?"),
                    {id});
    if (rs.rows.isEmpty())
        return false;
    const QVariantList& row = rs.rows.first();
    const QByteArray target = QFile::encodeName(row.at(0).toString());
    const QByteArray temp = QFile::encodeName(row.at(1).toString());
    const bool confirmed = row.at(3).toBool();
    // An unconfirmed row goes before its file, and only while unconfirmed: a commit whose answer
    // was lost may still land (waiting for a synchronous standby, it holds the row), and then
    // confirms it, so that its file must stay.
    if (!confirmed && conn.execute(QStringLiteral("delete from arquivo_pendente where cod_arquivo "
                                                  "= ? and ind_confirmado = ?"),
                                   {id, false}) == 0)
        return settle(conn, id);
    if (confirmed) {
        QFile f(QFile::decodeName(temp));
        if (f.open(QIODevice::ReadOnly)) {
            // Flushed to the disk before the commit, so only a damaged disk changes it.
            if (digest(f.readAll()) != row.at(2).toString().toLower())
                throw FileError(QStringLiteral("O arquivo \"%1\" foi gravado no banco de dados, "
                                               "mas sua cópia temporária \"%2\" está danificada "
                                               "e não foi colocada no lugar.")
                                    .arg(shown(target), shown(temp)));
            f.close();
            WholeFile::putInPlace(temp, target);
        }
        forget(conn, id);
    } else if (::unlink(temp.constData()) != 0 && errno != ENOENT &&
               ::access(temp.constData(), F_OK) == 0) {
        fail("remover", shown(temp), errno);
    }
    return confirmed;
}

} // namespace

void setStopHook(StopHook hook) {
    g_stop = hook;
}

void writeInTransaction(Connection& conn, const QString& target,
                        const std::function<QList<QByteArray>()>& databaseWork,
                        const std::function<void(const QByteArray&)>& checkContent,
                        const std::function<void(const QByteArray&)>& written) {
    // The order makes the file and its records one, whatever instant the process dies:
    //  1. a row of arquivo_pendente names the target and a temporary path beside it, committed
    //     on its own before anything is written, so that a copy that dies leaves a trace;
    //  2. in one transaction: the database work gives the records (read in the transaction
    //     that marks them, so another copy cannot change them in between); the content is
    //     checked as the bank will read it; it is written and flushed to the temporary file;
    //     the row is marked confirmed with the content's digest; the commit;
    //  3. the temporary file takes the target's name by a rename (the previous file there goes
    //     at that instant), the folder is flushed, and the row goes.
    // A failure before the commit removes the temporary file and the row: the target and the
    // database are as they were. A death between the commit and the rename leaves a confirmed
    // row, whose file recover() puts in place; a death before, an unconfirmed one, whose
    // temporary file recover() removes. Only the success message, after all of this, tells the
    // operator it is done.
    const QByteArray path = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    try {
        SqliteDirect::refuseDatabaseFile(target);
    } catch (const DbError& e) {
        throw FileError(e.message());
    }
    const QByteArray temp = WholeFile::temporaryPathFor(path);
    const int id =
        conn.insertReturning(
                QStringLiteral("insert into arquivo_pendente (nom_arquivo, nom_temporario, "
                               "ind_confirmado, nom_maquina, num_processo, num_inicio_processo, "
                               "dat_criacao) values (?, ?, ?, ?, ?, ?, ?) returning cod_arquivo"),
                {shown(path), shown(temp), false, thisMachine(), qint64(::getpid()),
                 processStart(::getpid()), QDateTime::currentDateTime()})
            .toInt();
    stopPoint("pendente");
    conn.beginTransaction();
    try {
        const QList<QByteArray> records = databaseWork();
        const QByteArray content = bytesOf(records);
        Digested digested{content, {}};
        g_digested = &digested;
        const auto digestedEnds = qScopeGuard([] { g_digested = nullptr; });
        if (checkContent)
            checkContent(content);
        WholeFile::checkReplaceable(path);
        writeTemporary(temp, path, content);
        stopPoint("gravado");
        if (written)
            written(content);
        conn.execute(QStringLiteral("update arquivo_pendente set ind_confirmado = ?, "
                                    "dsc_resumo = ? where cod_arquivo = ?"),
                     {true, digest(content), id});
        conn.commit();
    } catch (...) {
        try {
            conn.rollback();
        } catch (const std::exception& e) {
            Connection::reportUndoFailure("ROLLBACK", e);
        }
        // A commit whose answer was lost may have happened: the row says. When it cannot be
        // read, the row and the file stay for recover().
        bool committed = false;
        try {
            committed = settle(conn, id);
        } catch (...) {
        }
        if (committed)
            return;
        throw;
    }
    stopPoint("confirmado");
    try {
        WholeFile::putInPlace(temp, path);
    } catch (const FileError& e) {
        throw FileError(e.message() + QStringLiteral(" Os dados já foram gravados no banco de "
                                                     "dados; o arquivo será colocado no lugar "
                                                     "quando a tela de geração for aberta "
                                                     "novamente."));
    }
    stopPoint("colocado");
    // A row left behind (the connection lost just now) is found by recover(), which sees its
    // file already in place.
    try {
        forget(conn, id);
    } catch (const DbError&) {
    }
}

int recover(Connection& conn) {
    const QString me = processStart(::getpid());
    const ResultSet rs = conn.select(
        QStringLiteral("select cod_arquivo, num_processo, num_inicio_processo "
                       "from arquivo_pendente where nom_maquina = ? order by cod_arquivo"),
        {thisMachine()});
    int settled = 0;
    for (const QVariantList& row : rs.rows) {
        const qint64 pid = row.at(1).toLongLong();
        const QString start = row.at(2).toString();
        // This process writes one file at a time and is not writing one now; another copy
        // that still runs may be.
        const bool ours = pid == ::getpid() && start == me;
        if (!ours && !start.isEmpty() && processStart(pid) == start)
            continue;
        settle(conn, row.at(0).toInt());
        ++settled;
    }
    return settled;
}

} // namespace RecordFile
