/*
 * Runs the cheque capture screen: the operator picks or starts a lot, passes a cheque's line
 * through the reader or types it, types its value, and the cheque is stored under that lot. Enter
 * in the line box, or the screen reader's callback, calls aceitaLinha, which splits the line into
 * the nine group boxes, validates it and keeps it in m_linhaAceita. Enter in the value box then
 * calls GravaCheque, which stores only while that acceptance stands. Any later change of the line
 * text drops it. The count and sum shown under the list are kept in m_total and m_quantidade, read
 * again from the cheque list each time the lot changes.
 */
#include "capture/uCapturaCheque.h"

#include "core/LeituraCmc7.h"
#include "core/LinhaCheque.h"
#include "platform/data/DbError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/CaptionedRow.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbLookupComboBox.h"
#include "platform/widgets/DigitLineEdit.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/MoneyInput.h"
#include "platform/widgets/SelectOnEntry.h"
#include "platform/widgets/ToolIcons.h"
#include "scanning/LeitoraDaTela.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shown by aceitaLinha, loteEnviadoAviso and GravaCheque whenever the current lot is found already
// sent.
const QString LoteEnviado = QStringLiteral(
    "Não é possível capturar cheques para\n\reste lote, pois o mesmo já foi enviado!");
const QString ConfirmaExclusao = QStringLiteral("Tem certeza de que deseja excluir o registro?");

// One read-only box for a group of the line, filled only by aceitaLinha; with no focus, tabbing
// never stops on the nine of them.
QLineEdit* grupo(QWidget* parent, const char* name, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(width);
    return e;
}

