/*
 * Keeps the user accounts: a dataset lists every user with its role's display name and any lockout
 * still in force, and the methods add a user, change name and role, reset the password, switch a
 * user active or inactive, and lift a lockout. Each method first names the user (objeto), then
 * checks the AdministrarUsuarios permission against that name, validates its input, and writes
 * inside one transaction that also records an audit entry before the commit. Role and activity
 * changes first lock the administrator rows, then check that an active administrator remains; a
 * failed check throws before the commit.
 */
#include "accounts/udtmUsuario.h"

#include "core/Acesso.h"
#include "core/Auditoria.h"
#include "core/PoliticaSenha.h"
#include "platform/data/TransactionGuard.h"

namespace {

// The three roles from which the constructor builds the SQL case that turns a stored role text
// into its display name.
const Papel papeis[] = {Papel::Operador, Papel::Supervisor, Papel::Administrador};

// Thrown as DbError when the user's row is gone, so an operation on a user deleted at another desk
// stops with this message.
const auto Excluido = QStringLiteral("O registro não existe mais na base de dados. Ele foi "
                                     "excluído por outro usuário.");

QString nomeUsuario(const QString& login, const QString& nome) {
    return QStringLiteral("Usuário %1 — %2").arg(login, nome);
}

QString simNao(bool b) {
    return b ? QStringLiteral("Sim") : QStringLiteral("Não");
}

// Whitespace alone counts as empty: "  " fails just as "" does.
void exigeTexto(const QString& texto, const QString& mensagem) {
    if (texto.trimmed().isEmpty())
        throw OperatorError(mensagem);
}

// The password must not be empty, then must pass the policy, which also sees the login; any reason
// the policy gives is shown with " Escolha outra." appended.
void exigeSenhaAceita(const QString& senha, const QString& login) {
    exigeTexto(senha, QStringLiteral("Favor informar a senha do usuário!"));
    if (const QString motivo = PoliticaSenha::motivoRecusa(senha, login); !motivo.isEmpty())
        throw OperatorError(motivo + QStringLiteral(" Escolha outra."));
}

} // namespace

TdtmUsuario::TdtmUsuario(Connection* cnx, QObject* owner) : QObject(owner), m_cnx(cnx) {
    setObjectName(QStringLiteral("dtmUsuario"));
    // Grows to "case idt_papel when '<text>' then '<name>' ...", closed with " end" in the select
    // below; a stored role outside the three yields null.
    QString nomePapel = QStringLiteral("case idt_papel");
    for (Papel p : papeis)
        nomePapel +=
            QStringLiteral(" when '%1' then '%2'").arg(Sessao::textoPapel(p), Sessao::nomePapel(p));
    m_qryUsuario = new Dataset(cnx, QStringLiteral("qryUsuario"), this);
    // The lockout date is selected only while it is later than the engine's current time, so an
    // expired lockout shows as empty in the grid.
    m_qryUsuario->setSql(
        QStringList{QStringLiteral("select cod_usuario, nom_login, nom_usuario, idt_papel,"),
                    nomePapel + QStringLiteral(" end as nom_papel, ind_ativo,"),
                    QStringLiteral("case when dat_bloqueio > %1 then dat_bloqueio end "
                                   "as dat_bloqueio")
                        .arg(Auditoria::agora(cnx->engine())),
                    QStringLiteral("from usuario order by nom_login")});
    // The key cannot be edited; the other fields carry the captions the grid shows.
    m_qryUsuario->defineField(QStringLiteral("cod_usuario"), FieldKind::Integer).readOnly = true;
    m_qryUsuario->defineField(QStringLiteral("nom_login"), FieldKind::String,
                              QStringLiteral("Login"));
    m_qryUsuario->defineField(QStringLiteral("nom_usuario"), FieldKind::String,
                              QStringLiteral("Nome"));
    m_qryUsuario->defineField(QStringLiteral("nom_papel"), FieldKind::String,
                              QStringLiteral("Papel"));
    m_qryUsuario->defineField(QStringLiteral("ind_ativo"), FieldKind::Boolean,
                              QStringLiteral("Ativo"));
    m_qryUsuario->defineField(QStringLiteral("dat_bloqueio"), FieldKind::DateTime,
                              QStringLiteral("Bloqueado até"));

    m_dtsUsuario = new DataSource(m_qryUsuario, QStringLiteral("dtsUsuario"), this);
}

