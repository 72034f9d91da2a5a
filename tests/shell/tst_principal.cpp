// The main menu (buttons, screens kept once opened, the exit confirmation) and the start-up
// sequence around it.
#include "DialogScript.h"
#include "ScreenWidgets.h"
#include "ShellTest.h"
#include "accounts/ufrmUsuario.h"
#include "audit/ufrmAuditoria.h"
#include "bankfiles/ufrmDevolucaoCheque.h"
#include "bankfiles/ufrmGeraArqDepositoCustodia.h"
#include "capture/uCapturaCheque.h"
#include "core/Sessao.h"
#include "dashboard/ufrmGraficos.h"
#include "dashboard/ufrmResumo.h"
#include "payroll/ufrmGeraArqPagFuncionario.h"
#include "platform/widgets/Help.h"
#include "registries/ufrmAssociado.h"
#include "registries/ufrmDepartamento.h"
#include "registries/ufrmFeriado.h"
#include "registries/ufrmFuncionario.h"
#include "reports/ufrmRelatorio.h"
#include "shell/Startup.h"
#include "shell/UPrincipal.h"
#include "shell/uDMCap.h"
#include "shell/ufrmLogin.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>

using Dialogs::Button;
using Dialogs::Kind;

namespace {
// The wording every exit path must show; each DialogScript expectation below compares against it,
// so a change to the menu's question must be matched here.
const QString LeaveQuestion = QStringLiteral("Deseja sair do sistema?");

// Runs `act` as soon as `ready` holds, from the event loop that is running then (a modal one).
void when(std::function<bool()> ready, std::function<void()> act) {
    // A zero-delay single shot runs on the next pass of whichever event loop is running, including
    // a dialog's own exec loop; when `ready` fails it posts itself again, so it polls once per
    // pass until the condition holds.
    QTimer::singleShot(0, [=] {
        if (ready())
            act();
        else
            when(ready, act);
    });
}

// Should the event loop run with no way out, this ends it with a code of its own.
void watchdog(QTimer& t) {
    // Single shot at 20000 ms: exit code 99 differs from the 0 that the runProgram tests compare
    // against, so a run stuck in a modal loop fails instead of hanging. The timer lives on the
    // caller's stack, so it stops when that test returns.
    t.setSingleShot(true);
    QObject::connect(&t, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    t.start(20000);
}

// Null when no modal widget is active or when the active one is not a QDialog, which lets it serve
// directly as a `when` condition.
QDialog* modal() {
    return qobject_cast<QDialog*>(QApplication::activeModalWidget());
}

// Gives every screen index from 0 to ScreenCount-1 a factory that builds a plain QDialog. When
// `made` is given, each build increments it, letting a test count how many instances the menu
// asked for; the counter must outlive every click that can build a screen.
void plugAll(int* made = nullptr) {
    for (int i = 0; i < ScreenCount; ++i)
        TfrmPrincipal::setScreenFactory(Screen(i), [made] {
            if (made)
                ++*made;
            return new QDialog;
        });
}
} // namespace

class TestPrincipal : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void buttons_data();
    void buttons();
    // Runs once before all tests, so menus built without their own session see an administrator
    // and get every button a factory enables; byRole puts this session back after switching users.
    void initTestCase() {
        Help::setFolder(QStringLiteral(CAP_MANUAL_DIR));
        Sessao::define(
            {1, QStringLiteral("chefia"), QStringLiteral("Administrador"), Papel::Administrador});
    }
    void byRole_data();
    void byRole();
    void disabledUntilPlugged();
    void closing_data();
    void closing();
    void loginLeftEndsProgram_data();
    void loginLeftEndsProgram();
    void loginRunsMenuUntilClosed_data() { TestDb::addEngineRows(); }
    void loginRunsMenuUntilClosed();
    void ajuda_data();
    void ajuda();
    void paginasDoManual();
};

