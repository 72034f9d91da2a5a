#include "platform/report/Sheet.h"

#include "platform/data/DateCodec.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/files/WholeFile.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <cstdio>
#include <xlsxwriter.h>

namespace Report {

namespace {

// Excel's and LibreOffice's widest column, in characters; longer texts stay whole in the cell.
constexpr int MaxWidth = 60;

QByteArray utf8(const QString& s) {
    return s.toUtf8();
}

// The letters of a column: 0 is A, 26 is AA.
QString columnName(int col) {
    QString name;
    for (++col; col > 0; col = (col - 1) / 26)
        name.prepend(QChar(u'A' + (col - 1) % 26));
    return name;
}

// A spreadsheet holds text of 32,767 characters at most, and no control characters but tabs
// and line breaks; a line break in a cell is a line feed alone (a carriage return would be
// written as the escape "_x000D_", which some readers show as it is).
QString cellText(QString s) {
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
    for (QChar& c : s)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n')
            c = QChar(0xFFFD);
    if (s.size() > 32767)
        s.truncate(32767);
    return s;
}

lxw_datetime toLxw(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
}

// What a line of the summaries adds up.
struct Tally {
    Money money;
    qint64 number = 0;
};

// The lines of the summaries: a group's or the whole table's rows, and their tallies.
struct Summary {
    QString caption;
    int first = 0;
    int last = 0;
    QList<Tally> tallies;
};

} // namespace

struct SheetWriter::State {
    WholeFile::Temporary file;
    lxw_workbook* book = nullptr;
    lxw_format* title = nullptr;
    lxw_format* heading = nullptr;
    lxw_format* summaryHeading = nullptr;
    lxw_format* text = nullptr;
    lxw_format* money = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* integer = nullptr;
    lxw_format* boldText = nullptr;
    lxw_format* boldMoney = nullptr;
    lxw_format* boldInteger = nullptr;

    QList<lxw_worksheet*> sheets;
    // The sheet being written.
    const SheetDef* def = nullptr;
    lxw_worksheet* sheet = nullptr;
    int headerRow = 0;
    int row = 0; // the next row to write
    QList<int> widths;
    QList<Summary> open; // the running group of each level
    QList<QVariant> keys;
    QList<Summary> closed; // in the order their groups ended
    Summary whole;
    int outermostRuns = 0;

    explicit State(const QString& path) : file(path) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        const QByteArray name = QFile::encodeName(file.path());
        book = workbook_new_opt(name.constData(), &options);
        if (!book)
            throw FileError(QStringLiteral("Não foi possível criar a planilha %1: falta memória.")
                                .arg(file.target()));
        title = format();
        format_set_bold(title);
        format_set_font_size(title, 14);
        heading = format();
        format_set_bold(heading);
        format_set_bg_color(heading, 0xDFDFDF);
        format_set_bottom(heading, LXW_BORDER_THIN);
        summaryHeading = format();
        format_set_bold(summaryHeading);
        format_set_bg_color(summaryHeading, 0xDFDFDF);
        format_set_text_wrap(summaryHeading);
        text = format("@");
        money = format("\"R$ \"#,##0.00");
        // Dates centred: right-aligned, they would touch the text of the column after them.
        date = format("dd/mm/yyyy");
        format_set_align(date, LXW_ALIGN_CENTER);
        dateTime = format("dd/mm/yyyy hh:mm:ss");
        format_set_align(dateTime, LXW_ALIGN_CENTER);
        integer = format("0");
        boldText = format();
        format_set_bold(boldText);
        boldMoney = format("\"R$ \"#,##0.00");
        format_set_bold(boldMoney);
        boldInteger = format("0");
        format_set_bold(boldInteger);
    }
    ~State() {
        if (!book)
            return;
        // A workbook dropped unfinished: libxlsxwriter leaves its sheets' temporary files
        // open (already unlinked, but taking their room until the program ends).
        for (lxw_worksheet* s : std::as_const(sheets))
            if (s->optimize_tmpfile) {
                std::fclose(s->optimize_tmpfile);
                s->optimize_tmpfile = nullptr;
            }
        lxw_workbook_free(book);
    }

    lxw_format* format(const char* numbers = nullptr) {
        lxw_format* f = workbook_add_format(book);
        if (numbers)
            format_set_num_format(f, numbers);
        return f;
    }