void TdtmUsuario::exige(const QString& objeto) {
    Auditoria::exige(*m_cnx, Permissao::AdministrarUsuarios, objeto);
}

// Every method starts here, so each one fails with Excluido before any permission check or write
// when the user no longer exists.
QString TdtmUsuario::objeto(int codigo) {
    const ResultSet rs = m_cnx->select(QStringLiteral("select nom_login, nom_usuario from usuario "
                                                      "where cod_usuario = ?"),
                                       {codigo});
    if (rs.rows.isEmpty())
        throw DbError(Excluido);
    return nomeUsuario(rs.rows.first().value(0).toString(), rs.rows.first().value(1).toString());
}

void TdtmUsuario::travaAdministradores() {
    // An update that changes nothing locks the rows on PostgreSQL (SQLite's transaction holds
    // the file's write lock already): two desks each demoting one of the last two
    // administrators are served one after the other, and the second sees the first's change.
    m_cnx->execute(QStringLiteral("update usuario set idt_papel = idt_papel where idt_papel = ?"),
                   {Sessao::textoPapel(Papel::Administrador)});
}

// Called after the update and inside the same transaction, so the count already reflects the
// change; a zero count throws before the commit.
void TdtmUsuario::exigeAdministrador() {
    const QVariant ativos = m_cnx->selectValue(
        QStringLiteral("select count(*) from usuario where idt_papel = ? and ind_ativo = ?"),
        {Sessao::textoPapel(Papel::Administrador), true});
    if (ativos.toInt() == 0)
        throw OperatorError(QStringLiteral("O sistema precisa de ao menos um administrador ativo. "
                                           "Faça de outro usuário um administrador antes desta "
                                           "alteração."));
}

// The hash is computed before the transaction opens, and the duplicate-login check runs inside it
// so that it sees what is stored at the moment of the insert.
int TdtmUsuario::inclui(const QString& login, const QString& nome, Papel papel,
                        const QString& senha) {
    const QString obj = nomeUsuario(login, nome);
    exige(obj);
    exigeTexto(login, QStringLiteral("Favor informar o login do usuário!"));
    exigeTexto(nome, QStringLiteral("Favor informar o nome do usuário!"));
    exigeSenhaAceita(senha, login);
    const QString hash = Acesso::senhaParaGravar(*m_cnx, senha);
    TransactionGuard tx(*m_cnx);
    // Any row with the same login, active or not, blocks the insert.
    if (!m_cnx->select(QStringLiteral("select 1 from usuario where nom_login = ?"), {login})
             .rows.isEmpty())
        throw OperatorError(QStringLiteral("Já existe um usuário com o login %1!").arg(login));
    // The new user is stored with ind_troca_senha set, which the audit text describes as a change
    // of password required at the first entry; the generated cod_usuario is returned.
    const int codigo =
        m_cnx
            ->insertReturning(QStringLiteral("insert into usuario (nom_login, nom_usuario, "
                                             "idt_papel, dsc_senha, ind_troca_senha) "
                                             "values (?, ?, ?, ?, ?) returning cod_usuario"),
                              {login, nome, Sessao::textoPapel(papel), hash, true})
            .toInt();
    Auditoria::registra(*m_cnx, {Auditoria::Acao::UsuarioIncluido,
                                 obj,
                                 {},
                                 QStringLiteral("Papel: %1; a senha deverá ser trocada na "
                                                "primeira entrada.")
                                     .arg(Sessao::nomePapel(papel)),
                                 {}});
    tx.commit();
    return codigo;
}

