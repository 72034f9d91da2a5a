// The banded engine on its own: pagination on the page model, and the preview's PDF export.

#include "DialogScript.h"
#include "PageText.h"
#include "platform/data/OperatorError.h"
#include "platform/report/ReportDef.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Report;

namespace {

// A page header of 1000, one group (key "g", header 500, footer 400 summing "v"), details of
// `detail` height; the usable height of a page is A4 less 10 mm at top and bottom.
ReportDef def(int detail) {
    ReportDef d;
    d.pageHeader.name = "head";
    d.pageHeader.height = 1000;
    Element page = Element::computed(
        QRect(0, 0, 1000, 200),
        [](const PrintContext& c) { return QString("%1/%2").arg(c.page).arg(c.pageCount); }, {},
        Qt::AlignLeft, "page");
    page.perPage = true;
    d.pageHeader.elements << page;
    Group g;
    g.keyField = "g";
    g.sumFields = {"v"};
    g.header.name = "gh";
    g.header.height = 500;
    g.header.elements << Element::field(QRect(0, 0, 1000, 200), "g");
    g.footer.name = "gf";
    g.footer.height = 400;
    g.footer.elements << Element::computed(
        QRect(0, 0, 2000, 200),
        [](const PrintContext& c) {
            return c.sum("v").format(0) + "/" + QString::number(c.count());
        },
        {}, Qt::AlignLeft, "sum");
    d.groups << g;
    d.detail.name = "d";
    d.detail.height = detail;
    d.detail.elements << Element::field(QRect(0, 0, 1000, 100), "n");
    return d;
}

TableRows rows(const QList<QPair<QString, int>>& groups) {
    TableRows r({"g", "v", "n"});
    int n = 0;
    for (const auto& [g, count] : groups)
        for (int i = 0; i < count; ++i, ++n)
            r.append({g, Money::fromCents(100 * (n + 1)).toVariant(), QString::number(n)});
    return r;
}

const int Usable = A4Height - 2 * fromMm(10); // 13087

// def() with what a page laid out on its own must find as the whole run left it: details
// alternating grey and white, a counter its hooks keep (printed by the footer), and a text "t"
// that wraps over more lines.
ReportDef withState(int detail, const std::shared_ptr<int>& counter) {
    ReportDef d = def(detail);
    d.detail.elements << Element::field(QRect(1000, 0, 1500, 100), "t");
    d.detail.elements.last().wrap = true;
    d.detail.beforePrint = [counter](Band& b, const PrintContext&) {
        b.color = b.color == QColor(Qt::white) ? QColor(Qt::gray) : QColor(Qt::white);
        ++*counter;
    };
    d.groups[0].footer.elements << Element::computed(
        QRect(2000, 0, 1000, 200),
        [counter](const PrintContext&) { return QString::number(*counter); }, {}, Qt::AlignLeft,
        "counter");
    d.groups[0].footer.afterPrint = [counter] { *counter = 0; };
    d.saveState = [counter] { return QVariant(*counter); };
    d.restoreState = [counter](const QVariant& v) { *counter = v.toInt(); };
    return d;
}

// A page's items as text, to compare two layouts of it.
QStringList dump(const Page& p) {
    QStringList out;
    for (const Item& i : p.items)
        out << QString("%1 %2 %3 %4,%5,%6,%7 %8,%9 %10 %11")
                   .arg(int(i.kind))
                   .arg(i.band, i.name)
                   .arg(i.rect.x())
                   .arg(i.rect.y())
                   .arg(i.rect.width())
                   .arg(i.rect.height())
                   .arg(i.origin.x())
                   .arg(i.origin.y())
                   .arg(i.color.name(), i.text);
    return out;
}

} // namespace

class TestLayouter : public QObject {
    Q_OBJECT
private slots:
    void pagination_data();
    void pagination();
    void noRowsNoPages();
    void pagesOneAtATime_data();
    void pagesOneAtATime();
    void previewWritesPdf_data();
    void previewWritesPdf();
    void previewPages();
    void previewRowsLost();
    void printRange_data();
    void printRange();
};

