// The login: the connection step run at every confirmation, the accounts, Enter and Esc.
#include "DialogScript.h"
#include "ScreenWidgets.h"
#include "ShellTest.h"
#include "core/Acesso.h"
#include "core/LeituraCmc7.h"
#include "core/Schema.h"
#include "core/Senha.h"
#include "shell/uDMCap.h"
#include "shell/ufrmLogin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSemaphore>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

using Dialogs::Button;
using Dialogs::Icon;
using Dialogs::Kind;

namespace {
const QString User = QStringLiteral("chefia");
const QString Password = QStringLiteral("chavemax");
// Accepted by the password rules.
const QString NewPassword = QStringLiteral("cheque-novo-2024");
const QString BadLogin =
    QStringLiteral("Usuário/Senha inválido! Depois de 5 senhas erradas em 15 minutos o usuário "
                   "fica bloqueado por 15 minutos; o administrador do sistema pode desbloqueá-lo.");
const QString DefaultChange =
    QStringLiteral("O usuário chefia ainda usa a senha padrão de instalação, que qualquer um pode "
                   "conhecer. Escolha uma nova senha para entrar.");
const QString MustChange = QStringLiteral("A sua senha foi redefinida pelo administrador do "
                                          "sistema. Escolha uma nova senha para entrar.");

// A database named by config.ini and the login on screen, with the dialogs scripted.
struct Run {
    explicit Run(Engine engine, bool schema = true) : db(engine, schema) {
        cfg.writeCaminho(db.target());
        login.show();
    }
    void expectBadLogin() { s.box(QStringLiteral("DB - Atenção"), BadLogin); }
    // chefia still has the installation's password: changed before anything else.
    void expectDefaultChange() { s.newPassword(DefaultChange, NewPassword); }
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
    return DMCap && DMCap->CnxPrincipal().isOpen();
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
    void parallelGuesses_data();
    void parallelGuesses();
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
    QCOMPARE(widget<QLabel>(login, "lblTitulo")->palette().color(QPalette::WindowText),
             QColor(128, 128, 128));
    QTest::keyClicks(widget<QLineEdit>(login, "edtSenha"), QStringLiteral("abc"));
    QCOMPARE(widget<QLineEdit>(login, "edtSenha")->displayText(), QStringLiteral("***"));
    // The focus moves between the two boxes only.
    QCOMPARE(QApplication::focusWidget(), widget<QLineEdit>(login, "edtUsuario"));
    QTest::keyClick(widget<QLineEdit>(login, "edtUsuario"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), widget<QLineEdit>(login, "edtSenha"));
    QTest::keyClick(widget<QLineEdit>(login, "edtSenha"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), widget<QLineEdit>(login, "edtUsuario"));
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
    if (engine == Engine::PostgreSQL)
        r.db.conn().execute(QStringLiteral("GRANT SELECT ON shell_probe TO PUBLIC"));
    const QString copy = r.cfg.filePath(QStringLiteral("São João/cap.db"));
    if (engine == Engine::SQLite) {
        // Write-ahead logging keeps recent changes beside the file until a checkpoint.
        r.db.conn().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QVERIFY(QDir(r.cfg.path()).mkdir(QStringLiteral("São João")));
        QVERIFY(QFile::copy(r.db.target(), copy));
    }
    r.expectBadLogin();
    confirm(r.login, User, QStringLiteral("errada"));
    QCOMPARE(connected(), engine == Engine::SQLite);

