// The login: the connection step run at every confirmation, the accounts, Enter and Esc.
#include "DialogScript.h"
#include "ShellTest.h"
#include "core/Acesso.h"
#include "core/LeituraCmc7.h"
#include "core/Schema.h"
#include "shell/uDMCap.h"
#include "shell/ufrmLogin.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using Dialogs::Button;
using Dialogs::Icon;
using Dialogs::Kind;

namespace {
const QString User = QStringLiteral("chefia");
const QString Password = QStringLiteral("chavemax");
const QString BadLogin = QStringLiteral("Usuário/Senha inválido!");
const QString DefaultPrompt =
    QStringLiteral("O usuário chefia ainda usa a senha padrão de instalação, que qualquer um pode "
                   "conhecer. Deseja trocá-la agora?");

// A database named by config.ini and the login on screen, with the dialogs scripted.
struct Run {
    explicit Run(Engine engine, bool schema = true) : db(engine, schema) {
        cfg.writeCaminho(db.target());
        login.show();
    }
    void expectBadLogin() { s.box(QStringLiteral("DB - Atenção"), BadLogin); }
    void expectLocked() { s.box(QStringLiteral("DB - Atenção"), Acesso::textoBloqueado(15)); }
    // chefia still has the installation's password: the offer to change it, declined.
    void expectDefaultPrompt(Button answer = Button::No) {
        s.dlg(Kind::Confirmation, DefaultPrompt, answer);
    }
    // Still open and waiting for the operator, with the cursor back to normal.
    bool waiting() const {
        return login.isVisible() && login.result() == 0 && !QGuiApplication::overrideCursor();
    }
    bool accepted() const { return !login.isVisible() && login.result() == QDialog::Accepted; }
    TestDb db;
    ConfigDir cfg;
    DialogScript s;
    TfrmLogin login;
};

bool connected() {
    return DMCap && DMCap->CnxPrincipal.isOpen();
}
} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(!DMCap); }
    void appearance();
    void caminho_data();
    void caminho();
    void refused_data();
    void refused();
    void olderSchema_data() { TestDb::addEngineRows(); }
    void olderSchema();
    void correctedWithoutRestart_data() { TestDb::addEngineRows(); }
    void correctedWithoutRestart();
    void reopenedAtEveryConfirmation_data() { TestDb::addEngineRows(); }
    void reopenedAtEveryConfirmation();
    void credentials_data();
    void credentials();
    void lockout_data();
    void lockout();
    void passwordChange_data();
    void passwordChange();
    void keys_data();
    void keys();
    void officeSettings();
};

void TestLogin::appearance() {
    TfrmLogin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowActive(&login));
    QCOMPARE(login.minimumSize(), login.maximumSize());
    QVERIFY(!(login.windowFlags() & Qt::WindowMinMaxButtonsHint));
    // The band white with grey text, the rest light grey (red 224, green 223, blue 227).
    const QImage shot = login.grab().toImage();
    QCOMPARE(shot.pixelColor(2, 2), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(2, shot.height() - 3), QColor(224, 223, 227));
    QCOMPARE(login.Panel8->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    QTest::keyClicks(login.edtSenha, QStringLiteral("abc"));
    QCOMPARE(login.edtSenha->displayText(), QStringLiteral("***"));
    // The focus moves between the two boxes only.
    QCOMPARE(QApplication::focusWidget(), login.edtUsuario);
    QTest::keyClick(login.edtUsuario, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), login.edtSenha);
    QTest::keyClick(login.edtSenha, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), login.edtUsuario);
}