// Runs after every test row. Deleting a null global is a no-op. The kept screens and the factories
// are static, so clearing them here makes the next row start with nothing plugged, which
// disabledUntilPlugged relies on.
void TestPrincipal::cleanup() {
    delete frmPrincipal;
    TfrmPrincipal::destroyScreens();
    TfrmPrincipal::clearScreenFactories();
}

void TestPrincipal::buttons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    // The two rows with -1, Sair and Ajuda, stop after the placement and focus checks.
    QTest::addColumn<int>("screen"); // -1: leaves the program
    QTest::addColumn<int>("tab");    // Tab presses from the first button
    const QList<std::tuple<const char*, const char*, int, int, int>> rows{
        {"btnAssociado", "Cadastro de associado", 0, 0, int(Screen::Associado)},
        {"btnDepartamento", "Cadastro de departamento", 0, 1, int(Screen::Departamento)},
        {"btnFuncionario", "Cadastro de funcionário", 0, 2, int(Screen::Funcionario)},
        {"btnFeriado", "Cadastro de feriado", 0, 3, int(Screen::Feriado)},
        {"btnCaptura", "Captura de cheque", 0, 4, int(Screen::CapturaCheque)},
        {"btnDepositoCustodia", "Gerar arquivo depósito/custódia", 1, 0,
         int(Screen::GeraArqDepositoCustodia)},
        {"btnDevolucao", "Devolução cheque", 1, 1, int(Screen::DevolucaoCheque)},
        {"btnPagamento", "Gerar arquivo pagamento salário", 1, 2,
         int(Screen::GeraArqPagFuncionario)},
        {"btnRelatorios", "Relatórios", 1, 3, int(Screen::Relatorio)},
        {"btnSair", "Sair do sistema", 1, 4, -1},
        {"btnAuditoria", "Auditoria", 0, 5, int(Screen::Auditoria)},
        {"btnUsuarios", "Usuários", 1, 5, int(Screen::Usuario)},
        {"btnResumo", "Resumo do dia", 0, 6, int(Screen::Resumo)},
        {"btnAjuda", "Ajuda", 1, 6, -1},
    };
    // The expected Tab count is the row's position in the list, so the list order is the required
    // focus order: btnAssociado takes 0 presses, and btnDevolucao, seventh in the list, takes 6.
    int tab = 0;
    for (const auto& [name, caption, column, row, screen] : rows)
        QTest::newRow(name) << name << QString::fromUtf8(caption) << column << row << screen
                            << tab++;
}

// Where each button stands (its column by its left edge, its row by its height), where Tab
// reaches it from the first one, and that each click shows its screen's one instance modally,
// Esc closing only the screen.
void TestPrincipal::buttons() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, screen);
    QFETCH(int, tab);
    int made = 0;
    plugAll(&made);
    DialogScript s;
    auto* m = new TfrmPrincipal;
    m->show();
    QVERIFY(QTest::qWaitForWindowActive(m));
    auto* b = m->findChild<QPushButton*>(name);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QVERIFY(b->font().bold());
    QList<int> lefts, tops;
    // Collects the distinct left edges of all buttons, and the top edge of each button sharing b's
    // left edge; after sorting, b's index in each list gives its column and row.
    for (QPushButton* other : m->findChildren<QPushButton*>()) {
        if (!lefts.contains(other->x()))
            lefts << other->x();
        if (other->x() == b->x())
            tops << other->y();
    }
    std::sort(lefts.begin(), lefts.end());
    std::sort(tops.begin(), tops.end());
    // The grid has exactly two columns. tops is not deduplicated, so its size is the number of
    // buttons in b's column, seven in each; btnResumo, lowest on the left, sorts to index 6.
    QCOMPARE(lefts.size(), 2);
    QCOMPARE(lefts.indexOf(b->x()), column);
    QCOMPARE(tops.size(), 7);
    QCOMPARE(tops.indexOf(b->y()), row);

    // Focus must start on the first button for the Tab counts to hold.
    QCOMPARE(QApplication::focusWidget(), widget<QPushButton>(m, "btnAssociado"));
    for (int i = 0; i < tab; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), b);
    if (screen < 0)
        return;

    QList<QDialog*> shown;
    // Each `when` is scheduled before the click because mouseClick does not return until the
    // screen's modal loop ends; the callback runs inside that loop, records the dialog and closes
    // it with Esc.
    for (int click = 0; click < 2; ++click) {
        when([] { return modal() != nullptr; },
             [&] {
                 shown << modal();
                 QTest::keyClick(modal(), Qt::Key_Escape);
             });
        QTest::mouseClick(b, Qt::LeftButton);
    }
    VERIFY_SCRIPT(s);
    // One build across two clicks, and the same pointer both times, shows the second click reused
    // the kept instance; after Esc the screen is hidden while the menu stays visible.
    QCOMPARE(made, 1);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], shown[1]);
    QVERIFY(!shown[0]->isVisible() && m->isVisible());
}

