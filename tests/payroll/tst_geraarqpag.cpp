// The salary payment screen driven as an operator does: the member grid, the code box, the date,
// the year-month arrows, the selection menu and the button; the scripted dialogs; then the file
// bytes and the database. Two connections for copies working at once.
#include "DialogScript.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "core/Sessao.h"
#include "payroll/ufrmGeraArqPagFuncionario.h"
#include "platform/data/DateCodec.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupComboBox.h"
#include "platform/widgets/SelectionBar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Dialogs::Button;
using Dialogs::Kind;

namespace {

// Each dialog text below uses LF followed by CR as its line break, and the scripted dialogs are
// given these texts verbatim.
const QString Confirma =
    "Tem certeza de que deseja gerar o arquivo\n\rde pagamento para estes funcionários?";
const QString Sucesso = "Arquivo gerado com sucesso!!";
// Only the start of an error text is fixed; faults() also requires something after it.
const QString Erro = "Ocorreu um erro inesperado ao gerar o arquivo: ";
// The buttons offered by the plain confirmation; the confirmation for paying a month again offers
// only Yes and No.
const QList<Button> SimNaoCancela{Button::Yes, Button::No, Button::Cancel};

// One 200-byte detail record: 2 + 10 + 40 + 14 + 12 + 3 + 30 + 17 + 72. The account is zero-filled
// on the left to 10 ("111" becomes "0000000111"), the name is space-filled on the right to 40, the
// CPF is zero-filled to 14, and the value in cents is zero-filled to 17. Longer inputs are not
// cut, so they would lengthen the record.
QByteArray detalhe(const QByteArray& conta, const QByteArray& nome, const QByteArray& cpf,
                   const QByteArray& valor) {
    return "1C" + conta.rightJustified(10, '0') + nome.leftJustified(40) +
           cpf.rightJustified(14, '0') + QByteArray(12, ' ') + "000" + QByteArray(30, ' ') +
           valor.rightJustified(17, '0') + QByteArray(72, ' ');
}

// The 200-byte header: 2 + 3 + 4 + 7 + 10 + 2 + 2 + 8 + 162. "756", "0001" and "0001234" are the
// member's num_bancoob '756', agency '1' and agreement '1234' from Tela, zero-filled; data is the
// resolved payment date as yyyyMMdd.
QByteArray cabecalho(const QByteArray& data) {
    return "01" + QByteArray("756") + "0001" + "0001234" + QByteArray(10, ' ') + "01" + "11" +
           data + QByteArray(162, ' ');
}

// The 200-byte trailer: 1 + 22 + 5 + 17 + 155. The count is zero-filled to 5 (3 becomes "00003")
// and the sum in cents to 17.
QByteArray rodape(int n, const QByteArray& soma) {
    return "9" + QByteArray(22, '0') + QByteArray::number(n).rightJustified(5, '0') +
           soma.rightJustified(17, '0') + QByteArray(155, ' ');
}

// The reference month the screen starts at, and the one its month arrow steps up to (December
// wraps to January of the same year).
QString esteMes() {
    // The reference month as yyyyMM, which the year-month control shows on first opening.
    return QDate::currentDate().toString("yyyyMM");
}
QString mesSeguinte() {
    const QDate hoje = QDate::currentDate();
    // month % 12 + 1 turns 9 into 10 and 12 into 1 without touching the year; the month is
    // zero-filled to two digits.
    return QString("%1%2").arg(hoje.year()).arg(hoje.month() % 12 + 1, 2, 10, QChar('0'));
}

// Every record is followed by CR LF, the last one included, so a file of n records is n * 202
// bytes.
QByteArray arquivo(const QList<QByteArray>& recs) {
    QByteArray out;
    for (const QByteArray& r : recs)
        out += r + "\r\n";
    return out;
}

// The three listed employees of the member under code 01, in list order (by name).
QList<QByteArray> detalhesFolha() {
    // DIEGO (dismissed), EDU (zero salary) and FÁBIO (listed under the other code) are left out.
    // Values are cents, i.e. each employee's units from Tela divided by 100: 999900 gives 9999.
    return {detalhe("111", "ANA MARIA", "11111111111", "9999"),
            detalhe("222", "BRUNO", "22222222222", "200050"),
            detalhe("333", "CARLA CONCEI\xC7\xC3O", "33333333333", "150000")};
}

// One salary screen on a freshly seeded test database, plus helpers that drive it as an operator
// would. db is declared before frm, so the connection exists before the form receives it and
// outlives the form on destruction.
struct Tela {
    TestDb db;
    DialogScript script;
    TfrmGeraArqPagFuncionario frm;
    QTemporaryDir dir;
    int associado = 0;
    int semCodigos = 0;
    int folha = 0;

