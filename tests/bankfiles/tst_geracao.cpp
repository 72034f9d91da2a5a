// The generation and return screens driven as an operator does: the real grids, the real
// buttons and menus, the scripted dialogs; then the file's bytes and the database.
#include "DialogScript.h"
#include "KeyStream.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "bankfiles/udtmGeraArqDepositoCustodia.h"
#include "bankfiles/ufrmDevolucaoCheque.h"
#include "bankfiles/ufrmGeraArqDepositoCustodia.h"
#include "capture/uCapturaCheque.h"
#include "core/CadeiaAuditoria.h"
#include "core/LinhaCheque.h"
#include "core/Sessao.h"
#include "platform/data/DateCodec.h"
#include "platform/data/Dialect.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SelectionBar.h"

#include "core/LinhaCheque.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

#include <QTest>

using Dialogs::Button;
using Dialogs::Kind;

namespace {

// The question "Gerar" asks before writing anything. The gerar helper and several tests script it,
// and the script fails the test when the text differs.
const QString Confirma = "Tem certeza de que deseja gerar o arquivo para este lote?";
const QString Sucesso = "Arquivo gerado com sucesso!!";
// Start of the error message for a failed generation. falhas checks that the message begins with
// it and carries more than five characters of detail after it.
const QString ErroGeracao = "Ocorreu um erro inesperado ao gerar o arquivo: ";

// Looks at the screen each time a dialog opens, then lets the script answer it.
struct Espia : Dialogs::Handler {
    // Installs itself as the dialog handler at once, so every dialog opened while an Espia lives
    // goes through handle. The handler passed in must be the one in place before, because the
    // destructor puts it back.
    Espia(Dialogs::Handler* script, std::function<void()> olha) : script(script), olha(olha) {
        Dialogs::setHandler(this);
    }
    // Putting the script back on scope exit is why the tests wrap the click in a block.
    // VERIFY_SCRIPT then runs on the script with the spy already gone.
    ~Espia() override { Dialogs::setHandler(script); }
    // Calls olha before delegating, so the callback sees the screen as it stands while the dialog
    // is open: the bar's counters, the grid's current row. The answer returned is the script's
    // own.
    Dialogs::Answer handle(const Dialogs::Request& r) override {
        olha();
        return script->handle(r);
    }
    // Beeps made while a spy is installed are dropped here and never reach the script, so its beep
    // count would miss them.
    void beep() override {}
    Dialogs::Handler* script;
    std::function<void()> olha;
};

// Holds one database, the dialog script, a temporary folder for generated files and both screens
// on the same connection. db is declared before gera and dev, so db.conn() already exists when
// their constructors receive it. Each test builds its own Telas, so rows and files do not carry
// over between tests or engine rows.
struct Telas {
    TestDb db;
    DialogScript script;
    QTemporaryDir dir;
    TfrmGeraArqDepositoCustodia gera;
    TfrmDevolucaoCheque dev;
    // Code of the default member "Ana", created in the constructor and used by lote when no member
    // is given.
    int associado = 0;

