#pragma once

#include "platform/widgets/DbCurrencyEdit.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbLookupComboBox.h"
#include "platform/widgets/ufrmCadastro.h"
#include "registries/udtmFuncionario.h"

class QLabel;

// The members' employees: member, department and movement code, personal data, dates,
// salary and the account the salary is paid into. Once dropped down, the department and
// movement-code boxes offer only the chosen member's rows, until the employee is saved or
// cancelled.
class TfrmFuncionario : public TfrmCadastro {
    Q_OBJECT
public:
    explicit TfrmFuncionario(Connection* cnx, QWidget* parent = nullptr);

public slots:
    void dtsFuncionarioStateChange();
    void cbDepartamentoDropDown();
    void cbMovimentoDropDown();

protected:
    void createDataModule() override;
    bool hasDataModule() const override { return dtmFuncionario != nullptr; }
    Dataset* mainQuery() const override { return dtmFuncionario->qryFuncionario(); }
    DataSource* mainSource() const override { return dtmFuncionario->dtsFuncionario(); }
    void reopenQueries() override;
    QWidget* firstControl() const override { return cbAssociado; }
    SearchPrompt searchPrompt() const override;
    QList<SaveCheck> saveChecks() const override;
    QWidget* focusAfterSave() const override { return cbAssociado; }
    void mainStateChange() override { dtsFuncionarioStateChange(); }

private:
    // The member the member box shows (or showed last).
    int associadoMostrado() const;
    TdtmFuncionario* dtmFuncionario = nullptr;
    QLabel* lblAssociado;
    DbLookupComboBox* cbAssociado;
    QLabel* lblDepartamento;
    DbLookupComboBox* cbDepartamento;
    QLabel* lblNome;
    DbEdit* edNome;
    QLabel* lblCpf;
    DbEdit* edCpf;
    QLabel* lblNascimento;
    DbDateEdit* edNascimento;
    QLabel* lblIdentidade;
    DbEdit* edIdentidade;
    QLabel* lblAdmissao;
    DbDateEdit* edAdmissao;
    QLabel* lblDemissao;
    DbDateEdit* edDemissao;
    QLabel* lblSalario;
    DbCurrencyEdit* edSalario;
    QLabel* lblConta;
    DbEdit* edConta;
    QLabel* lblMovimento;
    DbLookupComboBox* cbMovimento;
    DbGrid* gradeFuncionarios;
};
