#include "platform/data/Dataset.h"
#include "platform/data/DateCodec.h"
#include "platform/report/ReportDef.h"
#include "platform/report/ReportFont.h"

#include <QElapsedTimer>
#include <QHash>
#include <QVarLengthArray>

namespace Report {

QVariant TableRows::value(int row, const QString& field) const {
    const int column = int(m_columns.indexOf(field));
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).size())
        return {};
    return m_rows.at(row).at(column);
}

int DatasetRows::count() const {
    return m_ds.recordCount();
}

QVariant DatasetRows::value(int row, const QString& field) const {
    return m_ds.valueAt(row, field);
}

QVariant PrintContext::value(const QString& field) const {
    return rows && row >= 0 ? rows->value(row, field) : QVariant();
}

QString PrintContext::text(const QString& field) const {
    const QVariant v = value(field);
    switch (v.metaType().id()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return dateText(field);
    default:
        return v.isNull() ? QString() : v.toString();
    }
}

QString PrintContext::dateText(const QString& field) const {
    const QDateTime dt = DateCodec::fromDb(value(field));
    return dt.isValid() ? DateCodec::toText(dt.date()) : QString();
}

Money PrintContext::money(const QString& field) const {
    return Money::fromVariant(value(field));
}

Money PrintContext::sum(const QString& field) const {
    return totals ? totals->sums.value(field) : Money();
}

Element Element::label(const QRect& r, const QString& caption, FontSpec f, int align) {
    return computed(
        r, [caption](const PrintContext&) { return caption; }, f, align);
}

Element Element::field(const QRect& r, const QString& field, FontSpec f, int align) {
    Element e = computed(
        r, [field](const PrintContext& c) { return c.text(field); }, f, align);
    e.name = field;
    return e;
}

Element Element::computed(const QRect& r, TextFn fn, FontSpec f, int align, const QString& name) {
    Element e;
    e.rect = r;
    e.text = std::move(fn);
    e.font = f;
    e.align = align;
    e.name = name;
    return e;
}

Element Element::line(const QRect& r) {
    Element e;
    e.kind = Kind::Line;
    e.rect = r;
    return e;
}

Element Element::box(const QRect& r) {
    Element e;
    e.kind = Kind::Box;
    e.rect = r;
    return e;
}

namespace {

// Shortens the text to its place and puts its start on the baseline its alignment gives, so
// that drawing it needs no layout of its own.
void setText(Item& item, const QString& text) {
    item.text = fitted(text, item.font, item.rect.width());
    const int w = textWidth(item.text, item.font);
    const QRect& r = item.rect;
    int x = r.left();
    if (item.align & Qt::AlignRight)
        x = r.left() + r.width() - w;
    else if (item.align & Qt::AlignHCenter)
        x = r.left() + (r.width() - w) / 2;
    const int up = ascent(item.font);
    const int down = descent(item.font);
    int y = r.top() + (r.height() - up - down) / 2 + up;
    if (item.align & Qt::AlignTop)
        y = r.top() + up;
    else if (item.align & Qt::AlignBottom)
        y = r.top() + r.height() - down;
    item.origin = QPoint(x, y);
}

// Where a run stands before a row is taken (or before the footers after the last row): the
// place a page is laid out again from when it began while that row was taken.
struct Mark {
    int row = 0;
    int pages = 0; // pages begun before it
    int y = 0;
    int open = 0;
    QList<Totals> totals;
    QVarLengthArray<QColor, 8>
        colors;     // the page header's, each group's header and footer, the detail's
    QVariant state; // the hooks' own (ReportDef::saveState)
};

class Run {
public:
    Run(const ReportDef& def, const Rows& rows)
        : m_def(def), m_rows(rows), m_pageHeader(def.pageHeader), m_groups(def.groups),
          m_detail(def.detail), m_totals(def.groups.size()) {}

    // The counting pass, no item made, taken on for up to `rows` more rows: the mark of each
    // page's start found is appended to `marks`. Whether the pass reached its end. Pages laid
    // out between two slices run the hooks, so the pass keeps its own hooks' state across them.
    bool count(QList<Mark>& marks, int rows) {
        m_counting = true;
        m_marks = &marks;
        if (m_def.restoreState && m_next > 0)
            m_def.restoreState(m_hooks);
        m_next = loop(m_next, m_next + rows);
        if (m_def.saveState)
            m_hooks = m_def.saveState();
        return m_next > m_rows.count();
    }

