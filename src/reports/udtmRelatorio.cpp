/*
 * Builds the report screen's queries over one connection, each a Dataset owned by this object,
 * with the engine's own name ordering and integer cast written into the SQL text. abreCheques and
 * abreFuncionarios close their query, set every parameter from the caller's choice and open it
 * again, so the rows of the last call are the ones the listings print. The member lookup also gets
 * a DataSource for the screen's box.
 */
#include "reports/udtmRelatorio.h"

#include "platform/data/Dialect.h"

namespace {
// Creates a named Dataset under `owner`, so it lives as long as owner does, and sets its SQL from
// the given lines.
Dataset* query(Connection* cnx, QObject* owner, const char* name, const QStringList& sql) {
    auto* q = new Dataset(cnx, QLatin1String(name), owner);
    q->setSql(sql);
    return q;
}
} // namespace

TdtmRelatorio::TdtmRelatorio(Connection* cnx, QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmRelatorio"));
    // The engine decides how names are ordered and how the lot number is cast in the texts below,
    // so it is read once before they are built.
    const Engine e = cnx->engine();
    using Dialect::byName;

    m_qryLkpAssociado =
        query(cnx, this, "qryLkpAssociado",
              {QStringLiteral("select ac.cod_associado, ac.nom_associado"),
               QStringLiteral("from associado ac"),
               QStringLiteral("order by ") + byName(e, QStringLiteral("ac.nom_associado"))});
    m_qryLkpAssociado->defineField(QStringLiteral("cod_associado"), FieldKind::Integer);

    m_qryLkpDepartamento =
        query(cnx, this, "qryLkpDepartamento",
              {QStringLiteral("select cod_departamento, nom_departamento"),
               QStringLiteral("from departamento"),
               QStringLiteral("where cod_associado = :pCodAssociado"),
               QStringLiteral("order by ") + byName(e, QStringLiteral("nom_departamento"))});
    m_qryLkpDepartamento->defineField(QStringLiteral("cod_departamento"), FieldKind::Integer);

    // One text for the three cheque listings: the three report flags all carry the letter of
    // the kind ("C", "E" or "D"), so only that kind's alternative can hold. Each period runs
    // from its first day at midnight up to, not including, midnight after its last day.
    const QString numLote = Dialect::castInteger(e, QStringLiteral("lote_cheque.num_lote"));
    // :pIndLote = 'N' makes the lot test true for every row, so :pNumLote only counts when a lot
    // was asked for. A deposited cheque must also have been deposited on the day its lot was
    // generated. A returned cheque matches when any one of its return, first or second
    // re-presentation dates falls in its own period. The lot's kind and flags become
    // 'Depósito'/'Custódia' and 'Sim'/'Não' text in the query itself, and the return reason comes
    // from a subquery on alinea.
    m_qryRelatorioCheque = query(
        cnx, this, "qryRelatorioCheque",
        {QStringLiteral(
             "SELECT associado.cod_associado, associado.nom_associado, associado.num_ag_bancoob,"),
         QStringLiteral("lote_cheque.num_lote,"),
         QStringLiteral("CASE WHEN lote_cheque.idt_dep_custodia = 'D' THEN 'Depósito' ELSE "
                        "'Custódia' END AS ind_dep_custodia,"),
         QStringLiteral("CASE WHEN lote_cheque.ind_gerado THEN 'Sim' ELSE 'Não' END AS "
                        "ind_gerado, lote_cheque.dat_lote,"),
         QStringLiteral("cheque.num_banco, cheque.num_agencia, cheque.num_dv2, cheque.num_compe,"),
         QStringLiteral("cheque.num_cheque, cheque.num_tipificacao, cheque.num_dv1, "
                        "cheque.num_conta,"),
         QStringLiteral("cheque.num_dv3, cheque.vlr_cheque, cheque.dat_deposito,"),
         QStringLiteral("CASE WHEN cheque.ind_devolvido THEN 'Sim' ELSE 'Não' END AS "
                        "ind_devolvido,"),
         QStringLiteral("cheque.dat_reapresentacao, cheque.dat_2reapresentacao, "
                        "lote_cheque.dat_gerado,"),
         QStringLiteral("(SELECT alinea.num_alinea FROM alinea WHERE alinea.cod_alinea = "
                        "cheque.cod_alinea) AS num_alinea"),
         QStringLiteral("FROM (associado INNER JOIN lote_cheque"),
         QStringLiteral("ON lote_cheque.cod_associado = associado.cod_associado"),
         QStringLiteral(") INNER JOIN cheque"),
         QStringLiteral("ON lote_cheque.cod_lote = cheque.cod_lote"),
         QStringLiteral("WHERE associado.cod_associado = :pCodAssociado and"),
         QStringLiteral("((%1 = :pNumLote) or (:pIndLote = 'N')) and").arg(numLote),
         QStringLiteral("((:pIdtRelatorioG = 'C' and NOT lote_cheque.ind_gerado and"),
         QStringLiteral("lote_cheque.dat_lote >= :pDatIniLote and"),
         QStringLiteral("lote_cheque.dat_lote < :pDatFimLote"), QStringLiteral(") or"),
         QStringLiteral("(:pIdtRelatorioE = 'E' and lote_cheque.ind_gerado and"),
         QStringLiteral("lote_cheque.dat_gerado >= :pDatIniEnvio and"),
         QStringLiteral("lote_cheque.dat_gerado < :pDatFimEnvio and"),
         QStringLiteral("lote_cheque.dat_gerado = cheque.dat_deposito"), QStringLiteral(") or"),
         QStringLiteral("(:pIdtRelatorioD = 'D' and lote_cheque.ind_gerado and"),
         QStringLiteral("((cheque.dat_devolucao >= :pDatIniDev and cheque.dat_devolucao < "
                        ":pDatFimDev) or"),
         QStringLiteral("(cheque.dat_reapresentacao >= :pDatIniReap and "
                        "cheque.dat_reapresentacao < :pDatFimReap) or"),
         QStringLiteral("(cheque.dat_2reapresentacao >= :pDatIni2Reap and "
                        "cheque.dat_2reapresentacao < :pDatFim2Reap)"),
         QStringLiteral(")"), QStringLiteral(")"), QStringLiteral(")"),
         // Lot numbers in the order of their value: lot 9 comes before lot 10.
         QStringLiteral("ORDER BY %1, lote_cheque.dat_lote, %2, cheque.cod_cheque")
             .arg(byName(e, QStringLiteral("associado.nom_associado")), numLote)});
    // Only the value and the dates are given kinds here, and the listings format exactly these as
    // money and dates.
    m_qryRelatorioCheque->defineField(QStringLiteral("cod_associado"), FieldKind::Integer);
    m_qryRelatorioCheque->defineField(QStringLiteral("vlr_cheque"), FieldKind::Money);
    for (const char* f :
         {"dat_lote", "dat_deposito", "dat_reapresentacao", "dat_2reapresentacao", "dat_gerado"})
        m_qryRelatorioCheque->defineField(QLatin1String(f), FieldKind::Date);

    // The inner joins keep only employees that have a department of their own member and a
    // movement code. Rows come ordered by member, department and employee name. :pIdtTodos = 'S'
    // lets every department through.
    m_qryRelatorioFuncionario = query(
        cnx, this, "qryRelatorioFuncionario",
        {QStringLiteral(
             "SELECT associado.cod_associado, associado.nom_associado, associado.num_ag_bancoob,"),
         QStringLiteral("departamento.nom_departamento, movimento.dsc_movimento,"),
         QStringLiteral("funcionario.nom_funcionario, funcionario.num_cpf, "
                        "funcionario.dat_admissao,"),
         QStringLiteral("funcionario.vlr_salario, funcionario.num_cc_bancoob"),
         QStringLiteral("FROM ((associado INNER JOIN departamento"),
         QStringLiteral("ON associado.cod_associado = departamento.cod_associado)"),
         QStringLiteral("INNER JOIN funcionario"),
         QStringLiteral("ON (departamento.cod_departamento = funcionario.cod_departamento) AND"),
         QStringLiteral("(associado.cod_associado = funcionario.cod_associado))"),
         QStringLiteral("INNER JOIN movimento"),
         QStringLiteral("on funcionario.cod_movimento = movimento.cod_movimento"),
         QStringLiteral("WHERE associado.cod_associado = :pCodAssociado and"),
         QStringLiteral("(funcionario.cod_departamento = :pCodDepartamento or"),
         QStringLiteral(":pIdtTodos = 'S'"), QStringLiteral(")"),
         QStringLiteral("ORDER BY %1, %2, %3")
             .arg(byName(e, QStringLiteral("associado.nom_associado")),
                  byName(e, QStringLiteral("departamento.nom_departamento")),
                  byName(e, QStringLiteral("funcionario.nom_funcionario")))});
    m_qryRelatorioFuncionario->defineField(QStringLiteral("cod_associado"), FieldKind::Integer);
    m_qryRelatorioFuncionario->defineField(QStringLiteral("vlr_salario"), FieldKind::Money);
    m_qryRelatorioFuncionario->defineField(QStringLiteral("dat_admissao"), FieldKind::Date);

    // The member box reads the lookup through this source.
    m_dtsLkpAssociado = new DataSource(m_qryLkpAssociado, QStringLiteral("dtsLkpAssociado"), this);
}

