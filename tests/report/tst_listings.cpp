// The cheque and employee listings laid out on pages, without pixels; and one written to PDF.

#include "PageText.h"
#include "TestDb.h"
#include "platform/report/ReportFont.h"
#include "platform/report/ReportPreview.h"
#include "reports/ufrmRelCapDevolvido.h"
#include "reports/ufrmRelFuncionario.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Report::PageModel;
using Report::TableRows;

namespace {

// The order here is the order in which cheque() fills its values. nothingIsCut() replaces a value
// by its index in this list, so the two must stay aligned.
const QStringList ChequeColumns = {
    "cod_associado",       "nom_associado", "num_ag_bancoob", "num_lote",
    "ind_dep_custodia",    "ind_gerado",    "dat_lote",       "num_banco",
    "num_agencia",         "num_dv2",       "num_compe",      "num_cheque",
    "num_tipificacao",     "num_dv1",       "num_conta",      "num_dv3",
    "vlr_cheque",          "dat_deposito",  "ind_devolvido",  "dat_reapresentacao",
    "dat_2reapresentacao", "dat_gerado",    "num_alinea"};

// One cheque of a lot: `flags` is "S" when flagged returned, then "1" and "2" for the
// re-presentation dates it has, e.g. "N2"; a returned one was returned for reason 11.
QVariantList cheque(const QString& lote, qint64 cents, const QString& flags, int n = 1) {
    // Every cheque shares this day. The lot date prints as 05/03/2024. The re-presentation dates
    // are day + 10 (15/03/2024) and day + 20, and the deposit is the next day.
    const QDate day(2024, 3, 5);
    // The values are positional, one per ChequeColumns entry. The cheque number is `n` padded to
    // six digits, e.g. n = 7 gives "000007". A "1" or "2" in `flags` adds that re-presentation
    // date, else the value is null. A leading "S" sets "Sim" and reason "11", so "S12" fills every
    // optional column.
    return {1,
            "Padaria Pão Quente Ltda",
            "3041",
            lote,
            "Depósito",
            "Sim",
            QDateTime(day, QTime(9, 30)),
            "756",
            "3041",
            "7",
            "018",
            QStringLiteral("%1").arg(n, 6, 10, QChar('0')),
            "5",
            "3",
            "0012345678",
            "9",
            Money::fromCents(cents).toVariant(),
            QDateTime(day.addDays(1), QTime()),
            flags.startsWith('S') ? "Sim" : "Não",
            flags.contains('1') ? QVariant(QDateTime(day.addDays(10), QTime())) : QVariant(),
            flags.contains('2') ? QVariant(QDateTime(day.addDays(20), QTime())) : QVariant(),
            QDateTime(day.addDays(1), QTime()),
            flags.startsWith('S') ? QVariant("11") : QVariant()};
}

// A local listing is used unless `rel` is given. Tests pass their own so they can read its state
// after prepare(), such as paginas() or contadoresAbertos(). The period and the second criterion
// "0" come back as the header texts qrlPeriodo and qrlLote.
PageModel chequeListing(const TableRows& rows, TfrmRelCapDevolvido* rel = nullptr) {
    TfrmRelCapDevolvido own;
    TfrmRelCapDevolvido& r = rel ? *rel : own;
    r.defineTipo(TipoCheques::Capturados);
    r.defineCriterios("01/03/2024  a  31/03/2024", "0");
    return r.prepare(rows);
}

// All `n` cheques go in one lot, none returned. Their cheque numbers are 1..n, and their values
// are 10000 + i cents, so no two rows are alike.
TableRows manyCheques(int n, const QString& lote = "7") {
    TableRows rows(ChequeColumns);
    for (int i = 0; i < n; ++i)
        rows.append(cheque(lote, 10000 + i, "N", i + 1));
    return rows;
}

// Same rule as ChequeColumns: the order must match the list employee() returns.
const QStringList EmployeeColumns = {
    "cod_associado",   "nom_associado", "num_ag_bancoob", "nom_departamento", "dsc_movimento",
    "nom_funcionario", "num_cpf",       "dat_admissao",   "vlr_salario",      "num_cc_bancoob"};

// `salary` may be a null QVariant, for an employee listed without salary.
QVariantList employee(const QString& dept, const QString& name, QVariant salary) {
    return {1,
            "Padaria Pão Quente Ltda",
            "3041",
            dept,
            "Pagamento de salário",
            name,
            "12345678909",
            QDateTime(QDate(2019, 2, 1), QTime()),
            salary,
            "0012345"};
}

} // namespace

