// The general error display: an error ends the action where the toolkit called its handler, its
// text is shown in the standard error dialog, and the program goes on. One that still reaches the
// event dispatch is a defect of its handler: logged, and shown all the same.
#include "DialogScript.h"
#include "ShellTest.h"
#include "platform/data/DbError.h"
#include "platform/dialogs/SilentAbort.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/ScreenCursor.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <stdexcept>

using Dialogs::Button;
using Dialogs::Kind;

namespace {
// Sets the hourglass cursor before throwing, so a test can check that the error handling restores
// it; any other name throws the int 42.
[[noreturn]] void raise(const QString& kind) {
    ScreenCursor::hourglass();
    if (kind == "OperatorError")
        throw OperatorError(QStringLiteral("Falha na gravação do arquivo"));
    if (kind == "DbError")
        throw DbError(QStringLiteral("no such table: cheque"));
    if (kind == "std::runtime_error")
        throw std::runtime_error("vector::_M_range_check");
    if (kind == "SilentAbort")
        throw SilentAbort();
    throw 42;
}
} // namespace

class TestErrorDisplay : public QObject {
    Q_OBJECT
private slots:
    void uncaught_data();
    void uncaught();
    void toolkitTexts_data();
    void toolkitTexts();
};

// There are 5 kinds × 3 ways = 15 rows. For example, a std::runtime_error from an unguarded timer
// expects two defect logs: one for the kind and one for reaching the dispatch. SilentAbort shows
// no dialog.
void TestErrorDisplay::uncaught_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("defects"); // messages logged as defects
    const struct {
        const char* kind;
        QString shown;
        bool defect;
    } kinds[]{
        {"OperatorError", QStringLiteral("Falha na gravação do arquivo"), false},
        {"DbError", QStringLiteral("no such table: cheque"), false},
        {"SilentAbort", QString(), false},
        {"std::runtime_error", QStringLiteral("vector::_M_range_check"), true},
        {"something else", QStringLiteral("Erro desconhecido."), true},
    };
    for (const char* how : {"a guarded click", "a guarded timer", "an unguarded timer"})
        for (const auto& k : kinds) {
            const bool unguarded = qstrcmp(how, "an unguarded timer") == 0;
            QTest::newRow(qPrintable(
                QStringLiteral("%1 from %2").arg(QLatin1String(k.kind), QLatin1String(how))))
                << k.kind << how << k.shown << int(k.defect) + int(unguarded);
        }
}

void TestErrorDisplay::uncaught() {
    QFETCH(QString, kind);
    QFETCH(QString, how);
    QFETCH(QString, shown);
    QFETCH(int, defects);
    const bool unguarded = how == "an unguarded timer";
    // An error caught where its handler runs leaves the toolkit's event handling whole.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("not accepted")));
    QPushButton button(QStringLiteral("Gravar"));
    int runs = 0;
    // runs counts every start of the action, so each round proves it really ran once.
    const auto action = [&] {
        ++runs;
        raise(kind);
    };
    connect(&button, &QPushButton::clicked, guard(action));
    button.show();
    DialogScript s;
    // A second round shows the program still works after the first error, and runs must then read
    // 2.
    for (int round = 1; round <= 2; ++round) {
        // An empty text, the SilentAbort row, expects no dialog at all.
        if (!shown.isEmpty())
            s.dlg(Kind::Error, shown, Button::Ok, {Button::Ok});
        // Each expected defect log is ignored once; an extra or missing one fails the row.
        for (int i = 0; i < defects; ++i)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Defeito: ")));
        if (how == "a guarded click") {
            QTest::mouseClick(&button, Qt::LeftButton);
        } else {
            if (unguarded)
                QTimer::singleShot(0, action);
            else
                QTimer::singleShot(0, guard(action));
            // Runs the zero-delay timer so the action and its dialog finish before the check.
            QCoreApplication::processEvents();
        }
        VERIFY_SCRIPT(s);
        QCOMPARE(runs, round);
        // Checks that no override cursor is left: the hourglass set in raise must be gone.
        QVERIFY(!QGuiApplication::overrideCursor());
    }
}

void TestErrorDisplay::toolkitTexts_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("shown");
    QTest::newRow("save dialog title") << "QFileDialog"
                                       << "Save As"
                                       << "Salvar como";
    QTest::newRow("file name label") << "QFileDialog"
                                     << "File &name:"
                                     << "&Nome do arquivo:";
    QTest::newRow("cancel button") << "QPlatformTheme"
                                   << "Cancel"
                                   << "Cancelar";
    // "arquivo" is masculine, whatever Qt's translation says.
    QTest::newRow("replace a file") << "QFileDialog"
                                    << "%1 already exists.\nDo you want to replace it?"
                                    << "%1 já existe.\nDeseja substituí-lo?";
    QTest::newRow("print over a file") << "QPrintDialog"
                                       << "%1 already exists.\nDo you want to overwrite it?"
                                       << "%1 já existe.\nDeseja substituí-lo?";
}

// The toolkit's own windows speak Portuguese whatever the machine's language (the suite runs
// under the C locale).
void TestErrorDisplay::toolkitTexts() {
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, shown);
    // Uses the same context as the toolkit, so the translation installed for the program is the
    // one checked.
    QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(source)), shown);
}

CAP_SHELL_TEST_MAIN(TestErrorDisplay)
#include "tst_errordisplay.moc"
