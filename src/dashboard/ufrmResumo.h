#pragma once

#include "platform/widgets/ScreenFrame.h"

#include <functional>

class Connection;
class QPushButton;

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

    QPushButton* btnGraficos;

public slots:
    void btnGraficosClick();

private:
    Connection* m_cnx;
};
