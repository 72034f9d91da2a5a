#include "shell/ufrmLogin.h"

#include "core/Acesso.h"
#include "core/PoliticaSenha.h"
#include "core/Sessao.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/SilentAbort.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/ScreenCursor.h"
#include "shell/uDMCap.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const auto Title = QStringLiteral("DB - Atenção");
// The same for an unknown, inactive or locked user and a wrong password, so that nobody learns
// from it which accounts exist; the lock is told as a rule, never as this user's state.
const auto BadLoginText =
    QStringLiteral("Usuário/Senha inválido! Depois de %1 senhas erradas em %2 minutos o usuário "
                   "fica bloqueado por %2 minutos; o administrador do sistema pode desbloqueá-lo.")
        .arg(Acesso::MaxFalhas)
        .arg(Acesso::JanelaMinutos);
const auto NoDatabaseText =
    QStringLiteral("O config.ini não indica o banco de dados (chave CAMINHO da seção [DB]); sem "
                   "ele não há como conferir o usuário e a senha.");
const auto MustChangeText = QStringLiteral("A sua senha foi redefinida pelo administrador do "
                                           "sistema. Escolha uma nova senha para entrar.");
const auto DefaultPasswordText =
    QStringLiteral("O usuário %1 ainda usa a senha padrão de instalação, que qualquer um pode "
                   "conhecer. Escolha uma nova senha para entrar.");

// Flat single-line border, and '*' for every character of a password.
const auto EditStyle =
    QStringLiteral("QLineEdit { border: 1px solid #808080; background: white; padding: 2px;"
                   " lineedit-password-character: 42; }");

// Flat: no raised edge, a thin frame so that they still read as buttons.
const auto ButtonStyle = QStringLiteral(
    "QToolButton { border: 1px solid #a8a8ac; border-radius: 2px; background: #ececef;"
    " padding: 3px 8px; }"
    " QToolButton:hover { background: white; }"
    " QToolButton:pressed { background: #d4d4d8; }");

bool isEnter(const QKeyEvent* k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}
} // namespace

TfrmLogin::TfrmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Acesso ao sistema"));
    setModal(true);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 223, 227));
    setPalette(pal);
    setAutoFillBackground(true);

    lblTitulo = new QLabel(QStringLiteral("Identificação do Usuário  "), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTitulo->setAutoFillBackground(true);
    QPalette band = lblTitulo->palette();
    band.setColor(QPalette::Window, Qt::white);
    band.setColor(QPalette::WindowText, QColor(128, 128, 128));
    lblTitulo->setPalette(band);
    QFont bandFont = lblTitulo->font();
    bandFont.setPixelSize(16);
    bandFont.setBold(true);
    lblTitulo->setFont(bandFont);
    lblTitulo->setFixedHeight(40);

    auto makeEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setStyleSheet(EditStyle);
        e->setFixedWidth(160);
        e->installEventFilter(this);
        return e;
    };
    edtUsuario = makeEdit("edtUsuario");
    edtSenha = makeEdit("edtSenha");
    edtSenha->setEchoMode(QLineEdit::Password);

    auto makeButton = [this](const char* name, const QString& caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setAutoRaise(true);
        b->setStyleSheet(ButtonStyle);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(56);
        return b;
    };
    btnOk = makeButton("btnOk", QStringLiteral("OK"));
    btnSair = makeButton("btnSair", QStringLiteral("Sair"));
    connectGuarded(btnOk, &QToolButton::clicked, this, &TfrmLogin::btnOkClick);
    connectGuarded(btnSair, &QToolButton::clicked, this, &TfrmLogin::btnSairClick);

    auto* lblUsuario = new QLabel(QStringLiteral("Usuário:"), this);
    lblUsuario->setBuddy(edtUsuario);
    auto* lblSenha = new QLabel(QStringLiteral("Senha:"), this);
    lblSenha->setBuddy(edtSenha);

    auto* fields = new QGridLayout;
    fields->setContentsMargins(16, 14, 16, 16);
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(10);
    fields->addWidget(lblUsuario, 0, 0, Qt::AlignRight);
    fields->addWidget(edtUsuario, 0, 1);
    fields->addWidget(btnOk, 0, 2);
    fields->addWidget(lblSenha, 1, 0, Qt::AlignRight);
    fields->addWidget(edtSenha, 1, 1);
    fields->addWidget(btnSair, 1, 2);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(lblTitulo);
    outer->addLayout(fields);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(edtUsuario, edtSenha);
    edtUsuario->setFocus();
}

