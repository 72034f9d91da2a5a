#include "platform/widgets/DbGrid.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/Guarded.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QValidator>

namespace {

// Refuses typing beyond the column's size. Unlike a maximum length it never cuts the stored
// value the cell editor starts with.
class LengthValidator : public QValidator {
public:
    LengthValidator(int size, QObject* parent) : QValidator(parent), m_size(size) {}
    State validate(QString& input, int&) const override {
        return input.size() <= m_size ? Acceptable : Invalid;
    }

private:
    int m_size;
};

// The row of column titles. Its height is measured once for its titles, font and style, and
// measured again only when the list tells of other titles: the toolkit measures every title
// whenever the rows are read again, that is on most moves to another lot.
class TitleHeader : public QHeaderView {
public:
    explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    QSize sizeHint() const override {
        if (!m_hint.isValid())
            m_hint = QHeaderView::sizeHint();
        return m_hint;
    }
    void setModel(QAbstractItemModel* model) override {
        for (const QMetaObject::Connection& c : std::as_const(m_watch))
            disconnect(c);
        m_watch.clear();
        QHeaderView::setModel(model);
        m_hint = QSize();
        if (!model)
            return;
        const auto forget = [this] { m_hint = QSize(); };
        m_watch = {connect(model, &QAbstractItemModel::headerDataChanged, this, forget),
                   connect(model, &QAbstractItemModel::modelReset, this, forget),
                   connect(model, &QAbstractItemModel::columnsInserted, this, forget),
                   connect(model, &QAbstractItemModel::columnsRemoved, this, forget),
                   connect(model, &QAbstractItemModel::columnsMoved, this, forget),
                   connect(model, &QAbstractItemModel::layoutChanged, this, forget)};
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_hint = QSize();
        return QHeaderView::event(e);
    }

private:
    mutable QSize m_hint;
    QList<QMetaObject::Connection> m_watch;
};

class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!m_grid->onDrawColumnCell)
            return;
        DbGridCell cell;
        cell.painter = painter;
        cell.rect = option.rect;
        cell.row = index.row();
        cell.column = index.column();
        cell.field = m_grid->columns().value(index.column());
        cell.selected = option.state & QStyle::State_Selected;
        const Dataset* ds = m_grid->dataset();
        cell.current = ds && index.row() == ds->currentRow();
        cell.grid = m_grid;
        cell.option = option;
        initStyleOption(&cell.option, index);
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        cell.brush = cell.selected ? option.palette.brush(group, QPalette::Highlight)
                                   : option.palette.brush(group, QPalette::Base);
        painter->save();
        m_grid->onDrawColumnCell(cell);
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            const Dataset* ds = m_grid->dataset();
            const FieldDef* d =
                ds ? ds->fieldDef(m_grid->columns().value(index.column())) : nullptr;
            if (d && d->size > 0)
                e->setValidator(new LengthValidator(d->size, e));
        }
        return w;
    }

private:
    DbGrid* m_grid;
};

} // namespace

void DbGridCell::fill() const {
    painter->fillRect(rect, brush);
}

void DbGridCell::drawText() const {
    const QModelIndex index = grid->datasetModel()->index(row, column);
    const QString text = index.data().toString();
    // Amounts keep their right alignment when the row is painted again.
    const QVariant align = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment alignment =
        align.isValid() ? Qt::Alignment(align.toInt()) : Qt::AlignLeft | Qt::AlignVCenter;
    const QPalette::ColorGroup group =
        (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const int tick = grid->multiSelect() && column == 0 ? DbGrid::TickWidth : 0;
    const QRect r = rect.adjusted(3 + tick, 0, -3, 0);
    painter->drawText(r, alignment, option.fontMetrics.elidedText(text, Qt::ElideRight, r.width()));
}

void DbGridCell::drawFocus() const {
    if (!(option.state & QStyle::State_HasFocus))
        return;
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.rect = rect.adjusted(1, 1, -1, -1);
    focus.backgroundColor = brush.color();
    grid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, grid);
}

