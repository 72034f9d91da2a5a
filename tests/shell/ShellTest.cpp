/*
 * Shared helpers for the shell tests. ConfigDir points the program's configuration directory at a
 * temporary folder for its lifetime and writes config.ini there. openError reports what a target's
 * open or schema check throws, confirm drives the login, and addEngineRows builds engine-prefixed
 * data rows.
 */
#include "ShellTest.h"
#include "ScreenWidgets.h"

#include "core/Schema.h"
#include "shell/uDMCap.h"
#include "shell/ufrmLogin.h"

#include <QFile>
#include <QLineEdit>
#include <QToolButton>

ConfigDir::ConfigDir() {
    setConfigDirectory(m_dir.path());
}

ConfigDir::~ConfigDir() {
    // Deletes the global holder a test may have made, so it never outlives the folder it was
    // configured from.
    delete DMCap;
    setConfigDirectory({});
}

void ConfigDir::write(const QByteArray& contents) {
    QFile f(m_dir.filePath(QStringLiteral("config.ini")));
    // A failed open or a short write aborts the whole run.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contents) != contents.size())
        qFatal("cannot write config.ini");
}

void ConfigDir::writeCaminho(const QString& caminho) {
    // Writes a [DB] section whose CAMINHO is the given target, using CRLF line endings.
    write("[DB]\r\nCAMINHO=" + caminho.toUtf8() + "\r\n");
}

QString openError(const QString& target) {
    Connection c(QStringLiteral("probe"));
    c.setConnectionString(target);
    try {
        // Returns the message of a DbError thrown by either step, or an empty string when both
        // pass; other exceptions propagate.
        c.open();
        Schema::verify(c);
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

void confirm(TfrmLogin& login, const QString& user, const QString& password) {
    // Both boxes are cleared first, so a second confirmation replaces the earlier text instead of
    // adding to it.
    widget<QLineEdit>(login, "edtUsuario")->clear();
    widget<QLineEdit>(login, "edtSenha")->clear();
    QTest::keyClicks(widget<QLineEdit>(login, "edtUsuario"), user);
    QTest::keyClicks(widget<QLineEdit>(login, "edtSenha"), password);
    QTest::mouseClick(widget<QToolButton>(login, "btnOk"), Qt::LeftButton);
}

QString rowName(Engine e, const QString& name) {
    return TestDb::engineName(e) + QLatin1Char('/') + name;
}

void addEngineRows(const QStringList& cases, const QStringList& sqliteOnly,
                   const QStringList& pgOnly) {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("kind");
    // Each engine gets the shared cases plus its own, named like "engine/case", with the case name
    // in column kind.
    for (Engine e : TestDb::engines())
        for (const QString& c : cases + (e == Engine::SQLite ? sqliteOnly : pgOnly))
            QTest::newRow(qPrintable(rowName(e, c))) << e << c;
}
