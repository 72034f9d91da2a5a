#pragma once

#include "core/Sessao.h"
#include "platform/data/Connection.h"

#include <QString>

// The accounts of table usuario: the login's check of a user and password, the lock after
// repeated wrong passwords, and the change of a password. Times are the database's own clock,
// the one every desk shares.
namespace Acesso {

// Wrong passwords of one user within JanelaMinutos lock it for JanelaMinutos.
inline constexpr int MaxFalhas = 5;
inline constexpr int JanelaMinutos = 15;

enum class Resultado {
    Entrou,
    Recusado,  // unknown, inactive, locked or wrong password
    Bloqueado, // this wrong password set the lock; the operator is told the same as Recusado
};

struct Entrada {
    Resultado resultado = Resultado::Recusado;
    bool trocaSenha = false;  // Entrou: the password must be changed now
    bool senhaPadrao = false; // Entrou: still the installation's password
    Sessao::Usuario usuario;  // Entrou: who
};

// Checks `login` (exact, as typed) and `senha` against the table. Every attempt of an active,
// unlocked user is counted towards its lock before the password is checked, in one statement,
// so that at most MaxFalhas passwords of a user are checked in a window whatever the number of
// desks trying at once; a right one clears the count. Unknown, inactive and locked users take
// as long as a wrong password. Every outcome for a known user is logged in the audit trail,
// with the count or lock it goes with. Raises DbError when the table cannot be read or written.
Entrada entra(Connection& c, const QString& login, const QString& senha);

// On PostgreSQL the server checks the password: the connection is made as the user's own role
// (DireitosServidor::credenciais), refused by the server when the password is wrong or the
// user inactive. entra() then reads the user the server let in and logs the entry.

// How many stored passwords this process has checked so far, for the tests that hold entra()
// to its bound.
int senhasConferidas();

// `senha` as the usuario table takes it: its hash (Senha) on SQLite; on PostgreSQL the
// verifier the server makes the user's role's password of.
QString senhaParaGravar(const Connection& c, const QString& senha);

// Stores the hash of `nova` as the password of `login` and clears its must-change flag; logged
// as done by that user.
void trocaSenha(Connection& c, const QString& login, const QString& nova);

// Makes `login` an active administrator with the password `senha`, unlocked, creating it when
// there is none; true when it was created. For when every administrator's password is lost;
// logged as done by that user from this machine.
bool defineAdministrador(Connection& c, const QString& login, const QString& senha);

// What the audit trail says of the lock just set.
QString textoBloqueado(int minutos);

} // namespace Acesso
