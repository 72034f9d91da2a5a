/*
 * Builds the main menu: a painted banner over a grid of buttons, one per working screen plus help
 * and exit. Screens plug in through a table of factories indexed by the Screen enum; the first
 * request for a screen calls its factory and keeps the dialog for later requests, until
 * destroyScreens deletes them. A button is enabled only when its screen has a factory and the
 * session allows the screen's permission, rechecked whenever factories change. The buttons' key
 * presses pass through the window, so Esc closes and Enter clicks the focused button, and each
 * close asks for confirmation.
 */
#include "shell/UPrincipal.h"

#include "core/Sessao.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/Help.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <array>
#include <optional>

// Set by the constructor and cleared by the destructor; the static factory setters use it to
// refresh the buttons of a menu that already exists.
TfrmPrincipal* frmPrincipal = nullptr;

namespace {
// A screen's factory and its one instance, which lives for the rest of the run.
struct ScreenSlot {
    ScreenFactory factory;
    // QPointer reads null once the dialog is deleted, so screen() then makes a new one from the
    // factory instead of returning a dangling pointer.
    QPointer<QDialog> instance;
};
// Indexed by the enum's value, so ScreenCount must equal the number of Screen enumerators, which
// is 12 from Associado to Resumo.
std::array<ScreenSlot, ScreenCount> g_screens;

ScreenSlot& slotOf(Screen s) {
    return g_screens[static_cast<size_t>(s)];
}

// What the role must allow for a screen's button to be enabled; nothing for the screens every
// role uses.
std::optional<Permissao> permissaoDe(Screen s) {
    // Both file-generation screens need the same permission; any screen not listed is enabled for
    // every role once it has a factory.
    switch (s) {
    case Screen::GeraArqDepositoCustodia:
    case Screen::GeraArqPagFuncionario:
        return Permissao::GerarArquivos;
    case Screen::Auditoria:
        return Permissao::LerAuditoria;
    case Screen::Usuario:
        return Permissao::AdministrarUsuarios;
    default:
        return std::nullopt;
    }
}

constexpr int ButtonWidth = 280;
constexpr int ButtonHeight = 46;
constexpr int Margin = 20;
constexpr int ColumnGap = 16;
// Two button columns, the gap and both side margins: 2 × 280 + 16 + 2 × 20 = 616 pixels.
constexpr int BannerWidth = 2 * ButtonWidth + ColumnGap + 2 * Margin;
constexpr int BannerHeight = 110;

// The largest font of `pixels` or less in which `text` fits `width`.
QFont fitted(QFont font, int pixels, const QString& text, int width) {
    // Shrinks one pixel at a time; the smallest size it sets is 9, kept even if the text still
    // does not fit, and a start of 8 or less leaves the size untouched.
    for (; pixels > 8; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

// The banner: a cheque with its CMC-7 band beside the program's name.
QPixmap makeBanner() {
    QPixmap pm(BannerWidth, BannerHeight);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF cheque(22, 14, 170, 82);
    QLinearGradient paper(cheque.topLeft(), cheque.bottomRight());
    paper.setColorAt(0, QColor(0xE6, 0xF2, 0xE6));
    paper.setColorAt(1, QColor(0xC8, 0xE0, 0xC8));
    p.setPen(QPen(QColor(0x4A, 0x7A, 0x4A), 1.5));
    p.setBrush(paper);
    p.drawRoundedRect(cheque, 6, 6);
    p.setPen(QPen(QColor(0x6E, 0x94, 0x6E), 1));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(cheque.left() + 12, cheque.top() + 22 + i * 14),
                   QPointF(cheque.right() - (i == 0 ? 60 : 12), cheque.top() + 22 + i * 14));
    p.setPen(QPen(QColor(0x4A, 0x7A, 0x4A), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(cheque.right() - 52, cheque.top() + 12, 40, 16));
    // The magnetic line: thin bars of varying height, in groups.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x30, 0x20));
    double x = cheque.left() + 12;
    for (int i = 0; i < 30; ++i) {
        // Heights cycle 5, 7, 9, 6, 8 pixels, since i * 7 % 5 for i = 0 to 4 gives 0, 2, 4, 1, 3.
        const double h = 5 + (i * 7 % 5);
        p.drawRect(QRectF(x, cheque.bottom() - 10 - h, 2.2, h));
        // The gap widens from 4.6 to 8 after bars 7, 15 and 23, splitting the 30 bars into groups
        // of 8, 8, 8 and 6.
        x += (i % 8 == 7) ? 8 : 4.6;
    }

    // The text column starts right of the cheque, which ends at x 192, and is 616 − 216 − 20 = 380
    // pixels wide.
    const QRectF text(216, 18, BannerWidth - 216 - Margin, 44);
    const QString name = QStringLiteral("Captura de Cheques");
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    p.setFont(fitted(title, 30, name, int(text.width())));
    p.setPen(QColor(0x2E, 0x5E, 0x2E));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
    const QString tagline = QStringLiteral("Depósito, custódia e pagamento de salários");
    p.setFont(fitted(QFont(QStringLiteral("DejaVu Sans")), 14, tagline, int(text.width())));
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.drawText(QRectF(text.left(), 62, text.width(), 24), Qt::AlignLeft | Qt::AlignVCenter,
               tagline);
    p.setPen(QPen(QColor(0x9C, 0xC4, 0x9C), 2));
    p.drawLine(QPointF(text.left(), 90), QPointF(text.right(), 90));
    return pm;
}
} // namespace

// Only a title bar and a close button, with no minimize or maximize; on Windows the frame is also
// fixed-size.
TfrmPrincipal::TfrmPrincipal(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmPrincipal"));
    // Who is working, and as what, for whoever comes to the desk.
    const Sessao::Usuario& usuario = Sessao::atual();
    QString titulo = Dialogs::applicationTitle() + QStringLiteral(" 1.2");
    // A session code of 0 leaves just the program's name and version; otherwise the title adds the
    // user as name (login), or the login alone when the name is empty, and the role's text.
    if (usuario.codigo != 0)
        titulo += QStringLiteral(" — %1, %2")
                      .arg(usuario.nome.isEmpty()
                               ? usuario.login
                               : QStringLiteral("%1 (%2)").arg(usuario.nome, usuario.login),
                           Sessao::textoPapel(usuario.papel));
    setWindowTitle(titulo);
    // An accepted close deletes the window, whose destructor clears frmPrincipal; runProgram never
    // deletes it itself.
    setAttribute(Qt::WA_DeleteOnClose);
    frmPrincipal = this;

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));