    explicit Telas(Engine e) : db(e), gera(&db.conn()), dev(&db.conn()) {
        associado = membro("Ana");
    }
    // Inserts a member and returns its generated code. The same name may be inserted more than
    // once (listaDeLotes adds a second "Ana").
    int membro(const QString& nome) {
        return db.conn()
            .insertReturning("INSERT INTO associado (idt_tpo_associado, nom_associado) VALUES "
                             "('F', ?) RETURNING cod_associado",
                             {nome})
            .toInt();
    }
    // Writes only member, number, a fixed lot date of 2026-12-01 09:00 and the deposit/custody
    // type ("D" by default, "C" in some tests). Tests that need a generated lot set ind_gerado
    // afterwards with an update. A membro of 0 falls back to associado.
    int lote(const QString& numero, const QString& tipo = "D", int membro = 0) {
        return db.conn()
            .insertReturning("INSERT INTO lote_cheque (cod_associado, num_lote, dat_lote, "
                             "idt_dep_custodia) VALUES (?, ?, ?, ?) RETURNING cod_lote",
                             {membro ? membro : associado, numero,
                              QDateTime(QDate(2026, 12, 1), QTime(9, 0)), tipo})
            .toInt();
    }
    // Every cheque shares the bank, agency and account groups; only the number, its dv2 and the
    // value vary. The number is zero-padded to six digits, e.g. 3 becomes "000003". Cents go
    // through Money, so 123456 is stored as 1.234,56. Each cheque starts as not returned.
    int cheque(int lote, int numero, qint64 centavos) {
        return db.conn()
            .insertReturning(
                "INSERT INTO cheque (cod_lote, num_banco, num_agencia, num_dv2, num_compe, "
                "num_cheque, num_tipificacao, num_dv1, num_conta, num_dv3, vlr_cheque, "
                "ind_devolvido) VALUES (?, '001', '2345', ?, '018', ?, '5', '5', "
                "'0000123456', '6', ?, ?) RETURNING cod_cheque",
                {lote, QString::number(dv2(numero)), QString("%1").arg(numero, 6, 10, QChar('0')),
                 Money::fromCents(centavos).toVariant(), false})
            .toInt();
    }
    // The check digit of the compe, cheque number and type groups, as a captured line has it.
    static int dv2(int numero) {
        // Digit over the ten characters "018", six-digit number, "5". For numero 1 that is
        // CalculaDVModulo10("0180000015"), the same string linhaValida feeds it, so stored and
        // typed lines agree.
        return CalculaDVModulo10("018" + QString("%1").arg(numero, 6, 10, QChar('0')) + "5");
    }
    // The record the file must hold for cheque `numero` of `centavos`.
    static QByteArray registro(int numero, qint64 centavos) {
        // Each record is 102 bytes: 4+4+1+2+7+12+1+17+18+34+2. Three records make the 306 bytes
        // checked in vidaDoLote. The value is zero-padded to 17 digits, so 29 cents gives fifteen
        // zeros then "29".
        return "1001" + QByteArray("2345") + QByteArray::number(dv2(numero)) + "01" +
               QString("8%1").arg(numero, 6, 10, QChar('0')).toLatin1() + "550000123456" + "6" +
               QString("%1").arg(centavos, 17, 10, QChar('0')).toLatin1() + "000000000000000000" +
               QByteArray(34, ' ') + "\r\n";
    }
    // Hiding first makes show run the screen's show handling again even when it is already
    // visible. Tests call mostra again to see rows changed since the last showing, e.g. the third
    // cheque in regerarLoteLimpo. Activating the window lets focus and key clicks land on it.
    void mostra(QDialog& d) {
        d.hide();
        d.show();
        QApplication::setActiveWindow(&d);
        // Every return records a reason: the first listed, "11", unless one is chosen.
        if (&d == &dev && widget<QComboBox>(dev, "cbAlinea")->currentIndex() < 0)
            widget<QComboBox>(dev, "cbAlinea")->setCurrentIndex(0);
    }
    // "Devolver" asks first, naming the cheques, the lot and the reason; "Não" is its default.
    void confirmaDevolucao(int cheques) {
        // The text is built from the lot row current in the return screen and the reasons box's
        // text at the moment of the call. So call it after the reason is chosen and the lot is
        // current. The answer is Yes, and only Yes and No are expected as buttons.
        script.dlg(Kind::Confirmation,
                   QString("Confirma a devolução de %1 cheque(s) do lote %2 pela alínea %3?")
                       .arg(cheques)
                       .arg(widget<DbGrid>(dev, "gradeLotes")->dataset()->asString("num_lote"))
                       .arg(widget<QComboBox>(dev, "cbAlinea")->currentText()),
                   Button::Yes, {Button::Yes, Button::No});
    }
    QString caminho(const QString& nome) const { return dir.filePath(nome); }
    // Returns "<nenhum>" when the file cannot be opened, so a comparison with expected bytes fails
    // visibly instead of matching an empty read.
    QByteArray arquivo(const QString& nome) const {
        QFile f(caminho(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nenhum>");
    }
    // Generates the current lot of the generation screen into `nome`, answering the
    // confirmation and the save dialog; `fim` the message expected afterwards.
    void gerar(const QString& nome) {
        // Three expectations are queued in the order the screen opens them: the confirmation with
        // Yes/No/Cancel, the save dialog answered with caminho(nome), then the success box. They
        // must be queued before the click, because all three open during it.
        script.dlg(Kind::Confirmation, Confirma, Button::Yes,
                   {Button::Yes, Button::No, Button::Cancel});
        script.save(caminho(nome));
        script.box("Informação", Sucesso);
        QTest::mouseClick(widget<QPushButton>(gera, "btnGerar"), Qt::LeftButton);
    }
    // The SHA-256 of the file `nome` as it is on the disk.
    QString sha(const QString& nome) const {
        // Hex SHA-256 of the bytes on disk, compared against the digest column of the matching
        // audit entry.
        return QCryptographicHash::hash(arquivo(nome), QCryptographicHash::Sha256).toHex();
    }
    // The audit trail, oldest first: action | lot | object | detail | digest.
    QStringList auditoria() {
        // Each entry becomes one string with columns joined by " | ". A null column turns into an
        // empty string, which is why entries such as "lote_liberado | 1 | Lote 1 |  | " show two
        // spaces between bars.
        QStringList s;
        for (const QVariantList& r :
             db.conn()
                 .select("select idt_acao, num_lote, dsc_objeto, dsc_detalhe, dsc_resumo from "
                         "auditoria order by cod_auditoria")
                 .rows) {
            QStringList campos;
            for (const QVariant& v : r)
                campos << v.toString();
            s << campos.join(" | ");
        }
        return s;
    }
    QVariant campo(const QString& sql, const QVariantList& p = {}) {
        return db.conn().selectValue(sql, p);
    }
    QDate data(const QString& sql, const QVariantList& p = {}) {
        // Decodes the stored value with DateCodec and keeps only the date part, so results compare
        // directly with QDate::currentDate().
        return DateCodec::fromDb(campo(sql, p)).date();
    }
    // Moves a screen's lot list to lot `numero`.
    static void vaiPara(DbGrid* g, const QString& numero) {
        Dataset* q = g->dataset();
        // QVERIFY in a void helper only returns from vaiPara when the lot is missing. The test
        // function carries on afterwards, with the failure already recorded.
        QVERIFY(q->locate("num_lote", numero));
    }
    // The codes of a cheque grid's rows, in order.
    static QList<int> codigos(DbGrid* g) {
        QList<int> out;
        // Reads codes by record index in the grid's dataset order, which the tests compare with
        // insertion order.
        for (int i = 0; i < g->dataset()->recordCount(); ++i)
            out << g->dataset()->valueAt(i, "cod_cheque").toInt();
        return out;
    }
    // A snapshot of everything the generation may change.
    QString estado() {
        // One line per lot, then one per cheque, both ordered by code. Two snapshots differ
        // whenever any listed column changes. dat_devolucao and cod_alinea are not part of it.
        QStringList s;
        for (const QVariantList& r :
             db.conn()
                 .select("select cod_lote, ind_gerado, dat_gerado from lote_cheque order by 1")
                 .rows)
            s << QString("L%1 %2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        // Cheque columns covered: deposit date, returned flag and both re-presentation dates.
        // These are the ones generation and re-presentation write.
        for (const QVariantList& r :
             db.conn()
                 .select("select cod_cheque, dat_deposito, ind_devolvido, dat_reapresentacao, "
                         "dat_2reapresentacao from cheque order by 1")
                 .rows)
            s << QString("C%1 %2 %3 %4 %5")
                     .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                          r[4].toString());
        return s.join('\n');
    }
};

} // namespace

// Each slot with a _data companion filled by TestDb::addEngineRows runs once per engine row.
// linhaAtualESelecionadas runs on SQLite only.
class TestGeracao : public QObject {
    Q_OBJECT
private slots:
    void vidaDoLote_data() { TestDb::addEngineRows(); }
    void vidaDoLote();
    void loteLiberadoNaDevolucao_data() { TestDb::addEngineRows(); }
    void loteLiberadoNaDevolucao();
    void regerarLoteLimpo_data() { TestDb::addEngineRows(); }
    void regerarLoteLimpo();
    void recusadoAoOperador_data();
    void recusadoAoOperador();
    void listasETelas_data() { TestDb::addEngineRows(); }
    void listasETelas();
    void falhas_data();
    void falhas();
    void depositoECustodiaIguais_data() { TestDb::addEngineRows(); }
    void depositoECustodiaIguais();
    void devolucaoLimite_data() { TestDb::addEngineRows(); }
    void devolucaoLimite();
    void listaDeLotes_data();
    void listaDeLotes();
    void linhaAtualESelecionadas();
    void muitosSelecionados_data() { TestDb::addEngineRows(); }
    void muitosSelecionados();
    void caminhoPeloTeclado_data() { TestDb::addEngineRows(); }
    void caminhoPeloTeclado();
};

// Follows one lot from its first file through two returns and two re-presentations to a refused
// third return, then checks the audit trail those steps left.
void TestGeracao::vidaDoLote() {
    QFETCH(Engine, engine);
    Telas t(engine);
    const int lote = t.lote("1");
    // The values 123456, 29 and 1000 cents add up to 124485, which the audit shows as "R$
    // 1.244,85".
    const int c1 = t.cheque(lote, 1, 123456);
    const int c2 = t.cheque(lote, 2, 29);
    const int c3 = t.cheque(lote, 3, 1000);
    const QDate hoje = QDate::currentDate();

    // First generation: every cheque, in the list's order, the lot marked, all dated.
    t.mostra(t.gera);
    QCOMPARE(widget<DbGrid>(t.gera, "gradeLotes")->dataset()->displayText("ind_gerado"),
             QString("Não"));
    QCOMPARE(Telas::codigos(widget<DbGrid>(t.gera, "gradeCheques")), (QList<int>{c1, c2, c3}));
    // Before the first file the cheque grid is single-select with no popup: the first generation
    // takes every cheque, with no choice.
    QVERIFY(!widget<DbGrid>(t.gera, "gradeCheques")->multiSelect());
    QVERIFY(!widget<DbGrid>(t.gera, "gradeCheques")->popupMenu());
    QVERIFY(widget<QPushButton>(t.gera, "btnGerar")->isEnabled());
    t.gerar("lote1.txt");
    VERIFY_SCRIPT(t.script);
    QCOMPARE(t.arquivo("lote1.txt"),
             Telas::registro(1, 123456) + Telas::registro(2, 29) + Telas::registro(3, 1000));
    // Three records of 102 bytes each.
    QCOMPARE(t.arquivo("lote1.txt").size(), 306);
    QCOMPARE(t.campo("select ind_gerado from lote_cheque where cod_lote = ?", {lote}).toBool(),
             true);
    QCOMPARE(t.data("select dat_gerado from lote_cheque where cod_lote = ?", {lote}), hoje);
    QCOMPARE(
        t.campo("select count(*) from cheque where cod_lote = ? and dat_deposito = ?", {lote, hoje})
            .toInt(),
        3);
    // Now generated: nothing to re-present yet, the grid in its selecting mode.
    QCOMPARE(widget<DbGrid>(t.gera, "gradeLotes")->dataset()->displayText("ind_gerado"),
             QString("Sim"));
    // A generated lot lists only returned cheques, which are candidates for re-presentation. None
    // are returned yet, so the list is empty and "Gerar" is disabled.
    QCOMPARE(widget<DbGrid>(t.gera, "gradeCheques")->dataset()->recordCount(), 0);
    QVERIFY(!widget<QPushButton>(t.gera, "btnGerar")->isEnabled());
    QVERIFY(widget<DbGrid>(t.gera, "gradeCheques")->multiSelect());
    QCOMPARE(widget<DbGrid>(t.gera, "gradeCheques")->popupMenu(),
             widget<QMenu>(t.gera, "menuCheques"));
    QCOMPARE(widget<SelectionBar>(t.gera, "barraSelecao")->lblTotRegistros->text(), QString("0"));
    QCOMPARE(widget<SelectionBar>(t.gera, "barraSelecao")->lblRegistrosGerados->text(),
             QString("0"));
    t.gera.hide();

    // Two cheques come back.
    t.mostra(t.dev);
    // The return screen lists every cheque of a generated lot, returned or not, and allows several
    // to be selected.
    QCOMPARE(Telas::codigos(widget<DbGrid>(t.dev, "gradeCheques")), (QList<int>{c1, c2, c3}));
    QVERIFY(widget<DbGrid>(t.dev, "gradeCheques")->multiSelect());
    // Rows 0 and 2 are c1 and c3, so two cheques are returned and c2 stays presented.
    widget<DbGrid>(t.dev, "gradeCheques")->setRowSelected(0, true);
    widget<DbGrid>(t.dev, "gradeCheques")->setRowSelected(2, true);
    t.confirmaDevolucao(2);
    t.script.box("Informação", "Alteração realizada com sucesso!!");
    QTest::mouseClick(widget<QPushButton>(t.dev, "btnDevolver"), Qt::LeftButton);
    VERIFY_SCRIPT(t.script);
    QCOMPARE(widget<DbGrid>(t.dev, "gradeCheques")->dataset()->displayTextAt(0, "ind_devolvido"),
             QString("Sim"));
    QCOMPARE(widget<DbGrid>(t.dev, "gradeCheques")->dataset()->displayTextAt(1, "ind_devolvido"),
             QString("Não"));
    // The selection is cleared after a successful return, so the next scan starts from nothing.
    QCOMPARE(widget<DbGrid>(t.dev, "gradeCheques")->selectedCount(), 0);
    QCOMPARE(t.data("select dat_devolucao from cheque where cod_cheque = ?", {c3}), hoje);
    QCOMPARE(widget<SelectionBar>(t.dev, "barraSelecao")->lblRegistrosGerados->text(),
             QString("0"));
    t.dev.hide();

    // Re-presentation of one of them: the list holds the two returned, the file the one
    // selected.
    t.mostra(t.gera);
    // Only the two returned cheques are listed; c2, never returned, is absent.
    QCOMPARE(Telas::codigos(widget<DbGrid>(t.gera, "gradeCheques")), (QList<int>{c1, c3}));
    // Nothing selected: told so, nothing written.
    t.script.box("Informação", "Por favor selecione os cheques a serem reapresentados!");
    QTest::mouseClick(widget<QPushButton>(t.gera, "btnGerar"), Qt::LeftButton);
    VERIFY_SCRIPT(t.script);
    // The menu actions select all rows and clear the selection; neither writes anything.
    widget<QAction>(t.gera, "acaoSelecionarTodos")->trigger();
    QCOMPARE(widget<DbGrid>(t.gera, "gradeCheques")->selectedCount(), 2);
    widget<QAction>(t.gera, "acaoDesfazerSelecao")->trigger();
    QCOMPARE(widget<DbGrid>(t.gera, "gradeCheques")->selectedCount(), 0);
    // Row 1 of the two-row list is c3, so the file must hold c3 alone.
    widget<DbGrid>(t.gera, "gradeCheques")->setRowSelected(1, true);
    t.gerar("reap1.txt");
    VERIFY_SCRIPT(t.script);
    QCOMPARE(t.arquivo("reap1.txt"), Telas::registro(3, 1000));
    // A re-presented cheque is no longer returned, so it leaves the list and c1 remains.
    QCOMPARE(Telas::codigos(widget<DbGrid>(t.gera, "gradeCheques")), (QList<int>{c1}));
    QCOMPARE(t.campo("select ind_devolvido from cheque where cod_cheque = ?", {c3}).toBool(),
             false);
    QCOMPARE(t.data("select dat_reapresentacao from cheque where cod_cheque = ?", {c3}), hoje);
    QVERIFY(t.campo("select dat_2reapresentacao from cheque where cod_cheque = ?", {c3}).isNull());
    QCOMPARE(t.data("select dat_deposito from cheque where cod_cheque = ?", {c3}), hoje);

    // The lot had a cheque returned: it can no longer be released.
    t.script.box("Atenção", "Não foi possível disponibilizar este lote para nova\n\rgeração, "
                            "pois o mesmo já possui cheque devolvido!");
    widget<QAction>(t.gera, "acaoRegerar")->trigger();
    VERIFY_SCRIPT(t.script);
    QCOMPARE(t.campo("select ind_gerado from lote_cheque where cod_lote = ?", {lote}).toBool(),
             true);
    t.gera.hide();

    // Returned again and re-presented a second time: it leaves both lists' choices for good.
    t.mostra(t.dev);
    // The return screen still lists all three cheques, so c3 is again row 2.
    widget<DbGrid>(t.dev, "gradeCheques")->setRowSelected(2, true);
    t.confirmaDevolucao(1);
    t.script.box("Informação", "Alteração realizada com sucesso!!");
    QTest::mouseClick(widget<QPushButton>(t.dev, "btnDevolver"), Qt::LeftButton);
    VERIFY_SCRIPT(t.script);
    t.dev.hide();
    t.mostra(t.gera);
    QCOMPARE(Telas::codigos(widget<DbGrid>(t.gera, "gradeCheques")), (QList<int>{c1, c3}));
    widget<DbGrid>(t.gera, "gradeCheques")->setRowSelected(1, true);
    // Its value corrected by another copy after the list was read: the file holds it as stored.
    t.db.conn().execute("update cheque set vlr_cheque = ? where cod_cheque = ?",
                        {Money::fromCents(1500).toVariant(), c3});
    t.gerar("reap2.txt");
    VERIFY_SCRIPT(t.script);
    QCOMPARE(t.arquivo("reap2.txt"), Telas::registro(3, 1500));
    QCOMPARE(t.data("select dat_2reapresentacao from cheque where cod_cheque = ?", {c3}), hoje);
    QCOMPARE(Telas::codigos(widget<DbGrid>(t.gera, "gradeCheques")), (QList<int>{c1}));
    t.gera.hide();

    // Twice re-presented: selected on its own it is refused; with another, only the other is
    // marked, and the counter counts the accepted rows.
    t.mostra(t.dev);
    // c3 now has a second re-presentation date; selecting it alone gets the limit message.
    widget<DbGrid>(t.dev, "gradeCheques")->setRowSelected(2, true);
    t.script.box("Informação", "Os cheques selecionados excederam a\n\rquantidade limite de "
                               "vezes para devolução!");
    QTest::mouseClick(widget<QPushButton>(t.dev, "btnDevolver"), Qt::LeftButton);
    VERIFY_SCRIPT(t.script);
    // The refused selection is cleared, and the database flag stays false.
    QCOMPARE(widget<DbGrid>(t.dev, "gradeCheques")->selectedCount(), 0);
    QCOMPARE(t.campo("select ind_devolvido from cheque where cod_cheque = ?", {c3}).toBool(),
             false);
    // With nothing selected, "Devolver" answers with this message and asks nothing.
    t.script.box("Atenção", "Selecione os cheques a serem devolvidos!");
    QTest::mouseClick(widget<QPushButton>(t.dev, "btnDevolver"), Qt::LeftButton);
    VERIFY_SCRIPT(t.script);

    // One entry per action that changed something, each file's with the digest of its bytes.
    const auto devolvido = [&](int numero, const QString& valor) {
        // Fields in the same order and with the same fixed groups as cheque() stores, so
        // formatted() yields the line the audit records for that cheque.
        const LinhaCheque l{"001",
                            "2345",
                            QString::number(Telas::dv2(numero)),
                            "018",
                            QString("%1").arg(numero, 6, 10, QChar('0')),
                            "5",
                            "5",
                            "0000123456",
                            "6"};
        // The reason text is the first alinea row by number, the one mostra selects by default.
        // Each return entry ends with an empty digest column.
        return "cheque_devolvido | 1 | Cheque " + l.numCheque + " | Linha CMC-7 " + l.formatted() +
               ", valor R$ " + valor + "; alínea " +
               t.campo("select num_alinea || ' - ' || dsc_alinea from alinea order by "
                       "num_alinea")
                   .toString() +
               " | ";
    };
    // Six entries: the first file, two returns, a re-presentation, a return and a second
    // re-presentation. The refused return and the "select first" message add none.
    QCOMPARE(t.auditoria(), (QStringList{"arquivo_gerado | 1 | " + t.caminho("lote1.txt") +
                                             " | 3 cheque(s), total R$ 1.244,85, 306 bytes | " +
                                             t.sha("lote1.txt"),
                                         devolvido(1, "1.234,56"), devolvido(3, "10,00"),
                                         "arquivo_reapresentado | 1 | " + t.caminho("reap1.txt") +
                                             " | 1 cheque(s), total R$ 10,00, 102 bytes; cheques " +
                                             "000003 | " + t.sha("reap1.txt"),
                                         devolvido(3, "10,00"),
                                         "arquivo_reapresentado | 1 | " + t.caminho("reap2.txt") +
                                             " | 1 cheque(s), total R$ 15,00, 102 bytes; cheques " +
                                             "000003 | " + t.sha("reap2.txt")}));
    // The two entries of a return, added in one statement, each chained to the one before.
    QVERIFY(!CadeiaAuditoria::confere(t.db.conn()).ruptura);
}

// The return screen lists a generated lot that another copy then releases for a new
// generation: "Devolver" marks nothing, says why, and the lot leaves the list.
void TestGeracao::loteLiberadoNaDevolucao() {
    // A lot listed as generated by the return screen is released through another connection before
    // "Devolver" is pressed.
    QFETCH(Engine, engine);
    Telas t(engine);
    const int liberado = t.lote("1");
    const int c1 = t.cheque(liberado, 1, 100);
    t.cheque(liberado, 2, 200);
    const int outro = t.lote("2");
    t.cheque(outro, 3, 300);
    // Both lots are marked generated directly, so the return screen lists two.
    t.db.conn().execute("update lote_cheque set ind_gerado = ?", {true});
    t.mostra(t.dev);
    Dataset* lotes = widget<DbGrid>(t.dev, "gradeLotes")->dataset();
    QCOMPARE(lotes->recordCount(), 2);
    QVERIFY(lotes->locate("cod_lote", liberado));
    widget<DbGrid>(t.dev, "gradeCheques")->selectAllRows();
    QCOMPARE(widget<DbGrid>(t.dev, "gradeCheques")->selectedCount(), 2);

    // A second connection to the same database stands for another copy of the program. Its data
    // module releases lot 1 while the return screen still shows it.
    Connection outraCopia("OutraCopia");
    outraCopia.setConnectionString(t.db.target());
    outraCopia.open();
    QVERIFY(TdtmGeraArqDepositoCustodia(&outraCopia).regeraLote(liberado));

    // The confirmation is still asked, with the two selected cheques; the release is only noticed
    // after Yes.
    t.confirmaDevolucao(2);
    t.script.box("Atenção", "Este lote foi disponibilizado para nova geração em outra "
                            "estação!\n\rNenhum cheque foi marcado como devolvido.\n\rA relação "
                            "de lotes será atualizada.");
    QTest::mouseClick(widget<QPushButton>(t.dev, "btnDevolver"), Qt::LeftButton);
    VERIFY_SCRIPT(t.script);
    // The list is read again and only the other lot remains; the selection counter returns to 0.
    QCOMPARE(lotes->recordCount(), 1);
    QCOMPARE(lotes->asInteger("cod_lote"), outro);
    QCOMPARE(widget<SelectionBar>(t.dev, "barraSelecao")->lblTotRegistros->text(), QString("0"));
    QCOMPARE(t.campo("select count(*) from cheque where ind_devolvido = ? or dat_devolucao is "
                     "not null",
                     {true})
                 .toInt(),
             0);
    QVERIFY(t.campo("select ind_devolvido from cheque where cod_cheque = ?", {c1}).toBool() ==
            false);
}

// Releasing a generated lot for a new file: asked first, undone by "Não", then done, with the
// released lot reappearing in generation and leaving the return list.
void TestGeracao::regerarLoteLimpo() {
    QFETCH(Engine, engine);
    Telas t(engine);
    const int lote = t.lote("1");
    t.cheque(lote, 1, 100);
    t.cheque(lote, 2, 200);
    t.mostra(t.gera);
    t.gerar("a.txt");
    VERIFY_SCRIPT(t.script);
    // The release is asked first, naming the lot and its generation; "Não" changes nothing.
    const QString pergunta = "Lote 1 - Ana\n\rO arquivo deste lote já foi gerado em " +
                             QDate::currentDate().toString("dd/MM/yyyy") +
                             ".\n\rDeseja disponibilizar este lote para nova geração de arquivo?";
    // Snapshot taken after the first file, so a "Não" must leave the generated state as it is.
    const QString antes = t.estado();
    t.script.dlg(Kind::Confirmation, pergunta, Button::No, {Button::Yes, Button::No});
    widget<QAction>(t.gera, "acaoRegerar")->trigger();
    VERIFY_SCRIPT(t.script);
    // The last request recorded is this question; its default button being No means Enter does not
    // release the lot.
    QCOMPARE(t.script.seen().last().defaultButton, Button::No); // Enter does not release it
    QCOMPARE(t.estado(), antes);
    t.script.dlg(Kind::Confirmation, pergunta, Button::Yes, {Button::Yes, Button::No});
    t.script.box("Informação", "Lote disponibilizado para nova geração de arquivo!!");
    widget<QAction>(t.gera, "acaoRegerar")->trigger();
    VERIFY_SCRIPT(t.script);
    QCOMPARE(t.campo("select ind_gerado from lote_cheque where cod_lote = ?", {lote}).toBool(),
             false);
    // Releasing clears the generation date as well as the flag.
    QVERIFY(t.campo("select dat_gerado from lote_cheque where cod_lote = ?", {lote}).isNull());
    // Released: all its cheques again, and a new cheque goes into its next file.
    QCOMPARE(widget<DbGrid>(t.gera, "gradeCheques")->dataset()->recordCount(), 2);
    // Back to the not-yet-generated mode: all cheques, single-select, and releasing is disabled
    // because there is nothing to release.
    QVERIFY(!widget<DbGrid>(t.gera, "gradeCheques")->multiSelect());
    QVERIFY(!widget<QAction>(t.gera, "acaoRegerar")->isEnabled());
    // The new cheque is inserted behind the screen, so mostra runs again to list it: 2 becomes 3.
    t.cheque(lote, 3, 300);
    t.mostra(t.gera);
    QCOMPARE(widget<DbGrid>(t.gera, "gradeCheques")->dataset()->recordCount(), 3);
    t.gerar("b.txt");
    VERIFY_SCRIPT(t.script);
    // The new, undated cheque comes first.
    QCOMPARE(t.arquivo("b.txt"),
             Telas::registro(3, 300) + Telas::registro(1, 100) + Telas::registro(2, 200));
    // A released lot leaves the return screen's list.
    t.script.dlg(Kind::Confirmation, pergunta, Button::Yes);
    t.script.box("Informação", "Lote disponibilizado para nova geração de arquivo!!");
    widget<QAction>(t.gera, "acaoRegerar")->trigger();
    VERIFY_SCRIPT(t.script);
    t.gera.hide();
    t.mostra(t.dev);
    // The only lot is released, so the return screen, which lists generated lots only, shows none.
    QCOMPARE(widget<DbGrid>(t.dev, "gradeLotes")->dataset()->recordCount(), 0);
    // Two releases leave two identical entries, with no detail and no digest.
    QCOMPARE(t.auditoria().filter("lote_liberado"),
             QStringList(2, "lote_liberado | 1 | Lote 1 |  | "));
}

// One row per engine and supervisor action: first generation, re-presentation and release.
void TestGeracao::recusadoAoOperador_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("acao");
    for (Engine e : TestDb::engines())
        for (const char* acao : {"gerar", "reapresentar", "regerar"})
            QTest::addRow("%s %s", qPrintable(TestDb::engineName(e)), acao) << e << QString(acao);
}

// An operator is refused the supervisor's actions by the data module itself: the message,
// nothing changed, no file, one entry of the refusal; the screen's controls are disabled.
void TestGeracao::recusadoAoOperador() {
    QFETCH(Engine, engine);
    QFETCH(QString, acao);
    Telas t(engine);
    const int lote = t.lote("1");
    const int c1 = t.cheque(lote, 1, 100);
    // Re-presentation and release need a generated lot with a returned cheque. The refusal must
    // still come from the role and not from the lot's state.
    if (acao != "gerar") {
        // A generated lot with a returned cheque (released it could not be, but the role is
        // judged first).
        t.db.conn().execute("update lote_cheque set ind_gerado = ?", {true});
        t.db.conn().execute("update cheque set ind_devolvido = ?, dat_devolucao = ?",
                            {true, QDate::currentDate()});
    }
    const int ana = t.db.conn()
                        .insertReturning("insert into usuario (nom_login, nom_usuario, idt_papel, "
                                         "dsc_senha) values ('ana', 'Ana', 'operador', '-') "
                                         "returning cod_usuario",
                                         {})
                        .toInt();
    // Makes ana the session user with the operator role; the data module reads the session when
    // called below.
    Sessao::define({ana, "ana", "Ana", Papel::Operador});
    const QString antes = t.estado();
    // The data module is called directly, not through the screen, so a refusal here can only come
    // from the module.
    TdtmGeraArqDepositoCustodia dtm(&t.db.conn());
    QString recusa;
    try {
        if (acao == "gerar")
            dtm.geraPrimeira(lote, t.caminho("a.txt"), {});
        else if (acao == "reapresentar")
            dtm.reapresenta({c1}, t.caminho("a.txt"), {});
        else
            dtm.regeraLote(lote);
    } catch (const AcessoNegado& e) {
        recusa = e.message();
    }
    // The refusal text is the one Sessao gives for this role and permission, the same for all
    // three actions.
    QCOMPARE(recusa, Sessao::textoNegado(Papel::Operador, Permissao::GerarArquivos));
    QCOMPARE(t.estado(), antes);
    QVERIFY(!QFile::exists(t.caminho("a.txt")));
    // The audit object is the lot name for a release and the target file path for the two file
    // actions.
    const QString objeto = acao == "regerar" ? QString("Lote 1") : t.caminho("a.txt");
    QCOMPARE(t.auditoria(), QStringList{"acao_recusada |  | " + objeto + " | " + recusa + " | "});
    // The refusal entry is credited to the session user.
    QCOMPARE(t.campo("select cod_usuario from auditoria").toInt(), ana);
    // For generation and release the screen itself disables its controls. Re-presentation is only
    // checked at module level.
    if (acao != "reapresentar") {
        t.mostra(t.gera);
        QVERIFY(!widget<QPushButton>(t.gera, "btnGerar")->isEnabled());
        QVERIFY(!widget<QAction>(t.gera, "acaoRegerar")->isEnabled());
    }
}

// Lot list contents, search, cancelling a generation, and the return screen's list and prefix
// search.
void TestGeracao::listasETelas() {
    QFETCH(Engine, engine);
    Telas t(engine);
    const int bruno = t.membro("bruno");
    const int l10 = t.lote("10");
    const int l9 = t.lote("9");
    // Lot 19 of a second member, custody type, with no cheques.
    const int vazio = t.lote("19", "C", bruno);
    t.cheque(l10, 1, 150);
    t.cheque(l10, 2, 250);
    t.cheque(l9, 3, 29);
    t.mostra(t.gera);
    DbGrid* lotes = widget<DbGrid>(t.gera, "gradeLotes");
    QCOMPARE(lotes->dataset()->recordCount(), 3);
    // Ana's lots first, 9 before 10; then bruno's.
    QCOMPARE(lotes->dataset()->valueAt(0, "num_lote").toString(), QString("9"));
    QCOMPARE(lotes->dataset()->valueAt(1, "num_lote").toString(), QString("10"));
    QCOMPARE(lotes->dataset()->valueAt(2, "nom_associado").toString(), QString("bruno"));
    QCOMPARE(lotes->dataset()->displayTextAt(2, "idt_dep_custodia"), QString("Custódia"));
    QCOMPARE(lotes->dataset()->displayTextAt(1, "idt_dep_custodia"), QString("Depósito"));
    // Lot 10 holds 150 and 250 cents: a count of 2 and a total of 400 cents.
    QCOMPARE(lotes->dataset()->displayTextAt(1, "qtd_total"), QString("2"));
    QCOMPARE(Money::fromVariant(lotes->dataset()->valueAt(1, "vlr_total")), Money::fromCents(400));
    QCOMPARE(lotes->dataset()->displayTextAt(2, "qtd_total"), QString("0"));
    QCOMPARE(lotes->dataset()->displayTextAt(1, "dat_lote"), QString("01/12/2026"));
    // Section 5 of the lot grid's header is the value total.
    QCOMPARE(lotes->model()->headerData(5, Qt::Horizontal).toString(), QString("Vlr. Total"));
    // An empty lot cannot be generated.
    Telas::vaiPara(lotes, "19");
    QCOMPARE(widget<DbGrid>(t.gera, "gradeCheques")->dataset()->recordCount(), 0);
    QVERIFY(!widget<QPushButton>(t.gera, "btnGerar")->isEnabled());
    // "Pesquisar" on the generation screen: the exact number.
    t.script.prompt("Digite o número do lote", "1");
    widget<QAction>(t.gera, "acaoPesquisar")->trigger();
    QCOMPARE(lotes->dataset()->asInteger("cod_lote"), vazio);
    t.script.prompt("Digite o número do lote", "10");
    widget<QAction>(t.gera, "acaoPesquisar")->trigger();
    QCOMPARE(lotes->dataset()->asInteger("cod_lote"), l10);
    QCOMPARE(widget<DbGrid>(t.gera, "gradeCheques")->dataset()->recordCount(), 2);
    QVERIFY(widget<QPushButton>(t.gera, "btnGerar")->isEnabled());
    VERIFY_SCRIPT(t.script);

    // Cancelling the confirmation or the save dialog changes nothing and writes nothing.
    const QString antes = t.estado();
    // Two cancel paths in one script: "Não" at the confirmation, then Yes with the save dialog
    // answered by an empty path.
    t.script.dlg(Kind::Confirmation, Confirma, Button::No);
    QTest::mouseClick(widget<QPushButton>(t.gera, "btnGerar"), Qt::LeftButton);
    t.script.dlg(Kind::Confirmation, Confirma, Button::Yes);
    t.script.save(QString());
    QTest::mouseClick(widget<QPushButton>(t.gera, "btnGerar"), Qt::LeftButton);
    VERIFY_SCRIPT(t.script);
    QCOMPARE(t.estado(), antes);
    // The temporary folder is still empty, so no partial file was written in either path.
    QVERIFY(QDir(t.dir.path()).isEmpty());
    QCOMPARE(widget<SelectionBar>(t.gera, "barraSelecao")->lblTotRegistros->text(), QString("0"));

    // The return screen lists generated lots only; its search takes a prefix in any case.
    t.gerar("10.txt");
    widget<DbGrid>(t.gera, "gradeLotes")->dataset()->locate("num_lote", "9");
    t.gerar("9.txt");
    VERIFY_SCRIPT(t.script);
    t.mostra(t.dev);
    QCOMPARE(widget<DbGrid>(t.dev, "gradeLotes")->dataset()->recordCount(), 2);
    QCOMPARE(widget<DbGrid>(t.dev, "gradeLotes")->dataset()->displayText("ind_gerado"),
             QString("Sim"));
    // The return screen's search takes a prefix: "1" reaches lot 10, the only generated lot
    // starting with it.
    t.script.prompt("Digite o número do Lote", "1");
    widget<QAction>(t.dev, "acaoPesquisar")->trigger();
    QCOMPARE(widget<DbGrid>(t.dev, "gradeLotes")->dataset()->asInteger("cod_lote"), l10);
    QCOMPARE(widget<DbGrid>(t.dev, "gradeCheques")->dataset()->recordCount(), 2);
    // "7" prefixes no generated lot, so the current lot stays 10.
    t.script.prompt("Digite o número do Lote", "7");
    widget<QAction>(t.dev, "acaoPesquisar")->trigger();
    QCOMPARE(widget<DbGrid>(t.dev, "gradeLotes")->dataset()->asInteger("cod_lote"), l10);
    VERIFY_SCRIPT(t.script);
}

// One row per engine and failure: a missing folder, a parent that is a file, a zero value, a wide
// group, and a lot generated elsewhere after the list was read.
void TestGeracao::falhas_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("caso");
    for (Engine e : TestDb::engines())
        for (const char* caso : {"pasta inexistente", "pai é arquivo", "valor zero", "grupo largo",
                                 "gerado por outra estação"})
            QTest::addRow("%s %s", qPrintable(TestDb::engineName(e)), caso) << e << caso;
}

