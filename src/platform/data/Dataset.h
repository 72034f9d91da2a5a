#pragma once

#include "platform/data/Connection.h"
#include "platform/data/Money.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class Dataset;

// How a column's values are read, held and shown.
enum class FieldKind { Auto, String, Integer, Money, Date, DateTime, Boolean };

struct FieldDef {
    QString name;
    QString label; // the title lists and grids show
    FieldKind kind = FieldKind::Auto;
    int size = 0;     // text columns: the most characters the column holds
    int decimals = 2; // money: decimals shown
    bool readOnly = false;
    // A lookup field shows `lookupResult` of the row of `lookupDataset` whose `lookupKey`
    // equals this dataset's `keyField`.
    bool isLookup = false;
    QString keyField;
    Dataset* lookupDataset = nullptr;
    QString lookupKey;
    QString lookupResult;
};

// A place in the rows, kept across edits of other rows.
struct Bookmark {
    quint64 id = 0;
    bool isValid() const { return id != 0; }
};

// The record cursor: a select with named parameters opened into an in-memory snapshot of its
// rows (or, paged, a window of them), with a current row, the browse/edit/insert states, the
// modified flag, the begin and end flags, locate, bookmarks and lookup fields. Changes are written
// through to one table by its key. Parameters are written ":name" in the SQL and set by name
// without the colon.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };

    explicit Dataset(Connection* connection, QObject* parent = nullptr);
    // A data module's list, `name` its object name (as logs and defect reports call it).
    Dataset(Connection* connection, const QString& name, QObject* parent);

    Connection* connection() const { return m_conn; }
    void setSql(const QString& sql) { m_sql = sql; }
    void setSql(const QStringList& lines) { m_sql = lines.join(QLatin1Char('\n')); }
    QString sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value) { m_params[name] = value; }
    QVariant param(const QString& name) const { return m_params.value(name); }
    // The table that post and delete write to, and its identity key column.
    void setUpdateTable(const QString& table, const QString& key);
    // One column of a list's order, for reading the list a block at a time.
    struct OrderKey {
        QString column;     // the result column that holds the row's value
        QString expression; // the expression the select orders and compares by
        bool descending = false;
        bool nullable = false; // whether rows of the list may hold null in it
    };
    // Reads the list a block of rows at a time in its order (keyset paging), never the whole
    // table: `sql` is the select without its order, ending its where clause with "%1" where
    // the list puts its own conditions (" and (...)"); `order` is the list's order, its last
    // key unique. The rows held are a window of the list, grown as the operator moves or
    // scrolls past its ends; first, last and locate read the window they need. `searchable`
    // gives the expression of each column that locate finds in the database.
    void setPaged(const QString& sql, const QList<OrderKey>& order,
                  const QHash<QString, QString>& searchable = {});
    // Result columns made only for the rows of a block once the engine has cut it from the
    // list: select terms over the block's row "b", after the select's own columns (a total of
    // each lot's cheques, "(select ... where c.cod_lote = b.cod_lote) as vlr_total"). An engine
    // that sorts part of the list to cut a block then sorts it without them. The order's keys
    // are then columns of the block, compared as their expressions compare them.
    void setBlockColumns(const QString& terms) { m_blockColumns = terms; }
    bool isPaged() const { return !m_order.isEmpty(); }
    // The select of a paged list, its rows' columns the list's in order, without its order,
    // with `condition` on its expressions added: a statement of the caller's may read a row of
    // the list in it (a lookup that also finds where the list must go, for gotoRow).
    QString pagedSql(const QString& condition = {}) const {
        const QString sql = m_pageSql.arg(
            condition.isEmpty() ? QString() : QStringLiteral(" and (%1)").arg(condition));
        return m_blockColumns.isEmpty()
                   ? sql
                   : QStringLiteral("select b.*, %1 from (%2) b").arg(m_blockColumns, sql);
    }
    // Moves to `row`, a row of the list read through pagedSql(): to it among the rows held, or
    // to it as the one row held, the views reading the rows around it as they show them, once
    // the caller's action is done. Reads nothing itself.
    void gotoRow(const QVariantList& row);
    // Whether rows of the list lie before the first row held, or after the last.
    bool canFetchBefore() const { return isPaged() && isOpen() && !m_atStart && !m_fetchHeld; }
    bool canFetchAfter() const { return isPaged() && isOpen() && !m_atEnd && !m_fetchHeld; }
    // Reads the block before the first row held, or after the last; the rows added. Nothing
    // while a row is edited. A block that cannot be read raises DbError; then, as after a
    // release, the views read no block (a server out of reach would hold every scroll for its
    // timeout) until the operator moves the list, whose own moves read on.
    int fetchBefore();
    int fetchAfter();
    // Keeps only the current row (a screen no longer shown); the others are read again once
    // the list is moved. Nothing while a row is edited, nor for a list that is not paged.
    void release();
    // Reads the current row of a paged list again (another action changed it), the views
    // and hooks told as after a move; when the row has left the list, the list is held from
    // the row that followed it. A list that is not paged is opened again.
    void refreshRow();

    // Field definitions; columns without one are held as the engine returns them.
    FieldDef& defineField(const QString& name, FieldKind kind, const QString& label = {});
    void addLookupField(const QString& name, const QString& keyField, Dataset* lookup,
                        const QString& lookupKey, const QString& lookupResult,
                        const QString& label = {});
    const FieldDef* fieldDef(const QString& name) const;
    // Result columns, then lookup fields.
    QStringList fieldNames() const;
    bool hasField(const QString& name) const;

    void open();
    // Reads an open list again, with the parameters its beforeOpen sets, as close and open
    // would, but its views go from the old rows to the new in one step: a close in between tells
    // them twice (the rows gone, the state, every field). A read that fails leaves it closed.
    void reopen();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recordCount() const { return int(m_rows.size()); }
    int recNo() const { return m_cur + 1; } // 1-based; 0 when empty
    int currentRow() const { return m_cur; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool modified() const { return m_modified; }

    void first();
    void prior();
    void next();
    void last();
    // Makes row `row` current (a click in a grid); moves like next/prior do.
    void moveTo(int row);
    bool locate(const QString& field, const QVariant& value, int options = 0);
    // The first row held whose `field` holds `value` (numbers compared by value), without
    // moving; -1 when none. A paged list looks only in the rows it holds.
    int rowOf(const QString& field, const QVariant& value) const;
    Bookmark bookmark() const;
    // The bookmark of row `row`; an invalid one outside the rows.
    Bookmark bookmarkAt(int row) const;
    bool gotoBookmark(const Bookmark& b);

    // The current row's values. A lookup field gives the looked-up value.
    QVariant value(const QString& field) const;
    QString asString(const QString& field) const;
    int asInteger(const QString& field) const;
    bool asBoolean(const QString& field) const;
    Money asMoney(const QString& field) const;
    QDateTime asDateTime(const QString& field) const;
    bool isNull(const QString& field) const;
    // The text a list or a bound box shows for the value.
    QString displayText(const QString& field) const;
    // Any row's value and text, for grids.
    QVariant valueAt(int row, const QString& field) const;
    QString displayTextAt(int row, const QString& field) const;
    // The first row whose `keyField` equals `key`, and its `resultField`; null when none.
    QVariant lookup(const QString& keyField, const QVariant& key, const QString& resultField) const;

    // Needs edit or insert; sets the modified flag.
    void setValue(const QString& field, const QVariant& value);

    void edit();   // on an empty result: insert
    void insert(); // a blank row at the current position
    void append(); // a blank row at the end
    // Writes the row by its key and reads it back; a refusal raises DbError and the row stays
    // as it was. An edit of a row that is no longer in the table raises DbError and reads the
    // rows again, near where the cursor was.
    void post();
    // Appends a row another statement wrote (a server function that checks and writes it with
    // what goes with it, in one round trip) and makes it current, as append() and post() would
    // leave it: the row as stored, from the first row of `written` by column name, browsed.
    // Writes nothing; afterWrite is not run.
    void appendWritten(const ResultSet& written);
    void cancel();
    void remove(); // deletes the current row from the table; a row no longer there as in post()
    // Posts a modified row, cancels an unmodified one; nothing in browse.
    void checkBrowseMode();

    // Hooks, run in the order the states change; an exception in one reaches the caller.
    std::function<void()> beforeOpen, afterOpen, afterClose, afterScroll, afterInsert, afterPost,
        afterCancel;

    // A row that post or remove wrote to the table, as afterWrite sees it.
    struct RowChange {
        enum class Kind { Insert, Update, Delete };
        struct Field {
            QString title;  // the field's label, or its lookup's label, or the column's name
            QString before; // as shown: Update and Delete
            QString after;  // as shown: Insert and Update
        };
        Kind kind;
        // The update table's columns the row shows, the key left out: those filled (Insert,
        // Delete) or those whose text changed (Update).
        QList<Field> fields;
    };
    // Runs after the row's statement and before its transaction commits, the current row being
    // the row written (as stored) or deleted. With this hook set, post and remove open a
    // transaction when none is open, so that what the hook writes commits with the row or not
    // at all; an exception in it undoes the write as a refused statement would.
    std::function<void(const RowChange&)> afterWrite;

signals:
    void stateChanged();
    // A field of the current row changed (field empty: the whole row, e.g. after a move).
    void dataChanged(const QString& field);
    // For grids.
    void rowsReset();
    void rowInserted(int row);
    // Rows of a paged list read at `first` (the beginning or the end of those held).
    void rowsAdded(int first, int count);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);

