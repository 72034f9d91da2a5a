#include "platform/report/ReportPreview.h"

#include "platform/data/OperatorError.h"
#include "platform/data/SqliteDirect.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/report/ReportPainter.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

namespace Report {
namespace {
PreviewHandler g_handler;

// Space around and between the pages on screen, in pixels.
constexpr int Gap = 12;
constexpr double MinZoom = 0.1;
constexpr double MaxZoom = 8.0;

// The pages one under another at the chosen zoom (1: the paper's real size on the screen), as
// many as have been counted. Only the pages that show are laid out and drawn, so a listing of
// thousands of pages opens as fast as one of a single page; the last few drawn are kept for the
// scrolls that come back.
class PageStrip : public QWidget {
public:
    PageStrip(const Document& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
        setAutoFillBackground(false);
        // Growing as pages are counted repaints only what comes into view.
        setAttribute(Qt::WA_StaticContents);
    }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom) {
        m_zoom = qBound(MinZoom, zoom, MaxZoom);
        fitPages();
        update();
    }
    // More pages counted, or the count ended: the pages drawn before it ended had no total.
    void pagesCounted() {
        fitPages();
        if (m_doc.counted()) {
            m_kept.clear();
            update();
        }
    }
    // Tells the operator what went wrong, once, after the event at hand.
    void fail(const QString& text) {
        if (m_failed)
            return;
        m_failed = true;
        QTimer::singleShot(
            0, this, [this, text] { Dialogs::messageBox(this, text, QStringLiteral("Erro")); });
    }
    // The paper's size on the screen at zoom 1.
    QSizeF paperSize() const {
        return QSizeF(m_doc.paper().width() * logicalDpiX() / double(Dpi),
                      m_doc.paper().height() * logicalDpiY() / double(Dpi));
    }
    QSize pageSize() const { return (paperSize() * m_zoom).toSize(); }
    QRect pageRect(int index) const {
        return QRect(QPoint(Gap, Gap + index * (pageSize().height() + Gap)), pageSize());
    }
    // The page under the height `y` of the strip.
    int pageAt(int y) const {
        const int step = pageSize().height() + Gap;
        return qBound(0, step > 0 ? (y - Gap / 2) / step : 0, qMax(0, m_doc.pagesFound() - 1));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        if (m_doc.pagesFound() == 0)
            return;
        const int first = pageAt(event->rect().top());
        const int last = pageAt(event->rect().bottom() + Gap);
        for (int i = first; i <= last; ++i) {
            const QRect r = pageRect(i);
            if (!r.intersects(event->rect()))
                continue;
            p.fillRect(r, Qt::white);
            p.setPen(palette().color(QPalette::Shadow));
            p.drawRect(r.adjusted(-1, -1, 0, 0));
            const Page* page = laidOut(i);
            if (!page)
                continue;
            p.save();
            p.setClipRect(r);
            p.translate(r.topLeft());
            p.scale(double(r.width()) / paperSize().width(),
                    double(r.height()) / paperSize().height());
            p.setRenderHint(QPainter::Antialiasing);
            paintPage(p, *page);
            p.restore();
        }
    }

private:
    static constexpr int Kept = 12;

    void fitPages() {
        resize(pageSize().width() + 2 * Gap,
               Gap + m_doc.pagesFound() * (pageSize().height() + Gap));
    }

    // Page `index` laid out, from those kept or now. A page whose rows cannot be read stays
    // blank, and the failure is told once, after the painting.
    const Page* laidOut(int index) {
        for (int k = 0; k < m_kept.size(); ++k)
            if (m_kept[k].first == index) {
                m_kept.move(k, m_kept.size() - 1);
                return &m_kept.last().second;
            }
        try {
            Page page = m_doc.page(index);
            if (m_kept.size() == Kept)
                m_kept.removeFirst();
            m_kept.append({index, std::move(page)});
            return &m_kept.last().second;
        } catch (const OperatorError& e) {
            fail(e.message());
            return nullptr;
        }
    }