void TestLogin::caminho_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QByteArray>("contents"); // %1: the database; %2: a copy in folder "São João"
    QTest::addColumn<bool>("opens");
    const QList<std::tuple<const char*, QByteArray, bool, bool>> cases{
        {"as written", "[DB]\r\nCAMINHO=%1\r\n", true, false},
        {"blanks around", "[DB]\r\nCAMINHO=  %1 \t\r\n", true, false},
        {"relative to the program", "[DB]\r\nCAMINHO=São João/cap.db\r\n", true, true},
        {"accented folder", "[DB]\r\nCAMINHO=%2\r\n", true, true},
        {"nothing after the equals sign", "[DB]\r\nCAMINHO=\r\n", false, false},
        {"only blanks", "[DB]\r\nCAMINHO=  \t  \r\n", false, false},
        {"no section DB", "[BANCO]\r\nCAMINHO=%1\r\n", false, false},
        {"no key CAMINHO", "[DB]\r\nARQUIVO=%1\r\n", false, false},
        {"empty file", "", false, false},
    };
    for (Engine e : TestDb::engines())
        for (const auto& [name, contents, opens, sqliteOnly] : cases)
            if (e == Engine::SQLite || !sqliteOnly)
                QTest::newRow(qPrintable(rowName(e, QLatin1String(name))))
                    << e << contents << opens;
}

// What CAMINHO names is opened; a blank one leaves nothing to check the user against: the login
// says so and waits with the connection closed, also when the confirmation before had opened it.
void TestLogin::caminho() {
    QFETCH(Engine, engine);
    QFETCH(QByteArray, contents);
    QFETCH(bool, opens);
    Run r(engine);
    r.db.conn().execute(QStringLiteral("CREATE TABLE shell_probe (id INTEGER)"));
    const QString copy = r.cfg.filePath(QStringLiteral("São João/cap.db"));
    if (engine == Engine::SQLite) {
        // Write-ahead logging keeps recent changes beside the file until a checkpoint.
        r.db.conn().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QVERIFY(QDir(r.cfg.path()).mkdir(QStringLiteral("São João")));
        QVERIFY(QFile::copy(r.db.target(), copy));
    }
    r.expectBadLogin();
    confirm(r.login, User, QStringLiteral("errada"));
    QVERIFY(connected());

    r.cfg.write(
        QByteArray(contents).replace("%1", r.db.target().toUtf8()).replace("%2", copy.toUtf8()));
    if (opens)
        r.expectDefaultPrompt();
    else
        r.s.box(QStringLiteral("DB - Atenção"),
                QStringLiteral("O config.ini não indica o banco de dados (chave CAMINHO da seção "
                               "[DB]); sem ele não há como conferir o usuário e a senha."));
    confirm(r.login, User, Password);
    VERIFY_SCRIPT(r.s);
    QCOMPARE(r.accepted(), opens);
    QCOMPARE(r.waiting(), !opens);
    QCOMPARE(connected(), opens);
    if (opens) {
        QCOMPARE(DMCap->CnxPrincipal.engine(), engine);
        QCOMPARE(
            DMCap->CnxPrincipal.selectValue(QStringLiteral("SELECT count(*) FROM shell_probe")),
            QVariant(0));
    }
}

// The reader's settings and the ceiling of a cheque's value are read with CAMINHO at every
// confirmation; a value that cannot be right is told and the login waits.
void TestLogin::officeSettings() {
    Run r(Engine::SQLite);
    r.cfg.write(QStringLiteral("[DB]\r\nCAMINHO=%1\r\n[LEITORA]\r\nVELOCIDADE=rápida\r\n")
                    .arg(r.db.target())
                    .toUtf8());
    r.s.box(QStringLiteral("Erro"),
            QStringLiteral("O config.ini tem um valor inválido na chave VELOCIDADE da seção "
                           "[LEITORA]: \"rápida\"."));
    confirm(r.login, User, Password);
    VERIFY_SCRIPT(r.s);
    QVERIFY(r.waiting());

    r.cfg.write(QStringLiteral("[DB]\r\nCAMINHO=%1\r\n[LEITORA]\r\nPREFIXO=#\r\n[CAPTURA]\r\n"
                               "VALOR_MAXIMO=500,00\r\n")
                    .arg(r.db.target())
                    .toUtf8());
    r.expectDefaultPrompt();
    confirm(r.login, User, Password);
    VERIFY_SCRIPT(r.s);
    QVERIFY(r.accepted());
    QCOMPARE(LeituraCmc7::atual().prefixo, QStringLiteral("#"));
    QCOMPARE(LeituraCmc7::atual().valorMaximo, Money::fromCents(50000));
    LeituraCmc7::defineAtual({});
}

void TestLogin::refused_data() {
    addEngineRows({"config.ini missing", "config.ini a folder", "database without the schema"},
                  {"missing file", "not a database", "folder"}, {"unknown database", "no server"});
}

