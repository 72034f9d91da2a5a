/*
 * Builds the SQL fragments that differ between PostgreSQL and SQLite; each function returns text
 * for the caller to splice into a statement, the PostgreSQL form for that engine and the SQLite
 * form otherwise.
 */
#include "platform/data/Dialect.h"

#include <QStringList>

namespace Dialect {

QString castInteger(Engine e, const QString& expr) {
    return e == Engine::PostgreSQL ? QStringLiteral("CAST(%1 AS BIGINT)").arg(expr)
                                   : QStringLiteral("CAST(%1 AS INTEGER)").arg(expr);
}

QString datePart(Engine e, const QString& expr) {
    return e == Engine::PostgreSQL ? QStringLiteral("CAST(%1 AS DATE)").arg(expr)
                                   : QStringLiteral("date(%1)").arg(expr);
}

QString dayMonth(Engine e, const QString& expr) {
    return e == Engine::PostgreSQL ? QStringLiteral("to_char(%1, 'DD/MM')").arg(expr)
                                   : QStringLiteral("strftime('%d/%m', %1)").arg(expr);
}

// For n = 3 the result is "?, ?, ?"; for n of zero or less it is empty text.
QString placeholders(int n) {
    QStringList marks;
    marks.reserve(n);
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString forUpdate(Engine e) {
    // On SQLite both locking clauses are empty text, so callers can append them unconditionally.
    return e == Engine::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
}

QString forShare(Engine e) {
    return e == Engine::PostgreSQL ? QStringLiteral(" FOR SHARE") : QString();
}

QList<NameTerm> byNameTerms(Engine e, const QString& column) {
    if (e == Engine::PostgreSQL)
        return {{column + QStringLiteral(" COLLATE ") + QLatin1String(NameCollation)}};
    // SQLite's three terms, in order: the lower-case key without accents, the lower-case key with
    // accents, then the column itself descending.
    return {{column + QLatin1String(NameKeySuffix)},
            {column + QLatin1String(NameLowerSuffix)},
            {column, true}};
}

// Adds " DESC" to the marked terms and joins them: on SQLite, byName(e, "nom") gives "nom_chave,
// nom_minusc, nom DESC".
QString byName(Engine e, const QString& column) {
    QStringList terms;
    for (const NameTerm& t : byNameTerms(e, column))
        terms << t.expression + (t.descending ? QStringLiteral(" DESC") : QString());
    return terms.join(QStringLiteral(", "));
}

} // namespace Dialect
