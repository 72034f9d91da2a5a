/*
 * Holds the rows of a query read through a connection and moves a cursor over them, reading either
 * the whole result of a statement or, when paged, a window of blocks taken from an ordered list by
 * keyset conditions built from the order keys. Navigation, locating and refreshing all end any
 * edit first through checkBrowseMode, then move the window or the cursor and tell views by signals
 * and the optional callbacks. Edits are kept in the held row and written by post as INSERT or
 * UPDATE with RETURNING, and remove as DELETE, through writeRow, which can wrap the statement and
 * afterWrite in one transaction. Before the first change in each connection transaction, the
 * dataset snapshots its state and registers a restore with the connection's rollback. DataSource
 * connects to one dataset at a time and reacts to its state and data signals.
 */
#include "platform/data/Dataset.h"

#include "platform/data/DateCodec.h"
#include "platform/data/Dialect.h"
#include "platform/data/TransactionGuard.h"

#include <QPointer>

#include <algorithm>
#include <optional>

namespace {
// Whether the statement holds ":name" as a whole parameter name.
bool namesParam(const QString& sql, const QString& name) {
    // Finds each ":name" and accepts it only when the next character ends the name. For "where id
    // = :id" and "id" the match is followed by the end of the text, so true; for "where x = :idx"
    // it is followed by 'x', so the search goes on and returns false.
    const QString mark = QLatin1Char(':') + name;
    // Each search restarts one character past the previous match, so a name that is a prefix of
    // another never hides a later whole use.
    for (qsizetype at = sql.indexOf(mark); at >= 0; at = sql.indexOf(mark, at + 1)) {
        const qsizetype after = at + mark.size();
        if (after >= sql.size() ||
            !(sql.at(after).isLetterOrNumber() || sql.at(after) == QLatin1Char('_')))
            return true;
    }
    return false;
}

// Operator-facing error texts: EmptyError is thrown by remove on an empty list, ClosedError by
// requireOpen, GoneError by recordGone after a write touched no row.
const QString EmptyError =
    QStringLiteral("Não é possível realizar esta operação em um arquivo vazio");
const QString ClosedError =
    QStringLiteral("Operação não permitida em um conjunto de dados fechado.");
const QString GoneError = QStringLiteral(
    "O registro não existe mais na base de dados. Ele foi excluído por outro usuário.");
} // namespace

Dataset::Dataset(Connection* connection, QObject* parent) : QObject(parent), m_conn(connection) {}

Dataset::Dataset(Connection* connection, const QString& name, QObject* parent)
    : Dataset(connection, parent) {
    setObjectName(name);
}

// The key is lowered to match m_columns, which always hold lowered names. Clearing the cached
// table columns makes tableColumns ask the connection again for the new table.
void Dataset::setUpdateTable(const QString& table, const QString& key) {
    m_table = table;
    m_key = key.toLower();
    m_tableColumns.clear();
}

// The statement carries a %1 slot that readPage fills with text beginning " and ", so it must
// already hold a where clause. Searchable names are lowered so locate finds them whatever the case
// of the field given; their values are SQL expressions put into conditions.
void Dataset::setPaged(const QString& sql, const QList<OrderKey>& order,
                       const QHash<QString, QString>& searchable) {
    m_pageSql = sql;
    m_order = order;
    m_searchable.clear();
    for (auto it = searchable.constBegin(); it != searchable.constEnd(); ++it)
        m_searchable.insert(it.key().toLower(), it.value());
}

// One raw value per order key, taken from the key's column. A column not in the result gives index
// -1, for which QList::value returns an invalid QVariant.
QVariantList Dataset::orderValues(const Row& row) const {
    QVariantList v;
    for (const OrderKey& k : m_order)
        v << row.values.value(int(m_columns.indexOf(k.column.toLower())));
    return v;
}