void DbGridCell::drawTick() const {
    const QPalette::ColorGroup group =
        (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    const int x = rect.left() + 3;
    const int y = rect.center().y();
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + 3, y + 3);
    path.lineTo(x + 9, y - 4);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(option.palette.color(group, QPalette::HighlightedText), 2));
    painter->drawPath(path);
    painter->restore();
}

void DbGridCell::drawRowFrame() const {
    // Each cell draws its part: the top and bottom edges, the sides on the first and last
    // columns.
    const QColor c = option.palette.color(QPalette::Text);
    const int w = 2;
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), w), c);
    painter->fillRect(QRect(rect.left(), rect.bottom() - w + 1, rect.width(), w), c);
    if (column == 0)
        painter->fillRect(QRect(rect.left(), rect.top(), w, rect.height()), c);
    if (column == grid->model()->columnCount() - 1)
        painter->fillRect(QRect(rect.right() - w + 1, rect.top(), w, rect.height()), c);
}

QVariant DbGridCell::value() const {
    const Dataset* ds = grid->dataset();
    return ds ? ds->valueAt(row, field) : QVariant();
}

DbGrid::DbGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A read-only list passes Tab on to the next control; an editable one moves between cells.
    setTabKeyNavigation(false);
    setAlternatingRowColors(false);
    setItemDelegate(new CellDelegate(this));
    setHorizontalHeader(new TitleHeader(this));
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(true);
    // The rows' scroll bar is always there, as the width the grid asks for counts it: a bar that
    // came and went with the number of rows made the stretched last column change its width and
    // the toolkit lay the grid out again at each move between lots of different sizes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (m_popupMenu)
            m_popupMenu->popup(viewport()->mapToGlobal(at));
    });
    setWordWrap(false);
    setBackgroundColor(palette().color(QPalette::Button));
}

void DbGrid::setBackgroundColor(const QColor& c) {
    // A palette set, even the same, is worked out again for the grid and its children.
    if (c == backgroundColor())
        return;
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    setPalette(p);
}

QColor DbGrid::backgroundColor() const {
    return palette().color(QPalette::Base);
}

Dataset* DbGrid::dataset() const {
    return m_source ? m_source->dataSet() : nullptr;
}

void DbGrid::setDataSource(DataSource* source) {
    if (Dataset* old = dataset())
        disconnect(old, nullptr, this, nullptr);
    m_source = source;
    Dataset* ds = dataset();
    DatasetModel* old = m_model;
    m_model = ds ? new DatasetModel(ds, this) : nullptr;
    if (m_model) {
        // Told once the scrolling that asked for the block is over.
        connect(m_model, &DatasetModel::blockReadFailed, this, [this](const QString& message) {
            QTimer::singleShot(0, this, [this, message] {
                Dialogs::messageBox(
                    this, QStringLiteral("Não foi possível ler o restante da lista.\n\r") + message,
                    QStringLiteral("Atenção"));
            });
        });
        m_model->setColumns(m_columns);
        m_model->setEditable(m_editable);
        // While rows come and go the view moves its current index by itself; that is not the
        // operator choosing a row. Connected before setModel, so that it runs before the
        // selection model reacts.
        auto hold = [this] { m_syncing = true; };
        auto release = [this] { m_syncing = false; };
        connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, release);
        connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, release);
        connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, hold);
        connect(m_model, &QAbstractItemModel::modelReset, this, release);
    }
    setModel(m_model);
    delete old;
    if (!ds)
        return;
    // Rows read again are other rows: their marks go (before the grid shows them).
    connect(ds, &Dataset::rowsReset, this, [this] {
        const bool had = !m_marked.isEmpty();
        m_marked.clear();
        m_anchor = -1;
        if (had)
            emit rowSelectionChanged();
    });
    // Queued behind the model's own handling of the same signals.
    connect(ds, &Dataset::currentRowChanged, this, &DbGrid::syncToDataset);
    connect(ds, &Dataset::rowsReset, this, &DbGrid::syncToDataset);
    connect(ds, &Dataset::rowRemoved, this, &DbGrid::syncToDataset);
    connect(ds, &Dataset::rowInserted, this, &DbGrid::syncToDataset);
    connect(ds, &Dataset::rowsAdded, this, &DbGrid::syncToDataset);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DbGrid::onCurrentChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DbGrid::fitColumns);
    syncToDataset();
    fitColumns();
}