void TestGeracao::falhas() {
    QFETCH(Engine, engine);
    QFETCH(QString, caso);
    Telas t(engine);
    const int lote = t.lote("1");
    const int c1 = t.cheque(lote, 1, 100);
    t.cheque(lote, 2, 200);
    // A file already sits at the target, so each failure can be shown to leave earlier output
    // untouched.
    QString alvo = t.caminho("saida.txt");
    QFile anterior(alvo);
    QVERIFY(anterior.open(QIODevice::WriteOnly));
    anterior.write("arquivo anterior\r\n");
    anterior.close();
    // The first two cases redirect the save to an impossible path; the next two break cheque
    // 000001's stored data.
    if (caso == "pasta inexistente")
        alvo = t.caminho("nada/saida.txt");
    else if (caso == "pai é arquivo")
        alvo = t.caminho("saida.txt/x.txt");
    else if (caso == "valor zero")
        t.db.conn().execute("update cheque set vlr_cheque = 0 where cod_cheque = ?", {c1});
    else if (caso == "grupo largo")
        t.db.conn().execute("update cheque set num_conta = '123' where cod_cheque = ?", {c1});
    t.mostra(t.gera);
    // Marked generated only after the screen read its list, so the screen still offers the lot as
    // not generated.
    if (caso == "gerado por outra estação")
        t.db.conn().execute("update lote_cheque set ind_gerado = ? where cod_lote = ?",
                            {true, lote});
    const QString antes = t.estado();
    // Accepts the third, unscripted dialog, whose kind and text differ by case; it is then read
    // from seen().
    t.script.allowAny(true);
    t.script.dlg(Kind::Confirmation, Confirma, Button::Yes);
    t.script.save(alvo);
    QTest::mouseClick(widget<QPushButton>(t.gera, "btnGerar"), Qt::LeftButton);
    QVERIFY2(t.script.failures().isEmpty(), qPrintable(t.script.report()));
    // Exactly three dialogs: the confirmation, the save dialog and the final warning or error.
    QCOMPARE(t.script.seen().size(), 3);
    const Dialogs::Request aviso = t.script.seen().last();
    if (caso == "gerado por outra estação") {
        QCOMPARE(aviso.kind, Kind::MessageBox);
        QCOMPARE(aviso.title, QString("Atenção"));
        // The list was read again: the lot now shows as generated.
        QCOMPARE(widget<DbGrid>(t.gera, "gradeLotes")->dataset()->displayText("ind_gerado"),
                 QString("Sim"));
    } else {
        QCOMPARE(aviso.kind, Kind::Error);
        QVERIFY2(aviso.text.startsWith(ErroGeracao), qPrintable(aviso.text));
        QVERIFY2(aviso.text.size() > ErroGeracao.size() + 5, qPrintable(aviso.text));
        // For the two data cases the error names the cheque at fault by its number.
        if (caso == "valor zero" || caso == "grupo largo")
            QVERIFY2(aviso.text.contains("000001"), qPrintable(aviso.text));
    }
    QCOMPARE(t.estado(), antes);
    QCOMPARE(t.arquivo("saida.txt"), QByteArray("arquivo anterior\r\n"));
    // Hidden files are listed too, so no temporary or partial file is left beside saida.txt.
    QCOMPARE(QDir(t.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"saida.txt"});
    // The progress bar is back at zero after the failure.
    QCOMPARE(widget<SelectionBar>(t.gera, "barraSelecao")->pgCont->value(), 0);
}