    // Every page in one run, from the first row to the last: what the pages laid out one at a
    // time are held to.
    PageModel whole() {
        m_counting = false;
        m_whole = true;
        loop(0);
        for (Deferred& d : m_deferred) {
            d.context.page = d.page + 1;
            d.context.pageCount = m_model.pageCount();
            setText(m_model.pages[d.page].items[d.item], d.text ? d.text(d.context) : QString());
        }
        return std::move(m_model);
    }

    // Page `index`, laid out from `from`, the mark of the row it began on; `total` pages in all.
    Page page(int index, const Mark& from, int total) {
        m_counting = false;
        m_target = index;
        m_total = total;
        m_page = Page();
        m_pages = from.pages;
        m_y = from.y;
        m_open = from.open;
        m_totals = from.totals;
        int i = 0;
        m_pageHeader.color = from.colors.value(i++);
        for (Group& g : m_groups) {
            g.header.color = from.colors.value(i++);
            g.footer.color = from.colors.value(i++);
        }
        m_detail.color = from.colors.value(i++);
        if (m_def.restoreState)
            m_def.restoreState(from.state);
        loop(from.row);
        return std::move(m_page);
    }

private:
    // The rows from `from` up to `limit` (left out); the last pass (row == count) prints the
    // closing footers. The row to go on from: past the count when the run has ended.
    int loop(int from, int limit = INT_MAX) {
        const int n = m_rows.count();
        if (n == 0)
            return 1;
        const int levels = int(m_groups.size());
        int row = from;
        for (; row <= n && row < limit && !m_stop; ++row) {
            if (m_counting)
                m_here = mark(row);
            if (row == n) {
                closeGroups(0, n - 1);
                return n + 1;
            }
            if (row == 0)
                newPage(0);
            const int level = row == 0 ? 0 : firstChange(row - 1, row);
            if (row > 0)
                closeGroups(level, row - 1);
            // A group header is never left alone at the foot of a page: the headers that
            // start here and one detail row go together. (Measured only where a header
            // starts: measuring is most of the counting pass.)
            if (level < levels) {
                int needed = height(m_detail, context(row));
                for (int l = level; l < levels; ++l)
                    needed += height(m_groups[l].header, context(row));
                if (!fits(needed))
                    newPage(row);
            }
            for (int l = level; l < levels; ++l) {
                print(m_groups[l].header, context(row), row);
                m_open = l + 1;
            }
            for (int l = 0; l < levels; ++l) {
                Totals& t = m_totals[l];
                ++t.count;
                for (const QString& f : m_groups[l].sumFields)
                    t.sums[f] += Money::fromVariant(m_rows.value(row, f));
            }
            print(m_detail, context(row), row);
        }
        return row;
    }

    Mark mark(int row) const {
        Mark m;
        m.row = row;
        m.pages = m_pages;
        m.y = m_y;
        m.open = m_open;
        m.totals = m_totals;
        m.colors.append(m_pageHeader.color);
        for (const Group& g : m_groups)
            m.colors << g.header.color << g.footer.color;
        m.colors.append(m_detail.color);
        if (m_def.saveState)
            m.state = m_def.saveState();
        return m;
    }

    // The outermost group whose key differs between the two rows; the number of groups when
    // none does.
    int firstChange(int previous, int row) const {
        for (int l = 0; l < m_groups.size(); ++l) {
            const QString& key = m_groups[l].keyField;
            if (m_rows.value(previous, key) != m_rows.value(row, key))
                return l;
        }
        return int(m_groups.size());
    }

    // Prints the footers of the groups from the innermost to `level`; each restarts its sums.
    void closeGroups(int level, int row) {
        for (int l = int(m_groups.size()) - 1; l >= level; --l) {
            Group& g = m_groups[l];
            if (g.footer.height > 0) {
                PrintContext c = context(row);
                c.totals = &m_totals[l];
                print(g.footer, c, row);
            }
            m_totals[l] = Totals();
            m_open = l;
        }
    }

    PrintContext context(int row) const {
        PrintContext c;
        c.rows = &m_rows;
        c.row = row;
        c.page = m_pages;
        return c;
    }

    bool fits(int height) const { return m_y + height <= A4Height - m_def.marginBottom; }

