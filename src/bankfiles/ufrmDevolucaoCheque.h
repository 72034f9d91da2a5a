#pragma once

#include "bankfiles/udtmDevolucaoCheque.h"
#include "platform/widgets/ScreenFrame.h"

class DbGrid;
class LeitoraDaTela;
class DigitLineEdit;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class SelectionBar;

// Returned cheques: the generated lots, all the cheques of the chosen lot, and the marking of
// the selected ones as returned.
class TfrmDevolucaoCheque : public ScreenFrame {
    Q_OBJECT
public:
    explicit TfrmDevolucaoCheque(Connection* cnx, QWidget* parent = nullptr);

    // The next showing lists the lots on lot `codLote` (another screen opening this one on it).
    void posicionaNoLote(int codLote) { m_loteInicial = codLote; }

    // The reason chosen in cbAlinea; 0 for none.
    int alineaEscolhida() const;

public slots:
    void btnDevolverClick();
    void pesquisaLote();
    // Enter in the line box: goes to the cheque's lot and adds the cheque to the selection.
    void edLinhaChequeEnter();

private:
    void FormShow() override;
    void carregaAlineas();
    // Shows a warning about the line in the box; the box keeps the focus.
    void recusaLinha(const QString& texto, bool limpa);

    Connection* m_cnx;
    // The office's reader: its lines go to the line box and on as an Enter there.
    LeitoraDaTela* m_leitora;
    int m_loteInicial = 0; // where the next showing puts the lot list; 0: its first lot
    TdtmDevolucaoCheque* dtmDevolucaoCheque = nullptr;
    DbGrid* gradeLotes;   // lots
    DbGrid* gradeCheques; // cheques
    QMenu* menuLotes;
    QAction* acaoPesquisar;
    DigitLineEdit* edLinhaCheque; // a cheque's line, typed or scanned
    QPushButton* btnDevolver;
    QComboBox* cbAlinea; // the reason recorded by "Devolver"; none until one is chosen
    SelectionBar* barraSelecao;
};
