// The check of a bank file before it is sent: clean files pass, each kind of fault is found at
// its record and positions.
#include "bankformats/DepositoCustodia.h"
#include "bankformats/VerificaArquivo.h"
#include "platform/files/RecordFile.h"

#include <QTest>

using namespace VerificaArquivo;

namespace {

// Splits the 30-digit line into its groups and pairs it with the value.
DepositoCustodia::Cheque cheque(const QString& line, Money value) {
    return {SeparaLinhaCheque(line), value};
}

QList<QByteArray> depositRecords() {
    return {
        DepositoCustodia::registro(
            cheque("237000130270999995699999999990", Money::fromCents(123456))),
        DepositoCustodia::registro(cheque("341123470010000015200000000018", Money::fromCents(29))),
        DepositoCustodia::registro(
            cheque("001234510180001235500001234566", Money::fromCents(99999999999LL)))};
}

// Pads text to width with fill, on the left when left is true and otherwise on the right. Text
// longer than width is kept whole, since the pad length never goes below zero.
QByteArray field(const QByteArray& text, int width, char fill, bool left) {
    const QByteArray pad(qMax(0, width - int(text.size())), fill);
    return left ? pad + text : text + pad;
}

// A salary payment file written by hand from the layout: header, two employees, trailer.
QList<QByteArray> salaryRecords() {
    // The header takes 2 + 3 + 4 + 7 + 10 + 2 + 2 + 8 + 162 = 200 characters, which puts the
    // payment date at positions 31 to 38.
    const QByteArray header = "01" + field("756", 3, '0', true) + field("3019", 4, '0', true) +
                              field("1234567", 7, '0', true) + QByteArray(10, ' ') + "01" + "02" +
                              "20261211" + QByteArray(162, ' ');
    // A detail takes 2 + 10 + 40 + 14 + 12 + 3 + 30 + 17 + 72 = 200 characters, which puts the
    // amount at positions 112 to 128.
    auto detail = [](const QByteArray& account, const QByteArray& name, const QByteArray& cpf,
                     qint64 cents) {
        return "1C" + field(account, 10, '0', true) + field(name, 40, ' ', false) +
               field(cpf, 14, '0', true) + QByteArray(12, ' ') + "000" + QByteArray(30, ' ') +
               field(QByteArray::number(cents), 17, '0', true) + QByteArray(72, ' ');
    };
    const QByteArray trailer = "9" + QByteArray(22, '0') + "00002" +
                               field(QByteArray::number(150000 + 99999999999LL), 17, '0', true) +
                               QByteArray(155, ' ');
    // "JOSÉ" in Windows-1252: one byte for the accented letter.
    return {header, detail("123456", "MARIA DA SILVA", "31415926590", 150000),
            detail("", "JOS\xC9 DE SOUZA", "10000612308", 99999999999LL), trailer};
}

QByteArray joined(const QList<QByteArray>& records) {
    return RecordFile::bytesOf(records);
}

} // namespace

class TestVerificaArquivo : public QObject {
    Q_OBJECT
private slots:
    void cleanFiles();
    void faults_data();
    void faults();
    void refusedBeforeWriting();
};

void TestVerificaArquivo::cleanFiles() {
    // When the check fails, the message is the first problem's description.
    const Resultado d = verifica(joined(depositRecords()));
    QVERIFY2(d.ok(), qPrintable(d.problemas.value(0).descricao()));
    QCOMPARE(d.tipo, Tipo::DepositoCustodia);
    QCOMPARE(d.registros, 3);
    QCOMPARE(d.totalCentavos, 123456 + 29 + 99999999999LL);
    QCOMPARE(d.resumo(), QStringLiteral("Arquivo de depósito/custódia de cheques: 3 registro(s), "
                                        "total R$ 1.000.001.234,84."));

    const Resultado s = verifica(joined(salaryRecords()));
    QVERIFY2(s.ok(), qPrintable(s.problemas.value(0).descricao()));
    QCOMPARE(s.tipo, Tipo::PagamentoSalario);
    // The count covers all four records, header and trailer included, while the total adds only
    // the two employee amounts.
    QCOMPARE(s.registros, 4);
    QCOMPARE(s.totalCentavos, 150000 + 99999999999LL);
}

