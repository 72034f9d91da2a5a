// Returned cheques as the bank reports them: finding a cheque by its line on the return screen,
// the return reason recorded by "Devolver", and the re-presentation the reason allows.
#include "DialogScript.h"
#include "KeyStream.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "bankfiles/ufrmDevolucaoCheque.h"
#include "bankfiles/ufrmGeraArqDepositoCustodia.h"
#include "core/LinhaCheque.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DigitLineEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Dialogs::Button;
using Dialogs::Kind;

namespace {

const QString Confirma = "Tem certeza de que deseja gerar o arquivo para este lote?";
const QString Sucesso = "Arquivo gerado com sucesso!!";

// A member with lots 1 and 2 generated (three and two cheques) and lot 3 not generated (one).
struct Cenario {
    TestDb db;
    DialogScript script;
    QTemporaryDir dir;
    TfrmDevolucaoCheque dev;
    TfrmGeraArqDepositoCustodia gera;
    QList<int> lote1, lote2, lote3;
    int codLote1 = 0, codLote2 = 0, codLote3 = 0;

    explicit Cenario(Engine e) : db(e), dev(&db.conn()), gera(&db.conn()) {
        const int membro = db.conn()
                               .insertReturning("INSERT INTO associado (idt_tpo_associado, "
                                                "nom_associado) VALUES ('F', 'Ana') RETURNING "
                                                "cod_associado",
                                                {})
                               .toInt();
        codLote1 = lote(membro, "1", true);
        codLote2 = lote(membro, "2", true);
        codLote3 = lote(membro, "3", false);
        for (int n : {1, 2, 3})
            lote1 << cheque(codLote1, n);
        for (int n : {4, 5})
            lote2 << cheque(codLote2, n);
        lote3 << cheque(codLote3, 6);
    }
    int lote(int membro, const QString& numero, bool gerado) {
        return db.conn()
            .insertReturning("INSERT INTO lote_cheque (cod_associado, num_lote, dat_lote, "
                             "ind_gerado, dat_gerado) VALUES (?, ?, ?, ?, ?) RETURNING cod_lote",
                             {membro, numero, QDate(2026, 12, 1), gerado,
                              gerado ? QVariant(QDate(2026, 12, 2)) : QVariant()})
            .toInt();
    }
    int cheque(int lote, int numero) {
        const LinhaCheque l = SeparaLinhaCheque(linha(numero));
        return db.conn()
            .insertReturning(
                "INSERT INTO cheque (cod_lote, num_banco, num_agencia, num_dv2, num_compe, "
                "num_cheque, num_tipificacao, num_dv1, num_conta, num_dv3, vlr_cheque, "
                "dat_deposito) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING cod_cheque",
                {lote, l.banco, l.agencia, l.dv2, l.compe, l.numCheque, l.tipificacao, l.dv1,
                 l.conta, l.dv3, Money::fromCents(1000 * numero).toVariant(), QDate(2026, 12, 2)})
            .toInt();
    }
    // The line of cheque `numero`, with its three check digits right.
    static QString linha(int numero) {
        const QString banco = "001", agencia = "2345", conta = "0000123456";
        const QString segundo = "018" + QString("%1").arg(numero, 6, 10, QChar('0')) + "5";
        return banco + agencia + QString::number(CalculaDVModulo10(segundo)) + segundo +
               QString::number(CalculaDVModulo10(banco + agencia)) + conta +
               QString::number(CalculaDVModulo10(conta));
    }
    void mostra(QDialog& d) {
        d.hide();
        d.show();
        QApplication::setActiveWindow(&d);
    }
    // Types a line into the return screen's box as a scanner does, Enter at the end.
    void le(const QString& digitos) {
        widget<DigitLineEdit>(dev, "edLinhaCheque")->setFocus();
        QTest::keyClicks(widget<DigitLineEdit>(dev, "edLinhaCheque"), digitos);
        QTest::keyClick(widget<DigitLineEdit>(dev, "edLinhaCheque"), Qt::Key_Return);
    }
    int loteAtual() const {
        return widget<DbGrid>(dev, "gradeLotes")->dataset()->asInteger("cod_lote");
    }
    // The codes of the selected cheques of the return screen.
    QList<int> selecionados() const {
        QList<int> out;
        Dataset* q = widget<DbGrid>(dev, "gradeCheques")->dataset();
        for (int i = 0; i < q->recordCount(); ++i)
            if (widget<DbGrid>(dev, "gradeCheques")->isRowSelected(i))
                out << q->valueAt(i, "cod_cheque").toInt();
        return out;
    }
    void escolheAlinea(const QString& numero) {
        QComboBox* cb = widget<QComboBox>(dev, "cbAlinea");
        for (int i = 0; i < cb->count(); ++i)
            if (cb->itemText(i).startsWith(numero + " - "))
                return cb->setCurrentIndex(i);
        if (numero.isEmpty())
            return cb->setCurrentIndex(-1);
        QFAIL(qPrintable("alínea " + numero + " não listada"));
    }
    void devolve(const QList<int>& codigos, const QString& alinea) {
        escolheAlinea(alinea);
        Dataset* q = widget<DbGrid>(dev, "gradeCheques")->dataset();
        for (int i = 0; i < q->recordCount(); ++i)
            widget<DbGrid>(dev, "gradeCheques")
                ->setRowSelected(i, codigos.contains(q->valueAt(i, "cod_cheque").toInt()));
        confirma(int(codigos.size()), Button::Yes);
        script.box("Informação", "Alteração realizada com sucesso!!");
        QTest::mouseClick(widget<QPushButton>(dev, "btnDevolver"), Qt::LeftButton);
    }
    // "Devolver" asks first, naming the cheques, the lot and the reason.
    void confirma(int cheques, Button resposta) {
        script.dlg(Kind::Confirmation,
                   QString("Confirma a devolução de %1 cheque(s) do lote %2 pela alínea %3?")
                       .arg(cheques)
                       .arg(widget<DbGrid>(dev, "gradeLotes")->dataset()->asString("num_lote"))
                       .arg(widget<QComboBox>(dev, "cbAlinea")->currentText()),
                   resposta, {Button::Yes, Button::No});
    }
    QVariant campo(const QString& sql, const QVariantList& p = {}) {
        return db.conn().selectValue(sql, p);
    }
    QString estado() {
        QStringList s;
        for (const QVariantList& r :
             db.conn()
                 .select("select cod_cheque, ind_devolvido, dat_devolucao, dat_reapresentacao, "
                         "dat_2reapresentacao, cod_alinea from cheque order by 1")
                 .rows) {
            QStringList f;
            for (const QVariant& v : r)
                f << v.toString();
            s << f.join(' ');
        }
        return s.join('\n');
    }
};

} // namespace

