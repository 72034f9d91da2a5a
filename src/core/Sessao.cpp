/*
 * Maps roles to their stored text, display name and permissions. Keeps the user of this process in
 * one Usuario at file level, which define replaces and which atual and permite(Permissao) read.
 * That user starts with codigo 0, so every permission check refuses until define is called.
 */
#include "core/Sessao.h"

#include <QSysInfo>

namespace {
Sessao::Usuario usuarioAtual;
} // namespace

namespace Sessao {

QString textoPapel(Papel p) {
    switch (p) {
    case Papel::Operador:
        return QStringLiteral("operador");
    case Papel::Supervisor:
        return QStringLiteral("supervisor");
    case Papel::Administrador:
        return QStringLiteral("administrador");
    }
    // Reached only for a value outside the enum, and gives an empty text.
    return {};
}

Papel papelDeTexto(const QString& texto) {
    // Only the two roles that are not the default are tried. Any other text, including "operador",
    // an empty one or a misspelt one, falls through to Operador.
    for (Papel p : {Papel::Supervisor, Papel::Administrador})
        if (texto == textoPapel(p))
            return p;
    return Papel::Operador;
}

QString nomePapel(Papel p) {
    QString t = textoPapel(p);
    // Upper-cases the first letter: "supervisor" becomes "Supervisor".
    t[0] = t.at(0).toUpper();
    return t;
}

bool permite(Papel p, Permissao o) {
    switch (o) {
    case Permissao::GerarArquivos:
    case Permissao::LerAuditoria:
        // Supervisor and Administrador both pass here. Only AdministrarUsuarios is kept to
        // Administrador.
        return p != Papel::Operador;
    case Permissao::AdministrarUsuarios:
        return p == Papel::Administrador;
    }
    return false;
}

QString textoNegado(Papel p, Permissao o) {
    QString acao;
    switch (o) {
    case Permissao::GerarArquivos:
        acao =
            QStringLiteral("gerar arquivos para o banco, reapresentar cheques nem regerar lotes");
        break;
    case Permissao::LerAuditoria:
        acao = QStringLiteral("consultar a auditoria");
        break;
    case Permissao::AdministrarUsuarios:
        acao = QStringLiteral("cadastrar nem alterar usuários");
        break;
    }
    return QStringLiteral("O papel %1 não permite %2. Peça a um supervisor ou ao administrador "
                          "do sistema.")
        .arg(textoPapel(p), acao);
}

void define(const Usuario& u) {
    usuarioAtual = u;
}

const Usuario& atual() {
    return usuarioAtual;
}

bool permite(Permissao o) {
    // With no one logged in (codigo 0), everything is refused, whatever role the empty user holds.
    return usuarioAtual.codigo != 0 && permite(usuarioAtual.papel, o);
}

QString estacao() {
    // Read once per process, on the first call. Later calls return that same name.
    static const QString nome = QSysInfo::machineHostName();
    return nome;
}

} // namespace Sessao