void TestPrincipal::byRole_data() {
    QTest::addColumn<Papel>("papel");
    QTest::addColumn<QList<Screen>>("closed");
    QTest::addColumn<QString>("title");
    // The supervisor's closed screens are the base of the operator's list, so the operator loses
    // Usuario plus the three below.
    const QList<Screen> supervisor{Screen::Usuario};
    // The title prefix carries the program name and the user's full name with the login in
    // parentheses; the role name is appended per row.
    const QString app = QString::fromUtf8("Sistema de captura de cheques 1.2 — Ana (ana), ");
    QTest::newRow("operador") << Papel::Operador
                              << supervisor + QList<Screen>{Screen::GeraArqDepositoCustodia,
                                                            Screen::GeraArqPagFuncionario,
                                                            Screen::Auditoria}
                              << app + "operador";
    QTest::newRow("supervisor") << Papel::Supervisor << supervisor << app + "supervisor";
    QTest::newRow("administrador")
        << Papel::Administrador << QList<Screen>{} << app + "administrador";
}

// A button the role may not use is disabled; the others, all plugged, are enabled. The title
// says who is working, and as what.
void TestPrincipal::byRole() {
    QFETCH(Papel, papel);
    QFETCH(QList<Screen>, closed);
    QFETCH(QString, title);
    // The previous session is put back right after construction, before any check can return
    // early, so later tests keep the administrator; the title compared afterwards is therefore the
    // one set while Ana's session held.
    const Sessao::Usuario antes = Sessao::atual();
    Sessao::define({7, QStringLiteral("ana"), QStringLiteral("Ana"), papel});
    plugAll();
    auto* m = new TfrmPrincipal;
    Sessao::define(antes);
    QCOMPARE(m->windowTitle(), title);
    // For every screen, enabled exactly when the role is not in `closed`; the failure message
    // names the button by its caption.
    for (int i = 0; i < ScreenCount; ++i)
        QVERIFY2(m->buttonFor(Screen(i))->isEnabled() != closed.contains(Screen(i)),
                 qPrintable(m->buttonFor(Screen(i))->text()));
}

void TestPrincipal::disabledUntilPlugged() {
    // No factory is plugged here, so every screen button starts disabled; btnSair does not depend
    // on a factory and stays enabled.
    auto* m = new TfrmPrincipal;
    for (int i = 0; i < ScreenCount; ++i)
        QVERIFY(!m->buttonFor(Screen(i))->isEnabled());
    QVERIFY(widget<QPushButton>(m, "btnSair")->isEnabled());
    // Plugging a factory after the menu exists enables only that screen's button at once; the
    // others stay disabled.
    TfrmPrincipal::setScreenFactory(Screen::Feriado, [] { return new QDialog; });
    QVERIFY(widget<QPushButton>(m, "btnFeriado")->isEnabled());
    QVERIFY(!widget<QPushButton>(m, "btnAssociado")->isEnabled());
}

void TestPrincipal::closing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<Button>("answer");
    // Four ways to ask to leave times three answers gives twelve rows; Button::None closes the
    // confirmation without choosing.
    for (const char* how : {"Esc", "Sair do sistema", "close button", "Enter on Sair"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, OK").arg(how))) << how << Button::Ok;
        QTest::newRow(qPrintable(QStringLiteral("%1, Cancela").arg(how))) << how << Button::Cancel;
        QTest::newRow(qPrintable(QStringLiteral("%1, no choice").arg(how))) << how << Button::None;
    }
}