class TestDevolucao : public QObject {
    Q_OBJECT
private slots:
    void leituraSeleciona_data() { TestDb::addEngineRows(); }
    void leituraSeleciona();
    void leituraRecusada_data();
    void leituraRecusada();
    void teclasDaLinha();
    void devolverComAlinea_data() { TestDb::addEngineRows(); }
    void devolverComAlinea();
    void reapresentacaoPorAlinea_data();
    void reapresentacaoPorAlinea();
    void alineaGravadaPorOutraEstacao_data() { TestDb::addEngineRows(); }
    void alineaGravadaPorOutraEstacao();
    void leitoraEmQualquerCaixa_data() { TestDb::addEngineRows(); }
    void leitoraEmQualquerCaixa();
    void devolverPergunta();
};

namespace {
// What a reader types for a line: its markers around the groups.
QString quadro(const QString& l) {
    return "<" + l.mid(0, 8) + "<" + l.mid(8, 10) + ">" + l.mid(18, 12) + ":";
}
} // namespace

// Twenty cheques read as fast as the reader sends them, every key posted before any is
// handled, the focus left in the reasons' box after one was chosen: each read selects its
// cheque, the reader's Enter presses no button, and nothing is returned until "Devolver".
void TestDevolucao::leitoraEmQualquerCaixa() {
    QFETCH(Engine, engine);
    Cenario c(engine);
    for (int n = 7; n <= 23; ++n)
        c.lote1 << c.cheque(c.codLote1, n);
    c.mostra(c.dev);
    c.escolheAlinea("11");
    widget<QComboBox>(c.dev, "cbAlinea")->setFocus();
    QVERIFY(!widget<QPushButton>(c.dev, "btnDevolver")->autoDefault() &&
            !widget<QPushButton>(c.dev, "btnDevolver")->isDefault());
    const QString antes = c.estado();
    QString keys;
    for (int n : {1, 2, 3})
        keys += quadro(Cenario::linha(n)) + "\n";
    for (int n = 7; n <= 23; ++n)
        keys += quadro(Cenario::linha(n)) + "\n";
    KeyStream stream;
    stream.post(keys);
    QTRY_COMPARE(widget<DbGrid>(c.dev, "gradeCheques")->selectedCount(), 20);
    VERIFY_SCRIPT(c.script);
    QCOMPARE(c.estado(), antes);
    QCOMPARE(c.dev.statusText(),
             QString("Cheque 000023 do lote 1 selecionado; 20 selecionado(s)."));
    QTRY_COMPARE(QApplication::focusWidget(), widget<DigitLineEdit>(c.dev, "edLinhaCheque"));
    c.devolve(c.lote1, "11");
    VERIFY_SCRIPT(c.script);
    QCOMPARE(c.campo("select count(*) from cheque where ind_devolvido = ?", {true}).toInt(), 20);
}