    // Seeds two members, two movement codes under the first, one department, six employees and one
    // holiday. The ids are kept for the tests that need them.
    explicit Tela(Engine e) : db(e), frm(&db.conn()) {
        Connection& c = db.conn();
        associado =
            c.insertReturning(
                 "INSERT INTO associado (nom_associado, idt_tpo_associado, num_bancoob, "
                 "num_ag_bancoob, num_conv_bancoob, idt_dst_mov_bancoob) VALUES "
                 "('Cooperativa Ana', 'J', '756', '1', '1234', '11') RETURNING cod_associado",
                 {})
                .toInt();
        // A member with only a name and no movement codes; memberWithoutCodes and search use it.
        semCodigos = c.insertReturning("INSERT INTO associado (nom_associado) VALUES ('Zeta') "
                                       "RETURNING cod_associado",
                                       {})
                         .toInt();
        folha =
            c.insertReturning("INSERT INTO movimento (cod_associado, num_cod_movimento, "
                              "dsc_movimento) VALUES (?, '01', 'Folha') RETURNING cod_movimento",
                              {associado})
                .toInt();
        const int adiantamento =
            c.insertReturning("INSERT INTO movimento (cod_associado, num_cod_movimento, "
                              "dsc_movimento) VALUES (?, '02', 'Adiantamento') RETURNING "
                              "cod_movimento",
                              {associado})
                .toInt();
        const int dep = c.insertReturning("INSERT INTO departamento (cod_associado, "
                                          "nom_departamento) VALUES (?, 'Adm') RETURNING "
                                          "cod_departamento",
                                          {associado})
                            .toInt();
        // Inserts one employee of the first member in department dep under code mov. The salary
        // goes in through Money::fromUnits, and the dismissal date is null unless demitido is set.
        const auto func = [&](const QString& nome, qint64 units, const QString& conta,
                              const QString& cpf, int mov, bool demitido = false) {
            c.execute("INSERT INTO funcionario (cod_associado, cod_departamento, cod_movimento, "
                      "nom_funcionario, num_cpf, vlr_salario, num_cc_bancoob, dat_demissao) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      {associado, dep, mov, nome, cpf, Money::fromUnits(units).toVariant(), conta,
                       demitido ? QVariant(QDate(2006, 5, 1)) : QVariant()});
        };
        // Inserted out of name order, so the name ordering of the list is exercised rather than
        // insertion order.
        func(QString::fromUtf8("CARLA CONCEIÇÃO"), 15000000, "333", "33333333333", folha);
        func("BRUNO", 20005000, "222", "22222222222", folha);
        func("ANA MARIA", 999900, "111", "11111111111", folha);
        // Dismissed, so the code's list must leave this employee out.
        func("DIEGO", 10000000, "444", "44444444444", folha, true);
        // Zero salary, so left out of the list as well.
        func("EDU", 0, "555", "55555555555", folha);
        // The only employee under the second code; choosing that code lists one row.
        func(QString::fromUtf8("FÁBIO"), 10000000, "666", "66666666666", adiantamento);
        // Monday 22/01/2007 is a holiday.
        c.execute("INSERT INTO feriado (dat_feriado, dsc_feriado, ind_dia_fixo) VALUES (?, "
                  "'Feriado', ?)",
                  {QDate(2007, 1, 22), false});
    }
    // Key clicks need the form to be the active window; if activation fails, qFatal stops the
    // whole run instead of letting every later check fail.
    void abre() {
        frm.show();
        QApplication::setActiveWindow(&frm);
        if (!QTest::qWaitForWindowActive(&frm))
            qFatal("salary screen not active");
    }
    // Drops the code box down and picks the entry with the keyboard.
    void escolheCodigo(const QString& dsc) {
        // A failed QVERIFY2 in this helper returns only from the helper; the calling test goes on
        // and fails at its own later checks.
        DbLookupComboBox* c = widget<DbLookupComboBox>(frm, "cbMovimento");
        c->setFocus();
        c->showPopup();
        const int i = c->findText(dsc);
        QVERIFY2(i >= 0, qPrintable(dsc));
        c->view()->setCurrentIndex(c->model()->index(i, 0));
        QTest::keyClick(c->view(), Qt::Key_Return);
    }
    // Select-all and Backspace clear the masked box, and the cursor goes back to 0 before typing.
    // An empty digits string leaves the box cleared.
    void digitaData(const QString& digits) {
        widget<DbDateEdit>(frm, "edDataPagamento")->setFocus();
        widget<DbDateEdit>(frm, "edDataPagamento")->selectAll();
        QTest::keyClick(widget<DbDateEdit>(frm, "edDataPagamento"), Qt::Key_Backspace);
        widget<DbDateEdit>(frm, "edDataPagamento")->setCursorPosition(0);
        QTest::keyClicks(widget<DbDateEdit>(frm, "edDataPagamento"), digits);
    }
    // Fires the named action as its menu entry would.
    void menu(const char* action) { frm.findChild<QAction*>(action)->trigger(); }
    // Rows currently in the employee grid; 0 means no code is chosen or nothing is listed.
    int linhas() const { return widget<DbGrid>(frm, "gradeFuncionarios")->model()->rowCount(); }
    // Paths inside the temporary directory, which is removed together with the fixture.
    QString caminho(const QString& nome = "folha.txt") const { return dir.filePath(nome); }
    // Ready to generate: date, code, all selected.
    void prepara(const QString& data = "20012007") {
        // The date goes in first and select-all comes last, because choosing a code relists the
        // employees.
        digitaData(data);
        escolheCodigo("Folha");
        menu("acaoSelecionarTodos");
    }
    // A mouse click, because the button takes no focus and ignores Enter.
    void gera() { QTest::mouseClick(widget<QPushButton>(frm, "btnGerar"), Qt::LeftButton); }
    // Queues the three dialogs of a successful run in the order they appear: the confirmation
    // answered Yes, the save dialog returning path, and the success box.
    void geraComSucesso(const QString& path) {
        script.dlg(Kind::Confirmation, Confirma, Button::Yes, SimNaoCancela);
        script.save(path);
        script.box("Informação", Sucesso);
        gera();
    }
    int pagamentos() {
        // Counts every payment row regardless of employee or month.
        return db.conn().selectValue("SELECT count(*) FROM pagamento_funcionario").toInt();
    }
    static QByteArray le(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return "<none>";
        return f.readAll();
    }
};