// Each slot ending in _data supplies the rows of the slot of the same name without it.
class TestListings : public QObject {
    Q_OBJECT
private slots:
    void chequeCounters_data();
    void chequeCounters();
    void chequeLotRunsOntoNewPage();
    void chequePageLabels();
    void shadingAlternatesAcrossPages();
    void sameDataSamePages();
    void pagesAskedOutOfOrder();
    void chequeFormats();
    void employeeTotals_data();
    void employeeTotals();
    void employeeDepartmentRunsOntoNewPage();
    void nothingIsCut_data();
    void nothingIsCut();
    void pdfPagesAndTexts();
};

// Lots are given as "lot:flags flags ...", one cheque per flags word (see cheque()).
void TestListings::chequeCounters_data() {
    // Each lot is written "number:flags flags …", one cheque per flags word.
    QTest::addColumn<QStringList>("lots");
    QTest::addColumn<QStringList>("lotFooters"); // cheques/returned/value, per lot
    QTest::addColumn<QString>("memberFooter");   // cheques/returned/value
    QTest::newRow("three, one re-presented")
        << QStringList{"7:N N1 N"} << QStringList{"3/1/R$ 300,00"} << "3/1/R$ 300,00";
    // A cheque counts once among the returned whether it has one or two re-presentation dates.
    QTest::newRow("not returned but re-presented twice")
        << QStringList{"7:N2"} << QStringList{"1/1/R$ 100,00"} << "1/1/R$ 100,00";
    QTest::newRow("flagged returned")
        << QStringList{"7:S N"} << QStringList{"2/1/R$ 200,00"} << "2/1/R$ 200,00";
    // Five cheques of R$ 100,00 in two lots. The member footer adds up both lot footers: 2 + 3
    // cheques, 1 + 1 returned, R$ 500,00.
    QTest::newRow("two lots") << QStringList{"7:S N", "8:N N12 N"}
                              << QStringList{"2/1/R$ 200,00", "3/1/R$ 300,00"} << "5/2/R$ 500,00";
}

void TestListings::chequeCounters() {
    QFETCH(QStringList, lots);
    QFETCH(QStringList, lotFooters);
    QFETCH(QString, memberFooter);
    TableRows rows(ChequeColumns);
    // `n` runs across lots, so cheque numbers stay unique over the whole listing.
    int n = 0;
    for (const QString& lot : lots) {
        const QString number = lot.section(':', 0, 0);
        // section(':', 1) keeps everything after the first colon; the split gives one flags word
        // per cheque.
        for (const QString& flags : lot.section(':', 1).split(' '))
            rows.append(cheque(number, 10000, flags, ++n));
    }
    TfrmRelCapDevolvido rel;
    const PageModel m = chequeListing(rows, &rel);
    QCOMPARE(m.pageCount(), 1);

    QStringList lotsSeen;
    // The three footer texts are zipped by position. value(i) yields an empty text when one list
    // is shorter, so a missing footer shows up as a mismatch instead of an out-of-range read.
    const QStringList cheques = pt::texts(m, "qrTotChequeLote");
    const QStringList returned = pt::texts(m, "qrTotChequesDevLote");
    const QStringList values = pt::texts(m, "qrSomaLote");
    QCOMPARE(cheques.size(), lots.size());
    for (int i = 0; i < cheques.size(); ++i)
        lotsSeen << cheques[i] + '/' + returned.value(i) + '/' + values.value(i);
    QCOMPARE(lotsSeen, lotFooters);
    // One lot header per lot; on a single page none is repeated.
    QCOMPARE(pt::texts(m, "num_lote", "QRGroup2").size(), lots.size());
    // Joining with ',' makes a member footer printed twice show up as a mismatch against the
    // single expected value.
    QCOMPARE(pt::texts(m, "qrTotChequeAssoc").join(',') + '/' +
                 pt::texts(m, "qrTotChequeDevAssoc").join(',') + '/' +
                 pt::texts(m, "qrSomaAssoc").join(','),
             memberFooter);
    // The member footer ends the run with every counter back at 0.
    QCOMPARE(rel.contadoresAbertos(), 0);
}

