#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTextStream>

// capdb's spreadsheets: the program's listings of every member, and the audit trail, written to
// an .xlsx file as the listings' "Planilha" writes them.
namespace Capdb {

// The listings by name, as the command line takes them: "capturados", "depositados",
// "devolvidos", "funcionarios", "auditoria".
QStringList listagens();
// Whether the listing is of a period (every one but the employees').
bool temPeriodo(const QString& listagem);

// Writes the listing `listagem` of the days `de` to `ate` (both whole; the employees' listing
// has no period) of every member to the spreadsheet `arquivo`, replacing it only once wholly
// written; gives the rows written. A listing is read a member at a time, the audit trail a page
// at a time (with the entries' digests and links of the chain, the chain's head going to `err`
// as capdb auditoria gives it), each written as it comes. Only reads the database. Raises
// DbError, and FileError for a file not written.
int planilha(const QString& target, const QString& listagem, const QDate& de, const QDate& ate,
             const QString& arquivo, QTextStream& err);

} // namespace Capdb
