#pragma once

#include "platform/report/ReportDef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

// A listing as a spreadsheet (.xlsx): the rows the printed listing is made from, one row of
// the sheet each, under the listing's title, its criteria and a header row; the summaries of
// its groups and its totals below them, as formulas over the rows.
namespace Report {

// How a column's cells are written: money as numbers in the currency format, dates as dates,
// codes and other texts as text (a CMC-7 line stays its 30 digits).
enum class CellKind { Text, Money, Date, DateTime, Integer };

struct SheetColumn {
    QString heading;
    QString field;
    CellKind kind = CellKind::Text;
    // When given, the cell is this text made from the row (a column the printed listing
    // computes); otherwise the row's field.
    TextFn text = {};
};

// A line of the summaries: a formula over a column of the rows it sums up.
struct SheetTotal {
    enum class Kind {
        Sum,           // the column's values added
        Rows,          // how many rows
        CountEqual,    // how many rows hold `equalTo` in the column
        CountPositive, // how many rows hold more than zero in the column
    };
    QString caption;
    Kind kind = Kind::Sum;
    QString field = {};
    QString equalTo = {};
};

// A group of consecutive rows with the same key, as the printed listing groups them; each
// gets a line of the summaries, captioned from its first row.
struct SheetGroup {
    QString keyField;
    TextFn caption;
};

struct SheetDef {
    QString name; // the sheet's tab: at most 31 characters, none of []:*?/
    QString title;
    QStringList criteria; // what chose the rows (period, filters), one line each
    QList<SheetColumn> columns;
    QList<SheetGroup> groups; // outermost first
    // The summaries' columns: each group's line and, when there are no groups or the outermost
    // one ran more than once, a line "Total" of all the rows.
    QList<SheetTotal> totals;
};

// A sheet and the rows that fill it (which must outlive the writing).
struct SheetPart {
    SheetDef def;
    const Rows* rows = nullptr;
};

// Writes a workbook a sheet at a time and a row at a time, in order, holding only what the
// summaries need (libxlsxwriter's constant memory mode): a sheet of a million rows costs as
// much memory as one of ten. The file takes its target's name only once wholly written
// (platform/files/WholeFile), never over the database's own files.
class SheetWriter {
public:
    // Raises FileError when the target cannot be written.
    explicit SheetWriter(const QString& path);
    // An unfinished workbook is dropped: the target keeps what it held.
    ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // Starts a sheet (the previous one is ended first); `def` must outlive it.
    void begin(const SheetDef& def);
    // The next row of the sheet's table: row `row` of `rows`. Raises FileError once the sheet
    // holds as many rows as a spreadsheet can.
    void add(const Rows& rows, int row);
    // Ends the last sheet, writes the workbook and puts it in place. Raises FileError.
    void finish();

private:
    struct State;
    std::unique_ptr<State> m;
};

// What "Planilha" does: asks for the file in the save dialog and writes the parts there, a sheet
// each, with a progress window whose "Cancela" leaves the file there as it was; a failure is
// shown in an "Erro" box.
void exportSheets(QWidget* owner, const QList<SheetPart>& parts);

} // namespace Report
