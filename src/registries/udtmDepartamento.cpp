/*
 * Builds the department screen's queries. One is the editable department list, ordered by name.
 * The other is a member list with no update table, whose rows supply the department's member-name
 * column. A department shows a member's name by matching its cod_associado against that list.
 * Department writes are logged through auditaCadastro. Neither query is opened here; the two
 * DataSources are built last, over the finished queries.
 */
#include "registries/udtmDepartamento.h"

#include "core/Schema.h"
#include "platform/data/Dialect.h"
#include "registries/AuditaCadastro.h"

TdtmDepartamento::TdtmDepartamento(Connection* cnx, QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmDepartamento"));

    // No update table is set, so this query is only read.
    m_qryLkpAssociado = new Dataset(cnx, QStringLiteral("qryLkpAssociado"), this);
    m_qryLkpAssociado->setSql(
        QStringList{QStringLiteral("select ac.cod_associado, nom_associado"),
                    QStringLiteral("from associado ac"),
                    QStringLiteral("order by ") +
                        Dialect::byName(cnx->engine(), QStringLiteral("nom_associado"))});
    m_qryLkpAssociado->defineField(QStringLiteral("cod_associado"), FieldKind::Integer).readOnly =
        true;
    Schema::textField(*m_qryLkpAssociado, QStringLiteral("associado"),
                      QStringLiteral("nom_associado"));

    m_qryDepartamento = new Dataset(cnx, QStringLiteral("qryDepartamento"), this);
    m_qryDepartamento->setSql(
        QStringList{QStringLiteral("select * from departamento"),
                    QStringLiteral("order by ") +
                        Dialect::byName(cnx->engine(), QStringLiteral("nom_departamento"))});
    m_qryDepartamento->setUpdateTable(QStringLiteral("departamento"),
                                      QStringLiteral("cod_departamento"));
    m_qryDepartamento->defineField(QStringLiteral("cod_departamento"), FieldKind::Integer)
        .readOnly = true;
    // A plain integer column; the lookup field below turns it into a name.
    m_qryDepartamento->defineField(QStringLiteral("cod_associado"), FieldKind::Integer);
    Schema::textField(*m_qryDepartamento, QStringLiteral("departamento"),
                      QStringLiteral("nom_departamento"), QStringLiteral("Departamento"));
    // For each department, nom_associado shows the nom_associado of the member row with the same
    // cod_associado. A department with cod_associado 7 shows member 7's name.
    m_qryDepartamento->addLookupField(QStringLiteral("nom_associado"),
                                      QStringLiteral("cod_associado"), m_qryLkpAssociado,
                                      QStringLiteral("cod_associado"),
                                      QStringLiteral("nom_associado"), QStringLiteral("Associado"));
    // The log names the department by its code and name, read from the row being written.
    auditaCadastro(m_qryDepartamento, [this] {
        return nomeCadastro(QStringLiteral("Departamento"),
                            m_qryDepartamento->asString(QStringLiteral("cod_departamento")),
                            m_qryDepartamento->asString(QStringLiteral("nom_departamento")));
    });

    m_dtsDepartamento = new DataSource(m_qryDepartamento, QStringLiteral("dtsDepartamento"), this);
    m_dtsLkpAssociado = new DataSource(m_qryLkpAssociado, QStringLiteral("dtsLkpAssociado"), this);
}
