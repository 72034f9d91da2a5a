/*
 * Backs the salary payment file screen: three linked queries hold the members, the chosen member's
 * movement codes, and the employees of a member and movement code that are active and have a
 * salary. When the employee list opens it takes its parameters from the member's current row and
 * the chosen movement code, and records the highest payment key, which later marks payments
 * another copy recorded since the list was read. Selection checks map grid bookmarks to list rows;
 * geraArquivo, inside a file-writing transaction, records the payments again from the database's
 * current data, builds and verifies the file, and logs it in the audit. The list must therefore be
 * opened before any check or generation.
 */
#include "payroll/udtmGeraArqPagFuncionario.h"

#include "bankformats/VerificaArquivo.h"
#include "core/Auditoria.h"
#include "core/DiasUteis.h"
#include "core/Schema.h"
#include "platform/data/CodeLists.h"
#include "platform/data/DateCodec.h"
#include "platform/data/Dialect.h"
#include "platform/files/RecordFile.h"

#include <QFileInfo>
#include <QHash>

namespace {

// Shown as the text of RelacaoDesatualizada when the database no longer matches the list the
// operator sees.
const QString ListaPaga =
    QStringLiteral("Outra estação registrou pagamentos para funcionários desta relação depois que "
                   "ela foi aberta.\n\rEscolha novamente o código de movimento para ver a "
                   "relação atual.");
const QString ListaMudou =
    QStringLiteral("A relação de funcionários mudou depois que foi aberta (funcionário demitido, "
                   "transferido ou com salário alterado para zero).\n\rEscolha novamente o "
                   "código de movimento para ver a relação atual.");
// The %1 is filled with the reference month as mm/yyyy.
const QString MesJaPago =
    QStringLiteral("Funcionários desta relação já têm pagamento do mês de referência %1.\n\r"
                   "Nenhum pagamento foi registrado.");

// The reference month as the operator reads it: "yyyymm" -> "mm/yyyy".
QString mesLegivel(const QString& mesReferencia) {
    // "202403" gives "03/2024"; the value is taken as six characters, year first.
    return mesReferencia.mid(4) + QLatin1Char('/') + mesReferencia.left(4);
}

} // namespace

