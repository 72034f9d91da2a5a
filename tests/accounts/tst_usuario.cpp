// The users screen driven as the administrator uses it, and its data module refusing the
// other roles.
#include "DialogScript.h"
#include "ScreenWidgets.h"
#include "TestDb.h"
#include "accounts/udtmUsuario.h"
#include "accounts/ufrmUsuario.h"
#include "core/Acesso.h"
#include "core/PoliticaSenha.h"
#include "core/Senha.h"
#include "platform/widgets/DbGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Registers Papel with Qt's meta-type system so that refusedRole_data can declare it as a QTest
// column and refusedRole can read it back with QFETCH.
Q_DECLARE_METATYPE(Papel)

using Dialogs::Button;
using Dialogs::Kind;

namespace {

// bob, an active operator, locked for ten more minutes or not.
int insertBob(Connection& c, bool locked) {
    // When bob is not locked, dat_bloqueio gets SQL null. When he is locked, it gets each engine's
    // expression for local time plus ten minutes. The text is placed into the statement through
    // %1, not bound as a parameter.
    const QString until = !locked ? QStringLiteral("null")
                          : c.engine() == Engine::PostgreSQL
                              ? QStringLiteral("localtimestamp(0) + interval '10 minutes'")
                              : QStringLiteral("datetime('now', 'localtime', '10 minutes')");
    // The password goes through Acesso::senhaParaGravar, so a later login with "antiga1" can
    // succeed. num_falhas starts at 5. The returned value is bob's cod_usuario, taken from
    // RETURNING.
    return c
        .insertReturning(QStringLiteral("INSERT INTO usuario (nom_login, nom_usuario, idt_papel, "
                                        "dsc_senha, num_falhas, dat_bloqueio) VALUES ('bob', "
                                        "'Bob', 'operador', ?, 5, %1) RETURNING cod_usuario")
                             .arg(until),
                         {Acesso::senhaParaGravar(c, QStringLiteral("antiga1"))})
        .toInt();
}

// Lists the audit entries in the order they were written, one line each as "action|object|detail".
// With no entries the result is an empty string, which is what the cases with an empty "entries"
// column expect.
QString logged(Connection& c) {
    QStringList out;
    for (const QVariantList& r : c.select("SELECT idt_acao, dsc_objeto, dsc_detalhe FROM auditoria "
                                          "ORDER BY cod_auditoria")
                                     .rows)
        out << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()}
                   .join('|');
    return out.join('\n');
}

// How the login of `login` with `senha` ends: "troca" (let in, must change the password),
// "entra", "recusado" or "bloqueado".
// How a login of the pair ends; on PostgreSQL through a connection of the user's own role.
QString entrada(TestDb& db, const QString& login, const QString& senha) {
    // The connection is opened first, and it throws when the database rejects the credentials.
    std::unique_ptr<Connection> c;
    try {
        c = TestDb::connectAs(db.target(), login, senha);
    } catch (const DbError& e) {
        // A credentials failure counts as a refused login. Any other DbError is rethrown, so the
        // test row fails instead of reporting "recusado".
        if (e.kind() == DbError::Kind::Credentials)
            return "recusado";
        throw;
    }
    // Once the connection exists, Acesso::entra decides. A Bloqueado result, or any value not
    // listed in the switch, reaches the return of "bloqueado" below.
    const Acesso::Entrada e = Acesso::entra(*c, login, senha);
    switch (e.resultado) {
    case Acesso::Resultado::Entrou:
        return e.trocaSenha ? "troca" : "entra";
    case Acesso::Resultado::Recusado:
        return "recusado";
    case Acesso::Resultado::Bloqueado:
        break;
    }
    return "bloqueado";
}

// The error text expected when the "rebaixa" gesture tries to take the administrator role from
// chefia.
const QString LastAdmin = QStringLiteral("O sistema precisa de ao menos um administrador ativo. "
                                         "Faça de outro usuário um administrador antes desta "
                                         "alteração.");

} // namespace