// The rows beyond the bound in the direction of travel: for each key in turn, a value beyond
// the bound's, or the same value and the next key beyond. PostgreSQL sorts nulls after every
// value, SQLite before, and the condition follows each engine's order. When the first key
// cannot hold a null beyond the bound, it also bounds the range by itself, so that the engine
// seeks its index there instead of walking from the list's end.
QString Dataset::keysetCondition(const QVariantList& bound, bool forward, bool inclusive,
                                 QVariantList& values) const {
    // Where nulls sort relative to values decides which side of a bound a null lies on.
    const bool nullsLast = m_conn->engine() == Engine::PostgreSQL;
    const int n = int(m_order.size());
    // True when the key's values grow in the direction of travel: an ascending key read forward,
    // or a descending key read backward.
    const auto up = [&](int i) { return m_order.at(i).descending != forward; };
    // A null can lie past a non-null bound only if the key admits nulls, the last open found a
    // null in it, and travel runs towards the end where the engine puts nulls.
    const auto nullBeyond = [&](int i) {
        return m_order.at(i).nullable && m_nullsHeld.value(i) && up(i) == nullsLast;
    };
    // Builds the condition for keys i onwards, recursing for the rest, and appends values in the
    // order their placeholders appear.
    std::function<QString(int)> from = [&](int i) -> QString {
        const QString& e = m_order.at(i).expression;
        const QVariant& b = bound.at(i);
        QString beyond;
        if (b.isNull()) {
            // A null bound has non-null values past it only when nulls sort first in the direction
            // of travel; otherwise nothing on this key lies beyond it.
            if (up(i) != nullsLast)
                beyond = e + QStringLiteral(" is not null");
        } else {
            beyond = e + (up(i) ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
            values << b;
            if (nullBeyond(i))
                beyond = QStringLiteral("(%1 or %2 is null)").arg(beyond, e);
        }
        const QString same =
            b.isNull() ? e + QStringLiteral(" is null") : e + QStringLiteral(" = ?");
        QString rest;
        if (i + 1 < n) {
            // A second copy of the bound feeds the "= ?" of the tie condition.
            if (!b.isNull())
                values << b;
            rest = from(i + 1);
            // When the later keys admit nothing, a tie on this key does not qualify either.
            rest = rest.isEmpty() ? QString() : QStringLiteral("(%1 and (%2))").arg(same, rest);
        } else if (inclusive) {
            if (!b.isNull())
                values << b;
            rest = same;
        }
        if (beyond.isEmpty())
            return rest;
        return rest.isEmpty() ? beyond : QStringLiteral("%1 or %2").arg(beyond, rest);
    };
    const QVariant& first = bound.first();
    // A null first bound, or one with nulls beyond it, cannot be bounded by ">=" or "<=" alone, so
    // the full recursive form is used.
    if (first.isNull() || nullBeyond(0)) {
        const QString rest = from(0);
        // An empty condition means no row lies beyond; "1 = 0" then selects nothing. For example a
        // single nullable key read forward from a null bound on PostgreSQL, exclusive, yields it.
        return QStringLiteral("(%1)").arg(rest.isEmpty() ? QStringLiteral("1 = 0") : rest);
    }
    // The first key bounds the range by itself, so that the engine seeks its index there; in
    // the range, a row past the bound's first value qualifies, and one at that value by the
    // keys after it. Written "<>" rather than ">" so that PostgreSQL estimates the range by
    // the bound alone: near the list's end its estimate of ">" or "=" fell to one member, and
    // it sorted every lot after the bound instead of reading the first ones in order.
    values << first << first;
    // With one key, an inclusive read accepts rows equal to the bound through "1 = 1"; an
    // exclusive one leaves only "<>".
    const QString rest =
        m_order.size() > 1 ? from(1) : (inclusive ? QStringLiteral("1 = 1") : QString());
    return QStringLiteral("%1 %2 ? and (%1 <> ?%3)")
        .arg(m_order.first().expression, up(0) ? QStringLiteral(">=") : QStringLiteral("<="),
             rest.isEmpty() ? QString() : QStringLiteral(" or (%1)").arg(rest));
}

// Reads up to limit rows past an optional bound, in list order, with an optional extra condition
// and its values appended after the keyset values. The ascending or descending sense of each key
// is flipped when reading backward, so the rows nearest the bound come first.
Dataset::Page Dataset::readPage(const QVariantList* bound, bool forward, int limit, bool inclusive,
                                const QString& extra, const QVariantList& extraValues) {
    QVariantList values;
    QString where;
    if (bound)
        where += QStringLiteral(" and ") + keysetCondition(*bound, forward, inclusive, values);
    if (!extra.isEmpty()) {
        where += QStringLiteral(" and (%1)").arg(extra);
        values += extraValues;
    }
    QStringList order;
    for (const OrderKey& k : std::as_const(m_order))
        order << k.expression + (k.descending == forward ? QStringLiteral(" desc") : QString());
    QString sql = m_pageSql.arg(where) + QStringLiteral(" order by ") +
                  order.join(QStringLiteral(", ")) + QStringLiteral(" limit %1").arg(limit + 1);
    if (!m_blockColumns.isEmpty()) {
        // The block is cut first, its own columns made for its rows only, in the same order.
        QStringList again;
        for (const OrderKey& k : std::as_const(m_order)) {
            // The text after the expression's first space, kept after the column when ordering the
            // outer query.
            const QString rest = k.expression.section(QLatin1Char(' '), 1);
            // The outer query sees the inner one only as alias b, so each key is ordered by its
            // column name there, in the same direction as the inner read.
            again << QStringLiteral("b.") + k.column +
                         (rest.isEmpty() ? QString() : QLatin1Char(' ') + rest) +
                         (k.descending == forward ? QStringLiteral(" desc") : QString());
        }
        sql = QStringLiteral("select b.*, %1 from (%2) b order by %3")
                  .arg(m_blockColumns, sql, again.join(QStringLiteral(", ")));
    }
    ResultSet rs = m_conn->select(sql, values);
    // Column names are learned from the first page read after readRows cleared them, lowered like
    // every other name here.
    if (m_columns.isEmpty())
        for (const QString& c : std::as_const(rs.columns))
            m_columns << c.toLower();
    // One row more than asked tells whether the list goes on.
    Page page;
    // For example limit 50 and 51 rows read: more is true and the 51st row is dropped.
    page.more = rs.rows.size() > limit;
    if (page.more)
        rs.rows.removeLast();
    page.rows.reserve(rs.rows.size());
    for (QVariantList& raw : rs.rows)
        page.rows.append(Row{m_nextId++, std::move(raw)});
    if (!forward)
        std::reverse(page.rows.begin(), page.rows.end());
    return page;
}

// Replaces the held rows with a new window and clamps the cursor into it; for example cur 80 with
// 50 rows lands on 49. The current id is taken before the swap, so afterMove reports a move
// whenever the new current row has another id.
void Dataset::setWindow(QList<Row> rows, bool atStart, bool atEnd, int cur, bool held) {
    const quint64 before = currentId();
    m_rows = std::move(rows);
    m_atStart = atStart;
    m_atEnd = atEnd;
    m_fetchHeld = held;
    m_cur = m_rows.isEmpty() ? -1 : qBound(0, cur, int(m_rows.size()) - 1);
    clearFlags();
    emit rowsReset();
    afterMove(before);
}

// Returns the number of rows added, or 0 when fetching after the window is not allowed.
int Dataset::fetchAfter() {
    return canFetchAfter() ? fetch(true) : 0;
}

int Dataset::fetchBefore() {
    return canFetchBefore() ? fetch(false) : 0;
}

// Appends or prepends one block beyond the window's edge row, returning how many rows came.
// Nothing is read while a row is being edited or when no row is held to give a bound.
int Dataset::fetch(bool forward) {
    if (isEditing() || m_rows.isEmpty())
        return 0;
    const QVariantList bound = orderValues(forward ? m_rows.last() : m_rows.first());
    Page page;
    try {
        page = readPage(&bound, forward, Block);
    } catch (const DbError&) {
        // A failed read holds further automatic fetches and passes the error on; next and prior
        // clear the hold when the operator moves.
        m_fetchHeld = true;
        throw;
    }
    const int n = int(page.rows.size());
    if (forward) {
        m_atEnd = !page.more;
        m_rows += page.rows;
    } else {
        m_atStart = !page.more;
        m_rows = page.rows + m_rows;
        // Prepended rows push the current row down by n, so the index is shifted to stay on it.
        m_cur += n;
    }
    if (n > 0)
        emit rowsAdded(forward ? int(m_rows.size()) - n : 0, n);
    return n;
}

// Opens a window at a position in the list: a block from the bound on, then half a block before
// the first row found, with the cursor on that first row. Returns false, leaving the window as it
// was, when nothing lies at or after the bound.
bool Dataset::openAround(const QVariantList& bound, bool inclusive) {
    const Page after = readPage(&bound, true, Block, inclusive);
    if (after.rows.isEmpty())
        return false;
    const QVariantList at = orderValues(after.rows.first());
    // Read exclusively from the first row found, so that row does not appear twice.
    const Page before = readPage(&at, false, Block / 2);
    setWindow(before.rows + after.rows, !before.more, !after.more, int(before.rows.size()));
    return true;
}

// Re-reads the current row by its order values. If the row at that position now has other order
// values, the row has gone or moved, and the window is reopened at the next row, or at the list's
// end when none follows.
void Dataset::refreshRow() {
    requireOpen();
    checkBrowseMode();
    if (!isPaged() || m_rows.isEmpty()) {
        open();
        return;
    }
    const QVariantList at = orderValues(m_rows.at(m_cur));
    const QList<Row> found = readPage(&at, true, 1, true).rows;
    if (found.isEmpty() || orderValues(found.first()) != at) {
        if (!openAround(at, false)) {
            m_atEnd = false; // the rows held are not the list's end any more
            last();
        }
        return;
    }
    // Only the values are replaced: the row keeps its id, so bookmarks and the view's rows still
    // point at it.
    m_rows[m_cur].values = found.first().values;
    emit rowChanged(m_cur);
    emit dataChanged(QString());
    if (afterScroll)
        afterScroll();
}

// Shrinks a paged window to the current row alone. Both end flags are cleared so that any move
// reads again from the database.
void Dataset::release() {
    if (!isPaged() || !isOpen() || isEditing() || m_rows.size() <= 1)
        return;
    QList<Row> kept{m_rows.at(m_cur)};
    m_rows = std::move(kept);
    m_cur = 0;
    m_atStart = m_atEnd = false;
    m_fetchHeld = true; // the views read nothing more until the list is moved
    emit rowsReset();
}

// Definitions are keyed by the lowered name; redefining a field resets its kind and label but
// keeps its other members.
FieldDef& Dataset::defineField(const QString& name, FieldKind kind, const QString& label) {
    FieldDef& d = m_defs[name.toLower()];
    d.name = name.toLower();
    d.kind = kind;
    d.label = label;
    return d;
}

void Dataset::addLookupField(const QString& name, const QString& keyField, Dataset* lookup,
                             const QString& lookupKey, const QString& lookupResult,
                             const QString& label) {
    // A lookup field has no column of its own: its value is found through the lookup dataset's
    // rows. Listed in m_lookups, it follows the columns in fieldNames.
    FieldDef& d = defineField(name, FieldKind::Auto, label);
    d.isLookup = true;
    d.readOnly = true;
    d.keyField = keyField.toLower();
    d.lookupDataset = lookup;
    d.lookupKey = lookupKey.toLower();
    d.lookupResult = lookupResult.toLower();
    if (!m_lookups.contains(d.name))
        m_lookups << d.name;
    // The looked-up text follows the lookup query: refresh the grid when it reopens.
    connect(lookup, &Dataset::rowsReset, this, [this] {
        if (!m_rows.isEmpty())
            emit rowsReset();
    });
}

const FieldDef* Dataset::fieldDef(const QString& name) const {
    auto it = m_defs.constFind(name.toLower());
    return it == m_defs.constEnd() ? nullptr : &it.value();
}

QStringList Dataset::fieldNames() const {
    return m_columns + m_lookups;
}

bool Dataset::hasField(const QString& name) const {
    const QString n = name.toLower();
    return m_columns.contains(n) || m_lookups.contains(n);
}

// Returns -1 for a lookup field, which has no column, and throws for a name that is neither a
// column nor a lookup field.
int Dataset::columnIndex(const QString& field) const {
    const int i = int(m_columns.indexOf(field.toLower()));
    if (i < 0 && !m_lookups.contains(field.toLower()))
        throw DbError(QStringLiteral("Campo '%1' não encontrado.").arg(field));
    return i;
}

QVariant Dataset::normalize(int column, const QVariant& v) const {
    return normalize(fieldDef(m_columns.at(column)), v);
}

// Converts a raw engine value by the field's kind. Null or invalid input becomes an invalid
// QVariant for a typed field and passes as is for Auto or for a field without definition; an
// invalid date or time also becomes null.
QVariant Dataset::normalize(const FieldDef* d, const QVariant& v) {
    if (!d || v.isNull() || !v.isValid()) {
        if (d && d->kind != FieldKind::Auto)
            return QVariant();
        return v;
    }
    switch (d->kind) {
    case FieldKind::String:
        return v.toString();
    case FieldKind::Integer:
        return v.toInt();
    case FieldKind::Money:
        return Money::fromVariant(v).toVariant();
    case FieldKind::Date:
    case FieldKind::DateTime: {
        const QDateTime dt = DateCodec::fromDb(v);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldKind::Boolean:
        // A text boolean is true only for "1" or "true" in any case; any other text is false.
        if (v.metaType().id() == QMetaType::QString)
            return v.toString() == QLatin1String("1") || v.toString().toLower() == "true";
        return v.toBool();
    case FieldKind::Auto:
        break;
    }
    return v;
}

// Emits only on a real change; opened emits by itself when a re-read stays in Browse.
void Dataset::setState(State s) {
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

// Both ends are reported only when no row is held; otherwise both flags are cleared.
void Dataset::clearFlags() {
    m_bof = m_rows.isEmpty();
    m_eof = m_rows.isEmpty();
}

void Dataset::open() {
    // Closing first gives views a reset and an Inactive state before the new rows.
    if (isOpen())
        close();
    readRows();
    opened(false);
}

void Dataset::reopen() {
    if (!isOpen()) {
        open();
        return;
    }
    // readRows has cleared the columns before it fails, so closing leaves the dataset Inactive
    // rather than holding old rows without columns.
    try {
        readRows();
    } catch (...) {
        close();
        throw;
    }
    opened(true);
}

void Dataset::readRows() {
    if (beforeOpen)
        beforeOpen();
    m_columns.clear();
    if (isPaged()) {
        // Whether a key can meet a null shapes the conditions that page the list.
        m_nullsHeld.clear();
        // One probe per nullable key, limited to one row, asks whether the list holds a null in
        // it; keysetCondition reads the result through m_nullsHeld.
        for (const OrderKey& k : std::as_const(m_order))
            m_nullsHeld << (k.nullable &&
                            !m_conn
                                 ->select(m_pageSql.arg(
                                              QStringLiteral(" and %1 is null").arg(k.expression)) +
                                          QStringLiteral(" limit 1"))
                                 .rows.isEmpty());
        // The first block, with the cursor later set on its first row by opened.
        Page page = readPage(nullptr, true, Block);
        m_atStart = true;
        m_atEnd = !page.more;
        m_rows = std::move(page.rows);
        m_fetchHeld = false;
    } else {
        // Bind only the parameters the statement names.
        QVariantMap bound;
        // Parameters the statement does not name are left out of the bound map.
        for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
            if (namesParam(m_sql, it.key()))
                bound.insert(it.key(), it.value());
        ResultSet rs = m_conn->select(m_sql, bound);
        for (const QString& c : rs.columns)
            m_columns << c.toLower();
        m_rows.clear();
        m_rows.reserve(rs.rows.size());
        // Values are held as the engine gave them and converted when read: a large result
        // opens fast and only the rows shown are ever converted.
        for (QVariantList& raw : rs.rows)
            m_rows.append(Row{m_nextId++, std::move(raw)});
    }
}

void Dataset::opened(bool again) {
    // The cursor starts on the first row, or at -1 when none was read, with both bof and, for an
    // empty list, eof set.
    m_cur = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    m_modified = false;
    m_changed.clear();
    emit rowsReset();
    // Read again, the list tells its state even when it stays the same: what hangs on it
    // (buttons, boxes) follows the new rows.
    if (again && m_state == State::Browse)
        emit stateChanged();
    setState(State::Browse);
    emit dataChanged(QString());
    emit currentRowChanged(m_cur);
    if (afterOpen)
        afterOpen();
    if (afterScroll)
        afterScroll();
}

void Dataset::close() {
    if (!isOpen())
        return;
    m_rows = {};
    m_cur = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_changed.clear();
    emit rowsReset();
    setState(State::Inactive);
    emit dataChanged(QString());
    if (afterClose)
        afterClose();
}

// A row being edited is written when something was changed; otherwise it is cancelled, which drops
// a blank new row.
void Dataset::checkBrowseMode() {
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

// Signals and afterScroll run only when the current row's id differs from the one before, so a
// move that lands on the same row stays silent. An id of 0 stands for no current row.
void Dataset::afterMove(quint64 previousId) {
    const quint64 now = m_cur >= 0 ? m_rows.at(m_cur).id : 0;
    if (now == previousId)
        return;
    emit currentRowChanged(m_cur);
    emit dataChanged(QString());
    if (afterScroll)
        afterScroll();
}

void Dataset::requireOpen() const {
    if (!isOpen())
        throw DbError(ClosedError);
}

quint64 Dataset::currentId() const {
    return m_cur >= 0 && m_cur < m_rows.size() ? m_rows.at(m_cur).id : 0;
}

int Dataset::indexOfId(quint64 id) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

// Compares by text, so an integer key 5 matches a stored "5". Returns -1 when the key column is
// not in the result or the key is null.
int Dataset::indexOfKey(const QVariant& key) const {
    const int k = int(m_columns.indexOf(m_key));
    if (k < 0 || key.isNull())
        return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariant v = rawAt(i, k);
        if (!v.isNull() && v.toString() == key.toString())
            return i;
    }
    return -1;
}

// Moves to `target`, counted in the rows as they are once the editing has ended (see the
// callers: each ends it first, then works out where to go).
void Dataset::moveCursor(int target, bool forward) {
    const quint64 before = currentId();
    const int n = int(m_rows.size());
    if (n == 0) {
        m_bof = m_eof = true;
        return;
    }
    // The cursor stays where it was; only the flags change.
    if (target < 0 || target >= n) {
        // No row beyond: the flag of that end is set, the other cleared.
        m_bof = !forward;
        m_eof = forward;
        return;
    }
    // Flags are cleared only by an actual move, so staying on the same row keeps the flags it had.
    const bool moved = target != m_cur;
    m_cur = target;
    if (moved) {
        m_bof = false;
        m_eof = false;
    }
    afterMove(before);
}

void Dataset::first() {
    requireOpen();
    checkBrowseMode();
    // A paged window not already at the list's start is replaced by the first block.
    if (isPaged() && !m_atStart) {
        Page page = readPage(nullptr, true, Block);
        setWindow(std::move(page.rows), true, !page.more, 0);
    }
    moveCursor(0, false);
    // Set after moveCursor, which leaves the flags alone when the cursor was already on row 0.
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void Dataset::last() {
    requireOpen();
    // The last row of those that remain once a blank new row is dropped.
    checkBrowseMode();
    if (isPaged() && !m_atEnd) {
        // Read backward, so the block ends with the list's last row once readPage has reversed it.
        Page page = readPage(nullptr, false, Block);
        const int lastRow = int(page.rows.size()) - 1;
        setWindow(std::move(page.rows), !page.more, true, lastRow);
    }
    moveCursor(int(m_rows.size()) - 1, true);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void Dataset::next() {
    requireOpen();
    checkBrowseMode();
    // At the last held row one more block is fetched; if none comes, moveCursor finds no row
    // beyond and sets eof.
    if (m_cur + 1 >= m_rows.size()) {
        m_fetchHeld = false; // the operator's own move reads on, and meets any failure
        fetchAfter();
    }
    moveCursor(m_cur + 1, true);
}

void Dataset::prior() {
    requireOpen();
    checkBrowseMode();
    // fetchBefore shifts m_cur by the rows prepended, so m_cur - 1 then lands on the row just
    // before.
    if (m_cur <= 0) {
        m_fetchHeld = false;
        fetchBefore();
    }
    moveCursor(m_cur - 1, false);
}

void Dataset::moveTo(int row) {
    if (row == m_cur)
        return;
    requireOpen();
    // The row the operator pointed at is found again after the editing ends: dropping a blank
    // new row above it shifts it up by one.
    const quint64 target = bookmarkAt(row).id;
    const bool forward = row > m_cur;
    checkBrowseMode();
    // An out-of-range row gives no bookmark id, so the index itself is used. A target row that
    // vanished when the edit ended, such as the blank new row itself, leaves the cursor where it
    // is.
    const int at = target ? indexOfId(target) : row;
    if (target && at < 0)
        return;
    moveCursor(at, forward);
}

// On a paged list with a searchable expression for the field, the database is searched; otherwise
// the held rows are scanned and the first match becomes current. Returns false without moving when
// nothing matches.
bool Dataset::locate(const QString& field, const QVariant& value, int options) {
    checkBrowseMode();
    const bool partial = options & PartialKey;
    const QString searched = m_searchable.value(field.toLower());
    if (isPaged() && !searched.isEmpty()) {
        if (value.isNull())
            return locatePaged(searched + QStringLiteral(" is null"), {});
        // A partial search for empty text matches null or empty values.
        if (partial && value.toString().isEmpty())
            return locatePaged(QStringLiteral("%1 is null or %1 = ''").arg(searched), {});
        if (!partial && !(options & CaseInsensitive))
            return locatePaged(searched + QStringLiteral(" = ?"), {value});
        // The text as typed, its wildcards taken literally.
        QString pattern = value.toString();
        // Backslash is escaped first so the backslashes added for "%" and "_" are not doubled
        // again; "50%_a" becomes "50\%\_a", and "50\%\_a%" when partial.
        for (const char* c : {"\\", "%", "_"})
            pattern.replace(QLatin1String(c), QStringLiteral("\\") + QLatin1String(c));
        if (partial)
            pattern += QLatin1Char('%');
        return (options & CaseInsensitive)
                   ? locatePaged(
                         QStringLiteral("lower(%1) like lower(?) escape '\\'").arg(searched),
                         {pattern})
                   : locatePaged(QStringLiteral("%1 like ? escape '\\'").arg(searched), {pattern});
    }
    const Qt::CaseSensitivity cs =
        (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString wanted = value.toString();
    const FieldDef* d = fieldDef(field);
    // An integer value sought exactly on an Integer field uses rowOf's numeric comparison instead
    // of the general scan.
    const bool whole = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong;
    int found = -1;
    if (!partial && whole && d && d->kind == FieldKind::Integer) {
        found = rowOf(field, value); // a code among many thousands of rows
    } else {
        for (int i = 0; i < m_rows.size() && found < 0; ++i) {
            const QVariant v = valueAt(i, field);
            bool match;
            // Null, or empty text sought partially, matches a null or empty value; partial
            // otherwise matches by prefix; text on either side compares as text; anything else
            // compares as QVariant.
            if (value.isNull() || (partial && wanted.isEmpty()))
                match = v.isNull() || v.toString().isEmpty();
            else if (partial)
                match = !v.isNull() && v.toString().startsWith(wanted, cs);
            else if (v.metaType().id() == QMetaType::QString ||
                     value.metaType().id() == QMetaType::QString)
                match = !v.isNull() && v.toString().compare(wanted, cs) == 0;
            else
                match = v == value;
            if (match)
                found = i;
        }
    }
    if (found < 0)
        return false;
    jumpTo(found);
    return true;
}

// Finds the first row in list order that meets the condition. A held row with the same last order
// value is moved to directly; otherwise a window is opened around the row, inclusive so that it is
// read too.
bool Dataset::locatePaged(const QString& condition, const QVariantList& values) {
    const QList<Row> found = readPage(nullptr, true, 1, false, condition, values).rows;
    if (found.isEmpty())
        return false;
    // A row already held is moved to without reading the rows around it again.
    const QVariantList at = orderValues(found.first());
    for (int i = 0; i < m_rows.size(); ++i)
        if (orderValues(m_rows.at(i)).last() == at.last()) {
            jumpTo(i);
            return true;
        }
    return openAround(at, true);
}

// Makes a row given as a full value list, in column order, the current one. A held row with the
// same last order value is moved to; otherwise the window becomes that row alone, with a new id.
void Dataset::gotoRow(const QVariantList& row) {
    requireOpen();
    checkBrowseMode();
    Row found{m_nextId++, row};
    // The last key of the order is unique.
    const QVariant key = orderValues(found).last();
    for (int i = 0; i < m_rows.size(); ++i)
        if (orderValues(m_rows.at(i)).last() == key) {
            jumpTo(i);
            return;
        }
    // Held while the views are told of it, since a view whose scroll bar ends at the one row
    // would read the next block at once: they read the rows around it as they lay the list out
    // again, after the caller's action.
    const quint64 id = found.id;
    setWindow({std::move(found)}, false, false, 0, true);
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            // Runs once control returns to the event loop, and clears the hold only if the window
            // is still that single row.
            if (m_rows.size() == 1 && m_rows.first().id == id)
                m_fetchHeld = false;
        },
        Qt::QueuedConnection);
}

// Returns the first held row whose raw value equals value, or -1 when the dataset is closed, the
// value is null or the field is a lookup field. An Int value 42 matches a LongLong 42 through
// toLongLong; other pairs use QVariant equality.
int Dataset::rowOf(const QString& field, const QVariant& value) const {
    if (!isOpen() || value.isNull())
        return -1;
    const int c = columnIndex(field);
    if (c < 0) // a lookup field
        return -1;
    // Whole numbers, as keys are, compared as numbers straight away: QVariant's general
    // comparison would take most of the time on a long list.
    const bool whole = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong;
    const qlonglong n = value.toLongLong();
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariant v = rawAt(i, c);
        const int t = v.typeId();
        if (whole && (t == QMetaType::LongLong || t == QMetaType::Int) ? v.toLongLong() == n
                                                                       : v == value)
            return i;
    }
    return -1;
}

Bookmark Dataset::bookmark() const {
    return m_cur >= 0 ? Bookmark{m_rows.at(m_cur).id} : Bookmark{};
}

Bookmark Dataset::bookmarkAt(int row) const {
    return row >= 0 && row < m_rows.size() ? Bookmark{m_rows.at(row).id} : Bookmark{};
}

// Ids are per held row, so a bookmark of a row dropped by a window change is not found and false
// is returned.
bool Dataset::gotoBookmark(const Bookmark& b) {
    checkBrowseMode();
    const int at = b.isValid() ? indexOfId(b.id) : -1;
    if (at < 0)
        return false;
    jumpTo(at);
    return true;
}

// Moves straight to a held row: the flags are cleared unless the list is empty.
void Dataset::jumpTo(int row) {
    const quint64 before = currentId();
    m_cur = row;
    clearFlags();
    afterMove(before);
}

// A lookup field reads its key field, recursively if that is a lookup field too, and asks the
// lookup dataset; a null key or no lookup dataset gives null. For a column, an unknown field
// throws before the row is checked, and a row out of range gives null.
QVariant Dataset::valueAt(int row, const QString& field) const {
    const QString f = field.toLower();
    const FieldDef* d = fieldDef(f);
    if (d && d->isLookup) {
        const QVariant key = valueAt(row, d->keyField);
        if (key.isNull() || !d->lookupDataset)
            return {};
        return d->lookupDataset->lookup(d->lookupKey, key, d->lookupResult);
    }
    const int c = columnIndex(f);
    if (row < 0 || row >= m_rows.size())
        return {};
    return normalize(d, rawAt(row, c));
}

QVariant Dataset::value(const QString& field) const {
    return valueAt(m_cur, field);
}

QString Dataset::asString(const QString& field) const {
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

int Dataset::asInteger(const QString& field) const {
    return value(field).toInt();
}

bool Dataset::asBoolean(const QString& field) const {
    return value(field).toBool();
}

Money Dataset::asMoney(const QString& field) const {
    return Money::fromVariant(value(field));
}

QDateTime Dataset::asDateTime(const QString& field) const {
    return DateCodec::fromDb(value(field));
}

bool Dataset::isNull(const QString& field) const {
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

QString Dataset::displayTextAt(int row, const QString& field) const {
    return textOf(fieldDef(field), valueAt(row, field));
}

// Formats a value for display by the field's kind; a null or invalid value gives empty text, and a
// field without definition is shown by toString.
QString Dataset::textOf(const FieldDef* d, const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    const FieldKind kind = d ? d->kind : FieldKind::Auto;
    switch (kind) {
    case FieldKind::Money:
        return Money::fromVariant(v).format(d->decimals);
    case FieldKind::Date:
        return DateCodec::toText(DateCodec::fromDb(v).date());
    case FieldKind::DateTime: {
        const QDateTime dt = DateCodec::fromDb(v);
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case FieldKind::Boolean:
        return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    default:
        return v.toString();
    }
}

QString Dataset::displayText(const QString& field) const {
    return displayTextAt(m_cur, field);
}

// Scans the held rows for the first whose key field equals key as text, and returns its result
// field converted by that field's definition. A closed dataset or no match gives null.
QVariant Dataset::lookup(const QString& keyField, const QVariant& key,
                         const QString& resultField) const {
    if (!isOpen())
        return {};
    const int k = columnIndex(keyField);
    const int r = columnIndex(resultField);
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariant v = rawAt(i, k);
        if (!v.isNull() && v.toString() == key.toString())
            return normalize(r, rawAt(i, r));
    }
    return {};
}

// Only a column can be set while editing or inserting. The snapshot for rollback is taken before
// the value changes, and the column is recorded for postEdit's SET list.
void Dataset::setValue(const QString& field, const QVariant& value) {
    if (!isEditing())
        throw DbError(QStringLiteral("O conjunto de dados não está em edição ou inclusão."));
    const int c = columnIndex(field);
    if (c < 0)
        throw DbError(QStringLiteral("O campo '%1' não pode ser alterado.").arg(field));
    keepForRollback();
    QVariant v = value;
    const FieldDef* d = fieldDef(m_columns.at(c));
    // A plain date on a Date field is stored as that date at midnight.
    if (d && d->kind == FieldKind::Date && v.metaType().id() == QMetaType::QDate)
        v = QDateTime(v.toDate(), QTime(0, 0));
    // Empty text on a typed field other than String becomes null, so "" into an Integer field is
    // stored as null rather than 0.
    if (v.metaType().id() == QMetaType::QString && v.toString().isEmpty() && d &&
        d->kind != FieldKind::String && d->kind != FieldKind::Auto)
        v = QVariant();
    m_rows[m_cur].values[c] = v;
    m_changed.insert(c);
    m_modified = true;
    emit rowChanged(m_cur);
    emit dataChanged(m_columns.at(c));
}

// With no rows, editing starts an insert instead. The copy in m_backup restores the row on cancel,
// gives the UPDATE the key as it was, and gives changeOf the values before.
void Dataset::edit() {
    requireOpen();
    if (isEditing())
        return;
    if (m_rows.isEmpty()) {
        insert();
        return;
    }
    keepForRollback();
    m_backup = m_rows.at(m_cur);
    m_changed.clear();
    m_modified = false;
    setState(State::Edit);
}

void Dataset::insertAt(int index) {
    requireOpen();
    checkBrowseMode();
    keepForRollback();
    Row r{m_nextId++, QVariantList(m_columns.size())};
    const quint64 before = currentId();
    // An index outside 0 to the row count appends the row.
    if (index < 0 || index > m_rows.size())
        index = int(m_rows.size());
    m_rows.insert(index, r);
    emit rowInserted(index);
    m_cur = index;
    m_bof = m_eof = false;
    m_changed.clear();
    m_modified = false;
    setState(State::Insert);
    // afterInsert may fill defaults through setValue, which marks the row modified.
    if (afterInsert)
        afterInsert();
    // The defaults of a new row are no change of the operator's: a blank new row left by a
    // move is dropped, not stored.
    m_modified = false;
    afterMove(before);
}

void Dataset::insert() {
    // The new row goes before the current one, or at 0 when there is none.
    insertAt(m_cur < 0 ? 0 : m_cur);
}

void Dataset::append() {
    insertAt(int(m_rows.size()));
}

void Dataset::requireUpdateTable() const {
    if (m_table.isEmpty())
        throw DbError(QStringLiteral("Conjunto de dados somente para leitura."));
}

// Read from the connection once per update table and cached; an empty answer means the table was
// not found and throws.
QStringList Dataset::tableColumns() {
    if (m_tableColumns.isEmpty()) {
        m_tableColumns = m_conn->tableColumns(m_table);
        if (m_tableColumns.isEmpty())
            throw DbError(
                QStringLiteral("Tabela %1 não encontrada no banco de dados.").arg(m_table));
    }
    return m_tableColumns;
}

QString Dataset::returnedColumns() {
    // The key first, then the columns of the table the cursor shows: the row as stored, with
    // its defaults and conversions, comes back with the statement that wrote it.
    const QStringList tcols = tableColumns();
    // The key comes first, since postInsert takes the first returned value as the new row's key.
    QStringList cols{m_key};
    for (const QString& c : m_columns)
        if (c != m_key && tcols.contains(c))
            cols << c;
    return cols.join(QStringLiteral(", "));
}

// Copies each returned column into the row by name; names not among the dataset's columns are
// ignored, and an empty result changes nothing.
void Dataset::takeReturned(Row& row, const ResultSet& rs) {
    if (rs.rows.isEmpty())
        return;
    for (int i = 0; i < rs.columns.size(); ++i) {
        const int c = int(m_columns.indexOf(rs.columns.at(i)));
        if (c >= 0)
            row.values[c] = rs.rows.first().at(i);
    }
}

void Dataset::postInsert() {
    const QStringList tcols = tableColumns();
    Row& row = m_rows[m_cur];
    QStringList names;
    QVariantList params;
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString& c = m_columns.at(i);
        // The key, columns not in the table (joined or computed ones) and null values are left
        // out, so the table's defaults fill them.
        if (c == m_key || !tcols.contains(c) || row.values.at(i).isNull())
            continue;
        names << c;
        params << row.values.at(i);
    }
    // With no value to write, the row is made from the table's defaults alone.
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2")
                                  .arg(m_table, returnedColumns())
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                  .arg(m_table, names.join(QStringLiteral(", ")),
                                       Dialect::placeholders(int(names.size())), returnedColumns());
    const ResultSet rs = m_conn->writeReturning(sql, params);
    if (rs.rows.isEmpty() || rs.rows.first().isEmpty())
        throw DbError(QStringLiteral("O banco de dados não devolveu a chave do registro."));
    const int k = int(m_columns.indexOf(m_key));
    if (k >= 0)
        row.values[k] = rs.rows.first().first();
    takeReturned(row, rs);
}

// Writes only the columns changed since edit, in column order, and returns false when the UPDATE
// matched no row. With nothing of the table's changed, no statement is run and true is returned.
bool Dataset::postEdit() {
    const QStringList tcols = tableColumns();
    const int k = int(m_columns.indexOf(m_key));
    if (k < 0)
        throw DbError(QStringLiteral("Chave %1 ausente da consulta.").arg(m_key));
    Row& row = m_rows[m_cur];
    QList<int> changed = m_changed.values();
    std::sort(changed.begin(), changed.end());
    QStringList sets;
    QVariantList params;
    for (int i : std::as_const(changed)) {
        const QString& c = m_columns.at(i);
        if (c == m_key || !tcols.contains(c))
            continue;
        sets << c + QStringLiteral(" = ?");
        params << row.values.at(i);
    }
    if (sets.isEmpty())
        return true;
    // The key as it was before the edit finds the row, even if the edit changed it.
    params << m_backup.values.at(k);
    const ResultSet rs = m_conn->writeReturning(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? RETURNING %4")
            .arg(m_table, sets.join(QStringLiteral(", ")), m_key, returnedColumns()),
        params);
    if (rs.rows.isEmpty())
        return false;
    takeReturned(row, rs);
    return true;
}

void Dataset::post() {
    if (!isEditing())
        return;
    requireUpdateTable();
    if (m_state == State::Insert)
        writeRow(RowChange::Kind::Insert, [this] {
            postInsert();
            return true;
        });
    else
        writeRow(RowChange::Kind::Update, [this] { return postEdit(); });
    posted();
}

// The row just written is the current one, browsed, with nothing changed.
void Dataset::posted() {
    m_modified = false;
    m_changed.clear();
    clearFlags();
    emit rowChanged(m_cur);
    setState(State::Browse);
    emit dataChanged(QString());
    if (afterPost)
        afterPost();
}

// Adds a row already written elsewhere, filled from the returned result, at the end and makes it
// current.
void Dataset::appendWritten(const ResultSet& written) {
    requireOpen();
    checkBrowseMode();
    keepForRollback();
    Row r{m_nextId++, QVariantList(m_columns.size())};
    takeReturned(r, written);
    const quint64 before = currentId();
    m_rows.append(std::move(r));
    // Current before the grids hear of it: they go to the new row once.
    m_cur = int(m_rows.size()) - 1;
    m_bof = m_eof = false;
    emit rowInserted(m_cur);
    afterMove(before);
}

void Dataset::cancel() {
    if (!isEditing())
        return;
    keepForRollback();
    const quint64 before = currentId();
    const bool inserting = m_state == State::Insert;
    // Back in browse before grids hear of the row, so that none of them posts it.
    m_state = State::Browse;
    m_modified = false;
    m_changed.clear();
    if (inserting) {
        const int at = m_cur;
        m_rows.removeAt(at);
        // After removing a blank new row the cursor keeps its index, or falls to the new last row;
        // e.g. removing row 4 of 5 leaves row 3.
        m_cur = m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1);
        emit rowRemoved(at);
    } else {
        m_rows[m_cur] = m_backup;
        emit rowChanged(m_cur);
    }
    clearFlags();
    emit stateChanged();
    emit dataChanged(QString());
    if (afterCancel)
        afterCancel();
    afterMove(before);
}

// While inserting, removal just cancels the blank row; an edit in progress is cancelled before the
// DELETE, so the row is deleted as it was read.
void Dataset::remove() {
    requireOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_rows.isEmpty())
        throw DbError(EmptyError);
    requireUpdateTable();
    if (m_state == State::Edit)
        cancel();
    const int k = int(m_columns.indexOf(m_key));
    if (k < 0)
        throw DbError(QStringLiteral("Chave %1 ausente da consulta.").arg(m_key));
    const quint64 before = currentId();
    writeRow(RowChange::Kind::Delete, [this, k] {
        return m_conn->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, m_key),
                               QVariantList{m_rows.at(m_cur).values.at(k)}) != 0;
    });
    const int at = m_cur;
    m_rows.removeAt(at);
    m_cur = m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1);
    emit rowRemoved(at);
    clearFlags();
    afterMove(before);
}