// The same cheques generated in a deposit lot and then in a custody lot give identical files.
void TestGeracao::depositoECustodiaIguais() {
    QFETCH(Engine, engine);
    Telas t(engine);
    const int d = t.lote("1", "D");
    const int c = t.lote("2", "C");
    t.cheque(d, 7, 123456);
    t.cheque(d, 8, 29);
    t.mostra(t.gera);
    Telas::vaiPara(widget<DbGrid>(t.gera, "gradeLotes"), "1");
    t.gerar("d.txt");
    // The same cheques (a cheque is stored once) moved to the custody lot, undated again.
    t.db.conn().execute("update cheque set cod_lote = ?, dat_deposito = null", {c});
    t.mostra(t.gera);
    Telas::vaiPara(widget<DbGrid>(t.gera, "gradeLotes"), "2");
    QCOMPARE(widget<DbGrid>(t.gera, "gradeLotes")->dataset()->displayText("idt_dep_custodia"),
             QString("Custódia"));
    t.gerar("c.txt");
    VERIFY_SCRIPT(t.script);
    // The lot's type does not change the file's bytes.
    QCOMPARE(t.arquivo("d.txt"), t.arquivo("c.txt"));
    QCOMPARE(t.arquivo("d.txt"), Telas::registro(7, 123456) + Telas::registro(8, 29));
}