// "Devolver" asks, naming what it will do, with "Não" the default; "Não" marks nothing.
void TestDevolucao::devolverPergunta() {
    Cenario c(Engine::SQLite);
    c.mostra(c.dev);
    c.le(Cenario::linha(1));
    c.escolheAlinea("12");
    const QString antes = c.estado();
    c.confirma(1, Button::No);
    QTest::mouseClick(widget<QPushButton>(c.dev, "btnDevolver"), Qt::LeftButton);
    VERIFY_SCRIPT(c.script);
    QCOMPARE(c.script.seen().last().defaultButton, Button::No);
    QVERIFY(c.script.seen().last().text.endsWith("pela alínea 12 - Cheque sem fundos - 2ª "
                                                 "apresentação?"));
    QCOMPARE(c.estado(), antes);
    QCOMPARE(QApplication::focusWidget(), widget<DigitLineEdit>(c.dev, "edLinhaCheque"));
    // CAP_SHOT=file.png: the screen with the real question over it, for the documentation.
    if (qEnvironmentVariableIsSet("CAP_SHOT")) {
        Dialogs::setHandler(nullptr);
        QTimer::singleShot(500, [&c] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    QPixmap shot = c.dev.grab();
                    QPainter p(&shot);
                    p.drawPixmap((shot.width() - box->width()) / 2,
                                 (shot.height() - box->height()) / 2, box->grab());
                    p.end();
                    shot.save(qEnvironmentVariable("CAP_SHOT"));
                    box->reject();
                }
        });
        QTest::mouseClick(widget<QPushButton>(c.dev, "btnDevolver"), Qt::LeftButton);
        Dialogs::setHandler(&c.script);
    }
}