// Runs one write statement and tells afterWrite of the change. A transaction of its own is opened
// only when afterWrite is set and none is already open, so both commit together.
void Dataset::writeRow(RowChange::Kind kind, const std::function<bool()>& statement) {
    std::optional<TransactionGuard> tx;
    if (afterWrite && !m_conn->inTransaction())
        tx.emplace(*m_conn);
    keepForRollback();
    // A false result means the row was not found: recordGone re-reads the list and throws, so
    // afterWrite and the commit are skipped.
    if (!statement()) {
        // Our own transaction is rolled back first, so that the rows read again are the table's.
        tx.reset();
        recordGone();
    }
    if (afterWrite) {
        const RowChange change = changeOf(kind);
        // An update whose texts all stayed the same is not reported.
        if (kind != RowChange::Kind::Update || !change.fields.isEmpty())
            afterWrite(change);
    }
    if (tx)
        tx->commit();
}

// Describes a write field by field, by label and display text: before only for updates and
// deletes, after only for inserts and updates. The key and columns not in the table are skipped.
Dataset::RowChange Dataset::changeOf(RowChange::Kind kind) {
    using K = RowChange::Kind;
    RowChange change{kind, {}};
    const QStringList tcols = tableColumns();
    const Row& now = m_rows.at(m_cur);
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString& c = m_columns.at(i);
        if (c == m_key || !tcols.contains(c))
            continue;
        // For an insert or delete, before is taken from the current row too; the insert blanks it
        // and the delete blanks after, below.
        const QVariant before = kind == K::Update ? m_backup.values.at(i) : now.values.at(i);
        const QVariant after = kind == K::Delete ? QVariant() : now.values.at(i);
        // A code another dataset looks up is told by what the lookup shows.
        const FieldDef* lookup = nullptr;
        // When several lookup fields use this column as their key, the last one listed gives the
        // text and the label.
        for (const QString& name : m_lookups)
            if (fieldDef(name)->keyField.compare(c, Qt::CaseInsensitive) == 0)
                lookup = fieldDef(name);
        const auto text = [&](const QVariant& v) {
            if (lookup && lookup->lookupDataset && !v.isNull()) {
                const QVariant shown =
                    lookup->lookupDataset->lookup(lookup->lookupKey, v, lookup->lookupResult);
                if (!shown.isNull())
                    return shown.toString();
            }
            const FieldDef* d = fieldDef(c);
            return textOf(d, normalize(d, v));
        };
        const FieldDef* d = lookup ? lookup : fieldDef(c);
        RowChange::Field f{d && !d->label.isEmpty() ? d->label : c,
                           kind == K::Insert ? QString() : text(before),
                           kind == K::Delete ? QString() : text(after)};
        // An update keeps fields whose texts differ; an insert or delete keeps fields with any
        // text.
        if (kind == K::Update ? f.before != f.after : !(f.before + f.after).isEmpty())
            change.fields << f;
    }
    return change;
}

