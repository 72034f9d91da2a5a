#pragma once

#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/ufrmCadastro.h"
#include "registries/udtmFeriado.h"

class QLabel;
class QToolButton;

// The holidays the business-day rule reads: a description, a date, and whether the date is
// the same day and month every year.
class TfrmFeriado : public TfrmCadastro {
    Q_OBJECT
public:
    explicit TfrmFeriado(Connection* cnx, QWidget* parent = nullptr);

    // The list's painting: a check box in place of the flag's text.
    void pintaCelulaFeriado(DbGridCell& cell);

public slots:
    void dtsFeriadoStateChange();
    void btnGerarFeriadosClick();

protected:
    void createDataModule() override;
    bool hasDataModule() const override { return dtmFeriado != nullptr; }
    Dataset* mainQuery() const override { return dtmFeriado->qryFeriado(); }
    DataSource* mainSource() const override { return dtmFeriado->dtsFeriado(); }
    QWidget* firstControl() const override { return edDescricao; }
    SearchPrompt searchPrompt() const override;
    QList<SaveCheck> saveChecks() const override;
    QWidget* focusAfterSave() const override { return edDescricao; }
    void mainStateChange() override { dtsFeriadoStateChange(); }
    void habilitaExtras() override;

private:
    TdtmFeriado* dtmFeriado = nullptr;
    QLabel* lblDescricao;
    DbEdit* edDescricao;
    QLabel* lblData;
    DbDateEdit* edData;
    QLabel* lblDataFixa;
    DbComboBox* cbDataFixa;
    DbGrid* gradeFeriados;
    // Beside the toolbar: adds the year's national holidays that are missing.
    QToolButton* btnGerarFeriados;
};