// Three cheques of one lot scanned one by one are selected in that lot; a cheque of another
// lot moves there only after the operator agrees to drop the selection.
void TestDevolucao::leituraSeleciona() {
    QFETCH(Engine, engine);
    Cenario c(engine);
    c.mostra(c.dev);
    QCOMPARE(c.dev.title(), QString(" Devolução de Cheque"));
    QCOMPARE(QApplication::focusWidget(),
             widget<DigitLineEdit>(c.dev, "edLinhaCheque")); // ready for the reader
    QCOMPARE(c.loteAtual(), c.codLote2);                     // lot numbers descending

    // From no selection, the first cheque moves to its lot without a question.
    for (int n : {3, 1, 2})
        c.le(Cenario::linha(n));
    VERIFY_SCRIPT(c.script);
    QCOMPARE(c.loteAtual(), c.codLote1);
    QCOMPARE(c.selecionados(), c.lote1);
    QCOMPARE(widget<DigitLineEdit>(c.dev, "edLinhaCheque")->text(), QString());
    QVERIFY(widget<DigitLineEdit>(c.dev, "edLinhaCheque")->hasFocus());
    // Scanning a selected cheque again keeps it selected.
    c.le(Cenario::linha(2));
    QCOMPARE(c.selecionados(), c.lote1);

    const QString aviso =
        "O cheque é do lote 2. Os 3 cheque(s) selecionado(s) do lote 1 deixarão de estar "
        "selecionados.\n\rDeseja continuar?";
    // Refused: nothing moves, the selection stays.
    c.script.dlg(Kind::Confirmation, aviso, Button::No, {Button::Yes, Button::No});
    c.le(Cenario::linha(5));
    VERIFY_SCRIPT(c.script);
    QCOMPARE(c.loteAtual(), c.codLote1);
    QCOMPARE(c.selecionados(), c.lote1);

    c.script.dlg(Kind::Confirmation, aviso, Button::Yes, {Button::Yes, Button::No});
    c.le(Cenario::linha(5));
    VERIFY_SCRIPT(c.script);
    QCOMPARE(c.loteAtual(), c.codLote2);
    QCOMPARE(c.selecionados(), QList<int>{c.lote2[1]});
    c.le(Cenario::linha(4));
    VERIFY_SCRIPT(c.script);
    QCOMPARE(c.selecionados(), c.lote2);

    // A lot generated by another copy after the list was read: the list moves to it, read with
    // the cheque, and reads the lots around it as it shows them.
    c.db.conn().execute("update lote_cheque set ind_gerado = ?, dat_gerado = ? where cod_lote = ?",
                        {true, QDate(2026, 12, 9), c.codLote3});
    c.script.dlg(Kind::Confirmation,
                 "O cheque é do lote 3. Os 2 cheque(s) selecionado(s) do lote 2 deixarão de "
                 "estar selecionados.\n\rDeseja continuar?",
                 Button::Yes, {Button::Yes, Button::No});
    c.le(Cenario::linha(6));
    VERIFY_SCRIPT(c.script);
    QCOMPARE(c.loteAtual(), c.codLote3);
    QTRY_COMPARE(widget<DbGrid>(c.dev, "gradeLotes")->dataset()->recordCount(), 3);
    QCOMPARE(c.loteAtual(), c.codLote3);
    QCOMPARE(c.selecionados(), c.lote3);
}

void TestDevolucao::leituraRecusada_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("digitos");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<QString>("fica"); // the box's text afterwards
    for (Engine e : TestDb::engines()) {
        const auto row = [e](const char* name, const QString& digitos, const QString& aviso,
                             const QString& fica) {
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + name))
                << e << digitos << aviso << fica;
        };
        const QString curta = Cenario::linha(4).left(29);
        row("half-typed line", curta, MensagemLinhaIncompleta(), curta);
        QString dv3 = Cenario::linha(4);
        dv3[29] = dv3[29] == '9' ? '8' : '9';
        row("wrong check digit", dv3, MensagemLinhaCheque('3'), "");
        const QString nenhum = Cenario::linha(99);
        row("no stored cheque", nenhum, "Nenhum cheque capturado tem esta linha!",
            SeparaLinhaCheque(nenhum).formatted());
        row("lot not generated", Cenario::linha(6),
            "O cheque é do lote 3, cujo arquivo ainda não foi gerado!",
            SeparaLinhaCheque(Cenario::linha(6)).formatted());
        row("re-presented twice", Cenario::linha(5),
            "O cheque já foi reapresentado duas vezes e excedeu a\n\rquantidade limite de vezes "
            "para devolução!",
            SeparaLinhaCheque(Cenario::linha(5)).formatted());
    }
}

