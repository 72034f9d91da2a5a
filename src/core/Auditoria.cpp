#include "core/Auditoria.h"

#include "core/CadeiaAuditoria.h"
#include "platform/data/TransactionGuard.h"

#include <optional>

namespace {

struct Nome {
    Auditoria::Acao acao;
    const char* codigo;
    const char* descricao;
};

using A = Auditoria::Acao;
const Nome nomes[] = {
    {A::Entrada, "entrada", "Entrada no sistema"},
    {A::SenhaErrada, "senha_errada", "Senha errada"},
    {A::Bloqueio, "bloqueio", "Usuário bloqueado"},
    {A::Desbloqueio, "desbloqueio", "Usuário desbloqueado"},
    {A::AcaoRecusada, "acao_recusada", "Ação recusada ao papel"},
    {A::LoteGravado, "lote_gravado", "Lote gravado"},
    {A::LoteExcluido, "lote_excluido", "Lote excluído"},
    {A::ChequeCapturado, "cheque_capturado", "Cheque capturado"},
    {A::ChequeExcluido, "cheque_excluido", "Cheque excluído"},
    {A::ArquivoGerado, "arquivo_gerado", "Arquivo de depósito/custódia gerado"},
    {A::ArquivoReapresentado, "arquivo_reapresentado", "Cheques reapresentados"},
    {A::ArquivoSalario, "arquivo_salario", "Arquivo de pagamento de salário gerado"},
    {A::LoteLiberado, "lote_liberado", "Lote liberado para nova geração"},
    {A::ChequeDevolvido, "cheque_devolvido", "Cheque devolvido"},
    {A::CadastroIncluido, "cadastro_incluido", "Cadastro incluído"},
    {A::CadastroAlterado, "cadastro_alterado", "Cadastro alterado"},
    {A::CadastroExcluido, "cadastro_excluido", "Cadastro excluído"},
    {A::UsuarioIncluido, "usuario_incluido", "Usuário incluído"},
    {A::UsuarioAlterado, "usuario_alterado", "Usuário alterado"},
    {A::SenhaRedefinida, "senha_redefinida", "Senha redefinida"},
    {A::SenhaTrocada, "senha_trocada", "Senha trocada"},
    {A::AlteracaoExterna, "alteracao_externa", "Alteração fora do programa"},
};

const Nome& nomeDe(Auditoria::Acao a) {
    return nomes[int(a)];
}

} // namespace

namespace Auditoria {

const QList<Acao>& acoes() {
    static const QList<Acao> todas = [] {
        QList<Acao> l;
        for (const Nome& n : nomes)
            l << n.acao;
        return l;
    }();
    return todas;
}

QString codigo(Acao a) {
    return QLatin1String(nomeDe(a).codigo);
}

std::optional<Acao> deCodigo(const QString& codigo) {
    for (const Nome& n : nomes)
        if (codigo == QLatin1String(n.codigo))
            return n.acao;
    return std::nullopt;
}

QString descricao(Acao a) {
    return QString::fromUtf8(nomeDe(a).descricao);
}

Exigencia exigencia(Acao a) {
    switch (a) {
    case Acao::SenhaErrada:
    case Acao::Bloqueio:
        return {true, std::nullopt};
    case Acao::ArquivoGerado:
    case Acao::ArquivoReapresentado:
    case Acao::ArquivoSalario:
    case Acao::LoteLiberado:
        return {false, Permissao::GerarArquivos};
    case Acao::Desbloqueio:
    case Acao::UsuarioIncluido:
    case Acao::UsuarioAlterado:
    case Acao::SenhaRedefinida:
        return {false, Permissao::AdministrarUsuarios};
    default:
        return {};
    }
}

QString agora(Engine e) {
    return e == Engine::PostgreSQL ? QStringLiteral("localtimestamp(0)")
                                   : QStringLiteral("datetime('now', 'localtime')");
}

void registra(const Connection& c, const Registro& r) {
    if (Sessao::atual().codigo == 0)
        throw DbError(QStringLiteral("Nenhum usuário entrou no sistema; a ação não pode ser "
                                     "registrada na auditoria."));
    registra(c, Sessao::atual().codigo, r);
}

// On SQLite the program chains the entry: the write transaction (BEGIN IMMEDIATE) keeps every
// other copy out from reading the last entry to committing this one. Numbers are drawn as
// the table's own counter would, so that they stay without gaps.
namespace {

void registraSqlite(const Connection& c, int usuario, const Registro& r) {
    std::optional<TransactionGuard> tx;
    if (!c.inTransaction())
        tx.emplace(const_cast<Connection&>(c)); // an entry of its own: a transaction of its own
    const QVariantList ultimo =
        c.select(QStringLiteral("select max(coalesce((select seq from sqlite_sequence where "
                                "name = 'auditoria'), 0), coalesce((select max(cod_auditoria) "
                                "from auditoria), 0)) + 1, (select dsc_cadeia from auditoria "
                                "order by cod_auditoria desc limit 1), %1")
                     .arg(agora(Engine::SQLite)))
            .rows.first();
    const auto opcional = [](const QString& s) {
        return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
    };
    const CadeiaAuditoria::Elo e{ultimo[0].toLongLong(), ultimo[2].toString(), usuario,
                                 Sessao::estacao(),      codigo(r.acao),       opcional(r.lote),
                                 opcional(r.objeto),     opcional(r.detalhe),  opcional(r.resumo)};
    const std::optional<QString> anterior =
        ultimo[1].isNull() ? std::nullopt : std::optional<QString>(ultimo[1].toString());
    const auto valor = [](const std::optional<QString>& s) {
        return s ? QVariant(*s) : QVariant();
    };
    c.append(QStringLiteral("insert into auditoria (cod_auditoria, dat_evento, cod_usuario, "
                            "nom_estacao, idt_acao, num_lote, dsc_objeto, dsc_detalhe, dsc_resumo, "
                            "dsc_cadeia) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {e.numero, e.quando, usuario, e.estacao, e.acao, valor(e.lote), valor(e.objeto),
              valor(e.detalhe), valor(e.resumo), CadeiaAuditoria::resumo(anterior, e)});
    if (tx)
        tx->commit();
}

} // namespace

void registra(const Connection& c, int usuario, const Registro& r) {
    if (c.engine() == Engine::SQLite)
        return registraSqlite(c, usuario, r);
    // On PostgreSQL the server numbers, dates and chains the entry (fn_auditoria_cadeia).
    const auto texto = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    c.append(QStringLiteral("insert into auditoria (dat_evento, cod_usuario, nom_estacao, "
                            "idt_acao, num_lote, dsc_objeto, dsc_detalhe, dsc_resumo) "
                            "values (%1, ?, ?, ?, ?, ?, ?, ?)")
                 .arg(agora(c.engine())),
             {usuario, Sessao::estacao(), codigo(r.acao), texto(r.lote), texto(r.objeto),
              texto(r.detalhe), texto(r.resumo)});
}

void exige(const Connection& c, Permissao o, const QString& objeto) {
    const Sessao::Usuario& u = Sessao::atual();
    if (u.codigo != 0 && Sessao::permite(u.papel, o))
        return;
    const QString texto = Sessao::textoNegado(u.papel, o);
    if (u.codigo != 0)
        registra(c, {Acao::AcaoRecusada, objeto, {}, texto, {}});
    throw AcessoNegado(texto);
}

} // namespace Auditoria