    Document m_doc;
    QList<QPair<int, Page>> m_kept; // the pages drawn last, the latest at the end
    bool m_failed = false;
    double m_zoom = 1.0;
};

// The progress of writing a listing's pages, with "Cancela": its window is asked for after the
// first page, when the printer or the file has taken it, so that a refusal comes first, alone.
class Andamento {
public:
    Andamento(QWidget* owner, const QString& texto) : m_owner(owner), m_texto(texto) {}
    bool operator()(int feitas, int paginas) {
        if (!m_janela)
            m_janela = std::make_unique<Dialogs::Progress>(m_owner, m_texto, paginas);
        m_cancelado = !m_janela->step(feitas);
        return !m_cancelado;
    }
    bool cancelado() const { return m_cancelado; }

private:
    QWidget* m_owner;
    QString m_texto;
    std::unique_ptr<Dialogs::Progress> m_janela;
    bool m_cancelado = false;
};

// The preview window: the strip of pages in a scrolling area under a toolbar.
class PreviewWindow : public QDialog {
public:
    PreviewWindow(const Document& doc, const QString& title, QWidget* parent,
                  const QList<SheetPart>& sheets)
        : QDialog(parent), m_doc(doc), m_title(title), m_sheets(sheets) {
        setObjectName(QStringLiteral("frmPreview"));
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_bar = new QToolBar(this);
        layout->addWidget(m_bar);
        m_area = new QScrollArea(this);
        m_area->setAlignment(Qt::AlignHCenter);
        m_area->setBackgroundRole(QPalette::Dark);
        m_strip = new PageStrip(doc, m_area);
        m_area->setWidget(m_strip);
        layout->addWidget(m_area, 1);

        action(QStringLiteral("actPrimeira"), QStringLiteral("Primeira página"),
               [this] { mostraPagina(0); });
        action(QStringLiteral("actAnterior"), QStringLiteral("Página anterior"),
               [this] { mostraPagina(m_pagina->value() - 2); });
        m_pagina = new QSpinBox(this);
        m_pagina->setObjectName(QStringLiteral("spnPagina"));
        m_pagina->setKeyboardTracking(false);
        m_bar->addWidget(m_pagina);
        m_total = new QLabel(this);
        m_total->setObjectName(QStringLiteral("lblTotal"));
        m_bar->addWidget(m_total);
        connect(m_pagina, &QSpinBox::valueChanged, this, [this](int n) { mostraPagina(n - 1); });
        action(QStringLiteral("actProxima"), QStringLiteral("Próxima página"),
               [this] { mostraPagina(m_pagina->value()); });
        action(QStringLiteral("actUltima"), QStringLiteral("Última página"),
               [this] { mostraPagina(contaTudo() - 1); });
        m_bar->addSeparator();
        action(QStringLiteral("actAmpliar"), QStringLiteral("Ampliar"),
               [this] { aplicaZoom(m_strip->zoom() * 1.25); });
        action(QStringLiteral("actReduzir"), QStringLiteral("Reduzir"),
               [this] { aplicaZoom(m_strip->zoom() / 1.25); });
        action(QStringLiteral("actLargura"), QStringLiteral("Largura da página"), [this] {
            m_ajuste = Ajuste::Largura;
            ajusta();
        });
        action(QStringLiteral("actPaginaInteira"), QStringLiteral("Página inteira"), [this] {
            m_ajuste = Ajuste::Pagina;
            ajusta();
        });
        m_bar->addSeparator();
        action(QStringLiteral("actImprimir"), QStringLiteral("Imprimir"), [this] { imprime(); });
        m_bar->addSeparator();
        action(QStringLiteral("actExportarPdf"), QStringLiteral("Exportar PDF"),
               [this] { exportaPdf(); });
        if (!m_sheets.isEmpty())
            action(QStringLiteral("actPlanilha"), QStringLiteral("Planilha"),
                   [this] { exportSheets(this, m_sheets); });
        m_area->viewport()->installEventFilter(this);
        connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int y) {
            const QSignalBlocker b(m_pagina);
            m_pagina->setValue(m_strip->pageAt(y + m_area->viewport()->height() / 3) + 1);
        });
        resize(900, 700);
        setWindowState(Qt::WindowMaximized);
        // The first pages now, the rest counted between the operator's events.
        connect(&m_contagem, &QTimer::timeout, this, &PreviewWindow::contaMais);
        contaMais();
        if (!m_doc.counted())
            m_contagem.start(0);
    }

