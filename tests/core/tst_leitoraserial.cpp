/*
 * Tests LeitoraSerial, which reads cheque lines from a serial port, using a pseudo-terminal whose
 * slave path serves as the port. duzentasLeituras builds 200 framed reads in one of three
 * framings, five of them deliberately broken, and writes them as fast as the terminal accepts. It
 * checks the linhaLida and leituraInvalida signals in order, then closes the master and checks
 * that leitoraPerdida fires once and the port is closed. portaInexistente checks that opening a
 * missing path throws OperatorError naming the port.
 */
#include "core/LeitoraSerial.h"
#include "core/LinhaCheque.h"
#include "platform/data/OperatorError.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using Quadro = LeituraCmc7::Configuracao::Quadro;
// Lets Quadro serve as a QTest column type.
Q_DECLARE_METATYPE(Quadro)

namespace {
// The n-th of a series of distinct lines whose check digits hold.
QString linhaValida(int n) {
    const QString bancoAgencia = QStringLiteral("2371234");
    const QString compensacao =
        QStringLiteral("018") + QStringLiteral("%1").arg(n + 1, 6, 10, QLatin1Char('0')) + u'5';
    // The line is 30 digits, laid out as bank and branch (7), a check digit, the clearing field
    // (10), a check digit, the account (10) and a check digit. Each check digit comes from
    // CalculaDVModulo10 over its own field. n + 1 and n × 7919 + 13 both grow with n, so every
    // line differs; for n up to 194 the account fits its 10 digits.
    const QString conta = QStringLiteral("%1").arg(qint64(n) * 7919 + 13, 10, 10, QLatin1Char('0'));
    const auto dv = [](const QString& s) { return QString::number(CalculaDVModulo10(s)); };
    return bancoAgencia + dv(compensacao) + compensacao + dv(bancoAgencia) + conta + dv(conta);
}

// The line between its markers, as a reader sends it; every tenth one with letters.
QString comMarcadores(const QString& d, int n) {
    // The 30 digits are split 8, 10 and 12, with markers before, between and after, giving 34
    // characters. Index 20 is the third marker and index 32 is the account's check digit, which
    // the broken cases below use.
    const char* m = n % 10 == 0 ? "AABC" : "<<>:";
    return QLatin1Char(m[0]) + d.left(8) + QLatin1Char(m[1]) + d.mid(8, 10) + QLatin1Char(m[2]) +
           d.mid(18) + QLatin1Char(m[3]);
}

// The CR and CRLF framings just append their terminator. StxEtx wraps the content in 0x02 and 0x03
// and adds a byte that starts at 0x03 and is XORed with every content byte.
QByteArray enquadrado(const QByteArray& conteudo, Quadro quadro) {
    switch (quadro) {
    case Quadro::CR:
        return conteudo + '\r';
    case Quadro::CRLF:
        return conteudo + "\r\n";
    case Quadro::StxEtx:
        break;
    }
    char verificacao = 0x03;
    for (char c : conteudo)
        verificacao ^= c;
    return '\x02' + conteudo + '\x03' + verificacao;
}
} // namespace

class TstLeitoraSerial : public QObject {
    Q_OBJECT

private slots:
    void duzentasLeituras_data();
    void duzentasLeituras();
    void portaInexistente();
};

void TstLeitoraSerial::duzentasLeituras_data() {
    QTest::addColumn<Quadro>("quadro");
    QTest::addColumn<QString>("prefixo");
    QTest::newRow("CR") << Quadro::CR << "<";
    QTest::newRow("CR LF, reader's prefix") << Quadro::CRLF << "LT";
    QTest::newRow("STX ETX") << Quadro::StxEtx << "<";
}