// With CAP_SCREENSHOT_DIR set (run under a window manager), the screen as shown, the whole
// display, and the year-month control enlarged six times, for a person to look at.
void fotografa(Tela& t) {
    // Without the variable nothing is touched, so ordinary runs skip the screenshots entirely.
    const QString dir = qEnvironmentVariable("CAP_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // A typed date makes the capture show a filled box; the empty digitaData call at the end puts
    // the box back empty.
    t.digitaData("22012007");
    QTest::qWait(300);
    t.frm.grab().save(dir + "/tela-pagamento.png");
    // primaryScreen can be null when there is no display.
    if (QScreen* s = QGuiApplication::primaryScreen())
        s->grabWindow(0).save(dir + "/display.png");
    const QPixmap am = widget<TUAnoMes>(t.frm, "mesReferencia")->grab();
    // FastTransformation scales without smoothing, so each pixel becomes a clean 6 x 6 block.
    am.scaled(am.size() * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(dir + "/uanomes-6x.png");
    // A click on the lower half of the month arrow, caught while it shows sunken.
    QTest::mouseRelease(widget<TUAnoMes>(t.frm, "mesReferencia")->btnMes(), Qt::LeftButton, {},
                        QPoint(5, 18));
    // Grabbed immediately after the release, before the 200 ms wait, to catch the arrow drawn
    // sunken.
    const QPixmap baixo = widget<TUAnoMes>(t.frm, "mesReferencia")->grab();
    baixo.scaled(baixo.size() * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(dir + "/uanomes-6x-pressed.png");
    QTest::qWait(200);
    QTest::mouseRelease(widget<TUAnoMes>(t.frm, "mesReferencia")->btnMes(), Qt::LeftButton, {},
                        QPoint(5, 1));
    QTest::qWait(200);
    // Disabled only long enough to grab, then re-enabled so the rest of opening() uses the control
    // as before.
    widget<TUAnoMes>(t.frm, "mesReferencia")->setEnabled(false);
    const QPixmap off = widget<TUAnoMes>(t.frm, "mesReferencia")->grab();
    off.scaled(off.size() * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(dir + "/uanomes-6x-disabled.png");
    widget<TUAnoMes>(t.frm, "mesReferencia")->setEnabled(true);
    t.digitaData("");
}

} // namespace

class TestGeraArqPag : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("LC_ALL", "C.UTF-8"); }
    // Runs the test once for each database engine TestDb provides.
    void opening_data() { TestDb::addEngineRows(); }
    void opening();
    void checks_data();
    void checks();
    void generate_data();
    void generate();
    void someSelected_data() { TestDb::addEngineRows(); }
    void someSelected();
    void memberWithoutCodes_data() { TestDb::addEngineRows(); }
    void memberWithoutCodes();
    void enteringMemberGrid_data() { TestDb::addEngineRows(); }
    void enteringMemberGrid();
    void search_data();
    void search();
    void twice_data();
    void twice();
    void faults_data();
    void faults();
    void copiesAtOnce_data() { TestDb::addEngineRows(); }
    void copiesAtOnce();
    void refusedToOperator_data() { TestDb::addEngineRows(); }
    void refusedToOperator();
};

void TestGeraArqPag::opening() {
    QFETCH(Engine, engine);
    Tela t(engine);
    t.abre();
    QCOMPARE(t.frm.title(), QString(" Gerar Arquivo Pagamento Salário"));
    // Both seeded members are listed.
    QCOMPARE(widget<DbGrid>(t.frm, "gradeAssociados")->model()->rowCount(), 2);
    QCOMPARE(widget<DbGrid>(t.frm, "gradeAssociados")->model()->index(0, 0).data().toString(),
             QString("Cooperativa Ana"));
    QCOMPARE(widget<TUAnoMes>(t.frm, "mesReferencia")->GetReferencia(), esteMes());
    // Read-only, so the month changes only through the arrows, never by typing.
    QVERIFY(widget<TUAnoMes>(t.frm, "mesReferencia")->ReadOnly());
    // An empty date shows the bare mask.
    QCOMPARE(widget<DbDateEdit>(t.frm, "edDataPagamento")->displayText(), DateCodec::EmptyMask);
    QCOMPARE(widget<QComboBox>(t.frm, "cbTratamento")->currentText(), QString("Próximo dia útil"));
    QCOMPARE(widget<DbLookupComboBox>(t.frm, "cbMovimento")->currentIndex(), -1);
    QCOMPARE(t.linhas(), 0);
    QCOMPARE(QApplication::focusWidget(), widget<DbDateEdit>(t.frm, "edDataPagamento"));
    QCOMPARE(widget<SelectionBar>(t.frm, "barraSelecao")->lblTotRegistros->text(), QString("0"));
    QCOMPARE(widget<SelectionBar>(t.frm, "barraSelecao")->lblRegistrosGerados->text(),
             QString("0"));
    // Tab goes from the date to the button, which a stray Enter never presses.
    QList<QWidget*> stops;
    // Tabs from the focused widget until focus comes back to a widget already visited, or to none;
    // this records every stop in the tab cycle.
    for (QWidget* at = QApplication::focusWidget(); at && !stops.contains(at);
         at = QApplication::focusWidget()) {
        stops << at;
        QTest::keyClick(at, Qt::Key_Tab);
    }
    QVERIFY(stops.contains(widget<QPushButton>(t.frm, "btnGerar")));
    // With neither autoDefault nor default set, Enter in a field of the form does not click the
    // button.
    QVERIFY(!widget<QPushButton>(t.frm, "btnGerar")->autoDefault() &&
            !widget<QPushButton>(t.frm, "btnGerar")->isDefault());
    // Focus goes back to the date because the tab walk left it elsewhere.
    widget<DbDateEdit>(t.frm, "edDataPagamento")->setFocus();
    // The code box lists the codes of the current member; choosing one lists its employees,
    // active and with a salary, by name.
    t.escolheCodigo("Folha");
    // Three of the five employees under Folha qualify: DIEGO is dismissed and EDU has no salary.
    QCOMPARE(t.linhas(), 3);
    QCOMPARE(widget<DbGrid>(t.frm, "gradeFuncionarios")->model()->index(0, 1).data().toString(),
             QString("ANA MARIA"));
    QCOMPARE(widget<DbGrid>(t.frm, "gradeFuncionarios")->model()->index(2, 1).data().toString(),
             QString::fromUtf8("CARLA CONCEIÇÃO"));
    t.menu("acaoSelecionarTodos");
    // Row 1 is BRUNO; deselecting him makes the screenshot show a partial selection.
    widget<DbGrid>(t.frm, "gradeFuncionarios")->setRowSelected(1, false);
    fotografa(t);
    // Switching the code relists at once; only FÁBIO is under Adiantamento.
    t.escolheCodigo("Adiantamento");
    QCOMPARE(t.linhas(), 1);
    // The year-month keeps the last value the operator stepped to across openings.
    QTest::mouseRelease(widget<TUAnoMes>(t.frm, "mesReferencia")->btnMes(), Qt::LeftButton, {},
                        QPoint(5, 2));
    t.frm.close();
    t.abre();
    QCOMPARE(widget<TUAnoMes>(t.frm, "mesReferencia")->GetReferencia(), mesSeguinte());
    QCOMPARE(t.linhas(), 0);
    QCOMPARE(widget<DbLookupComboBox>(t.frm, "cbMovimento")->currentIndex(), -1);
    VERIFY_SCRIPT(t.script);
}

void TestGeraArqPag::checks_data() {
    QTest::addColumn<bool>("seleciona");
    QTest::addColumn<QString>("data");
    // Run as SQL on the seeded database before the screen opens; an empty string leaves the data
    // as seeded.
    QTest::addColumn<QString>("alteracao"); // a change to the data before the screen opens
    QTest::addColumn<QString>("mensagem");  // the box that stops it, if any
    // Holds a Button as int; the values 0 and up tell checks() which answer to script.
    QTest::addColumn<int>("confirmacao");   // the answer, or -1 when not asked
    // No row sets this column and checks() does not fetch it.
    QTest::addColumn<bool>("salva");        // the save dialog answered with a path
    // Everything is valid except that no employee is selected.
    QTest::newRow("nothing selected")
        << false << "20012007"
        << ""
        << "Selecione os funcionários a serem\n\rincluídos no arquivo de pagamento!" << -1 << false;
    QTest::newRow("no payment date") << true << ""
                                     << ""
                                     << "Favor informar a data do pagamento!" << -1 << false;
    // 31 February passes the mask but not the calendar.
    QTest::newRow("impossible payment date")
        << true << "31022007"
        << ""
        << "Data inválida no campo Data pagamento!" << -1 << false;
    // Eight characters, one more than the 7-wide agreement field of the header.
    QTest::newRow("agreement too wide")
        << true << "20012007"
        << "UPDATE associado SET num_conv_bancoob = '12345678'"
        << "O associado \"Cooperativa Ana\" tem no campo \"Nº conv.\" o valor \"12345678\", mais "
           "largo que os 7 caracteres do arquivo."
        << -1 << false;
    // The CPF field takes digits only, so the dots and dash are refused before any confirmation.
    QTest::newRow("cpf with punctuation")
        << true << "20012007"
        << "UPDATE funcionario SET num_cpf = '123.456.789-09' WHERE nom_funcionario = 'BRUNO'"
        << "O funcionário \"BRUNO\" tem no campo \"Cpf\" o valor \"123.456.789-09\", que o "
           "arquivo do banco recusa: CPF com caractere que não é dígito."
        << -1 << false;
    // Confirmation is asked, and any answer but Yes stops without a save dialog.
    QTest::newRow("No at the confirmation") << true << "20012007"
                                            << ""
                                            << "" << int(Button::No) << false;
    QTest::newRow("Cancel at the confirmation") << true << "20012007"
                                                << ""
                                                << "" << int(Button::Cancel) << false;
    // Yes, then the save dialog returns an empty path, which counts as cancelled.
    QTest::newRow("save dialog cancelled") << true << "20012007"
                                           << ""
                                           << "" << int(Button::Yes) << false;
}

void TestGeraArqPag::checks() {
    QFETCH(bool, seleciona);
    QFETCH(QString, data);
    QFETCH(QString, alteracao);
    QFETCH(QString, mensagem);
    QFETCH(int, confirmacao);
    // SQLite only, since these stops happen before the database is written.
    Tela t(Engine::SQLite);
    // Applied before abre() so the screen reads the changed rows.
    if (!alteracao.isEmpty())
        t.db.conn().execute(alteracao);
    t.abre();
    t.escolheCodigo("Folha");
    if (seleciona)
        t.menu("acaoSelecionarTodos");
    // The date last: the button takes no focus, so the date is still in its box.
    t.digitaData(data);
    // A file with known content at the default target; it must survive every stop untouched.
    QFile antigo(t.caminho());
    QVERIFY(antigo.open(QIODevice::WriteOnly));
    antigo.write("antigo");
    antigo.close();
    // The date box tells of an impossible date as it does on leaving, under its own title.
    if (!mensagem.isEmpty())
        t.script.box(mensagem.startsWith("Data inválida") ? "Atenção" : "Informação", mensagem);
    if (confirmacao >= 0)
        t.script.dlg(Kind::Confirmation, Confirma, Button(confirmacao), SimNaoCancela);
    // The save dialog comes up only after a Yes.
    if (confirmacao == int(Button::Yes))
        t.script.save(QString());
    t.gera();
    VERIFY_SCRIPT(t.script);
    // No stop writes a payment or touches the existing file.
    QCOMPARE(t.pagamentos(), 0);
    QCOMPARE(Tela::le(t.caminho()), QByteArray("antigo"));
    // Nothing is reset by a stop: the list and its selection stay.
    QCOMPARE(t.linhas(), 3);
    QCOMPARE(widget<DbGrid>(t.frm, "gradeFuncionarios")->selectedCount(), seleciona ? 3 : 0);
    QCOMPARE(widget<SelectionBar>(t.frm, "barraSelecao")->lblTotRegistros->text(),
             QString::number(seleciona ? 3 : 0));
}

void TestGeraArqPag::generate_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("data");
    // Index in cbTratamento: 0 moves a holiday to the next business day, 1 to the previous one.
    QTest::addColumn<int>("tratamento");
    QTest::addColumn<QByteArray>("dataArquivo");
    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e);
        QTest::newRow(qPrintable(n + " holiday, next business day"))
            << e << "22012007" << 0 << QByteArray("20070123");
        QTest::newRow(qPrintable(n + " holiday, previous business day"))
            << e << "22012007" << 1 << QByteArray("20070119");
        QTest::newRow(qPrintable(n + " business day"))
            << e << "24012007" << 1 << QByteArray("20070124");
    }
}

