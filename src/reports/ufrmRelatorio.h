#pragma once

#include "platform/widgets/ScreenFrame.h"

#include <QString>

class Connection;
class Dataset;
class DbDateEdit;
class LookupBox;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TdtmRelatorio;

// The report screen: one member, one of four listings and its criteria, and the listing in a
// print preview.
class TfrmRelatorio : public ScreenFrame {
    Q_OBJECT
public:
    explicit TfrmRelatorio(Connection* cnx, QWidget* parent = nullptr);
    ~TfrmRelatorio() override;

    // The report kind, 0 to 3.
    int itemIndex() const;
    void setItemIndex(int index);

public slots:
    void btnGerarClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow() override;
    void tipoEscolhido();
    void cbDepartamentoDropDown();
    void LimpaCampos(const QString& todos);
    void geraRelatorioCheque();
    void geraRelatorioFuncionario();
    bool temDados(Dataset* q);
    void atencao(const QString& text);
    // The member chosen, as the queries take it.
    QVariant associado() const;

    Connection* m_cnx;
    int m_kind = 0;
    TdtmRelatorio* dtmRelatorio = nullptr; // made on the first showing
    LookupBox* cbAssociado;
    QGroupBox* grpTipo;
    QButtonGroup* botoesTipo;
    QGroupBox* grpPeriodo;
    DbDateEdit* edDe;
    DbDateEdit* edAte;
    QLineEdit* edLote;
    QGroupBox* grpDepartamento;
    LookupBox* cbDepartamento;
    QPushButton* btnGerar;
};
