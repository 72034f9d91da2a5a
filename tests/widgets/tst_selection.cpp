// Multiple selection in the grid, by mouse and keys, kept while the cursor moves, painted apart
// from the current row; and the bottom bar of the screens that act on the selection.
#include "TestDb.h"
#include "platform/data/Dataset.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SelectionBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Six rows, codes 10 to 15, in a grid on a shown window.
struct Fixture {
    Fixture() : db(Engine::SQLite, false) {
        db.conn().execute("CREATE TABLE n (cod INTEGER PRIMARY KEY, nome VARCHAR(10))");
        for (int i = 0; i < 6; ++i)
            db.conn().execute("INSERT INTO n (cod, nome) VALUES (?, ?)",
                              {10 + i, QString("linha %1").arg(i)});
        q.setSql("select cod, nome from n order by cod");
        q.open();
        src.setDataSet(&q);
        w.setLayout(new QVBoxLayout);
        g = new DbGrid;
        w.layout()->addWidget(g);
        g->setColumns({"cod", "nome"});
        g->setDataSource(&src);
        g->onDrawColumnCell = &DbGrid::paintCurrentRow;
        g->setMultiSelect(true);
        w.resize(300, 300);
    }
    bool show() {
        w.show();
        w.activateWindow();
        g->setFocus();
        return QTest::qWaitForWindowActive(&w);
    }
    QPoint rowPoint(int row) const { return g->visualRect(g->model()->index(row, 1)).center(); }
    void click(int row, Qt::KeyboardModifiers m = {}) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, m, rowPoint(row));
    }
    // The codes of the selected rows, in the order the grid gives them.
    QList<int> selectedCodes() {
        QList<int> out;
        const Bookmark here = q.bookmark();
        for (const Bookmark& b : g->selectedRows()) {
            q.gotoBookmark(b);
            out << q.asInteger("cod");
        }
        q.gotoBookmark(here);
        return out;
    }
    TestDb db;
    Dataset q{&db.conn()};
    DataSource src;
    QWidget w;
    DbGrid* g = nullptr;
};

const QColor grey(160, 160, 164);

} // namespace

class TestSelection : public QObject {
    Q_OBJECT
private slots:
    void gestures_data();
    void gestures();
    void keptWhileMoving();
    void painting_data();
    void painting();
    void offMode();
    void bar();
};

void TestSelection::gestures_data() {
    // Steps: "click N", "ctrl N", "shift N" (mouse on row N); "down", "shift down",
    // "ctrl down", "space", "ctrl space", "ctrl a" (keys); "all", "clear" (the menu's calls).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("current");
    QTest::newRow("a click marks one row") << QStringList{"click 2"} << QList<int>{12} << 2;
    QTest::newRow("a second click replaces it")
        << QStringList{"click 2", "click 4"} << QList<int>{14} << 4;
    QTest::newRow("ctrl+click adds and toggles, in grid order")
        << QStringList{"click 4", "ctrl 0", "ctrl 2", "ctrl 5", "ctrl 2"} << QList<int>{10, 14, 15}
        << 2;
    QTest::newRow("shift+click marks a range")
        << QStringList{"click 1", "shift 4"} << QList<int>{11, 12, 13, 14} << 4;
    QTest::newRow("shift+click upwards")
        << QStringList{"click 4", "shift 2"} << QList<int>{12, 13, 14} << 2;
    QTest::newRow("ctrl+shift+click adds a range")
        << QStringList{"click 0", "ctrl 3", "ctrl shift 5"} << QList<int>{10, 13, 14, 15} << 5;
    QTest::newRow("down moves the mark") << QStringList{"click 0", "down"} << QList<int>{11} << 1;
    QTest::newRow("shift+down extends")
        << QStringList{"click 1", "shift down", "shift down"} << QList<int>{11, 12, 13} << 3;
    QTest::newRow("ctrl+down moves without marking, space marks")
        << QStringList{"click 0", "ctrl down", "ctrl down", "space"} << QList<int>{10, 12} << 2;
    QTest::newRow("ctrl+space unmarks the current row")
        << QStringList{"click 3", "ctrl space"} << QList<int>{} << 3;
    QTest::newRow("ctrl+A marks all")
        << QStringList{"click 3", "ctrl a"} << QList<int>{10, 11, 12, 13, 14, 15} << 3;
    QTest::newRow("select all") << QStringList{"all"} << QList<int>{10, 11, 12, 13, 14, 15} << 0;
    QTest::newRow("clear") << QStringList{"click 1", "shift 3", "clear"} << QList<int>{} << 3;
}

