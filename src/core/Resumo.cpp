/*
 * Reads the figures of the "Resumo do dia" panel with four separate select statements, each turned
 * into a list of the header's structs. It also reads and stores the per-user flag that opens the
 * panel after the login. le runs the four in turn for one day: pending lots, returns not yet
 * decided, audit entries since that week's Monday, and salaries of the month. The readers share no
 * state; only the Connection passes between them.
 */
#include "core/Resumo.h"

#include "platform/data/Connection.h"
#include "platform/data/DateCodec.h"
#include "platform/data/Dialect.h"

namespace Resumo {

namespace {

// Lots not yet sent, one row each, oldest first within their member (in the order of names);
// the member's figures are added up here: a few hundred rows at most, read through
// ix_lote_cheque_pendente.
QList<LotesPendentes> lotes(const Connection& c) {
    // The two subqueries count and sum each lot's cheques. The ordering makes the first appearance
    // of each member, and so the order of the returned list, follow the order of names.
    const ResultSet rs = c.select(
        QStringLiteral("select a.nom_associado, lc.cod_lote, lc.num_lote, lc.dat_lote, "
                       "(select count(*) from cheque ch where ch.cod_lote = lc.cod_lote), "
                       "(select sum(ch.vlr_cheque) from cheque ch where ch.cod_lote = "
                       "lc.cod_lote), lc.cod_associado from lote_cheque lc left join associado a "
                       "on a.cod_associado = lc.cod_associado where lc.ind_gerado = false "
                       "order by ") +
        Dialect::byName(c.engine(), QStringLiteral("a.nom_associado")) +
        QStringLiteral(", lc.cod_associado, lc.dat_lote, lc.cod_lote"));
    QList<LotesPendentes> out;
    // Maps a member's code to its entry in out. A null cod_associado reads as 0, so lots without a
    // member share one entry.
    QHash<int, qsizetype> porAssociado; // 0: no member
    for (const QVariantList& r : rs.rows) {
        auto it = porAssociado.constFind(r[6].toInt());
        if (it == porAssociado.constEnd()) {
            // The member's first row seeds the entry as its oldest lot. Later rows replace that
            // lot only when the seed has no valid date.
            it = porAssociado.insert(r[6].toInt(), out.size());
            LotesPendentes novo;
            novo.associado = r[0].toString();
            novo.maisAntigo = DateCodec::fromDb(r[3]).date();
            novo.codLoteMaisAntigo = r[1].toInt();
            novo.numLoteMaisAntigo = r[2].toString();
            out << novo;
        }
        // Taken after any append to out, so the reference is valid for this row.
        LotesPendentes& p = out[*it];
        const QDate data = DateCodec::fromDb(r[3]).date();
        // A lot without a date sorts first on one engine and last on the other.
        if (!p.maisAntigo.isValid() && data.isValid()) {
            p.maisAntigo = data;
            p.codLoteMaisAntigo = r[1].toInt();
            p.numLoteMaisAntigo = r[2].toString();
        }
        ++p.lotes;
        // A lot with no cheques still adds 1 to lotes and 0 to cheques.
        p.cheques += r[4].toInt();
        p.total += Money::fromVariant(r[5]);
    }
    return out;
}

// Cheques returned and not presented again, by lot and reason (ix_cheque_devolvido).
QList<Devolvidos> devolvidos(const Connection& c) {
    const ResultSet rs = c.select(QStringLiteral(
        "select al.num_alinea, al.dsc_alinea, al.ind_reapresenta, a.nom_associado, ch.cod_lote, "
        "lc.num_lote, count(*), sum(ch.vlr_cheque), min(ch.dat_devolucao) from cheque ch join "
        "lote_cheque lc on lc.cod_lote = ch.cod_lote left join associado a on a.cod_associado = "
        "lc.cod_associado left join alinea al on al.cod_alinea = ch.cod_alinea where "
        "ch.ind_devolvido = true group by al.num_alinea, al.dsc_alinea, al.ind_reapresenta, "
        "a.nom_associado, ch.cod_lote, lc.num_lote"));
    QList<Devolvidos> out;
    for (const QVariantList& r : rs.rows) {
        Devolvidos d;
        d.numAlinea = r[0].toString();
        d.dscAlinea = r[1].toString();
        // A return with no reason gets a null ind_reapresenta from the left join, and counts as
        // allowed to be presented again.
        d.reapresenta = r[2].isNull() || r[2].toBool();
        d.associado = r[3].toString();
        d.codLote = r[4].toInt();
        d.numLote = r[5].toString();
        d.cheques = r[6].toInt();
        d.total = Money::fromVariant(r[7]);
        d.devolucao = DateCodec::fromDb(r[8]).date();
        out << d;
    }
    // By reason (those without one last), the oldest return first.
    std::sort(out.begin(), out.end(), [](const Devolvidos& a, const Devolvidos& b) {
        // Rows with an empty numAlinea (no reason, null read as empty) go after all others. The
        // rest compare as text, then by the oldest return date.
        if (a.numAlinea.isEmpty() != b.numAlinea.isEmpty())
            return b.numAlinea.isEmpty();
        if (a.numAlinea != b.numAlinea)
            return a.numAlinea < b.numAlinea;
        return a.devolucao < b.devolucao;
    });
    return out;
}

QList<Arquivo> arquivos(const Connection& c, const QDate& desde) {
    // FiltroArquivos is pasted word for word so that the partial index ix_auditoria_arquivo
    // applies. desde at midnight includes the whole of the first day.
    const ResultSet rs =
        c.select(QStringLiteral("select au.idt_acao, au.num_lote, au.dsc_objeto, au.dsc_detalhe, "
                                "au.dsc_resumo, u.nom_login, au.dat_evento from auditoria au "
                                "join usuario u on u.cod_usuario = au.cod_usuario where au.%1 "
                                "and au.dat_evento >= ? order by au.dat_evento desc, "
                                "au.cod_auditoria desc")
                     .arg(QLatin1String(FiltroArquivos)),
                 {QDateTime(desde, QTime(0, 0))});
    QList<Arquivo> out;
    for (const QVariantList& r : rs.rows)
        out << Arquivo{r[0].toString(), r[1].toString(), r[2].toString(),        r[3].toString(),
                       r[4].toString(), r[5].toString(), DateCodec::fromDb(r[6])};
    return out;
}

// Members with employees, counting those paid for the month and the active ones not paid.
QList<Salarios> salarios(const Connection& c, const QString& mesReferencia) {
    const ResultSet rs = c.select(
        QStringLiteral("select a.nom_associado, sum(case when p.cod_funcionario is null then 0 "
                       "else 1 end), sum(case when p.cod_funcionario is null and f.dat_demissao "
                       "is null and f.vlr_salario > 0 then 1 else 0 end) from funcionario f join "
                       "associado a on a.cod_associado = f.cod_associado left join (select "
                       "distinct cod_funcionario from pagamento_funcionario where mes_referencia "
                       "= ?) p on p.cod_funcionario = f.cod_funcionario group by a.cod_associado, "
                       "a.nom_associado order by ") +
            Dialect::byName(c.engine(), QStringLiteral("a.nom_associado")),
        {mesReferencia});
    QList<Salarios> out;
    for (const QVariantList& r : rs.rows)
        if (r[1].toInt() > 0 || r[2].toInt() > 0)
            out << Salarios{r[0].toString(), r[1].toInt(), r[2].toInt()};
    return out;
}

} // namespace

QDate inicioSemana(const QDate& d) {
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday). A Thursday (4) moves back 3 days and a Sunday
    // (7) moves back 6, landing on that week's Monday.
    return d.addDays(1 - d.dayOfWeek());
}

Dia le(const Connection& c, const QDate& hoje) {
    return {lotes(c), devolvidos(c), arquivos(c, inicioSemana(hoje)),
            salarios(c, hoje.toString(QStringLiteral("yyyyMM")))};
}

bool mostraAoEntrar(const Connection& c, int codUsuario) {
    return c
        .selectValue(QStringLiteral("select ind_mostra_resumo from usuario where cod_usuario = ?"),
                     {codUsuario})
        .toBool();
}

void defineMostraAoEntrar(const Connection& c, int codUsuario, bool mostra) {
    c.execute(QStringLiteral("update usuario set ind_mostra_resumo = ? where cod_usuario = ?"),
              {mostra, codUsuario});
}

} // namespace Resumo