// Takes both the main Return key and the keypad Enter key as Enter.
bool isEnter(const QKeyEvent* k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace

// Builds the lot area, the capture area and the cheque list; nothing is bound to data here, since
// the data module and its bindings come later in createDataModule.
TfrmCapturaCheque::TfrmCapturaCheque(Connection* cnx, QWidget* parent)
    : TfrmCadastro(cnx, QStringLiteral(" Captura de Cheque"), parent,
                   QStringLiteral("gradeCheques"), Arrangement::Custom) {
    setObjectName(QStringLiteral("frmCapturaCheque"));
    setHelpPage(QStringLiteral("captura"));

    // Lot area, with the lot toolbar below it.
    auto* gbLote = new QGroupBox(QStringLiteral(" Lote "), editArea());
    auto* gl = new QGridLayout(gbLote);
    edNumLote = new DbEdit(gbLote);
    edNumLote->setObjectName(QStringLiteral("edNumLote"));
    edNumLote->setEnabled(false);
    edNumLote->setFixedWidth(90);
    cbAssociado = new DbLookupComboBox(gbLote);
    cbAssociado->setObjectName(QStringLiteral("cbAssociado"));
    cbAssociado->setDropDownRows(20);
    cbAssociado->setMinimumWidth(300);
    cbOperacao = new DbComboBox(gbLote);
    cbOperacao->setObjectName(QStringLiteral("cbOperacao"));
    cbOperacao->setEntries({{QStringLiteral("Depósito"), QStringLiteral("D")},
                            {QStringLiteral("Custódia"), QStringLiteral("C")}});
    cbOperacao->setEnabled(false);
    cbArquivoGerado = new DbComboBox(gbLote);
    cbArquivoGerado->setObjectName(QStringLiteral("cbArquivoGerado"));
    cbArquivoGerado->setEntries({{QStringLiteral("Sim"), true}, {QStringLiteral("Não"), false}});
    cbArquivoGerado->setEnabled(false);
    edDataLote = new DbDateEdit(gbLote);
    edDataLote->setObjectName(QStringLiteral("edDataLote"));
    addCaptionedRow(gl, gbLote, 0,
                    {{QStringLiteral("Lote"), edNumLote},
                     {QStringLiteral("Associado"), cbAssociado},
                     {QStringLiteral("Operação"), cbOperacao},
                     {QStringLiteral("Arq. Gerado?"), cbArquivoGerado},
                     {QStringLiteral("Data"), edDataLote}});
    // The lot toolbar goes under the lot fields.
    gl->addWidget(toolbar(), 2, 0, 1, 5);

    // Capture area.
    auto* gbCaptura = new QGroupBox(QStringLiteral(" Captura "), editArea());
    auto* gc = new QGridLayout(gbCaptura);
    // The reader at the next line delivers into this same box and then calls aceitaLinha, so a
    // scanned line and a typed one go through one acceptance path.
    edLinhaCheque = new DigitLineEdit(TamanhoLinhaCheque, BrancosLinhaCheque, gbCaptura);
    edLinhaCheque->setObjectName(QStringLiteral("edLinhaCheque"));
    edLinhaCheque->setMinimumWidth(300);
    selectOnEntry(edLinhaCheque);
    m_leitora = new LeitoraDaTela(this, edLinhaCheque, [this] { aceitaLinha(); });
    ceValorCheque = new QLineEdit(gbCaptura);
    ceValorCheque->setObjectName(QStringLiteral("ceValorCheque"));
    ceValorCheque->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With no context menu and no drops, text reaches the value box only through the keyboard,
    // where the rule MoneyInput installs judges it.
    MoneyInput::install(ceValorCheque);
    ceValorCheque->setFixedWidth(130);
    ceValorCheque->setContextMenuPolicy(Qt::NoContextMenu);
    ceValorCheque->setAcceptDrops(false);
    selectOnEntry(ceValorCheque);
    edDataBoa = new DbDateEdit(gbCaptura);
    edDataBoa->setObjectName(QStringLiteral("edDataBoa"));
    edDataBoa->setEnabled(false);
    addCaptionedRow(gc, gbCaptura, 0,
                    {{QStringLiteral("Linha do Cheque"), edLinhaCheque},
                     {QStringLiteral("Valor (em R$)"), ceValorCheque},
                     {QStringLiteral("Data boa"), edDataBoa}});
    // Column 3 takes the spare width, so the captioned fields keep their set sizes.
    gc->setColumnStretch(3, 1);
    edBanco = grupo(gbCaptura, "edBanco", 44);
    edAgencia = grupo(gbCaptura, "edAgencia", 54);
    edDV2 = grupo(gbCaptura, "edDV2", 26);
    edCompe = grupo(gbCaptura, "edCompe", 44);
    edNumCheque = grupo(gbCaptura, "edNumCheque", 80);
    edTPF = grupo(gbCaptura, "edTPF", 30);
    edDV1 = grupo(gbCaptura, "edDV1", 26);
    edConta = grupo(gbCaptura, "edConta", 110);
    edDV3 = grupo(gbCaptura, "edDV3", 26);
    const QStringList titulos{
        QStringLiteral("Banco"), QStringLiteral("Agência"),      QStringLiteral("DV"),
        QStringLiteral("Comp."), QStringLiteral("Nº do Cheque"), QStringLiteral("TPF"),
        QStringLiteral("DV"),    QStringLiteral("Conta"),        QStringLiteral("DV")};
    // The nine groups side by side, each under its title, in line order.
    auto* linhaGrupos = new QHBoxLayout;
    // Pairs each box with its title by index, so grupos() and titulos must list the same nine
    // entries in the same order.
    const QList<QLineEdit*> gs = grupos();
    for (int i = 0; i < gs.size(); ++i) {
        auto* coluna = new QVBoxLayout;
        coluna->addWidget(new QLabel(titulos.at(i), gbCaptura));
        coluna->addWidget(gs.at(i));
        linhaGrupos->addLayout(coluna);
    }
    linhaGrupos->addStretch(1);
    gc->addLayout(linhaGrupos, 2, 0, 1, 4);

    auto* edit = new QVBoxLayout(editArea());
    edit->setContentsMargins(0, 0, 0, 0);
    edit->addWidget(gbLote);
    edit->addWidget(gbCaptura);
    body()->addWidget(editArea());

    // Cheque area: the base's list, over the cheques, with the delete button and the totals.
    auto* gbCheques = new QGroupBox(QStringLiteral(" Cheques Capturados "), this);
    auto* gq = new QVBoxLayout(gbCheques);
    // The list is the base form's own grid; its columns and source are set in createDataModule,
    // once the data module exists.
    gradeCheques = mainGrid();
    gradeCheques->setMinimumSize(760, 220);
    gq->addWidget(gradeCheques);
    auto* rodape = new QHBoxLayout;
    btnExcluirCQ = ToolIcons::button(gbCheques, "btnExcluirCQ", QStringLiteral("Excluir"),
                                     ToolIcons::Glyph::Delete);
    // Stays disabled until habilitaExtras finds a cheque that can be deleted.
    btnExcluirCQ->setEnabled(false);
    lblValorTotal = new QLabel(QStringLiteral("0.00"), gbCheques);
    lblValorTotal->setObjectName(QStringLiteral("lblValorTotal"));
    lblQuantidade = new QLabel(QStringLiteral("0"), gbCheques);
    lblQuantidade->setObjectName(QStringLiteral("lblQuantidade"));
    for (QLabel* l : {lblValorTotal, lblQuantidade}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(130);
    }
    rodape->addWidget(btnExcluirCQ);
    rodape->addStretch(1);
    rodape->addWidget(new QLabel(QStringLiteral("Valor Total:"), gbCheques));
    rodape->addWidget(lblValorTotal);
    rodape->addSpacing(12);
    rodape->addWidget(new QLabel(QStringLiteral("Qtde Cheques:"), gbCheques));
    rodape->addWidget(lblQuantidade);
    gq->addLayout(rodape);
    body()->addWidget(gbCheques);

    // Tabbing runs member, lot date, line, value: the order in which a lot and then its cheques
    // are entered.
    setTabOrder(cbAssociado, edDataLote);
    setTabOrder(edDataLote, edLinhaCheque);
    setTabOrder(edLinhaCheque, ceValorCheque);

    btnExcluirCQ->setToolTip(QStringLiteral("Excluir o cheque escolhido na lista (Delete)"));
    btnExcluirCQ->setFocusPolicy(Qt::TabFocus);
    connectGuarded(btnExcluirCQ, &QToolButton::clicked, this,
                   &TfrmCapturaCheque::btnExcluirCQClick);
    // After a search the next thing is a scan or a typed line.
    connect(btnPesquisar, &QToolButton::clicked, this, [this] {
        if (edLinhaCheque->isEnabled())
            edLinhaCheque->setFocus();
    });
    // Starts with an empty status line; aceitaLinha and GravaCheque put their messages there
    // later.
    showStatus(QString());
    connectGuarded(edLinhaCheque, &QLineEdit::textChanged, this,
                   &TfrmCapturaCheque::edLinhaChequeChange);
}

// The nine group boxes in line order; the constructor, aceitaLinha and limpaGrupos all index them
// in step with the titles and with LinhaCheque::grupos().
QList<QLineEdit*> TfrmCapturaCheque::grupos() const {
    return {edBanco, edAgencia, edDV2, edCompe, edNumCheque, edTPF, edDV1, edConta, edDV3};
}

// Binds the lot fields to the lot source and the good-date box and the list to the cheque source.
// Three links drive the rest: a change in the member lookup's state refreshes the buttons, a data
// change of the lot calls dtsLoteChequeDataChange, and each reset of the cheque rows calls
// mostraTotaisDaLista.
void TfrmCapturaCheque::createDataModule() {
    dtmCapturaCheque = new TdtmCapturaCheque(connection(), this);
    releaseOnHide(&dtmCapturaCheque->qryLoteCheque());
    auto* lote = &dtmCapturaCheque->dtsLoteCheque();
    edNumLote->setDataSource(lote, QStringLiteral("num_lote"));
    cbAssociado->setListSource(&dtmCapturaCheque->dtsLkpAssociado(),
                               QStringLiteral("cod_associado"), QStringLiteral("nom_associado"));
    cbAssociado->setDataSource(lote, QStringLiteral("cod_associado"));
    cbOperacao->setDataSource(lote, QStringLiteral("idt_dep_custodia"));
    cbArquivoGerado->setDataSource(lote, QStringLiteral("ind_gerado"));
    edDataLote->setDataSource(lote, QStringLiteral("dat_lote"));
    edDataBoa->setDataSource(&dtmCapturaCheque->dtsCheque(), QStringLiteral("dat_deposito"));
    gradeCheques->setColumns(ColunasLinhaCheque() + QStringList{QStringLiteral("vlr_cheque"),
                                                                QStringLiteral("dat_deposito")});
    gradeCheques->setDataSource(&dtmCapturaCheque->dtsCheque());
    gradeCheques->setColumnWidths({50, 60, 40, 50, 80, 50, 40, 100, 40, 100, 90});
    connect(&dtmCapturaCheque->dtsLkpAssociado(), &DataSource::stateChange, this,
            &TfrmCapturaCheque::HabilitaBotoes);
    connect(lote, &DataSource::dataChange, this, &TfrmCapturaCheque::dtsLoteChequeDataChange);
    connect(&dtmCapturaCheque->qryCheque(), &Dataset::rowsReset, this,
            &TfrmCapturaCheque::mostraTotaisDaLista);
}

// Both queries are closed before either is opened, so the lot list and the member lookup are read
// afresh together; anything typed before is then cleared.
void TfrmCapturaCheque::reopenQueries() {
    TdtmCapturaCheque* d = dtmCapturaCheque;
    d->qryLoteCheque().close();
    d->qryLkpAssociado().close();
    d->qryLoteCheque().open();
    d->qryLkpAssociado().open();
    // The lot of the day is the last of the list; the oldest ones were sent long ago.
    d->qryLoteCheque().last();
    limpaCaptura();
}

// With no lot there is nothing to capture into, so focus goes to the member box to start one;
// otherwise straight to the line.
QWidget* TfrmCapturaCheque::firstControl() const {
    if (dtmCapturaCheque->qryLoteCheque().isEmpty())
        return cbAssociado;
    return edLinhaCheque;
}

TfrmCadastro::SearchPrompt TfrmCapturaCheque::searchPrompt() const {
    // The whole number, exactly.
    return {QStringLiteral("Digite o número do lote"), QStringLiteral("Lote"),
            QStringLiteral("num_lote"), 0};
}

QWidget* TfrmCapturaCheque::focusAfterInsert() const {
    return cbAssociado;
}

// Does nothing while the cheque query is closed. Delete needs a current cheque and a lot, both in
// browse, and a lot not yet generated. The line and value boxes open only while the lot is
// browsed, not while it is being edited or inserted. Member and date lock once the lot is sent,
// and a lot being inserted never counts as sent.
void TfrmCapturaCheque::habilitaExtras() {
    const Dataset& lotes = dtmCapturaCheque->qryLoteCheque();
    const Dataset& cheques = dtmCapturaCheque->qryCheque();
    if (!cheques.isOpen())
        return;
    const bool lotesBrowse = !lotes.isEmpty() && lotes.state() == Dataset::State::Browse;
    btnExcluirCQ->setEnabled(!cheques.isEmpty() && cheques.state() == Dataset::State::Browse &&
                             lotesBrowse && !lotes.asBoolean(QStringLiteral("ind_gerado")));
    edLinhaCheque->setEnabled(lotesBrowse);
    ceValorCheque->setEnabled(lotesBrowse);
    // A sent lot went to the bank with its member and date.
    const bool enviado = !lotes.isEmpty() && lotes.state() != Dataset::State::Insert &&
                         lotes.asBoolean(QStringLiteral("ind_gerado"));
    cbAssociado->setEnabled(!enviado);
    edDataLote->setEnabled(!enviado);
}

void TfrmCapturaCheque::postRecord() {
    // A new lot is numbered as it is saved.
    dtmCapturaCheque->salvaLote();
}

void TfrmCapturaCheque::removeRecord() {
    dtmCapturaCheque->excluiLote();
}

// Clearing a non-empty line also fires edLinhaChequeChange, which drops the accepted line, so
// after this GravaCheque refuses until a line is accepted again.
void TfrmCapturaCheque::limpaCaptura() {
    edLinhaCheque->clear();
    ceValorCheque->clear();
    limpaGrupos();
}

// Called from limpaCaptura and whenever the line box is emptied.
void TfrmCapturaCheque::limpaGrupos() {
    // A box already empty is left alone: a clear lays its text out again.
    for (QLineEdit* g : grupos())
        if (!g->text().isEmpty())
            g->clear();
}

// Compared with the formatted text because aceitaLinha writes that text back into the box. For
// example, one more digit typed after acceptance makes the text differ, so the acceptance goes and
// Enter in the value box gives the incomplete-line warning.
void TfrmCapturaCheque::edLinhaChequeChange(const QString& text) {
    // Any change of the line takes back its acceptance; the groups follow an emptied line.
    if (m_linhaAceita && text != m_linhaAceita->formatted())
        m_linhaAceita.reset();
    if (text.isEmpty())
        limpaGrupos();
}

void TfrmCapturaCheque::edLinhaChequeEnter() {
    aceitaLinha();
}

// Order matters: length first, then the split into groups, then the validation, then the lot's
// sent flag as last read. Only after all four pass is the line rewritten in its formatted shape
// and kept.
void TfrmCapturaCheque::aceitaLinha() {
    // An accepted line carries two blanks; the line is judged on its digits alone.
    const QString digitos = edLinhaCheque->digits();
    if (digitos.size() < TamanhoLinhaCheque) {
        Dialogs::messageDlg(MensagemLinhaIncompleta(), Dialogs::Kind::Warning,
                            {Dialogs::Button::Ok});
        edLinhaCheque->selectAll();
        edLinhaCheque->setFocus();
        return;
    }
    const LinhaCheque l = SeparaLinhaCheque(digitos);
    const QStringList partes = l.grupos();
    const QList<QLineEdit*> gs = grupos();
    for (int i = 0; i < gs.size(); ++i)
        gs.at(i)->setText(partes.at(i));
    // ValidaLinhaCheque gives the character '0' for a good line; any other character is passed to
    // MensagemLinhaCheque to choose the warning.
    const QChar r = ValidaLinhaCheque(digitos);
    if (r != QLatin1Char('0')) {
        Dialogs::messageDlg(MensagemLinhaCheque(r), Dialogs::Kind::Warning, {Dialogs::Button::Ok});
        edLinhaCheque->clear();
        edLinhaCheque->setFocus();
        return;
    }
    // Said before a value is typed for it; the save checks again against the database.
    const Dataset& lotes = dtmCapturaCheque->qryLoteCheque();
    if (!lotes.isEmpty() && lotes.asBoolean(QStringLiteral("ind_gerado"))) {
        Dialogs::messageBox(this, LoteEnviado, QStringLiteral("Atenção"));
        limpaCaptura();
        edLinhaCheque->setFocus();
        return;
    }
    // The text is set before m_linhaAceita is assigned; the change it fires can only drop an older
    // acceptance, never this new one.
    edLinhaCheque->setText(l.formatted());
    m_linhaAceita = l;
    showStatus(QStringLiteral("Cheque %1 do banco %2: informe o valor.").arg(l.numCheque, l.banco));
    ceValorCheque->selectAll();
    ceValorCheque->setFocus();
}

// Asks the data module about the lot with the current cod_lote instead of trusting the list's
// flag; on true it has already warned and cleared, so the caller just stops.
bool TfrmCapturaCheque::loteEnviadoAviso() {
    const int lote = dtmCapturaCheque->qryLoteCheque().asInteger(QStringLiteral("cod_lote"));
    if (!dtmCapturaCheque->loteEnviado(lote))
        return false;
    Dialogs::messageBox(this, LoteEnviado, QStringLiteral("Atenção"));
    limpaCaptura();
    edLinhaCheque->setFocus();
    return true;
}

// Checks, in order: an accepted line, a positive parsable value, the per-cheque limit of the
// current CMC7 reading settings, and the operator's confirmation. Only then is the cheque stored,
// and on success the totals are updated and the boxes cleared for the next cheque.
void TfrmCapturaCheque::GravaCheque() {
    using Dialogs::Button;
    if (!m_linhaAceita) {
        // Nothing to capture without a line accepted since the last cheque.
        Dialogs::messageDlg(MensagemLinhaIncompleta(), Dialogs::Kind::Warning, {Button::Ok});
        edLinhaCheque->setFocus();
        return;
    }
    const std::optional<Money> valor = Money::parse(ceValorCheque->text());
    // An empty or unreadable value gives no Money, so it is refused like zero or a negative one.
    if (!valor || valor->isZero() || valor->isNegative()) {
        Dialogs::messageDlg(QStringLiteral("Favor informar o valor do cheque!"),
                            Dialogs::Kind::Warning, {Button::Ok});
        // The next thing is the cheque passed again.
        limpaCaptura();
        edLinhaCheque->setFocus();
        return;
    }
    const Money maximo = LeituraCmc7::atual().valorMaximo;
    // Over the limit only the value is selected again; the accepted line stays and the next Enter
    // retries.
    if (*valor > maximo) {
        Dialogs::messageDlg(QStringLiteral("O valor informado (R$ %1) é maior que o limite de "
                                           "R$ %2 por cheque!\n\rConfira o valor do cheque.")
                                .arg(valor->format(), maximo.format()),
                            Dialogs::Kind::Warning, {Button::Ok});
        ceValorCheque->selectAll();
        ceValorCheque->setFocus();
        return;
    }
    // Whether another copy generated the lot since the list was read is the capture's own
    // check, in its one round trip to the database.
    if (Dialogs::messageDlg(QStringLiteral("Confirma Captura do Cheque?\n\rCheque %1, valor R$ %2")
                                .arg(m_linhaAceita->numCheque, valor->format()),
                            Dialogs::Kind::Confirmation, {Button::Yes, Button::No}) == Button::No) {
        // The value stays, selected when the next line is accepted.
        edLinhaCheque->clear();
        edLinhaCheque->setFocus();
        return;
    }
    try {
        // A false result means the cheque is already stored; the lot being sent arrives as
        // ChequeEmLoteEnviado and other database failures as DbError.
        if (!dtmCapturaCheque->gravaCheque(*m_linhaAceita, *valor)) {
            Dialogs::messageDlg(QStringLiteral("Cheque já registrado na base de dados!"),
                                Dialogs::Kind::Error, {Button::Ok});
            // The duplicate leaves the boxes: the next scan is another cheque.
            limpaCaptura();
            edLinhaCheque->setFocus();
            return;
        }
    } catch (const ChequeEmLoteEnviado&) {
        Dialogs::messageBox(this, LoteEnviado, QStringLiteral("Atenção"));
        limpaCaptura();
        edLinhaCheque->setFocus();
        return;
    } catch (const DbError& e) {
        // Not stored, and not a duplicate: the operator reads why, the line and the value stay,
        // and Enter in the value box tries again.
        Dialogs::messageDlg(e.message(), Dialogs::Kind::Error, {Button::Ok});
        ceValorCheque->setFocus();
        return;
    }
    // The totals grow by the stored value here instead of being read again, so they match the
    // database only while this form alone adds to the lot.
    m_total += *valor;
    ++m_quantidade;
    HabilitaBotoes();
    ExibeTotais();
    showStatus(QStringLiteral("Cheque %1 gravado, valor R$ %2.")
                   .arg(m_linhaAceita->numCheque, valor->format()));
    limpaCaptura();
    edLinhaCheque->setFocus();
}

// Asks first, then checks the lot against the database, and only then deletes the current cheque
// of the list.
void TfrmCapturaCheque::btnExcluirCQClick() {
    using Dialogs::Button;
    if (Dialogs::messageDlg(ConfirmaExclusao, Dialogs::Kind::Confirmation,
                            {Button::Yes, Button::No}) != Button::Yes) {
        edLinhaCheque->setFocus();
        return;
    }
    if (loteEnviadoAviso())
        return;
    Dataset& cheques = dtmCapturaCheque->qryCheque();
    // Read before the delete, while the cheque being deleted is still the current row.
    const Money valor = cheques.asMoney(QStringLiteral("vlr_cheque"));
    try {
        dtmCapturaCheque->excluiCheque();
    } catch (const DbError&) {
        // Another copy may have deleted the cheque first: the totals are the database's again.
        const TdtmCapturaCheque::Totais t = dtmCapturaCheque->totaisLote(
            dtmCapturaCheque->qryLoteCheque().asInteger(QStringLiteral("cod_lote")));
        m_total = t.total;
        m_quantidade = t.quantidade;
        ExibeTotais();
        // After the totals are set from the database, the error goes on to the caller.
        throw;
    }
    // For example, with 3 cheques totalling 300,00, deleting one of 120,00 leaves 2 and 180,00.
    m_total -= valor;
    --m_quantidade;
    ExibeTotais();
    HabilitaBotoes();
    edLinhaCheque->setFocus();
}

// Writes m_total and m_quantidade to the two labels; every change of those two members is followed
// by a call here.
void TfrmCapturaCheque::ExibeTotais() {
    lblValorTotal->setText(m_total.formatTotal());
    lblQuantidade->setText(QString::number(m_quantidade));
}

// Reacts only to whole-record changes, where field is empty, in browse or insert; edits of single
// fields pass by. m_ultimoLote keeps a refresh of the same lot from clearing the capture or
// rereading totals. For example, going from lot 7 to a new one gives 0 and zeroed totals; going
// back to 7 marks its totals pending.
void TfrmCapturaCheque::dtsLoteChequeDataChange(const QString& field) {
    const Dataset& lotes = dtmCapturaCheque->qryLoteCheque();
    const Dataset::State estado = lotes.state();
    if (!field.isEmpty() || (estado != Dataset::State::Browse && estado != Dataset::State::Insert))
        return;
    // A new lot, like no lot at all, has no cheques; a lot left behind is read again when it
    // comes back.
    const int lote = estado == Dataset::State::Insert || lotes.isEmpty()
                         ? 0
                         : lotes.asInteger(QStringLiteral("cod_lote"));
    if (lote == m_ultimoLote)
        return;
    m_ultimoLote = lote;
    if (lote == 0) {
        m_totaisPendentes = false;
        m_total = Money();
        m_quantidade = 0;
        ExibeTotais();
    } else {
        // The lot's totals are those of its cheque list, read right after the move.
        m_totaisPendentes = true;
        // If the cheque list is not yet that of the new lot, totaisDaLista gives nothing; the flag
        // stays set and the next rowsReset of the cheque query tries again.
        mostraTotaisDaLista();
    }
    // What was typed for one lot is never captured into another.
    limpaCaptura();
}

// Reached both from a lot change and from each reset of the cheque rows; the pending flag makes
// only the first successful read count.
void TfrmCapturaCheque::mostraTotaisDaLista() {
    if (!m_totaisPendentes)
        return;
    const std::optional<TdtmCapturaCheque::Totais> t =
        dtmCapturaCheque->totaisDaLista(m_ultimoLote);
    if (!t)
        return;
    m_totaisPendentes = false;
    m_total = t->total;
    m_quantidade = t->quantidade;
    ExibeTotais();
}

// Returns true when the key was handled here. Delete on the list, with no modifiers, is used up
// even while the button is disabled, so the base form never acts on it. Escape, and any key
// outside the line and value boxes, goes to the base form. Enter accepts the line in the line box
// and saves the cheque in the value box.
bool TfrmCapturaCheque::FormKeyDown(QKeyEvent* k) {
    QWidget* watched = keyReceiver();
    if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier && watched == gradeCheques) {
        if (btnExcluirCQ->isEnabled())
            btnExcluirCQClick();
        return true;
    }
    if (k->key() == Qt::Key_Escape || (watched != edLinhaCheque && watched != ceValorCheque))
        return TfrmCadastro::FormKeyDown(k);
    if (isEnter(k)) {
        if (watched == edLinhaCheque)
            edLinhaChequeEnter();
        else
            GravaCheque();
        return true;
    }
    // The value box's own rule (MoneyInput) judges what is typed or pasted there, the line
    // box's its own.
    return false;
}
