#pragma once

#include "bankfiles/udtmDevolucaoCheque.h"
#include "platform/widgets/ScreenFrame.h"

#include <QPointer>

class DbGrid;
class LeitoraSerial;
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

    TdtmDevolucaoCheque* dataModule() const { return dtmDevolucaoCheque; }

    // The next showing lists the lots on lot `codLote` (another screen opening this one on it).
    void posicionaNoLote(int codLote) { m_loteInicial = codLote; }

    // The reason chosen in cbAlinea; 0 for none.
    int alineaEscolhida() const;

public slots:
    void btnDevolverClick();
    void pesquisaLote();
    // Enter in the line box: goes to the cheque's lot and adds the cheque to the selection.
    void edLinhaChequeEnter();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A reader's frame, from wherever the focus was; its line goes to the line box.
    void leituraRecebida(const QString& quadro);
    void linhaLida(const QString& digitos);
    // A read that cannot be a cheque's line: a beep and the status line.
    void leituraRecusada(const QString& texto);
    void FormShow() override;
    void carregaAlineas();
    // Shows a warning about the line in the box; the box keeps the focus.
    void recusaLinha(const QString& texto, bool limpa);

    Connection* m_cnx;
    QPointer<LeitoraSerial> m_leitoraSerial;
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