void TestGeraArqPag::generate() {
    QFETCH(Engine, engine);
    QFETCH(QString, data);
    QFETCH(int, tratamento);
    QFETCH(QByteArray, dataArquivo);
    Tela t(engine);
    t.abre();
    t.prepara(data);
    // Set after prepara so the treatment chosen is the one used.
    widget<QComboBox>(t.frm, "cbTratamento")->setCurrentIndex(tratamento);
    // One month up with the arrow.
    QTest::mouseRelease(widget<TUAnoMes>(t.frm, "mesReferencia")->btnMes(), Qt::LeftButton, {},
                        QPoint(5, 1));
    QCOMPARE(widget<DbGrid>(t.frm, "gradeFuncionarios")->selectedCount(), 3);
    t.geraComSucesso(t.caminho());
    VERIFY_SCRIPT(t.script);

    // Header with the resolved date, the three details, and a trailer with count 3 and sum 9999 +
    // 200050 + 150000 = 360049 cents.
    QCOMPARE(Tela::le(t.caminho()),
             arquivo(QList<QByteArray>{cabecalho(dataArquivo)} + detalhesFolha() +
                     QList<QByteArray>{rodape(3, "360049")}));
    // Recorded with the date as typed, the month chosen, the account and salary of each.
    const ResultSet rs = t.db.conn().select(
        "SELECT f.nom_funcionario, p.dat_pagamento, p.mes_referencia, p.num_cc_func_bancoob, "
        "p.vlr_salario, p.dat_geracao FROM pagamento_funcionario p JOIN funcionario f ON "
        "f.cod_funcionario = p.cod_funcionario ORDER BY f.nom_funcionario");
    QCOMPARE(rs.rows.size(), 3);
    // The payment rows keep the date as typed, while the file header and the audit entry carry the
    // resolved date.
    const QDate digitada = QDate::fromString(data, "ddMMyyyy");
    const QStringList nomes{"ANA MARIA", "BRUNO", QString::fromUtf8("CARLA CONCEIÇÃO")};
    const QList<qint64> salarios{999900, 20005000, 15000000};
    for (int i = 0; i < 3; ++i) {
        const QVariantList& r = rs.rows.at(i);
        QCOMPARE(r.at(0).toString(), nomes.at(i));
        QCOMPARE(DateCodec::fromDb(r.at(1)), QDateTime(digitada, QTime(0, 0)));
        QCOMPARE(r.at(2).toString(), mesSeguinte());
        // Accounts "111", "222" and "333" are 111 * (i + 1) in name order.
        QCOMPARE(r.at(3).toString(), QString::number(111 * (i + 1)));
        // Salaries are compared in exact units, so no rounding through cents is allowed.
        QCOMPARE(Money::fromVariant(r.at(4)).units(), salarios.at(i));
        // The generation date is today, at midnight.
        QCOMPARE(DateCodec::fromDb(r.at(5)), QDateTime(QDate::currentDate(), QTime(0, 0)));
    }
    // One entry, with the digest of the file's bytes.
    const QByteArray bytes = Tela::le(t.caminho());
    const ResultSet log = t.db.conn().select(
        "SELECT idt_acao, dsc_objeto, dsc_detalhe, dsc_resumo, num_lote FROM auditoria");
    QCOMPARE(log.rows.size(), 1);
    QCOMPARE(log.rows[0][0].toString(), QString("arquivo_salario"));
    QCOMPARE(log.rows[0][1].toString(), t.caminho());
    // Count, total in reais (360049 cents is R$ 3.600,49), the resolved date as dd/MM/yyyy, the
    // reference as MM/yyyy, and the size: 5 records * 202 = 1010 bytes.
    QCOMPARE(log.rows[0][2].toString(),
             QString("3 funcionário(s), total R$ 3.600,49, pagamento em %1, referência "
                     "%2/%3, %4 bytes")
                 .arg(QDate::fromString(dataArquivo, "yyyyMMdd").toString("dd/MM/yyyy"),
                      mesSeguinte().mid(4), mesSeguinte().left(4))
                 .arg(bytes.size()));
    // The summary is the lowercase hex SHA-256 of the exact bytes written.
    QCOMPARE(log.rows[0][3].toString(),
             QString(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    // This action records no batch number.
    QVERIFY(log.rows[0][4].isNull());
    // The screen is ready for the next file.
    QCOMPARE(t.linhas(), 0);
    QCOMPARE(widget<DbDateEdit>(t.frm, "edDataPagamento")->displayText(), DateCodec::EmptyMask);
    QCOMPARE(widget<DbLookupComboBox>(t.frm, "cbMovimento")->currentIndex(), -1);
    QCOMPARE(widget<QComboBox>(t.frm, "cbTratamento")->currentIndex(), 0);
    QCOMPARE(widget<TUAnoMes>(t.frm, "mesReferencia")->GetReferencia(), mesSeguinte());
    QCOMPARE(QApplication::focusWidget(), widget<DbDateEdit>(t.frm, "edDataPagamento"));
    QCOMPARE(widget<SelectionBar>(t.frm, "barraSelecao")->lblTotRegistros->text(), QString("0"));
    QCOMPARE(widget<SelectionBar>(t.frm, "barraSelecao")->lblRegistrosGerados->text(),
             QString("0"));
    QCOMPARE(widget<SelectionBar>(t.frm, "barraSelecao")->pgCont->value(), 0);
}

void TestGeraArqPag::someSelected() {
    QFETCH(Engine, engine);
    Tela t(engine);
    t.abre();
    t.digitaData("24012007");
    t.escolheCodigo("Folha");
    // Carla, then Ana with Ctrl: the file keeps the list's order.
    const auto clique = [&](int row, Qt::KeyboardModifiers m) {
        const QRect r =
            widget<DbGrid>(t.frm, "gradeFuncionarios")
                ->visualRect(widget<DbGrid>(t.frm, "gradeFuncionarios")->model()->index(row, 0));
        QTest::mouseClick(widget<DbGrid>(t.frm, "gradeFuncionarios")->viewport(), Qt::LeftButton, m,
                          r.center());
    };
    // A plain click on row 2 (CARLA) and then Ctrl-click on row 0 (ANA) select both of them.
    clique(2, Qt::NoModifier);
    clique(0, Qt::ControlModifier);
    QCOMPARE(widget<DbGrid>(t.frm, "gradeFuncionarios")->selectedCount(), 2);
    // Dropping the code box down and closing it without a pick keeps the list and selection.
    widget<DbLookupComboBox>(t.frm, "cbMovimento")->showPopup();
    QTest::keyClick(widget<DbLookupComboBox>(t.frm, "cbMovimento")->view(), Qt::Key_Escape);
    QCOMPARE(widget<DbGrid>(t.frm, "gradeFuncionarios")->selectedCount(), 2);
    t.geraComSucesso(t.caminho());
    VERIFY_SCRIPT(t.script);
    const QList<QByteArray> d = detalhesFolha();
    // The file follows list order, ANA before CARLA, whatever the click order; the trailer is 2
    // and 9999 + 150000 = 159999.
    QCOMPARE(Tela::le(t.caminho()),
             arquivo({cabecalho("20070124"), d.at(0), d.at(2), rodape(2, "159999")}));
    QCOMPARE(t.pagamentos(), 2);
}

void TestGeraArqPag::memberWithoutCodes() {
    QFETCH(Engine, engine);
    Tela t(engine);
    t.abre();
    t.escolheCodigo("Folha");
    QCOMPARE(t.linhas(), 3);
    // The member without codes: entering the grid and moving to it.
    const QRect r =
        widget<DbGrid>(t.frm, "gradeAssociados")
            ->visualRect(widget<DbGrid>(t.frm, "gradeAssociados")->model()->index(1, 0));
    QTest::mouseClick(widget<DbGrid>(t.frm, "gradeAssociados")->viewport(), Qt::LeftButton, {},
                      r.center());
    // Moving to another member empties the employee list.
    QCOMPARE(t.linhas(), 0);
    DbLookupComboBox* c = widget<DbLookupComboBox>(t.frm, "cbMovimento");
    c->setFocus();
    c->showPopup();
    // Zeta has no codes, so the popup is empty.
    QCOMPARE(c->count(), 0);
    QTest::keyClick(c->view(), Qt::Key_Escape);
    QCOMPARE(t.linhas(), 0);
    // Select-all on an empty list selects nothing, so generating stops at the selection message
    // and not at the date.
    t.menu("acaoSelecionarTodos");
    t.digitaData("24012007");
    t.script.box("Informação",
                 "Selecione os funcionários a serem\n\rincluídos no arquivo de pagamento!");
    t.gera();
    VERIFY_SCRIPT(t.script);
}

void TestGeraArqPag::enteringMemberGrid() {
    QFETCH(Engine, engine);
    Tela t(engine);
    t.abre();
    t.prepara();
    QCOMPARE(t.linhas(), 3);
    QCOMPARE(widget<DbLookupComboBox>(t.frm, "cbMovimento")->currentText(), QString("Folha"));
    // Entering the member grid by Tab clears the code and the list even without moving to another
    // row.
    widget<DbGrid>(t.frm, "gradeAssociados")->setFocus(Qt::TabFocusReason);
    QCOMPARE(t.linhas(), 0);
    QCOMPARE(widget<DbLookupComboBox>(t.frm, "cbMovimento")->currentIndex(), -1);
    QCOMPARE(widget<DbLookupComboBox>(t.frm, "cbMovimento")->currentText(), QString());
    // Closing the code box without a pick lists nothing: no code is chosen.
    DbLookupComboBox* c = widget<DbLookupComboBox>(t.frm, "cbMovimento");
    c->setFocus();
    c->showPopup();
    QTest::keyClick(c->view(), Qt::Key_Escape);
    QCOMPARE(t.linhas(), 0);
}

void TestGeraArqPag::search_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("atual");
    QTest::newRow("whole name") << "Zeta" << true << "Zeta";
    // Only a whole name matches, so a prefix finds nothing and the current member stays.
    QTest::newRow("prefix finds nothing") << "Cooperativa" << true << "Cooperativa Ana";
    // A cancelled prompt leaves the current member as it was.
    QTest::newRow("cancelled") << "Zeta" << false << "Cooperativa Ana";
}

void TestGeraArqPag::search() {
    QFETCH(QString, nome);
    QFETCH(bool, ok);
    QFETCH(QString, atual);
    Tela t(Engine::SQLite);
    t.abre();
    // The prompt returns the name with ok, or an empty string with not ok.
    t.script.prompt("Digite o nome do associado", ok ? nome : QString(), ok);
    t.menu("acaoPesquisar");
    VERIFY_SCRIPT(t.script);
    // The search moves the data module's member cursor; its current name is checked.
    QCOMPARE(dataModule<TdtmGeraArqPagFuncionario>(t.frm)->qryAssociado().asString("nom_associado"),
             atual);
}

void TestGeraArqPag::twice_data() {
    QTest::addColumn<Engine>("engine");
    // When true, the first file pays only ANA MARIA; when false it pays all three.
    QTest::addColumn<bool>("primeiraSoAna"); // the first file pays only ANA MARIA
    QTest::addColumn<QString>("resposta");   // "Sim", "Não", or "" for the data module alone
    // Total payment rows expected: Não keeps 3; Sim after paying ANA alone gives 1 + 3 = 4; Sim
    // after paying all gives 3 + 3 = 6.
    QTest::addColumn<int>("pagamentos");
    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e);
        QTest::newRow(qPrintable(n + ": Não writes nothing")) << e << false << "Não" << 3;
        QTest::newRow(qPrintable(n + ": Sim pays again those named")) << e << true << "Sim" << 4;
        QTest::newRow(qPrintable(n + ": Sim, all paid")) << e << false << "Sim" << 6;
        QTest::newRow(qPrintable(n + ": the data module refuses it unasked"))
            << e << false << "" << 3;
    }
}

