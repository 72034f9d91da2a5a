/*
 * Gives each audit action its stored code and its operator's text from one table, and writes audit
 * entries for the session's user or for a given one. Every write goes through registraPara: on
 * SQLite it numbers, dates and chains the entries in the program under a write transaction, and on
 * PostgreSQL it leaves all three to the server. Either way, entries are inserted at most
 * PorInsercao rows to a statement. exige checks the session's role before an action, logs a
 * refusal when there is a user, and then raises AcessoNegado.
 */
#include "core/Auditoria.h"

#include "core/CadeiaAuditoria.h"
#include "platform/data/TransactionGuard.h"

#include <optional>

namespace {

// One row of the action table: the enum value, the code kept in auditoria.idt_acao, and the text
// the operator reads.
struct Nome {
    Auditoria::Acao acao;
    const char* codigo;
    const char* descricao;
};

using A = Auditoria::Acao;
// Rows must follow the enum's order with none missing: nomeDe indexes this array by the enum's
// integer value, so a moved row gives one action another's names.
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

// Built once, on the first call, from the table, so the list keeps the table's order.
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

// A linear search of the table. An unknown code gives nullopt, and the reader then shows the code
// as it is.
std::optional<Acao> deCodigo(const QString& codigo) {
    for (const Nome& n : nomes)
        if (codigo == QLatin1String(n.codigo))
            return n.acao;
    return std::nullopt;
}

QString descricao(Acao a) {
    return QString::fromUtf8(nomeDe(a).descricao);
}

// Any action not listed takes the default: a logged-in user is needed, with no particular
// permission.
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

namespace {

// Entries per statement. SQLite's parser looks each numbered placeholder up in a list, a cost
// that grows with the square of their count: a hundred entries (a thousand values) keep that
// below the statement's own work.
constexpr int PorInsercao = 100;

// "(?, ?, ...)" for `n` values, `linhas` times, for a multi-row insert.
QString valores(int n, qsizetype linhas, const QString& primeiro = QStringLiteral("?")) {
    // For example, n=3 and linhas=2 give "(?, ?, ?), (?, ?, ?)". When `primeiro` is an SQL
    // expression, it fills each row's first slot, so that slot takes no parameter.
    QStringList marcas(n - 1, QStringLiteral("?"));
    marcas.prepend(primeiro);
    const QString linha = QLatin1Char('(') + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    return QStringList(linhas, linha).join(QStringLiteral(", "));
}

// Empty text is stored as NULL. confere reads NULL back as "-", the same field the digest used
// when it was written from an empty text.
QVariant opcional(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// On SQLite the program chains the entries: the write transaction (BEGIN IMMEDIATE) keeps every
// other copy out from reading the last entry to committing these. Numbers are drawn as the
// table's own counter would, so that they stay without gaps.
void registraSqlite(const Connection& c, int usuario, const QList<Auditoria::Registro>& rs) {
    // Inside the caller's transaction, the entries commit or roll back with the action. Otherwise
    // they get a transaction of their own, committed at the end.
    std::optional<TransactionGuard> tx;
    if (!c.inTransaction())
        tx.emplace(const_cast<Connection&>(c)); // entries of their own: a transaction of their own
    // Reads, in one row, the next number, the last entry's chain digest and the clock. The number
    // is the greater of sqlite_sequence and the highest stored number, plus 1: seq 41 and max 40
    // give 42. Every entry of the call shares this one time.
    const QVariantList ultimo =
        c.select(QStringLiteral("select max(coalesce((select seq from sqlite_sequence where "
                                "name = 'auditoria'), 0), coalesce((select max(cod_auditoria) "
                                "from auditoria), 0)) + 1, (select dsc_cadeia from auditoria "
                                "order by cod_auditoria desc limit 1), %1")
                     .arg(Auditoria::agora(Engine::SQLite)))
            .rows.first();
    qint64 numero = ultimo[0].toLongLong();
    // Null on an empty trail, so the first entry chains from "-".
    std::optional<QString> anterior =
        ultimo[1].isNull() ? std::nullopt : std::optional<QString>(ultimo[1].toString());
    const auto texto = [](const QString& s) {
        return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
    };
    for (qsizetype de = 0; de < rs.size(); de += PorInsercao) {
        const QList<Auditoria::Registro> parte = rs.mid(de, PorInsercao);
        QVariantList params;
        params.reserve(parte.size() * 10);
        for (const Auditoria::Registro& r : parte) {
            // Empty texts become nullopt here, as the stored NULL will be read back, so a
            // recomputed digest matches this one.
            const CadeiaAuditoria::Elo e{numero++,          ultimo[2].toString(), usuario,
                                         Sessao::estacao(), codigo(r.acao),       texto(r.lote),
                                         texto(r.objeto),   texto(r.detalhe),     texto(r.resumo)};
            // Each digest is the "previous" of the next entry, including across batches.
            anterior = CadeiaAuditoria::resumo(anterior, e);
            params << e.numero << e.quando << usuario << e.estacao << e.acao << opcional(r.lote)
                   << opcional(r.objeto) << opcional(r.detalhe) << opcional(r.resumo) << *anterior;
        }
        c.append(QStringLiteral("insert into auditoria (cod_auditoria, dat_evento, cod_usuario, "
                                "nom_estacao, idt_acao, num_lote, dsc_objeto, dsc_detalhe, "
                                "dsc_resumo, dsc_cadeia) values ") +
                     valores(10, parte.size()),
                 params);
    }
    if (tx)
        tx->commit();
}

void registraPara(const Connection& c, int usuario, const QList<Auditoria::Registro>& rs) {
    if (rs.isEmpty())
        return;
    if (c.engine() == Engine::SQLite)
        return registraSqlite(c, usuario, rs);
    // On PostgreSQL the server numbers, dates and chains each entry (fn_auditoria_cadeia), row
    // by row in the order of the values.
    for (qsizetype de = 0; de < rs.size(); de += PorInsercao) {
        const QList<Auditoria::Registro> parte = rs.mid(de, PorInsercao);
        QVariantList params;
        params.reserve(parte.size() * 7);
        for (const Auditoria::Registro& r : parte)
            params << usuario << Sessao::estacao() << codigo(r.acao) << opcional(r.lote)
                   << opcional(r.objeto) << opcional(r.detalhe) << opcional(r.resumo);
        // Each row sends 7 parameters for 8 columns, since dat_evento takes the server's clock
        // expression. The server's trigger also sets the date, the number and the chain digest.
        c.append(
            QStringLiteral("insert into auditoria (dat_evento, cod_usuario, nom_estacao, "
                           "idt_acao, num_lote, dsc_objeto, dsc_detalhe, dsc_resumo) values ") +
                valores(8, parte.size(), Auditoria::agora(Engine::PostgreSQL)),
            params);
    }
}

} // namespace

int usuarioDaSessao() {
    // Code 0 means no user is logged in; an entry must name a user.
    if (Sessao::atual().codigo == 0)
        throw DbError(QStringLiteral("Nenhum usuário entrou no sistema; a ação não pode ser "
                                     "registrada na auditoria."));
    return Sessao::atual().codigo;
}

void registra(const Connection& c, const Registro& r) {
    registra(c, QList<Registro>{r});
}

void registra(const Connection& c, const QList<Registro>& rs) {
    const int usuario = usuarioDaSessao();
    registraPara(c, usuario, rs);
}

// The given user code is used as it is, with no session check.
void registra(const Connection& c, int usuario, const Registro& r) {
    registraPara(c, usuario, {r});
}

void exige(const Connection& c, Permissao o, const QString& objeto) {
    const Sessao::Usuario& u = Sessao::atual();
    // A logged-in user whose role permits `o` passes without any entry being written.
    if (u.codigo != 0 && Sessao::permite(u.papel, o))
        return;
    const QString texto = Sessao::textoNegado(u.papel, o);
    // With no user, nothing is logged, but the refusal is still raised.
    if (u.codigo != 0)
        registra(c, {Acao::AcaoRecusada, objeto, {}, texto, {}});
    throw AcessoNegado(texto);
}

} // namespace Auditoria