protected:
    // The fitting zooms follow the size of the visible area.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_area->viewport() && event->type() == QEvent::Resize)
            ajusta();
        return QDialog::eventFilter(watched, event);
    }

private:
    enum class Ajuste { Nenhum, Largura, Pagina };

    template <typename F> void action(const QString& name, const QString& text, F f) {
        QAction* a = m_bar->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, f);
    }
    // A slice of the counting pass, short enough that the window stays at the operator's hand.
    void contaMais() {
        try {
            m_doc.countFor(Fatia);
        } catch (const OperatorError& e) {
            m_contagem.stop();
            m_strip->fail(e.message());
        }
        mostraContagem();
    }
    // The pages counted to the end, for what needs the total: their number (those found when
    // the rows cannot be read, which is told).
    int contaTudo() {
        try {
            m_doc.pageCount();
        } catch (const OperatorError& e) {
            m_strip->fail(e.message());
        }
        mostraContagem();
        return m_doc.pagesFound();
    }
    void mostraContagem() {
        const int n = m_doc.pagesFound();
        if (m_doc.counted())
            m_contagem.stop();
        m_strip->pagesCounted();
        const QSignalBlocker b(m_pagina);
        m_pagina->setRange(n > 0 ? 1 : 0, n);
        m_total->setText(m_doc.counted() ? QStringLiteral(" / %1 ").arg(n)
                                         : QStringLiteral(" / %1… ").arg(n));
    }
    void mostraPagina(int index) {
        if (m_doc.pagesFound() == 0)
            return;
        index = qBound(0, index, m_doc.pagesFound() - 1);
        m_area->verticalScrollBar()->setValue(m_strip->pageRect(index).top() - Gap);
        const QSignalBlocker b(m_pagina);
        m_pagina->setValue(index + 1);
    }
    void aplicaZoom(double zoom) {
        m_ajuste = Ajuste::Nenhum;
        const int pagina = m_pagina->value() - 1;
        m_strip->setZoom(zoom);
        mostraPagina(pagina);
    }
    // The zoom that fits the page's width, or the whole page, in the visible area.
    void ajusta() {
        if (m_ajuste == Ajuste::Nenhum)
            return;
        const QSizeF papel = m_strip->paperSize();
        const QSize area = m_area->viewport()->size() - QSize(2 * Gap + 2, 2 * Gap + 2);
        double zoom = area.width() / papel.width();
        if (m_ajuste == Ajuste::Pagina)
            zoom = qMin(zoom, area.height() / papel.height());
        const int pagina = m_pagina->value() - 1;
        m_strip->setZoom(zoom);
        mostraPagina(pagina);
    }
    void imprime() {
        QPrinter printer(QPrinter::HighResolution);
        setupPrinter(printer, m_title);
        printer.setFromTo(0, 0);
        bool printed = false;
        try {
            const int pages = contaTudo();
            std::optional<WholeFile::Temporary> pdf;
            if (!m_doc.counted() || !askPrinter(this, printer, m_title, pdf, pages))
                return;
            Andamento andamento(this, QStringLiteral("Imprimindo..."));
            printed = paintAll(printer, m_doc, printer.fromPage(), printer.toPage(),
                               [&](int feitas, int paginas) {
                                   if (andamento(feitas, paginas))
                                       return true;
                                   printer.abort(); // what the printer can still drop
                                   return false;
                               });
            if (andamento.cancelado())
                return;
            if (printed && pdf)
                pdf->putInPlace();
        } catch (const OperatorError& e) {
            Dialogs::messageBox(this, e.message(), QStringLiteral("Erro"));
            return;
        }
        if (!printed)
            Dialogs::messageBox(this, QStringLiteral("Não foi possível imprimir a listagem."),
                                QStringLiteral("Erro"));
    }
    void exportaPdf() {
        const QString path = Dialogs::saveFile(this, QString(), QStringLiteral("pdf"),
                                               QStringLiteral("Arquivos PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        try {
            contaTudo();
            if (!m_doc.counted())
                return;
            Andamento andamento(this, QStringLiteral("Gravando o PDF..."));
            writePdf(m_doc, path, m_title, std::ref(andamento));
        } catch (const OperatorError& e) {
            Dialogs::messageBox(this, e.message(), QStringLiteral("Erro"));
        }
    }

    Document m_doc;
    QString m_title;
    QList<SheetPart> m_sheets;
    QToolBar* m_bar;
    QScrollArea* m_area;
    PageStrip* m_strip;
    QSpinBox* m_pagina = nullptr;
    QLabel* m_total = nullptr;
    QTimer m_contagem;
    static constexpr int Fatia = 30; // ms
    Ajuste m_ajuste = Ajuste::Largura;
};

} // namespace

