/*
 * Implements the shared record screen. The constructor builds the edit area, the main grid and the
 * nine-button toolbar, connects each button through connectGuarded to its click handler, and
 * leaves every button disabled. FormShow creates the data module on the first showing, connects
 * the main source's stateChange to mainStateChange, reopens the queries, and then HabilitaBotoes
 * enables the buttons from the main query's state. Keys reach the buttons through screenShortcut,
 * which matches a key against the pairs makeButton stored in m_keys. Esc and closing the window
 * pass through mayDiscardChanges before typed changes are dropped.
 */
#include "platform/widgets/ufrmCadastro.h"

#include "platform/data/DbError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/ToolIcons.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The caption of every showAttention() box.
const QString Attention = QStringLiteral("Atenção");
} // namespace

TfrmCadastro::TfrmCadastro(Connection* cnx, const QString& title, QWidget* parent,
                           const QString& gridName, Arrangement arrangement)
    : ScreenFrame(title, parent), m_cnx(cnx) {
    m_editArea = new QWidget(this);
    m_editArea->setObjectName(QStringLiteral("pnlEdicao"));

    m_grid = new DbGrid(this);
    m_grid->setObjectName(gridName);
    m_grid->onDrawColumnCell = [this](DbGridCell& cell) { pintaCelulaLista(cell); };
    // The grid asks this before it leaves the current row; false, when a box holds a text the
    // record cannot take, keeps the row.
    m_grid->canLeaveRow = [this] { return boxesHoldValidText(); };

    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("pnlBotoes"));
    m_toolbarRow = new QHBoxLayout(m_toolbar);
    m_toolbarRow->setContentsMargins(0, 0, 0, 0);
    m_toolbarRow->setSpacing(2);
    // The keys are seen before the focused control, so each one is a key no box of a record
    // screen needs for itself: Insert and Ctrl+F, Ctrl+S and Ctrl+Delete (a text box's "delete
    // the word", of little use in a name) mean nothing else there. Moving takes Ctrl with
    // PageUp/PageDown: alone they turn a list's page and change a drop-down's choice, which the
    // operator must keep. Ctrl+Home/Ctrl+End already mean the first and last row in the list.
    // Esc cancels the record being edited (FormKeyDown), as the Cancel button does.
    using G = ToolIcons::Glyph;
    // Turns a key into its Ctrl+key sequence, used by the buttons below.
    const auto ctrl = [](Qt::Key k) { return QKeySequence(Qt::ControlModifier | k); };
    btnInserir = makeButton("btnInserir", QStringLiteral("Inserir"), int(G::Insert),
                            QKeySequence(Qt::Key_Insert));
    btnPesquisar =
        makeButton("btnPesquisar", QStringLiteral("Pesquisar"), int(G::Search), ctrl(Qt::Key_F));
    m_toolbarRow->addSpacing(12);
    // Esc is stored with Cancelar so that its hint shows it, but screenShortcut skips Cancelar:
    // Esc is left to FormKeyDown and reject, which ask before dropping changes.
    btnCancelar = makeButton("btnCancelar", QStringLiteral("Cancelar"), int(G::Cancel),
                             QKeySequence(Qt::Key_Escape));
    btnExcluir =
        makeButton("btnExcluir", QStringLiteral("Excluir"), int(G::Delete), ctrl(Qt::Key_Delete));
    btnSalvar = makeButton("btnSalvar", QStringLiteral("Salvar"), int(G::Save), ctrl(Qt::Key_S));
    m_toolbarRow->addSpacing(12);
    btnPrimeiro =
        makeButton("btnPrimeiro", QStringLiteral("Primeiro"), int(G::First), ctrl(Qt::Key_Home));
    btnAnterior =
        makeButton("btnAnterior", QStringLiteral("Anterior"), int(G::Prior), ctrl(Qt::Key_PageUp));
    btnProximo =
        makeButton("btnProximo", QStringLiteral("Próximo"), int(G::Next), ctrl(Qt::Key_PageDown));
    btnUltimo = makeButton("btnUltimo", QStringLiteral("Último"), int(G::Last), ctrl(Qt::Key_End));
    m_toolbarRow->addStretch(1);

    // With Custom, the three widgets are children of the screen but in no layout until the screen
    // places them.
    if (arrangement == Arrangement::Standard) {
        body()->addWidget(m_editArea);
        body()->addWidget(m_grid);
        body()->addWidget(m_toolbar);
    }

    connectGuarded(btnInserir, &QToolButton::clicked, this, &TfrmCadastro::btnInserirClick);
    connectGuarded(btnPesquisar, &QToolButton::clicked, this, &TfrmCadastro::btnPesquisarClick);
    connectGuarded(btnCancelar, &QToolButton::clicked, this, &TfrmCadastro::btnCancelarClick);
    connectGuarded(btnExcluir, &QToolButton::clicked, this, &TfrmCadastro::btnExcluirClick);
    connectGuarded(btnSalvar, &QToolButton::clicked, this, &TfrmCadastro::btnSalvarClick);
    connectGuarded(btnPrimeiro, &QToolButton::clicked, this, &TfrmCadastro::btnPrimeiroClick);
    connectGuarded(btnAnterior, &QToolButton::clicked, this, &TfrmCadastro::btnAnteriorClick);
    connectGuarded(btnProximo, &QToolButton::clicked, this, &TfrmCadastro::btnProximoClick);
    connectGuarded(btnUltimo, &QToolButton::clicked, this, &TfrmCadastro::btnUltimoClick);

    // Until the first showing nothing can be done.
    for (QToolButton* b : {btnInserir, btnPesquisar, btnCancelar, btnExcluir, btnSalvar,
                           btnPrimeiro, btnAnterior, btnProximo, btnUltimo})
        b->setEnabled(false);
}