void TestVerificaArquivo::faults_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("problems");

    const QList<QByteArray> dep = depositRecords();
    // Works on a copy of the records. It overwrites text at a 1-based record and position, then
    // joins the records with their line ends.
    auto changed = [](QList<QByteArray> recs, int record, int position, const QByteArray& text) {
        recs[record - 1].replace(position - 1, text.size(), text);
        return joined(recs);
    };
    {
        QList<QByteArray> recs = dep;
        // A record one character short is also missing its last blank, so the blank-field check
        // fails as well.
        recs[1].chop(1);
        QTest::newRow("deposit: a record one character short")
            << joined(recs)
            << QStringList{"Registro 2: o registro tem 99 caracteres em vez de 100",
                           "Registro 2, posições 67 a 100: campo que deve ficar em branco"};
    }
    {
        QByteArray f = joined(dep);
        // Removes the CR of the first line end, leaving only its LF.
        f.remove(f.indexOf("\r\n"), 1);
        QTest::newRow("deposit: LF without CR")
            << f << QStringList{"Registro 1: registro terminado só com LF, sem CR"};
    }
    {
        QByteArray f = joined(dep);
        // Drops the final CR LF.
        f.chop(2);
        QTest::newRow("deposit: the last record without its line end")
            << f << QStringList{"Registro 3: o último registro não termina com CR LF"};
    }
    // Position 40 falls inside the value field, which runs from 32 to 48.
    QTest::newRow("deposit: a letter in an amount")
        << changed(dep, 1, 40, "A")
        << QStringList{"Registro 1, posições 32 a 48: valor com caractere que não é dígito"};
    // Record positions are one more than line positions because of the leading "1". The digit at
    // position 31 checks positions 21 to 30.
    QTest::newRow("deposit: a wrong third check digit")
        << changed(dep, 3, 31, "7")
        << QStringList{"Registro 3, posições 21 a 31: dígito verificador da posição 31 não "
                       "confere com as posições 21 a 30 (linha CMC-7)"};
    // Position 9 of the record is position 8 of the line.
    QTest::newRow("deposit: a wrong first check digit")
        << changed(dep, 2, 9, "0")
        << QStringList{"Registro 2, posições 9 a 19: dígito verificador da posição 9 não "
                       "confere com as posições 10 a 19 (linha CMC-7)"};
    // The repeat is reported at the later record, which names the earlier one.
    QTest::newRow("deposit: the same cheque twice")
        << joined({dep[0], dep[1], dep[0]})
        << QStringList{"Registro 3, posições 2 a 31: cheque repetido: a mesma linha CMC-7 do "
                       "registro 1"};
    // Seventeen nines fit the field, but they push the file total past what the check adds
    // exactly.
    QTest::newRow("deposit: an amount of 17 nines")
        << changed(dep, 2, 32, QByteArray(17, '9'))
        << QStringList{"Registro 2, posições 32 a 48: valor que leva o total do arquivo além do "
                       "maior total que o programa soma exatamente"};
    // A record of 20 characters ends inside the line. Every field from there on is reported, in
    // record order, after the length.
    QTest::newRow("deposit: a record cut inside the CMC-7 line")
        << joined({dep[0].left(20)})
        << QStringList{"Registro 1: o registro tem 20 caracteres em vez de 100",
                       "Registro 1, posições 2 a 31: linha CMC-7: o registro termina antes do "
                       "fim do campo",
                       "Registro 1, posições 32 a 48: valor: o registro termina antes do fim do "
                       "campo",
                       "Registro 1, posições 49 a 66: campos de zeros: esperado "
                       "\"000000000000000000\"",
                       "Registro 1, posições 67 a 100: campo que deve ficar em branco"};
    QTest::newRow("deposit: a zero value")
        << changed(dep, 1, 32, QByteArray(17, '0'))
        << QStringList{"Registro 1, posições 32 a 48: valor zero"};
    QTest::newRow("deposit: a letter in the zero fields")
        << changed(dep, 2, 60, "x")
        << QStringList{"Registro 2, posições 49 a 66: campos de zeros: esperado "
                       "\"000000000000000000\""};
    // An empty file gives a single problem that names no record.
    QTest::newRow("empty file") << QByteArray() << QStringList{"arquivo vazio"};
    // The file's kind is chosen from the first record: "1" means deposit and "01" means a salary
    // header. "2abc" is neither.
    QTest::newRow("neither kind")
        << QByteArray("2abc\r\n")
        << QStringList{"Registro 1, posições 1 a 2: não é um arquivo de depósito/custódia "
                       "(registros começados por \"1\") nem de pagamento de salários "
                       "(cabeçalho \"01\")"};

    const QList<QByteArray> sal = salaryRecords();
    QTest::newRow("salary: trailer count disagrees")
        << changed(sal, 4, 24, "00003")
        << QStringList{"Registro 4, posições 24 a 28: quantidade 3 diferente dos 2 registros de "
                       "funcionário"};
    QTest::newRow("salary: trailer sum disagrees")
        << changed(sal, 4, 45, "0")
        << QStringList{"Registro 4, posições 29 a 45: soma R$ 1.000.001.499,90 diferente da "
                       "soma dos registros de funcionário, R$ 1.000.001.499,99"};
    QTest::newRow("salary: a letter in an amount")
        << changed(sal, 2, 120, "O")
        << QStringList{"Registro 2, posições 112 a 128: valor com caractere que não é dígito",
                       "Registro 4, posições 29 a 45: soma R$ 1.000.001.499,99 diferente da "
                       "soma dos registros de funcionário, R$ 999.999.999,99"};
    {
        QList<QByteArray> recs = sal;
        // With the employee first, record 1 fails the header check and the header shows up at
        // record 2. Only the one employee after it is counted and summed.
        recs.swapItemsAt(0, 1);
        QTest::newRow("salary: employee before the header")
            << joined(recs)
            << QStringList{"Registro 1, posições 1 a 2: tipo do registro de cabeçalho: "
                           "esperado \"01\"",
                           "Registro 2, posições 1 a 2: cabeçalho fora do primeiro registro",
                           "Registro 4, posições 24 a 28: quantidade 2 diferente dos 1 registros "
                           "de funcionário",
                           "Registro 4, posições 29 a 45: soma R$ 1.000.001.499,99 diferente da "
                           "soma dos registros de funcionário, R$ 999.999.999,99"};
    }
    {
        QList<QByteArray> recs = sal;
        // A copy of the header becomes record 3.
        recs.insert(2, recs[0]);
        QTest::newRow("salary: header twice")
            << joined(recs)
            << QStringList{"Registro 3, posições 1 a 2: cabeçalho fora do primeiro registro"};
    }
    // February 30 does not exist in 2026, so the date is refused.
    QTest::newRow("salary: an impossible payment date")
        << changed(sal, 1, 31, "20260230")
        << QStringList{"Registro 1, posições 31 a 38: data de pagamento inexistente"};
    {
        QList<QByteArray> recs = sal;
        // Without the trailer, the last employee record is read in its place and fails on its
        // first character.
        recs.removeLast();
        QTest::newRow("salary: no trailer")
            << joined(recs)
            << QStringList{"Registro 3, posição 1: tipo do registro final: esperado \"9\""};
    }
}