void TestLayouter::pagination_data() {
    QTest::addColumn<int>("detail");
    QTest::addColumn<QList<int>>("groups"); // rows per group
    QTest::addColumn<QStringList>("pages"); // the bands of each page, "|" between pages
    QTest::addColumn<QStringList>("sums");
    // 1000 + 500 + 11 * 1000 + 400 = 12900 fits; one more detail row does not.
    QTest::newRow("all on one page")
        << 1000 << QList<int>{11} << QStringList{"head gh d gf"} << QStringList{"66/11"};
    QTest::newRow("a detail that would overflow moves on, the header repeats")
        << 1000 << QList<int>{12} << QStringList{"head gh d", "head gh d gf"}
        << QStringList{"78/12"};
    QTest::newRow("sums restart after each footer")
        << 1000 << QList<int>{2, 3} << QStringList{"head gh d gf gh d gf"}
        << QStringList{"3/2", "12/3"};
    // A header that would stand alone at the foot goes over with its first row.
    QTest::newRow("no header alone at the foot")
        << 1000 << QList<int>{10, 1} << QStringList{"head gh d gf", "head gh d gf"}
        << QStringList{"55/10", "11/1"};
    QTest::newRow("a footer that does not fit follows its group onto the next page")
        << 1150 << QList<int>{10} << QStringList{"head gh d", "head gh gf"} << QStringList{"55/10"};
}

void TestLayouter::pagination() {
    QFETCH(int, detail);
    QFETCH(QList<int>, groups);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, sums);
    QVERIFY(1000 + 500 + 11 * 1000 + 400 <= Usable && 1000 + 500 + 12 * 1000 + 400 > Usable);
    QList<QPair<QString, int>> spec;
    for (int i = 0; i < groups.size(); ++i)
        spec << qMakePair(QString("G%1").arg(i), groups[i]);
    const PageModel m = layout(def(detail), rows(spec));
    QStringList seen;
    for (const Page& p : m.pages)
        seen << pt::bands(p).join(' ');
    QCOMPARE(seen, pages);
    QCOMPARE(pt::texts(m, "sum"), sums);
    QStringList labels;
    for (int i = 1; i <= m.pageCount(); ++i)
        labels << QString("%1/%2").arg(i).arg(m.pageCount());
    QCOMPARE(pt::texts(m, "page"), labels);
    for (const Page& p : m.pages)
        for (const Item& i : p.items)
            QVERIFY(i.rect.bottom() <= A4Height - fromMm(10));
}

void TestLayouter::noRowsNoPages() {
    QCOMPARE(layout(def(1000), TableRows({"g", "v", "n"})).pageCount(), 0);
}

void TestLayouter::pagesOneAtATime_data() {
    QTest::addColumn<int>("detail");
    QTest::addColumn<QList<int>>("groups"); // rows per group
    QTest::addColumn<int>("wrapEvery");     // every nth row's "t" wraps over three lines
    QTest::newRow("one page") << 1000 << QList<int>{3} << 2;
    QTest::newRow("groups and footers across pages") << 1000 << QList<int>{12, 3, 25, 1, 14} << 0;
    QTest::newRow("footers that follow their groups") << 1150 << QList<int>{10, 10, 2} << 0;
    QTest::newRow("wrapped rows") << 300 << QList<int>{40, 80, 7, 61} << 3;
}

// A page asked for on its own, in any order, is the page of the whole run: first each page
// forward while the pages are still being counted (its total not known yet, 0), then, counted,
// the last, the others forward and backward; the page total is the pages there are.
void TestLayouter::pagesOneAtATime() {
    QFETCH(int, detail);
    QFETCH(QList<int>, groups);
    QFETCH(int, wrapEvery);
    auto counter = std::make_shared<int>(0);
    const ReportDef d = withState(detail, counter);
    TableRows r({"g", "v", "n", "t"});
    int n = 0;
    for (int g = 0; g < groups.size(); ++g)
        for (int i = 0; i < groups[g]; ++i, ++n)
            r.append({QString("G%1").arg(g), Money::fromCents(100).toVariant(), QString::number(n),
                      wrapEvery && n % wrapEvery == 0 ? QString("palavra ").repeated(12) : "x"});
    const PageModel whole = layout(d, r);
    const Document doc(d, r);
    const int total = whole.pageCount();
    for (int i = 0; i < total && !doc.counted(); ++i) {
        const QString known = QString("%1/%2").arg(i + 1).arg(total);
        const QStringList page = dump(doc.page(i));
        QCOMPARE(page,
                 dump(whole.pages[i])
                     .replaceInStrings(known, doc.counted() ? known : QString("%1/0").arg(i + 1)));
        QVERIFY(doc.pagesFound() > i);
    }
    QCOMPARE(doc.pageCount(), total);
    QList<int> order{total - 1};
    for (int i = 0; i < total; ++i)
        order << i;
    for (int i = total - 1; i >= 0; --i)
        order << i;
    for (int i : order)
        QCOMPARE(dump(doc.page(i)), dump(whole.pages[i]));
    QVERIFY(doc.page(total).items.isEmpty());
    QStringList numbers;
    for (int i = 1; i <= total; ++i)
        numbers << QString("%1/%2").arg(i).arg(total);
    QCOMPARE(pt::texts(whole, "page"), numbers);
    QCOMPARE(pt::texts(whole, "n").size(), n);
}