Dataset* TdtmRelatorio::abreCheques(TipoCheques tipo, const QVariant& associado, const QDate& de,
                                    const QDate& ate, int lote) {
    Dataset* q = m_qryRelatorioCheque;
    // The query is closed first, so the new parameters take effect when open runs it again.
    q->close();
    q->setParam(QStringLiteral("pCodAssociado"), associado);
    // The period takes its whole last day: up to midnight after it, that midnight excluded.
    const QDateTime from(de, QTime(0, 0));
    // With `de` and `ate` the same day, the window runs from that day's midnight up to the next
    // midnight, 24 hours, so a time late on `ate` still falls inside.
    const QDateTime until(ate.addDays(1), QTime(0, 0));
    // All five period pairs get the same window, and the kind's letter decides which of them the
    // query actually tests.
    for (const char* name : {"Lote", "Envio", "Dev", "Reap", "2Reap"}) {
        q->setParam(QStringLiteral("pDatIni") + QLatin1String(name), from);
        q->setParam(QStringLiteral("pDatFim") + QLatin1String(name), until);
    }
    // With no lot, the number is a placeholder of 1 that the query ignores, because pIndLote is
    // "N".
    q->setParam(QStringLiteral("pNumLote"), lote == 0 ? 1 : lote);
    q->setParam(QStringLiteral("pIndLote"), lote == 0 ? QStringLiteral("N") : QStringLiteral("S"));
    // Indexed in the enum's order: Capturados gives "C", Depositados "E", Devolvidos "D".
    static const char* const Letters[] = {"C", "E", "D"};
    const QString letter = QLatin1String(Letters[int(tipo)]);
    // The same letter goes into all three flags, so only the alternative whose own letter matches
    // can be true.
    for (const char* flag : {"pIdtRelatorioG", "pIdtRelatorioE", "pIdtRelatorioD"})
        q->setParam(QLatin1String(flag), letter);
    q->open();
    return q;
}

Dataset* TdtmRelatorio::abreFuncionarios(const QVariant& associado, const QVariant& departamento) {
    Dataset* q = m_qryRelatorioFuncionario;
    q->close();
    q->setParam(QStringLiteral("pCodAssociado"), associado);
    // A null department sends the placeholder 1 with pIdtTodos "S", which lets every department
    // through. Any other value is matched exactly, with pIdtTodos "N".
    q->setParam(QStringLiteral("pCodDepartamento"),
                departamento.isNull() ? QVariant(1) : departamento);
    q->setParam(QStringLiteral("pIdtTodos"),
                departamento.isNull() ? QStringLiteral("S") : QStringLiteral("N"));
    q->open();
    return q;
}
