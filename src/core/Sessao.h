#pragma once

#include "platform/data/OperatorError.h"

#include <QString>

// Who is working at this copy of the program, and what that user's role allows.
enum class Papel { Operador, Supervisor, Administrador };

// What a role may do beyond capturing lots and cheques, recording returns, printing listings
// and keeping the registries, which every role may.
enum class Permissao {
    GerarArquivos,       // deposit/custody and salary files, re-presentations, "Regerar lote"
    LerAuditoria,        // the audit trail
    AdministrarUsuarios, // add, change and deactivate users, reset their passwords
};

// An action the user's role does not allow; the text says which and is for the operator.
class AcessoNegado : public OperatorError {
public:
    using OperatorError::OperatorError;
};

namespace Sessao {

struct Usuario {
    int codigo = 0; // cod_usuario; 0 when no one is logged in
    QString login;
    QString nome;
    Papel papel = Papel::Operador;
};

// The role as stored in usuario.idt_papel, and back; an unknown text is an operator.
QString textoPapel(Papel p);
Papel papelDeTexto(const QString& texto);
// How the role is named to the operator ("Operador", ...).
QString nomePapel(Papel p);

bool permite(Papel p, Permissao o);
// What the operator reads when the role does not allow `o`.
QString textoNegado(Papel p, Permissao o);

// The user of this copy, set by the login (and by capdb and tests for what they do).
void define(const Usuario& u);
const Usuario& atual();
bool permite(Permissao o);

// This desk's name as the audit trail records it: the machine's host name.
QString estacao();

} // namespace Sessao