void TestLayouter::previewWritesPdf_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("progress"); // the window of the pages' writing
    QTest::addColumn<QString>("refusal");  // told when the folder cannot be written
    QTest::newRow("export") << "actExportarPdf"
                            << "Gravando o PDF..."
                            << "Não foi possível criar o arquivo %1";
    QTest::newRow("print to a file") << "actImprimir"
                                     << "Imprimindo..."
                                     << "Não foi possível criar o arquivo \"%1\"";
}

// "Exportar PDF" asks for a file in the save dialog, "Imprimir" for a printer (here a PDF file)
// in the print dialog, and each writes every page there, its progress shown with "Cancela".
void TestLayouter::previewWritesPdf() {
    QFETCH(QString, action);
    QFETCH(QString, progress);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath("listagem.pdf");
    const PageModel m = layout(def(1000), rows({{"A", 12}, {"B", 30}}));
    QCOMPARE(m.pageCount(), 4);
    std::unique_ptr<QDialog> preview(makePreview(m, "Listagem", nullptr));
    auto* act = preview->findChild<QAction*>(action);
    QVERIFY(act);
    DialogScript script;
    const auto answer = [&](const QString& file) {
        action == "actImprimir" ? script.print(file) : script.save(file);
    };
    answer(path);
    script.progress(progress);
    answer(QString()); // cancelled: nothing written
    act->trigger();
    act->trigger();
    VERIFY_SCRIPT(script);
    QVERIFY(QFile::exists(path));
    const auto readAll = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray written = readAll(path);
    // Cancelled at its second page: the file written before is left as it was, and nothing
    // else beside it.
    answer(path);
    script.progress(progress, 2);
    act->trigger();
    VERIFY_SCRIPT(script);
    QCOMPARE(readAll(path), written);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"listagem.pdf"});
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    QProcess info;
    info.start("pdfinfo", {path});
    QVERIFY(info.waitForFinished());
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(out.contains(QRegularExpression("Pages:\\s+4\\n")), qPrintable(out));

    // A folder that cannot be written is told, and nothing is left behind.
    const QString bad = dir.filePath("nao/existe.pdf");
    script.clear();
    answer(bad);
    script.allowAny(true);
    act->trigger();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(script.seen().size(), 2);
    QCOMPARE(script.seen().last().title, QStringLiteral("Erro"));
    QVERIFY2(script.seen().last().text.startsWith(refusal.replace("%1", bad)),
             qPrintable(script.seen().last().text));
    QVERIFY(!QFile::exists(bad));
}