class TestUsuario : public QObject {
    Q_OBJECT
private slots:
    void screen_data();
    void screen();
    void refusedRole_data();
    void refusedRole();
    void policy_data();
    void policy();
};

// Each case is run on every engine. "login" is "user:password" and is tried after the gesture. An
// empty "entries" means no audit entry may be written.
void TestUsuario::screen_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("login"); // then tried as "user:password"
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("entries");
    struct Case {
        const char *tag, *gesture, *login, *outcome, *entries;
    };
    const Case cases[] = {
        {"added user must change the password", "novo", "ana:segredo-da-ana", "troca",
         "usuario_incluido|Usuário ana — Ana Souza|Papel: Supervisor; a senha deverá ser trocada "
         "na primeira entrada."},
        {"added user with a common password refused", "novo-comum", "ana:qwertyuiop", "recusado",
         ""},
        {"reset password unlocks, must change it", "senha", "bob:nova-senha-bob", "troca",
         "senha_redefinida|Usuário bob — Bob|A senha deverá ser trocada na próxima entrada."},
        {"deactivated user refused", "desativa", "bob:antiga1", "recusado",
         "usuario_alterado|Usuário bob — Bob|Ativo: Sim → Não"},
        {"unlocked user logs in", "desbloqueia", "bob:antiga1", "entra",
         "desbloqueio|Usuário bob — Bob|"},
        {"last administrator not demoted", "rebaixa", "chefia:chavemax", "entra", ""},
    };
    for (Engine e : TestDb::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::engineName(e) + ": " + c.tag))
                << e << QString(c.gesture) << QString(c.login) << QString(c.outcome)
                << QString::fromUtf8(c.entries);
}