// Each refusal says why and changes neither the lot nor the selection.
void TestDevolucao::leituraRecusada() {
    QFETCH(Engine, engine);
    QFETCH(QString, digitos);
    QFETCH(QString, aviso);
    QFETCH(QString, fica);
    Cenario c(engine);
    c.db.conn().execute("update cheque set dat_reapresentacao = ?, dat_2reapresentacao = ? "
                        "where cod_cheque = ?",
                        {QDate(2026, 12, 5), QDate(2026, 12, 8), c.lote2[1]});
    c.mostra(c.dev);
    c.le(Cenario::linha(1));
    const int lote = c.loteAtual();
    const QList<int> antes = c.selecionados();
    QCOMPARE(antes, QList<int>{c.lote1[0]});
    const QString dados = c.estado();

    c.script.dlg(Kind::Warning, aviso, Button::Ok, {Button::Ok});
    c.le(digitos);
    VERIFY_SCRIPT(c.script);
    QCOMPARE(c.loteAtual(), lote);
    QCOMPARE(c.selecionados(), antes);
    QCOMPARE(widget<DigitLineEdit>(c.dev, "edLinhaCheque")->text(), fica);
    QCOMPARE(c.estado(), dados);
}

// The capture's key rules: digits only, 30 at most; anything else beeps and is not typed.
void TestDevolucao::teclasDaLinha() {
    Cenario c(Engine::SQLite);
    c.mostra(c.dev);
    DigitLineEdit* ed = widget<DigitLineEdit>(c.dev, "edLinhaCheque");
    ed->setFocus();
    QTest::keyClicks(ed, "12a3 -");
    QCOMPARE(ed->text(), QString("123"));
    QCOMPARE(c.script.beeps(), 3);
    ed->clear();
    c.script.resetBeeps();
    QTest::keyClicks(ed, Cenario::linha(1) + "7");
    QCOMPARE(ed->text(), Cenario::linha(1));
    QCOMPARE(c.script.beeps(), 1);
    // Enter in the box reads the line; it never clicks "Devolver" (nothing selected would say
    // so in a message box).
    QTest::keyClick(ed, Qt::Key_Return);
    VERIFY_SCRIPT(c.script);
    QCOMPARE(c.selecionados(), QList<int>{c.lote1[0]});
}