// The login waits, even for the right pair: the connection is tried before the pair is checked.
void TestLogin::refused() {
    QFETCH(Engine, engine);
    QFETCH(QString, kind);
    Run r(engine, false);
    QString target = r.db.target();
    if (kind == "missing file") {
        target = r.cfg.filePath(QStringLiteral("nao-existe.db"));
    } else if (kind == "not a database") {
        target = r.cfg.filePath(QStringLiteral("texto.db"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(3000, 'x')) == 3000);
    } else if (kind == "folder") {
        target = r.cfg.path();
    } else if (kind == "unknown database") {
        target = TestDb::pgUri(QStringLiteral("cap_nao_existe"));
    } else if (kind == "no server") {
        target = QStringLiteral("postgresql://cap@127.0.0.1:1/postgres");
    }
    r.cfg.writeCaminho(target);
    const QString ini = r.cfg.filePath(QStringLiteral("config.ini"));
    Icon icon = Icon::None;
    if (kind.startsWith("config.ini")) {
        QVERIFY(QFile::remove(ini));
        if (kind == "config.ini a folder")
            QVERIFY(QDir().mkdir(ini));
        r.s.box(QStringLiteral("Erro"),
                QStringLiteral("O arquivo config.ini não foi encontrado!\nProcurado em: ") + ini);
        icon = Icon::Error;
    } else {
        // The engine's own text follows ours at once.
        const QString engineText = openError(target);
        QVERIFY(!engineText.isEmpty());
        r.s.box(QStringLiteral("BD - Atenção"),
                QStringLiteral("Erro ao tentar conectar ao banco de dados.") + engineText);
    }
    confirm(r.login, User, Password);
    VERIFY_SCRIPT(r.s);
    QCOMPARE(r.s.seen().last().icon, icon);
    QVERIFY(r.waiting());
    QVERIFY(DMCap && !DMCap->CnxPrincipal.isOpen());
    if (kind == "missing file")
        QVERIFY(!QFile::exists(target)); // never a new empty database
}

// A database of an earlier version is refused with the connection message and what to ask
// for; once upgraded, the same confirmation lets the operator in.
void TestLogin::olderSchema() {
    QFETCH(Engine, engine);
    Run r(engine, false);
    r.db.createSchemaVersion1();
    const QString why = openError(r.db.target());
    QVERIFY2(why.contains(QStringLiteral("versão 1 do esquema")) &&
                 why.contains(QStringLiteral("capdb atualiza")),
             qPrintable(why));
    r.s.box(QStringLiteral("BD - Atenção"),
            QStringLiteral("Erro ao tentar conectar ao banco de dados.") + why);
    confirm(r.login, User, Password);
    VERIFY_SCRIPT(r.s);
    QVERIFY(r.waiting());
    QVERIFY(!DMCap->CnxPrincipal.isOpen());

    Schema::atualiza(r.db.conn());
    r.expectDefaultPrompt();
    QTest::mouseClick(r.login.SpeedButton1, Qt::LeftButton);
    VERIFY_SCRIPT(r.s);
    QVERIFY(r.accepted());
    QVERIFY(connected());
}

void TestLogin::correctedWithoutRestart() {
    QFETCH(Engine, engine);
    Run r(engine);
    const QString wrong = engine == Engine::SQLite ? r.cfg.filePath(QStringLiteral("errado.db"))
                                                   : TestDb::pgUri(QStringLiteral("cap_errado"));
    r.cfg.writeCaminho(wrong);
    r.s.box(QStringLiteral("BD - Atenção"),
            QStringLiteral("Erro ao tentar conectar ao banco de dados.") + openError(wrong));
    confirm(r.login, User, Password);
    VERIFY_SCRIPT(r.s);
    QVERIFY(r.waiting());
    r.cfg.writeCaminho(r.db.target());
    r.expectDefaultPrompt();
    QTest::mouseClick(r.login.SpeedButton1, Qt::LeftButton);
    VERIFY_SCRIPT(r.s);
    QVERIFY(r.accepted());
    QVERIFY(connected());
}