    lblLogo = new QLabel(central);
    lblLogo->setObjectName(QStringLiteral("lblLogo"));
    lblLogo->setPixmap(makeBanner());
    lblLogo->setAlignment(Qt::AlignCenter);
    lblLogo->setAutoFillBackground(true);
    QPalette white = lblLogo->palette();
    white.setColor(QPalette::Window, Qt::white);
    lblLogo->setPalette(white);

    // Every button gets the same bold 14-pixel font and minimum size, takes focus by Tab or click,
    // and sends its key presses through this window's eventFilter; its click runs the handler
    // through guard.
    auto make = [&](const char* name, const QString& caption, auto handler) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(QLatin1String(name));
        QFont f = b->font();
        f.setBold(true);
        f.setPixelSize(14);
        b->setFont(f);
        b->setMinimumSize(ButtonWidth, ButtonHeight);
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, guard(this, handler));
        return b;
    };
    btnAssociado = make("btnAssociado", QStringLiteral("Cadastro de associado"),
                        &TfrmPrincipal::abreAssociado);
    btnDepartamento = make("btnDepartamento", QStringLiteral("Cadastro de departamento"),
                           &TfrmPrincipal::abreDepartamento);
    btnFuncionario = make("btnFuncionario", QStringLiteral("Cadastro de funcionário"),
                          &TfrmPrincipal::abreFuncionario);
    btnFeriado =
        make("btnFeriado", QStringLiteral("Cadastro de feriado"), &TfrmPrincipal::abreFeriado);
    btnCaptura =
        make("btnCaptura", QStringLiteral("Captura de cheque"), &TfrmPrincipal::abreCaptura);
    btnDepositoCustodia =
        make("btnDepositoCustodia", QStringLiteral("Gerar arquivo depósito/custódia"),
             &TfrmPrincipal::abreDepositoCustodia);
    btnDevolucao =
        make("btnDevolucao", QStringLiteral("Devolução cheque"), &TfrmPrincipal::abreDevolucao);
    btnPagamento = make("btnPagamento", QStringLiteral("Gerar arquivo pagamento salário"),
                        &TfrmPrincipal::abrePagamento);
    btnRelatorios =
        make("btnRelatorios", QStringLiteral("Relatórios"), &TfrmPrincipal::abreRelatorios);
    btnSair = make("btnSair", QStringLiteral("Sair do sistema"), &TfrmPrincipal::sairDoSistema);
    btnAuditoria = make("btnAuditoria", QStringLiteral("Auditoria"), &TfrmPrincipal::abreAuditoria);
    btnUsuarios = make("btnUsuarios", QStringLiteral("Usuários"), &TfrmPrincipal::abreUsuarios);
    btnResumo = make("btnResumo", QStringLiteral("Resumo do dia"), &TfrmPrincipal::abreResumo);
    btnAjuda = make("btnAjuda", QStringLiteral("Ajuda"), &TfrmPrincipal::abreAjuda);
    btnAjuda->setToolTip(QStringLiteral("O manual do operador (F1 em qualquer tela abre a página "
                                        "dela)"));
    Help::setPage(this, QStringLiteral("menu"));

    const QList<QPushButton*> left{btnAssociado, btnDepartamento, btnFuncionario, btnFeriado,
                                   btnCaptura};
    const QList<QPushButton*> right{btnDepositoCustodia, btnDevolucao, btnPagamento, btnRelatorios,
                                    btnSair};
    auto* grid = new QGridLayout;
    grid->setContentsMargins(Margin, 16, Margin, Margin);
    grid->setHorizontalSpacing(ColumnGap);
    grid->setVerticalSpacing(10);
    for (int row = 0; row < 5; ++row) {
        grid->addWidget(left[row], row, 0);
        grid->addWidget(right[row], row, 1);
    }
    grid->addWidget(btnAuditoria, 5, 0);
    grid->addWidget(btnUsuarios, 5, 1);
    grid->addWidget(btnResumo, 6, 0);
    grid->addWidget(btnAjuda, 6, 1);
    // Tab goes down the left column, then the right one, then across the two extra rows, not
    // across each row as the grid shows them.
    QWidget* previous = nullptr;
    for (QPushButton* b :
         left + right + QList<QPushButton*>{btnAuditoria, btnUsuarios, btnResumo, btnAjuda}) {
        if (previous)
            setTabOrder(previous, b);
        previous = b;
    }

    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(lblLogo);
    outer->addLayout(grid);
    setCentralWidget(central);

    // The buttons take the state of the factories registered so far; later registrations update
    // them through frmPrincipal.
    updateButtons();
    btnAssociado->setFocus();

    // Fixed at the layout's preferred size, then centred in the primary screen's available area;
    // without a primary screen the position is left to the system.
    setFixedSize(sizeHint());
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

