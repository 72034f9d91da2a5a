/*
 * Drives LeituraCmc7 through QtTest data tables: each *_data slot fills named columns, and its
 * partner slot reads them back by QFETCH or QTEST. linha takes a raw frame from the reader and the
 * expected prefix, and returns a Leitura holding either the digits or an error text. le parses a
 * config.ini file into a Configuracao or throws OperatorError. The le cases first write the ini
 * bytes to a temporary file, so parsing runs on a real path.
 */
#include "core/LeituraCmc7.h"
#include "platform/data/OperatorError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Quadro = LeituraCmc7::Configuracao::Quadro;
// Registers Quadro as a metatype so it can be a column type in le_data and be fetched by QTEST.
Q_DECLARE_METATYPE(Quadro)

namespace {
// A line whose check digits hold, in its three groups of 8, 10 and 12 digits.
const QString Digitos = QStringLiteral("001234510180001235500001234566");
// The same 30 digits as a frame: '<' before group one, '<' before group two, '>' before group
// three and ':' after it, 1+8+1+10+1+12+1 = 34 characters.
const QString Quadro34 = QStringLiteral("<00123451<0180001235>500001234566:");
// The three error texts linha returns; rows compare them verbatim, so a change of wording in
// LeituraCmc7 must be made here too.
const QString Incompleta = QStringLiteral("leitura incompleta ou com caracteres ilegíveis");
const QString ForaDoLugar = QStringLiteral("leitura incompleta ou com marcadores fora do lugar");
const QString AMais = QStringLiteral("leitura com caracteres a mais");

// Builds the exact OperatorError text for a bad value: key and section are taken as Latin-1, the
// value as UTF-8, and the value is quoted as written in the file.
QString invalido(const char* chave, const char* secao, const char* valor) {
    return QStringLiteral("O config.ini tem um valor inválido na chave %1 da seção [%2]: \"%3\".")
        .arg(QLatin1String(chave), QLatin1String(secao), QString::fromUtf8(valor));
}
} // namespace

class TstLeituraCmc7 : public QObject {
    Q_OBJECT

private slots:
    void linha_data();
    void linha();
    void le_data();
    void le();
};

// A row with an empty erro expects Digitos back; a row with an error expects empty digitos, so a
// failed read never hands out partial digits.
void TstLeituraCmc7::linha_data() {
    QTest::addColumn<QString>("quadro");
    QTest::addColumn<QString>("prefixo");
    QTest::addColumn<QString>("digitos");
    QTest::addColumn<QString>("erro");
    const QString marcador = QStringLiteral("<");
    QTest::newRow("markers") << Quadro34 << marcador << Digitos << "";
    // Without the final ':' the frame is still whole.
    QTest::newRow("no end marker") << Quadro34.chopped(1) << marcador << Digitos << "";
    // Letters in every marker place are taken as markers, while '#' in place of '>' further down
    // is refused.
    QTest::newRow("letters") << "A00123451B0180001235C500001234566D" << marcador << Digitos << "";
    QTest::newRow("letter as prefix") << "A00123451B0180001235C500001234566"
                                      << "A" << Digitos << "";
    QTest::newRow("reader's prefix") << "LT" + Quadro34 << "LT" << Digitos << "";
    QTest::newRow("no prefix") << Quadro34 << "" << Digitos << "";
    // A multi-character prefix that is absent gets its own message, not the misplaced-markers one.
    QTest::newRow("prefix missing") << Quadro34 << "LT"
                                    << ""
                                    << "a leitura não começa pelo prefixo da leitora";
    // Unlike the LT rows, a frame that does not start with '<' when the prefix is '<' is reported
    // as markers out of place, not as a missing prefix.
    QTest::newRow("prefix not taken off") << "LT" + Quadro34 << marcador << "" << ForaDoLugar;
    QTest::newRow("empty") << "" << marcador << "" << ForaDoLugar;
    QTest::newRow("first marker missing") << Quadro34.mid(1) << marcador << "" << ForaDoLugar;
    QTest::newRow("garbled marker")
        << QString(Quadro34).replace('>', '#') << marcador << "" << ForaDoLugar;
    // Group one has 7 digits here; a short group counts as incomplete, not as misplaced markers.
    QTest::newRow("group one digit short")
        << "<0012345<0180001235>500001234566:" << marcador << "" << Incompleta;
    // left(25) keeps the first two groups with their markers, 1+8+1+10+1 = 21 characters, plus
    // only 4 digits of group three.
    QTest::newRow("cut in the last group") << Quadro34.left(25) << marcador << "" << Incompleta;
    QTest::newRow("garbled digit")
        << QString(Quadro34).replace(3, 1, '?') << marcador << "" << Incompleta;
    // U+0663 is a decimal digit in Unicode but not one of '0' to '9'; it must be rejected as
    // illegible.
    QTest::newRow("digit of another script")
        << QString(Quadro34).replace(3, 1, QChar(0x0663)) << marcador << "" << Incompleta;
    // Group three has 13 digits.
    QTest::newRow("extra digit") << "<00123451<0180001235>5000012345667:" << marcador << ""
                                 << AMais;
    QTest::newRow("after the end marker") << Quadro34 + "7" << marcador << "" << AMais;
    QTest::newRow("two end markers") << Quadro34 + ":" << marcador << "" << AMais;
    // linha does not trim a trailing CR; it counts as one character too many.
    QTest::newRow("a CR left in") << Quadro34 + "\r" << marcador << "" << AMais;
}

