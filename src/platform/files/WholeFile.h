#pragma once

#include "platform/files/RecordFile.h"

#include <QByteArray>
#include <QString>

// A file that takes its target's name only once it is whole: it is written under a hidden
// temporary name beside the target, with the target's permissions (or those of any new file),
// flushed to the disk and renamed over the target in one step, so that the target holds either
// what it held before or the whole new file, whatever instant the process dies. The bank files
// (RecordFile) and the spreadsheets are written so.
namespace WholeFile {

// Raises FileError: "Não foi possível <what> o arquivo "<path>": <the reason, in Portuguese>."
[[noreturn]] void fail(const char* what, const QString& path, int err);

// A hidden name beside `target`, new each time.
QByteArray temporaryPathFor(const QByteArray& target);
// Creates the temporary file `temp` (never over an existing file) with the mode `target` has,
// or that of any new file; gives its open descriptor.
int createTemporary(const QByteArray& temp, const QByteArray& target);
// Refuses a target that the rename could not replace: a folder, or in a folder with the sticky
// bit a file of another user.
void checkReplaceable(const QByteArray& target);
// Puts `temp` at `target` in one step (a previous file there goes at the same instant) and
// flushes the folder. A temporary file already gone was put in place before.
void putInPlace(const QByteArray& temp, const QByteArray& target);

// The temporary file of a writer that makes its file by name (a library that opens the path
// itself): made empty at once, removed unless it was put in place.
class Temporary {
public:
    // Refuses the database's own files and a target that could not be replaced.
    explicit Temporary(const QString& target);
    ~Temporary();
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    QString path() const;
    QString target() const;
    // Flushes the temporary file, written whole by now, to the disk and puts it in place.
    void putInPlace();

private:
    QByteArray m_target;
    QByteArray m_temp;
    bool m_placed = false;
};

} // namespace WholeFile