// The same reference month paid again: the screen names who has it paid and asks, "Não" the
// answer Enter gives; the payment and its audit entry say it was paid again.
void TestGeraArqPag::twice() {
    QFETCH(Engine, engine);
    QFETCH(bool, primeiraSoAna);
    QFETCH(QString, resposta);
    QFETCH(int, pagamentos);
    Tela t(engine);
    t.abre();
    t.prepara();
    // Clearing the selection and selecting row 0 leaves ANA MARIA alone for the first file.
    if (primeiraSoAna) {
        widget<DbGrid>(t.frm, "gradeFuncionarios")->clearRowSelection();
        widget<DbGrid>(t.frm, "gradeFuncionarios")->setRowSelected(0, true);
    }
    t.geraComSucesso(t.caminho("a.txt"));
    VERIFY_SCRIPT(t.script);
    // prepara relists and selects all three again for the second attempt.
    t.prepara();
    // yyyyMM becomes MM/yyyy, the form used in the messages.
    const QString mes = esteMes().mid(4) + "/" + esteMes().left(4);
    // With no answer given, the data module is called directly with the same request for the same
    // month and must refuse without asking anything.
    if (resposta.isEmpty()) {
        TdtmGeraArqPagFuncionario::Pedido p;
        p.arquivo = t.caminho("b.txt");
        p.dataDigitada = "20/01/2007";
        p.mesReferencia = esteMes();
        p.tratamento = "P";
        p.selecionados = widget<DbGrid>(t.frm, "gradeFuncionarios")->selectedRows();
        QString recusa;
        try {
            dataModule<TdtmGeraArqPagFuncionario>(t.frm)->geraArquivo(p);
        } catch (const RelacaoDesatualizada& e) {
            recusa = e.message();
        }
        QCOMPARE(recusa, "Funcionários desta relação já têm pagamento do mês de referência " + mes +
                             ".\n\rNenhum pagamento foi registrado.");
    } else {
        // Only employees already paid this month are named, one per line.
        const QString nomes = primeiraSoAna
                                  ? "ANA MARIA"
                                  : QString::fromUtf8("ANA MARIA\n\rBRUNO\n\rCARLA CONCEIÇÃO");
        t.script.dlg(Kind::Confirmation,
                     "Já existe pagamento do mês de referência " + mes + " para:\n\r" + nomes +
                         "\n\rTem certeza de que deseja pagar este mês novamente e gerar o "
                         "arquivo\n\rde pagamento para estes funcionários?",
                     resposta == "Sim" ? Button::Yes : Button::No, {Button::Yes, Button::No});
        if (resposta == "Sim") {
            t.script.save(t.caminho("b.txt"));
            t.script.box("Informação", Sucesso);
        }
        // Index of the first dialog raised by the click below, used to read that dialog's default
        // button.
        const int antes = int(t.script.seen().size());
        t.gera();
        VERIFY_SCRIPT(t.script);
        // The default button is No, so a stray Enter does not pay the month twice.
        QCOMPARE(t.script.seen().at(antes).defaultButton, Button::No);
    }
    QCOMPARE(t.pagamentos(), pagamentos);
    const QStringList log = [&] {
        QStringList out;
        for (const QVariantList& r :
             t.db.conn()
                 .select("SELECT dsc_detalhe FROM auditoria WHERE idt_acao = 'arquivo_salario' "
                         "ORDER BY cod_auditoria")
                 .rows)
            out << r.at(0).toString();
        return out;
    }();
    // Without a Sim, b.txt is never created and the only audit entry is the first file's.
    if (resposta != "Sim") {
        QVERIFY(!QFile::exists(t.caminho("b.txt")));
        QCOMPARE(log.size(), 1);
        return;
    }
    // Skipping the 202-byte header, the next 3 * 202 = 606 bytes must be the three detail lines.
    QCOMPARE(Tela::le(t.caminho("b.txt")).mid(202, 3 * 202),
             arquivo(detalhesFolha()).left(3 * 202));
    QCOMPARE(log.size(), 2);
    // Only the second entry reports the repeat, with its count and the names joined by commas.
    QVERIFY2(!log.first().contains("novamente"), qPrintable(log.first()));
    QVERIFY2(log.last().endsWith(
                 primeiraSoAna
                     ? "; mês " + mes + " pago novamente a 1 funcionário(s): ANA MARIA"
                     : "; mês " + mes +
                           QString::fromUtf8(" pago novamente a 3 funcionário(s): ANA MARIA, "
                                             "BRUNO, CARLA CONCEIÇÃO")),
             qPrintable(log.last()));
}

