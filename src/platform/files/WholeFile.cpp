/*
 * Writes a file so that its target changes in one step. temporaryPathFor picks a hidden, random
 * name beside the target. createTemporary makes that file exclusively, with the target's mode; the
 * caller writes and flushes it. putInPlace then renames it over the target and flushes the folder.
 * checkReplaceable refuses targets the rename could not replace, and fail turns an errno into a
 * FileError the operator reads. Temporary bundles these steps for writers that open the path
 * themselves: its constructor makes the empty file, its putInPlace flushes and renames it, and its
 * destructor removes it unless it was placed.
 */
#include "platform/files/WholeFile.h"

#include "platform/data/DbError.h"
#include "platform/data/SqliteDirect.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WholeFile {

namespace {

// What went wrong with a file, as the operator reads it.
QString reason(int err) {
    // Common errno values get a Portuguese reason; any other falls back to strerror's text in the
    // local encoding.
    switch (err) {
    case EACCES:
    case EPERM:
        return QStringLiteral("não há permissão de gravação na pasta ou no arquivo");
    case EROFS:
        return QStringLiteral("a pasta está em um disco somente de leitura");
    case ENOSPC:
        return QStringLiteral("não há espaço suficiente no disco");
    case EDQUOT:
        return QStringLiteral("a cota de disco foi excedida");
    case EFBIG:
        return QStringLiteral("o arquivo excede o tamanho permitido");
    case ENOENT:
        return QStringLiteral("a pasta não existe");
    case ENOTDIR:
        return QStringLiteral("o caminho da pasta não é uma pasta");
    case EISDIR:
        return QStringLiteral("já existe uma pasta com este nome");
    case EIO:
        return QStringLiteral("erro de leitura ou gravação no disco");
    case ENAMETOOLONG:
        return QStringLiteral("o nome do arquivo é longo demais");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

QString shown(const QByteArray& path) {
    return QFile::decodeName(path);
}

QByteArray folderOf(const QByteArray& path) {
    // absolutePath resolves a relative name against the current folder, so a bare file name still
    // gives a folder to open.
    return QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
}

// Flushes a folder's entries (a rename inside it) to the disk.
void syncFolder(const QByteArray& folder, const QString& target) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("gravar", target, errno);
    const int rc = ::fsync(fd);
    // errno is saved before close, which may change it.
    const int err = errno;
    ::close(fd);
    // Some file systems cannot flush a folder; the rename itself has happened then.
    if (rc != 0 && err != EINVAL && err != ENOTSUP)
        fail("gravar", target, err);
}

} // namespace

void fail(const char* what, const QString& path, int err) {
    throw FileError(QStringLiteral("Não foi possível %1 o arquivo \"%2\": %3.")
                        .arg(QLatin1String(what), path, reason(err)));
}

QByteArray temporaryPathFor(const QByteArray& target) {
    const QByteArray name = QFile::encodeName(QFileInfo(QFile::decodeName(target)).fileName());
    // A random 32-bit number in base 36 takes at most seven characters. The O_EXCL in
    // createTemporary refuses a name that already exists.
    const QByteArray tag = QByteArray::number(QRandomGenerator::system()->generate(), 36);
    return folderOf(target) + "/." + name + "." + tag;
}

int createTemporary(const QByteArray& temp, const QByteArray& target) {
    const QString shownTarget = shown(target);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("criar", shownTarget, errno);
    struct stat st {};
    mode_t mode;
    // stat follows links, so a linked target gives its file's mode. The mask 07777 keeps the
    // permission and special bits and drops the file-type bits.
    if (::stat(target.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        // errno is saved before close and unlink, and the half-made file is removed so that
        // nothing is left behind.
        const int err = errno;
        ::close(fd);
        ::unlink(temp.constData());
        fail("criar", shownTarget, err);
    }
    return fd;
}

void checkReplaceable(const QByteArray& target) {
    struct stat st {};
    // A target that does not exist passes; the rename will create it. lstat does not follow a
    // link, so a link to a folder is not refused as a folder.
    if (::lstat(target.constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        fail("substituir", shown(target), EISDIR);
    struct stat folder {};
    const uid_t me = ::geteuid();
    // Example: the sticky folder belongs to root and the target to another user, while the process
    // is neither root nor the folder's owner. The rename would then fail with EPERM after the
    // whole write, so the target is refused before it.
    if (::stat(folderOf(target).constData(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
        me != 0 && st.st_uid != me && folder.st_uid != me)
        fail("substituir", shown(target), EPERM);
}

void putInPlace(const QByteArray& temp, const QByteArray& target) {
    if (::rename(temp.constData(), target.constData()) != 0) {
        // ENOENT with the target present means the temporary file was already renamed, so the call
        // counts as done.
        if (errno == ENOENT && ::access(target.constData(), F_OK) == 0)
            return;
        fail("substituir", shown(target), errno);
    }
    syncFolder(folderOf(target), shown(target));
}

Temporary::Temporary(const QString& target)
    : m_target(QFile::encodeName(QFileInfo(target).absoluteFilePath())) {
    try {
        SqliteDirect::refuseDatabaseFile(target);
    } catch (const DbError& e) {
        throw FileError(e.message());
    }
    checkReplaceable(m_target);
    m_temp = temporaryPathFor(m_target);
    ::close(createTemporary(m_temp, m_target));
}

Temporary::~Temporary() {
    if (!m_placed)
        ::unlink(m_temp.constData());
}

QString Temporary::path() const {
    return shown(m_temp);
}

QString Temporary::target() const {
    return shown(m_target);
}

void Temporary::putInPlace() {
    // The data must be on the disk before the file takes the target's name: a file in place
    // whose last blocks never reached the disk would be a partial file.
    const int fd = ::open(m_temp.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("gravar", shown(m_target), errno);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        fail("gravar", shown(m_target), err);
    WholeFile::putInPlace(m_temp, m_target);
    // m_placed is set only after a successful rename, so a failure leaves the destructor to remove
    // the temporary file.
    m_placed = true;
}

} // namespace WholeFile
