/*
 * Builds the users screen: a grid bound to TdtmUsuario's list, boxes for login, name and role, and
 * a row of buttons whose clicks are wired through guard. The data module is created on the first
 * show. After that, every change goes to it and is followed by reabre, which reopens the list on
 * the affected code and lets mostraAtual refill the boxes and set which buttons are enabled.
 * m_novo marks a user being typed after "Novo". Any move in the list or any reopen clears it, so
 * Salvar either includes the new user or alters the current one.
 */
#include "accounts/ufrmUsuario.h"

#include "accounts/udtmUsuario.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Guarded.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

// usuario's widths.
constexpr int TamanhoLogin = 30;
constexpr int TamanhoNome = 80;

const auto Titulo = QStringLiteral("Usuários");

} // namespace

TfrmUsuario::TfrmUsuario(Connection* cnx, QWidget* parent)
    : ScreenFrame(QStringLiteral(" Cadastro de Usuários"), parent), m_cnx(cnx) {
    setObjectName(QStringLiteral("frmUsuario"));
    setHelpPage(QStringLiteral("usuarios"));

    grdUsuario = new DbGrid(this);
    grdUsuario->setObjectName(QStringLiteral("grdUsuario"));
    grdUsuario->setMinimumSize(720, 240);
    grdUsuario->onDrawColumnCell = &DbGrid::paintCurrentRow;
    body()->addWidget(grdUsuario);

    auto* campos = new QGridLayout;
    // Each call appends one row to the grid layout: the label, right-aligned in column 0, and the
    // widget, left-aligned in column 1. The layout's row count at that moment serves as the next
    // row. The label is made the widget's buddy.
    const auto caixa = [this, campos](const char* nome, const QString& rotulo, QWidget* w) {
        w->setObjectName(QLatin1String(nome));
        auto* l = new QLabel(rotulo, this);
        l->setBuddy(w);
        const int linha = campos->rowCount();
        campos->addWidget(l, linha, 0, Qt::AlignRight);
        campos->addWidget(w, linha, 1, Qt::AlignLeft);
    };
    edtLogin = new QLineEdit(this);
    edtLogin->setMaxLength(TamanhoLogin);
    edtLogin->setMinimumWidth(220);
    caixa("edtLogin", QStringLiteral("Login:"), edtLogin);
    edtNome = new QLineEdit(this);
    edtNome->setMaxLength(TamanhoNome);
    edtNome->setMinimumWidth(480);
    caixa("edtNome", QStringLiteral("Nome:"), edtNome);
    cbPapel = new QComboBox(this);
    // Each item carries the role's int as its data, so btnSalvarClick reads the role back by value
    // and mostraAtual finds it with findData, whatever the items' order.
    for (Papel p : {Papel::Operador, Papel::Supervisor, Papel::Administrador})
        cbPapel->addItem(Sessao::nomePapel(p), int(p));
    caixa("cbPapel", QStringLiteral("Papel:"), cbPapel);
    // The empty third column takes the spare width, which keeps the boxes against the labels.
    campos->setColumnStretch(2, 1);
    body()->addLayout(campos);

    auto* botoes = new QHBoxLayout;
    const auto botao = [this, botoes](const char* nome, const QString& texto,
                                      void (TfrmUsuario::*clique)()) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, guard(this, clique));
        botoes->addWidget(b);
        return b;
    };
    btnNovo = botao("btnNovo", QStringLiteral("Novo"), &TfrmUsuario::btnNovoClick);
    btnSalvar = botao("btnSalvar", QStringLiteral("Salvar"), &TfrmUsuario::btnSalvarClick);
    btnSenha = botao("btnSenha", QStringLiteral("Redefinir senha"), &TfrmUsuario::btnSenhaClick);
    btnAtivo = botao("btnAtivo", QStringLiteral("Desativar"), &TfrmUsuario::btnAtivoClick);
    btnDesbloquear =
        botao("btnDesbloquear", QStringLiteral("Desbloquear"), &TfrmUsuario::btnDesbloquearClick);
    botoes->addStretch(1);
    body()->addLayout(botoes);
}

// The data module and the grid's columns are set up only on the first show; later shows just
// reopen the list on the current code. Moving to another row of the list cancels a "Novo" in
// progress and refills the boxes from that row.
void TfrmUsuario::FormShow() {
    if (!dtmUsuario) {
        dtmUsuario = new TdtmUsuario(m_cnx, this);
        grdUsuario->setColumns({QStringLiteral("nom_login"), QStringLiteral("nom_usuario"),
                                QStringLiteral("nom_papel"), QStringLiteral("ind_ativo"),
                                QStringLiteral("dat_bloqueio")});
        grdUsuario->setDataSource(dtmUsuario->dtsUsuario());
        connect(dtmUsuario->dtsUsuario(), &DataSource::dataChange, this, [this] {
            m_novo = false;
            mostraAtual();
        });
    }
    reabre(codigoAtual());
}

// Gives 0 while there is no data module, or the list is closed or empty; the callers take 0 as "no
// user".
int TfrmUsuario::codigoAtual() const {
    const Dataset* q = dtmUsuario ? dtmUsuario->qryUsuario() : nullptr;
    return q && q->isOpen() && !q->isEmpty() ? q->asInteger(QStringLiteral("cod_usuario")) : 0;
}

