/*
 * Wraps a SerialFrameReader so that a screen receives checked CMC-7 lines. Each frame the port
 * delivers passes through quadroLido, which parses it with the prefix fixed at construction and
 * validates the check digits, then emits either linhaLida or leituraInvalida. Port failures are
 * forwarded as leitoraPerdida, and daTela builds a reader from the current settings and wires all
 * three signals to the screen's callbacks.
 */
#include "core/LeitoraSerial.h"

#include "core/LinhaCheque.h"
#include "platform/data/OperatorError.h"
#include "platform/devices/SerialFrameReader.h"

#include <stdexcept>

namespace {
// CR, and any value not listed, maps to Framing::CR.
Framing enquadramento(LeituraCmc7::Configuracao::Quadro quadro) {
    switch (quadro) {
    case LeituraCmc7::Configuracao::Quadro::CRLF:
        return Framing::CRLF;
    case LeituraCmc7::Configuracao::Quadro::StxEtx:
        return Framing::StxEtx;
    case LeituraCmc7::Configuracao::Quadro::CR:
        break;
    }
    return Framing::CR;
}
} // namespace

LeitoraSerial::LeitoraSerial(const LeituraCmc7::Configuracao& configuracao, QObject* parent)
    : QObject(parent), m_prefixo(configuracao.prefixo) {
    // Refused before the port object exists, so nothing is left half built.
    if (configuracao.teclado())
        throw std::invalid_argument("LeitoraSerial: a leitora configurada é de teclado");
    m_leitora = new SerialFrameReader(configuracao.porta, configuracao.velocidade,
                                      enquadramento(configuracao.quadro), this);
    connect(m_leitora, &SerialFrameReader::frameRead, this, &LeitoraSerial::quadroLido);
    connect(m_leitora, &SerialFrameReader::frameRejected, this, &LeitoraSerial::leituraInvalida);
    connect(m_leitora, &SerialFrameReader::portFailed, this, &LeitoraSerial::leitoraPerdida);
}

LeitoraSerial* LeitoraSerial::daTela(QObject* tela, std::function<void(const QString&)> linha,
                                     std::function<void(const QString&)> aviso) {
    const LeituraCmc7::Configuracao& c = LeituraCmc7::atual();
    if (c.teclado())
        return nullptr;
    auto* leitora = new LeitoraSerial(c, tela);
    connect(leitora, &LeitoraSerial::linhaLida, tela, linha);
    connect(leitora, &LeitoraSerial::leituraInvalida, tela, aviso);
    connect(leitora, &LeitoraSerial::leitoraPerdida, tela, aviso);
    try {
        // A port that fails to open still yields the reader, closed and owned by the screen; the
        // operator only sees the message.
        leitora->abre();
    } catch (const OperatorError& e) {
        aviso(e.message());
    }
    return leitora;
}

void LeitoraSerial::abre() {
    if (!m_leitora->open())
        throw OperatorError(m_leitora->errorString());
}

void LeitoraSerial::fecha() {
    m_leitora->close();
}

bool LeitoraSerial::aberta() const {
    return m_leitora->isOpen();
}

void LeitoraSerial::quadroLido(const QString& quadro) {
    const LeituraCmc7::Leitura leitura = LeituraCmc7::linha(quadro, m_prefixo);
    if (!leitura.ok()) {
        emit leituraInvalida(leitura.erro);
        return;
    }
    // ValidaLinhaCheque reports success as the character '0'; any other result is turned into the
    // warning text.
    const QChar resultado = ValidaLinhaCheque(leitura.digitos);
    if (resultado != QLatin1Char('0')) {
        emit leituraInvalida(MensagemLinhaCheque(resultado));
        return;
    }
    emit linhaLida(leitura.digitos);
}