// "Devolver" records the chosen reason with the return date on the accepted cheques, and both
// screens show it; without a reason it is refused, so no cheque keeps an old reason.
void TestDevolucao::devolverComAlinea() {
    QFETCH(Engine, engine);
    Cenario c(engine);
    c.mostra(c.dev);
    c.le(Cenario::linha(1));
    c.devolve({c.lote1[0], c.lote1[2]}, "13");
    VERIFY_SCRIPT(c.script);
    const QString treze =
        "select count(*) from cheque c join alinea a on a.cod_alinea = c.cod_alinea where "
        "a.num_alinea = '13' and c.ind_devolvido = ? and c.dat_devolucao = ?";
    QCOMPARE(c.campo(treze, {true, QDate::currentDate()}).toInt(), 2);
    QCOMPARE(c.campo("select count(*) from cheque where cod_alinea is not null").toInt(), 2);
    Dataset* q = widget<DbGrid>(c.dev, "gradeCheques")->dataset();
    QCOMPARE(q->displayTextAt(0, "num_alinea"), QString("13"));
    QCOMPARE(q->displayTextAt(1, "num_alinea"), QString());
    QCOMPARE(q->displayTextAt(2, "num_alinea"), QString("13"));
    QVERIFY(widget<DbGrid>(c.dev, "gradeCheques")->columns().contains("num_alinea"));
    // The reason chosen stays chosen for the next cheques.
    QVERIFY(widget<QComboBox>(c.dev, "cbAlinea")->currentText().startsWith("13 - Conta encerrada"));

    // Returned again: without a reason nothing changes, with one it replaces the first.
    c.db.conn().execute("update cheque set dat_devolucao = ? where cod_cheque = ?",
                        {QDate(2026, 12, 3), c.lote1[0]});
    const QString dados = c.estado();
    c.escolheAlinea("");
    QCOMPARE(widget<QComboBox>(c.dev, "cbAlinea")->currentText(), QString());
    widget<DbGrid>(c.dev, "gradeCheques")->setRowSelected(0, true);
    c.script.box("Atenção", "Selecione a alínea (motivo da devolução)!");
    QTest::mouseClick(widget<QPushButton>(c.dev, "btnDevolver"), Qt::LeftButton);
    VERIFY_SCRIPT(c.script);
    QCOMPARE(c.estado(), dados);
    QCOMPARE(QApplication::focusWidget(), widget<QComboBox>(c.dev, "cbAlinea"));
    QCOMPARE(c.selecionados(), QList<int>{c.lote1[0]});
    c.devolve({c.lote1[0]}, "12");
    VERIFY_SCRIPT(c.script);
    QCOMPARE(c.campo(treze, {true, QDate::currentDate()}).toInt(), 1);

    c.dev.hide();
    c.mostra(c.gera);
    QVERIFY(widget<DbGrid>(c.gera, "gradeLotes")->dataset()->locate("cod_lote", c.codLote1));
    QCOMPARE(widget<DbGrid>(c.gera, "gradeCheques")->dataset()->recordCount(), 2);
    QCOMPARE(widget<DbGrid>(c.gera, "gradeCheques")->dataset()->displayTextAt(0, "num_alinea"),
             QString("12"));
    QVERIFY(widget<DbGrid>(c.gera, "gradeCheques")->columns().contains("num_alinea"));
}

void TestDevolucao::reapresentacaoPorAlinea_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QStringList>("alineas"); // the reason of each of the two cheques
    QTest::addColumn<bool>("aceita");
    for (Engine e : TestDb::engines()) {
        const auto row = [e](const char* name, const QStringList& alineas, bool aceita) {
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + name))
                << e << alineas << aceita;
        };
        row("no funds, first presentation", {"11", "11"}, true);
        row("returned before reasons were recorded", {"", ""}, true);
        row("closed account", {"13", "13"}, false);
        row("one stop order among others", {"11", "21"}, false);
    }
}

