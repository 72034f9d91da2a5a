#include "core/AuditoriaLeitura.h"

#include "platform/data/DateCodec.h"

namespace AuditoriaLeitura {

namespace {

// The conditions of the filter's entries in `ordem` after `depois`, with their parameters.
QString condicoes(const Filtro& f, Ordem ordem, const Entrada* depois, QVariantMap& p) {
    QStringList onde;
    const bool novas = ordem == Ordem::MaisNovas;
    if (!f.lote.isEmpty()) {
        onde << QStringLiteral("a.num_lote = :lote");
        p[QStringLiteral("lote")] = f.lote;
    } else {
        // The last day is whole: up to the midnight after it, that midnight excluded. The end a
        // next page starts from is left to the page's own bound below: given two bounds on one
        // side, SQLite seeks by one of them only, and would walk the whole period each page.
        if (!depois || novas) {
            onde << QStringLiteral("a.dat_evento >= :de");
            p[QStringLiteral("de")] = QDateTime(f.de, QTime(0, 0));
        }
        if (!depois || !novas) {
            onde << QStringLiteral("a.dat_evento < :ate");
            p[QStringLiteral("ate")] = QDateTime(f.ate.addDays(1), QTime(0, 0));
        }
    }
    if (f.usuario != 0) {
        onde << QStringLiteral("a.cod_usuario = :usuario");
        p[QStringLiteral("usuario")] = f.usuario;
    }
    if (f.acao) {
        onde << QStringLiteral("a.idt_acao = :acao");
        p[QStringLiteral("acao")] = Auditoria::codigo(*f.acao);
    }
    // The next page starts where the last one ended, sought in the index, never counted over.
    if (depois) {
        onde << QStringLiteral("(a.dat_evento, a.cod_auditoria) %1 (:quando, :codigo)")
                    .arg(novas ? QLatin1Char('<') : QLatin1Char('>'));
        p[QStringLiteral("quando")] = depois->quando;
        p[QStringLiteral("codigo")] = depois->codigo;
    }
    return onde.join(QStringLiteral(" and "));
}

} // namespace

QList<QVariantList> linhas(const Connection& c, const Filtro& f, Ordem ordem, const Entrada* depois,
                           int limite, bool cadeia) {
    QVariantMap p;
    const QString onde = condicoes(f, ordem, depois, p);
    const bool novas = ordem == Ordem::MaisNovas;
    const QString sentido = novas ? QStringLiteral(" desc") : QString();
    return c
        .select(QStringLiteral(
                    "select a.cod_auditoria, a.dat_evento, u.nom_login, a.nom_estacao, "
                    "a.idt_acao, a.num_lote, a.dsc_objeto, a.dsc_detalhe, %4 from auditoria a "
                    "join usuario u on u.cod_usuario = a.cod_usuario where %1 order by "
                    "a.dat_evento%2, a.cod_auditoria%2 limit %3")
                    .arg(onde, sentido)
                    .arg(limite)
                    .arg(cadeia ? QStringLiteral("a.dsc_resumo, a.dsc_cadeia")
                                : QStringLiteral("null, null")),
                p)
        .rows;
}

QString acao(const QVariant& codigo) {
    const QString texto = codigo.toString();
    const std::optional<Auditoria::Acao> a = Auditoria::deCodigo(texto);
    return a ? Auditoria::descricao(*a) : texto;
}

Entrada entrada(const QVariantList& r) {
    using namespace Coluna;
    return Entrada{r[Codigo].toLongLong(), DateCodec::fromDb(r[Quando]),
                   r[Login].toString(),    r[Estacao].toString(),
                   acao(r[Acao]),          r[Lote].toString(),
                   r[Objeto].toString(),   r[Detalhe].toString(),
                   r[Resumo].toString(),   r[Cadeia].toString()};
}

QList<Entrada> pagina(const Connection& c, const Filtro& f, Ordem ordem, const Entrada* depois,
                      int limite) {
    QList<Entrada> out;
    const QList<QVariantList> rows = linhas(c, f, ordem, depois, limite);
    out.reserve(rows.size());
    for (const QVariantList& r : rows)
        out << entrada(r);
    return out;
}

qint64 conta(const Connection& c, const Filtro& f, Ordem ordem, const Entrada* depois) {
    QVariantMap p;
    const QString onde = condicoes(f, ordem, depois, p);
    // Every entry has its user (a reference that cannot be null): no join to count them.
    const ResultSet rs =
        c.select(QStringLiteral("select count(*) from auditoria a where %1").arg(onde), p);
    return rs.rows.isEmpty() ? 0 : rs.rows.first().first().toLongLong();
}

QList<QPair<int, QString>> usuarios(const Connection& c) {
    QList<QPair<int, QString>> out;
    for (const QVariantList& r :
         c.select(QStringLiteral("select cod_usuario, nom_login from usuario order by nom_login"))
             .rows)
        out << qMakePair(r[0].toInt(), r[1].toString());
    return out;
}

} // namespace AuditoriaLeitura
