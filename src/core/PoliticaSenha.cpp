/*
 * Decides whether a new password is accepted. The cheap rules run first (length, equal to the
 * login, in the common list) and the slow check against the installation's password runs last. The
 * common list is read once from a Qt resource into a lower-case set that every call shares.
 */
#include "core/PoliticaSenha.h"

#include "core/Senha.h"

#include <QFile>
#include <QSet>

#include <stdexcept>

namespace {

// The list compiled in (senhas-comuns.txt), lower case; read once.
const QSet<QString>& senhasComuns() {
    // Built on the first call. If the resource cannot be opened, the exception reaches that
    // caller, and the next call tries again.
    static const QSet<QString> lista = [] {
        QFile f(QStringLiteral(":/core/senhas-comuns.txt"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("a lista de senhas comuns não está no programa");
        QSet<QString> out;
        for (const QByteArray& linha : f.readAll().split('\n')) {
            const QString s = QString::fromUtf8(linha).trimmed();
            if (!s.isEmpty() && !s.startsWith(QLatin1Char('#')))
                out.insert(s.toLower());
        }
        return out;
    }();
    return lista;
}

} // namespace

namespace PoliticaSenha {

QString motivoRecusa(const QString& senha, const QString& login) {
    if (senha.size() < MinCaracteres)
        return QStringLiteral("A senha deve ter pelo menos %1 caracteres.").arg(MinCaracteres);
    // Case is ignored, so the login in capitals is refused too.
    if (senha.compare(login, Qt::CaseInsensitive) == 0)
        return QStringLiteral("A senha não pode ser igual ao nome do usuário.");
    if (senhasComuns().contains(senha.toLower()))
        return QStringLiteral("A senha não pode ser uma das senhas comuns, fáceis de adivinhar.");
    // Last: the check against the installation's hash takes as long as a login.
    if (Senha::confere(Senha::hashPadrao(), senha))
        return QStringLiteral("A senha não pode ser a senha padrão de instalação.");
    return {};
}

} // namespace PoliticaSenha
