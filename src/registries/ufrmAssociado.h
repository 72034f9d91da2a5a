#pragma once

#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/ufrmCadastro.h"
#include "registries/udtmAssociado.h"

class MovimentoDelegate;
class QHBoxLayout;
class QLabel;

// The members: name, type, taxpayer number, the bank, branch and agreement numbers and the
// destination of the member's movements; below them, the movement codes of the current
// member, edited in place in their own list with a toolbar of three buttons.
class TfrmAssociado : public TfrmCadastro {
    Q_OBJECT
public:
    explicit TfrmAssociado(Connection* cnx, QWidget* parent = nullptr);
    ~TfrmAssociado() override;

    void pintaCelulaAssociado(DbGridCell& cell);

public slots:
    void dtsAssociadoStateChange();
    void dtsMovimentoStateChange();
    void cbTipoChange();
    void btnCancelarMVClick();
    void btnExcluirMVClick();
    void btnSalvarMVClick();

protected:
    void createDataModule() override;
    bool hasDataModule() const override { return dtmAssociado != nullptr; }
    Dataset* mainQuery() const override { return dtmAssociado->qryAssociado(); }
    DataSource* mainSource() const override { return dtmAssociado->dtsAssociado(); }
    QWidget* firstControl() const override { return edNome; }
    SearchPrompt searchPrompt() const override;
    QList<SaveCheck> saveChecks() const override;
    QWidget* focusAfterInsert() const override { return edNome; }
    QWidget* focusAfterSave() const override { return edNome; }
    void habilitaExtras() override;
    void mainStateChange() override { dtsAssociadoStateChange(); }

private:
    QToolButton* makeMovementButton(const char* name, const QString& hint, int glyph);
    void habilitaMovimento(bool lista, bool cancelar, bool excluir, bool salvar);

    QHBoxLayout* m_movementBar = nullptr;
    MovimentoDelegate* m_celulas = nullptr;
    TdtmAssociado* dtmAssociado = nullptr;
    QLabel* lblNome;
    DbEdit* edNome;
    QLabel* lblTipo;
    DbComboBox* cbTipo;
    QLabel* lblCgcCpf;
    DbEdit* edCgcCpf;
    QLabel* lblBanco;
    DbEdit* edBanco;
    QLabel* lblAgencia;
    DbEdit* edAgencia;
    QLabel* lblConvenio;
    DbEdit* edConvenio;
    QLabel* lblDestino;
    DbComboBox* cbDestino;
    // The members.
    DbGrid* gradeAssociados;
    // The current member's movement codes, and their toolbar.
    DbGrid* gradeMovimentos;
    QToolButton* btnCancelarMV;
    QToolButton* btnExcluirMV;
    QToolButton* btnSalvarMV;
};