    // Whether the items placed now are kept: those of the page asked for, or of every page.
    bool keeping() const { return !m_counting && !m_stop && (m_whole || m_pages - 1 == m_target); }

    // The lines of a text that wraps.
    static QStringList lines(const Element& e, const PrintContext& c) {
        return wrapped(e.text ? e.text(c) : QString(), e.font, e.rect.width());
    }

    // The band's height for this row: its own, and the extra lines of its wrapped texts.
    int height(const Band& band, const PrintContext& c) {
        int extra = 0;
        for (const Element& e : band.elements)
            if (e.wrap) {
                const int n = lineCount(e.text ? e.text(c) : QString(), e.font, e.rect.width());
                extra = qMax(extra, (n - 1) * e.rect.height());
            }
        return band.height + extra;
    }

    // A new page: the page header, then the headers of the groups that are running. Laying
    // out one page, the next one's start ends the run.
    void newPage(int row) {
        if (m_counting)
            m_marks->append(m_here);
        else if (m_whole)
            m_model.pages.append(Page());
        else if (m_pages == m_target + 1) {
            m_stop = true;
            return;
        }
        ++m_pages;
        m_y = m_def.marginTop;
        place(m_pageHeader, context(row), height(m_pageHeader, context(row)));
        for (int l = 0; l < m_open; ++l)
            if (m_groups[l].repeatHeader)
                place(m_groups[l].header, context(row), height(m_groups[l].header, context(row)));
    }

    void print(Band& band, PrintContext c, int row) {
        if (m_stop)
            return;
        if (band.beforePrint)
            band.beforePrint(band, c);
        // Measured once: wrapping a text is the costly part of a band.
        const int h = height(band, c);
        if (!fits(h)) {
            newPage(row);
            c.page = m_pages;
        }
        place(band, c, h);
        if (band.afterPrint)
            band.afterPrint();
    }

    void add(Item item, const Band& band) {
        item.band = band.name;
        (m_whole ? m_model.pages.last() : m_page).items.append(std::move(item));
    }

    // Places the band, `bandHeight` high (its own height and its wrapped texts' extra lines).
    void place(const Band& band, const PrintContext& c, int bandHeight) {
        if (band.height <= 0 || m_stop)
            return;
        const int extra = bandHeight - band.height;
        const QRect area(m_def.marginLeft, m_y, m_def.contentWidth(), band.height + extra);
        m_y += area.height();
        if (!keeping())
            return;
        // What starts below the top wrapped text moves down with the lines it grew by.
        int grows = band.height;
        for (const Element& e : band.elements)
            if (e.wrap)
                grows = qMin(grows, e.rect.top() + e.rect.height());
        if (band.color != QColor(Qt::white)) {
            Item fill;
            fill.kind = ItemKind::Fill;
            fill.rect = area;
            fill.color = band.color;
            add(fill, band);
        }
        for (const Element& e : band.elements) {
            Item item;
            item.rect = e.rect.translated(area.topLeft());
            if (e.rect.top() >= grows)
                item.rect.translate(0, extra);
            item.name = e.name;
            switch (e.kind) {
            case Element::Kind::Line:
                item.kind = ItemKind::Line;
                break;
            case Element::Kind::Box:
                item.kind = ItemKind::Box;
                break;
            case Element::Kind::Text:
                item.kind = ItemKind::Text;
                item.font = e.font;
                item.align =
                    (e.align & Qt::AlignVertical_Mask) ? e.align : (e.align | Qt::AlignVCenter);
                if (e.perPage && m_whole) {
                    // The page total is known once the run ends.
                    m_deferred.append({int(m_model.pages.size()) - 1,
                                       int(m_model.pages.last().items.size()), e.text, c});
                } else if (e.perPage) {
                    // The page number and the page total, known from the counting pass.
                    PrintContext pc = c;
                    pc.page = m_pages;
                    pc.pageCount = m_total;
                    setText(item, e.text ? e.text(pc) : QString());
                } else if (e.wrap) {
                    // One item a line, each a place's height below the one before.
                    const QStringList ls = lines(e, c);
                    for (int i = 0; i < ls.size() - 1; ++i) {
                        Item above = item;
                        above.rect.translate(0, i * e.rect.height());
                        setText(above, ls.at(i));
                        add(above, band);
                    }
                    item.rect.translate(0, int(ls.size() - 1) * e.rect.height());
                    setText(item, ls.last());
                } else {
                    setText(item, e.text ? e.text(c) : QString());
                }
                break;
            }
            add(item, band);
        }
        if (band.frame & FrameBox) {
            Item box;
            box.kind = ItemKind::Box;
            box.rect = area;
            add(box, band);
        }
        if (band.frame & FrameTop) {
            Item line;
            line.kind = ItemKind::Line;
            line.rect = QRect(area.topLeft(), area.topRight());
            add(line, band);
        }
        if (band.frame & FrameBottom) {
            Item line;
            line.kind = ItemKind::Line;
            line.rect = QRect(area.bottomLeft(), area.bottomRight());
            add(line, band);
        }
    }

