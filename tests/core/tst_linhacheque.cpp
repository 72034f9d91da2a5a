/*
 * Checks the cheque-line helpers against two valid 30-digit lines and variants of them made by
 * with(). CalculaDVModulo10 gives the check digit of a digit string, or -1. ValidaLinhaCheque
 * returns a code character, which MensagemLinhaCheque turns into a message. SeparaLinhaCheque
 * splits a line into nine fields, which joined and formatted put back together.
 */
#include "core/LinhaCheque.h"

#include <QTest>

namespace {
// A valid line: bank 001, branch 2345, DV2 1, clearing house 018, number 000123, type 5,
// DV1 5, account 0000123456, DV3 6.
const QString Valid = QStringLiteral("001234510180001235500001234566");
// A valid line whose three check digits are 0: each group's digit sum is a multiple of 10.
const QString ValidZeros = QStringLiteral("756300200900001095000000070490");

// `line` with the digits at the given positions (from 1) replaced.
QString with(QString line, std::initializer_list<std::pair<int, char>> changes) {
    // Positions count from 1; line is a copy, so the shared constants stay unchanged.
    for (auto [pos, digit] : changes)
        line[pos - 1] = QLatin1Char(digit);
    return line;
}
} // namespace

class TstLinhaCheque : public QObject {
    Q_OBJECT

private slots:
    void modulo10_data();
    void modulo10();
    void validaLinha_data();
    void validaLinha();
    void separaLinha_data();
    void separaLinha();
    void mensagem_data();
    void mensagem();
};

void TstLinhaCheque::modulo10_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("expected");
    // The expectations fit weights 2, 1, 2, ... from the rightmost digit, with the digits of each
    // product summed and a result of (10 - sum mod 10) mod 10. For 1234567: 7·2=14→5, 6, 5·2=10→1,
    // 4, 3·2=6, 2, 1·2=2; the sum is 26, so 4.
    QTest::newRow("1234567") << "1234567" << 4;
    QTest::newRow("bank and branch") << "0012345" << 5;
    QTest::newRow("clearing, number, type") << "0180001235" << 1;
    QTest::newRow("account") << "0000123456" << 6;
    QTest::newRow("sum multiple of 10, 7 digits") << "7563002" << 0;
    QTest::newRow("sum multiple of 10, 10 digits") << "0000007049" << 0;
    // A sum of 0 gives 0, not 10.
    QTest::newRow("all zeros") << "0000000" << 0;
    // Each 9 doubled is 18, summed to 9; seven nines give 63, so 7, where unsummed products would
    // give 99 and so 1.
    QTest::newRow("nines") << "9999999" << 7;
    // Any non-digit yields -1.
    QTest::newRow("not a digit") << "12a4567" << -1;
}

void TstLinhaCheque::modulo10() {
    QFETCH(QString, digits);
    QFETCH(int, expected);
    QCOMPARE(CalculaDVModulo10(digits), expected);
}

