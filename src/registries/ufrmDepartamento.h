/*
 * Declares the department form, which plugs its data module, main query, source, first control,
 * search prompt and save checks into the TfrmCadastro hooks and routes the base's state-change
 * hook to its slot. hasDataModule is false until createDataModule sets dtmDepartamento, and
 * mainQuery and mainSource dereference it, so they need it set.
 */
#pragma once

#include "platform/widgets/DbLookupComboBox.h"
#include "platform/widgets/ufrmCadastro.h"
#include "registries/udtmDepartamento.h"

class QLabel;

// The departments of the members: a member and a name each.
class TfrmDepartamento : public TfrmCadastro {
    Q_OBJECT
public:
    explicit TfrmDepartamento(Connection* cnx, QWidget* parent = nullptr);

public slots:
    void dtsDepartamentoStateChange();

protected:
    void createDataModule() override;
    bool hasDataModule() const override { return dtmDepartamento != nullptr; }
    Dataset* mainQuery() const override { return dtmDepartamento->qryDepartamento(); }
    DataSource* mainSource() const override { return dtmDepartamento->dtsDepartamento(); }
    void reopenQueries() override;
    QWidget* firstControl() const override { return cbAssociado; }
    SearchPrompt searchPrompt() const override;
    QList<SaveCheck> saveChecks() const override;
    void mainStateChange() override { dtsDepartamentoStateChange(); }

private:
    TdtmDepartamento* dtmDepartamento = nullptr;
    QLabel* lblAssociado;
    DbLookupComboBox* cbAssociado;
    QLabel* lblNome;
    DbEdit* edNome;
    DbGrid* gradeDepartamentos;
};