// Each confirmation closes the connection and opens a new one (a temporary table, private to
// one connection, does not survive it); the holder is made once.
void TestLogin::reopenedAtEveryConfirmation() {
    QFETCH(Engine, engine);
    Run r(engine);
    TDMCap* holder = nullptr;
    for (const QString& password :
         {QStringLiteral("errada"), QStringLiteral("chavemax "), Password}) {
        if (password != Password)
            r.expectBadLogin();
        else
            r.expectDefaultPrompt();
        confirm(r.login, User, password);
        VERIFY_SCRIPT(r.s);
        QVERIFY(connected());
        if (!holder)
            holder = DMCap;
        QCOMPARE(DMCap, holder);
        QVERIFY_THROWS_EXCEPTION(DbError, DMCap->CnxPrincipal.selectValue("SELECT 1 FROM sessao"));
        DMCap->CnxPrincipal.execute(QStringLiteral("CREATE TEMPORARY TABLE sessao (id INTEGER)"));
    }
    QVERIFY(r.accepted());
    QCOMPARE(QCoreApplication::instance()->findChildren<TDMCap*>().size(), 1);
}

void TestLogin::credentials_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("in");
    // maria: a second account, password "segredo-maria".
    const QList<std::tuple<const char*, const char*, QString, QString, bool>> cases{
        {"right pair", "", User, Password, true},
        {"user in upper case", "", "CHEFIA", Password, false},
        {"user with a trailing blank", "", "chefia ", Password, false},
        {"user with a leading blank", "", " chefia", Password, false},
        {"password in upper case", "", User, "CHAVEMAX", false},
        {"password with a trailing blank", "", User, "chavemax ", false},
        {"password cut short", "", User, "chavema", false},
        {"pair swapped", "", Password, User, false},
        {"both empty", "", "", "", false},
        {"unknown user", "", "maria", "segredo-maria", false},
        {"inactive user, right pair", "inactive", User, Password, false},
        {"second account, its own pair", "maria", "maria", "segredo-maria", true},
        {"second account, the other's password", "maria", "maria", Password, false},
        {"first account, the second's password", "maria", User, "segredo-maria", false},
    };
    for (Engine e : TestDb::engines())
        for (const auto& [name, setup, user, password, in] : cases)
            QTest::newRow(qPrintable(rowName(e, QLatin1String(name))))
                << e << QString(setup) << user << password << in;
}

// The connection is opened whatever was typed; a wrong pair leaves the login as it was, and an
// unknown or inactive user reads the same as a wrong password.
void TestLogin::credentials() {
    QFETCH(Engine, engine);
    QFETCH(QString, setup);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, in);
    Run r(engine);
    if (setup == "inactive")
        r.db.conn().execute(QStringLiteral("update usuario set ind_ativo = ?"), {false});
    else if (setup == "maria")
        QVERIFY(Acesso::defineAdministrador(r.db.conn(), QStringLiteral("maria"),
                                            QStringLiteral("segredo-maria")));
    if (!in)
        r.expectBadLogin();
    else if (user == User)
        r.expectDefaultPrompt();
    r.login.edtSenha->setFocus();
    confirm(r.login, user, password);
    VERIFY_SCRIPT(r.s);
    QVERIFY(connected());
    if (in) {
        QVERIFY(r.accepted());
        return;
    }
    QCOMPARE(r.s.seen().last().icon, Icon::Information);
    QVERIFY(r.waiting());
    QCOMPARE(r.login.edtUsuario->text(), user);
    QCOMPARE(r.login.edtSenha->text(), password);
    QCOMPARE(r.login.focusWidget(), r.login.edtSenha);
}

void TestLogin::lockout_data() {
    QTest::addColumn<Engine>("engine");
    // w: a wrong password, refused; W: one that locks the user; r: the right one, let in;
    // R: the right one, refused for the lock; restart: a new program with a new connection;
    // "age x": the time in column x moved 16 minutes back; inactive: the user deactivated.
    QTest::addColumn<QStringList>("steps");
    const QList<std::pair<const char*, const char*>> cases{
        {"four wrong, the right one clears them", "w w w w r w w w w W"},
        {"the fifth within the window locks, across a restart", "w w w w W restart R"},
        {"a window over starts a new one", "w w w w age:dat_primeira_falha w w w w W"},
        {"the lock over", "w w w w W age:dat_bloqueio r"},
        {"an inactive user is never locked", "inactive w w w w w w"},
    };
    for (Engine e : TestDb::engines())
        for (const auto& [name, steps] : cases)
            QTest::newRow(qPrintable(rowName(e, QLatin1String(name))))
                << e << QString::fromLatin1(steps).split(QLatin1Char(' '));
}