QToolButton* TfrmCadastro::makeButton(const char* name, const QString& hint, int glyph,
                                      const QKeySequence& key) {
    // The hint carries the key as text: for example "Salvar" with Ctrl+S reads "Salvar (Ctrl+S)".
    QToolButton* b = ToolIcons::button(
        m_toolbar, name,
        QStringLiteral("%1 (%2)").arg(hint, key.toString(QKeySequence::PortableText)),
        ToolIcons::Glyph(glyph));
    // Reached with Tab; a click still leaves the focus in the box the operator was typing in.
    b->setFocusPolicy(Qt::TabFocus);
    m_toolbarRow->addWidget(b);
    // Kept in toolbar order; screenShortcut scans these pairs.
    m_keys.append({b, key});
    return b;
}

bool TfrmCadastro::screenShortcut(QKeyEvent* key) {
    // The keypad flag is dropped, so a keypad key matches as well: Ctrl+End typed on the keypad
    // becomes Ctrl+End and reaches btnUltimo.
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const auto& [button, keys] : std::as_const(m_keys)) {
        // The first pair whose sequence matches decides; Cancelar never takes its key here.
        if (keys != pressed || button == btnCancelar)
            continue;
        // An editable list other than the main one (the member's movement codes) inserts its
        // own rows with Insert.
        auto* focused = qobject_cast<DbGrid*>(keyReceiver());
        // Returning false lets the Insert reach that other grid, which inserts a row of its own.
        if (button == btnInserir && focused && focused != m_grid && focused->isEditable())
            return false;
        // A key whose button is off goes on to the box, as if it were not the toolbar's.
        if (!button->isEnabled())
            return false;
        // click() emits clicked, so the handler runs through the same guarded connection as a
        // mouse click.
        button->click();
        return true;
    }
    return false;
}

bool TfrmCadastro::FormKeyDown(QKeyEvent* key) {
    // Only a plain Esc while a record is inserted or edited is taken here. It returns true even
    // when the operator answers No, so the screen stays open. Any other Esc goes to ScreenFrame,
    // which closes the screen.
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && editingRecord()) {
        if (mayDiscardChanges())
            btnCancelarClick();
        return true;
    }
    return ScreenFrame::FormKeyDown(key);
}