void TestPrincipal::closing() {
    QFETCH(QString, how);
    QFETCH(Button, answer);
    plugAll();
    DialogScript s;
    // Exactly one confirmation with this question, offering OK and Cancel, answered with the row's
    // button.
    s.dlg(Kind::Confirmation, LeaveQuestion, answer, {Button::Ok, Button::Cancel});
    // The QPointer turns null once the menu is destroyed, which the OK rows check.
    QPointer<TfrmPrincipal> m = new TfrmPrincipal;
    m->show();
    // Esc is sent to a child button and still reaches the menu.
    if (how == "Esc")
        QTest::keyClick(widget<QPushButton>(m, "btnAssociado"), Qt::Key_Escape);
    else if (how == "Sair do sistema")
        QTest::mouseClick(widget<QPushButton>(m, "btnSair"), Qt::LeftButton);
    else if (how == "close button")
        m->close();
    else {
        // Return activates only the focused button, so focus is moved to Sair first.
        widget<QPushButton>(m, "btnSair")->setFocus();
        QTest::keyClick(widget<QPushButton>(m, "btnSair"), Qt::Key_Return);
    }
    VERIFY_SCRIPT(s);
    // The menu may be destroyed through a deferred delete; flushing those events makes the
    // QPointer and the global reflect it before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only OK destroys the menu; Cancel and no choice both leave it open and visible.
    if (answer == Button::Ok) {
        QVERIFY(m.isNull());
        QVERIFY(!frmPrincipal);
    } else {
        QVERIFY(m && m->isVisible());
    }
}

void TestPrincipal::loginLeftEndsProgram_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("Sair") << "sair";
}

void TestPrincipal::loginLeftEndsProgram() {
    QFETCH(QString, how);
    TestDb db(Engine::SQLite);
    ConfigDir cfg;
    // The configuration points the program at the fresh test database.
    cfg.writeCaminho(db.target());
    DialogScript s;
    // Valid credentials are typed before leaving, so the row shows that leaving discards them
    // rather than logging in.
    when([] { return qobject_cast<TfrmLogin*>(modal()); },
         [how] {
             auto* login = qobject_cast<TfrmLogin*>(modal());
             QTest::keyClicks(widget<QLineEdit>(login, "edtUsuario"), QStringLiteral("chefia"));
             QTest::keyClicks(widget<QLineEdit>(login, "edtSenha"), QStringLiteral("chavemax"));
             if (how == "esc")
                 QTest::keyClick(widget<QLineEdit>(login, "edtSenha"), Qt::Key_Escape);
             else
                 QTest::mouseClick(widget<QToolButton>(login, "btnSair"), Qt::LeftButton);
         });
    QTimer guard;
    watchdog(guard);
    // Leaving the login still ends the program with code 0; 99 here means the watchdog fired.
    QCOMPARE(runProgram(*qApp), 0);
    VERIFY_SCRIPT(s);
    // Nothing survives: no menu, no data module, no modal window.
    QVERIFY(!frmPrincipal);
    QVERIFY(!DMCap);
    QVERIFY(!modal());
}