void TstLeituraCmc7::linha() {
    QFETCH(QString, quadro);
    QFETCH(QString, prefixo);
    QFETCH(QString, digitos);
    QFETCH(QString, erro);
    const LeituraCmc7::Leitura leitura = LeituraCmc7::linha(quadro, prefixo);
    QCOMPARE(leitura.erro, erro);
    QCOMPARE(leitura.digitos, digitos);
}

// Defaults seen in these rows when a key is absent or empty: port TECLADO, speed 9600, framing CR,
// prefix '<' and a ceiling of 100000000 cents.
void TstLeituraCmc7::le_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("porta");
    QTest::addColumn<int>("velocidade");
    QTest::addColumn<Quadro>("quadro");
    QTest::addColumn<QString>("prefixo");
    QTest::addColumn<qint64>("valorMaximoCentavos");
    QTest::addColumn<QString>("erro");
    const QString teclado = QStringLiteral("TECLADO");
    const qint64 milhao = 100000000;
    QTest::newRow("other sections only") << QByteArray("[DB]\nCAMINHO=x.db\n") << teclado << 9600
                                         << Quadro::CR << "<" << milhao << "";
    // Lines end in CR LF here; VALOR_MAXIMO uses '.' for thousands and ',' for decimals, so
    // 50.000,00 becomes 5000000 cents.
    QTest::newRow("serial reader")
        << QByteArray("[LEITORA]\r\nPORTA=/dev/ttyUSB0\r\nVELOCIDADE=19200\r\nQUADRO=StxEtx\r\n"
                      "PREFIXO=LT\r\n[CAPTURA]\r\nVALOR_MAXIMO=50.000,00\r\n")
        << "/dev/ttyUSB0" << 19200 << Quadro::StxEtx << "LT" << qint64(5000000) << "";
    // Section, key and framing value are matched without regard to case, and spaces around '=' are
    // allowed.
    QTest::newRow("CR LF, lower case") << QByteArray("[leitora]\nquadro = crlf\n") << teclado
                                       << 9600 << Quadro::CRLF << "<" << milhao << "";
    QTest::newRow("CR") << QByteArray("[LEITORA]\nQUADRO=CR\nPORTA=ttyS0\n") << "ttyS0" << 9600
                        << Quadro::CR << "<" << milhao << "";
    QTest::newRow("empty values keep the defaults")
        << QByteArray("[LEITORA]\nPORTA=\nVELOCIDADE=\nQUADRO=\n[CAPTURA]\nVALOR_MAXIMO=\n")
        << teclado << 9600 << Quadro::CR << "<" << milhao << "";
    // The bad value appears verbatim in the message; 'cr lf' shows that a framing name with an
    // inner space is not accepted.
    for (const char* valor : {"LF", "STX", "cr lf"})
        QTest::addRow("framing %s", valor)
            << QByteArray("[LEITORA]\nQUADRO=") + valor << teclado << 0 << Quadro::CR << ""
            << qint64(0) << invalido("QUADRO", "LEITORA", valor);
    // The speed must be a positive whole number; a decimal comma is refused.
    for (const char* valor : {"0", "-9600", "rapida", "9600,5"})
        QTest::addRow("speed %s", valor)
            << QByteArray("[LEITORA]\nVELOCIDADE=") + valor << teclado << 0 << Quadro::CR << ""
            << qint64(0) << invalido("VELOCIDADE", "LEITORA", valor);
    // The ceiling must be above zero with at most two decimals, so 1,23456 is refused as well as
    // zero and negatives.
    for (const char* valor : {"0", "0,00", "-1,00", "muito", "1,23456"})
        QTest::addRow("ceiling %s", valor)
            << QByteArray("[CAPTURA]\nVALOR_MAXIMO=") + valor << teclado << 0 << Quadro::CR << ""
            << qint64(0) << invalido("VALOR_MAXIMO", "CAPTURA", valor);
}

// The temporary directory and its config.ini are removed when dir leaves scope at the end of each
// row.
void TstLeituraCmc7::le() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, erro);
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("config.ini"));
    QFile arquivo(caminho);
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(ini);
    // close flushes the bytes before le opens the path.
    arquivo.close();
    try {
        const LeituraCmc7::Configuracao c = LeituraCmc7::le(caminho);
        // Reached only when le returned; a row that expects an error fails here because its erro
        // is not empty.
        QCOMPARE(QString(), erro);
        QTEST(c.porta, "porta");
        QTEST(c.velocidade, "velocidade");
        QTEST(c.quadro, "quadro");
        QTEST(c.prefixo, "prefixo");
        QTEST(c.valorMaximo.cents(), "valorMaximoCentavos");
    } catch (const OperatorError& e) {
        // A row expecting success that throws fails here, with the thrown message shown.
        QCOMPARE(e.message(), erro);
    }
}

QTEST_GUILESS_MAIN(TstLeituraCmc7)
#include "tst_leituracmc7.moc"