bool TfrmCadastro::editingRecord() const {
    // Before the first showing there is no data module, and a closed query has no record, so
    // neither counts as editing.
    if (!hasDataModule() || !mainQuery()->isOpen())
        return false;
    // A record that holds changes counts as edited even outside the Edit and Insert states.
    return mainQuery()->isEditing() || mainQuery()->modified();
}

QString TfrmCadastro::discardQuestion() {
    return QStringLiteral("Descartar as alterações do registro?");
}

bool TfrmCadastro::mayDiscardChanges() {
    // An edit with no typed change is dropped without asking.
    if (!editingRecord() || !mainQuery()->modified())
        return true;
    using Dialogs::Button;
    // No is the default, so Enter on the question keeps the changes.
    return Dialogs::messageDlg(discardQuestion(), Dialogs::Kind::Confirmation,
                               {Button::Yes, Button::No}, Button::No) == Button::Yes;
}

void TfrmCadastro::reject() {
    // discard starts false: the screen closes only once mayDiscardChanges has returned true.
    bool discard = false;
    guarded([&] { discard = mayDiscardChanges(); });
    if (!discard)
        return;
    // The record is cancelled before the window hides, so the hidden screen does not keep an open
    // edit.
    if (editingRecord())
        guarded([this] { btnCancelarClick(); });
    ScreenFrame::reject();
}

void TfrmCadastro::connectMainSource() {
    DataSource* src = mainSource();
    // FormShow calls this on every showing; the early return keeps a second connection from
    // running mainStateChange twice for each change.
    if (src == m_connectedSource)
        return;
    if (m_connectedSource)
        disconnect(m_connectedSource, nullptr, this, nullptr);
    m_connectedSource = src;
    if (src)
        connect(src, &DataSource::stateChange, this, [this] { mainStateChange(); });
}

void TfrmCadastro::reopenQueries() {
    // Closing first makes each showing read the rows again.
    mainQuery()->close();
    mainQuery()->open();
}

void TfrmCadastro::FormShow() {
    // The data module must exist before its source is connected and its queries opened.
    if (!hasDataModule())
        createDataModule();
    connectMainSource();
    reopenQueries();
    // The lookup columns have their texts once every query is open.
    m_grid->fitColumns();
    if (QWidget* w = firstControl())
        w->setFocus();
    // If the query did not open, the buttons stay as the constructor left them: all off.
    if (mainQuery()->isOpen())
        HabilitaBotoes();
}

// For example, in Insert state Inserir, Pesquisar and Excluir are off while Cancelar and Salvar
// are on. In Browse with no changes, Cancelar and Salvar are off, and Excluir is on unless the
// list is empty. The four moves follow only bof and eof, whatever the state.
void TfrmCadastro::HabilitaBotoes() {
    const Dataset* q = mainQuery();
    const Dataset::State st = q->state();
    const bool browse = st == Dataset::State::Browse;
    const bool editing = st == Dataset::State::Edit || st == Dataset::State::Insert;
    btnPrimeiro->setEnabled(!q->bof());
    btnAnterior->setEnabled(!q->bof());
    btnProximo->setEnabled(!q->eof());
    btnUltimo->setEnabled(!q->eof());
    btnInserir->setEnabled(browse);
    btnPesquisar->setEnabled(browse);
    btnCancelar->setEnabled(editing || q->modified());
    btnSalvar->setEnabled(editing || q->modified());
    btnExcluir->setEnabled(!q->isEmpty() && browse);
    habilitaExtras();
}

void TfrmCadastro::btnInserirClick() {
    Dataset* q = mainQuery();
    // A record left with changes is cancelled, so its changes are dropped rather than carried into
    // the insert.
    if (q->modified())
        q->cancel();
    q->insert();
    HabilitaBotoes();
    if (QWidget* w = focusAfterInsert())
        w->setFocus();
}

