#pragma once

#include <QString>
#include <QStringList>

// A PostgreSQL server of a test's own (scripts/pg.sh), on loopback, with durable settings, that
// the test may stop, crash and start again at will; given a primary, a synchronous standby of it.
class OwnServer {
public:
    explicit OwnServer(const OwnServer* primary = nullptr);
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    bool up() const { return m_up; }
    QString port() const { return m_port; }
    QString uri() const;
    bool pause() { return pg({"pause", m_dir}); }
    bool resume() { return pg({"resume", m_dir, m_port}); }
    // Stopped at once, as by a power cut.
    bool crash() { return pg({"crash", m_dir}); }
    // A standby made a primary that accepts writes.
    bool promote() { return pg({"promote", m_dir}); }

private:
    static bool pg(const QStringList& args);

    QString m_dir;
    QString m_port;
    bool m_up = false;
};