void DbGrid::setColumns(const QStringList& fields) {
    m_columns.clear();
    for (const QString& f : fields)
        m_columns << f.toLower();
    if (m_model)
        m_model->setColumns(m_columns);
}

QStringList DbGrid::columns() const {
    return m_columns;
}

void DbGrid::setColumnWidths(const QList<int>& widths) {
    m_minWidths = widths;
    fitColumns();
}

void DbGrid::fitColumns() {
    if (!model())
        return;
    for (int i = 0; i < model()->columnCount(); ++i) {
        const int least = m_minWidths.value(i, 0);
        // Cut member, name or code columns are unreadable: wide enough for the title and for
        // the longest text among the rows read.
        const QString title = model()->headerData(i, Qt::Horizontal).toString();
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        const int want =
            qMax(horizontalHeader()->fontMetrics().horizontalAdvance(title) + 4 * margin,
                 sizeHintForColumn(i) + (m_multiSelect && i == 0 ? TickWidth : 0));
        if (least == 0 && want == 0)
            continue;
        setColumnWidth(i, qMax(least, want));
    }
    if (!m_widthFollowsColumns)
        return;
    int whole = 2 * frameWidth() + verticalScrollBar()->sizeHint().width() +
                (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    for (int i = 0; i < model()->columnCount(); ++i)
        whole += columnWidth(i);
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s)
        whole = qMin(whole, s->availableGeometry().width() - 40);
    // Wider only: a list read again with shorter texts does not make the window jump.
    if (whole > minimumWidth())
        setMinimumWidth(whole);
}

void DbGrid::setWidthFollowsColumns(bool on) {
    m_widthFollowsColumns = on;
    fitColumns();
}

// The rows area holds whole rows only: what is left below the last whole row stays blank
// instead of showing half a row the operator cannot read.
void DbGrid::updateGeometries() {
    if (m_fittingRows)
        return;
    m_fittingRows = true;
    QTableView::updateGeometries(); // sets the margins for the headers, the bottom one to zero
    const int rowHeight = verticalHeader()->defaultSectionSize();
    const int rest = rowHeight > 0 ? viewport()->height() % rowHeight : 0;
    if (rest > 0) {
        const QMargins m = viewportMargins();
        setViewportMargins(m.left(), m.top(), m.right(), rest);
    }
    alignLastRow();
    m_fittingRows = false;
}

void DbGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    alignLastRow();
    const Dataset* ds = dataset();
    if (dy > 0 && ds && ds->canFetchBefore() &&
        verticalScrollBar()->value() == verticalScrollBar()->minimum())
        QMetaObject::invokeMethod(this, &DbGrid::fetchAbove, Qt::QueuedConnection);
}

// Scrolled to its end, a long list shows its last row at the bottom of the rows area. The
// table places it by the height the rows area had before its blank strip was taken off.
void DbGrid::alignLastRow() {
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() == 0 || bar->value() != bar->maximum())
        return;
    QHeaderView* rows = verticalHeader();
    const int offset = rows->length() - viewport()->height();
    if (rows->offset() != offset) {
        rows->setOffset(offset);
        viewport()->update();
    }
}

