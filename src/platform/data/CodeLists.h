#pragma once

#include "platform/data/Connection.h"

#include <QList>
#include <QVariantList>
#include <functional>

// Statements over a list of codes ("... in (%1)"), bound as parameters in groups small enough
// for both engines' limits on the parameters of one statement.
namespace CodeLists {

inline constexpr int PerStatement = 500;

// Calls `each` once per group of codes, in their order, with the group's placeholders
// ("?, ?, ?", for the statement's "%1") and the group's codes as values.
void forEachGroup(
    const QList<int>& codes,
    const std::function<void(const QString& placeholders, const QVariantList& values)>& each);

// Runs `sql` once per group: its "%1" becomes the group's placeholders, bound after `before`
// (the values of the "?" that come before the list). Returns the rows touched in all.
int execute(const Connection& cnx, const QString& sql, const QVariantList& before,
            const QList<int>& codes);
// The same for a select: the rows of all the groups, group after group.
QList<QVariantList> select(const Connection& cnx, const QString& sql, const QVariantList& before,
                           const QList<int>& codes);

} // namespace CodeLists