void TestListings::chequeLotRunsOntoNewPage() {
    // 120 cheques of one lot fill more than one page but fewer than three.
    const PageModel m = chequeListing(manyCheques(120));
    QCOMPARE(m.pageCount(), 2);
    const QStringList second = pt::bands(m.pages[1]);
    // The new page opens with the page header, then both group headers again before the remaining
    // details.
    QCOMPARE(second.mid(0, 4),
             (QStringList{"PageHeaderBand1", "QRGroup1", "QRGroup2", "DetailBand1"}));
    QCOMPARE(second.mid(4), (QStringList{"QRBand1", "QRBand2"}));
    // The lot's header on the new page is the same lot's, and its footer counts all its rows.
    QCOMPARE(pt::texts(m, "num_lote", "QRGroup2"), (QStringList{"7", "7"}));
    // The lot footer appears once, after the last row, and counts all 120 rows, not only those of
    // its page.
    QCOMPARE(pt::texts(m, "qrTotChequeLote"), QStringList{"120"});
    QCOMPARE(pt::texts(m, "qrlPeriodo"), QStringList(2, "01/03/2024  a  31/03/2024"));
    // Nothing runs into the bottom margin.
    for (const Report::Page& p : m.pages)
        for (const Report::Item& i : p.items)
            QVERIFY2(i.rect.bottom() <= Report::A4Height - Report::fromMm(10),
                     qPrintable(i.band + ' ' + i.name));
}

void TestListings::chequePageLabels() {
    TfrmRelCapDevolvido rel;
    // 200 cheques give three pages, and the listing's own page count agrees with the model's.
    const PageModel m = chequeListing(manyCheques(200), &rel);
    QCOMPARE(m.pageCount(), 3);
    QCOMPARE(rel.paginas(), 3);
    QCOMPARE(pt::texts(m, "QRLabel3"), (QStringList{"1/3", "2/3", "3/3"}));
    QCOMPARE(pt::texts(m, "QRLabel1"), QStringList(3, "Relação de cheques capturados"));
}

void TestListings::shadingAlternatesAcrossPages() {
    // 130 details spread over at least two pages.
    const PageModel m = chequeListing(manyCheques(130));
    QVERIFY(m.pageCount() > 1);
    const QList<bool> grey = pt::shading(m, "DetailBand1", "num_banco");
    QCOMPARE(grey.size(), 130);
    // Shading goes by row order over the whole run: row 0 grey, row 1 white, and so on. It does
    // not restart on each page.
    for (int i = 0; i < grey.size(); ++i)
        QVERIFY2(grey[i] == (i % 2 == 0), qPrintable(QString::number(i)));
}

void TestListings::sameDataSamePages() {
    // The same listing object prepares twice. Any state left from the first run would change the
    // second layout's texts, places or colours.
    TfrmRelCapDevolvido rel;
    const TableRows rows = manyCheques(150);
    const PageModel a = chequeListing(rows, &rel);
    const PageModel b = chequeListing(rows, &rel);
    QCOMPARE(a.pageCount(), b.pageCount());
    for (int p = 0; p < a.pageCount(); ++p) {
        QCOMPARE(a.pages[p].items.size(), b.pages[p].items.size());
        for (int i = 0; i < a.pages[p].items.size(); ++i) {
            const Report::Item &x = a.pages[p].items[i], &y = b.pages[p].items[i];
            QCOMPARE(x.text, y.text);
            QCOMPARE(x.rect, y.rect);
            QCOMPARE(x.color, y.color);
        }
    }
}