void TfrmCadastro::btnPesquisarClick() {
    const SearchPrompt p = searchPrompt();
    const QString text = Dialogs::inputBox(p.title, p.label);
    // The column and the match rules come from the screen's searchPrompt; by default the match is
    // a case-insensitive prefix.
    mainQuery()->locate(p.column, text, p.options);
    HabilitaBotoes();
}

void TfrmCadastro::btnCancelarClick() {
    mainQuery()->cancel();
    HabilitaBotoes();
}

void TfrmCadastro::btnExcluirClick() {
    using Dialogs::Button;
    const Button answer =
        Dialogs::messageDlg(QStringLiteral("Tem certeza de que deseja excluir o registro?"),
                            Dialogs::Kind::Confirmation, {Button::Yes, Button::No, Button::Cancel});
    // No and Cancel both leave the record.
    if (answer != Button::Yes)
        return;
    try {
        removeRecord();
    } catch (const DbError& e) {
        // Any database error other than a reference refusal goes on to the caller, and
        // HabilitaBotoes is then skipped. After a refusal the buttons are still re-enabled.
        if (!isReferenceRefusal(e))
            throw;
        showAttention(QStringLiteral(
            "Não é possível excluir o registro, pois existem outros registros vinculados a ele!"));
    }
    HabilitaBotoes();
}

void TfrmCadastro::btnSalvarClick() {
    // The order is the box texts first, then each save check in turn, stopping at the first that
    // fails with its message; only then is the record posted.
    if (!boxesHoldValidText())
        return;
    for (const SaveCheck& c : saveChecks()) {
        if (c.fails()) {
            showAttention(c.message);
            return;
        }
    }
    postRecord();
    HabilitaBotoes();
    if (QWidget* w = focusAfterSave())
        w->setFocus();
}

void TfrmCadastro::postRecord() {
    mainQuery()->post();
}

void TfrmCadastro::removeRecord() {
    mainQuery()->remove();
}

bool TfrmCadastro::boxesHoldValidText() {
    // Outside editing nothing is checked. Only enabled boxes bound to the main source count, and
    // the first box that fails ends the loop.
    if (!hasDataModule() || !mainQuery()->isEditing())
        return true;
    for (DbEdit* box : m_editArea->findChildren<DbEdit*>())
        if (box->dataSource() == mainSource() && box->isEnabled() && !box->checkText())
            return false;
    return true;
}

// A move while editing posts the record: not with a box the record cannot hold.
void TfrmCadastro::btnPrimeiroClick() {
    if (!boxesHoldValidText())
        return;
    mainQuery()->first();
    HabilitaBotoes();
}

void TfrmCadastro::btnAnteriorClick() {
    if (!boxesHoldValidText())
        return;
    mainQuery()->prior();
    HabilitaBotoes();
}

void TfrmCadastro::btnProximoClick() {
    if (!boxesHoldValidText())
        return;
    mainQuery()->next();
    HabilitaBotoes();
}

void TfrmCadastro::btnUltimoClick() {
    if (!boxesHoldValidText())
        return;
    mainQuery()->last();
    HabilitaBotoes();
}

void TfrmCadastro::useDigitsOnly(DbEdit* box) {
    box->setDigitsOnly(true);
    // Digits are kept in two places: the box's flag and its key-press handler.
    box->onKeyPress = &DbEdit::digitsOnlyKeyPress;
}

void TfrmCadastro::pintaCelulaLista(DbGridCell& cell) {
    DbGrid::paintCurrentRow(cell);
}

void TfrmCadastro::showAttention(const QString& message) {
    Dialogs::messageBox(this, message, Attention);
}

bool TfrmCadastro::isReferenceRefusal(const DbError& e) {
    // Only a foreign-key refusal counts; every other kind of DbError is rethrown by
    // btnExcluirClick.
    return e.kind() == DbError::Kind::ForeignKey;
}