// Returning a mixed selection: one cheque at its limit, one already returned, one presented.
void TestGeracao::devolucaoLimite() {
    QFETCH(Engine, engine);
    Telas t(engine);
    const int lote = t.lote("1");
    const int a = t.cheque(lote, 1, 100);
    const int b = t.cheque(lote, 2, 200);
    const int c = t.cheque(lote, 3, 300);
    const QDate ontem = QDate::currentDate().addDays(-1);
    t.db.conn().execute("update lote_cheque set ind_gerado = ? where cod_lote = ?", {true, lote});
    // a was re-presented twice; b returned yesterday; c presented.
    t.db.conn().execute("update cheque set dat_devolucao = ?, dat_reapresentacao = ?, "
                        "dat_2reapresentacao = ? where cod_cheque = ?",
                        {ontem, ontem, ontem, a});
    t.db.conn().execute("update cheque set ind_devolvido = ?, dat_devolucao = ? where "
                        "cod_cheque = ?",
                        {true, ontem, b});
    t.mostra(t.dev);
    // Selects all three rows, a, b and c in insertion order.
    for (int i = 0; i < 3; ++i)
        widget<DbGrid>(t.dev, "gradeCheques")->setRowSelected(i, true);
    // Shown while the success message is open: two accepted of three.
    QString contador;
    // The question already counts only the two that can be returned, not the three selected.
    t.confirmaDevolucao(2);
    t.script.box("Informação", "Alteração realizada com sucesso!!");
    {
        // Reads "selected/accepted" from the bar while the success box is open.
        Espia espia(&t.script, [&] {
            contador = widget<SelectionBar>(t.dev, "barraSelecao")->lblTotRegistros->text() + "/" +
                       widget<SelectionBar>(t.dev, "barraSelecao")->lblRegistrosGerados->text();
        });
        QTest::mouseClick(widget<QPushButton>(t.dev, "btnDevolver"), Qt::LeftButton);
    }
    VERIFY_SCRIPT(t.script);
    // Three selected, two accepted: a is left out.
    QCOMPARE(contador, QString("3/2"));
    const QDate hoje = QDate::currentDate();
    QCOMPARE(t.campo("select ind_devolvido from cheque where cod_cheque = ?", {a}).toBool(), false);
    // a keeps yesterday's return date. b, returned again, gets today's date.
    QCOMPARE(t.data("select dat_devolucao from cheque where cod_cheque = ?", {a}), ontem);
    QCOMPARE(t.data("select dat_devolucao from cheque where cod_cheque = ?", {b}), hoje);
    QCOMPARE(t.campo("select ind_devolvido from cheque where cod_cheque = ?", {c}).toBool(), true);
}

