#include "core/AuditoriaLeitura.h"

#include "platform/data/DateCodec.h"

namespace AuditoriaLeitura {

QList<Entrada> pagina(const Connection& c, const Filtro& f, Ordem ordem, const Entrada* depois,
                      int limite) {
    QStringList onde;
    QVariantMap p;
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
    const QString sentido = novas ? QStringLiteral(" desc") : QString();
    const ResultSet rs = c.select(
        QStringLiteral(
            "select a.cod_auditoria, a.dat_evento, u.nom_login, a.nom_estacao, "
            "a.idt_acao, a.num_lote, a.dsc_objeto, a.dsc_detalhe, a.dsc_resumo, "
            "a.dsc_cadeia from auditoria a join usuario u on u.cod_usuario = a.cod_usuario "
            "where %1 order by a.dat_evento%2, a.cod_auditoria%2 limit %3")
            .arg(onde.join(QStringLiteral(" and ")), sentido)
            .arg(limite),
        p);
    QList<Entrada> out;
    out.reserve(rs.rows.size());
    for (const QVariantList& r : rs.rows) {
        const QString codigo = r[4].toString();
        const std::optional<Auditoria::Acao> acao = Auditoria::deCodigo(codigo);
        out << Entrada{r[0].toLongLong(),
                       DateCodec::fromDb(r[1]),
                       r[2].toString(),
                       r[3].toString(),
                       acao ? Auditoria::descricao(*acao) : codigo,
                       r[5].toString(),
                       r[6].toString(),
                       r[7].toString(),
                       r[8].toString(),
                       r[9].toString()};
    }
    return out;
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