void Dataset::recordGone() {
    // The rows beside it, the one after first, as a delete would leave the cursor: their keys,
    // or a paged list's order values.
    const int k = int(m_columns.indexOf(m_key));
    QVariantList near;
    QList<QVariantList> nearRows;
    for (int i : {m_cur + 1, m_cur - 1}) {
        if (i < 0 || i >= m_rows.size())
            continue;
        if (isPaged())
            nearRows << orderValues(m_rows.at(i));
        else if (k >= 0)
            near << m_rows.at(i).values.at(k);
    }
    try {
        open();
        // A paged list reopens around the first neighbour that still yields rows.
        for (const QVariantList& at : std::as_const(nearRows))
            if (openAround(at, true))
                break;
        // An unpaged list moves to the first neighbour whose key is still held; with none found
        // the cursor stays on the first row.
        for (const QVariant& key : std::as_const(near)) {
            const int at = indexOfKey(key);
            if (at >= 0) {
                moveCursor(at, true);
                break;
            }
        }
    } catch (const DbError&) {
        // The rows could not be read again; what the operator must hear is why the save failed.
    }
    throw DbError(GoneError);
}

void Dataset::keepForRollback() {
    // One snapshot per connection transaction: the serial tells whether this transaction already
    // has one.
    if (!m_conn->inTransaction() || m_keptForTransaction == m_conn->transactionSerial())
        return;
    m_keptForTransaction = m_conn->transactionSerial();
    const Snapshot s{m_columns, m_rows,     m_backup, m_changed, m_cur,  m_bof,
                     m_eof,     m_modified, m_state,  m_atStart, m_atEnd};
    // The rollback callback may run after the dataset is destroyed; QPointer turns it into a no-op
    // then.
    QPointer<Dataset> self(this);
    m_conn->onRollback([self, s] {
        if (self)
            self->restore(s);
    });
}