// The cheque listing's pages asked for on their own, the last first, are those laid out in
// order: the counters its footers print are put back as they were where each page starts.
void TestListings::pagesAskedOutOfOrder() {
    TableRows rows(ChequeColumns);
    // 260 cheques make four lots: i / 70 gives lots 7, 8, 9 for 70 rows each and lot 10 for the
    // last 50. Every ninth row (i % 9 == 0) is flagged returned, so the lot and member counters
    // change along the run.
    for (int i = 0; i < 260; ++i)
        rows.append(cheque(QString::number(7 + i / 70), 10000, i % 9 ? "N" : "S", i + 1));
    TfrmRelCapDevolvido rel;
    const Report::Document doc = rel.prepare(rows);
    // Converting the Document lays out every page in order, the reference for the pages asked one
    // by one below.
    const PageModel inOrder = doc;
    QVERIFY(doc.pageCount() >= 4);
    const auto texts = [](const Report::Page& p) {
        QStringList out;
        for (const Report::Item& i : p.items)
            out << i.name + '=' + i.text + ' ' + i.color.name();
        return out;
    };
    // Pages are asked from the last backward. Each one must be laid out from the state saved where
    // it starts, not from the page asked before.
    for (int i = doc.pageCount() - 1; i >= 0; --i)
        QCOMPARE(texts(doc.page(i)), texts(inOrder.pages[i]));
}

void TestListings::chequeFormats() {
    TableRows rows(ChequeColumns);
    // 123456789 cents with a first re-presentation date.
    rows.append(cheque("7", 123456789, "N1"));
    rows.append(cheque("7", 29, "N"));
    rows.append(cheque("7", 1, "S"));
    const PageModel m = chequeListing(rows);
    QCOMPARE(pt::texts(m, "num_alinea"), (QStringList{"", "", "11"}));
    // The sum is 123456789 + 29 + 1 = 123456819 cents, printed R$ 1.234.568,19 in the lot footer.
    QCOMPARE(pt::texts(m, "vlr_cheque"), (QStringList{"R$ 1.234.567,89", "R$ 0,29", "R$ 0,01"}));
    QCOMPARE(pt::texts(m, "qrSomaLote"), QStringList{"R$ 1.234.568,19"});
    // Only the cheque with flag "1" has a date, day + 10.
    QCOMPARE(pt::texts(m, "dat_reapresentacao"), (QStringList{"15/03/2024", "", ""}));
    QCOMPARE(pt::texts(m, "dat_lote", "QRGroup2"), QStringList{"05/03/2024"});
    QCOMPARE(pt::texts(m, "ind_devolvido"), (QStringList{"Não", "Não", "Sim"}));
    // The second criterion given to defineCriterios appears here.
    QCOMPARE(pt::texts(m, "qrlLote"), QStringList{"0"});
}

void TestListings::employeeTotals_data() {
    // Each department is "name:salary salary …" in cents; "-" is an employee without salary.
    QTest::addColumn<QStringList>("departments"); // "name:salary salary ..." in cents, "-": none
    QTest::addColumn<QStringList>("deptFooters");
    QTest::addColumn<QString>("memberFooter");
    // Cozinha: 100000 + 250050 = 350050 cents, R$ 3500,50. Vendas counts three employees, the one
    // without salary too, and sums 123450 cents. The member footer is 5 employees and 473500
    // cents. Footers print no thousands separator.
    QTest::newRow("two and three") << QStringList{"Cozinha:100000 250050", "Vendas:123450 0 -"}
                                   << QStringList{"2/R$ 3500,50", "3/R$ 1234,50"} << "5/R$ 4735,00";
    QTest::newRow("one department chosen")
        << QStringList{"Vendas:123450 100000"} << QStringList{"2/R$ 2234,50"} << "2/R$ 2234,50";
}

