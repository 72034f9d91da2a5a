/*
 * Paints one chart's content (the title, the chart view and its text lines) through pinta onto any
 * painter. It then sends that painting to a printer, a PNG image or a PDF file. The file outputs
 * go through grava, which writes through a QSaveFile so the target is replaced only at commit, and
 * which turns any failure into an OperatorError naming the path. Printing asks for the printer
 * through Report::askPrinter and paints the page area. When askPrinter fills the optional
 * temporary, putInPlace is reached only after painting ended without error.
 */
#include "dashboard/GraficoSaida.h"

#include "platform/data/OperatorError.h"
#include "platform/data/SqliteDirect.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/report/ReportPreview.h"

#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <functional>

namespace GraficoSaida {
namespace {

// Writes `path` through `escreve`, replacing the file only when all of it was written.
void grava(const QString& path, const std::function<bool(QIODevice&)>& escreve) {
    // A chart is never written over the database's own files.
    SqliteDirect::refuseDatabaseFile(path);
    // QSaveFile writes to a temporary file and renames it over path only at commit. If an
    // exception leaves before commit, the temporary is discarded and any old file stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw OperatorError(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                                .arg(path, file.errorString()));
    // The steps are tried in order and the first failure stops the rest. So commit runs only after
    // the writer returned true and the flush reported no error.
    if (!escreve(file) || !file.flush() || file.error() != QFileDevice::NoError || !file.commit())
        throw OperatorError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                .arg(path, file.errorString()));
}

QString pedeArquivo(QWidget* owner, const char* sufixo, const char* filtro) {
    return Dialogs::saveFile(owner, QString(), QLatin1String(sufixo), QLatin1String(filtro));
}

} // namespace

void pinta(QPainter& p, const QRect& area, const Conteudo& c) {
    p.save();
    QFont fonte = p.font();
    fonte.setPointSizeF(12);
    fonte.setBold(true);
    p.setFont(fonte);
    // linha, the height of a title line, sets both the title's box and the gap below it: the chart
    // starts one and a half title lines down.
    const int linha = p.fontMetrics().lineSpacing();
    p.setPen(Qt::black);
    p.drawText(QRect(area.left(), area.top(), area.width(), linha), Qt::AlignCenter, c.titulo);
    fonte.setPointSizeF(10);
    fonte.setBold(false);
    p.setFont(fonte);
    // Room for the text lines plus one more line at body size. For three lines at 16 px this gives
    // 64 px, and the chart gets the height left between title and text.
    const int texto = p.fontMetrics().lineSpacing() * int(c.linhas.size() + 1);
    const QRect grafico(area.left(), area.top() + linha * 3 / 2, area.width(),
                        area.height() - linha * 3 / 2 - texto);
    // An empty source rectangle renders the whole view. KeepAspectRatio fits it into grafico
    // without stretching it, so margins are left when the shapes differ.
    c.view->render(&p, grafico, QRect(), Qt::KeepAspectRatio);
    // The text starts half a title line below the chart's bottom edge.
    p.drawText(QRect(area.left(), grafico.bottom() + linha / 2, area.width(), texto),
               Qt::AlignLeft | Qt::AlignTop, c.linhas.join(QLatin1Char('\n')));
    // Puts back the caller's font and pen, so pinta leaves the painter as it found it.
    p.restore();
}

void imprime(QWidget* owner, const Conteudo& c) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(c.titulo);
    std::optional<WholeFile::Temporary> pdf;
    // A false return (cancelled) prints nothing.
    if (!Report::askPrinter(owner, printer, c.titulo, pdf))
        return;
    QPainter p;
    if (!p.begin(&printer))
        throw OperatorError(QStringLiteral("Não foi possível imprimir o gráfico."));
    // The printer's area in device pixels: a landscape A4 page at high resolution.
    pinta(p, QRect(0, 0, printer.width(), printer.height()), c);
    if (!p.end())
        throw OperatorError(QStringLiteral("Não foi possível imprimir o gráfico."));
    if (pdf)
        pdf->putInPlace();
}

void exportaPng(QWidget* owner, const Conteudo& c) {
    const QString path = pedeArquivo(owner, "png", "Imagens PNG (*.png)");
    if (path.isEmpty())
        return;
    // Twice the screen's size, so the picture stays sharp when printed or enlarged.
    const QSize tamanho = c.view->size() * 2 + QSize(0, 80 + 40 * int(c.linhas.size()));
    QImage imagem(tamanho, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    // 3780 dots per metre is about 96 dpi. Doubled, it records about 192 dpi, so the doubled image
    // prints at about the screen's size.
    imagem.setDotsPerMeterX(2 * 3780);
    imagem.setDotsPerMeterY(2 * 3780);
    {
        // The painter lives in its own block, so it has ended before imagem is saved.
        QPainter p(&imagem);
        p.setRenderHint(QPainter::Antialiasing);
        // A 20-pixel margin on each side.
        pinta(p, QRect(QPoint(20, 20), tamanho - QSize(40, 40)), c);
    }
    // A false return from QImage::save becomes an OperatorError in grava, and the old file stays.
    grava(path, [&](QIODevice& d) { return imagem.save(&d, "PNG"); });
}

void exportaPdf(QWidget* owner, const Conteudo& c) {
    const QString path = pedeArquivo(owner, "pdf", "Arquivos PDF (*.pdf)");
    if (!path.isEmpty())
        gravaPdf(c, path);
}

void gravaPdf(const Conteudo& c, const QString& path) {
    grava(path, [&](QIODevice& d) {
        // The writer paints straight into the QSaveFile. If the painter cannot begin, the lambda
        // returns false and grava reports the file as not written.
        QPdfWriter pdf(&d);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        // At 300 dpi, pdf.width() and height() give the page inside the 10 mm margins in those
        // dots, which is the area pinta lays out.
        pdf.setResolution(300);
        pdf.setTitle(c.titulo);
        pdf.setCreator(Dialogs::applicationTitle());
        QPainter p;
        if (!p.begin(&pdf))
            return false;
        pinta(p, QRect(0, 0, pdf.width(), pdf.height()), c);
        return p.end();
    });
}

} // namespace GraficoSaida