void TestSelection::gestures() {
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, codes);
    QFETCH(int, current);
    Fixture f;
    QVERIFY(f.show());
    QSignalSpy changed(f.g, &DbGrid::rowSelectionChanged);
    for (const QString& s : steps) {
        const QStringList w = s.split(' ');
        const bool ctrl = w.contains("ctrl");
        const bool shift = w.contains("shift");
        const Qt::KeyboardModifiers m = (ctrl ? Qt::ControlModifier : Qt::NoModifier) |
                                        (shift ? Qt::ShiftModifier : Qt::NoModifier);
        bool isRow = false;
        const int row = w.last().toInt(&isRow);
        if (isRow)
            f.click(row, m);
        else if (w.last() == "down")
            QTest::keyClick(f.g, Qt::Key_Down, m);
        else if (w.last() == "space")
            QTest::keyClick(f.g, Qt::Key_Space, m);
        else if (w.last() == "a")
            QTest::keyClick(f.g, Qt::Key_A, m);
        else if (w.last() == "all")
            f.g->selectAllRows();
        else if (w.last() == "clear")
            f.g->clearRowSelection();
    }
    QCOMPARE(f.selectedCodes(), codes);
    QCOMPARE(f.g->selectedCount(), codes.size());
    QCOMPARE(f.q.currentRow(), current);
    for (int r = 0; r < 6; ++r)
        QCOMPARE(f.g->isRowSelected(r), codes.contains(10 + r));
    QVERIFY(changed.count() > 0);
}

void TestSelection::keptWhileMoving() {
    // A generation loop goes to each selected row: the marks stay, in their order.
    Fixture f;
    QVERIFY(f.show());
    f.click(1);
    f.click(3, Qt::ControlModifier);
    f.click(4, Qt::ControlModifier);
    QList<int> visited;
    for (const Bookmark& b : f.g->selectedRows()) {
        QVERIFY(f.q.gotoBookmark(b));
        visited << f.q.asInteger("cod");
    }
    QCOMPARE(visited, (QList<int>{11, 13, 14}));
    f.q.first();
    f.q.last();
    QCOMPARE(f.selectedCodes(), (QList<int>{11, 13, 14}));
    // Reading the rows again clears the marks, and says so.
    QSignalSpy changed(f.g, &DbGrid::rowSelectionChanged);
    f.q.close();
    f.q.open();
    QCOMPARE(f.g->selectedCount(), 0);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!f.g->selectionModel()->hasSelection()); // the current row is not drawn marked
}

void TestSelection::painting_data() {
    // Each row's look: 'g' marked (grey, tick), 'F' marked and current (also framed), 'f' current
    // only (framed on the background), 'c' current in single selection (grey), '.' plain.
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QList<int>>("marks");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("looks");
    QTest::newRow("current row apart from the marked") << true << QList<int>{1, 3} << 0 << "fg.g..";
    QTest::newRow("current row marked") << true << QList<int>{1, 3} << 3 << ".g.F..";
    QTest::newRow("nothing marked") << true << QList<int>{} << 2 << "..f...";
    QTest::newRow("single selection") << false << QList<int>{} << 2 << "..c...";
}

