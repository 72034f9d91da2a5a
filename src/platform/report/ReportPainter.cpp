/*
 * Paints laid-out pages on a painter and prints or writes a range of a listing's pages to a paged
 * device. paintPage() turns one Page's items into painter calls, scaled from 1/1200-inch units to
 * the device; paintAll() asks the Document for each page just before painting it, so one page is
 * held at a time.
 */
#include "platform/report/ReportPainter.h"

#include "platform/report/ReportFont.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace Report {
namespace {
// A hairline rule, about 0.1 mm.
constexpr int RuleWidth = 5;
} // namespace

void paintPage(QPainter& p, const PageModel& model, int index) {
    if (index < 0 || index >= model.pageCount())
        return;
    paintPage(p, model.pages.at(index));
}

void paintPage(QPainter& p, const Page& page) {
    p.save();
    const QPaintDevice* device = p.device();
    // Layout units are 1/1200 inch, so a 600-dpi device gets factors of 0.5; restore() below takes
    // the scale off again.
    p.scale(double(device->logicalDpiX()) / Dpi, double(device->logicalDpiY()) / Dpi);
    p.setRenderHint(QPainter::TextAntialiasing);
    const FontSpec* current = nullptr;
    for (const Item& item : page.items) {
        switch (item.kind) {
        case ItemKind::Fill:
            p.fillRect(item.rect, item.color);
            break;
        case ItemKind::Line:
            p.setPen(QPen(item.color, RuleWidth));
            p.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case ItemKind::Box:
            p.setPen(QPen(item.color, RuleWidth));
            p.setBrush(Qt::NoBrush);
            p.drawRect(item.rect);
            break;
        case ItemKind::Text:
            p.setPen(item.color);
            // The font is set only when it differs from the last text item's; current points into
            // page.items, which outlives the loop.
            if (!current || !(*current == item.font)) {
                p.setFont(font(item.font));
                current = &item.font;
            }
            p.drawText(item.origin, item.text);
            break;
        }
    }
    p.restore();
}

// Each page is laid out as its turn comes and dropped once painted: what is held is one page.
// A page that cannot be laid out (its rows unreadable) ends the painting and is raised.
template <typename PagedDevice>
bool paintAll(PagedDevice& device, const Document& doc, int from, int to,
              const PageProgress& progress) {
    // from and to count pages from 1, with 0 meaning first or last: from 2, to 5 on ten pages
    // paints indices 1 to 4. pageCount() first runs the counting pass to its end.
    const int first = from > 0 ? from - 1 : 0;
    const int last = to > 0 ? qMin(to, doc.pageCount()) - 1 : doc.pageCount() - 1;
    QPainter p;
    if (!p.begin(&device))
        return false;
    try {
        for (int i = first; i <= last; ++i) {
            if (i > first)
                device.newPage();
            paintPage(p, doc.page(i));
            // A callback returning false stops painting, but the painter is still ended.
            if (progress && !progress(i - first + 1, last - first + 1))
                break;
        }
    } catch (...) {
        // The painter is ended before the exception is passed on.
        p.end();
        throw;
    }
    return p.end();
}

template <typename PagedDevice>
bool paintAll(PagedDevice& device, const PageModel& model, int from, int to) {
    return paintAll(device, Document(model), from, to);
}

template bool paintAll<QPrinter>(QPrinter&, const Document&, int, int, const PageProgress&);
template bool paintAll<QPdfWriter>(QPdfWriter&, const Document&, int, int, const PageProgress&);
template bool paintAll<QPrinter>(QPrinter&, const PageModel&, int, int);
template bool paintAll<QPdfWriter>(QPdfWriter&, const PageModel&, int, int);

} // namespace Report
