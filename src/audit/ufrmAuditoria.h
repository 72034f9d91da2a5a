#pragma once

#include "core/AuditoriaLeitura.h"
#include "platform/widgets/ScreenFrame.h"

#include <memory>

class Connection;
class DbDateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class EntradasDoFiltro;
class TdtmAuditoria;

// The audit screen: the entries of a period, of one user, one action or one lot's whole
// history, newest first, read a page at a time as the list scrolls; and their listing.
class TfrmAuditoria : public ScreenFrame {
    Q_OBJECT
public:
    explicit TfrmAuditoria(Connection* cnx, QWidget* parent = nullptr);
    ~TfrmAuditoria() override;

public slots:
    void btnPesquisarClick();
    void btnImprimirClick();
    void btnPlanilhaClick();

private:
    void FormShow() override;
    // The filter the boxes hold; false (after saying why) when a date is missing or wrong.
    bool filtro(AuditoriaLeitura::Filtro& f);
    QString descreve(const AuditoriaLeitura::Filtro& f) const;
    std::unique_ptr<EntradasDoFiltro> entradasDoFiltro(AuditoriaLeitura::Filtro& f);
    void mostraTotal();

    Connection* m_cnx;
    TdtmAuditoria* dtmAuditoria;
    DbDateEdit* edDe;  // from
    DbDateEdit* edAte; // until
    QComboBox* cmbUsuario;
    QComboBox* cmbAcao;
    QLineEdit* edtLote;
    QPushButton* btnPesquisar;
    QPushButton* btnImprimir;
    QPushButton* btnPlanilha;
    QTableView* grdAuditoria;
    QLabel* lblTotal;
};
