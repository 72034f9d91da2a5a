#pragma once

#include "core/Sessao.h"
#include "platform/data/Dataset.h"

#include <QObject>

// The users screen's data: the list of accounts and every change an administrator makes to
// them. Each change checks the session's role first (a refusal is logged and raises
// AcessoNegado) and is logged in its own transaction; passwords reach the table only as hashes
// and the log never.
class TdtmUsuario : public QObject {
    Q_OBJECT
public:
    explicit TdtmUsuario(Connection* cnx, QObject* owner = nullptr);

    // The lists and their sources, for the screen's grids and boxes.
    Dataset* qryUsuario() const { return m_qryUsuario; }
    DataSource* dtsUsuario() const { return m_dtsUsuario; }

    // A new active user who must change `senha` at the first login; gives its code.
    int inclui(const QString& login, const QString& nome, Papel papel, const QString& senha);
    void altera(int codigo, const QString& nome, Papel papel);
    // A new password to be changed at the next login; also lifts a lock.
    void redefineSenha(int codigo, const QString& senha);
    // Users are never deleted (the log names them): an inactive one cannot log in.
    void defineAtivo(int codigo, bool ativo);
    void desbloqueia(int codigo);

private:
    // Raises AcessoNegado, logged, unless the session may manage users.
    void exige(const QString& objeto);
    // Around a change of role or active flag, in its transaction: the administrators' rows
    // locked before it, and the change refused when it left no active administrator.
    void travaAdministradores();
    void exigeAdministrador();
    // "Usuário login — nome" of a stored user; raises DbError when there is none.
    QString objeto(int codigo);
    Connection* m_cnx;
    // Login, name, role (as the operator reads it), active flag, locked until (only while the
    // lock lasts), ordered by login.
    Dataset* m_qryUsuario;
    DataSource* m_dtsUsuario;
};
