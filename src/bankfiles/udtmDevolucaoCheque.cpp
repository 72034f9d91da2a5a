#include "bankfiles/udtmDevolucaoCheque.h"

#include "bankfiles/udtmGeraArqDepositoCustodia.h"
#include "core/Auditoria.h"
#include "platform/data/CodeLists.h"
#include "platform/data/Dialect.h"
#include "platform/data/TransactionGuard.h"

#include <QDate>
#include <QHash>

namespace {

const QString LoteLiberado =
    QStringLiteral("Este lote foi disponibilizado para nova geração em outra estação!\n\r"
                   "Nenhum cheque foi marcado como devolvido.\n\rA relação de lotes será "
                   "atualizada.");

} // namespace

TdtmDevolucaoCheque::TdtmDevolucaoCheque(Connection* cnx, QObject* parent)
    : QObject(parent), m_qryLoteCheque(cnx), m_qryCheque(cnx), m_qryAlinea(cnx), m_cnx(cnx) {
    setObjectName(QStringLiteral("dtmDevolucaoCheque"));
    defineCamposLote(m_qryLoteCheque, false, true);
    m_qryCheque.setSql(sqlCheques(QString()));
    defineCamposCheque(m_qryCheque, QStringLiteral("Compe"), QStringLiteral("Valor"),
                       QStringLiteral("Dev.?"));
    m_qryAlinea.setSql(QStringLiteral("select cod_alinea, num_alinea, dsc_alinea, ind_reapresenta "
                                      "from alinea order by num_alinea"));
    m_dtsLoteCheque.setDataSet(&m_qryLoteCheque);
    m_dtsCheque.setDataSet(&m_qryCheque);

    // The cheque list follows the current lot.
    m_qryLoteCheque.afterOpen = [this] { m_qryCheque.open(); };
    m_qryLoteCheque.afterClose = [this] { m_qryCheque.close(); };
    m_qryLoteCheque.afterScroll = [this] { m_qryCheque.reopen(); };
    m_qryCheque.beforeOpen = [this] {
        m_qryCheque.setParam(
            QStringLiteral("pCodLote"),
            m_qryLoteCheque.isEmpty() ? 0 : m_qryLoteCheque.asInteger(QStringLiteral("cod_lote")));
    };
}

int TdtmDevolucaoCheque::devolve(const QList<int>& codigos, int codAlinea) {
    // A cheque re-presented twice is never marked, also when another copy re-presents it
    // while this runs: the condition is part of the statement. The lot of the cheques is held
    // against a release for a new generation in the meantime, and one released since the list
    // was read (its cheques may even be deleted by now) is refused: only a generated lot has
    // returned cheques.
    TransactionGuard tx(*m_cnx);
    const ResultSet lote = m_cnx->select(
        QStringLiteral("select lc.ind_gerado, lc.num_lote from lote_cheque lc where lc.cod_lote "
                       "in (select cod_lote from cheque where cod_cheque = ?)") +
            Dialect::forShare(m_cnx->engine()),
        {codigos.value(0)});
    if (lote.rows.isEmpty() || !lote.rows.first().at(0).toBool())
        throw AlteradoPorOutraEstacao(LoteLiberado);
    const QString numLote = lote.rows.first().at(1).toString();
    // The reason's text is read with the marking, in its round trip.
    const std::shared_ptr<const ResultSet> alinea = m_cnx->selectAhead(
        QStringLiteral("select num_alinea, dsc_alinea from alinea where cod_alinea = ?"),
        {codAlinea});
    // The statement gives back the cheques it marked, each logged with the reason in the
    // order they were chosen.
    QHash<int, QVariantList> marcados;
    CodeLists::forEachGroup(codigos, [&](const QString& lista, const QVariantList& parte) {
        for (const QVariantList& r :
             m_cnx
                 ->writeReturning(
                     QStringLiteral("update cheque set ind_devolvido = ?, dat_devolucao = ?, "
                                    "cod_alinea = ? where dat_2reapresentacao is null and "
                                    "cod_cheque in (%1) returning cod_cheque, vlr_cheque, ")
                             .arg(lista) +
                         ColunasLinhaCheque().join(u", "),
                     QVariantList{true, QDate::currentDate(), codAlinea} + parte)
                 .rows)
            marcados.insert(r.at(0).toInt(), r);
    });
    const QString motivo = alinea->rows.isEmpty() ? QString()
                                                  : QStringLiteral("; alínea %1 - %2")
                                                        .arg(alinea->rows[0][0].toString(),
                                                             alinea->rows[0][1].toString());
    // All the entries in one statement, in the order the cheques were chosen.
    QList<Auditoria::Registro> registros;
    registros.reserve(marcados.size());
    for (int codigo : codigos) {
        const auto it = marcados.constFind(codigo);
        if (it == marcados.constEnd())
            continue;
        LinhaCheque l;
        for (size_t i = 0; i < GruposLinhaCheque.size(); ++i)
            l.*GruposLinhaCheque[i].campo = it->at(int(i) + 2).toString();
        registros.append({Auditoria::Acao::ChequeDevolvido,
                          QStringLiteral("Cheque ") + l.numCheque,
                          numLote,
                          QStringLiteral("Linha CMC-7 %1, valor R$ %2")
                                  .arg(l.formatted(), Money::fromVariant(it->at(1)).format()) +
                              motivo,
                          {}});
    }
    Auditoria::registra(*m_cnx, registros);
    tx.commit();
    return int(marcados.size());
}

std::optional<TdtmDevolucaoCheque::ChequeLido>
TdtmDevolucaoCheque::localiza(const LinhaCheque& l) const {
    QVariantList grupos;
    for (const QString& g : l.grupos())
        grupos << g;
    const QString linha =
        ColunasLinhaCheque(QStringLiteral("c.")).join(QStringLiteral(" = ? and ")) +
        QStringLiteral(" = ?");
    // With the lot's row of the list. SQLite reads a join on the right of a left join whole
    // (it does not merge it into the statement): there the list is held to the one lot by the
    // line too; PostgreSQL merges it, and plans the plain one quicker.
    const bool sqlite = m_cnx->engine() == Engine::SQLite;
    const ResultSet rs = m_cnx->select(
        QStringLiteral("select c.cod_cheque, c.cod_lote, lc.num_lote, lc.ind_gerado, "
                       "c.dat_2reapresentacao, l.* from cheque c join lote_cheque lc on "
                       "lc.cod_lote = c.cod_lote left join (%1) l on l.cod_lote = c.cod_lote "
                       "where %2")
            .arg(m_qryLoteCheque.pagedSql(
                     sqlite ? QStringLiteral("lc.cod_lote = (select c.cod_lote from cheque c "
                                             "where %1)")
                                  .arg(linha)
                            : QString()),
                 linha),
        sqlite ? grupos + grupos : grupos);
    if (rs.rows.isEmpty())
        return std::nullopt;
    const QVariantList& r = rs.rows.first();
    ChequeLido c;
    c.codCheque = r[0].toInt();
    c.codLote = r[1].toInt();
    c.numLote = r[2].toString();
    c.loteGerado = r[3].toBool();
    c.reapresentadoDuasVezes = !r[4].isNull();
    if (!r[5].isNull())
        c.linhaDoLote = r.mid(5);
    return c;
}
