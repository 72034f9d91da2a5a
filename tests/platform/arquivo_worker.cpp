// One copy of the program writing a bank file with its database work, stopped at a step of the
// writing: killed there (as by a power cut), or paused there until the test lets it go on.
//
//   arquivo_worker TARGET FILE STEP kill|pause
//
// The records and the database work are those of tst_files: three records, one row in "c".
#include "platform/data/Connection.h"
#include "platform/files/RecordFile.h"

#include <QCoreApplication>
#include <csignal>

namespace {
QByteArray g_step;
bool g_pause = false;

void stop(const char* step) {
    if (g_step == step)
        ::raise(g_pause ? SIGSTOP : SIGKILL);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    g_step = args.at(3).toUtf8();
    g_pause = args.at(4) == QLatin1String("pause");
    RecordFile::setStopHook(stop);
    Connection c(QStringLiteral("worker"));
    c.setConnectionString(args.at(1));
    c.open();
    RecordFile::writeInTransaction(c, args.at(2), [&] {
        c.execute(QStringLiteral("INSERT INTO c (p) VALUES (1)"));
        return QList<QByteArray>{QByteArray(100, '1'), QByteArray(100, '2'),
                                 QByteArray(98, '3') + "  "};
    });
    return 0;
}