TfrmPrincipal::~TfrmPrincipal() {
    if (frmPrincipal == this)
        frmPrincipal = nullptr;
}

QPushButton* TfrmPrincipal::buttonFor(Screen s) const {
    switch (s) {
    case Screen::Associado:
        return btnAssociado;
    case Screen::Departamento:
        return btnDepartamento;
    case Screen::Funcionario:
        return btnFuncionario;
    case Screen::Feriado:
        return btnFeriado;
    case Screen::CapturaCheque:
        return btnCaptura;
    case Screen::GeraArqDepositoCustodia:
        return btnDepositoCustodia;
    case Screen::DevolucaoCheque:
        return btnDevolucao;
    case Screen::GeraArqPagFuncionario:
        return btnPagamento;
    case Screen::Relatorio:
        return btnRelatorios;
    case Screen::Auditoria:
        return btnAuditoria;
    case Screen::Usuario:
        return btnUsuarios;
    case Screen::Resumo:
        return btnResumo;
    }
    return nullptr;
}

void TfrmPrincipal::setScreenFactory(Screen s, ScreenFactory factory) {
    // Applies to the live menu at once, or at the menu's construction otherwise; an instance
    // already made is kept, so a new factory does not replace it.
    slotOf(s).factory = std::move(factory);
    if (frmPrincipal)
        frmPrincipal->updateButtons();
}

bool TfrmPrincipal::hasScreenFactory(Screen s) {
    return bool(slotOf(s).factory);
}

void TfrmPrincipal::destroyScreens() {
    // Slots never opened, or whose dialog is already gone, hold null, and deleting null does
    // nothing; the factories stay registered.
    for (ScreenSlot& slot : g_screens)
        delete slot.instance;
}