void TestPrincipal::loginRunsMenuUntilClosed() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    ConfigDir cfg;
    cfg.writeCaminho(db.target());
    plugAll();
    DialogScript s;
    QPointer<QDialog> screen;
    bool menuSeen = false;
    // The administrator of a new database still has the installation's password.
    s.newPassword(QStringLiteral("O usuário chefia ainda usa a senha padrão de instalação, que "
                                 "qualquer um pode conhecer. Escolha uma nova senha para entrar."),
                  QStringLiteral("cheque-novo-2024"));
    // Logs in with the installation's credentials once the login dialog is the active modal.
    when([] { return qobject_cast<TfrmLogin*>(modal()); },
         [] { confirm(*qobject_cast<TfrmLogin*>(modal()), "chefia", "chavemax"); });
    when([] { return frmPrincipal && frmPrincipal->isVisible(); },
         [&] {
             // The login is gone; the menu is the window, on the open connection.
             menuSeen = DMCap && DMCap->CnxPrincipal().isOpen() && !modal();
             // No top-level login window may remain beside the menu.
             for (QWidget* w : QApplication::topLevelWidgets())
                 menuSeen = menuSeen && !qobject_cast<TfrmLogin*>(w);
             // A screen opened and closed; then Esc and "Cancela"; then "Sair do sistema", OK.
             when([] { return modal() != nullptr; },
                  [&] {
                      screen = modal();
                      screen->reject();
                  });
             QTest::mouseClick(widget<QPushButton>(frmPrincipal, "btnAssociado"), Qt::LeftButton);
             // Each expectation is queued before the action that raises its confirmation, since
             // that action blocks until the dialog is answered.
             s.dlg(Kind::Confirmation, LeaveQuestion, Button::Cancel);
             QTest::keyClick(widget<QPushButton>(frmPrincipal, "btnAssociado"), Qt::Key_Escape);
             // After Cancel the menu must still exist and be visible.
             menuSeen = menuSeen && frmPrincipal && frmPrincipal->isVisible();
             // OK on Sair ends the program, which lets runProgram return.
             s.dlg(Kind::Confirmation, LeaveQuestion, Button::Ok);
             QTest::mouseClick(widget<QPushButton>(frmPrincipal, "btnSair"), Qt::LeftButton);
         });
    QTimer guard;
    watchdog(guard);
    QCOMPARE(runProgram(*qApp), 0);
    VERIFY_SCRIPT(s);
    QVERIFY(menuSeen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frmPrincipal);
    // The screen kept by the menu is destroyed with the program, not just hidden.
    QVERIFY(screen.isNull()); // the screens end with the program
}

namespace {
// Every window of the program, made on a database, and the page of the manual F1 opens there
// with the title that page gives.
struct Tela {
    // Base name of the manual file, without extension, that F1 must open.
    const char* pagina;
    // Must be both the first line of that page and, for ScreenFrame windows, the window title.
    const char* titulo;
    // Builds the window on the given connection; the login and menu entries ignore it.
    std::function<QWidget*(Connection*)> faz;
};
const QList<Tela>& telas() {
    // Built once; the list's order fixes the data rows' indices in ajuda.
    static const QList<Tela> t = {
        {"entrada", "Acesso ao sistema", [](Connection*) { return makeLogin().release(); }},
        {"menu", "Menu principal", [](Connection*) { return new TfrmPrincipal; }},
        {"associados", "Cadastro de Associado", [](Connection* c) { return new TfrmAssociado(c); }},
        {"departamentos", "Cadastro de Departamento",
         [](Connection* c) { return new TfrmDepartamento(c); }},
        {"funcionarios", "Cadastro de Funcionário",
         [](Connection* c) { return new TfrmFuncionario(c); }},
        {"feriados", "Cadastro de Feriado", [](Connection* c) { return new TfrmFeriado(c); }},
        {"captura", "Captura de Cheque", [](Connection* c) { return new TfrmCapturaCheque(c); }},
        {"geracao", "Gerar Arquivo Depósito/Custódia",
         [](Connection* c) { return new TfrmGeraArqDepositoCustodia(c); }},
        {"devolucao", "Devolução de Cheque",
         [](Connection* c) { return new TfrmDevolucaoCheque(c); }},
        {"salarios", "Gerar Arquivo Pagamento Salário",
         [](Connection* c) { return new TfrmGeraArqPagFuncionario(c); }},
        {"relatorios", "Relatórios", [](Connection* c) { return new TfrmRelatorio(c); }},
        {"auditoria", "Auditoria", [](Connection* c) { return new TfrmAuditoria(c); }},
        {"usuarios", "Cadastro de Usuários", [](Connection* c) { return new TfrmUsuario(c); }},
        {"resumo", "Resumo do dia", [](Connection* c) { return new TfrmResumo(c); }},
        {"graficos", "Gráficos", [](Connection* c) { return new TfrmGraficos(c); }},
    };
    return t;
}
} // namespace

