#pragma once

#include "platform/report/ReportDef.h"

#include <functional>

class QPainter;
class QPaintDevice;

namespace Report {

// Draws the page with `painter`, the paper's top-left corner at the device's origin, scaled
// from 1/1200 inch to the device's resolution.
void paintPage(QPainter& painter, const Page& page);
// Draws page `index` of the model.
void paintPage(QPainter& painter, const PageModel& model, int index);

// After each page drawn, with the pages drawn and the pages to draw: false stops the drawing
// there.
using PageProgress = std::function<bool(int done, int total)>;

// Draws every page on a device that pages itself (a printer, a PDF writer), calling
// `newPage` between pages; or pages `from` to `to` only (counted from 1, as a print dialog
// gives them; 0 for either end: the first or the last page). Each page of a document is laid
// out when its turn comes and let go once drawn. False when the painter could not start on the
// device; what a page's layout raises (rows that cannot be read) is raised.
template <typename PagedDevice>
bool paintAll(PagedDevice& device, const Document& doc, int from = 0, int to = 0,
              const PageProgress& progress = {});
template <typename PagedDevice>
bool paintAll(PagedDevice& device, const PageModel& model, int from = 0, int to = 0);

} // namespace Report