void TestGeraArqPag::faults_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("falha");
    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e);
        // Every fault runs on every engine.
        for (const char* f : {"missing folder", "target is a folder", "database refuses",
                              "employee dismissed meanwhile"})
            QTest::newRow(qPrintable(n + " " + f)) << e << QString(f);
    }
}

void TestGeraArqPag::faults() {
    QFETCH(Engine, engine);
    QFETCH(QString, falha);
    Tela t(engine);
    t.abre();
    t.prepara("24012007");
    // Holds "antigo" so that each fault can be shown to leave the existing file intact.
    QString alvo = t.caminho();
    QFile antigo(alvo);
    QVERIFY(antigo.open(QIODevice::WriteOnly));
    antigo.write("antigo");
    antigo.close();
    // A second connection to the same database, used to interfere from outside the screen.
    Connection outra("outra");
    outra.setConnectionString(t.db.target());
    outra.open();
    QString mensagem;
    if (falha == "missing folder") {
        // The subdirectory does not exist, so the file cannot be created.
        alvo = t.dir.filePath("nao/existe.txt");
    } else if (falha == "target is a folder") {
        // The target path is an existing directory.
        alvo = t.dir.filePath("pasta");
        QVERIFY(QDir(t.dir.path()).mkdir("pasta"));
    } else if (falha == "database refuses") {
        // Another copy holds the database for writing past the waiting time.
        t.db.conn().setBusyTimeout(300);
        outra.beginTransaction();
        outra.lockNumbering("pagamento_funcionario");
        outra.execute("UPDATE associado SET nom_associado = nom_associado");
    } else if (falha == "employee dismissed meanwhile") {
        // BRUNO is dismissed after the list was read, so the list is stale and the screen must
        // refuse with its own message.
        outra.execute("UPDATE funcionario SET dat_demissao = ? WHERE nom_funcionario = 'BRUNO'",
                      {QDate(2007, 1, 10)});
        mensagem = "A relação de funcionários mudou depois que foi aberta (funcionário demitido, "
                   "transferido ou com salário alterado para zero).\n\rEscolha novamente o código "
                   "de movimento para ver a relação atual.";
    }
    // Confirmation and save are always scripted. The dismissal case expects its box; the others
    // accept any dialog, since the error text varies.
    t.script.dlg(Kind::Confirmation, Confirma, Button::Yes, SimNaoCancela);
    t.script.save(alvo);
    if (!mensagem.isEmpty())
        t.script.box("Informação", mensagem);
    else
        t.script.allowAny(true);
    t.gera();
    // Rolled back so the held lock does not block the checks that follow.
    if (outra.inTransaction())
        outra.rollback();
    // Script failures are tolerated only in the unscripted error cases.
    QVERIFY2(t.script.failures().isEmpty() || mensagem.isEmpty(), qPrintable(t.script.report()));
    if (mensagem.isEmpty()) {
        // The last dialog must be an error that starts with the fixed prefix and adds a detail
        // after it.
        const Dialogs::Request& r = t.script.seen().last();
        QCOMPARE(r.kind, Kind::Error);
        QVERIFY2(r.text.startsWith(Erro) && r.text.size() > Erro.size(), qPrintable(r.text));
    }
    QCOMPARE(t.pagamentos(), 0);
    QCOMPARE(Tela::le(t.caminho()), QByteArray("antigo"));
    if (falha == "missing folder")
        QVERIFY(!QFile::exists(alvo));
    // QDir::Files excludes "pasta", so this shows that no new file was left beside the old one.
    QCOMPARE(QDir(t.dir.path()).entryList(QDir::Files), QStringList{"folha.txt"});
    // The inputs and the selection stay for another try; the progress is back at 0.
    QCOMPARE(widget<DbGrid>(t.frm, "gradeFuncionarios")->selectedCount(), 3);
    QCOMPARE(widget<SelectionBar>(t.frm, "barraSelecao")->pgCont->value(), 0);
    QVERIFY(!widget<DbDateEdit>(t.frm, "edDataPagamento")->isEmptyMask());
}