void TestListings::employeeTotals() {
    QFETCH(QStringList, departments);
    QFETCH(QStringList, deptFooters);
    QFETCH(QString, memberFooter);
    TableRows rows(EmployeeColumns);
    QStringList salaries;
    // `n` runs across departments, so every employee name differs.
    int n = 0;
    for (const QString& d : departments)
        for (const QString& s : d.section(':', 1).split(' ')) {
            const QVariant salary =
                s == "-" ? QVariant() : Money::fromCents(s.toLongLong()).toVariant();
            rows.append(employee(d.section(':', 0, 0), QString("Funcionário %1").arg(++n), salary));
            // The expected detail text is formatted by Money::format() with "R$ " prefixed, or
            // empty for a null salary.
            salaries << (salary.isNull() ? QString()
                                         : "R$ " + Money::fromCents(s.toLongLong()).format());
        }
    TfrmRelFuncionario rel;
    const PageModel m = rel.prepare(rows);
    QCOMPARE(m.pageCount(), 1);
    // One department header per department when everything fits on one page.
    QCOMPARE(pt::texts(m, "nom_departamento", "QRGroup2").size(), departments.size());
    QStringList footers;
    // QRBand2 carries the department footers, one per department. QRBand1 carries the member
    // footer below.
    const QStringList counts = pt::texts(m, "qrQtdeFuncionario", "QRBand2");
    const QStringList sums = pt::texts(m, "qrSomaSalario", "QRBand2");
    for (int i = 0; i < counts.size(); ++i)
        footers << counts[i] + '/' + sums.value(i);
    QCOMPARE(footers, deptFooters);
    QCOMPARE(pt::texts(m, "qrQtdeFuncionario", "QRBand1").join(',') + '/' +
                 pt::texts(m, "qrSomaSalario", "QRBand1").join(','),
             memberFooter);
    // Every employee is listed, the one without salary too; the detail groups thousands.
    QCOMPARE(pt::texts(m, "vlr_salario"), salaries);
}

void TestListings::employeeDepartmentRunsOntoNewPage() {
    TableRows rows(EmployeeColumns);
    // The first 3 employees are in Administração and the other 87 in Produção, enough to cross
    // onto a second page.
    for (int i = 0; i < 90; ++i)
        rows.append(employee(i < 3 ? "Administração" : "Produção", QString("F %1").arg(i),
                             Money::fromCents(150000).toVariant()));
    TfrmRelFuncionario rel;
    const PageModel m = rel.prepare(rows);
    QCOMPARE(m.pageCount(), 2);
    QCOMPARE(pt::texts(m, "QRLabel3"), (QStringList{"1/2", "2/2"}));
    // The second page starts with the column header, then both group headers, the department's
    // repeated.
    QCOMPARE(pt::bands(m.pages[1]).mid(0, 4),
             (QStringList{"ColumnHeaderBand1", "QRGroup1", "QRGroup2", "DetailBand1"}));
    QCOMPARE(pt::texts(m, "nom_departamento", "QRGroup2"),
             (QStringList{"Administração", "Produção", "Produção"}));
    // Two department footers, 3 and 87, then the member footer of all 90.
    QCOMPARE(pt::texts(m, "qrQtdeFuncionario"), (QStringList{"3", "87", "90"}));
    // Shading alternates over all 90 rows, so exactly half, 45, are grey.
    QCOMPARE(pt::shading(m, "DetailBand1", "nom_funcionario").count(true), 45);
}

void TestListings::nothingIsCut_data() {
    QTest::addColumn<bool>("employees"); // else the cheque listing
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    // The member name stays within the 80 characters a stored name may have, as checked in
    // nothingIsCut().
    const QString member = "COOPERATIVA DE CRÉDITO DOS PRODUTORES RURAIS E COMERCIANTES DO VALE "
                           "DO PARAÍBA";
    const QString person = "Maximiliano Albuquerque de Gusmão Figueiredo Cavalcanti Bragança de "
                           "Vasconcelos";
    QTest::newRow("cheques: member") << false << "nom_associado" << member;
    QTest::newRow("employees: member") << true << "nom_associado" << member;
    // Eighty wide letters leave no space at which a line could break.
    QTest::newRow("employees: department of wide letters")
        << true << "nom_departamento" << QString(80, QChar('W'));
    QTest::newRow("employees: employee") << true << "nom_funcionario" << person;
    QTest::newRow("employees: movement code") << true << "dsc_movimento" << person;
    // Letters a font may join: a line is measured from its words.
    QTest::newRow("employees: joined letters")
        << true << "nom_funcionario"
        << "Officina fluffy affinity fiel fluxo efficaz ffi ffl fi fl";
}