// Code '2' means position 19 disagrees with the check of positions 1–7, '1' that position 8
// disagrees with positions 9–18, and '3' that position 30 disagrees with positions 20–29; '0'
// means all hold.
void TstLinhaCheque::validaLinha_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("valid") << Valid << "0";
    QTest::newRow("check digits 0") << ValidZeros << "0";
    // Each of these three still holds when the digits of the products are not summed.
    QTest::newRow("19 set to 6") << with(Valid, {{19, '6'}}) << "2";
    QTest::newRow("8 set to 2") << with(Valid, {{8, '2'}}) << "1";
    QTest::newRow("30 set to 7") << with(Valid, {{30, '7'}}) << "3";
    // Every other digit at each check position.
    for (auto [pos, code] : {std::pair{19, "2"}, {8, "1"}, {30, "3"}}) {
        // Each check position gets every digit but its right one, on both lines, so a wrong 0 is
        // caught as well as any other.
        for (char d = '0'; d <= '9'; ++d) {
            if (Valid[pos - 1] != QLatin1Char(d))
                QTest::addRow("%d set to %c", pos, d) << with(Valid, {{pos, d}}) << code;
            if (ValidZeros[pos - 1] != QLatin1Char(d))
                QTest::addRow("zeros, %d set to %c", pos, d)
                    << with(ValidZeros, {{pos, d}}) << code;
        }
    }
    // With several wrong, the code reported follows the order 2, then 1, then 3; for example, 8
    // and 30 both wrong gives 1.
    QTest::newRow("8 and 19") << with(Valid, {{8, '2'}, {19, '6'}}) << "2";
    QTest::newRow("19 and 30") << with(Valid, {{19, '6'}, {30, '7'}}) << "2";
    QTest::newRow("8 and 30") << with(Valid, {{8, '2'}, {30, '7'}}) << "1";
    QTest::newRow("all three") << with(Valid, {{8, '2'}, {19, '6'}, {30, '7'}}) << "2";
    QTest::newRow("group digit wrong, bank") << with(Valid, {{1, '1'}}) << "2";
    QTest::newRow("group digit wrong, type") << with(Valid, {{18, '4'}}) << "1";
    QTest::newRow("group digit wrong, account") << with(Valid, {{20, '9'}}) << "3";
    // Characters after position 30 are ignored.
    QTest::newRow("longer, judged on 30") << Valid + "12345"
                                          << "0";
    QTest::newRow("longer, 30 wrong") << with(Valid, {{30, '7'}}) + "6"
                                      << "3";
    // A non-digit in the account makes its check -1, which no digit matches, so the code is 3; a
    // line cut at 25 fails the same way.
    QTest::newRow("letter in account") << with(Valid, {{25, 'x'}}) << "3";
    QTest::newRow("short of the account") << Valid.left(25) << "3";
}

void TstLinhaCheque::validaLinha() {
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(QString(ValidaLinhaCheque(line)), expected);
}

void TstLinhaCheque::separaLinha_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("formatted");
    // Widths 3, 4, 1, 3, 6, 1, 1, 10 and 1 add up to 30.
    const QStringList groups{"001", "2345", "1", "018", "000123", "5", "5", "0000123456", "6"};
    // formatted puts a space after 8 and after 18 digits.
    const QString formatted = QStringLiteral("00123451 0180001235 500001234566");
    QTest::newRow("30 digits") << Valid << groups << formatted;
    QTest::newRow("longer") << Valid + "999" << groups << formatted;
    QTest::newRow("check digits 0")
        << ValidZeros
        << QStringList{"756", "3002", "0", "090", "000109", "5", "0", "0000007049", "0"}
        << "75630020 0900001095 000000070490";
}

void TstLinhaCheque::separaLinha() {
    QFETCH(QString, line);
    QFETCH(QStringList, groups);
    QFETCH(QString, formatted);
    const LinhaCheque c = SeparaLinhaCheque(line);
    const QStringList got{c.banco,       c.agencia, c.dv2,   c.compe, c.numCheque,
                          c.tipificacao, c.dv1,     c.conta, c.dv3};
    QCOMPARE(got, groups);
    // joined gives back only the first 30 characters, so the extra digits of the longer row are
    // dropped.
    QCOMPARE(c.joined(), line.left(30));
    QCOMPARE(c.formatted(), formatted);
}

void TstLinhaCheque::mensagem_data() {
    QTest::addColumn<QChar>("code");
    QTest::addColumn<QString>("expected");
    // Code '0' gives no message.
    QTest::newRow("0") << QChar(u'0') << QString();
    QTest::newRow("1") << QChar(u'1') << "DV-1 Inválido. Verifique!!";
    QTest::newRow("2") << QChar(u'2') << "DV-2 Inválido. Verifique!!";
    QTest::newRow("3") << QChar(u'3') << "DV-3 Inválido. Verifique!!";
}

void TstLinhaCheque::mensagem() {
    QFETCH(QChar, code);
    QFETCH(QString, expected);
    QCOMPARE(MensagemLinhaCheque(code), expected);
}

QTEST_GUILESS_MAIN(TstLinhaCheque)
#include "tst_linhacheque.moc"
