#pragma once

#include "payroll/UAnoMes.h"
#include "payroll/udtmGeraArqPagFuncionario.h"
#include "platform/widgets/ScreenFrame.h"

class DbDateEdit;
class DbGrid;
class DbLookupComboBox;
class QComboBox;
class QMenu;
class QPushButton;
class SelectionBar;

// Salary payments: the operator picks a member, a payment date, a reference month, a movement
// code and the holiday treatment, selects employees, and generates the salary payment file,
// recording one payment per employee in the same transaction.
class TfrmGeraArqPagFuncionario : public ScreenFrame {
    Q_OBJECT
public:
    explicit TfrmGeraArqPagFuncionario(Connection* cnx, QWidget* parent = nullptr);
    ~TfrmGeraArqPagFuncionario() override;

public slots:
    void pesquisaAssociado();
    void selecionaTodos();
    void desfazSelecao();
    void btnGerarClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow() override;
    void gradeAssociadosEnter();
    void cbMovimentoDropDown();
    void cbMovimentoCloseUp();
    void cbMovimentoChange();
    void reabreFuncionarios();
    void limpaPedido();
    void informa(const QString& text);

    Connection* m_cnx;
    TdtmGeraArqPagFuncionario* dtmGeraArqPagFuncionario = nullptr;
    DbGrid* gradeAssociados;
    QMenu* menuAssociados;
    DbDateEdit* edDataPagamento;
    TUAnoMes* mesReferencia;
    DbLookupComboBox* cbMovimento;
    QComboBox* cbTratamento;
    DbGrid* gradeFuncionarios;
    QMenu* menuFuncionarios;
    QPushButton* btnGerar;
    SelectionBar* barraSelecao;
};
