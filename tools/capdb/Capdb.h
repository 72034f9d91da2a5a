#pragma once

#include "Consistency.h"

#include <QDate>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

class Connection;

// The administrator's tool: creates a database with the schema, fills one with demo data,
// checks one. A target is what config.ini's CAMINHO holds: an SQLite file path or a
// postgresql://user:password@host:port/database URI.
namespace Capdb {

// Creates an empty database with the schema. Refuses an SQLite file that already exists and a
// PostgreSQL database (which must exist) that already holds tables. Raises DbError.
void init(const QString& target);
// The same, with demo data as of `today`, all in one transaction; gives the row counts.
Consistency::Counts demo(const QString& target, const QDate& today);
struct Verificacao {
    Consistency::Counts counts;
    QStringList naoConferido; // what the engine's check could not look at
};
// Raises DbError with the first problem found; gives the row counts when there is none. An
// SQLite file is only read, never written.
Verificacao check(const QString& target);
// Brings a database made by an earlier version up to the current schema in one transaction;
// gives one line per step done (none when it was current). Raises DbError.
QStringList atualiza(const QString& target);
// Adds the national holidays of `ano` that the database lacks; gives how many it added.
int feriados(const QString& target, int ano);
// Writes a consistent copy of an SQLite database to `destino`, never over an existing file, and
// checks the copy, which is removed when it fails. The copy is in rollback-journal mode, so it
// can be read from read-only media. For PostgreSQL, raises DbError naming the server's own tool.
void copia(const QString& target, const QString& destino);
// Puts the SQLite backup `copia` in place of the database `destino`: checks the backup,
// refuses while a copy of the program has `destino` open, keeps the file it replaces (with its
// -wal and -shm) beside it under the name it gives back, and gives the restored file the owner,
// group and mode of the one replaced, or of the folder when there was none. For PostgreSQL,
// raises DbError naming the server's own tool.
QString restaura(const QString& copia, const QString& destino);
// Makes `login` an active, unlocked administrator of an existing database, creating the account
// when there is none, with the password `senha` gives once the database is open and current;
// true when it was created. Raises DbError, also for an empty password; then nothing changed.
bool usuario(const QString& target, const QString& login, const std::function<QString()>& senha);
// Checks a bank file, writing one line per problem and then a summary to `out`; gives 0 when
// the file passes, 1 otherwise. With a `target`, also writes the file's SHA-256 and the
// generations of its audit trail that made a file of that digest (when, by whom, from which
// desk), or that none did, which gives 1 too. Raises DbError for a file that cannot be read and
// a database that cannot be read. Only an entry before the first break of the audit trail's
// chain names a generation; a break is told too, and gives 1.
int verifica(const QString& arquivo, const QString& target, QTextStream& out);

// Writes the audit trail's entries of the days `de` to `ate` (both whole), oldest first, to
// `out` as CSV for a spreadsheet: UTF-8 with its byte-order mark, fields separated by ";",
// quoted when they hold a ";", a quote or a line break, a header line, CR LF line ends. Gives
// how many entries it wrote. Each line ends with the entry's number and its digest in the
// chain; the chain's head (the trail's last entry, whatever the period) goes to `err`, for an
// auditor to keep. Only reads the database. Raises DbError.
int auditoria(const QString& target, const QDate& de, const QDate& ate, QTextStream& out,
              QTextStream& err);

// A connection to `target` that only reads, the database's schema checked: for the commands
// that only read. Raises DbError.
std::unique_ptr<Connection> abreLeitura(const QString& target);
// Writes the head of the audit trail's chain to `err`: "Cabeça da cadeia da auditoria: entrada N
// de DATA HORA, resumo DIGEST."
void escreveCabeca(const Connection& c, QTextStream& err);

// The command line without the program name; returns the exit status: 0 done, 1 the command
// failed, 2 the command line is wrong. A failure is one line on `err`. CAMINHO may be left out
// of it, so that a password does not show among the processes: "--config ARQUIVO" before the
// command reads it from that config.ini, or the environment variable CAPDB_CAMINHO gives it.
// A password (usuario) is read from `in`, or when it is null from the standard input: asked
// twice without echo on a terminal, the first line otherwise; never from the command line.
int run(const QStringList& args, QTextStream& out, QTextStream& err, QTextStream* in = nullptr);
QString helpText();

} // namespace Capdb