// Generation reads every lot with totals; the return screen reads only generated lots, without
// totals.
void TestGeracao::listaDeLotes_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("comTotais");
    QTest::addColumn<bool>("soGerados");
    for (Engine e : TestDb::engines()) {
        const QByteArray n = TestDb::engineName(e).toLatin1();
        QTest::newRow(n + " generation") << e << true << false;
        QTest::newRow(n + " return") << e << false << true;
    }
}

// The lot lists read exactly what the plain group-by ordered by name gives: the same rows,
// totals, counts and order, with members of the same name whose lots mix by number, names that
// differ in accents or case, an empty lot and cheques returned and re-presented.
void TestGeracao::listaDeLotes() {
    QFETCH(Engine, engine);
    QFETCH(bool, comTotais);
    QFETCH(bool, soGerados);
    Telas t(engine);
    // Two "Ana"s, a lowercase "ana" and an accented name, so the name order is exercised beyond
    // plain text comparison.
    const int outraAna = t.membro("Ana");
    const int ana = t.membro("ana");
    const int alvaro = t.membro("Álvaro");
    const int bruno = t.membro("bruno");
    const int l9 = t.lote("9");
    const int l10 = t.lote("10", "C", outraAna);
    const int l2 = t.lote("2", "D", outraAna);
    t.lote("3", "D", ana); // empty
    const int l7 = t.lote("7", "C", alvaro);
    const int l11 = t.lote("11", "D", bruno);
    t.cheque(l9, 1, 150);
    t.cheque(l9, 2, 250);
    t.cheque(l10, 3, 29);
    const int devolvido = t.cheque(l2, 4, 1000);
    const int reapresentado = t.cheque(l7, 5, 99999999);
    t.cheque(l11, 6, 1);
    const QDate hoje = QDate::currentDate();
    // Of the first six lots, only 9, 2 and 7 are generated.
    t.db.conn().execute("update lote_cheque set ind_gerado = ? where cod_lote in (?, ?, ?)",
                        {true, l9, l2, l7});
    // Enough lots more for the lists to read past their first blocks.
    const int carla = t.membro("Carla");
    // 240 more lots numbered 100 to 339, generated when i is even, with members cycling Carla,
    // Álvaro, bruno. That gives 246 lots in all and 3 + 120 = 123 generated.
    for (int i = 0; i < 240; ++i)
        t.db.conn().execute("update lote_cheque set ind_gerado = ? where cod_lote = ?",
                            {i % 2 == 0, t.lote(QString::number(100 + i), "D",
                                                i % 3 == 0   ? carla
                                                : i % 3 == 1 ? alvaro
                                                             : bruno)});
    t.db.conn().execute("update cheque set ind_devolvido = ?, dat_devolucao = ? where "
                        "cod_cheque = ?",
                        {true, hoje, devolvido});
    t.db.conn().execute("update cheque set dat_devolucao = ?, dat_reapresentacao = ?, "
                        "dat_2reapresentacao = ? where cod_cheque = ?",
                        {hoje, hoje, hoje, reapresentado});

    // The plain query writes the type and flag as the screens display them, so texts compare one
    // to one.
    QString plano = "select lc.cod_lote, lc.num_lote, case when lc.idt_dep_custodia = 'D' then "
                    "'Depósito' else 'Custódia' end, case when lc.ind_gerado = true then 'Sim' "
                    "else 'Não' end, lc.dat_lote, ac.nom_associado";
    if (comTotais)
        plano += ", (select sum(vlr_cheque) from cheque c where c.cod_lote = lc.cod_lote), "
                 "(select count(*) from cheque c where c.cod_lote = lc.cod_lote)";
    plano += " from lote_cheque lc join associado ac on ac.cod_associado = lc.cod_associado";
    if (soGerados)
        plano += " where lc.ind_gerado = true";
    // Dialect::byName gives the engine's expression for ordering names. Lot number descending,
    // then the code, decide ties.
    plano += " order by " + Dialect::byName(t.db.conn().engine(), "ac.nom_associado") +
             ", lc.num_lote desc, lc.cod_lote";
    const QList<QVariantList> esperado = t.db.conn().select(plano).rows;
    QCOMPARE(esperado.size(), soGerados ? 123 : 246);
    // The screens read it: the list's own columns and those read for the rows in view.
    comTotais ? t.mostra(t.gera) : t.mostra(t.dev);
    Dataset& lotes = comTotais ? dataModule<TdtmGeraArqDepositoCustodia>(t.gera)->qryLoteCheque()
                               : dataModule<TdtmDevolucaoCheque>(t.dev)->qryLoteCheque();
    QStringList campos{"cod_lote",   "num_lote", "idt_dep_custodia",
                       "ind_gerado", "dat_lote", "nom_associado"};
    if (comTotais)
        campos << "vlr_total"
               << "qtd_total";
    // Only the first 100 rows are held at first; walking with next reads the rest.
    QCOMPARE(lotes.recordCount(), 100);
    for (int i = 0; i < esperado.size(); ++i, lotes.next())
        for (int c = 0; c < campos.size(); ++c) {
            QVariant v = esperado[i][c];
            QString texto = v.toString();
            // Dates are compared as dd/MM/yyyy and totals with two decimals. A null total (a lot
            // with no cheques) displays empty.
            if (campos[c] == "dat_lote")
                texto = DateCodec::fromDb(v).date().toString("dd/MM/yyyy");
            else if (campos[c] == "vlr_total")
                texto = v.isNull() ? QString() : Money::fromVariant(v).format(2);
            QVERIFY2(lotes.displayText(campos[c]) == texto,
                     qPrintable(QString("row %1 %2: %3, expected %4")
                                    .arg(i)
                                    .arg(campos[c], lotes.displayText(campos[c]), texto)));
        }
    // After all expected rows the dataset is at its end, so the screen lists no extra rows.
    QVERIFY(lotes.eof());
    // From its end, by search and by a lot's code, as the scan finds it, far from the rows held.
    lotes.first();
    // Jumps from the first row to the last, far beyond the rows held.
    lotes.last();
    QCOMPARE(lotes.asInteger("cod_lote"), esperado.last().first().toInt());
    lotes.first();
    // Locates row 110's lot number from the start, past the first block.
    QVERIFY(lotes.locate("num_lote", esperado.at(110).at(1).toString()));
    QCOMPARE(lotes.asInteger("cod_lote"), esperado.at(110).first().toInt());
    lotes.first();
    // Locates the third-from-last lot by code; next must then give the second-from-last.
    QVERIFY(lotes.locate("cod_lote", esperado.at(esperado.size() - 3).first().toInt()));
    lotes.next();
    QCOMPARE(lotes.asInteger("cod_lote"), esperado.at(esperado.size() - 2).first().toInt());
    // A closed screen keeps its current lot only.
    comTotais ? t.gera.close() : t.dev.close();
    QCOMPARE(lotes.recordCount(), 1);
    QCOMPARE(lotes.asInteger("cod_lote"), esperado.at(esperado.size() - 2).first().toInt());
    // The rows before it are read backwards, in the list's order all the same.
    for (qsizetype i = esperado.size() - 3; i > esperado.size() - 13; --i) {
        lotes.prior();
        QCOMPARE(lotes.asInteger("cod_lote"), esperado.at(i).first().toInt());
    }
    if (comTotais) {
        // The empty lot's count is 0.
        QVERIFY(lotes.locate("num_lote", "3"));
        // The empty lot's count displays 0, while its total is empty.
        QCOMPARE(lotes.displayText("qtd_total"), QString("0"));
    }
}

