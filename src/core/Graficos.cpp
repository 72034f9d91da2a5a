/*
 * Counts and sums cheques for the charts, each function running one grouped query over a period of
 * whole days that periodo turns into a half-open range of midnights. Every function first lays out
 * one empty entry per month or day, then adds the query's rows into the entry their date points
 * to, so months or days with no cheques still appear with zeros.
 */
#include "core/Graficos.h"

#include "platform/data/Connection.h"
#include "platform/data/DateCodec.h"

#include <algorithm>

namespace Graficos {
namespace {

// A period of whole days as the listings bind it: from the first day's midnight up to, not
// including, the midnight after the last day.
QVariantMap periodo(const QDate& de, const QDate& ate) {
    // For de = ate = 2024-03-05, pIni is 03-05 00:00 and pFim 03-06 00:00, so every moment of that
    // day matches and none of the next.
    return {{QStringLiteral("pIni"), QDateTime(de, QTime(0, 0))},
            {QStringLiteral("pFim"), QDateTime(ate.addDays(1), QTime(0, 0))}};
}

QDate dia(const QVariant& v) {
    return DateCodec::fromDb(v).date();
}

} // namespace

QList<Mes> depositos(Connection& cnx, const QDate& ultimo, int meses) {
    // The first day of the month of `ultimo`, moved back meses-1 months: ultimo 2024-03-15 with 12
    // months gives 2023-04-01, and fim below is 2024-03-31.
    const QDate primeiro = QDate(ultimo.year(), ultimo.month(), 1).addMonths(1 - meses);
    QList<Mes> lista;
    for (int i = 0; i < meses; ++i)
        lista.append(Mes{.mes = primeiro.addMonths(i)});
    const QDate fim = primeiro.addMonths(meses).addDays(-1);
    // Grouped by the generation's stored value (a day's lots share it), months made here: the
    // same text on both engines.
    const ResultSet r = cnx.select(
        QStringLiteral(
            "SELECT l.dat_gerado, l.idt_dep_custodia, COUNT(*), SUM(c.vlr_cheque) "
            "FROM lote_cheque l INNER JOIN cheque c ON c.cod_lote = l.cod_lote "
            "WHERE l.ind_gerado AND l.dat_gerado >= :pIni AND l.dat_gerado < :pFim "
            "AND c.dat_deposito = l.dat_gerado GROUP BY l.dat_gerado, l.idt_dep_custodia"),
        periodo(primeiro, fim));
    for (const QVariantList& row : r.rows) {
        const QDate d = dia(row[0]);
        // Month offset from primeiro: a generation on 2024-02-10 with primeiro 2023-04-01 lands at
        // (2024-2023)*12 + 2 - 4 = 10.
        Mes& m = lista[(d.year() - primeiro.year()) * 12 + d.month() - primeiro.month()];
        // Only the code D counts as deposit; any other value of idt_dep_custodia, null included,
        // is added to custody.
        if (row[1].toString() == QLatin1String("D")) {
            m.qtdDeposito += row[2].toInt();
            m.deposito += Money::fromVariant(row[3]);
        } else {
            m.qtdCustodia += row[2].toInt();
            m.custodia += Money::fromVariant(row[3]);
        }
    }
    return lista;
}

QList<Motivo> devolucoes(Connection& cnx, const QDate& de, const QDate& ate) {
    const ResultSet r = cnx.select(
        QStringLiteral(
            "SELECT a.num_alinea, a.dsc_alinea, COUNT(*), SUM(c.vlr_cheque) "
            "FROM cheque c INNER JOIN lote_cheque l ON l.cod_lote = c.cod_lote "
            "LEFT JOIN alinea a ON a.cod_alinea = c.cod_alinea "
            "WHERE l.ind_gerado AND ((c.dat_devolucao >= :pIni AND c.dat_devolucao < :pFim) "
            "OR (c.dat_reapresentacao >= :pIni AND c.dat_reapresentacao < :pFim) "
            "OR (c.dat_2reapresentacao >= :pIni AND c.dat_2reapresentacao < :pFim)) "
            "GROUP BY a.num_alinea, a.dsc_alinea"),
        periodo(de, ate));
    QList<Motivo> lista;
    for (const QVariantList& row : r.rows)
        lista.append(
            {row[0].toString(), row[1].toString(), row[2].toInt(), Money::fromVariant(row[3])});
    // A cheque without a recorded reason comes last, whatever the engine's order of NULL.
    std::sort(lista.begin(), lista.end(), [](const Motivo& a, const Motivo& b) {
        // Entries with an empty code sort after all others; the rest compare by their two-digit
        // code text.
        return a.alinea.isEmpty() != b.alinea.isEmpty() ? b.alinea.isEmpty() : a.alinea < b.alinea;
    });
    return lista;
}

QList<Dia> capturas(Connection& cnx, const QDate& de, const QDate& ate) {
    QList<Dia> lista;
    for (QDate d = de; d <= ate; d = d.addDays(1))
        lista.append(Dia{.dia = d});
    const ResultSet r = cnx.select(
        QStringLiteral("SELECT l.dat_lote, l.ind_gerado, COUNT(*), SUM(c.vlr_cheque) "
                       "FROM lote_cheque l INNER JOIN cheque c ON c.cod_lote = l.cod_lote "
                       "WHERE l.dat_lote >= :pIni AND l.dat_lote < :pFim "
                       "GROUP BY l.cod_lote, l.dat_lote, l.ind_gerado"),
        periodo(de, ate));
    for (const QVariantList& row : r.rows) {
        // Offset in days from `de`. Rows come one per lot, so several lots of the same day add up
        // in one entry.
        Dia& d = lista[int(de.daysTo(dia(row[0])))];
        const int qtd = row[2].toInt();
        const Money valor = Money::fromVariant(row[3]);
        d.capturados += qtd;
        d.valor += valor;
        if (!row[1].toBool()) {
            d.naoGerados += qtd;
            d.valorNaoGerados += valor;
        }
    }
    return lista;
}

} // namespace Graficos