    r.cfg.write(
        QByteArray(contents).replace("%1", r.db.target().toUtf8()).replace("%2", copy.toUtf8()));
    if (opens)
        r.expectDefaultChange();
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
        QCOMPARE(DMCap->CnxPrincipal().engine(), engine);
        QCOMPARE(
            DMCap->CnxPrincipal().selectValue(QStringLiteral("SELECT count(*) FROM shell_probe")),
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
    r.expectDefaultChange();
    confirm(r.login, User, Password);
    VERIFY_SCRIPT(r.s);
    QVERIFY(r.accepted());
    QCOMPARE(LeituraCmc7::atual().prefixo, QStringLiteral("#"));
    QCOMPARE(LeituraCmc7::atual().valorMaximo, Money::fromCents(50000));
    LeituraCmc7::defineAtual({});
}

void TestLogin::refused_data() {
    // A PostgreSQL server checks the user's role first: an unknown database, or one without
    // the schema (and so without the roles), reads as a refused login.
    addEngineRows({"config.ini missing", "config.ini a folder", "database without the schema"},
                  {"missing file", "not a database", "folder"}, {"unknown database", "no server"});
}

// The login waits, even for the right pair: the connection is tried before the pair is checked
// (on PostgreSQL the pair is the connection's).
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
    const bool noRole = engine == Engine::PostgreSQL &&
                        (kind == "unknown database" || kind == "database without the schema");
    if (noRole) {
        r.expectBadLogin();
        icon = Icon::Information;
    } else if (kind.startsWith("config.ini")) {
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
    QVERIFY(DMCap && !DMCap->CnxPrincipal().isOpen());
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
    // On PostgreSQL the upgrade makes the users' roles: until then no one logs in.
    if (engine == Engine::PostgreSQL)
        r.expectBadLogin();
    else
        r.s.box(QStringLiteral("BD - Atenção"),
                QStringLiteral("Erro ao tentar conectar ao banco de dados.") + why);
    confirm(r.login, User, Password);
    VERIFY_SCRIPT(r.s);
    QVERIFY(r.waiting());
    QVERIFY(!DMCap->CnxPrincipal().isOpen());

    Schema::atualiza(r.db.conn());
    r.expectDefaultChange();
    QTest::mouseClick(widget<QToolButton>(r.login, "btnOk"), Qt::LeftButton);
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
    // A server knows no role of a database it does not have: a refused login.
    if (engine == Engine::PostgreSQL)
        r.expectBadLogin();
    else
        r.s.box(QStringLiteral("BD - Atenção"),
                QStringLiteral("Erro ao tentar conectar ao banco de dados.") + openError(wrong));
    confirm(r.login, User, Password);
    VERIFY_SCRIPT(r.s);
    QVERIFY(r.waiting());
    r.cfg.writeCaminho(r.db.target());
    r.expectDefaultChange();
    QTest::mouseClick(widget<QToolButton>(r.login, "btnOk"), Qt::LeftButton);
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
            r.expectDefaultChange();
        confirm(r.login, User, password);
        VERIFY_SCRIPT(r.s);
        // A PostgreSQL server refuses the wrong password before the connection is made.
        if (engine == Engine::PostgreSQL && password != Password) {
            QVERIFY(!connected());
            continue;
        }
        QVERIFY(connected());
        if (!holder)
            holder = DMCap;
        QCOMPARE(DMCap, holder);
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 DMCap->CnxPrincipal().selectValue("SELECT 1 FROM sessao"));
        DMCap->CnxPrincipal().execute(QStringLiteral("CREATE TEMPORARY TABLE sessao (id INTEGER)"));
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
        {"locked user, right pair", "locked", User, Password, false},
        {"second account, its own pair", "maria", "maria", "segredo-maria", true},
        {"an operator, its own pair", "operator", "maria", "segredo-maria", true},
        {"second account, the other's password", "maria", "maria", Password, false},
        {"first account, the second's password", "maria", User, "segredo-maria", false},
    };
    for (Engine e : TestDb::engines())
        for (const auto& [name, setup, user, password, in] : cases)
            // A PostgreSQL server checks the password itself and locks no one.
            if (e == Engine::SQLite || QLatin1String(setup) != QLatin1String("locked"))
                QTest::newRow(qPrintable(rowName(e, QLatin1String(name))))
                    << e << QString(setup) << user << password << in;
}

