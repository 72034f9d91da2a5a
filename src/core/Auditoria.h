#pragma once

#include "core/Sessao.h"
#include "platform/data/Connection.h"

#include <QString>
#include <optional>

// The audit trail (table auditoria): who did what, when (the database's clock), from which desk,
// to what. Each entry is written in the transaction of the action it records, so that neither
// commits without the other; the database refuses any change or removal of an entry.
namespace Auditoria {

enum class Acao {
    Entrada,              // login
    SenhaErrada,          // a wrong password of a known user
    Bloqueio,             // the wrong password that locked the user
    Desbloqueio,          // a lock lifted by an administrator
    AcaoRecusada,         // an action the user's role does not allow
    LoteGravado,          // a lot added or changed
    LoteExcluido,         //
    ChequeCapturado,      //
    ChequeExcluido,       //
    ArquivoGerado,        // a lot's first deposit/custody file
    ArquivoReapresentado, // a file of cheques presented again
    ArquivoSalario,       // a salary payment file
    LoteLiberado,         // "Regerar lote": a sent lot released for a new generation
    ChequeDevolvido,      // a cheque marked returned, with its reason
    CadastroIncluido,     // members, movement codes, departments, employees, holidays
    CadastroAlterado,     //
    CadastroExcluido,     //
    UsuarioIncluido,      //
    UsuarioAlterado,      // name, role or active flag
    SenhaRedefinida,      // by an administrator: to be changed at the next login
    SenhaTrocada,         // by the user
    AlteracaoExterna,     // a change made outside the program's actions, told by the server
};

// Every action, in the order above.
const QList<Acao>& acoes();
// As stored in auditoria.idt_acao ("cheque_capturado"), and back.
QString codigo(Acao a);
std::optional<Acao> deCodigo(const QString& codigo);
// As the operator reads it ("Cheque capturado").
QString descricao(Acao a);

// Who may record `a` on a server that checks it: every role (nullopt), the roles allowed
// `Permissao`, or no user at all (the refusals of a login the server itself judges).
struct Exigencia {
    bool nenhumUsuario = false;
    std::optional<Permissao> permissao;
};
Exigencia exigencia(Acao a);

struct Registro {
    Acao acao;
    QString objeto;  // what it was done to, as the operator names it ("Lote 123", a path)
    QString lote;    // the number of the lot concerned, for its history; empty when none
    QString detalhe; // amounts, counts, the reason, what changed
    QString resumo;  // SHA-256, in hex, of a file written; empty when none
};

// Adds the entry for the session's user (Sessao::atual()), or for `usuario`. Inside the
// caller's transaction when one is open. Raises DbError when no user is logged in.
void registra(const Connection& c, const Registro& r);
void registra(const Connection& c, int usuario, const Registro& r);
// The user an entry of the session names; raises DbError when no user is logged in.
int usuarioDaSessao();
// The entries of an action that logs each row it touched, in their order, in one statement for
// every hundred: on both engines each is numbered, dated and chained as if added alone.
void registra(const Connection& c, const QList<Registro>& rs);

// Raises AcessoNegado when the session's role does not allow `o`, after logging the refusal
// with `objeto` in its own statement: call before the action's transaction begins.
void exige(const Connection& c, Permissao o, const QString& objeto = {});

// The SQL of the database's clock, to the second.
QString agora(Engine e);

} // namespace Auditoria