TdtmGeraArqPagFuncionario::TdtmGeraArqPagFuncionario(Connection* cnx, QObject* parent)
    : QObject(parent), m_qryAssociado(cnx), m_qryLkpMovimento(cnx), m_qryFuncionario(cnx),
      m_cnx(cnx) {
    // The member list is ordered by name as the connection's engine needs it.
    m_qryAssociado.setSql(
        QStringList{QStringLiteral("select *"), QStringLiteral("from associado ac"),
                    QStringLiteral("order by ") +
                        Dialect::byName(cnx->engine(), QStringLiteral("nom_associado"))});
    m_qryAssociado.defineField(QStringLiteral("cod_associado"), FieldKind::Integer);
    const QString associado = QStringLiteral("associado");
    Schema::textField(m_qryAssociado, associado, QStringLiteral("nom_associado"),
                      QStringLiteral("Associado"));
    Schema::textField(m_qryAssociado, associado, QStringLiteral("idt_tpo_associado"),
                      QStringLiteral("Tipo"));
    Schema::textField(m_qryAssociado, associado, QStringLiteral("num_cgc_cpf"),
                      QStringLiteral("Cnpj/Cpf"));
    Schema::textField(m_qryAssociado, associado, QStringLiteral("num_bancoob"),
                      QStringLiteral("Nº Banco"));
    Schema::textField(m_qryAssociado, associado, QStringLiteral("num_ag_bancoob"),
                      QStringLiteral("Agência"));
    Schema::textField(m_qryAssociado, associado, QStringLiteral("num_conv_bancoob"),
                      QStringLiteral("Nº conv."));
    Schema::textField(m_qryAssociado, associado, QStringLiteral("idt_dst_mov_bancoob"),
                      QStringLiteral("Dest. mov."));

    m_qryLkpMovimento.setSql(QStringList{
        QStringLiteral("select cod_movimento, num_cod_movimento, dsc_movimento"),
        QStringLiteral("from movimento"), QStringLiteral("where cod_associado = :pCodAssociado"),
        QStringLiteral("order by num_cod_movimento")});
    m_qryLkpMovimento.defineField(QStringLiteral("cod_movimento"), FieldKind::Integer);
    // The parameters stay 0 until the beforeOpen hooks below set them from the current member and
    // movement code.
    m_qryLkpMovimento.setParam(QStringLiteral("pCodAssociado"), 0);

    m_qryFuncionario.setSql(
        QStringList{QStringLiteral("select fc.cod_funcionario, fc.nom_funcionario, fc.num_cpf, "
                                   "fc.num_cc_bancoob,"),
                    QStringLiteral("       fc.vlr_salario, dp.nom_departamento"),
                    QStringLiteral("from funcionario fc, departamento dp"),
                    QStringLiteral("where fc.cod_associado = :pCodAssociado and"),
                    QStringLiteral("      fc.cod_movimento = :pCodMovimento and"),
                    QStringLiteral("      dat_demissao is null and"),
                    QStringLiteral("      vlr_salario > 0 and"),
                    QStringLiteral("      fc.cod_departamento = dp.cod_departamento"),
                    QStringLiteral("order by ") +
                        Dialect::byName(cnx->engine(), QStringLiteral("nom_funcionario"))});
    m_qryFuncionario.defineField(QStringLiteral("cod_funcionario"), FieldKind::Integer);
    const QString funcionario = QStringLiteral("funcionario");
    Schema::textField(m_qryFuncionario, QStringLiteral("departamento"),
                      QStringLiteral("nom_departamento"), QStringLiteral("Departamento"));
    Schema::textField(m_qryFuncionario, funcionario, QStringLiteral("nom_funcionario"),
                      QStringLiteral("Funcionário"));
    Schema::textField(m_qryFuncionario, funcionario, QStringLiteral("num_cpf"),
                      QStringLiteral("Cpf"));
    Schema::textField(m_qryFuncionario, funcionario, QStringLiteral("num_cc_bancoob"),
                      QStringLiteral("Nº conta"));
    m_qryFuncionario.defineField(QStringLiteral("vlr_salario"), FieldKind::Money,
                                 QStringLiteral("Salário"));
    m_qryFuncionario.setParam(QStringLiteral("pCodAssociado"), 0);
    m_qryFuncionario.setParam(QStringLiteral("pCodMovimento"), 0);

    m_dtsAssociado.setDataSet(&m_qryAssociado);
    m_dtsLkpMovimento.setDataSet(&m_qryLkpMovimento);
    m_dtsFuncionario.setDataSet(&m_qryFuncionario);

    // The hooks set the parameters just before each opening, so reopening a dependent query always
    // reads for the member current at that moment.
    m_qryLkpMovimento.beforeOpen = [this] { qryLkpMovimentoBeforeOpen(); };
    m_qryFuncionario.beforeOpen = [this] { qryFuncionarioBeforeOpen(); };
    // A salary file a copy on this machine left half-done is settled when the screen opens.
    m_qryAssociado.beforeOpen = [this] { RecordFile::recover(*m_cnx); };
}

void TdtmGeraArqPagFuncionario::qryLkpMovimentoBeforeOpen() {
    // With the member list closed the parameter keeps its last value; with it open but empty it
    // becomes 0.
    if (m_qryAssociado.isOpen())
        m_qryLkpMovimento.setParam(QStringLiteral("pCodAssociado"),
                                   m_qryAssociado.isEmpty()
                                       ? 0
                                       : m_qryAssociado.asInteger(QStringLiteral("cod_associado")));
}

void TdtmGeraArqPagFuncionario::qryFuncionarioBeforeOpen() {
    if (m_qryAssociado.isOpen())
        m_qryFuncionario.setParam(QStringLiteral("pCodAssociado"),
                                  m_qryAssociado.isEmpty()
                                      ? 0
                                      : m_qryAssociado.asInteger(QStringLiteral("cod_associado")));
    // The last payment recorded before the list is read: a payment of a listed employee after
    // it was recorded by another copy (payments are recorded one copy at a time, so their keys
    // grow in the order they are committed).
    m_ultimoPagamento =
        m_cnx->selectValue(QStringLiteral("select max(cod_pagamento) from pagamento_funcionario"))
            .toLongLong();
    // The code the box shows, so that the list always belongs to what the operator sees.
    m_qryFuncionario.setParam(QStringLiteral("pCodMovimento"),
                              m_codMovimento.isNull() ? 0 : m_codMovimento.toInt());
}