void DbGrid::setPopupMenu(QMenu* menu) {
    m_popupMenu = menu;
    setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

QMenu* DbGrid::popupMenu() const {
    return m_popupMenu;
}

void DbGrid::setEditable(bool editable) {
    m_editable = editable;
    setTabKeyNavigation(editable);
    if (m_model)
        m_model->setEditable(editable);
    setEditTriggers(editable
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                        : QAbstractItemView::NoEditTriggers);
}

void DbGrid::syncToDataset() {
    Dataset* ds = dataset();
    if (!ds || !m_model || m_syncing)
        return;
    m_syncing = true;
    const int row = ds->currentRow();
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else {
        const int col = qMax(0, currentIndex().column());
        const QModelIndex idx = m_model->index(row, qMin(col, qMax(0, m_model->columnCount() - 1)));
        // A new current row of a visible grid is scrolled to by the view itself.
        const bool scrolls = idx != currentIndex() && isVisible() && hasAutoScroll();
        selectionModel()->setCurrentIndex(idx, m_multiSelect ? QItemSelectionModel::NoUpdate
                                                             : QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
        if (!scrolls)
            scrollTo(idx);
    }
    if (m_multiSelect)
        showSelection();
    m_syncing = false;
    viewport()->update();
}

void DbGrid::onCurrentChanged(const QModelIndex& current, const QModelIndex&) {
    Dataset* ds = dataset();
    if (m_syncing || !ds || !ds->isOpen() || !current.isValid())
        return;
    if (current.row() == ds->currentRow())
        return;
    if (canLeaveRow && !canLeaveRow()) {
        syncToDataset();
        return;
    }
    try {
        ds->moveTo(current.row());
    } catch (...) {
        // The move was refused (a post that failed): the grid goes back to the dataset's row.
        syncToDataset();
        showError(std::current_exception());
        return;
    }
    syncToDataset();
}

// A paged list: the keys that reach past the rows held read the rows there first (the view
// itself only moves among the rows it has).
bool DbGrid::pagedKey(QKeyEvent* event) {
    Dataset* ds = dataset();
    if (!ds || !ds->isPaged() || !ds->isOpen() || state() == QAbstractItemView::EditingState)
        return false;
    const int key = event->key();
    if (event->modifiers() == Qt::ControlModifier && (key == Qt::Key_Home || key == Qt::Key_End)) {
        guarded([ds, key] { key == Qt::Key_Home ? ds->first() : ds->last(); });
        event->accept();
        return true;
    }
    const int page =
        qMax(1, viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()));
    if ((key == Qt::Key_Up || key == Qt::Key_PageUp) && ds->currentRow() < page)
        guarded([ds] { ds->fetchBefore(); });
    else if ((key == Qt::Key_Down || key == Qt::Key_PageDown) &&
             ds->currentRow() >= ds->recordCount() - page)
        guarded([ds] { ds->fetchAfter(); });
    return false;
}

// Scrolled to the top of a paged list's rows, the rows before them are read, and the view stays
// on the rows it showed.
void DbGrid::fetchAbove() {
    Dataset* ds = dataset();
    QScrollBar* bar = verticalScrollBar();
    if (!ds || !ds->canFetchBefore() || bar->value() != bar->minimum())
        return;
    int added = 0;
    try {
        added = ds->fetchBefore();
    } catch (const DbError&) {
        return; // the operator's next move meets the failure and says so
    }
    if (added > 0)
        bar->setValue(bar->value() + (verticalScrollMode() == ScrollPerItem
                                          ? added
                                          : added * verticalHeader()->defaultSectionSize()));
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
    if (pagedKey(event))
        return;
    Dataset* ds = dataset();
    if (m_multiSelect && ds && ds->isOpen() && !m_editable) {
        const int before = ds->currentRow();
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        if (event->matches(QKeySequence::SelectAll)) {
            selectAllRows();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Space && before >= 0) {
            setRowSelected(before, ctrl ? !isRowSelected(before) : true);
            m_anchor = before;
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
        const int after = ds->currentRow();
        if (after == before || after < 0)
            return;
        if (shift) {
            markRange(m_anchor >= 0 ? m_anchor : before, after, ctrl);
        } else if (!ctrl) {
            m_marked = {ds->bookmarkAt(after).id};
            m_anchor = after;
            selectionEdited();
        }
        return;
    }
    if (m_editable && ds && ds->isOpen() && state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            guarded([ds] { ds->insert(); });
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier &&
            (ds->isEmpty() || ds->currentRow() == ds->recordCount() - 1)) {
            // Moving down from the last row appends a blank one; a blank row just appended
            // stays as it is.
            if (!(ds->state() == Dataset::State::Insert && !ds->modified()))
                guarded([ds] { ds->append(); });
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DbGrid::mousePressEvent(QMouseEvent* event) {
    const int row = indexAt(event->position().toPoint()).row();
    QTableView::mousePressEvent(event); // makes the clicked row current
    Dataset* ds = dataset();
    if (!m_multiSelect || !ds || row < 0 || event->button() != Qt::LeftButton)
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if ((event->modifiers() & Qt::ShiftModifier) && m_anchor >= 0) {
        markRange(m_anchor, row, ctrl);
        return;
    }
    if (ctrl) {
        setRowSelected(row, !isRowSelected(row));
    } else {
        m_marked = {ds->bookmarkAt(row).id};
        selectionEdited();
    }
    m_anchor = row;
}

QItemSelectionModel::SelectionFlags DbGrid::selectionCommand(const QModelIndex& index,
                                                             const QEvent* event) const {
    // In multiple selection the view never selects by itself (a key, a drag, a right click):
    // what it shows selected is the marks alone (showSelection).
    if (m_multiSelect)
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

void DbGrid::setMultiSelect(bool on) {
    if (on == m_multiSelect)
        return;
    m_multiSelect = on;
    m_marked.clear();
    m_anchor = -1;
    syncToDataset();
    fitColumns();
    emit rowSelectionChanged();
}

void DbGrid::selectAllRows() {
    Dataset* ds = dataset();
    if (!m_multiSelect || !ds)
        return;
    for (int r = 0; r < ds->recordCount(); ++r)
        m_marked.insert(ds->bookmarkAt(r).id);
    selectionEdited();
}

void DbGrid::clearRowSelection() {
    m_marked.clear();
    m_anchor = -1;
    selectionEdited();
}

void DbGrid::setRowSelected(int row, bool selected) {
    Dataset* ds = dataset();
    const Bookmark b = ds ? ds->bookmarkAt(row) : Bookmark{};
    if (!m_multiSelect || !b.isValid())
        return;
    if (selected)
        m_marked.insert(b.id);
    else
        m_marked.remove(b.id);
    selectionEdited();
}

bool DbGrid::isRowSelected(int row) const {
    const Dataset* ds = dataset();
    return ds && !m_marked.isEmpty() && m_marked.contains(ds->bookmarkAt(row).id);
}

QList<Bookmark> DbGrid::selectedRows() const {
    QList<Bookmark> out;
    for (int r : selectedRowNumbers())
        out << dataset()->bookmarkAt(r);
    return out;
}

QList<int> DbGrid::selectedRowNumbers() const {
    QList<int> out;
    const Dataset* ds = dataset();
    if (!ds || m_marked.isEmpty())
        return out;
    for (int r = 0; r < ds->recordCount(); ++r)
        if (m_marked.contains(ds->bookmarkAt(r).id))
            out << r;
    return out;
}

void DbGrid::markRange(int from, int to, bool keepOthers) {
    Dataset* ds = dataset();
    if (!keepOthers)
        m_marked.clear();
    for (int r = qMin(from, to); r <= qMax(from, to); ++r)
        m_marked.insert(ds->bookmarkAt(r).id);
    m_anchor = from;
    selectionEdited();
}

void DbGrid::selectionEdited() {
    showSelection();
    emit rowSelectionChanged();
}

// In multiple selection the view's selection is the marked rows alone: the current row is
// drawn selected only when marked.
void DbGrid::showSelection() {
    Dataset* ds = dataset();
    if (!m_model || !ds || m_model->columnCount() == 0)
        return;
    const int last = m_model->columnCount() - 1;
    QItemSelection shown;
    const int n = qMin(ds->recordCount(), m_model->rowCount());
    if (!m_marked.isEmpty()) {
        int start = -1;
        for (int r = 0; r <= n; ++r) {
            const bool on = r < n && isRowSelected(r);
            if (on && start < 0)
                start = r;
            if (!on && start >= 0) {
                shown.select(m_model->index(start, 0), m_model->index(r - 1, last));
                start = -1;
            }
        }
    }
    const bool was = m_syncing;
    m_syncing = true;
    selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
    m_syncing = was;
    viewport()->update();
}

void DbGrid::paintCurrentRow(DbGridCell& cell) {
    if (cell.selected)
        cell.brush = Colors::currentRow();
    cell.fill();
    if (!cell.grid->multiSelect()) {
        cell.drawText();
        cell.drawFocus();
        return;
    }
    if (cell.selected && cell.column == 0)
        cell.drawTick();
    cell.drawText();
    if (cell.current)
        cell.drawRowFrame();
}