// On the generation and return screens the current row of the cheque grid is never grey like
// the selected rows, and the bottom bar counts the selected rows.
void TestGeracao::linhaAtualESelecionadas() {
    // Both screens, one after the other, on the same three returned cheques of a generated lot.
    Telas t(Engine::SQLite);
    const int lote = t.lote("1");
    for (int i = 1; i <= 3; ++i)
        t.cheque(lote, i, 100 * i);
    // Generated lot and returned cheques, so both the generation and return screens list all
    // three.
    t.db.conn().execute("update lote_cheque set ind_gerado = ?", {true});
    t.db.conn().execute("update cheque set ind_devolvido = ?, dat_devolucao = ?",
                        {true, QDate::currentDate()});
    const struct {
        QDialog* tela;
        DbGrid* grade;
        SelectionBar* bar;
    } telas[] = {{&t.gera, widget<DbGrid>(t.gera, "gradeCheques"),
                  widget<SelectionBar>(t.gera, "barraSelecao")},
                 {&t.dev, widget<DbGrid>(t.dev, "gradeCheques"),
                  widget<SelectionBar>(t.dev, "barraSelecao")}};
    for (const auto& c : telas) {
        t.mostra(*c.tela);
        DbGrid* g = c.grade;
        QCOMPARE(g->dataset()->recordCount(), 3);
        // Rectangle of a row's cell in column 1, used both to click and to sample colour.
        auto ponto = [g](int linha) { return g->visualRect(g->model()->index(linha, 1)); };
        // Click row 0, Ctrl-click row 2, then Ctrl+Up moves the current row to 1 without selecting
        // it.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto(0).center());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, ponto(2).center());
        QTest::keyClick(g, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(g->dataset()->currentRow(), 1);
        const QImage img = g->viewport()->grab().toImage();
        // Samples one pixel inside the cell's left edge at mid-height, away from the text.
        auto cor = [&](int linha) {
            return QColor(img.pixel(ponto(linha).left() + 1, ponto(linha).center().y()));
        };
        // The two selected rows paint in Colors::currentRow(); the current but unselected row 1
        // keeps the grid's background.
        QCOMPARE(cor(0), Colors::currentRow());
        QCOMPARE(cor(1), g->backgroundColor());
        QCOMPARE(cor(2), Colors::currentRow());
        // The bar counts the two selected rows, not the current one.
        QCOMPARE(c.bar->lblSelecionados->text(), QString("2"));
        c.tela->hide();
    }
}

// Every returned cheque of a long list selected, the current row moved off the first: the
// question comes at once, with nothing counted as generated and the list on the operator's row;
// "Não" leaves the bar at rest and every cheque as it was.
void TestGeracao::muitosSelecionados() {
    // 400 returned cheques of a generated lot, all selected from the keyboard, with the current
    // row moved down twice.
    QFETCH(Engine, engine);
    Telas t(engine);
    const int lote = t.lote("1");
    const int n = 400;
    // The 400 inserts and two updates go in one transaction.
    t.db.conn().beginTransaction();
    for (int i = 1; i <= n; ++i)
        t.cheque(lote, i, 100 + i);
    t.db.conn().execute("update cheque set ind_devolvido = ?, dat_devolucao = ?",
                        {true, QDate::currentDate().addDays(-1)});
    t.db.conn().execute("update lote_cheque set ind_gerado = ?, dat_gerado = ?",
                        {true, QDate::currentDate().addDays(-2)});
    t.db.conn().commit();
    t.mostra(t.gera);
    DbGrid* g = widget<DbGrid>(t.gera, "gradeCheques");
    QCOMPARE(g->dataset()->recordCount(), n);
    g->setFocus();
    // Ctrl+A selects every row. Each Ctrl+Down moves the current row without changing the
    // selection, from 0 to 2.
    QTest::keyClick(g, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(g, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(g, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(g->selectedCount(), n);
    const QString antes = t.estado();
    QString naPergunta;
    t.script.dlg(Kind::Confirmation, Confirma, Button::No);
    {
        // Captures the current row and the bar's counters while the confirmation is open.
        Espia espia(&t.script, [&] {
            naPergunta =
                QString("%1 %2/%3")
                    .arg(g->dataset()->currentRow())
                    .arg(widget<SelectionBar>(t.gera, "barraSelecao")->lblTotRegistros->text(),
                         widget<SelectionBar>(t.gera, "barraSelecao")->lblRegistrosGerados->text());
        });
        QTest::mouseClick(widget<QPushButton>(t.gera, "btnGerar"), Qt::LeftButton);
    }
    VERIFY_SCRIPT(t.script);
    // Row 2, 400 selected, none counted as generated when the question appears.
    QCOMPARE(naPergunta, QString("2 %1/0").arg(n));
    QCOMPARE(t.estado(), antes);
    QCOMPARE(g->selectedCount(), n);
    // After "Não" the progress bar and both counters are at rest: "0" and "0".
    QCOMPARE(widget<SelectionBar>(t.gera, "barraSelecao")->pgCont->value(), 0);
    QCOMPARE(widget<SelectionBar>(t.gera, "barraSelecao")->lblTotRegistros->text() +
                 widget<SelectionBar>(t.gera, "barraSelecao")->lblRegistrosGerados->text(),
             QString("00"));
}

namespace {
// A cheque's line with its check digits right, and what a reader types for it.
QString linhaValida(int numero) {
    // Thirty digits: bank 3, agency 4, check digit 1, the ten-digit group, check digit 1, account
    // 10, check digit 1.
    const QString banco = "001", agencia = "2345", conta = "0000123456";
    const QString segundo = "018" + QString("%1").arg(numero, 6, 10, QChar('0')) + "5";
    return banco + agencia + QString::number(CalculaDVModulo10(segundo)) + segundo +
           QString::number(CalculaDVModulo10(banco + agencia)) + conta +
           QString::number(CalculaDVModulo10(conta));
}
QString quadro(const QString& l) {
    // Splits the 30 digits as 8, 10 and 12 with the reader's markers around them. For cheque 1 the
    // first group is "0012345" plus its check digit.
    return "<" + l.mid(0, 8) + "<" + l.mid(8, 10) + ">" + l.mid(18, 12) + ":";
}
void tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Sends the key to whatever has focus, as a keyboard does, so each step depends on where focus
    // went last.
    QTest::keyClick(QApplication::focusWidget(), key, mods);
}
} // namespace

// The day's road with the keyboard alone, the dialogs answered by the script: a lot opened and
// saved, two cheques read and valued, the lot's file generated, one cheque returned.
void TestGeracao::caminhoPeloTeclado() {
    // Capture, generation and return driven by keys alone, with every dialog answered by the
    // script.
    QFETCH(Engine, engine);
    Telas t(engine);
    TfrmCapturaCheque cap(&t.db.conn());
    t.mostra(cap);
    // Insert opens a new lot, Down picks Ana in the member box, Ctrl+S saves it.
    tecla(Qt::Key_Insert);
    tecla(Qt::Key_Down); // the member, Ana
    tecla(Qt::Key_S, Qt::ControlModifier);
    VERIFY_SCRIPT(t.script);
    QCOMPARE(
        t.campo("select count(*) from lote_cheque where cod_associado = ?", {t.associado}).toInt(),
        1);
    KeyStream teclas;
    for (int n : {1, 2}) {
        // Cheque n is typed with value n×10, so cheque 2 is asked as "Cheque 000002, valor R$
        // 20,00".
        t.script.dlg(Kind::Confirmation,
                     QString("Confirma Captura do Cheque?\n\rCheque %1, valor R$ %2,00")
                         .arg(n, 6, 10, QChar('0'))
                         .arg(n * 10),
                     Button::Yes);
        // Each cheque is the reader's framed line, Enter, then the value and Enter, all posted
        // before any is handled.
        teclas.post(quadro(linhaValida(n)) + "\n" + QString("%1,00\n").arg(n * 10));
    }
    // Waits while the event loop works through the posted keys, until both cheques are stored.
    QTRY_COMPARE(t.campo("select count(*) from cheque").toInt(), 2);
    VERIFY_SCRIPT(t.script);
    tecla(Qt::Key_Escape);
    QVERIFY(!cap.isVisible());

    t.mostra(t.gera);
    // Up to ten Tabs to reach "Gerar"; the check below fails if focus never gets there.
    for (int i = 0;
         i < 10 && QApplication::focusWidget() != widget<QPushButton>(t.gera, "btnGerar"); ++i)
        tecla(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), widget<QPushButton>(t.gera, "btnGerar"));
    t.script.dlg(Kind::Confirmation, Confirma, Button::Yes,
                 {Button::Yes, Button::No, Button::Cancel});
    t.script.save(t.caminho("lote.txt"));
    t.script.box("Informação", Sucesso);
    // Space presses the focused button, starting the queued generation dialogs.
    tecla(Qt::Key_Space);
    VERIFY_SCRIPT(t.script);
    QVERIFY(QFile::exists(t.caminho("lote.txt")));
    tecla(Qt::Key_Escape);
    QVERIFY(!t.gera.isVisible());

    t.mostra(t.dev);
    // Reading cheque 2's line selects it in the generated lot's list.
    teclas.post(quadro(linhaValida(2)) + "\n");
    QTRY_COMPARE(widget<DbGrid>(t.dev, "gradeCheques")->selectedCount(), 1);
    // Alt+A moves focus to the reasons box; Down then moves from the first reason, set by mostra,
    // to the next.
    tecla(Qt::Key_A, Qt::AltModifier); // the reasons' box
    QCOMPARE(QApplication::focusWidget(), widget<QComboBox>(t.dev, "cbAlinea"));
    tecla(Qt::Key_Down);
    // Queued after Down, so the expected text names the reason now shown.
    t.confirmaDevolucao(1);
    t.script.box("Informação", "Alteração realizada com sucesso!!");
    tecla(Qt::Key_Backtab); // from the reasons to "Devolver", before them
    QCOMPARE(QApplication::focusWidget(), widget<QPushButton>(t.dev, "btnDevolver"));
    tecla(Qt::Key_Space);
    VERIFY_SCRIPT(t.script);
    // Only cheque 000002 is returned.
    QCOMPARE(t.campo("select num_cheque from cheque where ind_devolvido = ?", {true}).toString(),
             QString("000002"));
}

// Generates main() for the test class; the .moc include supplies the meta-object code for its
// slots.
QTEST_MAIN(TestGeracao)
#include "tst_geracao.moc"