void TdtmUsuario::altera(int codigo, const QString& nome, Papel papel) {
    const QString obj = objeto(codigo);
    exige(obj);
    exigeTexto(nome, QStringLiteral("Favor informar o nome do usuário!"));
    TransactionGuard tx(*m_cnx);
    // Taken before reading the old values, so two desks changing administrators are served in
    // turn.
    travaAdministradores();
    // Read in the transaction: the change is told against what is stored.
    const ResultSet antes = m_cnx->select(QStringLiteral("select nom_usuario, idt_papel from "
                                                         "usuario where cod_usuario = ?"),
                                          {codigo});
    if (antes.rows.isEmpty())
        throw DbError(Excluido);
    const QString nomeAntes = antes.rows.first().value(0).toString();
    const Papel papelAntes = Sessao::papelDeTexto(antes.rows.first().value(1).toString());
    QStringList mudou;
    if (nome != nomeAntes)
        mudou << QStringLiteral("Nome: %1 → %2").arg(nomeAntes, nome);
    if (papel != papelAntes)
        mudou << QStringLiteral("Papel: %1 → %2")
                     .arg(Sessao::nomePapel(papelAntes), Sessao::nomePapel(papel));
    // Nothing differs, so the method returns without writing or auditing; only the lock's no-op
    // update has run, and no commit is made.
    if (mudou.isEmpty())
        return;
    m_cnx->execute(QStringLiteral("update usuario set nom_usuario = ?, idt_papel = ? "
                                  "where cod_usuario = ?"),
                   {nome, Sessao::textoPapel(papel), codigo});
    // Demoting or renaming checks here; demoting the last active administrator throws and the
    // update is not committed.
    exigeAdministrador();
    Auditoria::registra(
        *m_cnx, {Auditoria::Acao::UsuarioAlterado, obj, {}, mudou.join(QStringLiteral("; ")), {}});
    tx.commit();
}

void TdtmUsuario::redefineSenha(int codigo, const QString& senha) {
    const QString obj = objeto(codigo);
    exige(obj);
    // The login is read again so the policy can compare the new password with it.
    exigeSenhaAceita(senha, m_cnx
                                ->selectValue(QStringLiteral("select nom_login from usuario "
                                                             "where cod_usuario = ?"),
                                              {codigo})
                                .toString());
    const QString hash = Acesso::senhaParaGravar(*m_cnx, senha);
    TransactionGuard tx(*m_cnx);
    // Besides the new hash, the failure count, first-failure time and lockout are cleared, and a
    // change is required at the next entry.
    m_cnx->execute(QStringLiteral("update usuario set dsc_senha = ?, ind_troca_senha = ?, "
                                  "num_falhas = 0, dat_primeira_falha = null, dat_bloqueio = null "
                                  "where cod_usuario = ?"),
                   {hash, true, codigo});
    Auditoria::registra(*m_cnx, {Auditoria::Acao::SenhaRedefinida,
                                 obj,
                                 {},
                                 QStringLiteral("A senha deverá ser trocada na próxima entrada."),
                                 {}});
    tx.commit();
}

void TdtmUsuario::defineAtivo(int codigo, bool ativo) {
    const QString obj = objeto(codigo);
    exige(obj);
    TransactionGuard tx(*m_cnx);
    travaAdministradores();
    // Matches only when the stored flag is the opposite of the requested one; for example,
    // deactivating a user already inactive changes 0 rows and returns quietly with nothing
    // audited.
    const int mudou = m_cnx->execute(QStringLiteral("update usuario set ind_ativo = ? "
                                                    "where cod_usuario = ? and ind_ativo = ?"),
                                     {ativo, codigo, !ativo});
    if (mudou == 0)
        return;
    // Deactivating the last active administrator fails here.
    exigeAdministrador();
    Auditoria::registra(*m_cnx,
                        {Auditoria::Acao::UsuarioAlterado,
                         obj,
                         {},
                         QStringLiteral("Ativo: %1 → %2").arg(simNao(!ativo), simNao(ativo)),
                         {}});
    tx.commit();
}

void TdtmUsuario::desbloqueia(int codigo) {
    const QString obj = objeto(codigo);
    exige(obj);
    TransactionGuard tx(*m_cnx);
    // Only a lockout still in the future counts; with no lockout or one already expired no row
    // changes, and the operator is told the user is not blocked.
    const int mudou = m_cnx->execute(
        QStringLiteral("update usuario set num_falhas = 0, dat_primeira_falha = null, "
                       "dat_bloqueio = null where cod_usuario = ? and dat_bloqueio > %1")
            .arg(Auditoria::agora(m_cnx->engine())),
        {codigo});
    if (mudou == 0)
        throw OperatorError(QStringLiteral("O usuário não está bloqueado."));
    Auditoria::registra(*m_cnx, {Auditoria::Acao::Desbloqueio, obj, {}, {}, {}});
    tx.commit();
}
