#pragma once

#include "platform/data/Connection.h"

// The one reading of a statement's placeholders, for both engines.
namespace Parameters {

// A statement with its placeholders numbered, and the value of each number in order.
struct Numbered {
    QString text;
    QVariantList values;
};

// Writes each "?" and ":name" of `sql` as `marker` and a number from 1 ("$1" for PostgreSQL,
// "?1" for SQLite); a name used twice keeps its number. Text in quotes and comments is left
// alone, and "::" is a cast. Raises DbError before anything runs for a name without a value,
// a value whose name the statement does not have, or a count of "?" values that does not
// match: never a silent NULL.
Numbered number(const QString& sql, const QList<DbBinding>& bindings, QChar marker);

} // namespace Parameters
