#include "shell/uDMCap.h"

#include "core/DireitosServidor.h"
#include "core/LeituraCmc7.h"
#include "core/Schema.h"
#include "platform/data/OperatorError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/SilentAbort.h"
#include "platform/files/IniFile.h"
#include "platform/files/RecordFile.h"
#include "platform/widgets/ScreenCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TDMCap* DMCap = nullptr;

namespace {
QString g_configDir;

const auto NoConfigText = QStringLiteral("O arquivo config.ini não foi encontrado!");
const auto ConnectErrorText = QStringLiteral("Erro ao tentar conectar ao banco de dados.");

[[noreturn]] void connectFailed(const QString& why) {
    DMCap->CnxPrincipal().close();
    ScreenCursor::normal();
    Dialogs::messageBox(nullptr, ConnectErrorText + why, QStringLiteral("BD - Atenção"));
    throw SilentAbort();
}
} // namespace

TDMCap::TDMCap(QObject* owner) : QObject(owner), m_CnxPrincipal(QStringLiteral("CnxPrincipal")) {
    setObjectName(QStringLiteral("DMCap"));
    DMCap = this;
}

TDMCap::~TDMCap() {
    if (DMCap == this)
        DMCap = nullptr;
}

QString configDirectory() {
    return g_configDir.isEmpty() ? QCoreApplication::applicationDirPath() : g_configDir;
}

QString configIniPath() {
    return QDir(configDirectory()).filePath(QStringLiteral("config.ini"));
}

void setConfigDirectory(const QString& dir) {
    g_configDir = dir;
}

void ConectaBanco(const QString& login, const QString& senha) {
    if (!DMCap)
        new TDMCap(QCoreApplication::instance());
    DMCap->CnxPrincipal().close();

    const QString ini = configIniPath();
    if (!QFileInfo(ini).isFile()) {
        ScreenCursor::normal();
        Dialogs::messageBox(nullptr, NoConfigText + QStringLiteral("\nProcurado em: %1").arg(ini),
                            QStringLiteral("Erro"), Dialogs::Icon::Error);
        throw SilentAbort();
    }

    // The office's reader and the ceiling of a cheque's value, as config.ini says now.
    try {
        LeituraCmc7::defineAtual(LeituraCmc7::le(ini));
    } catch (const OperatorError& e) {
        ScreenCursor::normal();
        Dialogs::messageBox(nullptr, e.message(), QStringLiteral("Erro"), Dialogs::Icon::Error);
        throw SilentAbort();
    }
    const QString caminho =
        IniFile::readString(ini, QStringLiteral("DB"), QStringLiteral("CAMINHO"), QString());
    if (caminho.trimmed().isEmpty())
        return;

    const QString target = Connection::targetIn(caminho, configDirectory());
    DMCap->CnxPrincipal().setConnectionString(target);
    // A server that checks passwords is logged into as the user's own role.
    if (Connection::engineOf(target) == Engine::PostgreSQL)
        DMCap->CnxPrincipal().setCredentials(DireitosServidor::credenciais(target, login, senha));
    try {
        DMCap->CnxPrincipal().open();
        // A database without our tables fails here, not at the first screen.
        Schema::verify(DMCap->CnxPrincipal());
    } catch (const DbError& e) {
        if (e.kind() == DbError::Kind::Credentials) {
            DMCap->CnxPrincipal().close();
            throw;
        }
        connectFailed(e.message());
    } catch (const std::exception& e) {
        connectFailed(QString::fromUtf8(e.what()));
    }
    // Bank files that a copy on this machine left half-done when it died are put in place or
    // removed before anyone works. One that cannot be put in place is told and the login goes
    // on; a busy database leaves it to the generation screens, which settle them again.
    try {
        RecordFile::recover(DMCap->CnxPrincipal());
    } catch (const FileError& e) {
        Dialogs::messageDlg(e.message(), Dialogs::Kind::Warning, {Dialogs::Button::Ok});
    } catch (const DbError& e) {
        qWarning("Arquivos pendentes não conferidos na entrada: %s", qPrintable(e.message()));
    }
}
