#pragma once

#include "core/Sessao.h"
#include "platform/data/Connection.h"

#include <QList>
#include <QString>

// On PostgreSQL the server holds the roles, so that nothing a desk holds gets round them. Each
// user of the program is a login role of its own, "banco.login", member of the group of its
// role: "banco_operador", "banco_supervisor" (member of the operators' group) or
// "banco_administrador" (member of the supervisors'). The groups have just the rights their
// work needs; the password is the user's role's, checked by the server, and the program sends
// only its SCRAM verifier. Rows of usuario and roles are kept one: a row written makes or
// changes its role (a trigger owned by the schema's owner, who needs CREATEROLE). Triggers also
// keep the rules every desk must keep (a generated lot takes no cheques and keeps its member; a
// cheque presented again twice is not presented again), stamp each audit entry with the user
// that the server knows, refuse an entry for an action the user's role may not take, and log a
// change of the money, registry and user tables made with no entry of the program's.
namespace DireitosServidor {

// The group role of `p` in database `banco`.
QString grupo(const QString& banco, Papel p);
// The login role of the program user `login` in database `banco`.
QString papelDoUsuario(const QString& banco, const QString& login);

// What a desk logs in with on a PostgreSQL `target`: the role of `login`, and the password.
Credentials credenciais(const QString& target, const QString& login, const QString& senha);

// A function of the server's rules: its body is kept here, so that the check can compare the
// one in the database with it. A definer runs with its owner's rights (a trigger that reads or
// writes what the user may not). The parameters are written as the server gives them back
// (pg_get_function_arguments), so that the check compares them too.
struct Funcao {
    const char* nome;
    QString corpo;
    bool definidor;
    const char* retorno = "trigger";
    QString parametros = {};
};
const QList<Funcao>& funcoes();
// The capture of a cheque in one statement, with the caller's rights, so that the role's rights
// and the triggers apply as to the capture's own statements: the lot's state read and held, the
// cheque inserted and its audit entry written; the cheque as stored, or no row when the lot is
// generated (nothing written). Among funcoes().
const Funcao& funcaoCaptura();

// A trigger of the server's rules and the function it calls.
struct Gatilho {
    QString nome;
    QString tabela;
    QString funcao;
};
const QList<Gatilho>& gatilhos();

// The statement of a function, made anew over an older one.
QString funcaoDdl(const Funcao& f);

// Makes the groups (when missing), functions, triggers, row policies and rights of the open
// database, anew over those already there. PostgreSQL only; inside the caller's transaction.
void instala(const Connection& c);

// Gives every user without a role of its own one, with a new password to be changed at its
// next login (the installation's for an administrator still on it); one line per user with
// the password to hand over.
QStringList criaPapeisDosUsuarios(const Connection& c);

} // namespace DireitosServidor