// A cheque whose last reason does not allow a new presentation stops the whole file: one
// message naming those cheques, nothing written, nothing marked.
void TestDevolucao::reapresentacaoPorAlinea() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, alineas);
    QFETCH(bool, aceita);
    Cenario c(engine);
    c.mostra(c.dev);
    c.le(Cenario::linha(1));
    for (int i : {0, 1})
        if (alineas[i].isEmpty())
            c.db.conn().execute(
                "update cheque set ind_devolvido = ?, dat_devolucao = ? where cod_cheque = ?",
                {true, QDate(2026, 12, 3), c.lote1[i]});
        else
            c.devolve({c.lote1[i]}, alineas[i]);
    VERIFY_SCRIPT(c.script);
    c.dev.hide();

    c.mostra(c.gera);
    QVERIFY(widget<DbGrid>(c.gera, "gradeLotes")->dataset()->locate("cod_lote", c.codLote1));
    QCOMPARE(widget<DbGrid>(c.gera, "gradeCheques")->dataset()->recordCount(), 2);
    widget<DbGrid>(c.gera, "gradeCheques")->selectAllRows();
    const QString dados = c.estado();
    const QString arquivo = c.dir.filePath("reap.txt");
    if (aceita) {
        c.script.dlg(Kind::Confirmation, Confirma, Button::Yes,
                     {Button::Yes, Button::No, Button::Cancel});
        c.script.save(arquivo);
        c.script.box("Informação", Sucesso);
    } else {
        QStringList linhas;
        for (int i : {0, 1}) {
            if (alineas[i] == "11")
                continue;
            const LinhaCheque l = SeparaLinhaCheque(Cenario::linha(i + 1));
            linhas << QString(
                          "Cheque %1 (banco 001, agência 2345, conta 0000123456): alínea %2 - %3")
                          .arg(l.numCheque, alineas[i],
                               alineas[i] == "13" ? "Conta encerrada"
                                                  : "Cheque sustado ou revogado");
        }
        c.script.box("Atenção", "Os cheques abaixo foram devolvidos por alínea que não permite "
                                "nova apresentação!\n\r" +
                                    linhas.join("\n\r") +
                                    "\n\rRetire-os da seleção. Nenhum arquivo foi gerado.");
    }
    QTest::mouseClick(widget<QPushButton>(c.gera, "btnGerar"), Qt::LeftButton);
    VERIFY_SCRIPT(c.script);
    QCOMPARE(QFile::exists(arquivo), aceita);
    if (aceita)
        QCOMPARE(c.campo("select count(*) from cheque where dat_reapresentacao = ? and "
                         "ind_devolvido = ?",
                         {QDate::currentDate(), false})
                     .toInt(),
                 2);
    else
        QCOMPARE(c.estado(), dados);
    if (alineas == QStringList{"", ""})
        QCOMPARE(c.campo("select count(*) from cheque where cod_alinea is not null").toInt(), 0);
}

// A reason that forbids a new presentation, recorded by another copy after the list was read,
// still refuses the file in the transaction that would mark the cheques.
void TestDevolucao::alineaGravadaPorOutraEstacao() {
    QFETCH(Engine, engine);
    Cenario c(engine);
    c.db.conn().execute("update cheque set ind_devolvido = ?, dat_devolucao = ? where cod_lote = ?",
                        {true, QDate(2026, 12, 4), c.codLote1});
    c.mostra(c.gera);
    TdtmGeraArqDepositoCustodia* dtm = dataModule<TdtmGeraArqDepositoCustodia>(c.gera);
    QVERIFY(dtm->qryLoteCheque().locate("cod_lote", c.codLote1));
    QList<int> codigos;
    for (dtm->qryCheque().first(); !dtm->qryCheque().eof(); dtm->qryCheque().next())
        codigos << dtm->qryCheque().asInteger("cod_cheque");
    QCOMPARE(codigos, c.lote1);
    QVERIFY(dtm->recusadosPelaAlinea(codigos).isEmpty());

    Connection outra("outra_estacao");
    outra.setConnectionString(c.db.target());
    outra.open();
    outra.execute("update cheque set cod_alinea = (select cod_alinea from alinea where "
                  "num_alinea = '35') where cod_cheque = ?",
                  {c.lote1[1]});
    const QString dados = c.estado();
    const QString arquivo = c.dir.filePath("reap.txt");
    try {
        dtm->reapresenta(codigos, arquivo, {});
        QFAIL("re-presented");
    } catch (const AlteradoPorOutraEstacao& e) {
        QVERIFY2(e.message().contains("Cheque 000002 (banco 001, agência 2345, conta "
                                      "0000123456): alínea 35 - Cheque fraudado"),
                 qPrintable(e.message()));
    }
    QVERIFY(!QFile::exists(arquivo));
    QCOMPARE(c.estado(), dados);
}

QTEST_MAIN(TestDevolucao)
#include "tst_devolucao.moc"