void TestVerificaArquivo::faults() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, problems);
    const Resultado r = verifica(file);
    // The descriptions are gathered in order, so the comparison also checks the order and the
    // number of problems.
    QStringList got;
    for (const Problema& p : r.problemas)
        got << p.descricao();
    QCOMPARE(got, problems);
}

// The program's own check: a file of the wrong kind or with a fault is refused with a text
// naming the fault.
void TestVerificaArquivo::refusedBeforeWriting() {
    // Each file of the expected kind passes exige without an exception.
    exige(joined(depositRecords()), Tipo::DepositoCustodia);
    exige(joined(salaryRecords()), Tipo::PagamentoSalario);
    try {
        exige(joined(salaryRecords()), Tipo::DepositoCustodia);
        QFAIL("a salary file passed as a deposit file");
    } catch (const FileError& e) {
        QVERIFY2(e.message().contains("não é de depósito/custódia de cheques"),
                 qPrintable(e.message()));
    }
    QList<QByteArray> recs = depositRecords();
    // Index 40 is position 41, inside the value field. exige refuses a faulty file of the right
    // kind too, not only a file of the wrong kind.
    recs[0][40] = 'A';
    QVERIFY_THROWS_EXCEPTION(FileError, exige(joined(recs), Tipo::DepositoCustodia));
}

QTEST_GUILESS_MAIN(TestVerificaArquivo)
#include "tst_verificaarquivo.moc"