void TfrmLogin::btnOkClick() {
    done(QDialog::Accepted);
}

void TfrmLogin::btnSairClick() {
    done(QDialog::Rejected);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edtUsuario)
            return edtUsuarioKeyPress(key);
        if (watched == edtSenha)
            return edtSenhaKeyPress(key);
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmLogin::edtUsuarioKeyPress(QKeyEvent* key) {
    if (key->key() == Qt::Key_Escape) {
        terminateApplication();
        return true;
    }
    // Enter is the box's own: it must not reach the window as a confirmation.
    return isEnter(key);
}

bool TfrmLogin::edtSenhaKeyPress(QKeyEvent* key) {
    if (key->key() == Qt::Key_Escape) {
        terminateApplication();
        return true;
    }
    if (isEnter(key)) {
        guarded([this] { btnOkClick(); });
        return true;
    }
    return false;
}

// Ends the modal display with Cancel without the close handling: no connection, no message.
void TfrmLogin::terminateApplication() {
    QDialog::done(QDialog::Rejected);
}

void TfrmLogin::done(int result) {
    CloseAction action = CloseAction::Hide;
    FormClose(result, action);
    if (action == CloseAction::None) {
        setResult(0);
        return;
    }
    // Disposing of the window is its creator's business (the start-up sequence).
    QDialog::done(result);
}

void TfrmLogin::FormClose(int modalResult, CloseAction& action) {
    ScreenCursor::Busy busy;
    if (modalResult == QDialog::Accepted) {
        try {
            ConectaBanco(edtUsuario->text(), edtSenha->text());
        } catch (const SilentAbort&) {
            action = CloseAction::None;
            return;
        } catch (const DbError& e) {
            if (e.kind() != DbError::Kind::Credentials)
                throw;
            // The server refused the user or the password: told as any refused login.
            ScreenCursor::normal();
            Dialogs::messageBox(this, BadLoginText, Title, Dialogs::Icon::Information);
            action = CloseAction::None;
            return;
        }
        action = ValidaUsuario() ? CloseAction::Free : CloseAction::None;
    } else if (modalResult == QDialog::Rejected) {
        action = CloseAction::Free;
    }
}

// Checks the pair against the accounts; tells the operator why when it does not let them in.
// A password that must change is changed here, or the login waits.
bool TfrmLogin::ValidaUsuario() {
    Connection& c = DMCap->CnxPrincipal();
    const auto refuse = [this](const QString& text, Dialogs::Icon icon) {
        ScreenCursor::normal();
        Dialogs::messageBox(this, text, Title, icon);
        return false;
    };
    if (!c.isOpen())
        return refuse(NoDatabaseText, Dialogs::Icon::Warning);
    const QString user = edtUsuario->text();
    const Acesso::Entrada e = Acesso::entra(c, user, edtSenha->text());
    switch (e.resultado) {
    case Acesso::Resultado::Recusado:
    case Acesso::Resultado::Bloqueado:
        return refuse(BadLoginText, Dialogs::Icon::Information);
    case Acesso::Resultado::Entrou:
        break;
    }
    ScreenCursor::normal();
    // Nobody works with a password the administrator chose or the installation's one, which
    // anybody with the manual knows: it is changed here, or the login waits.
    if (e.trocaSenha || e.senhaPadrao) {
        if (!TrocaSenha(user, e.trocaSenha ? MustChangeText : DefaultPasswordText.arg(user)))
            return false;
    }
    Sessao::define(e.usuario);
    return true;
}

// Asks for the new password until one the password rules accept is given; false when
// cancelled.
bool TfrmLogin::TrocaSenha(const QString& user, const QString& text) {
    for (;;) {
        const QString nova = Dialogs::newPassword(QStringLiteral("Troca de senha"), text);
        if (nova.isEmpty())
            return false;
        const QString motivo = PoliticaSenha::motivoRecusa(nova, user);
        if (motivo.isEmpty()) {
            Acesso::trocaSenha(DMCap->CnxPrincipal(), user, nova);
            return true;
        }
        Dialogs::messageDlg(motivo + QStringLiteral(" Escolha outra."), Dialogs::Kind::Warning,
                            {Dialogs::Button::Ok});
    }
}
