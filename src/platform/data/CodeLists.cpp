/*
 * Runs one statement per group of at most PerStatement codes, filling its "%1" with that group's
 * placeholders, so an "in" list stays within the engines' parameter limits; execute() adds up the
 * rows touched and select() joins the rows in group order.
 */
#include "platform/data/CodeLists.h"

#include "platform/data/Dialect.h"

namespace CodeLists {

void forEachGroup(
    const QList<int>& codes,
    const std::function<void(const QString& placeholders, const QVariantList& values)>& each) {
    // 1200 codes make groups of 500, 500 and 200; an empty list calls `each` never, giving 0 or no
    // rows.
    for (qsizetype i = 0; i < codes.size(); i += PerStatement) {
        const QList<int> group = codes.mid(i, PerStatement);
        QVariantList values;
        values.reserve(group.size());
        for (int c : group)
            values << c;
        each(Dialect::placeholders(int(group.size())), values);
    }
}

int execute(const Connection& cnx, const QString& sql, const QVariantList& before,
            const QList<int>& codes) {
    int touched = 0;
    forEachGroup(codes, [&](const QString& placeholders, const QVariantList& values) {
        // `before` binds first, since its "?" precede the list.
        touched += cnx.execute(sql.arg(placeholders), before + values);
    });
    return touched;
}

QList<QVariantList> select(const Connection& cnx, const QString& sql, const QVariantList& before,
                           const QList<int>& codes) {
    QList<QVariantList> rows;
    forEachGroup(codes, [&](const QString& placeholders, const QVariantList& values) {
        rows += cnx.select(sql.arg(placeholders), before + values).rows;
    });
    return rows;
}

} // namespace CodeLists