// A wrong pair leaves the login as it was, and an unknown, inactive or locked user reads the
// same as a wrong password and takes as long: on SQLite one check of a password each (the
// connection is opened whatever was typed); a PostgreSQL server refuses the connection itself,
// the same way for all.
void TestLogin::credentials() {
    QFETCH(Engine, engine);
    QFETCH(QString, setup);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, in);
    Run r(engine);
    if (setup == "inactive")
        r.db.conn().execute(QStringLiteral("update usuario set ind_ativo = ?"), {false});
    else if (setup == "locked")
        r.db.conn().execute(QStringLiteral("update usuario set num_falhas = 5, dat_bloqueio = ?"),
                            {QDateTime::currentDateTime().addDays(1)});
    else if (setup == "maria" || setup == "operator")
        QVERIFY(Acesso::defineAdministrador(r.db.conn(), QStringLiteral("maria"),
                                            QStringLiteral("segredo-maria")));
    // What the start reads (the schema's check, the files to settle) an operator's role reads.
    if (setup == "operator")
        r.db.conn().execute(QStringLiteral("update usuario set idt_papel = ? where nom_login = ?"),
                            {QStringLiteral("operador"), QStringLiteral("maria")});
    if (!in)
        r.expectBadLogin();
    else if (user == User)
        r.expectDefaultChange();
    widget<QLineEdit>(r.login, "edtSenha")->setFocus();
    const int checks = Senha::conferencias();
    confirm(r.login, user, password);
    VERIFY_SCRIPT(r.s);
    const bool sqlite = engine == Engine::SQLite;
    QCOMPARE(connected(), in || sqlite);
    if (in) {
        QVERIFY(r.accepted());
        return;
    }
    // Every refusal, whatever the reason, costs one password check: the time tells nothing.
    QCOMPARE(Senha::conferencias() - checks, sqlite ? 1 : 0);
    QCOMPARE(r.s.seen().last().icon, Icon::Information);
    QVERIFY(r.waiting());
    QCOMPARE(widget<QLineEdit>(r.login, "edtUsuario")->text(), user);
    QCOMPARE(widget<QLineEdit>(r.login, "edtSenha")->text(), password);
    QCOMPARE(r.login.focusWidget(), widget<QLineEdit>(r.login, "edtSenha"));
}

void TestLogin::lockout_data() {
    QTest::addColumn<Engine>("engine");
    // w: a wrong password, refused; W: one that locks the user; r: the right one, let in;
    // R: the right one, refused for the lock (all refusals read alike); restart: a new program with
    // a new connection; "age x": the time in column x moved 16 minutes back; inactive: the user
    // deactivated.
    QTest::addColumn<QStringList>("steps");
    const QList<std::pair<const char*, const char*>> cases{
        {"four wrong, the right one clears them", "w w w w r w w w w W"},
        {"the fifth within the window locks, across a restart", "w w w w W restart R"},
        {"a window over starts a new one", "w w w w age:dat_primeira_falha w w w w W"},
        {"the lock over", "w w w w W age:dat_bloqueio r"},
        {"an inactive user is never locked", "inactive w w w w w w"},
    };
    // The lock counts the attempts the program checks; a PostgreSQL server checks passwords
    // before any statement runs, so there it is the server's (auth_delay, the network).
    for (const auto& [name, steps] : cases)
        QTest::newRow(qPrintable(rowName(Engine::SQLite, QLatin1String(name))))
            << Engine::SQLite << QString::fromLatin1(steps).split(QLatin1Char(' '));
}

// Wrong passwords are counted in the database, so the count and the lock outlive the program.
// Every attempt leaves one entry in the audit trail.
void TestLogin::lockout() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, steps);
    Run r(engine);
    r.db.conn().execute(QStringLiteral("update usuario set dsc_senha = ?"),
                        {Senha::hash(NewPassword)});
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
        if (step != "r")
            r.expectBadLogin();
        r.login.show();
        confirm(r.login, User,
                step.compare("r", Qt::CaseInsensitive) ? QStringLiteral("x") : NewPassword);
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
    QTest::addColumn<bool>("mustChange"); // set by the administrator; else the default password
    // Typed in the new-password dialog ("" cancels it), each with the warning it gets.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("warned");
    QTest::addColumn<bool>("in");
    const QString tooShort =
        QStringLiteral("A senha deve ter pelo menos 10 caracteres. Escolha outra.");
    const QList<std::tuple<const char*, bool, QStringList, QStringList, bool>> cases{
        {"default changed", false, {"nova-senha-1"}, {""}, true},
        {"default change cancelled: no way in", false, {""}, {""}, false},
        {"the rules refuse, then accept",
         false,
         {Password, "1234567890", "nova-senha-1"},
         {tooShort,
          "A senha não pode ser uma das senhas comuns, fáceis de adivinhar. Escolha outra.", ""},
         true},
        {"must change, changed", true, {"nova-senha-1"}, {""}, true},
        {"must change, too short, cancelled", true, {"segredo", ""}, {tooShort, ""}, false},
    };
    for (Engine e : TestDb::engines())
        for (const auto& [name, mustChange, typed, warned, in] : cases)
            QTest::newRow(qPrintable(rowName(e, QLatin1String(name))))
                << e << mustChange << typed << warned << in;
}