// The tag of each row is the engine name, a colon, and the case tag.
void TestUsuario::screen() {
    QFETCH(Engine, engine);
    QFETCH(QString, gesture);
    QFETCH(QString, login);
    QFETCH(QString, outcome);
    QFETCH(QString, entries);
    TestDb db(engine);
    Connection& c = db.conn();
    // bob starts locked only for the password reset and unlock gestures. Those cases then prove
    // that the action clears the lock: their expected outcomes are "troca" and "entra", not
    // "bloqueado".
    insertBob(c, gesture == "senha" || gesture == "desbloqueia");
    TfrmUsuario w(&c);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Clicks the grid row whose nom_login is `who`, found through the data module's query. It
    // returns whether the edit box now shows that login, which shows that the click loaded the
    // record into the form.
    const auto row = [&](const QString& who) {
        const int r = dataModule<TdtmUsuario>(w)->qryUsuario()->rowOf("nom_login", who);
        const QRect at = widget<DbGrid>(w, "grdUsuario")
                             ->visualRect(widget<DbGrid>(w, "grdUsuario")->model()->index(r, 0));
        QTest::mouseClick(widget<DbGrid>(w, "grdUsuario")->viewport(), Qt::LeftButton, {},
                          at.center());
        return widget<QLineEdit>(w, "edtLogin")->text() == who;
    };
    // The dialogs each gesture raises are queued here, in order, before the click that opens them.
    // VERIFY_SCRIPT then checks that all of them appeared as scripted.
    DialogScript s;
    if (gesture.startsWith("novo")) {
        widget<QPushButton>(w, "btnNovo")->click();
        QTest::keyClicks(widget<QLineEdit>(w, "edtLogin"), "ana");
        QTest::keyClicks(widget<QLineEdit>(w, "edtNome"), "Ana Souza");
        widget<QComboBox>(w, "cbPapel")
            ->setCurrentIndex(widget<QComboBox>(w, "cbPapel")->findText("Supervisor"));
        // The initial password typed into the dialog is the part of "login" after the colon, for
        // example "segredo-da-ana".
        s.newPassword(QStringLiteral("Escolha a senha inicial do usuário ana. Ele deverá trocá-la "
                                     "na primeira entrada."),
                      login.section(':', 1));
        // With a common password, the policy error follows the password dialog. No account is
        // created, so the login ends "recusado" and nothing is audited.
        if (gesture == "novo-comum")
            s.dlg(Kind::Error,
                  QStringLiteral("A senha não pode ser uma das senhas comuns, fáceis de "
                                 "adivinhar. Escolha outra."),
                  Button::Ok, {Button::Ok});
        widget<QPushButton>(w, "btnSalvar")->click();
    } else if (gesture == "senha") {
        QVERIFY(row("bob"));
        s.newPassword(QStringLiteral("Escolha a nova senha do usuário bob. Ele deverá trocá-la "
                                     "na próxima entrada."),
                      "nova-senha-bob");
        // A successful reset ends with a message box titled "Usuários".
        s.box("Usuários", QStringLiteral("Senha do usuário bob redefinida. Ele deverá trocá-la na "
                                         "próxima entrada."));
        widget<QPushButton>(w, "btnSenha")->click();
    } else if (gesture == "desativa") {
        QVERIFY(row("bob"));
        s.dlg(Kind::Confirmation,
              QStringLiteral("Desativar o usuário bob? Ele não poderá mais entrar no sistema."),
              Button::Yes, {Button::Yes, Button::No});
        // After the Yes, the same button offers to reactivate bob.
        widget<QPushButton>(w, "btnAtivo")->click();
        QCOMPARE(widget<QPushButton>(w, "btnAtivo")->text(), QStringLiteral("Reativar"));
    } else if (gesture == "desbloqueia") {
        QVERIFY(row("bob"));
        // The unlock button is enabled only while the selected user is locked, and it turns off
        // once the lock is cleared.
        QVERIFY(widget<QPushButton>(w, "btnDesbloquear")->isEnabled());
        widget<QPushButton>(w, "btnDesbloquear")->click();
        QVERIFY(!widget<QPushButton>(w, "btnDesbloquear")->isEnabled());
    } else {
        // "rebaixa" selects chefia, sets the Operador role and saves. The refusal leaves no audit
        // entry, and chefia can still log in with "chavemax".
        QVERIFY(row("chefia"));
        widget<QComboBox>(w, "cbPapel")
            ->setCurrentIndex(widget<QComboBox>(w, "cbPapel")->findText("Operador"));
        s.dlg(Kind::Error, LastAdmin, Button::Ok, {Button::Ok});
        widget<QPushButton>(w, "btnSalvar")->click();
    }
    VERIFY_SCRIPT(s);
    QCOMPARE(logged(c), entries);
    // Neither chosen password may appear in any audit detail.
    QVERIFY(c.select("SELECT 1 FROM auditoria WHERE dsc_detalhe LIKE '%segredo%' OR dsc_detalhe "
                     "LIKE '%nova-senha%'")
                .rows.isEmpty());
    // "login" is split at the colon into user and password for the login attempt.
    QCOMPARE(entrada(db, login.section(':', 0, 0), login.section(':', 1)), outcome);
}

// Each engine gets 2 roles times 5 actions. The action number picks the write in refusedRole's
// switch: 0 adds, 1 changes, 2 resets, 3 deactivates, 4 unlocks.
void TestUsuario::refusedRole_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<Papel>("papel");
    QTest::addColumn<int>("action");
    for (Engine e : TestDb::engines())
        for (Papel p : {Papel::Operador, Papel::Supervisor})
            for (int a = 0; a < 5; ++a)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2, action %3")
                                             .arg(TestDb::engineName(e), Sessao::nomePapel(p))
                                             .arg(a)))
                    << e << p << a;
}