// 200 frames written at full speed to a pseudo-terminal, 5 of them unusable: exactly the 195
// lines, in order, and the 5 refusals, each once.
void TstLeitoraSerial::duzentasLeituras() {
    QFETCH(Quadro, quadro);
    QFETCH(QString, prefixo);
    const int mestre = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(mestre >= 0);
    auto fechaMestre = qScopeGuard([&] { ::close(mestre); });
    QVERIFY(grantpt(mestre) == 0 && unlockpt(mestre) == 0);
    QVERIFY(fcntl(mestre, F_SETFL, fcntl(mestre, F_GETFL) | O_NONBLOCK) == 0);

    LeituraCmc7::Configuracao configuracao;
    configuracao.porta = QString::fromLatin1(ptsname(mestre));
    configuracao.velocidade = 9600;
    configuracao.quadro = quadro;
    configuracao.prefixo = prefixo;
    LeitoraSerial leitora(configuracao);
    QSignalSpy lidas(&leitora, &LeitoraSerial::linhaLida);
    QSignalSpy invalidas(&leitora, &LeitoraSerial::leituraInvalida);
    QSignalSpy perdida(&leitora, &LeitoraSerial::leitoraPerdida);
    leitora.abre();

    // With prefix "<", nothing is sent before the line. Any other prefix, such as "LT", is written
    // inside the frame ahead of the line text.
    const QString antes = prefixo == QLatin1String("<") ? QString() : prefixo;
    const auto quadroDe = [&](const QString& texto) {
        return enquadrado((antes + texto).toLatin1(), quadro);
    };
    QByteArray fluxo;
    QStringList esperadas;
    // The expected refusals, in the order of the broken frames at n = 20, 60, 100, 140 and 180.
    // The third and fourth messages depend on the framing.
    const QStringList motivos = {
        MensagemLinhaCheque(QLatin1Char('3')),
        QStringLiteral("leitura incompleta ou com marcadores fora do lugar"),
        quadro == Quadro::StxEtx ? QStringLiteral("quadro interrompido por outro")
                                 : QStringLiteral("leitura incompleta ou com caracteres ilegíveis"),
        quadro == Quadro::CR     ? QStringLiteral("leitura incompleta ou com caracteres ilegíveis")
        : quadro == Quadro::CRLF ? QStringLiteral("quadro sem CR antes do LF")
                                 : QStringLiteral("quadro com byte de verificação errado"),
        QStringLiteral("leitura com caracteres a mais"),
    };
    // boa counts only good lines, so a broken frame reuses the next good line's data without using
    // it up, and esperadas ends with exactly 195 lines.
    for (int n = 0, boa = 0; n < 200; ++n) {
        const QString texto = comMarcadores(linhaValida(boa), n);
        switch (n) {
        case 20: // the last check digit wrong
            fluxo += quadroDe(texto.left(32) +
                              QString::number((texto.at(32).digitValue() + 1) % 10) + texto.back());
            break;
        case 60: // a marker misread
            fluxo += quadroDe(QString(texto).replace(20, 1, QLatin1Char('#')));
            break;
        case 100: // cut short
            // Under StxEtx, only STX and 25 characters are sent, with no ETX, so the next frame's
            // STX interrupts it. The other framings send the 25 characters with their terminator.
            fluxo += quadro == Quadro::StxEtx ? '\x02' + (antes + texto.left(25)).toLatin1()
                                              : quadroDe(texto.left(25));
            break;
        case 140: { // the framing broken, or a byte no reader sends
            QByteArray quebrado = quadroDe(texto);
            // CR: byte 10 becomes 0xff. CRLF: the CR before the final LF is removed. StxEtx: the
            // verification byte is flipped by 0x10.
            if (quadro == Quadro::CR)
                quebrado[10] = '\xff';
            else if (quadro == Quadro::CRLF)
                quebrado.remove(quebrado.size() - 2, 1);
            else
                quebrado.back() ^= 0x10;
            fluxo += quebrado;
            break;
        }
        case 180: // one character too many
            fluxo += quadroDe(texto + QLatin1Char('7'));
            break;
        default:
            fluxo += quadroDe(texto);
            esperadas.append(linhaValida(boa++));
        }
        // A CR LF alone from time to time: skipped, it is no read.
        if (n == 50)
            fluxo += "\r\n";
    }

    // The master is non-blocking and the terminal may take only part of the stream at a time. Each
    // write goes on from escritos, and the notifier is turned off once everything is written.
    QSocketNotifier escrita(mestre, QSocketNotifier::Write);
    qsizetype escritos = 0;
    connect(&escrita, &QSocketNotifier::activated, this, [&] {
        const ssize_t n = ::write(mestre, fluxo.constData() + escritos, fluxo.size() - escritos);
        if (n > 0)
            escritos += n;
        if (escritos == fluxo.size())
            escrita.setEnabled(false);
    });
    // Each of the 200 frames must produce exactly one signal of one kind or the other within 15 s.
    QTRY_COMPARE_WITH_TIMEOUT(lidas.size() + invalidas.size(), 200, 15000);
    QTest::qWait(100); // none doubled, none late
    QStringList recebidas;
    for (const QList<QVariant>& sinal : lidas)
        recebidas.append(sinal.at(0).toString());
    QCOMPARE(recebidas, esperadas);
    QStringList recusas;
    for (const QList<QVariant>& sinal : invalidas)
        recusas.append(sinal.at(0).toString());
    QCOMPARE(recusas, motivos);

    // The reader unplugged: the port fails once and is closed.
    QCOMPARE(perdida.size(), 0);
    // Dismissing the guard avoids closing the master twice. Closing it makes the port fail as if
    // the reader had been unplugged.
    fechaMestre.dismiss();
    ::close(mestre);
    QTRY_COMPARE(perdida.size(), 1);
    QVERIFY(!leitora.aberta());
    // After a pause the count must still be 1, so the loss is reported only once.
    QTest::qWait(50);
    QCOMPARE(perdida.size(), 1);
}

void TstLeitoraSerial::portaInexistente() {
    QTemporaryDir pasta;
    LeituraCmc7::Configuracao configuracao;
    // A path inside a fresh empty temporary directory, so no such port exists.
    configuracao.porta = pasta.filePath(QStringLiteral("ttyUSB9"));
    LeitoraSerial leitora(configuracao);
    try {
        leitora.abre();
        QFAIL("a porta inexistente abriu");
    } catch (const OperatorError& e) {
        const QString esperado = QStringLiteral("Não foi possível abrir a porta da leitora %1: ")
                                     .arg(configuracao.porta);
        // The message must start with the fixed text naming the port and must go on past it.
        QVERIFY2(e.message().startsWith(esperado) && e.message().size() > esperado.size(),
                 qPrintable(e.message()));
    }
    QVERIFY(!leitora.aberta());
}

QTEST_GUILESS_MAIN(TstLeitoraSerial)
#include "tst_leitoraserial.moc"