// The password is stored only as its hash; a changed one is the one that lets in afterwards.
// Until it is changed, the right pair does not let in.
void TestLogin::passwordChange() {
    QFETCH(Engine, engine);
    QFETCH(bool, mustChange);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, warned);
    QFETCH(bool, in);
    Run r(engine);
    if (mustChange)
        r.db.conn().execute(QStringLiteral("update usuario set ind_troca_senha = ?"), {true});
    const QString prompt = mustChange ? MustChange : DefaultChange;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        r.s.newPassword(prompt, typed[i]);
        if (!warned[i].isEmpty())
            r.s.dlg(Kind::Warning, warned[i], Button::Ok);
    }
    confirm(r.login, User, Password);
    VERIFY_SCRIPT(r.s);
    QCOMPARE(r.accepted(), in);
    QCOMPARE(r.waiting(), !in);
    const QString now = in ? typed.last() : Password;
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
             in ? 1 : 0);
    QCOMPARE(
        r.db.conn().selectValue(QStringLiteral("select ind_troca_senha from usuario")).toBool(),
        mustChange && !in);

    // Once more with what should now be the password: in without any question once changed,
    // else the change asked for again.
    delete DMCap;
    if (!in)
        r.s.newPassword(prompt, QString());
    r.login.show();
    confirm(r.login, User, now);
    VERIFY_SCRIPT(r.s);
    QCOMPARE(r.accepted(), in);
}

void TestLogin::parallelGuesses_data() {
    // The program counts attempts where it checks passwords: on SQLite.
    QTest::addColumn<Engine>("engine");
    QTest::newRow("sqlite") << Engine::SQLite;
}

// Many desks guessing one user's password at once, each with its connection: the attempt is
// counted before the password is checked, so no more than five are checked in the window, and
// then even the right password is refused.
void TestLogin::parallelGuesses() {
    QFETCH(Engine, engine);
    TestDb db(engine);
    const QString target = db.target();
    const int before = Acesso::senhasConferidas();
    constexpr int Desks = 12;
    QSemaphore ready;
    QSemaphore go;
    std::atomic<int> in{0};
    std::atomic<int> errors{0};
    std::vector<std::thread> desks;
    for (int i = 0; i < Desks; ++i)
        desks.emplace_back([&, i] {
            try {
                Connection c(QStringLiteral("mesa%1").arg(i));
                c.setConnectionString(target);
                // Twelve checks at once on a loaded machine: the writes wait their turn.
                c.setBusyTimeout(60000);
                c.open();
                ready.release();
                go.acquire();
                const auto e = Acesso::entra(c, User, QStringLiteral("palpite-%1").arg(i));
                in += e.resultado == Acesso::Resultado::Entrou;
            } catch (...) {
                ++errors;
                ready.release();
            }
        });
    ready.acquire(Desks);
    go.release(Desks);
    for (std::thread& t : desks)
        t.join();
    QCOMPARE(errors.load(), 0);
    QCOMPARE(in.load(), 0);
    QCOMPARE(Acesso::senhasConferidas() - before, Acesso::MaxFalhas);
    QCOMPARE(Acesso::entra(db.conn(), User, Password).resultado, Acesso::Resultado::Recusado);
    QCOMPARE(Acesso::senhasConferidas() - before, Acesso::MaxFalhas);
    QCOMPARE(db.conn()
                 .selectValue(QStringLiteral("select count(*) from auditoria where idt_acao in "
                                             "('senha_errada', 'bloqueio')"))
                 .toInt(),
             Acesso::MaxFalhas);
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
        r.expectDefaultChange();
    QTest::keyClicks(widget<QLineEdit>(r.login, "edtUsuario"), User);
    QTest::keyClicks(widget<QLineEdit>(r.login, "edtSenha"), password);
    QLineEdit* box = action.startsWith("user") ? widget<QLineEdit>(r.login, "edtUsuario")
                                               : widget<QLineEdit>(r.login, "edtSenha");
    if (action.endsWith("Return"))
        QTest::keyClick(box, Qt::Key_Return);
    else if (action.endsWith("Enter"))
        QTest::keyClick(box, Qt::Key_Enter);
    else if (action.endsWith("Escape"))
        QTest::keyClick(box, Qt::Key_Escape);
    else if (action == "Sair")
        QTest::mouseClick(widget<QToolButton>(r.login, "btnSair"), Qt::LeftButton);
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