    [[noreturn]] void refuse(lxw_error e) const {
        if (e == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
            throw FileError(
                QStringLiteral("A planilha \"%1\" passa do limite de %2 linhas de uma "
                               "planilha. Escolha um período menor.")
                    .arg(def->name)
                    .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(LXW_ROW_MAX)));
        throw FileError(QStringLiteral("Não foi possível gravar a planilha %1: %2.")
                            .arg(file.target(), QString::fromUtf8(lxw_strerror(e))));
    }
    void check(lxw_error e) const {
        if (e != LXW_NO_ERROR)
            refuse(e);
    }
    void fit(int col, int chars) {
        if (col < widths.size())
            widths[col] = qMax(widths[col], qMin(chars, MaxWidth));
    }

    // Writes a text; one that `widens` its column makes it as wide as the text.
    void writeText(int r, int col, const QString& s, lxw_format* f, bool widens = true) {
        if (s.isEmpty())
            return;
        const QByteArray b = utf8(cellText(s));
        check(worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(col), b.constData(), f));
        if (widens)
            fit(col, int(s.size()));
    }

    // A row's cell of `column`: its text for a text column, else the row's value.
    static QVariant cellValue(const SheetColumn& column, const PrintContext& c) {
        if (column.text)
            return column.text(c);
        return column.kind == CellKind::Text ? QVariant(c.text(column.field))
                                             : c.value(column.field);
    }

    void writeCell(int r, int col, CellKind kind, const QVariant& v) {
        if (v.isNull())
            return;
        switch (kind) {
        case CellKind::Text:
            writeText(r, col, v.toString(), text);
            break;
        case CellKind::Money: {
            const Money m = Money::fromVariant(v);
            check(worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(col),
                                         double(m.units()) / Money::Scale, money));
            fit(col, int(m.format(2, true).size()) + 4);
            break;
        }
        case CellKind::Date:
        case CellKind::DateTime: {
            const QDateTime dt = DateCodec::fromDb(v);
            if (!dt.isValid())
                break;
            const bool day = kind == CellKind::Date;
            lxw_datetime x = toLxw(day ? QDateTime(dt.date(), QTime(0, 0)) : dt);
            check(worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(col), &x,
                                           day ? date : dateTime));
            fit(col, day ? 10 : 19);
            break;
        }
        case CellKind::Integer:
            check(worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(col),
                                         double(v.toLongLong()), integer));
            fit(col, int(QString::number(v.toLongLong()).size()));
            break;
        }
    }

    // Adds a row, given by its cells, to the tallies of `s`, one per total of the sheet.
    void tally(Summary& s, const QList<QVariant>& cells) const {
        for (int i = 0; i < def->totals.size(); ++i) {
            const SheetTotal& t = def->totals[i];
            const int col = indexOf(t.field);
            const QVariant v = col >= 0 ? cells[col] : QVariant();
            const bool isMoney = col >= 0 && def->columns[col].kind == CellKind::Money;
            Tally& y = s.tallies[i];
            switch (t.kind) {
            case SheetTotal::Kind::Sum:
                if (isMoney)
                    y.money += Money::fromVariant(v);
                else
                    y.number += v.toLongLong();
                break;
            case SheetTotal::Kind::Rows:
                ++y.number;
                break;
            case SheetTotal::Kind::CountEqual:
                y.number += v.toString() == t.equalTo ? 1 : 0;
                break;
            case SheetTotal::Kind::CountPositive:
                y.number +=
                    (isMoney ? Money::fromVariant(v) > Money() : v.toLongLong() > 0) ? 1 : 0;
                break;
            }
        }
    }

    int indexOf(const QString& field) const {
        for (int i = 0; i < def->columns.size(); ++i)
            if (def->columns[i].field == field)
                return i;
        return -1;
    }

    Summary summary(const QString& caption) const {
        Summary s;
        s.caption = caption;
        s.first = row;
        s.tallies.resize(def->totals.size());
        return s;
    }

    void begin(const SheetDef& d) {
        if (def)
            end();
        def = &d;
        QString name = d.name.left(LXW_SHEETNAME_MAX);
        for (QChar& ch : name)
            if (QStringLiteral("[]:*?/\\").contains(ch))
                ch = u'-';
        const QByteArray b = utf8(name);
        sheet = workbook_add_worksheet(book, b.constData());
        if (!sheet)
            throw FileError(QStringLiteral("Não foi possível criar a planilha \"%1\".").arg(name));
        sheets << sheet;
        widths = QList<int>(d.columns.size(), 6);
        // Printed from the spreadsheet: A4 landscape, as wide as a page, the header on every
        // page.
        worksheet_set_landscape(sheet);
        worksheet_set_paper(sheet, 9);
        worksheet_fit_to_pages(sheet, 1, 0);
        row = 0;
        writeText(row++, 0, d.title, title);
        for (const QString& line : d.criteria)
            writeText(row++, 0, line, nullptr);
        // The title and criteria run over the cells beside them: they do not widen column A.
        widths[0] = 6;
        ++row;
        headerRow = row;
        for (int col = 0; col < d.columns.size(); ++col)
            writeText(row, col, d.columns[col].heading, heading);
        check(worksheet_repeat_rows(sheet, lxw_row_t(headerRow), lxw_row_t(headerRow)));
        ++row;
        open.clear();
        keys.clear();
        closed.clear();
        outermostRuns = 0;
        whole = summary(QStringLiteral("Total"));
    }

    // Ends the groups from the innermost to `level`: each gets its line of the summaries.
    void closeGroups(int level) {
        while (open.size() > level) {
            Summary s = open.takeLast();
            keys.removeLast();
            s.last = row - 1;
            closed << s;
        }
    }

    void add(const Rows& rows, int r) {
        if (row >= LXW_ROW_MAX)
            refuse(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
        PrintContext c;
        c.rows = &rows;
        c.row = r;
        // The outermost group whose key changed, as the printed listing breaks its groups.
        int level = int(open.size());
        for (int l = 0; l < open.size(); ++l)
            if (rows.value(r, def->groups[l].keyField) != keys[l]) {
                level = l;
                break;
            }
        closeGroups(level);
        for (int l = int(open.size()); l < def->groups.size(); ++l) {
            const SheetGroup& g = def->groups[l];
            open << summary(g.caption ? g.caption(c) : QString());
            keys << rows.value(r, g.keyField);
            if (l == 0)
                ++outermostRuns;
        }
        QList<QVariant> cells;
        cells.reserve(def->columns.size());
        for (int col = 0; col < def->columns.size(); ++col) {
            cells << cellValue(def->columns[col], c);
            writeCell(row, col, def->columns[col].kind, cells.last());
        }
        for (Summary& s : open)
            tally(s, cells);
        tally(whole, cells);
        ++row;
    }

    // The summaries under the table: their header, a line per group in the order the printed
    // listing gives its footers, and the line of all the rows.
    void writeSummaries() {
        const int firstRow = headerRow + 1;
        const int lastRow = row - 1;
        closeGroups(0);
        if (lastRow < firstRow)
            return;
        // An autofilter over the table, set while its last row is the one being written (a
        // streamed sheet takes nothing about rows already written).
        check(worksheet_autofilter(sheet, lxw_row_t(headerRow), 0, lxw_row_t(lastRow),
                                   lxw_col_t(def->columns.size() - 1)));
        if (def->totals.isEmpty())
            return;
        whole.first = firstRow;
        whole.last = lastRow;
        if (def->groups.isEmpty() || outermostRuns > 1)
            closed << whole;
        ++row;
        // The captions break over lines rather than widen the table's columns; the row is as
        // high as the longest needs (a spreadsheet does not grow it by itself).
        int lines = 1;
        for (int i = 0; i < def->totals.size(); ++i) {
            const int room = widths.value(i + 1, MaxWidth) + 2;
            lines = qMax(lines, int((def->totals[i].caption.size() + room - 1) / room));
        }
        check(worksheet_set_row(sheet, lxw_row_t(row), 15.0 * lines, nullptr));
        writeText(row, 0, QStringLiteral("Resumo"), heading);
        for (int i = 0; i < def->totals.size(); ++i)
            writeText(row, i + 1, def->totals[i].caption, summaryHeading, false);
        ++row;
        for (const Summary& s : std::as_const(closed)) {
            if (row >= LXW_ROW_MAX)
                refuse(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
            writeText(row, 0, s.caption, boldText);
            for (int i = 0; i < def->totals.size(); ++i)
                writeTotal(row, i + 1, def->totals[i], s, s.tallies[i]);
            ++row;
        }
    }

    void writeTotal(int r, int col, const SheetTotal& t, const Summary& s, const Tally& y) {
        const int source = t.kind == SheetTotal::Kind::Rows ? 0 : qMax(0, indexOf(t.field));
        const QString range =
            QStringLiteral("%1%2:%1%3").arg(columnName(source)).arg(s.first + 1).arg(s.last + 1);
        QString formula;
        switch (t.kind) {
        case SheetTotal::Kind::Sum:
            formula = QStringLiteral("=SUM(%1)").arg(range);
            break;
        case SheetTotal::Kind::Rows:
            formula = QStringLiteral("=ROWS(%1)").arg(range);
            break;
        case SheetTotal::Kind::CountEqual:
            formula = QStringLiteral("=COUNTIF(%1,\"%2\")")
                          .arg(range, QString(t.equalTo).replace(u'"', QStringLiteral("\"\"")));
            break;
        case SheetTotal::Kind::CountPositive:
            formula = QStringLiteral("=COUNTIF(%1,\">0\")").arg(range);
            break;
        }
        const bool isMoney =
            t.kind == SheetTotal::Kind::Sum && def->columns[source].kind == CellKind::Money;
        // The value the formula gives, for a reader that does not compute formulas.
        const double value = isMoney ? double(y.money.units()) / Money::Scale : double(y.number);
        const QByteArray f = utf8(formula);
        check(worksheet_write_formula_num(sheet, lxw_row_t(r), lxw_col_t(col), f.constData(),
                                          isMoney ? boldMoney : boldInteger, value));
        fit(col, isMoney ? int(y.money.format(2, true).size()) + 4
                         : int(QString::number(y.number).size()));
    }

    void end() {
        writeSummaries();
        for (int col = 0; col < widths.size(); ++col)
            check(worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), widths[col] + 2,
                                       nullptr));
        worksheet_freeze_panes(sheet, lxw_row_t(headerRow + 1), 0);
        def = nullptr;
        sheet = nullptr;
    }
};

