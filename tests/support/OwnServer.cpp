#include "OwnServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

OwnServer::OwnServer(const OwnServer* primary) {
    // Each server of the process has a folder and a port of its own, below the range the system
    // gives the client ends of connections; a port another server (the suite's own) may hold:
    // the next one is tried.
    static int serial = 0;
    const qint64 pid = QCoreApplication::applicationPid();
    for (int i = 0; i < 5 && !m_up; ++i) {
        const int n = serial++;
        m_dir = QDir::tempPath() + QStringLiteral("/cap-own-%1-%2").arg(pid).arg(n);
        m_port = QString::number(20000 + (pid + n * 997) % 12000);
        m_up =
            primary ? pg({"standby", primary->m_dir, m_dir, m_port}) : pg({"start", m_dir, m_port});
        if (!m_up)
            pg({"stop", m_dir});
    }
}

OwnServer::~OwnServer() {
    pg({"stop", m_dir});
}

QString OwnServer::uri() const {
    return QStringLiteral("postgresql://cap@127.0.0.1:%1/postgres").arg(m_port);
}

bool OwnServer::pg(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("bash"),
            QStringList{QStringLiteral(CAP_SOURCE_DIR "/scripts/pg.sh")} + args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
