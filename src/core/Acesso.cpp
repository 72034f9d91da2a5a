#include "core/Acesso.h"

#include "core/Auditoria.h"
#include "core/Senha.h"
#include "platform/data/TransactionGuard.h"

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

// One wrong password: counted in the window that began with the first of them (a new window
// when that one is over), and the lock set by the last one the window admits. One statement,
// so that two desks failing at once both count. Gives the minutes of the lock, 0 when none.
int contaFalha(const Connection& c, int usuario) {
    const Engine e = c.engine();
    const QString naJanela = QStringLiteral("(dat_primeira_falha IS NOT NULL AND "
                                            "dat_primeira_falha > %1)")
                                 .arg(agoraMais(e, -Acesso::JanelaMinutos));
    const QString sql =
        QStringLiteral(
            "update usuario set "
            "num_falhas = case when %1 then num_falhas + 1 else 1 end, "
            "dat_primeira_falha = case when %1 then dat_primeira_falha else %2 end, "
            "dat_bloqueio = case when %1 and num_falhas + 1 >= %3 then %4 else dat_bloqueio end "
            "where cod_usuario = ? "
            "returning case when dat_bloqueio > %2 then %5 else 0 end")
            .arg(naJanela, agora(e))
            .arg(Acesso::MaxFalhas)
            .arg(agoraMais(e, Acesso::JanelaMinutos), minutosAteDesbloqueio(e));
    const ResultSet rs = c.writeReturning(sql, {usuario});
    return rs.rows.isEmpty() ? 0 : rs.rows.first().value(0).toInt();
}

} // namespace

namespace Acesso {

Entrada entra(Connection& c, const QString& login, const QString& senha) {
    const Engine e = c.engine();
    const ResultSet rs =
        c.select(QStringLiteral("select cod_usuario, dsc_senha, ind_ativo, ind_troca_senha, "
                                "case when dat_bloqueio > %1 then %2 else 0 end, nom_usuario, "
                                "idt_papel from usuario where nom_login = ?")
                     .arg(agora(e), minutosAteDesbloqueio(e)),
                 {login});
    Entrada out;
    if (rs.rows.isEmpty()) {
        // As long as a check of a known user, so that the time taken does not tell who exists.
        Senha::confere(Senha::hashPadrao(), senha);
        return out;
    }
    const QVariantList& r = rs.rows.first();
    const int id = r.value(0).toInt();
    const QString hash = r.value(1).toString();
    const auto registra = [&](Auditoria::Acao acao, const QString& detalhe) {
        Auditoria::registra(c, id, {acao, login, {}, detalhe, {}});
    };
    TransactionGuard tx(c);
    if (const int minutos = r.value(4).toInt(); minutos > 0) {
        out.resultado = Resultado::Bloqueado;
        out.minutosBloqueado = minutos;
        registra(Auditoria::Acao::AcaoRecusada,
                 QStringLiteral("Entrada recusada: usuário bloqueado por mais %1 minuto(s).")
                     .arg(minutos));
        tx.commit();
        return out;
    }
    const bool certa = Senha::confere(hash, senha);
    // An inactive user is refused as an unknown one: no count, no lock that would tell it apart.
    if (!r.value(2).toBool()) {
        registra(Auditoria::Acao::AcaoRecusada, QStringLiteral("Entrada recusada: usuário "
                                                               "inativo."));
        tx.commit();
        return out;
    }
    if (!certa) {
        const int minutos = contaFalha(c, id);
        if (minutos > 0) {
            out.resultado = Resultado::Bloqueado;
            out.minutosBloqueado = minutos;
        }
        registra(minutos > 0 ? Auditoria::Acao::Bloqueio : Auditoria::Acao::SenhaErrada,
                 minutos > 0 ? textoBloqueado(minutos) : QString());
        tx.commit();
        return out;
    }
    c.execute(QStringLiteral("update usuario set num_falhas = 0, dat_primeira_falha = null "
                             "where cod_usuario = ? and num_falhas <> 0"),
              {id});
    registra(Auditoria::Acao::Entrada, {});
    tx.commit();
    out.resultado = Resultado::Entrou;
    out.usuario = {id, login, r.value(5).toString(), Sessao::papelDeTexto(r.value(6).toString())};
    out.trocaSenha = r.value(3).toBool();
    out.senhaPadrao = hash == Senha::hashPadrao();
    return out;
}

void trocaSenha(Connection& c, const QString& login, const QString& nova) {
    const QString hash = Senha::hash(nova);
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
    const QString hash = Senha::hash(senha);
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
