/*
 * Edits departments on the shared registry form, each tied to a member and given a name. The
 * constructor places a member lookup box and a name edit above the inherited grid.
 * createDataModule then builds the data module and binds the box, the edit and the grid to its
 * department source; until it runs those widgets have no data source. reopenQueries refreshes the
 * member list after the main query, while the state-change slot and saveChecks feed the base
 * form's button handling and pre-save checks.
 */
#include "registries/ufrmDepartamento.h"

#include <QGridLayout>
#include <QLabel>

TfrmDepartamento::TfrmDepartamento(Connection* cnx, QWidget* parent)
    : TfrmCadastro(cnx, QStringLiteral(" Cadastro de Departamento"), parent,
                   QStringLiteral("gradeDepartamentos")) {
    setObjectName(QStringLiteral("frmDepartamento"));
    setHelpPage(QStringLiteral("departamentos"));

    auto* grid = new QGridLayout(editArea());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);

    lblAssociado = new QLabel(QStringLiteral("Associado"), editArea());
    lblAssociado->setObjectName(QStringLiteral("lblAssociado"));
    cbAssociado = new DbLookupComboBox(editArea());
    cbAssociado->setObjectName(QStringLiteral("cbAssociado"));
    cbAssociado->setDropDownRows(8);
    cbAssociado->setMinimumWidth(320);

    lblNome = new QLabel(QStringLiteral("Nome"), editArea());
    lblNome->setObjectName(QStringLiteral("lblNome"));
    edNome = new DbEdit(editArea());
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setMinimumWidth(320);

    // Row 0 holds the two captions and row 1 their fields, so each caption sits over its control.
    grid->addWidget(lblAssociado, 0, 0);
    grid->addWidget(lblNome, 0, 1);
    grid->addWidget(cbAssociado, 1, 0);
    grid->addWidget(edNome, 1, 1);
    lblAssociado->setBuddy(cbAssociado);
    lblNome->setBuddy(edNome);
    setTabOrder(cbAssociado, edNome);

    gradeDepartamentos = mainGrid();
    gradeDepartamentos->setMinimumSize(660, 260);
}

void TfrmDepartamento::createDataModule() {
    dtmDepartamento = new TdtmDepartamento(connection(), this);
    // The box lists the members by cod_associado and shows nom_associado, then writes the chosen
    // code into the department's own cod_associado.
    cbAssociado->setListSource(dtmDepartamento->dtsLkpAssociado(), QStringLiteral("cod_associado"),
                               QStringLiteral("nom_associado"));
    cbAssociado->setDataSource(dtmDepartamento->dtsDepartamento(), QStringLiteral("cod_associado"));
    edNome->setDataSource(dtmDepartamento->dtsDepartamento(), QStringLiteral("nom_departamento"));
    gradeDepartamentos->setColumns(
        {QStringLiteral("nom_associado"), QStringLiteral("nom_departamento")});
    gradeDepartamentos->setDataSource(dtmDepartamento->dtsDepartamento());
    gradeDepartamentos->setColumnWidths({320, 320});
}

void TfrmDepartamento::reopenQueries() {
    // Besides the main query, the member lookup is closed and opened again, so the box lists
    // members added since it was last read.
    TfrmCadastro::reopenQueries();
    dtmDepartamento->qryLkpAssociado()->close();
    dtmDepartamento->qryLkpAssociado()->open();
}

void TfrmDepartamento::dtsDepartamentoStateChange() {
    HabilitaBotoes();
}

TfrmCadastro::SearchPrompt TfrmDepartamento::searchPrompt() const {
    return {QStringLiteral("Digite o nome do departamento"), QStringLiteral("Departamento"),
            QStringLiteral("nom_departamento")};
}

QList<TfrmCadastro::SaveCheck> TfrmDepartamento::saveChecks() const {
    return {
        {[this] { return isBlank(cbAssociado->currentText()); },
         QStringLiteral("Favor informar o associado!")},
        {[this] { return isBlank(edNome->text()); },
         QStringLiteral("Favor informar o nome do departamento!")},
    };
}
