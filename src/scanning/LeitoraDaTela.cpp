/*
 * Watches its screen's Show and Hide events. Each Show calls liga(), which registers the reader's
 * prefix, ':' and a frame size with the screen keyboard, and creates the serial reader only when
 * none exists. Each Hide deletes the serial reader; the QPointer then becomes null, so the next
 * Show creates a new one. Frames and serial lines both end in linhaLida() or recusa().
 */
#include "scanning/LeitoraDaTela.h"

#include "core/LeitoraSerial.h"
#include "core/LeituraCmc7.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/DigitLineEdit.h"
#include "platform/widgets/ScreenFrame.h"
#include "platform/widgets/ScreenKeyboard.h"

#include <QEvent>

LeitoraDaTela::LeitoraDaTela(ScreenFrame* tela, DigitLineEdit* caixaLinha,
                             std::function<void()> aceita)
    : QObject(tela), m_tela(tela), m_caixaLinha(caixaLinha), m_aceita(std::move(aceita)) {
    tela->installEventFilter(this);
}

bool LeitoraDaTela::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tela && event->type() == QEvent::Show)
        liga();
    else if (watched == m_tela && event->type() == QEvent::Hide)
        delete m_serial;
    // Returning false lets the screen handle its own Show and Hide as usual.
    return false;
}

void LeitoraDaTela::liga() {
    const LeituraCmc7::Configuracao& leitora = LeituraCmc7::atual();
    m_tela->keyboard()->setReader(leitora.prefixo, QLatin1Char(':'),
                                  LeituraCmc7::tamanhoQuadro(leitora.prefixo),
                                  [this](const QString& quadro) { quadroRecebido(quadro); });
    if (!m_serial)
        m_serial = LeitoraSerial::daTela(
            this,
            [this](const QString& digitos) {
                m_tela->keyboard()->inTurn([this, digitos] { linhaLida(digitos); });
            },
            [this](const QString& aviso) { recusa(aviso); });
}

void LeitoraDaTela::quadroRecebido(const QString& quadro) {
    const LeituraCmc7::Leitura l = LeituraCmc7::lida(quadro);
    // An unreadable frame is refused with the error text from the decoder.
    if (!l.ok())
        return recusa(l.erro);
    linhaLida(l.digitos);
}

void LeitoraDaTela::linhaLida(const QString& digitos) {
    // The line is placed in the box before m_aceita runs, so the callback reads it from there.
    m_caixaLinha->setText(digitos);
    m_aceita();
}

void LeitoraDaTela::recusa(const QString& texto) {
    Dialogs::beep();
    m_tela->showStatus(texto);
    m_caixaLinha->clear();
    m_caixaLinha->setFocus();
}
