#pragma once

#include <QString>

// A PostgreSQL address as config.ini's CAMINHO holds it, in any form libpq reads: a
// postgresql:// or postgres:// URI (several servers "h1:5432,h2:5432", none for the local
// socket, a socket folder percent-encoded, an IPv6 address in brackets, options after "?"), or
// a key=value string ("host=h1,h2 port=5432 dbname=cap"). libpq itself reads it; what it cannot
// read, or would read otherwise than written, is told in Portuguese naming the wrong part, and
// never repeats the password.
namespace PgAddress {

// Whether `target` is a PostgreSQL address rather than a SQLite file's path: a URI, or a text
// that begins with a key and "=", as the key=value form does.
bool isAddress(const QString& target);

// The servers the address names, as the operator may read them ("h1:5432, h2:5433/cap"), without
// user or password. Raises DbError ("Endereço PostgreSQL inválido: ...") for an address libpq
// cannot read, one it would read otherwise than written (a password with "@" or "/"), a port
// that is not a number, ports that do not pair with the servers, or one that asks for a server
// that only reads.
QString servers(const QString& target);

// The wrong part of the address when libpq refused to connect for one of its options' values
// (its English text in `libpqText`); empty for any other reason.
QString refusedOption(const QString& libpqText);

// The address with its password replaced by "***", to be shown.
QString masked(const QString& target);

} // namespace PgAddress
