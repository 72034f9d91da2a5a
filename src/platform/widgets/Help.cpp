/*
 * Shows the manual's Markdown pages in a single help window and routes F1 to it. install places an
 * application-wide F1 filter; on F1 it walks from the pressed widget's window up through owning
 * windows to the first that names a page. open then reuses or recreates the one HelpWindow held in
 * g_window and loads the page from folder(). Browser shrinks wide pictures, and the window title
 * follows the loaded page.
 */
#include "platform/widgets/Help.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace Help {

namespace {

// The dynamic property setPage writes on a window and pageOf reads back.
const char* const PageProperty = "capPaginaAjuda";
// Empty until setFolder is called; while empty, folder() uses docs/manual beside the executable.
QString g_folder;

// Pictures of screens wider than this are shown smaller, so that a page reads without scrolling
// sideways.
constexpr int ImageWidth = 720;

class Browser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    // Other resources pass through; an image that does not decode, or is 720 pixels wide or less,
    // is returned as loaded, while a 1440-pixel picture comes back 720 wide with its height
    // halved.
    QVariant loadResource(int type, const QUrl& name) override {
        const QVariant v = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::ImageResource)
            return v;
        QImage image;
        if (!image.loadFromData(v.toByteArray()) || image.width() <= ImageWidth)
            return v;
        return image.scaledToWidth(ImageWidth, Qt::SmoothTransformation);
    }
};

// The window: the page, and "Voltar", "Avançar" and "Índice" above it.
class HelpWindow : public QDialog {
public:
    explicit HelpWindow(QWidget* parent)
        : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint) {
        setObjectName(QStringLiteral("frmAjuda"));
        // The window deletes itself when closed, after which g_window reads null and a later open
        // builds a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* bar = new QToolBar(this);
        layout->addWidget(bar);
        browser = new Browser(this);
        browser->setObjectName(QStringLiteral("txtAjuda"));
        browser->setOpenExternalLinks(true);
        // Relative links and pictures in a page resolve against the manual folder.
        browser->setSearchPaths({folder()});
        layout->addWidget(browser, 1);
        QAction* back = bar->addAction(QStringLiteral("Voltar"), browser, &QTextBrowser::backward);
        QAction* forward =
            bar->addAction(QStringLiteral("Avançar"), browser, &QTextBrowser::forward);
        bar->addAction(QStringLiteral("Índice"), this, [this] { showPage(indexPage()); });
        // Both start disabled with no history; the browser's availability signals enable them as
        // pages are visited.
        back->setEnabled(false);
        forward->setEnabled(false);
        connect(browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
        connect(browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
        // Each page load renames the window after the page's first line.
        connect(browser, &QTextBrowser::sourceChanged, this, [this] { retitle(); });
        resize(820, 640);
    }

    void showPage(const QString& page) {
        const QString path = QDir(folder()).filePath(page + QStringLiteral(".md"));
        if (QFileInfo::exists(path)) {
            // Loading as MarkdownResource renders the .md file as Markdown, not plain text.
            browser->setSource(QUrl::fromLocalFile(path), QTextDocument::MarkdownResource);
        } else {
            browser->setPlainText(
                QStringLiteral("A página \"%1\" da ajuda não foi encontrada em %2. O manual é "
                               "instalado com o programa; peça ao administrador que o instale "
                               "de novo.")
                    .arg(page, folder()));
            // The title here comes from the message's first line.
            retitle();
        }
        // Raising and activating also bring a help window that was already open to the front.
        QDialog::show();
        raise();
        activateWindow();
    }

    Browser* browser;

private:
    // "Ajuda — " and the page's first line, its title.
    void retitle() {
        setWindowTitle(QStringLiteral("Ajuda — ") +
                       browser->document()->firstBlock().text().trimmed());
    }
};

QPointer<HelpWindow> g_window;

QString pageOf(QWidget* w) {
    // Each step goes from a window to its parent's window, so a dialog without a page takes the
    // page of the window it was opened over; with none anywhere the index is shown.
    for (; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        w = w->window();
        const QVariant page = w->property(PageProperty);
        if (page.isValid())
            return page.toString();
    }
    return indexPage();
}

class F1 : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets every other event reach its receiver unchanged.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only bare F1 is taken; Shift+F1 and the like go on.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // F1 in the help window itself leaves it on its page.
        if (w->window() == g_window)
            return true;
        open(pageOf(w), w);
        // The key is consumed, so the focused control never sees F1.
        return true;
    }
};

} // namespace

QString folder() {
    return g_folder.isEmpty() ? QDir(QCoreApplication::applicationDirPath())
                                    .filePath(QStringLiteral("docs/manual"))
                              : g_folder;
}

void setFolder(const QString& f) {
    g_folder = f;
}

void setPage(QWidget* window, const QString& page) {
    window->setProperty(PageProperty, page);
}

void install() {
    // The static pointer makes a second call do nothing, so F1 is filtered once.
    static F1* filter = nullptr;
    if (filter)
        return;
    filter = new F1;
    // Parented to the application, the filter lives as long as it does.
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

QTextBrowser* open(const QString& page, QWidget* parent) {
    // The help window sits over the top-level window, not over the control that had focus.
    QWidget* over = parent ? parent->window() : nullptr;
    // A window made over another window is not blocked by that window's modality: a new one
    // when F1 comes from another window.
    if (g_window && g_window->parentWidget() != over)
        g_window->close();
    if (!g_window)
        g_window = new HelpWindow(over);
    g_window->showPage(page);
    return g_window->browser;
}

} // namespace Help