void setupPrinter(QPrinter& printer, const QString& title) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setDocName(title);
}

bool askPrinter(QWidget* owner, QPrinter& printer, const QString& title,
                std::optional<WholeFile::Temporary>& pdf, int pages) {
    QPrintDialog dlg(&printer, owner);
    if (pages > 0)
        dlg.setMinMax(1, pages);
    const Dialogs::Answer answer = Dialogs::print(dlg, title);
    if (answer.button != Dialogs::Button::Ok)
        return false;
    if (!answer.text.isEmpty())
        printer.setOutputFileName(answer.text);
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        pdf.emplace(printer.outputFileName());
        printer.setOutputFileName(pdf->path());
    }
    return true;
}

void writePdf(const PageModel& model, const QString& path, const QString& title) {
    writePdf(Document(model), path, title);
}

bool writePdf(const Document& doc, const QString& path, const QString& title,
              const PageProgress& progress) {
    SqliteDirect::refuseDatabaseFile(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw OperatorError(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                                .arg(path, file.errorString()));
    bool painted = false;
    bool stopped = false;
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(Dpi);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(title);
        pdf.setCreator(Dialogs::applicationTitle());
        painted = paintAll(pdf, doc, 0, 0, [&](int done, int total) {
            stopped = progress && !progress(done, total);
            return !stopped;
        });
    }
    if (stopped)
        return false; // the file as it was: the new one is not put in its place
    // QSaveFile keeps the previous file unless every write and the final flush succeeded.
    if (!painted || !file.flush() || file.error() != QFileDevice::NoError || !file.commit())
        throw OperatorError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                .arg(path, file.errorString()));
    return true;
}

QDialog* makePreview(const Document& doc, const QString& title, QWidget* parent,
                     const QList<SheetPart>& sheets) {
    return new PreviewWindow(doc, title, parent, sheets);
}

QDialog* makePreview(const PageModel& model, const QString& title, QWidget* parent,
                     const QList<SheetPart>& sheets) {
    return makePreview(Document(model), title, parent, sheets);
}

void preview(const Document& doc, const QString& title, QWidget* parent,
             const QList<SheetPart>& sheets) {
    if (g_handler) {
        g_handler(doc, title);
        return;
    }
    std::unique_ptr<QDialog> dlg(makePreview(doc, title, parent, sheets));
    dlg->exec();
}

void setPreviewHandler(PreviewHandler handler) {
    g_handler = std::move(handler);
}

} // namespace Report