private:
    void posted();
    struct Row {
        quint64 id = 0;
        QVariantList values;
    };
    // Everything a transaction that does not commit must put back.
    struct Snapshot {
        QStringList columns;
        QList<Row> rows;
        Row backup;
        QSet<int> changed;
        int cur = -1;
        bool bof = true;
        bool eof = true;
        bool modified = false;
        State state = State::Inactive;
        bool atStart = true;
        bool atEnd = true;
    };

    int columnIndex(const QString& field) const;
    QVariant normalize(int column, const QVariant& v) const;
    static QVariant normalize(const FieldDef* d, const QVariant& v);
    void setState(State s);
    void readRows();
    void opened(bool again);
    void requireOpen() const;
    quint64 currentId() const;
    int indexOfId(quint64 id) const;
    int indexOfKey(const QVariant& key) const;
    void keepForRollback();
    void restore(const Snapshot& s);
    [[noreturn]] void recordGone();
    void moveCursor(int target, bool forward);
    void afterMove(quint64 previousId);
    // Makes `row` current after a search: the flags cleared, the hooks told of the move.
    void jumpTo(int row);
    void insertAt(int index);
    void clearFlags();
    void requireUpdateTable() const;
    QStringList tableColumns();
    // The write of the current row and afterWrite in one transaction (the caller's, or one
    // opened here when the hook is set). `statement` gives false when the row is gone.
    void writeRow(RowChange::Kind kind, const std::function<bool()>& statement);
    RowChange changeOf(RowChange::Kind kind);
    static QString textOf(const FieldDef* d, const QVariant& v);
    void postInsert();
    bool postEdit();
    // The columns an INSERT or UPDATE returns: the key, then the table's columns shown.
    QString returnedColumns();
    // Puts the returned row's values into `row`.
    void takeReturned(Row& row, const ResultSet& rs);
    QVariant rawAt(int row, int column) const { return m_rows.at(row).values.at(column); }
    // Paging: up to `limit` rows of the list beyond `bound` (values of the order keys)
    // toward the list's end (`forward`) or its start, in the list's order; the first or last
    // rows when there is no bound. `inclusive` takes the bound's own row too; `extra` is one
    // more condition with its values. `more` tells whether the list goes on past them.
    struct Page {
        QList<Row> rows;
        bool more = false;
    };
    Page readPage(const QVariantList* bound, bool forward, int limit, bool inclusive = false,
                  const QString& extra = {}, const QVariantList& extraValues = {});
    // The next page toward the list's end or its start, put at that end of the rows held.
    int fetch(bool forward);
    QString keysetCondition(const QVariantList& bound, bool forward, bool inclusive,
                            QVariantList& values) const;
    QVariantList orderValues(const Row& row) const;
    // Replaces the rows held by `rows`, `atStart`/`atEnd` telling whether they reach the
    // list's ends, the cursor on `cur`, and tells the views; `held`, that they read no block
    // until the hold is lifted.
    void setWindow(QList<Row> rows, bool atStart, bool atEnd, int cur, bool held = false);
    // Holds the rows around the row whose order values are `bound` (it included when
    // `inclusive`, else the first after it), the cursor there; false when no row is at or
    // after it.
    bool openAround(const QVariantList& bound, bool inclusive);
    // Paged locate: the first row of the list where `condition` holds, made current.
    bool locatePaged(const QString& condition, const QVariantList& values);

    Connection* m_conn;
    QString m_sql;
    QVariantMap m_params;
    QString m_table;
    QString m_key;
    QStringList m_tableColumns; // cached columns of the update table
    QHash<QString, FieldDef> m_defs;
    QStringList m_lookups; // lookup field names, in order of definition
    QStringList m_columns; // result columns, lower case
    QList<Row> m_rows;
    Row m_backup;        // the row as it was before edit
    QSet<int> m_changed; // columns changed since edit/insert
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    State m_state = State::Inactive;
    quint64 m_nextId = 1;
    quint64 m_keptForTransaction = 0; // the transaction whose rollback puts this cursor back
    // Paging.
    static constexpr int Block = 100;
    QString m_pageSql;
    QString m_blockColumns;
    QList<OrderKey> m_order;
    QHash<QString, QString> m_searchable;
    QList<bool> m_nullsHeld; // per order key: whether the list held a null when opened
    bool m_atStart = true;
    bool m_atEnd = true;
    bool m_fetchHeld = false;
};

// Ties a dataset to the screen: relays its state and data notifications.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr) : QObject(parent) {}
    // A data module's source of `dataSet` for its screen's widgets, named `name`.
    DataSource(Dataset* dataSet, const QString& name, QObject* parent);
    void setDataSet(Dataset* ds);
    Dataset* dataSet() const { return m_ds; }

signals:
    void stateChange();
    void dataChange(const QString& field);

private:
    Dataset* m_ds = nullptr;
};