// Wrong passwords are counted in the database, so the count and the lock outlive the program.
// Every attempt leaves one entry in the audit trail.
void TestLogin::lockout() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, steps);
    Run r(engine);
    QStringList logged;
    for (const QString& step : steps) {
        if (step == "restart") {
            delete DMCap;
            continue;
        }
        if (step == "inactive") {
            r.db.conn().execute(QStringLiteral("update usuario set ind_ativo = ?"), {false});
            continue;
        }
        if (step.startsWith("age:")) {
            const QString column = step.mid(4);
            r.db.conn().execute(
                (engine == Engine::PostgreSQL
                     ? QStringLiteral("update usuario set %1 = %1 - interval '16 minutes'")
                     : QStringLiteral("update usuario set %1 = datetime(%1, '-16 minutes')"))
                    .arg(column));
            continue;
        }
        if (step == "w")
            r.expectBadLogin();
        else if (step == "W" || step == "R")
            r.expectLocked();
        else
            r.expectDefaultPrompt();
        r.login.show();
        confirm(r.login, User,
                step.compare("r", Qt::CaseInsensitive) ? QStringLiteral("x") : Password);
        VERIFY_SCRIPT(r.s);
        QCOMPARE(r.accepted(), step == "r");
        logged << (step == "r"                             ? "entrada"
                   : step == "W"                           ? "bloqueio"
                   : step == "w" && steps[0] != "inactive" ? "senha_errada"
                                                           : "acao_recusada");
    }
    QStringList found;
    for (const QVariantList& row :
         r.db.conn()
             .select(QStringLiteral("select idt_acao from auditoria a join usuario u on "
                                    "u.cod_usuario = a.cod_usuario and u.nom_login = ? "
                                    "order by cod_auditoria"),
                     {User})
             .rows)
        found << row.value(0).toString();
    QCOMPARE(found, logged);
}

void TestLogin::passwordChange_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("mustChange");   // set by the administrator; else the default password
    QTest::addColumn<Button>("offer");      // the answer to the offer to change the default one
    QTest::addColumn<QStringList>("typed"); // in the new-password dialog; "" cancels it
    QTest::addColumn<bool>("in");
    const QList<std::tuple<const char*, bool, Button, QStringList, bool>> cases{
        {"default kept", false, Button::No, {}, true},
        {"default changed", false, Button::Yes, {"nova-senha-1"}, true},
        {"default change cancelled", false, Button::Yes, {""}, true},
        {"the default refused as the new one",
         false,
         Button::Yes,
         {Password, "nova-senha-1"},
         true},
        {"must change, changed", true, Button::None, {"nova-senha-1"}, true},
        {"must change, cancelled", true, Button::None, {""}, false},
    };
    for (Engine e : TestDb::engines())
        for (const auto& [name, mustChange, offer, typed, in] : cases)
            QTest::newRow(qPrintable(rowName(e, QLatin1String(name))))
                << e << mustChange << offer << typed << in;
}

