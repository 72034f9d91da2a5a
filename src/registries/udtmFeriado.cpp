#include "registries/udtmFeriado.h"

#include "core/Schema.h"
#include "registries/AuditaCadastro.h"

TdtmFeriado::TdtmFeriado(Connection* cnx, QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmFeriado"));

    m_qryFeriado = new Dataset(cnx, QStringLiteral("qryFeriado"), this);
    // The holidays of a fixed day and month come first, then the others; each group by its
    // stored date. Written with CASE because the engines order booleans false first.
    m_qryFeriado->setSql(QStringList{
        QStringLiteral("select * from feriado"),
        QStringLiteral("order by case when ind_dia_fixo then 0 else 1 end, dat_feriado")});
    m_qryFeriado->setUpdateTable(QStringLiteral("feriado"), QStringLiteral("cod_feriado"));
    m_qryFeriado->defineField(QStringLiteral("cod_feriado"), FieldKind::Integer).readOnly = true;
    m_qryFeriado->defineField(QStringLiteral("dat_feriado"), FieldKind::Date,
                              QStringLiteral("Data"));
    Schema::textField(*m_qryFeriado, QStringLiteral("feriado"), QStringLiteral("dsc_feriado"),
                      QStringLiteral("Descrição"));
    m_qryFeriado->defineField(QStringLiteral("ind_dia_fixo"), FieldKind::Boolean,
                              QStringLiteral("Data fixa?"));
    auditaCadastro(m_qryFeriado, [this] {
        return nomeCadastro(QStringLiteral("Feriado"),
                            m_qryFeriado->displayText(QStringLiteral("dat_feriado")),
                            m_qryFeriado->asString(QStringLiteral("dsc_feriado")));
    });

    m_dtsFeriado = new DataSource(m_qryFeriado, QStringLiteral("dtsFeriado"), this);
}