void TestGeraArqPag::copiesAtOnce() {
    QFETCH(Engine, engine);
    Tela a(engine);
    a.abre();
    a.prepara();
    // A second copy, on its own connection, lists the same employees.
    Connection cnxB("copiaB");
    cnxB.setConnectionString(a.db.target());
    cnxB.open();
    // Copy B is a second form on its own connection, sharing the database with A.
    TfrmGeraArqPagFuncionario b(&cnxB);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    // B's date box is fresh, so the digits are typed with no clearing first.
    widget<DbDateEdit>(b, "edDataPagamento")->setFocus();
    QTest::keyClicks(widget<DbDateEdit>(b, "edDataPagamento"), "24012007");
    widget<DbLookupComboBox>(b, "cbMovimento")->showPopup();
    widget<DbLookupComboBox>(b, "cbMovimento")
        ->view()
        ->setCurrentIndex(
            widget<DbLookupComboBox>(b, "cbMovimento")
                ->model()
                ->index(widget<DbLookupComboBox>(b, "cbMovimento")->findText("Folha"), 0));
    QTest::keyClick(widget<DbLookupComboBox>(b, "cbMovimento")->view(), Qt::Key_Return);
    b.findChild<QAction*>("acaoSelecionarTodos")->trigger();
    QCOMPARE(widget<DbGrid>(b, "gradeFuncionarios")->selectedCount(), 3);

    // B generates first; A's list was read before B recorded its payments.
    a.script.dlg(Kind::Confirmation, Confirma, Button::Yes, SimNaoCancela);
    a.script.save(a.caminho("b.txt"));
    a.script.box("Informação", Sucesso);
    QTest::mouseClick(widget<QPushButton>(b, "btnGerar"), Qt::LeftButton);
    VERIFY_SCRIPT(a.script);
    // B records its three payments after A had already listed the same employees.
    QCOMPARE(a.pagamentos(), 3);
    // Told before anything is asked.
    a.script.clear();
    a.script.box("Informação",
                 "Outra estação registrou pagamentos para funcionários desta relação depois que "
                 "ela foi aberta.\n\rEscolha novamente o código de movimento para ver a relação "
                 "atual.");
    a.gera();
    VERIFY_SCRIPT(a.script);
    // Nothing is recorded and no file is written for A.
    QCOMPARE(a.pagamentos(), 3);
    QVERIFY(!QFile::exists(a.caminho("a.txt")));
    // Listing again shows the list as it is now; paying the month again is then the operator's
    // choice, asked naming those paid.
    a.escolheCodigo("Folha");
    a.menu("acaoSelecionarTodos");
    a.script.dlg(Kind::Confirmation,
                 "Já existe pagamento do mês de referência " + esteMes().mid(4) + "/" +
                     esteMes().left(4) +
                     QString::fromUtf8(" para:\n\rANA MARIA\n\rBRUNO\n\rCARLA CONCEIÇÃO\n\rTem "
                                       "certeza de que deseja pagar este mês novamente e gerar o "
                                       "arquivo\n\rde pagamento para estes funcionários?"),
                 Button::Yes, {Button::Yes, Button::No});
    a.script.save(a.caminho("a.txt"));
    a.script.box("Informação", Sucesso);
    a.gera();
    VERIFY_SCRIPT(a.script);
    // Another three payments on top of B's three give 6.
    QCOMPARE(a.pagamentos(), 6);
}