    struct Deferred {
        int page;
        int item;
        TextFn text;
        PrintContext context;
    };

    const ReportDef& m_def;
    const Rows& m_rows;
    Band m_pageHeader;
    QList<Group> m_groups;
    Band m_detail;
    QList<Totals> m_totals;
    int m_y = 0;
    int m_open = 0;  // groups whose header printed and whose footer has not
    int m_pages = 0; // pages begun
    // The counting pass: the marks of the pages' starts, that of the row being taken, the row
    // it goes on from and its hooks' state between slices.
    bool m_counting = true;
    QList<Mark>* m_marks = nullptr;
    Mark m_here;
    int m_next = 0;
    QVariant m_hooks;
    // Laying out one page: which, the pages in all, its items, and whether the next one began.
    int m_target = -1;
    int m_total = 0;
    Page m_page;
    bool m_stop = false;
    // The whole run: every page, the page numbers and totals filled in at its end.
    bool m_whole = false;
    PageModel m_model;
    QList<Deferred> m_deferred;
};

} // namespace

struct Document::Impl {
    PageModel held; // the pages of a document made of them
    bool lazy = false;
    ReportDef def;
    const Rows* rows = nullptr;
    // The counting pass, taken as far as it has been asked to: where each page found so far
    // starts, and the run that goes on finding them (none once it reached the end).
    mutable QList<Mark> marks;
    mutable std::unique_ptr<Run> counting;
    mutable bool broken = false; // a row could not be read: the run stopped within it

    // Counts on, a slice of rows at a time, while `more` says so. A row that cannot be read
    // raises; the pages found before it stay, and the next count goes again from the first row.
    template <typename More> void count(More more) const {
        constexpr int Slice = 64;
        if (broken && more()) {
            marks.clear();
            counting = std::make_unique<Run>(def, *rows);
            broken = false;
        }
        try {
            while (counting && more())
                if (counting->count(marks, Slice))
                    counting.reset();
        } catch (...) {
            broken = true;
            throw;
        }
    }
};

Document::Document() : d(std::make_shared<Impl>()) {}

Document::Document(PageModel model) {
    auto impl = std::make_shared<Impl>();
    impl->held = std::move(model);
    d = std::move(impl);
}

Document::Document(const ReportDef& def, const Rows& rows) {
    auto impl = std::make_shared<Impl>();
    impl->lazy = true;
    impl->def = def;
    impl->rows = &rows;
    impl->counting = std::make_unique<Run>(impl->def, rows);
    d = std::move(impl);
}

QSize Document::paper() const {
    return d->held.paper;
}

int Document::pageCount() const {
    d->count([] { return true; });
    return pagesFound();
}

bool Document::counted() const {
    return !d->counting;
}

int Document::pagesFound() const {
    return d->lazy ? int(d->marks.size()) : d->held.pageCount();
}

void Document::countFor(int ms) const {
    QElapsedTimer clock;
    clock.start();
    d->count([&] { return !clock.hasExpired(ms); });
}

Page Document::page(int index) const {
    if (index < 0)
        return {};
    if (!d->lazy)
        return d->held.pages.value(index);
    d->count([&] { return d->marks.size() <= index; });
    if (index >= d->marks.size())
        return {};
    return Run(d->def, *d->rows).page(index, d->marks.at(index), counted() ? pagesFound() : 0);
}

Document::operator PageModel() const {
    if (!d->lazy)
        return d->held;
    PageModel m;
    m.paper = d->held.paper;
    for (int i = 0; i < pageCount(); ++i)
        m.pages.append(page(i));
    return m;
}

PageModel layout(const ReportDef& def, const Rows& rows) {
    return Run(def, rows).whole();
}

} // namespace Report