void TfrmPrincipal::clearScreenFactories() {
    // Instances already made stay in their slots, and screen() still returns them, since it calls
    // a factory only when there is no instance.
    for (ScreenSlot& slot : g_screens)
        slot.factory = nullptr;
    if (frmPrincipal)
        frmPrincipal->updateButtons();
}

void TfrmPrincipal::updateButtons() {
    // For Auditoria with a factory the button is enabled only if Sessao::permite(LerAuditoria)
    // holds; for Associado, with no permission, a factory is enough.
    for (int i = 0; i < ScreenCount; ++i) {
        const std::optional<Permissao> p = permissaoDe(Screen(i));
        buttonFor(Screen(i))->setEnabled(hasScreenFactory(Screen(i)) &&
                                         (!p || Sessao::permite(*p)));
    }
}

QDialog* TfrmPrincipal::screen(Screen s) {
    ScreenSlot& slot = slotOf(s);
    // One dialog per run: later calls return the same one, with whatever state it kept, until it
    // is deleted and the QPointer reads null.
    if (slot.factory && !slot.instance)
        slot.instance = slot.factory();
    return slot.instance;
}

void TfrmPrincipal::openScreen(Screen s) {
    if (QDialog* d = screen(s))
        d->exec();
}

void TfrmPrincipal::abreAssociado() {
    openScreen(Screen::Associado);
}
void TfrmPrincipal::abreDepartamento() {
    openScreen(Screen::Departamento);
}
void TfrmPrincipal::abreFuncionario() {
    openScreen(Screen::Funcionario);
}
void TfrmPrincipal::abreFeriado() {
    openScreen(Screen::Feriado);
}
void TfrmPrincipal::abreCaptura() {
    openScreen(Screen::CapturaCheque);
}
void TfrmPrincipal::abreDepositoCustodia() {
    openScreen(Screen::GeraArqDepositoCustodia);
}
void TfrmPrincipal::abreDevolucao() {
    openScreen(Screen::DevolucaoCheque);
}
void TfrmPrincipal::abrePagamento() {
    openScreen(Screen::GeraArqPagFuncionario);
}
void TfrmPrincipal::abreRelatorios() {
    openScreen(Screen::Relatorio);
}

void TfrmPrincipal::abreAuditoria() {
    openScreen(Screen::Auditoria);
}
void TfrmPrincipal::abreUsuarios() {
    openScreen(Screen::Usuario);
}

void TfrmPrincipal::abreResumo() {
    openScreen(Screen::Resumo);
}

void TfrmPrincipal::abreAjuda() {
    Help::open(Help::indexPage(), this);
}

void TfrmPrincipal::sairDoSistema() {
    close();
}

// The window sees the keys before its buttons: Esc leaves; Enter presses the focused button,
// as Space does by itself.
bool TfrmPrincipal::eventFilter(QObject* watched, QEvent* event) {
    // Only the buttons install this filter, so watched is a button here; returning true keeps the
    // key from the button itself.
    if (event->type() == QEvent::KeyPress &&
        FormKeyDown(qobject_cast<QPushButton*>(watched), static_cast<QKeyEvent*>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TfrmPrincipal::keyPressEvent(QKeyEvent* event) {
    // Keys the window gets itself are checked with no target button, so only Esc acts here; the
    // rest go to the base class.
    if (!FormKeyDown(nullptr, event))
        QMainWindow::keyPressEvent(event);
}

bool TfrmPrincipal::FormKeyDown(QPushButton* focused, QKeyEvent* key) {
    // Esc is consumed whatever the modifiers, even if the confirmation then keeps the window open.
    if (key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    // The keypad's Enter carries KeypadModifier, which is masked off; with Shift, Ctrl or Alt
    // held, Enter is not taken.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (focused && focused->isEnabled()) {
            focused->click();
            return true;
        }
    }
    return false;
}

void TfrmPrincipal::closeEvent(QCloseEvent* event) {
    FormClose(event);
}

void TfrmPrincipal::FormClose(QCloseEvent* event) {
    // Any answer but Ok keeps the window open.
    const Dialogs::Button answer =
        Dialogs::messageDlg(QStringLiteral("Deseja sair do sistema?"), Dialogs::Kind::Confirmation,
                            {Dialogs::Button::Ok, Dialogs::Button::Cancel});
    if (answer == Dialogs::Button::Ok)
        event->accept();
    else
        event->ignore();
}