ArquivoPagamento::Associado TdtmGeraArqPagFuncionario::associadoDaLista() const {
    // The member whose employees the list holds, as the database has it now.
    const ResultSet rs = m_cnx->select(
        QStringLiteral("select nom_associado, num_bancoob, num_ag_bancoob, num_conv_bancoob, "
                       "idt_dst_mov_bancoob from associado where cod_associado = ?"),
        {m_qryFuncionario.param(QStringLiteral("pCodAssociado"))});
    // A member deleted since the list was read makes the list out of date.
    if (rs.rows.isEmpty())
        throw RelacaoDesatualizada(ListaMudou);
    const QVariantList& r = rs.rows.first();
    return {r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString(),
            r.at(4).toString()};
}

QList<int> TdtmGeraArqPagFuncionario::linhasDe(const QList<Bookmark>& selecionados) const {
    // Read in place, without moving the list's current row: one pass over the rows, not one
    // search and one move of the grid per employee.
    QHash<quint64, int> linhaDe;
    linhaDe.reserve(m_qryFuncionario.recordCount());
    // Bookmarks are keyed by id to their row index; a selected bookmark not in the list maps to
    // -1. Rows with ids 10, 11, 12 and a selection of 12 and 10 give [2, 0].
    for (int row = 0; row < m_qryFuncionario.recordCount(); ++row)
        linhaDe.insert(m_qryFuncionario.bookmarkAt(row).id, row);
    QList<int> linhas;
    linhas.reserve(selecionados.size());
    for (const Bookmark& b : selecionados)
        linhas << linhaDe.value(b.id, -1);
    return linhas;
}

void TdtmGeraArqPagFuncionario::verificaCampos(const QList<Bookmark>& selecionados) {
    QList<ArquivoPagamento::Funcionario> lista;
    lista.reserve(selecionados.size());
    // Fields are read from the list's rows, in selection order, so the check sees exactly the
    // values the grid shows.
    for (int row : linhasDe(selecionados)) {
        const auto texto = [&](const char* campo) {
            return m_qryFuncionario.valueAt(row, QLatin1String(campo)).toString();
        };
        lista.append(
            {texto("num_cc_bancoob"), texto("nom_funcionario"), texto("num_cpf"),
             Money::fromVariant(m_qryFuncionario.valueAt(row, QStringLiteral("vlr_salario")))});
    }
    // The movement number is looked up from the code the box shows, then checked with the member
    // as the database has it now.
    const QString numCodMovimento = m_qryLkpMovimento
                                        .lookup(QStringLiteral("cod_movimento"), m_codMovimento,
                                                QStringLiteral("num_cod_movimento"))
                                        .toString();
    ArquivoPagamento::confere(associadoDaLista(), numCodMovimento, lista);
}

QSet<int> TdtmGeraArqPagFuncionario::pagosNoMes(const QList<int>& codigos,
                                                const QString& mesReferencia,
                                                bool* depoisDaLista) const {
    // By the reference month's index, then the employees among its payments.
    QSet<int> pagos;
    for (const QVariantList& r :
         CodeLists::select(*m_cnx,
                           QStringLiteral("select cod_funcionario, max(cod_pagamento) from "
                                          "pagamento_funcionario where mes_referencia = ? and "
                                          "cod_funcionario in (%1) group by cod_funcionario"),
                           {mesReferencia}, codigos)) {
        pagos.insert(r.at(0).toInt());
        // Only ever set to true, so the caller starts it at false; with m_ultimoPagamento at 500,
        // a key of 503 means another copy paid after the list was read. A null pointer skips this
        // check.
        if (depoisDaLista && r.at(1).toLongLong() > m_ultimoPagamento)
            *depoisDaLista = true;
    }
    return pagos;
}

QStringList TdtmGeraArqPagFuncionario::jaPagosNoMes(const QList<Bookmark>& selecionados,
                                                    const QString& mesReferencia) {
    const QList<int> linhas = linhasDe(selecionados);
    QList<int> codigos;
    codigos.reserve(linhas.size());
    for (int row : linhas)
        codigos << m_qryFuncionario.valueAt(row, QStringLiteral("cod_funcionario")).toInt();
    bool depoisDaLista = false;
    const QSet<int> pagos = pagosNoMes(codigos, mesReferencia, &depoisDaLista);
    // Paid by another copy after the list was read: the list is out of date, and is said to
    // be before anything is asked.
    if (depoisDaLista)
        throw RelacaoDesatualizada(ListaPaga);
    QStringList nomes;
    // Names follow the list's selection order, not the database's.
    for (int i = 0; i < linhas.size(); ++i)
        if (pagos.contains(codigos.at(i)))
            nomes << m_qryFuncionario.valueAt(linhas.at(i), QStringLiteral("nom_funcionario"))
                         .toString();
    return nomes;
}

