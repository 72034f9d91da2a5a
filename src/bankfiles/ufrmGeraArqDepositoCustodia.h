#pragma once

#include "bankfiles/udtmGeraArqDepositoCustodia.h"
#include "platform/widgets/ScreenFrame.h"

#include <functional>

class DbGrid;
class QAction;
class QMenu;
class QPushButton;
class SelectionBar;
struct DbGridCell;

// Generation of the deposit/custody file: the lots with their totals, the cheques of the
// chosen lot, the first generation of a lot, the re-presentation of its returned cheques and
// the release of a lot for a new generation.
class TfrmGeraArqDepositoCustodia : public ScreenFrame {
    Q_OBJECT
public:
    explicit TfrmGeraArqDepositoCustodia(Connection* cnx, QWidget* parent = nullptr);

    // The next showing lists the lots on lot `codLote` (another screen opening this one on it).
    void posicionaNoLote(int codLote) { m_loteInicial = codLote; }

public slots:
    void btnGerarClick();
    void pesquisaLote();
    void regeraLote();
    void selecionaTodos();
    void desfazSelecao();

private:
    void FormShow() override;
    void chequesLidos();
    void ajustaModo();
    void geraPrimeira();
    void reapresenta();
    // Writes the file with `grava`: the hourglass meanwhile, a refusal or failure told, success
    // told only once the file is in place; the lot list read again on lot `lote`.
    void gravaArquivo(int lote, const std::function<void()>& grava);
    // The confirmation and the save dialog; the chosen path, or empty to stop.
    QString perguntaArquivo();
    void falhou(const QString& texto);
    void drawCell(DbGridCell& cell) const;

    Connection* m_cnx;
    int m_loteInicial = 0; // where the next showing puts the lot list; 0: its first lot
    int m_ultimoLote = 0;
    bool m_modoGerado = false; // the generated-lot mode the cheque grid is in
    QString m_arquivo;         // the name chosen last in the save dialog
    TdtmGeraArqDepositoCustodia* dtmGeraArqDepositoCustodia = nullptr;
    DbGrid* gradeLotes;   // lots
    DbGrid* gradeCheques; // cheques
    QMenu* menuLotes;
    QAction* acaoPesquisar;
    QAction* acaoRegerar;
    QMenu* menuCheques;
    QAction* acaoSelecionarTodos;
    QAction* acaoDesfazerSelecao;
    QPushButton* btnGerar;
    SelectionBar* barraSelecao;
};
