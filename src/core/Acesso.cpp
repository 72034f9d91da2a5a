#include "core/Acesso.h"

#include "core/Auditoria.h"
#include "core/Senha.h"
#include "platform/data/TransactionGuard.h"

#include <atomic>

namespace {

using Auditoria::agora;

// The database's clock moved by some minutes.
QString agoraMais(Engine e, int minutos) {
    return e == Engine::PostgreSQL
               ? QStringLiteral("(localtimestamp(0) + interval '%1 minutes')").arg(minutos)
               : QStringLiteral("datetime('now', 'localtime', '%1 minutes')").arg(minutos);
}

// Whole minutes, rounded up, from now until the lock of the row ends.
QString minutosAteDesbloqueio(Engine e) {
    return e == Engine::PostgreSQL
               ? QStringLiteral("cast(ceil(extract(epoch from dat_bloqueio - localtimestamp(0)) "
                                "/ 60) as integer)")
               : QStringLiteral("(strftime('%s', dat_bloqueio) - strftime('%s', 'now', "
                                "'localtime') + 59) / 60");
}

// Whether the row's window of wrong passwords, begun by the first of them, is still open.
QString naJanela(Engine e) {
    return QStringLiteral("(dat_primeira_falha IS NOT NULL AND dat_primeira_falha > %1)")
        .arg(agoraMais(e, -Acesso::JanelaMinutos));
}

// Checks of a stored password made by this process (the dummy ones not counted).
std::atomic<int> conferidas{0};

// One attempt of an active, unlocked user, counted as a wrong password before its password is
// checked: in the window that began with the first of them (a new window when that one is
// over), the lock set by the last attempt the window admits. One statement, so that however
// many desks try at once, at most MaxFalhas of them get a row back and check the password in
// a window; a right password then clears the count and the lock it may have set. Gives the
// code, the hash, the must-change flag, the name, the role and the minutes of the lock that
// this attempt set (0 when none); no row for an unknown, inactive or locked user.
ResultSet reservaTentativa(Connection& c, const QString& login) {
    const Engine e = c.engine();
    const QString sql =
        QStringLiteral(
            "update usuario set "
            "num_falhas = case when %1 then num_falhas + 1 else 1 end, "
            "dat_primeira_falha = case when %1 then dat_primeira_falha else %2 end, "
            "dat_bloqueio = case when %1 and num_falhas + 1 >= %3 then %4 else dat_bloqueio end "
            "where nom_login = ? and ind_ativo = ? and (dat_bloqueio is null or dat_bloqueio <= "
            "%2) "
            "returning cod_usuario, dsc_senha, ind_troca_senha, nom_usuario, idt_papel, "
            "case when dat_bloqueio > %2 then %5 else 0 end")
            .arg(naJanela(e), agora(e))
            .arg(Acesso::MaxFalhas)
            .arg(agoraMais(e, Acesso::JanelaMinutos), minutosAteDesbloqueio(e));
    TransactionGuard tx(c);
    const ResultSet rs = c.writeReturning(sql, {login, true});
    tx.commit();
    return rs;
}

// An attempt that checks no password: unknown, inactive or locked. It costs one check all the
// same, so that the time taken tells none of them from a wrong password. A known user's
// refusal is logged with its reason.
void recusaSemConferir(Connection& c, const QString& login, const QString& senha) {
    Senha::confere(Senha::hashPadrao(), senha);
    const Engine e = c.engine();
    const ResultSet rs = c.select(QStringLiteral("select cod_usuario, ind_ativo, "
                                                 "case when dat_bloqueio > %1 then %2 else 0 end "
                                                 "from usuario where nom_login = ?")
                                      .arg(agora(e), minutosAteDesbloqueio(e)),
                                  {login});
    if (rs.rows.isEmpty())
        return;
    const QVariantList& r = rs.rows.first();
    const int minutos = r.value(2).toInt();
    const QString detalhe =
        !r.value(1).toBool() ? QStringLiteral("Entrada recusada: usuário inativo.")
        : minutos > 0 ? QStringLiteral("Entrada recusada: usuário bloqueado por mais %1 minuto(s).")
                            .arg(minutos)
                      : QStringLiteral("Entrada recusada: usuário bloqueado.");
    TransactionGuard tx(c);
    Auditoria::registra(c, r.value(0).toInt(),
                        {Auditoria::Acao::AcaoRecusada, login, {}, detalhe, {}});
    tx.commit();
}

} // namespace