// Every text fits its place at the fixed reference and none is shortened: a stored name of up
// to 80 characters goes on over more lines, and nothing below it is printed over it.
void TestListings::nothingIsCut() {
    QFETCH(bool, employees);
    QFETCH(QString, field);
    QFETCH(QString, name);
    QVERIFY(name.size() <= 80);
    const QStringList& columns = employees ? EmployeeColumns : ChequeColumns;
    TableRows rows(columns);
    for (int i = 0; i < 2; ++i) {
        // Both rows are built alike. The cheque has the largest value and flags "S12", so every
        // optional column holds text.
        QVariantList r = employees
                             ? employee("Cozinha", "Ana", Money::fromCents(150000).toVariant())
                             : cheque("1234567", 99999999999LL, "S12", i + 1);
        // `field` must be one of the listing's columns, since its index places the long text.
        r[columns.indexOf(field)] = name;
        rows.append(r);
    }
    TfrmRelFuncionario rel;
    const PageModel m = employees ? rel.prepare(rows) : chequeListing(rows);
    // Only the first page is checked; two rows fit on it.
    for (const Report::Item& i : m.pages[0].items) {
        if (i.kind != Report::ItemKind::Text)
            continue;
        // The measured width of each text must fit its rectangle, and no text may end shortened
        // with an ellipsis (U+2026).
        QVERIFY2(Report::textWidth(i.text, i.font) <= i.rect.width(),
                 qPrintable(i.band + ' ' + i.name + ' ' + i.text));
        QVERIFY2(!i.text.contains(QChar(0x2026)), qPrintable(i.text));
        // Only the items of `field` are tested against every other text item, so a wrapped line
        // printed over anything below it fails.
        for (const Report::Item& other : m.pages[0].items)
            if (i.name == field && other.kind == Report::ItemKind::Text && &other != &i)
                QVERIFY2(!other.rect.intersects(i.rect), qPrintable(i.text + " / " + other.text));
    }
    QVERIFY(pt::texts(m, field).size() > 1);
    // With CAP_SHOT_PDF set, the employee listing written there, for a person to look at.
    if (field == "nom_funcionario" && !qEnvironmentVariableIsEmpty("CAP_SHOT_PDF"))
        Report::writePdf(m, qEnvironmentVariable("CAP_SHOT_PDF"), "Relação de funcionários");
    // Read again line after line (a word too wide for a line is broken between letters).
    const QString read = pt::texts(m, field).join(QString()).remove(' ');
    // The lines of both rows are joined without spaces. The text must start with the whole name in
    // order, whether lines broke between words or between letters; the second row follows it.
    QVERIFY2(read.startsWith(QString(name).remove(' ')), qPrintable(read));
}

void TestListings::pdfPagesAndTexts() {
    // Skipped where pdftotext cannot be found.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath("cheques.pdf");
    // 200 cheques give three pages, as in chequePageLabels().
    const PageModel m = chequeListing(manyCheques(200));
    Report::writePdf(m, path, "Relação de cheques capturados");

    QProcess info;
    info.start("pdfinfo", {path});
    QVERIFY(info.waitForFinished());
    QVERIFY2(QString::fromUtf8(info.readAllStandardOutput())
                 .contains(QRegularExpression("Pages:\\s+3\\n")),
             "three pages");
    for (int page = 1; page <= 3; ++page) {
        QProcess text;
        // -f and -l limit the text to one page, "-layout" keeps each line's order, and "-" writes
        // to standard output.
        text.start("pdftotext", {"-layout", "-f", QString::number(page), "-l",
                                 QString::number(page), path, "-"});
        QVERIFY(text.waitForFinished());
        const QString t = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(t.contains("Relação de cheques capturados"), qPrintable(t.left(400)));
        QVERIFY2(t.contains(QString("Página: %1/3").arg(page)), qPrintable(t.left(400)));
        QVERIFY(t.contains("Padaria Pão Quente Ltda"));
        QVERIFY(t.contains("Data 2ª reap."));
        // The member summary prints only at the end of the run, on the last page.
        QCOMPARE(t.contains("Resumo do associado"), page == 3);
    }
    QVERIFY(QFile::exists(path));

    // The database's own file is never taken as the PDF's name.
    TestDb db(Engine::SQLite);
    // The database file's bytes before the attempt; empty when it cannot be opened.
    const QByteArray before = [&] {
        QFile f(db.target());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Writing over the database's own file must throw, and the file must keep its bytes.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             Report::writePdf(m, db.target(), "Relação de cheques capturados"));
    QFile after(db.target());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

QTEST_MAIN(TestListings)
#include "tst_listings.moc"
