/*
 * Builds the employee screen's queries. Besides the editable employee query, there is a member
 * lookup and two box lookups, departments and movement codes, each filtered by :pCodAssociado and
 * :pIndTodos. Two unfiltered copies of the departments and movement codes feed the employee list's
 * lookup columns. The constructor opens the member lookup, the department box lookup and the
 * column copies. The movement box lookup is first opened by reabre, which runs after every post or
 * cancel of an employee. Employee writes are logged through auditaCadastro.
 */
#include "registries/udtmFuncionario.h"

#include "core/Schema.h"
#include "platform/data/Dialect.h"
#include "registries/AuditaCadastro.h"

TdtmFuncionario::TdtmFuncionario(Connection* cnx, QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmFuncionario"));

    m_qryLkpAssociado = new Dataset(cnx, QStringLiteral("qryLkpAssociado"), this);
    m_qryLkpAssociado->setSql(
        QStringList{QStringLiteral("select ac.cod_associado, ac.nom_associado"),
                    QStringLiteral("from associado ac"),
                    QStringLiteral("order by ") +
                        Dialect::byName(cnx->engine(), QStringLiteral("ac.nom_associado"))});
    m_qryLkpAssociado->defineField(QStringLiteral("cod_associado"), FieldKind::Integer).readOnly =
        true;
    Schema::textField(*m_qryLkpAssociado, QStringLiteral("associado"),
                      QStringLiteral("nom_associado"));

    m_qryLkpDepartamento = new Dataset(cnx, QStringLiteral("qryLkpDepartamento"), this);
    m_qryLkpDepartamento->setSql(
        QStringList{QStringLiteral("select cod_departamento, nom_departamento"),
                    QStringLiteral("from departamento"),
                    QStringLiteral("where cod_associado = :pCodAssociado or :pIndTodos = 'S'"),
                    QStringLiteral("order by ") +
                        Dialect::byName(cnx->engine(), QStringLiteral("nom_departamento"))});
    // Defaults of 0 and 'S' mean an open before any reabre gives every department.
    m_qryLkpDepartamento->setParam(QStringLiteral("pCodAssociado"), 0);
    m_qryLkpDepartamento->setParam(QStringLiteral("pIndTodos"), QStringLiteral("S"));
    m_qryLkpDepartamento->defineField(QStringLiteral("cod_departamento"), FieldKind::Integer)
        .readOnly = true;
    Schema::textField(*m_qryLkpDepartamento, QStringLiteral("departamento"),
                      QStringLiteral("nom_departamento"));

    m_qryLkpMovimento = new Dataset(cnx, QStringLiteral("qryLkpMovimento"), this);
    // The same two-parameter filter as the department box, with rows ordered by the movement's
    // number.
    m_qryLkpMovimento->setSql(
        QStringList{QStringLiteral("select cod_movimento, num_cod_movimento, dsc_movimento"),
                    QStringLiteral("from movimento"),
                    QStringLiteral("where (cod_associado = :pCodAssociado or :pIndTodos = 'S')"),
                    QStringLiteral("order by num_cod_movimento")});
    m_qryLkpMovimento->setParam(QStringLiteral("pCodAssociado"), 0);
    m_qryLkpMovimento->setParam(QStringLiteral("pIndTodos"), QStringLiteral("S"));
    m_qryLkpMovimento->defineField(QStringLiteral("cod_movimento"), FieldKind::Integer).readOnly =
        true;
    Schema::textField(*m_qryLkpMovimento, QStringLiteral("movimento"),
                      QStringLiteral("num_cod_movimento"));
    Schema::textField(*m_qryLkpMovimento, QStringLiteral("movimento"),
                      QStringLiteral("dsc_movimento"));

    // The same rows for the list's columns, never narrowed.
    m_qryDepartamentos = new Dataset(cnx, QStringLiteral("qryDepartamentos"), this);
    // No where clause, so a lookup column finds any employee's department, whatever the boxes are
    // narrowed to.
    m_qryDepartamentos->setSql(QStringLiteral("select cod_departamento, nom_departamento from "
                                              "departamento"));
    m_qryDepartamentos->defineField(QStringLiteral("cod_departamento"), FieldKind::Integer)
        .readOnly = true;
    Schema::textField(*m_qryDepartamentos, QStringLiteral("departamento"),
                      QStringLiteral("nom_departamento"));
    m_qryMovimentos = new Dataset(cnx, QStringLiteral("qryMovimentos"), this);
    m_qryMovimentos->setSql(QStringLiteral("select cod_movimento, dsc_movimento from movimento"));
    m_qryMovimentos->defineField(QStringLiteral("cod_movimento"), FieldKind::Integer).readOnly =
        true;
    Schema::textField(*m_qryMovimentos, QStringLiteral("movimento"),
                      QStringLiteral("dsc_movimento"));

    m_qryFuncionario = new Dataset(cnx, QStringLiteral("qryFuncionario"), this);
    m_qryFuncionario->setSql(
        QStringList{QStringLiteral("select * from funcionario"),
                    QStringLiteral("order by ") +
                        Dialect::byName(cnx->engine(), QStringLiteral("nom_funcionario"))});
    m_qryFuncionario->setUpdateTable(QStringLiteral("funcionario"),
                                     QStringLiteral("cod_funcionario"));
    m_qryFuncionario->defineField(QStringLiteral("cod_funcionario"), FieldKind::Integer).readOnly =
        true;
    // These three codes are plain integers. The lookup fields below resolve them through the
    // member lookup and the two unfiltered copies.
    m_qryFuncionario->defineField(QStringLiteral("cod_associado"), FieldKind::Integer);
    m_qryFuncionario->defineField(QStringLiteral("cod_departamento"), FieldKind::Integer);
    m_qryFuncionario->defineField(QStringLiteral("cod_movimento"), FieldKind::Integer);
    Schema::textField(*m_qryFuncionario, QStringLiteral("funcionario"),
                      QStringLiteral("nom_funcionario"), QStringLiteral("Nome"));
    Schema::textField(*m_qryFuncionario, QStringLiteral("funcionario"), QStringLiteral("num_cpf"),
                      QStringLiteral("Cpf"));
    m_qryFuncionario->defineField(QStringLiteral("dat_nascimento"), FieldKind::Date,
                                  QStringLiteral("Nascimento"));
    Schema::textField(*m_qryFuncionario, QStringLiteral("funcionario"),
                      QStringLiteral("num_identidade"), QStringLiteral("Identidade"));
    m_qryFuncionario->defineField(QStringLiteral("dat_admissao"), FieldKind::Date,
                                  QStringLiteral("Admissão"));
    m_qryFuncionario->defineField(QStringLiteral("dat_demissao"), FieldKind::Date,
                                  QStringLiteral("Demissão"));
    // Money values are shown with two decimal places.
    m_qryFuncionario
        ->defineField(QStringLiteral("vlr_salario"), FieldKind::Money, QStringLiteral("Salário"))
        .decimals = 2;
    Schema::textField(*m_qryFuncionario, QStringLiteral("funcionario"),
                      QStringLiteral("num_cc_bancoob"), QStringLiteral("Nº conta"));
    m_qryFuncionario->addLookupField(QStringLiteral("nom_associado"),
                                     QStringLiteral("cod_associado"), m_qryLkpAssociado,
                                     QStringLiteral("cod_associado"),
                                     QStringLiteral("nom_associado"), QStringLiteral("Associado"));
    m_qryFuncionario->addLookupField(
        QStringLiteral("nom_departamento"), QStringLiteral("cod_departamento"), m_qryDepartamentos,
        QStringLiteral("cod_departamento"), QStringLiteral("nom_departamento"),
        QStringLiteral("Departamento"));
    // The column shows the code's description, as the movement-code box does.
    m_qryFuncionario->addLookupField(
        QStringLiteral("num_cod_movimento"), QStringLiteral("cod_movimento"), m_qryMovimentos,
        QStringLiteral("cod_movimento"), QStringLiteral("dsc_movimento"),
        QStringLiteral("Cód. movimento"));
    // Both post and cancel run the same handler, so either way the movement box goes back to every
    // member's codes.
    m_qryFuncionario->afterPost = [this] { qryFuncionarioAfterPost(); };
    m_qryFuncionario->afterCancel = [this] { qryFuncionarioAfterPost(); };
    auditaCadastro(m_qryFuncionario, [this] {
        return nomeCadastro(QStringLiteral("Funcionário"),
                            m_qryFuncionario->asString(QStringLiteral("cod_funcionario")),
                            m_qryFuncionario->asString(QStringLiteral("nom_funcionario")));
    });

    m_dtsFuncionario = new DataSource(m_qryFuncionario, QStringLiteral("dtsFuncionario"), this);
    m_dtsLkpAssociado = new DataSource(m_qryLkpAssociado, QStringLiteral("dtsLkpAssociado"), this);
    m_dtsDepartamento =
        new DataSource(m_qryLkpDepartamento, QStringLiteral("dtsDepartamento"), this);
    m_dtsLkpMovimento = new DataSource(m_qryLkpMovimento, QStringLiteral("dtsLkpMovimento"), this);

    // The movement box lookup is not opened here; it stays closed until the first post or cancel.
    m_qryLkpAssociado->open();
    m_qryLkpDepartamento->open();
    reabreColunas();
}

// Closing before opening makes each copy read its rows again, even if it was already open.
void TdtmFuncionario::reabreColunas() {
    for (Dataset* q : {m_qryDepartamentos, m_qryMovimentos}) {
        q->close();
        q->open();
    }
}

// The parameters are set while the lookup is closed, so the open that follows reads with the new
// values. Any dataset that declares both parameters can be passed in.
void TdtmFuncionario::reabre(Dataset* lookup, int codAssociado, const QString& indTodos) {
    lookup->close();
    lookup->setParam(QStringLiteral("pCodAssociado"), codAssociado);
    lookup->setParam(QStringLiteral("pIndTodos"), indTodos);
    lookup->open();
}

// The member code 1 narrows nothing here, because 'S' makes every row qualify.
void TdtmFuncionario::qryFuncionarioAfterPost() {
    // Back to every member's movement codes.
    reabre(m_qryLkpMovimento, 1, QStringLiteral("S"));
}