// QTEST_MAIN runs every private slot, including refusedToOperator defined below it.
QTEST_MAIN(TestGeraArqPag)
// An operator is refused the salary file by the data module itself: the message, nothing
// recorded, no file, one entry of the refusal; the screen's button is disabled.
void TestGeraArqPag::refusedToOperator() {
    QFETCH(Engine, engine);
    Tela t(engine);
    t.abre();
    t.prepara();
    // Adds a user with the operator role, who is then made the session user.
    const int ana = t.db.conn()
                        .insertReturning("INSERT INTO usuario (nom_login, nom_usuario, idt_papel, "
                                         "dsc_senha) VALUES ('ana', 'Ana', 'operador', '-') "
                                         "RETURNING cod_usuario",
                                         {})
                        .toInt();
    // The session changes after the form opened as administrator, so the data module's own check
    // is what refuses.
    Sessao::define({ana, "ana", "Ana", Papel::Operador});
    // No employees are selected; the refusal must come before any selection or date is looked at.
    TdtmGeraArqPagFuncionario::Pedido p;
    p.arquivo = t.caminho();
    p.dataDigitada = "24/01/2007";
    p.mesReferencia = mesSeguinte();
    p.tratamento = "P";
    QString recusa;
    try {
        dataModule<TdtmGeraArqPagFuncionario>(t.frm)->geraArquivo(p);
    } catch (const AcessoNegado& e) {
        recusa = e.message();
    }
    // The message is the session's standard refusal text for the operator role and the
    // file-generation permission.
    QCOMPARE(recusa, Sessao::textoNegado(Papel::Operador, Permissao::GerarArquivos));
    QCOMPARE(t.pagamentos(), 0);
    QVERIFY(!QFile::exists(t.caminho()));
    const ResultSet log =
        t.db.conn().select("SELECT idt_acao, cod_usuario, dsc_objeto, dsc_detalhe FROM auditoria");
    QCOMPARE(log.rows.size(), 1);
    // One audit row: the refusal action, the operator's id, the target path and the same text the
    // exception carried.
    QCOMPARE(log.rows[0], (QVariantList{"acao_recusada", ana, t.caminho(), recusa}));
    // A form built under the operator session starts with its generate button disabled.
    TfrmGeraArqPagFuncionario outra(&t.db.conn());
    QVERIFY(!widget<QPushButton>(outra, "btnGerar")->isEnabled());
}

#include "tst_geraarqpag.moc"
