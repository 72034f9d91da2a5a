#pragma once

#include "platform/data/Connection.h"

#include <QList>
#include <QPair>

// The checks of "capdb check": the engine finds every page, record and index entry as it was
// written, the schema is complete, the audit trail's chain is whole and its protection works,
// and the rows follow the rules the screens keep (valid CMC-7
// lines, the life of lots and cheques, taxpayer numbers).
namespace Consistency {

// Row counts, one per table, in the schema's order.
using Counts = QList<QPair<QString, int>>;

// Raises DbError with a one-line description of the first problem found. Gives what the
// engine's check could not look at (on PostgreSQL), one phrase each. The audit trail's
// protection is tried in a transaction (a savepoint inside the caller's) that is rolled back.
QStringList check(Connection& c);
Counts counts(const Connection& c);
// "8 associado, 14 movimento, ..." for the summary line.
QString describe(const Counts& counts);

} // namespace Consistency
