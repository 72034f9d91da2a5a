#pragma once

#include "core/Resumo.h"
#include "platform/report/ReportDef.h"
#include "platform/widgets/ScreenFrame.h"

#include <functional>

class Connection;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "Resumo do dia": what is waiting and what happened today, at a glance, and the charts.
class TfrmResumo : public ScreenFrame {
    Q_OBJECT
public:
    explicit TfrmResumo(Connection* cnx, QWidget* parent = nullptr);
    ~TfrmResumo() override;

    // Where a double click on a lot leads: the screen that acts on it.
    enum class Destino { Geracao, Devolucao };
    // Opens the screen of `destino` on the lot `codLote`; set by the program (main.cpp), which
    // knows the screens.
    static std::function<void(Destino destino, int codLote)> abreLote;

    // What a bank file on disk is next to the digest its generation logged: "confere",
    // "alterado" or "não encontrado".
    static QString situacaoArquivo(const QString& caminho, const QString& resumo);

    // The figures shown, as read by the last Atualizar.
    const Resumo::Dia& dia() const { return m_dia; }

public slots:
    // Reads every section again; a failure (a lost server) is shown once and the panel stays
    // empty until the next showing or press of the button.
    void btnAtualizarClick();
    void btnGraficosClick();
    // The four lists, as shown, to a spreadsheet: a sheet each, with the totals the panel
    // gives above them.
    void btnPlanilhaClick();
    void chkMostrarAoEntrarClick(bool mostra);

protected:
    void FormShow() override;

private:
    void mostraLotes();
    void mostraDevolvidos();
    void mostraArquivos();
    void mostraSalarios();
    void lotesDoubleClick(int row);
    void devolvidosDoubleClick(int row);
    // A role without the right to generate is refused the generation screen, and the refusal
    // logged, as the generation itself does.
    void abre(Destino destino, int codLote, const QString& numLote);

    Connection* m_cnx;
    Resumo::Dia m_dia;
    // The lists' rows as the grids show them and the spreadsheet writes them.
    Report::TableRows m_lotes{{}};
    Report::TableRows m_devolvidos{{}};
    Report::TableRows m_arquivos{{}};
    Report::TableRows m_salarios{{}};
    QDate m_hoje;
    QLabel* lblLotes;
    QTableWidget* grdLotes;
    QLabel* lblDevolvidos;
    QTableWidget* grdDevolvidos;
    QLabel* lblArquivos;
    QTableWidget* grdArquivos;
    QLabel* lblSalarios;
    QTableWidget* grdSalarios;
    QCheckBox* chkMostrarAoEntrar;
    QPushButton* btnAtualizar;
    QPushButton* btnGraficos;
    QPushButton* btnPlanilha;
};
