#pragma once

#include "dashboard/GraficoSaida.h"
#include "platform/widgets/ScreenFrame.h"

#include <QDate>

class Connection;
class DbDateEdit;
class QChartView;
class QLabel;
class QPushButton;
class QTabWidget;

// The months in pictures: deposits and custody per month, returns per reason, cheques captured
// per day; each printable and exportable.
class TfrmGraficos : public ScreenFrame {
    Q_OBJECT
public:
    explicit TfrmGraficos(Connection* cnx, QWidget* parent = nullptr);
    ~TfrmGraficos() override;

    // The day the charts end on; today unless a test says otherwise.
    void setHoje(const QDate& hoje) { m_hoje = hoje; }

    // The chart of the tab shown, with its title and its lines.
    GraficoSaida::Conteudo atual() const;

public slots:
    // Reads and draws the chart of the tab shown, unless read since the screen was shown.
    void atualiza();
    void btnAtualizarClick();
    void btnImprimirClick();
    void btnExportarPngClick();
    void btnExportarPdfClick();

protected:
    void FormShow() override;

private:
    void mostraDepositos();
    void mostraDevolucoes();
    void mostraCapturas();

    Connection* m_cnx;
    QDate m_hoje;
    QList<GraficoSaida::Conteudo> m_conteudos;
    QList<bool> m_lidos{false, false, false}; // the charts read since the screen was shown
    QTabWidget* tabGraficos;
    QChartView* chtDepositos;
    QChartView* chtDevolucoes;
    QChartView* chtCapturas;
    QLabel* lblDepositos;
    QLabel* lblDevolucoes;
    QLabel* lblCapturas;
    DbDateEdit* edtDe;
    DbDateEdit* edtAte;
    QPushButton* btnAtualizar;
    QPushButton* btnImprimir;
    QPushButton* btnExportarPng;
    QPushButton* btnExportarPdf;
};
