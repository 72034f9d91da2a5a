// The deposit/custody record, byte for byte, from the stored data.
#include "bankformats/DepositoCustodia.h"
#include "platform/files/RecordFile.h"

#include <QTest>

using DepositoCustodia::Cheque;

namespace {

// The cheque of a 30-digit CMC-7 line, cut as the capture stores it.
Cheque cheque(const QString& line, Money value) {
    // Splits the 30-digit line into its groups with SeparaLinhaCheque and pairs it with the value,
    // as a brace-initialised Cheque.
    return {SeparaLinhaCheque(line), value};
}

// Goes into the record right after the leading "1", at positions 2 to 31.
const QString line = "001234510180001235500001234566";
// Positions 49 to 66 hold 18 zeros and 67 to 100 hold 34 blanks. With "1", the 30-digit line and
// the 17-digit value, that makes 1 + 30 + 17 + 18 + 34 = 100 characters.
const QByteArray tail = "000000000000000000" + QByteArray(34, ' ');

} // namespace

class TestDepositoCustodia : public QObject {
    Q_OBJECT
private slots:
    void record_data();
    void record();
    void refused_data();
    void refused();
    void file();
};

// The value field is the amount in centavos, padded with zeros to 17 digits. For example,
// "1.234,56" becomes 123456 centavos, which is 11 zeros followed by "123456". The largest amount,
// 99999999999 centavos, still leaves 6 leading zeros.
void TestDepositoCustodia::record_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("worked line") << "1.234,56" << QByteArray("00000000000123456");
    QTest::newRow("0,29 is 29 centavos") << "0,29" << QByteArray("00000000000000029");
    QTest::newRow("10,00") << "10,00" << QByteArray("00000000000001000");
    QTest::newRow("one centavo") << "0,01" << QByteArray("00000000000000001");
    QTest::newRow("largest amount") << "999.999.999,99" << QByteArray("00000099999999999");
}

// Each row's typed amount must parse. The whole record is then compared against the layout.
void TestDepositoCustodia::record() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, value);
    const std::optional<Money> m = Money::parse(typed);
    QVERIFY(m);
    const QByteArray r = DepositoCustodia::registro(cheque(line, *m));
    QCOMPARE(r, "1" + line.toLatin1() + value + tail);
    QCOMPARE(r.size(), 100);
}

// Each row names a line field to spoil ("" leaves the line valid), the text to put there, the
// amount in units and the exact message expected.
void TestDepositoCustodia::refused_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("message");
    // Every message starts by naming the cheque through its bank, agency and number, all taken
    // from the valid line.
    const QString who = "o cheque do banco 001, agência 2345, número 000123 ";
    QTest::newRow("zero") << ""
                          << "" << qint64(0) << who + "tem valor zero.";
    QTest::newRow("negative") << ""
                              << "" << qint64(-2900) << who + "tem valor negativo.";
    // 2900 units is the 29 centavos of the "0,29" row; 2901 is one unit more, which is not a whole
    // number of centavos.
    QTest::newRow("fraction of a centavo")
        << ""
        << "" << qint64(2901) << who + "tem valor com frações de centavo.";
    QTest::newRow("short account")
        << "conta"
        << "123456" << qint64(2900)
        << who + "tem no campo \"Nº conta\" o valor \"123456\", que não tem exatamente 10 dígitos.";
    QTest::newRow("long type digit")
        << "tipif"
        << "55" << qint64(2900)
        << who + "tem no campo \"Tipif.\" o valor \"55\", que não tem exatamente 1 dígito.";
    QTest::newRow("blank in the compe")
        << "compe"
        << "01 " << qint64(2900)
        << who + "tem no campo \"Comp.\" o valor \"01 \", que não tem exatamente 3 dígitos.";
}

void TestDepositoCustodia::refused() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(qint64, units);
    QFETCH(QString, message);
    // The field is replaced after the line is split, so its check digits stay as they were and
    // only the named field is wrong.
    Cheque c = cheque(line, Money::fromUnits(units));
    if (field == "conta")
        c.linha.conta = text;
    else if (field == "tipif")
        c.linha.tipificacao = text;
    else if (field == "compe")
        c.linha.compe = text;
    // registro has to throw RecordError; if it returns a record, QFAIL is reached.
    try {
        DepositoCustodia::registro(c);
        QFAIL("a record was made");
    } catch (const RecordError& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestDepositoCustodia::file() {
    // Three cheques: three lines of 100 characters, each with CR LF, 306 bytes.
    const QList<QByteArray> records{
        DepositoCustodia::registro(cheque(line, Money::fromCents(123456))),
        DepositoCustodia::registro(cheque("341123450010000015500000000012", Money::fromCents(29))),
        DepositoCustodia::registro(
            cheque("237000110270999995199999999997", Money::fromCents(1000))),
    };
    // bytesOf ends every record with CR LF, the last one included, so three records take 3 × (100
    // + 2) = 306 bytes.
    const QByteArray bytes = RecordFile::bytesOf(records);
    QCOMPARE(bytes.size(), 306);
    QCOMPARE(bytes.mid(100, 2), QByteArray("\r\n"));
    QCOMPARE(bytes.right(2), QByteArray("\r\n"));
    // The second record starts at offset 102, after the first record's 100 characters and its CR
    // LF.
    QCOMPARE(bytes.mid(102, 31), "1" + QByteArray("341123450010000015500000000012"));
}

QTEST_APPLESS_MAIN(TestDepositoCustodia)
#include "tst_depositocustodia.moc"