namespace Acesso {

// The server let the session's role in: the user it is, logged in.
static Entrada entraNoServidor(Connection& c, const QString& login, const QString& senha) {
    Entrada out;
    TransactionGuard tx(c);
    const ResultSet rs =
        c.select(QStringLiteral("select cod_usuario, ind_troca_senha, nom_usuario, "
                                "idt_papel from usuario where nom_login = ? and "
                                "ind_ativo = ? and session_user = "
                                "current_database() || '.' || nom_login"),
                 {login, true});
    if (rs.rows.isEmpty())
        return out;
    const QVariantList& r = rs.rows.first();
    const int id = r.value(0).toInt();
    Auditoria::registra(c, id, {Auditoria::Acao::Entrada, login, {}, {}, {}});
    tx.commit();
    out.resultado = Resultado::Entrou;
    out.usuario = {id, login, r.value(2).toString(), Sessao::papelDeTexto(r.value(3).toString())};
    out.trocaSenha = r.value(1).toBool();
    out.senhaPadrao = Senha::confere(Senha::hashPadrao(), senha);
    return out;
}

Entrada entra(Connection& c, const QString& login, const QString& senha) {
    if (c.engine() == Engine::PostgreSQL)
        return entraNoServidor(c, login, senha);
    Entrada out;
    const ResultSet rs = reservaTentativa(c, login);
    if (rs.rows.isEmpty()) {
        recusaSemConferir(c, login, senha);
        return out;
    }
    const QVariantList& r = rs.rows.first();
    const int id = r.value(0).toInt();
    const QString hash = r.value(1).toString();
    ++conferidas;
    const bool certa = Senha::confere(hash, senha);
    TransactionGuard tx(c);
    if (!certa) {
        const int minutos = r.value(5).toInt();
        if (minutos > 0)
            out.resultado = Resultado::Bloqueado;
        Auditoria::registra(c, id,
                            {minutos > 0 ? Auditoria::Acao::Bloqueio : Auditoria::Acao::SenhaErrada,
                             login,
                             {},
                             minutos > 0 ? textoBloqueado(minutos) : QString(),
                             {}});
        tx.commit();
        return out;
    }
    c.execute(QStringLiteral("update usuario set num_falhas = 0, dat_primeira_falha = null, "
                             "dat_bloqueio = null where cod_usuario = ?"),
              {id});
    Auditoria::registra(c, id, {Auditoria::Acao::Entrada, login, {}, {}, {}});
    tx.commit();
    out.resultado = Resultado::Entrou;
    out.usuario = {id, login, r.value(3).toString(), Sessao::papelDeTexto(r.value(4).toString())};
    out.trocaSenha = r.value(2).toBool();
    out.senhaPadrao = hash == Senha::hashPadrao();
    return out;
}

int senhasConferidas() {
    return conferidas;
}

QString senhaParaGravar(const Connection& c, const QString& senha) {
    if (c.engine() != Engine::PostgreSQL)
        return Senha::hash(senha);
    const QString v = c.passwordVerifier(senha);
    if (v.isEmpty())
        throw DbError(QStringLiteral("A conexão com o banco de dados não está aberta."));
    return v;
}

void trocaSenha(Connection& c, const QString& login, const QString& nova) {
    const QString hash = senhaParaGravar(c, nova);
    TransactionGuard tx(c);
    const ResultSet rs = c.writeReturning(QStringLiteral("update usuario set dsc_senha = ?, "
                                                         "ind_troca_senha = ? where nom_login = ? "
                                                         "returning cod_usuario"),
                                          {hash, false, login});
    for (const QVariantList& r : rs.rows)
        Auditoria::registra(c, r.value(0).toInt(),
                            {Auditoria::Acao::SenhaTrocada, login, {}, {}, {}});
    tx.commit();
}

bool defineAdministrador(Connection& c, const QString& login, const QString& senha) {
    const QString hash = senhaParaGravar(c, senha);
    const QString papel = Sessao::textoPapel(Papel::Administrador);
    TransactionGuard tx(c);
    const ResultSet antes = c.select(QStringLiteral("select cod_usuario from usuario "
                                                    "where nom_login = ?"),
                                     {login});
    const bool criado = antes.rows.isEmpty();
    const QVariant id =
        criado ? c.insertReturning(QStringLiteral("insert into usuario (nom_login, nom_usuario, "
                                                  "idt_papel, dsc_senha) values (?, ?, ?, ?) "
                                                  "returning cod_usuario"),
                                   {login, login, papel, hash})
               : antes.rows.first().value(0);
    if (!criado)
        c.execute(QStringLiteral("update usuario set dsc_senha = ?, idt_papel = ?, ind_ativo = ?, "
                                 "ind_troca_senha = ?, num_falhas = 0, dat_primeira_falha = null, "
                                 "dat_bloqueio = null where cod_usuario = ?"),
                  {hash, papel, true, false, id});
    Auditoria::registra(
        c, id.toInt(),
        {criado ? Auditoria::Acao::UsuarioIncluido : Auditoria::Acao::SenhaRedefinida,
         login,
         {},
         QStringLiteral("Pelo capdb usuario: administrador ativo e desbloqueado."),
         {}});
    tx.commit();
    return criado;
}

QString textoBloqueado(int minutos) {
    return QStringLiteral("Usuário bloqueado após %1 senhas erradas em %2 minutos. Tente "
                          "novamente daqui a %3 minuto(s) ou peça ao administrador do sistema "
                          "que troque a sua senha.")
        .arg(MaxFalhas)
        .arg(JanelaMinutos)
        .arg(minutos);
}

} // namespace Acesso
