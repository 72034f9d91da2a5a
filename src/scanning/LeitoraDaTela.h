#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class DigitLineEdit;
class LeitoraSerial;
class ScreenFrame;

// The office's CMC-7 reader, as config.ini said at the last login, tied to a working screen
// while it shows (set up at each showing, its port freed for the next screen at each hiding): a
// typing reader's frames come through the screen's keyboard, wherever the focus is; a serial
// reader's from its port, in turn with the keys typed ahead. A whole line goes to the screen's line
// box and then to `aceita`; a read that cannot be a cheque's line is refused with a beep on the
// status line (a dialog would take the next scan), the line box emptied and focused for the read
// again.
class LeitoraDaTela : public QObject {
public:
    LeitoraDaTela(ScreenFrame* tela, DigitLineEdit* caixaLinha, std::function<void()> aceita);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void liga();
    void quadroRecebido(const QString& quadro);
    void linhaLida(const QString& digitos);
    void recusa(const QString& texto);

    ScreenFrame* m_tela;
    DigitLineEdit* m_caixaLinha;
    std::function<void()> m_aceita;
    QPointer<LeitoraSerial> m_serial;
};