void TestSelection::painting() {
    QFETCH(bool, multi);
    QFETCH(QList<int>, marks);
    QFETCH(int, current);
    QFETCH(QString, looks);
    Fixture f;
    f.g->setMultiSelect(multi);
    QVERIFY(f.show());
    for (int r : marks)
        f.g->setRowSelected(r, true);
    f.q.moveTo(current);
    const QImage img = f.g->viewport()->grab().toImage();
    const QColor frame = f.g->palette().color(QPalette::Text);
    for (int r = 0; r < 6; ++r) {
        const QRect first = f.g->visualRect(f.g->model()->index(r, 0));
        const QRect second = f.g->visualRect(f.g->model()->index(r, 1));
        const QColor fill = QString("gFc").contains(looks[r]) ? grey : f.g->backgroundColor();
        QCOMPARE(QColor(img.pixel(second.left() + 1, second.center().y())), fill);
        const bool framed = looks[r] == 'f' || looks[r] == 'F';
        QCOMPARE(QColor(img.pixel(second.left() + 1, second.top())) == frame, framed);
        if (!multi)
            continue; // the text starts where the tick would be
        bool tick = false;
        for (int x = first.left() + 2; x < first.left() + DbGrid::TickWidth; ++x)
            tick = tick || QColor(img.pixel(x, first.center().y())) != fill;
        QCOMPARE(tick, looks[r] == 'g' || looks[r] == 'F');
    }
}

void TestSelection::offMode() {
    // Without multiple selection a click only moves, and nothing gets marked.
    Fixture f;
    f.g->setMultiSelect(false);
    QVERIFY(f.show());
    f.click(1);
    f.click(3, Qt::ControlModifier);
    QTest::keyClick(f.g, Qt::Key_Space);
    f.g->selectAllRows();
    QCOMPARE(f.g->selectedCount(), 0);
    QCOMPARE(f.q.currentRow(), 3);
    QCOMPARE(f.g->selectionModel()->selectedRows().size(), 1);
}

void TestSelection::bar() {
    QWidget screen;
    auto* bar = new SelectionBar("Registros gerados:", &screen);
    auto* total = screen.findChild<QLabel*>("lblTotRegistros");
    auto* done = screen.findChild<QLabel*>("lblRegistrosGerados");
    auto* progress = screen.findChild<QProgressBar*>("pgCont");
    QVERIFY(total && done && progress);
    QStringList captions;
    for (QLabel* l : bar->findChildren<QLabel*>())
        captions << l->text();
    QCOMPARE(captions, (QStringList{"Total de registros:", "0", "Registros gerados:", "0"}));
    bar->start(5);
    QCOMPARE(total->text(), QString("5"));
    QCOMPARE(progress->maximum(), 5);
    bar->step(1);
    bar->step(2);
    QCOMPARE(done->text(), QString("2"));
    QCOMPARE(progress->value(), 2);
    // A long run's steps are shown as the bar paints; its last one once it is over.
    bar->stepWhenShown(3);
    bar->stepWhenShown(4);
    bar->stepLast();
    QCOMPARE(done->text(), QString("4"));
    QCOMPARE(progress->value(), 4);
    bar->reset();
    QCOMPARE(total->text(), QString("0"));
    QCOMPARE(done->text(), QString("0"));
    QCOMPARE(progress->value(), 0);

    // Following a grid: the count of its marked rows, shown only in multiple selection.
    Fixture f;
    auto* seguindo = new SelectionBar("Registros gerados:", &f.w);
    f.w.layout()->addWidget(seguindo);
    seguindo->follow(f.g);
    QVERIFY(f.show());
    QCOMPARE(seguindo->lblSelecionados->text(), QString("0"));
    f.click(1);
    f.click(3, Qt::ControlModifier);
    QCOMPARE(seguindo->lblSelecionados->text(), QString("2"));
    QVERIFY(seguindo->lblSelecionados->isVisible());
    f.g->setMultiSelect(false);
    QVERIFY(!seguindo->lblSelecionados->isVisible());
}

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
