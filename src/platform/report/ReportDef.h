#pragma once

#include "platform/data/Money.h"
#include "platform/report/PageModel.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class Dataset;

// The description of a banded listing: a page header, nested groups with their headers and
// footers, and a detail band, filled from rows of named fields.
namespace Report {

// The rows a listing prints, in print order.
class Rows {
public:
    virtual ~Rows() = default;
    virtual int count() const = 0;
    virtual QVariant value(int row, const QString& field) const = 0;
};

// Rows held in memory.
class TableRows : public Rows {
public:
    explicit TableRows(const QStringList& columns) : m_columns(columns) {}
    void append(const QVariantList& values) { m_rows << values; }
    int count() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString& field) const override;

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

// The rows of an open dataset, read where they are.
class DatasetRows : public Rows {
public:
    explicit DatasetRows(const Dataset& ds) : m_ds(ds) {}
    int count() const override;
    QVariant value(int row, const QString& field) const override;

private:
    const Dataset& m_ds;
};

// The sums and count of one group's rows since its footer last printed.
struct Totals {
    QHash<QString, Money> sums;
    int count = 0;
};

// What an element's text is made from when its band prints.
struct PrintContext {
    const Rows* rows = nullptr;
    int row = -1;
    int page = 0;      // 1-based
    int pageCount = 0; // known only to elements marked perPage; 0 while still being counted
    const Totals* totals = nullptr; // a footer's group

    QVariant value(const QString& field) const;
    // Text of a field: a date as "dd/mm/yyyy", empty for none; other values as text.
    QString text(const QString& field) const;
    QString dateText(const QString& field) const;
    Money money(const QString& field) const;
    Money sum(const QString& field) const;
    int count() const { return totals ? totals->count : 0; }
};

using TextFn = std::function<QString(const PrintContext&)>;

struct Element {
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    QRect rect; // from the band's top-left corner (the left margin)
    FontSpec font;
    int align = 0x0001; // Qt::AlignLeft; centred vertically unless said otherwise
    QString name;
    TextFn text;
    bool perPage = false; // reads the page number or the page total
    // A text wider than its place goes on below, a line of the place's height at a time, and
    // its band grows to hold it (what lies below it in the band moves down); other texts are
    // shortened with "…".
    bool wrap = false;

    static Element label(const QRect& r, const QString& caption, FontSpec f = {}, int align = 1);
    static Element field(const QRect& r, const QString& field, FontSpec f = {}, int align = 1);
    static Element computed(const QRect& r, TextFn fn, FontSpec f = {}, int align = 1,
                            const QString& name = {});
    static Element line(const QRect& r);
    static Element box(const QRect& r);
};

enum Frame { NoFrame = 0, FrameTop = 1, FrameBottom = 2, FrameBox = 4 };

struct Band {
    QString name;
    int height = 0;
    QList<Element> elements;
    QColor color = Qt::white; // the band's background; a hook may change it
    int frame = NoFrame;
    // Before the band prints, and after. Of the band, a hook changes only its colour: that is
    // what the layouter keeps and puts back when it lays a page out again on its own.
    std::function<void(Band&, const PrintContext&)> beforePrint;
    std::function<void()> afterPrint;
};

struct Group {
    QString keyField;
    Band header;
    Band footer;              // height 0: none
    bool repeatHeader = true; // again at the top of every page while the group runs
    QStringList sumFields;    // money fields summed over the group's rows
};

struct ReportDef {
    int marginLeft = fromMm(10);
    int marginTop = fromMm(10);
    int marginRight = fromMm(10);
    int marginBottom = fromMm(10);
    Band pageHeader;
    QList<Group> groups; // outermost first
    Band detail;
    // What the hooks keep outside the bands (the counters a footer prints): taken where a page
    // may be laid out again from, and put back before it is. Both or neither.
    std::function<QVariant()> saveState;
    std::function<void(const QVariant&)> restoreState;

    int contentWidth() const { return A4Width - marginLeft - marginRight; }
};

// A listing laid out a page at a time. Made from a description and its rows, it goes through
// the rows without making any item (the counting pass), keeping only where each page starts:
// the row, and the run's state there (the position on the page, the open groups and their
// sums, the bands' colours, the hooks' state). page() lays a page out from there when it is
// shown or written, so what a listing holds does not grow with its pages. The counting pass
// runs as far as it is asked to: the page total waits for its end, a page only for its own
// start, so that a preview can show the first pages of a long listing while the rest is still
// being counted. The rows (and whatever the hooks refer to) must outlive the document; a copy
// shares the pages' starts and the count.
class Document {
public:
    Document();
    // Pages laid out already.
    explicit Document(PageModel model);
    // Nothing is read until a page or the count is asked for.
    Document(const ReportDef& def, const Rows& rows);

    QSize paper() const;
    // The page total, the counting pass taken to its end first. These and page() raise what
    // reading the rows raises.
    int pageCount() const;
    // Whether the counting pass has reached its end (the page total is known).
    bool counted() const;
    // The pages whose start the counting pass has found so far.
    int pagesFound() const;
    // Takes the counting pass on for about `ms` milliseconds.
    void countFor(int ms) const;
    // Page `index` (from 0), laid out now; the same items as a whole run would put on it, but
    // for the page total, 0 (not known yet) on a page laid out before the count ended.
    Page page(int index) const;
    // Every page laid out, for tests and short listings.
    operator PageModel() const;

private:
    struct Impl;
    std::shared_ptr<const Impl> d;
};

// Lays the rows out on pages, all of them in one run, and holds them: for short listings and
// tests (a Document gives the same pages one at a time). No rows: no pages. The same
// description and rows give the same pages every time: the run works on its own copy of the
// bands.
PageModel layout(const ReportDef& def, const Rows& rows);

} // namespace Report