// Closing and opening again re-reads the table, so a change just made shows. The row is looked up
// only for a nonzero code. m_novo is cleared here because after any reopen the boxes show a stored
// user.
void TfrmUsuario::reabre(int codigo) {
    Dataset* q = dtmUsuario->qryUsuario();
    q->close();
    q->open();
    if (codigo != 0)
        q->locate(QStringLiteral("cod_usuario"), codigo);
    grdUsuario->fitColumns();
    m_novo = false;
    mostraAtual();
}

void TfrmUsuario::mostraAtual() {
    const Dataset* q = dtmUsuario->qryUsuario();
    // While a new user is typed, algum is false: the boxes start blank with Operador chosen. Login
    // is editable only then, because altera takes no login.
    const bool algum = !m_novo && codigoAtual() != 0;
    edtLogin->setReadOnly(!m_novo);
    edtLogin->setText(algum ? q->asString(QStringLiteral("nom_login")) : QString());
    edtNome->setText(algum ? q->asString(QStringLiteral("nom_usuario")) : QString());
    const Papel papel =
        algum ? Sessao::papelDeTexto(q->asString(QStringLiteral("idt_papel"))) : Papel::Operador;
    cbPapel->setCurrentIndex(cbPapel->findData(int(papel)));
    const bool ativo = algum && q->asBoolean(QStringLiteral("ind_ativo"));
    // "Reativar" shows only for a stored inactive user; with no user the button says "Desativar"
    // but is disabled.
    btnAtivo->setText(!algum || ativo ? QStringLiteral("Desativar") : QStringLiteral("Reativar"));
    btnSalvar->setEnabled(m_novo || algum);
    btnSenha->setEnabled(algum);
    btnAtivo->setEnabled(algum);
    // dat_bloqueio is filled only while a lock lasts, so Desbloquear is offered only for a locked
    // user.
    btnDesbloquear->setEnabled(algum && !q->isNull(QStringLiteral("dat_bloqueio")));
}

void TfrmUsuario::btnNovoClick() {
    m_novo = true;
    mostraAtual();
    edtLogin->setFocus();
}

QString TfrmUsuario::pedeSenha(const QString& texto) {
    return Dialogs::newPassword(QStringLiteral("Troca de senha"), texto);
}

// Login and name are trimmed. When the user is not new, only name and role go to altera and the
// login box is ignored.
void TfrmUsuario::btnSalvarClick() {
    const QString login = edtLogin->text().trimmed();
    const QString nome = edtNome->text().trimmed();
    const Papel papel = Papel(cbPapel->currentData().toInt());
    if (!m_novo) {
        dtmUsuario->altera(codigoAtual(), nome, papel);
        reabre(codigoAtual());
        return;
    }
    const QString senha =
        pedeSenha(QStringLiteral("Escolha a senha inicial do usuário %1. Ele deverá trocá-la "
                                 "na primeira entrada.")
                      .arg(login));
    // An empty password means the dialog was cancelled; nothing is included.
    if (senha.isEmpty())
        return;
    // inclui gives the new user's code, so the reopened list stands on the user just created.
    reabre(dtmUsuario->inclui(login, nome, papel, senha));
}

void TfrmUsuario::btnSenhaClick() {
    const QString login = edtLogin->text();
    const QString senha = pedeSenha(QStringLiteral("Escolha a nova senha do usuário %1. Ele "
                                                   "deverá trocá-la na próxima entrada.")
                                        .arg(login));
    if (senha.isEmpty())
        return;
    dtmUsuario->redefineSenha(codigoAtual(), senha);
    reabre(codigoAtual());
    // The message comes after reabre, so the list already reflects the reset, lock lifted
    // included.
    Dialogs::messageBox(this,
                        QStringLiteral("Senha do usuário %1 redefinida. Ele deverá trocá-la na "
                                       "próxima entrada.")
                            .arg(login),
                        Titulo, Dialogs::Icon::Information);
}

void TfrmUsuario::btnAtivoClick() {
    // The code and flag are read before any call, since reabre moves the list.
    const int codigo = codigoAtual();
    const bool ativo = dtmUsuario->qryUsuario()->asBoolean(QStringLiteral("ind_ativo"));
    // Only deactivation asks for confirmation, with No as the default button; reactivation goes
    // straight on.
    if (ativo && Dialogs::messageDlg(QStringLiteral("Desativar o usuário %1? Ele não poderá mais "
                                                    "entrar no sistema.")
                                         .arg(edtLogin->text()),
                                     Dialogs::Kind::Confirmation,
                                     {Dialogs::Button::Yes, Dialogs::Button::No},
                                     Dialogs::Button::No) != Dialogs::Button::Yes)
        return;
    // The flag is inverted: an active user is deactivated, an inactive one reactivated.
    dtmUsuario->defineAtivo(codigo, !ativo);
    reabre(codigo);
}

void TfrmUsuario::btnDesbloquearClick() {
    const int codigo = codigoAtual();
    dtmUsuario->desbloqueia(codigo);
    reabre(codigo);
}
