/*
 * Builds the member screen's two queries and ties them as master and detail. The movement query is
 * filtered by :pCodAssociado, which its beforeOpen hook fills from the current member. The member
 * query's open, close and scroll hooks open, close and reopen the movement query, so the movements
 * always follow the current member. New rows get defaults in afterInsert hooks, and writes on both
 * queries go to the audit trail through auditaCadastro. The hooks are set in the constructor, so
 * the queries must not be opened before it finishes.
 */
#include "registries/udtmAssociado.h"

#include "core/Schema.h"
#include "platform/data/Dialect.h"
#include "registries/AuditaCadastro.h"

TdtmAssociado::TdtmAssociado(Connection* cnx, QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmAssociado"));

    m_qryAssociado = new Dataset(cnx, QStringLiteral("qryAssociado"), this);
    m_qryAssociado->setSql(
        QStringList{QStringLiteral("select * from associado"),
                    QStringLiteral("order by ") +
                        Dialect::byName(cnx->engine(), QStringLiteral("nom_associado"))});
    // Writes go to the associado table, with rows identified by cod_associado; the key is
    // read-only, so it cannot be typed over.
    m_qryAssociado->setUpdateTable(QStringLiteral("associado"), QStringLiteral("cod_associado"));
    m_qryAssociado->defineField(QStringLiteral("cod_associado"), FieldKind::Integer).readOnly =
        true;
    Schema::textField(*m_qryAssociado, QStringLiteral("associado"),
                      QStringLiteral("idt_tpo_associado"), QStringLiteral("Tipo"));
    Schema::textField(*m_qryAssociado, QStringLiteral("associado"), QStringLiteral("nom_associado"),
                      QStringLiteral("Nome"));
    Schema::textField(*m_qryAssociado, QStringLiteral("associado"), QStringLiteral("num_cgc_cpf"),
                      QStringLiteral("Cnpj/Cpf"));
    Schema::textField(*m_qryAssociado, QStringLiteral("associado"), QStringLiteral("num_bancoob"),
                      QStringLiteral("Nº Bancoob"));
    Schema::textField(*m_qryAssociado, QStringLiteral("associado"),
                      QStringLiteral("num_ag_bancoob"), QStringLiteral("Agência"));
    Schema::textField(*m_qryAssociado, QStringLiteral("associado"),
                      QStringLiteral("num_conv_bancoob"), QStringLiteral("Nº convênio"));
    Schema::textField(*m_qryAssociado, QStringLiteral("associado"),
                      QStringLiteral("idt_dst_mov_bancoob"), QStringLiteral("Dest. mov."));

    m_qryMovimento = new Dataset(cnx, QStringLiteral("qryMovimento"), this);
    m_qryMovimento->setSql(QStringList{QStringLiteral("select * "),
                                       QStringLiteral("from movimento"),
                                       QStringLiteral("where cod_associado = :pCodAssociado"),
                                       QStringLiteral("order by num_cod_movimento")});
    // A placeholder only: qryMovimentoBeforeOpen overwrites it before every open.
    m_qryMovimento->setParam(QStringLiteral("pCodAssociado"), 0);
    m_qryMovimento->setUpdateTable(QStringLiteral("movimento"), QStringLiteral("cod_movimento"));
    m_qryMovimento->defineField(QStringLiteral("cod_movimento"), FieldKind::Integer).readOnly =
        true;
    m_qryMovimento->defineField(QStringLiteral("cod_associado"), FieldKind::Integer,
                                QStringLiteral("Associado"));
    Schema::textField(*m_qryMovimento, QStringLiteral("movimento"),
                      QStringLiteral("num_cod_movimento"), QStringLiteral("Cod. movimento"));
    Schema::textField(*m_qryMovimento, QStringLiteral("movimento"), QStringLiteral("dsc_movimento"),
                      QStringLiteral("Descrição"));

    // The member query's hooks drive the movement query. The movement query's own hooks fill in
    // the member it belongs to.
    m_qryAssociado->afterOpen = [this] { qryAssociadoAfterOpen(); };
    m_qryAssociado->afterClose = [this] { qryAssociadoAfterClose(); };
    m_qryAssociado->afterScroll = [this] { qryAssociadoAfterScroll(); };
    m_qryAssociado->afterInsert = [this] { qryAssociadoAfterInsert(); };
    m_qryMovimento->beforeOpen = [this] { qryMovimentoBeforeOpen(); };
    m_qryMovimento->afterInsert = [this] { qryMovimentoAfterInsert(); };
    auditaCadastro(m_qryAssociado, [this] {
        return nomeCadastro(QStringLiteral("Associado"),
                            m_qryAssociado->asString(QStringLiteral("cod_associado")),
                            m_qryAssociado->asString(QStringLiteral("nom_associado")));
    });
    // The movement's code and description come from the movement row. The member's name comes from
    // m_qryAssociado, which is the current member when the write happens.
    auditaCadastro(m_qryMovimento, [this] {
        return nomeCadastro(QStringLiteral("Movimento"),
                            m_qryMovimento->asString(QStringLiteral("num_cod_movimento")),
                            m_qryMovimento->asString(QStringLiteral("dsc_movimento"))) +
               QStringLiteral(" (%1)").arg(
                   nomeCadastro(QStringLiteral("Associado"),
                                m_qryMovimento->asString(QStringLiteral("cod_associado")),
                                m_qryAssociado->asString(QStringLiteral("nom_associado"))));
    });

    m_dtsAssociado = new DataSource(m_qryAssociado, QStringLiteral("dtsAssociado"), this);
    m_dtsMovimento = new DataSource(m_qryMovimento, QStringLiteral("dtsMovimento"), this);
}

// The open and empty checks keep it from reading a field of a closed or empty query.
int TdtmAssociado::codAssociadoAtual() const {
    if (!m_qryAssociado->isOpen() || m_qryAssociado->isEmpty())
        return 0;
    return m_qryAssociado->asInteger(QStringLiteral("cod_associado"));
}

void TdtmAssociado::qryAssociadoAfterOpen() {
    // Opening here means beforeOpen already sees a current member and fills the parameter with
    // that member's code.
    m_qryMovimento->open();
}

void TdtmAssociado::qryAssociadoAfterClose() {
    m_qryMovimento->close();
}

void TdtmAssociado::qryAssociadoAfterScroll() {
    // Whatever was typed into a movement row of the member we leave is dropped.
    m_qryMovimento->reopen();
}

void TdtmAssociado::qryAssociadoAfterInsert() {
    // A new member starts with destination "03", the "Conta Corrente" entry of the form's
    // destination box.
    m_qryAssociado->setValue(QStringLiteral("idt_dst_mov_bancoob"), QStringLiteral("03"));
}

void TdtmAssociado::qryMovimentoBeforeOpen() {
    // With member 12 current, the query reads only rows whose cod_associado is 12. On a member not
    // saved yet, the code is 0, so only rows with cod_associado 0 qualify.
    m_qryMovimento->setParam(QStringLiteral("pCodAssociado"), codAssociadoAtual());
}

void TdtmAssociado::qryMovimentoAfterInsert() {
    // Ties each new movement row to the current member. Under a member not saved yet, that is 0.
    m_qryMovimento->setValue(QStringLiteral("cod_associado"), codAssociadoAtual());
}