void TestPrincipal::ajuda_data() {
    QTest::addColumn<int>("tela");
    // One row per window, named by its page.
    for (int i = 0; i < telas().size(); ++i)
        QTest::newRow(telas()[i].pagina) << i;
}

// F1 on each window, wherever the focus is, opens the manual on that window's page, which
// exists and is titled as the window is; the menu's "Ajuda" opens the index.
void TestPrincipal::ajuda() {
    QFETCH(int, tela);
    const Tela& t = telas()[tela];
    // Help is installed before the window is made, so F1 reaches it from any widget.
    Help::install();
    TestDb db(Engine::SQLite);
    DialogScript script;
    const QPointer<QWidget> w = t.faz(&db.conn());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Only windows that are a ScreenFrame have their title compared.
    if (qobject_cast<ScreenFrame*>(w))
        QCOMPARE(w->windowTitle(), QString::fromUtf8(t.titulo));
    // F1 goes to the focused widget, or to the window when nothing in it has focus.
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w.data(), Qt::Key_F1);
    // The help browser is found as a child of the window it was opened from.
    auto* browser = w->findChild<QTextBrowser*>("txtAjuda");
    QVERIFY(browser && browser->window()->isVisible());
    const QFileInfo pagina(browser->source().toLocalFile());
    QVERIFY2(pagina.exists(), qPrintable(pagina.filePath()));
    // For a source of "captura.md", completeBaseName gives "captura".
    QCOMPARE(pagina.completeBaseName(), QString::fromUtf8(t.pagina));
    // The page's first block, its heading, must equal the window's title.
    QCOMPARE(browser->document()->firstBlock().text(), QString::fromUtf8(t.titulo));
    // With CAP_SHOT_AJUDA set, the help window on the capture's page saved there, for a person
    // to look at.
    if (!qEnvironmentVariableIsEmpty("CAP_SHOT_AJUDA") && QLatin1String(t.pagina) == "captura")
        QVERIFY(browser->window()->grab().save(qEnvironmentVariable("CAP_SHOT_AJUDA")));
    // Only the menu has btnAjuda; clicking it moves the same browser to the index page.
    if (auto* menu = qobject_cast<TfrmPrincipal*>(w)) {
        widget<QPushButton>(menu, "btnAjuda")->click();
        QCOMPARE(QFileInfo(browser->source().toLocalFile()).completeBaseName(), Help::indexPage());
    }
    VERIFY_SCRIPT(script);
    delete w;
}

// Every page of the manual begins with its title, and every page and picture it points to is
// there.
void TestPrincipal::paginasDoManual() {
    const QDir pasta(Help::folder());
    // Only the top-level .md files count; pictures and subfolders are not listed.
    const QStringList paginas = pasta.entryList({"*.md"});
    // One page per window plus two more, seventeen in all with the fifteen windows.
    QCOMPARE(paginas.size(), telas().size() + 2); // the index and the general messages
    // Captures a link's target after "](" up to ")" or "#": "](captura.md#passo)" yields
    // "captura.md", and a bare "](#topo)" does not match, since the target must begin with a
    // character other than "#".
    static const QRegularExpression ligacao(R"(\]\(([^)#]+))");
    for (const QString& p : paginas) {
        QFile f(pasta.filePath(p));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(f.readAll());
        // Every page must begin with a level-one heading.
        QVERIFY2(texto.startsWith("# "), qPrintable(p));
        // Each captured target, page or picture, is resolved against the manual folder and must
        // exist there; the failure message names the page and the target.
        for (const QRegularExpressionMatch& m : ligacao.globalMatch(texto))
            QVERIFY2(QFileInfo::exists(pasta.filePath(m.captured(1))),
                     qPrintable(p + ": " + m.captured(1)));
    }
}

CAP_SHELL_TEST_MAIN(TestPrincipal)
#include "tst_principal.moc"