void TdtmGeraArqPagFuncionario::geraArquivo(const Pedido& p) {
    const auto progresso = [&p](int i) {
        if (p.progresso)
            p.progresso(i);
    };
    // Member and movement come from the list's parameters, so the file is for the list read even
    // if the boxes have moved since.
    const int codAssociado = m_qryFuncionario.param(QStringLiteral("pCodAssociado")).toInt();
    const int codMov = m_qryFuncionario.param(QStringLiteral("pCodMovimento")).toInt();

    // The selected rows in list order.
    QList<int> codigos;
    codigos.reserve(p.selecionados.size());
    const QList<int> linhas = linhasDe(p.selecionados);
    for (int i = 0; i < linhas.size(); ++i) {
        // Reports 1 to n while codes are gathered; it restarts at 0 for the second pass below.
        progresso(i + 1);
        const int row = linhas.at(i);
        codigos << m_qryFuncionario.valueAt(row, QStringLiteral("cod_funcionario")).toInt();
    }

    const QString caminho = QFileInfo(p.arquivo).absoluteFilePath();
    // The right to generate is required, against the file's absolute path, before the transaction
    // starts.
    Auditoria::exige(*m_cnx, Permissao::GerarArquivos, caminho);
    Money total;
    QDate pagamento;
    // These three are filled by the records callback and read by the audit callback, which relies
    // on the first having run.
    QStringList pagosNovamente; // names, in list order
    RecordFile::writeInTransaction(
        *m_cnx, p.arquivo,
        [&] {
            // Copies generating at the same moment take turns here (on SQLite the write
            // transaction already holds the file), so the check below and the insert that
            // follows see every payment the others committed.
            m_cnx->lockNumbering(QStringLiteral("pagamento_funcionario"));
            // The typed date is recorded in the payments, while the date adjusted to a working day
            // under p.tratamento goes into the file and the audit detail.
            const QString ajustada = AjustaDiaUtil(p.dataDigitada, *m_cnx, p.tratamento);
            const QDate dataPagamento = DateCodec::fromText(p.dataDigitada);
            const QDate dataAjustada = DateCodec::fromText(ajustada);

            const ArquivoPagamento::Associado associado = associadoDaLista();
            const QVariant numCodMovimento =
                m_cnx->selectValue(QStringLiteral("select num_cod_movimento from movimento "
                                                  "where cod_movimento = ? and cod_associado = ?"),
                                   {codMov, codAssociado});
            // A movement code deleted or moved to another member since the list was read.
            if (numCodMovimento.isNull())
                throw RelacaoDesatualizada(ListaMudou);

            struct Pago {
                QString conta;
                Money salario;
                QString nome;
                QString cpf;
            };
            QHash<int, Pago> pagos;
            pagos.reserve(codigos.size());
            // Payments of listed employees recorded after the list was read, summed over every
            // group of codes.
            qint64 pagosPorOutro = 0;
            const QDate hoje = QDate::currentDate();
            // Read before this generation's own payments are inserted.
            const QSet<int> jaPagos = pagosNoMes(codigos, p.mesReferencia);
            // Codes are handled in groups; lista is the placeholder text for a group and
            // codigosParte its values, in the same order.
            CodeLists::forEachGroup(codigos, [&](const QString& lista,
                                                 const QVariantList& codigosParte) {
                // Read by the key's range (the "+ 0" keeps the engines off the employee index,
                // which would visit every payment of every listed employee).
                pagosPorOutro +=
                    m_cnx
                        ->selectValue(QStringLiteral("select count(*) from pagamento_funcionario "
                                                     "where cod_pagamento > ? and "
                                                     "cod_funcionario + 0 in (%1)")
                                          .arg(lista),
                                      QVariantList{m_ultimoPagamento} + codigosParte)
                        .toLongLong();

                // Only employees that still belong to the list are paid, with the account and the
                // salary they have now; the file is written from what this records.
                const ResultSet inseridos = m_cnx->writeReturning(
                    QStringLiteral(
                        "insert into pagamento_funcionario (cod_funcionario, dat_geracao, "
                        "dat_pagamento, mes_referencia, num_cc_func_bancoob, vlr_salario) "
                        "select cod_funcionario, ?, ?, ?, num_cc_bancoob, vlr_salario "
                        "from funcionario where cod_funcionario in (%1) and cod_associado = ? and "
                        "cod_movimento = ? and dat_demissao is null and vlr_salario > 0 "
                        "returning cod_funcionario, num_cc_func_bancoob, vlr_salario")
                        .arg(lista),
                    QVariantList{hoje, dataPagamento, p.mesReferencia} + codigosParte +
                        QVariantList{codAssociado, codMov});
                // Only the rows the insert returned are kept, keyed by employee; names and CPFs
                // are blank until the next query.
                for (const QVariantList& r : inseridos.rows)
                    pagos.insert(r.at(0).toInt(),
                                 {r.at(1).toString(), Money::fromVariant(r.at(2)), {}, {}});

                // Names and CPFs of the whole group are read, but only employees just paid receive
                // them.
                const ResultSet nomes = m_cnx->select(
                    QStringLiteral(
                        "select cod_funcionario, nom_funcionario, num_cpf from funcionario "
                        "where cod_funcionario in (%1)")
                        .arg(lista),
                    codigosParte);
                for (const QVariantList& r : nomes.rows) {
                    auto it = pagos.find(r.at(0).toInt());
                    if (it != pagos.end()) {
                        it->nome = r.at(1).toString();
                        it->cpf = r.at(2).toString();
                    }
                }
            });
            // Checked in this order: payments by another copy first, then employees the insert
            // skipped (dismissed, moved, or salary now zero), then a month already paid.
            if (pagosPorOutro > 0)
                throw RelacaoDesatualizada(ListaPaga);
            if (pagos.size() != codigos.size())
                throw RelacaoDesatualizada(ListaMudou);
            // A month is paid twice only when the operator said so.
            if (!jaPagos.isEmpty() && !p.pagaMesNovamente)
                throw RelacaoDesatualizada(MesJaPago.arg(mesLegivel(p.mesReferencia)));
            // Names in list order, taken from the database now, for the audit detail.
            for (int codigo : std::as_const(codigos))
                if (jaPagos.contains(codigo))
                    pagosNovamente << pagos.value(codigo).nome;
            progresso(0);

            QList<ArquivoPagamento::Funcionario> funcionarios;
            funcionarios.reserve(codigos.size());
            for (int i = 0; i < codigos.size(); ++i) {
                progresso(i + 1);
                // Every code has an entry here, since the size check above would have thrown
                // otherwise.
                const Pago& f = pagos[codigos.at(i)];
                funcionarios.append({f.conta, f.nome, f.cpf, f.salario});
                total += f.salario;
            }
            pagamento = dataAjustada;
            return ArquivoPagamento::registros(associado, numCodMovimento.toString(), dataAjustada,
                                               funcionarios);
        },
        [](const QByteArray& conteudo) {
            // Checked as the bank will read it before it reaches the operator's folder.
            VerificaArquivo::exige(conteudo, VerificaArquivo::Tipo::PagamentoSalario);
        },
        [&](const QByteArray& conteudo) {
            // Reads like "3 funcionário(s), total R$ 1.234,56, pagamento em 05/03/2024, referência
            // 03/2024, 240 bytes"; the summary screen takes the count and total from these opening
            // words, so their form must stay.
            QString detalhe =
                QStringLiteral("%1 funcionário(s), total R$ %2, pagamento em %3, referência "
                               "%4, %5 bytes")
                    .arg(codigos.size())
                    .arg(total.format(), pagamento.toString(QStringLiteral("dd/MM/yyyy")),
                         mesLegivel(p.mesReferencia))
                    .arg(conteudo.size());
            if (!pagosNovamente.isEmpty()) {
                // Who was paid the month again, by name when the entry holds them all.
                const QString repeticao =
                    QStringLiteral("; mês %1 pago novamente a %2 funcionário(s)")
                        .arg(mesLegivel(p.mesReferencia))
                        .arg(pagosNovamente.size());
                const QString comNomes =
                    detalhe + repeticao + QStringLiteral(": ") + pagosNovamente.join(u", ");
                // The names are kept only when the whole text fits the audit detail column's
                // width; otherwise the detail keeps the repetition's count without names.
                detalhe = comNomes.size() <= Schema::width(QStringLiteral("auditoria"),
                                                           QStringLiteral("dsc_detalhe"))
                              ? comNomes
                              : detalhe + repeticao;
            }
            // The digest of the written content is logged with the path, so the summary screen can
            // later tell whether the file on disk still matches.
            Auditoria::registra(*m_cnx, {Auditoria::Acao::ArquivoSalario,
                                         caminho,
                                         {},
                                         detalhe,
                                         RecordFile::digest(conteudo)});
        });
}
