#pragma once

#include <QString>

class QTextBrowser;
class QWidget;

// The operator's manual, a page per screen (docs/manual, Markdown), shown in a window of the
// program. F1 in any window opens the page of the screen it belongs to: every window is looked
// at in one place, and a screen only names its page.
namespace Help {

// The folder of the manual's pages: docs/manual beside the executable, where the build puts a
// copy and the package installs it; a test sets another.
QString folder();
void setFolder(const QString& folder);

// The page F1 opens in `window` ("captura" for captura.md). A window without one opens the page
// of the window it belongs to; with none at all, the index.
void setPage(QWidget* window, const QString& page);
// Catches F1 in every window of the program; once, at start.
void install();

// Opens the manual on `page` in the help window, over `parent`'s window, and gives the
// window's browser.
QTextBrowser* open(const QString& page, QWidget* parent);
// The page of the index.
inline QString indexPage() {
    return QStringLiteral("indice");
}

} // namespace Help