SheetWriter::SheetWriter(const QString& path) : m(std::make_unique<State>(path)) {}

SheetWriter::~SheetWriter() = default;

void SheetWriter::begin(const SheetDef& def) {
    m->begin(def);
}

void SheetWriter::add(const Rows& rows, int row) {
    m->add(rows, row);
}

void SheetWriter::finish() {
    if (m->def)
        m->end();
    const lxw_error e = workbook_close(m->book);
    m->book = nullptr;
    if (e != LXW_NO_ERROR)
        throw FileError(QStringLiteral("Não foi possível gravar a planilha %1: %2.")
                            .arg(m->file.target(), QString::fromUtf8(lxw_strerror(e))));
    m->file.putInPlace();
}

namespace {

// Writes the parts' rows with `w` and ends it; false, the target left as it was, when
// `progress` stopped it.
bool writeAll(SheetWriter& w, const QList<SheetPart>& parts,
              const std::function<bool(int)>& progress) {
    int done = 0;
    for (const SheetPart& p : parts) {
        w.begin(p.def);
        for (int r = 0; r < p.rows->count(); ++r) {
            w.add(*p.rows, r);
            if (!progress(++done))
                return false;
        }
    }
    w.finish();
    return true;
}

} // namespace

void exportSheets(QWidget* owner, const QList<SheetPart>& parts) {
    const QString path = Dialogs::saveFile(owner, QString(), QStringLiteral("xlsx"),
                                           QStringLiteral("Planilhas (*.xlsx)"));
    if (path.isEmpty())
        return;
    int total = 0;
    for (const SheetPart& p : parts)
        total += p.rows->count();
    try {
        // A target that cannot be written is refused before the progress shows.
        SheetWriter w(path);
        Dialogs::Progress progress(owner, QStringLiteral("Gravando a planilha..."), total);
        writeAll(w, parts, [&progress](int done) { return progress.step(done); });
    } catch (const OperatorError& e) {
        Dialogs::messageBox(owner, e.message(), QStringLiteral("Erro"));
    }
}

} // namespace Report
