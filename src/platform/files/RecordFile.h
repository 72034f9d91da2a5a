#pragma once

#include "platform/data/OperatorError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class Connection;

// A file that could not be written, read or put in place; the text is for the operator.
class FileError : public OperatorError {
public:
    using OperatorError::OperatorError;
};

// The files the bank receives: records of plain bytes, each followed by CR LF.
namespace RecordFile {

// The bytes of a file holding `records` in their order.
QByteArray bytesOf(const QList<QByteArray>& records);

// Runs `databaseWork` in one transaction of `conn` and writes the records it returns to
// `target`, so that whatever instant the process dies, either the file is in place with its
// records committed, or the target path holds what it held before (nothing, if it did not
// exist) and the database is as it was; after a crash recover() settles which. The records are
// returned by the database work so that they can be read in the same transaction that marks
// them: the file holds exactly what the database records as sent. `checkContent`, when given,
// sees the whole content before anything is written and raises (FileError) to refuse it.
// `written`, when given, sees the content once it is on the disk, in the transaction, before
// the commit: what it records (the audit entry of the file) commits with the records or not at
// all. Raises FileError for a file that cannot be written, and whatever the database work, the
// check, `written` or the commit raises, after undoing both.
void writeInTransaction(Connection& conn, const QString& target,
                        const std::function<QList<QByteArray>()>& databaseWork,
                        const std::function<void(const QByteArray&)>& checkContent = {},
                        const std::function<void(const QByteArray&)>& written = {});

// The SHA-256 of `content` in lower-case hex: how a file written is identified.
QString digest(const QByteArray& content);

// Settles the files that copies of the program on this machine left half-done when they died
// (kept in the table arquivo_pendente): a file whose records were committed is put in place, any
// other temporary file is removed. Files of copies still running and of other machines are left
// alone. Run at start and before a generation screen lists what it may generate; gives the
// number of files settled. Raises FileError when a committed file cannot be put in place.
int recover(Connection& conn);

// The steps of writeInTransaction, named for tests that stop the process at one of them.
using StopHook = void (*)(const char* step);
void setStopHook(StopHook hook);

// Writes `content` to the open descriptor `fd` and flushes it to the disk; `path` names the
// file in the error. Exposed for tests with devices that refuse writes.
void writeAndSync(int fd, const QByteArray& content, const QString& path);

} // namespace RecordFile
