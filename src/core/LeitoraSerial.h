#pragma once

#include "core/LeituraCmc7.h"

#include <QObject>
#include <QString>
#include <functional>

class SerialFrameReader;

// A CMC-7 reader on a serial port, as the screens want it: lines, not bytes. Each frame the
// reader sends becomes either the 30 digits of a line whose three check digits hold, or the
// reason the read cannot be used (the frame refused, a misread, a wrong check digit), so the
// screen can ask for the cheque to be read again.
class LeitoraSerial : public QObject {
    Q_OBJECT

public:
    // `configuracao` names a port (not TECLADO: a keyboard reader types its frames), its speed,
    // its framing and the reader's prefix. Raises std::invalid_argument for TECLADO.
    explicit LeitoraSerial(const LeituraCmc7::Configuracao& configuracao,
                           QObject* parent = nullptr);

    // The reader config.ini names for this copy, open and tied to a screen: `linha` for each
    // line read, `aviso` for a bad read or a port that failed. None (nullptr) for a keyboard
    // reader; a port that cannot be opened is told through `aviso`.
    static LeitoraSerial* daTela(QObject* tela, std::function<void(const QString&)> linha,
                                 std::function<void(const QString&)> aviso);

    // Opens the reader's port; raises OperatorError with the text for the operator when it
    // cannot.
    void abre();
    void fecha();
    bool aberta() const;

signals:
    // A line read whole whose check digits hold: its 30 digits.
    void linhaLida(const QString& digitos30);
    // A read that gave no usable line, and why (for the status line).
    void leituraInvalida(const QString& motivo);
    // The port stopped working while open (the reader unplugged): what to tell the operator.
    void leitoraPerdida(const QString& mensagem);

private:
    void quadroLido(const QString& quadro);

    QString m_prefixo;
    SerialFrameReader* m_leitora;
};
