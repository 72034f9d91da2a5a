#pragma once

#include "platform/files/WholeFile.h"
#include "platform/report/ReportDef.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/Sheet.h"

#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;
class QPrinter;

namespace Report {

// Writes the listing to a PDF file, a page at a time (each laid out as it is written),
// replacing the file only when the whole of it was written: false, the file left as it was,
// when `progress` stopped it. Raises OperatorError with a Portuguese text when it cannot (or
// what reading a page's rows raised).
bool writePdf(const Document& doc, const QString& path, const QString& title = {},
              const PageProgress& progress = {});
void writePdf(const PageModel& model, const QString& path, const QString& title = {});

// Sets the printer to A4 portrait, the whole paper as its page (the model has its margins).
void setupPrinter(QPrinter& printer, const QString& title);
// The print dialog for `title` on `printer` (pages 1 to `pages` offered when given): false when the
// operator cancelled. A PDF file chosen there is never one of the database's own files
// (FileError); the printer writes it under a temporary name beside it (`pdf`), which takes the
// file's name only once the print ends whole (`pdf->putInPlace()`): a print cancelled or failed
// leaves the file that was there. The one road to a printer, for listings and charts alike.
bool askPrinter(QWidget* owner, QPrinter& printer, const QString& title,
                std::optional<WholeFile::Temporary>& pdf, int pages = 0);

// The preview window: the pages one under another, each laid out and drawn only when it comes
// into view (a long listing shows its first page at once); zoom and page navigation, the print
// button, "Exportar PDF", which asks for a file in the save dialog and writes the listing there,
// and, when the listing gives its sheets, "Planilha", which writes them to a spreadsheet the
// same way (exportSheets). The document's rows and the sheets' rows must outlive the window.
// Not yet shown.
QDialog* makePreview(const Document& doc, const QString& title, QWidget* parent,
                     const QList<SheetPart>& sheets = {});
QDialog* makePreview(const PageModel& model, const QString& title, QWidget* parent,
                     const QList<SheetPart>& sheets = {});

// Shows the listing in the preview and returns when the operator closes it. A test may put a
// handler in its place, which receives the document instead (nullptr: the real window again).
void preview(const Document& doc, const QString& title, QWidget* parent,
             const QList<SheetPart>& sheets = {});
using PreviewHandler = std::function<void(const Document& doc, const QString& title)>;
void setPreviewHandler(PreviewHandler handler);

} // namespace Report