// The password is stored only as its hash; a changed one is the one that lets in afterwards.
void TestLogin::passwordChange() {
    QFETCH(Engine, engine);
    QFETCH(bool, mustChange);
    QFETCH(Button, offer);
    QFETCH(QStringList, typed);
    QFETCH(bool, in);
    Run r(engine);
    if (mustChange)
        r.db.conn().execute(QStringLiteral("update usuario set ind_troca_senha = ?"), {true});
    if (offer != Button::None)
        r.expectDefaultPrompt(offer);
    for (const QString& t : typed) {
        r.s.newPassword(mustChange ? QStringLiteral("A sua senha foi redefinida pelo "
                                                    "administrador do sistema. Escolha uma nova "
                                                    "senha para entrar.")
                                   : QStringLiteral("Escolha a nova senha do usuário chefia."),
                        t);
        if (t == Password)
            r.s.dlg(Kind::Warning,
                    QStringLiteral("A nova senha não pode ser a senha padrão de instalação. "
                                   "Escolha outra."),
                    Button::Ok);
    }
    confirm(r.login, User, Password);
    VERIFY_SCRIPT(r.s);
    QCOMPARE(r.accepted(), in);
    const QString now = in && !typed.value(typed.size() - 1).isEmpty() ? typed.last() : Password;
    for (const char* table : {"usuario", "auditoria"})
        for (const QVariantList& row :
             r.db.conn().select(QStringLiteral("select * from %1").arg(table)).rows)
            for (const QVariant& v : row)
                QVERIFY2(!v.toString().contains(now) && !v.toString().contains(Password),
                         qPrintable(v.toString()));
    QCOMPARE(r.db.conn()
                 .selectValue(QStringLiteral("select count(*) from auditoria where idt_acao = ?"),
                              {QStringLiteral("senha_trocada")})
                 .toInt(),
             now == Password ? 0 : 1);
    QCOMPARE(
        r.db.conn().selectValue(QStringLiteral("select ind_troca_senha from usuario")).toBool(),
        mustChange && !in);

    // Once more with what should now be the password: in, without any question.
    delete DMCap;
    if (now == Password && !mustChange)
        r.expectDefaultPrompt();
    if (now == Password && mustChange)
        r.s.newPassword(QStringLiteral("A sua senha foi redefinida pelo administrador do sistema. "
                                       "Escolha uma nova senha para entrar."),
                        QString());
    r.login.show();
    confirm(r.login, User, now);
    VERIFY_SCRIPT(r.s);
    QCOMPARE(r.accepted(), !mustChange || in);
}

void TestLogin::keys_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("Enter in the user box") << "user Return" << Password << "waits";
    QTest::newRow("keypad Enter in the user box") << "user Enter" << Password << "waits";
    QTest::newRow("Enter in the password box") << "password Return" << Password << "in";
    QTest::newRow("keypad Enter in the password box") << "password Enter" << Password << "in";
    QTest::newRow("Enter, wrong password") << "password Return"
                                           << "x"
                                           << "refused";
    QTest::newRow("Esc in the user box") << "user Escape" << Password << "ended";
    QTest::newRow("Esc in the password box") << "password Escape" << Password << "ended";
    QTest::newRow("Sair") << "Sair" << Password << "left";
    QTest::newRow("close button") << "close" << Password << "left";
}

// Leaving never connects nor shows anything, even with a database and the right pair typed.
void TestLogin::keys() {
    QFETCH(QString, action);
    QFETCH(QString, password);
    QFETCH(QString, outcome);
    Run r(Engine::SQLite);
    if (outcome == "refused")
        r.expectBadLogin();
    if (outcome == "in")
        r.expectDefaultPrompt();
    QTest::keyClicks(r.login.edtUsuario, User);
    QTest::keyClicks(r.login.edtSenha, password);
    QLineEdit* box = action.startsWith("user") ? r.login.edtUsuario : r.login.edtSenha;
    if (action.endsWith("Return"))
        QTest::keyClick(box, Qt::Key_Return);
    else if (action.endsWith("Enter"))
        QTest::keyClick(box, Qt::Key_Enter);
    else if (action.endsWith("Escape"))
        QTest::keyClick(box, Qt::Key_Escape);
    else if (action == "Sair")
        QTest::mouseClick(r.login.SpeedButton2, Qt::LeftButton);
    else
        QVERIFY(r.login.close());
    VERIFY_SCRIPT(r.s);
    if (outcome == "in")
        QVERIFY(r.accepted());
    else if (outcome == "waits" || outcome == "refused")
        QVERIFY(r.waiting());
    else
        QCOMPARE(r.login.result(), int(QDialog::Rejected));
    QCOMPARE(r.login.isVisible(), outcome == "waits" || outcome == "refused");
    QCOMPARE(DMCap != nullptr, outcome == "in" || outcome == "refused");
}

CAP_SHELL_TEST_MAIN(TestLogin)
#include "tst_login.moc"