// Every write refuses a role other than the administrator's, through the data module: one
// refusal logged, the accounts as they were.
void TestUsuario::refusedRole() {
    QFETCH(Engine, engine);
    QFETCH(Papel, papel);
    QFETCH(int, action);
    TestDb db(engine);
    Connection& c = db.conn();
    const int bob = insertBob(c, true);
    // Takes a snapshot of the account columns, ordered by login, so the rows can be compared
    // before and after the refused write.
    const auto contas = [&c] {
        return c
            .select("SELECT nom_login, nom_usuario, idt_papel, ind_ativo, dsc_senha, "
                    "num_falhas FROM usuario ORDER BY 1")
            .rows;
    };
    const auto antes = contas();
    // The data module checks the role of this session before each write.
    Sessao::define({bob, "bob", "Bob", papel});
    TdtmUsuario d(&c);
    try {
        switch (action) {
        case 0:
            d.inclui("ana", "Ana", Papel::Administrador, "segredo1");
            break;
        case 1:
            d.altera(bob, "Bob", Papel::Administrador);
            break;
        case 2:
            d.redefineSenha(bob, "segredo1");
            break;
        case 3:
            d.defineAtivo(1, false);
            break;
        default:
            d.desbloqueia(bob);
        }
        // Reached only if the write returned without throwing AcessoNegado.
        QFAIL("not refused");
    } catch (const AcessoNegado& e) {
        // The refusal text must be the one Sessao builds for this role and the AdministrarUsuarios
        // permission.
        QCOMPARE(e.message(), Sessao::textoNegado(papel, Permissao::AdministrarUsuarios));
    }
    // The session is set through a static call, so it outlives this row. It is set back to the
    // administrator chefia before the checks.
    Sessao::define({1, "chefia", "chefia", Papel::Administrador});
    QCOMPARE(contas(), antes);
    // The refusal is the only audit entry, and it is recorded under bob's code.
    QCOMPARE(c.selectValue("SELECT count(*) FROM auditoria").toInt(), 1);
    QCOMPARE(
        c.selectValue("SELECT cod_usuario FROM auditoria WHERE idt_acao = 'acao_recusada'").toInt(),
        bob);
}

// motivoRecusa must return each reason exactly, and an empty string when it accepts the password.
void TestUsuario::policy_data() {
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("motivo"); // empty: accepted
    // The length rule is at least 10 characters. "abcdefgh9" has 9 and is refused, and "chavemax"
    // has 8 and is refused even though chefia logs in with it.
    const QString curta = QStringLiteral("A senha deve ter pelo menos 10 caracteres.");
    const QString doLogin = QStringLiteral("A senha não pode ser igual ao nome do usuário.");
    const QString comum =
        QStringLiteral("A senha não pode ser uma das senhas comuns, fáceis de adivinhar.");
    // "ação-época" is 10 characters with the accents counted one each, so it passes. The login
    // comparison ignores case, and the login followed by more characters is accepted.
    const QList<std::tuple<const char*, QString, QString, QString>> cases{
        {"one letter", "a", "ana", curta},
        {"three digits", "123", "ana", curta},
        {"the installation's password", "chavemax", "chefia", curta},
        {"nine characters", "abcdefgh9", "ana", curta},
        {"ten accented characters count as ten", "ação-época", "ana", ""},
        {"ten characters", "cheque1234", "ana", ""},
        {"the login", "ana.beatriz", "ana.beatriz", doLogin},
        {"the login in other case", "Ana.Beatriz", "ana.beatriz", doLogin},
        {"the login and more", "ana.beatriz1", "ana.beatriz", ""},
        {"common, Portuguese", "senha12345", "ana", comum},
        {"common, English", "password123", "ana", comum},
        {"common, in upper case", "QWERTYUIOP", "ana", comum},
        {"common, digits", "1234567890", "ana", comum},
        {"a phrase", "cavalo-bateria-grampo", "ana", ""},
    };
    for (const auto& [name, senha, login, motivo] : cases)
        QTest::newRow(name) << senha << login << motivo;
}

// The rules every new password meets, wherever it is chosen.
void TestUsuario::policy() {
    QFETCH(QString, senha);
    QFETCH(QString, login);
    QFETCH(QString, motivo);
    // The reason is compared as text, so any change to the wording of a rule changes these
    // expectations.
    QCOMPARE(PoliticaSenha::motivoRecusa(senha, login), motivo);
}

// The moc include is needed because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestUsuario)
#include "tst_usuario.moc"
