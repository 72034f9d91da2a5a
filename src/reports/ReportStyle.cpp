/*
 * Lays out the pieces the listings share, in report units: column rectangles side by side,
 * spreadsheet columns typed by field prefix, the page header band, row shading, money text and
 * right-aligned summary lines. Each function builds or changes a Report value and keeps no state
 * of its own.
 */
#include "reports/ReportStyle.h"

#include "platform/data/DateCodec.h"

namespace ReportStyle {

using Report::Element;

QList<QRect> columnRects(std::span<const Column> columns, int y, int height) {
    constexpr int ColumnPad = 30;
    QList<QRect> out;
    int x = 0;
    for (const Column& c : columns) {
        // Each rectangle starts after the previous column's full width plus its own lead, then is
        // inset by 30 on both sides. Widths 370 and 380 with no lead give x 30, width 310, then x
        // 400, width 320.
        x += c.lead;
        out << QRect(x + ColumnPad, y, c.width - 2 * ColumnPad, height);
        x += c.width;
    }
    return out;
}

QList<Report::SheetColumn> sheetColumns(std::span<const Column> columns) {
    QList<Report::SheetColumn> out;
    for (const Column& c : columns) {
        const QString field = QString::fromUtf8(c.field);
        // Only the start of the name is checked, so "num_lote" or "ind_gerado" stays text.
        const Report::CellKind kind =
            field.startsWith(QLatin1String("vlr_"))   ? Report::CellKind::Money
            : field.startsWith(QLatin1String("dat_")) ? Report::CellKind::Date
                                                      : Report::CellKind::Text;
        out << Report::SheetColumn{QString::fromUtf8(c.heading), field, kind};
    }
    return out;
}

Report::Band pageHeader(const QString& name, const QString& title, const QDate& date, int width) {
    Report::Band b;
    b.name = name;
    // Title box of 260, the date line at 280, then 120 below it: 260 + 170 + 120 = 550.
    b.height = 260 + RowHeight + 120;
    b.elements << Element::label(QRect(0, 0, width, 260), title, Title, Qt::AlignHCenter);
    b.elements.last().name = QStringLiteral("QRLabel1");
    b.elements << Element::label(QRect(0, 280, 3000, RowHeight),
                                 QStringLiteral("Data: ") + DateCodec::toText(date), Text);
    constexpr int LabelWidth = 800;
    // "Página: " is right-aligned in the 1000 units just left of the 800-unit page number, and the
    // page number ends at the right edge.
    b.elements << Element::label(QRect(width - LabelWidth - 1000, 280, 1000, RowHeight),
                                 QStringLiteral("Página: "), Text, Qt::AlignRight);
    Element page = Element::computed(
        QRect(width - LabelWidth, 280, LabelWidth, RowHeight),
        [](const Report::PrintContext& c) {
            // A page shown while the pages are still being counted.
            if (c.pageCount == 0)
                return QStringLiteral("%1/…").arg(c.page);
            return QStringLiteral("%1/%2").arg(c.page).arg(c.pageCount);
        },
        Text, Qt::AlignLeft, QStringLiteral("QRLabel3"));
    // Marks the number as worked out on each page, since its text depends on the page being
    // printed.
    page.perPage = true;
    b.elements << page;
    return b;
}

void alternate(Report::Band& band) {
    // A white band turns grey and any other colour turns white, so calling this once per row flips
    // the shade row by row.
    band.color = band.color == QColor(Qt::white) ? Grey : QColor(Qt::white);
}

QString money(Money m) {
    return QStringLiteral("R$ ") + m.format(2, true);
}

QString moneyPlain(Money m) {
    return QStringLiteral("R$ ") + m.format(2, false);
}

void summaryLine(Report::Band& band, int y, int width, const QString& caption, Report::TextFn value,
                 const QString& name) {
    constexpr int ValueWidth = 1800;
    band.elements << Element::label(QRect(width - ValueWidth - 2600, y, 2600, RowHeight), caption,
                                    Caption, Qt::AlignRight);
    // The value box ends Pad short of the right edge, and the caption box ends where the 1800-unit
    // value width begins.
    band.elements << Element::computed(QRect(width - ValueWidth - Pad, y, ValueWidth, RowHeight),
                                       std::move(value), Caption, Qt::AlignRight, name);
}

} // namespace ReportStyle
