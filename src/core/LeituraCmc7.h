#pragma once

#include "platform/data/Money.h"

#include <QString>

// What a CMC-7 reader sends, and the office's settings for its reader and the cheques it takes.
//
// A reader sends the line between its markers: '<' before bank and branch, '<' before clearing
// house and cheque number, '>' before the account group and ':' at the end (34 characters);
// some send the letters A to E for the markers, some a prefix of the office's choice before the
// frame. A keyboard reader types the frame, often followed by Enter; a serial reader frames it
// with CR, CR LF, or STX ... ETX and a check byte.
namespace LeituraCmc7 {

// The office's settings, from config.ini's sections [LEITORA] and [CAPTURA]:
//   [LEITORA] PORTA=TECLADO | /dev/ttyUSB0   VELOCIDADE=9600   QUADRO=CR | CRLF | STXETX
//             PREFIXO=<
//   [CAPTURA] VALOR_MAXIMO=1000000,00
struct Configuracao {
    enum class Quadro { CR, CRLF, StxEtx };
    QString porta = QStringLiteral("TECLADO");
    int velocidade = 9600;
    Quadro quadro = Quadro::CR;
    // What begins a frame: the first marker itself unless the reader sends a prefix.
    QString prefixo = QStringLiteral("<");
    // No cheque is worth more: a value above it is a misread or a mistyped value.
    Money valorMaximo = Money::fromCents(100000000);

    bool teclado() const {
        return porta.compare(QLatin1String("TECLADO"), Qt::CaseInsensitive) == 0;
    }
};

// The settings in the file `configIni`, the defaults for what it leaves out. A value that cannot
// be right (an unknown framing, a speed or a ceiling that is not a positive number) raises
// OperatorError (a std::runtime_error) naming the section and the key.
Configuracao le(const QString& configIni);

// The settings of this copy of the program: read at each login, the defaults until then.
const Configuracao& atual();
void defineAtual(const Configuracao& c);

// Whether `c` stands where a marker does: '<', '>', ':' or a letter A to E.
bool marcador(QChar c);

// One frame read: the line's 30 digits, or what is wrong with the frame.
struct Leitura {
    QString digitos;
    QString erro;
    bool ok() const { return erro.isEmpty(); }
};

// What a reading screen makes of one frame of this copy's reader (its prefix from atual()):
// the line's digits when the frame holds a line whose check digits hold, else the text for the
// screen's status line ("Leitura inválida: ...", or the check digit's warning on one line).
Leitura lida(const QString& quadro);

// The characters of a whole frame: the reader's own prefix, when it sends one, and the 34 of
// the line with its four markers.
int tamanhoQuadro(const QString& prefixo);

// The line of one frame, its framing bytes already removed: the prefix (when it is not the
// first marker), then the three groups of 8, 10 and 12 digits each after its marker; the end
// marker may be missing when Enter or the framing ended the frame. The line's check digits
// are judged elsewhere (ValidaLinhaCheque).
Leitura linha(const QString& quadro, const QString& prefixo = QStringLiteral("<"));

} // namespace LeituraCmc7