void Dataset::restore(const Snapshot& s) {
    // Cleared so that the next transaction takes a fresh snapshot.
    m_keptForTransaction = 0;
    m_columns = s.columns;
    m_rows = s.rows;
    m_backup = s.backup;
    m_changed = s.changed;
    m_cur = s.cur;
    m_bof = s.bof;
    m_eof = s.eof;
    m_modified = s.modified;
    // Set directly, so stateChanged below is emitted whether or not the state differs.
    m_state = s.state;
    m_atStart = s.atStart;
    m_atEnd = s.atEnd;
    // Everything may differ: the screens repaint the rows, the toolbar and the bound boxes.
    emit rowsReset();
    emit stateChanged();
    emit dataChanged(QString());
    emit currentRowChanged(m_cur);
}

DataSource::DataSource(Dataset* dataSet, const QString& name, QObject* parent) : QObject(parent) {
    setObjectName(name);
    setDataSet(dataSet);
}

// The previous dataset's signals to this source are cut before the new one is connected; a null
// dataset leaves the source connected to nothing.
void DataSource::setDataSet(Dataset* ds) {
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    if (ds) {
        connect(ds, &Dataset::stateChanged, this, &DataSource::stateChange);
        connect(ds, &Dataset::dataChanged, this, &DataSource::dataChange);
    }
}