// The preview shows the first page drawn as soon as it is up, and moves by page.
void TestLayouter::previewPages() {
    const PageModel m = layout(def(1000), rows({{"A", 12}, {"B", 30}}));
    std::unique_ptr<QDialog> preview(makePreview(m, "Listagem", nullptr));
    preview->setWindowState(Qt::WindowNoState);
    preview->resize(800, 600);
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
    auto* pagina = preview->findChild<QSpinBox*>("spnPagina");
    QVERIFY(pagina);
    QCOMPARE(pagina->value(), 1);
    QCOMPARE(pagina->maximum(), 4);
    // The first page is in view, white with black text on it.
    auto* area = preview->findChild<QScrollArea*>();
    const QImage tela = area->viewport()->grab().toImage();
    int escuros = 0, brancos = 0;
    for (int y = 0; y < tela.height(); y += 2)
        for (int x = 0; x < tela.width(); x += 2) {
            const QColor c = tela.pixelColor(x, y);
            escuros += c.lightness() < 80;
            brancos += c == Qt::white;
        }
    QVERIFY2(escuros > 20 && brancos > tela.width() * tela.height() / 16,
             qPrintable(QString("%1 dark, %2 white").arg(escuros).arg(brancos)));
    const struct {
        const char* action;
        int page;
    } moves[] = {{"actUltima", 4},  {"actAnterior", 3}, {"actPrimeira", 1}, {"actAnterior", 1},
                 {"actProxima", 2}, {"actUltima", 4},   {"actProxima", 4}};
    for (const auto& mv : moves) {
        preview->findChild<QAction*>(mv.action)->trigger();
        QCOMPARE(pagina->value(), mv.page);
    }
    pagina->setValue(2);
    const int emDois = area->verticalScrollBar()->value();
    QVERIFY(emDois > 0);
    // Zooming keeps the page in view.
    preview->findChild<QAction*>("actAmpliar")->trigger();
    QCOMPARE(pagina->value(), 2);
    QVERIFY(area->verticalScrollBar()->value() > emDois);

    // A long listing is up with the pages counted so far, the rest counted on its own; the last
    // page asked for counts them to the end.
    const TableRows muitas = rows({{"A", 30000}, {"B", 30000}});
    const Document doc(def(1000), muitas);
    std::unique_ptr<QDialog> longa(makePreview(doc, "Listagem", nullptr));
    auto* paginas = longa->findChild<QSpinBox*>("spnPagina");
    auto* total = longa->findChild<QLabel*>("lblTotal");
    QVERIFY(doc.pagesFound() > 0);
    QCOMPARE(paginas->maximum(), doc.pagesFound());
    QCOMPARE(total->text(), QString(doc.counted() ? " / %1 " : " / %1… ").arg(doc.pagesFound()));
    longa->findChild<QAction*>("actUltima")->trigger();
    QVERIFY(doc.counted());
    QCOMPARE(paginas->value(), doc.pageCount());
    QCOMPARE(total->text(), QString(" / %1 ").arg(doc.pageCount()));
}

// Rows that cannot be read past the first pages' (a server lost while the pages are counted):
// the preview keeps the pages it found and tells the failure once, whatever is asked after it.
void TestLayouter::previewRowsLost() {
    class Lost : public Rows {
    public:
        int count() const override { return 5000; }
        QVariant value(int row, const QString& field) const override {
            if (row >= 600)
                throw OperatorError("Conexão perdida.");
            return field == "g" ? QVariant("A") : QVariant(QString::number(row));
        }
    } lost;
    const Document doc(def(1000), lost);
    DialogScript script;
    script.box("Erro", "Conexão perdida.");
    std::unique_ptr<QDialog> preview(makePreview(doc, "Listagem", nullptr));
    QTRY_COMPARE(script.pending(), 0);
    auto* paginas = preview->findChild<QSpinBox*>("spnPagina");
    QVERIFY(paginas->maximum() > 10);
    QVERIFY(doc.page(1).items.size() > 5);
    preview->findChild<QAction*>("actUltima")->trigger();
    preview->findChild<QAction*>("actImprimir")->trigger();
    QTest::qWait(20);
    QVERIFY(paginas->maximum() > 10);
    QCOMPARE(preview->findChild<QLabel*>("lblTotal")->text(),
             QString(" / %1… ").arg(paginas->maximum()));
    VERIFY_SCRIPT(script);
}

void TestLayouter::printRange_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("pages");
    QTest::newRow("all") << 0 << 0 << 4;
    QTest::newRow("middle") << 2 << 3 << 2;
    QTest::newRow("to the end") << 3 << 0 << 2;
    QTest::newRow("first only") << 0 << 1 << 1;
    QTest::newRow("past the end") << 4 << 9 << 1;
}

// Printing a range of pages puts exactly those pages on paper.
void TestLayouter::printRange() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, pages);
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    const PageModel m = layout(def(1000), rows({{"A", 12}, {"B", 30}}));
    QTemporaryDir dir;
    const QString path = dir.filePath("faixa.pdf");
    {
        QPdfWriter pdf(path);
        pdf.setResolution(Dpi);
        QVERIFY(paintAll(pdf, m, from, to));
    }
    QProcess info;
    info.start("pdfinfo", {path});
    QVERIFY(info.waitForFinished());
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(out.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(pages))),
             qPrintable(out));
}

QTEST_MAIN(TestLayouter)
#include "tst_layouter.moc"
