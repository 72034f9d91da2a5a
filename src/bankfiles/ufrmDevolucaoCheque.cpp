/*
 * Lets the operator mark captured cheques as returned for a chosen reason, picking them in a grid
 * or by typing or scanning each cheque's line. The lots grid drives the cheques grid; the line box
 * finds a cheque, moves to its lot when needed and adds its row to the selection. "Devolver"
 * filters that selection, asks for confirmation and passes the cheque codes and the reason code to
 * the data module's devolve. The data module is built on the first FormShow, so every handler that
 * reaches dtmDevolucaoCheque needs the screen to have been shown once.
 */
#include "bankfiles/ufrmDevolucaoCheque.h"

#include "bankfiles/GradesLote.h"
#include "bankfiles/udtmGeraArqDepositoCustodia.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DigitLineEdit.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/ScreenCursor.h"
#include "platform/widgets/SelectionBar.h"
#include "scanning/LeitoraDaTela.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

// Builds only the widgets and their connections; grid columns and data sources are bound in
// FormShow, once the data module exists.
TfrmDevolucaoCheque::TfrmDevolucaoCheque(Connection* cnx, QWidget* parent)
    : ScreenFrame(QStringLiteral(" Devolução de Cheque"), parent), m_cnx(cnx) {
    setObjectName(QStringLiteral("frmDevolucaoCheque"));
    setHelpPage(QStringLiteral("devolucao"));

    gradeLotes = GradesLote::lotes(this);

    auto* busca = new QHBoxLayout;
    edLinhaCheque = new DigitLineEdit(TamanhoLinhaCheque, BrancosLinhaCheque, this);
    edLinhaCheque->setObjectName(QStringLiteral("edLinhaCheque"));
    edLinhaCheque->setMinimumWidth(300);
    // The screen reader's callback and the box's own entered signal both run edLinhaChequeEnter,
    // so a scanned line and a typed line plus Enter are checked the same way.
    m_leitora = new LeitoraDaTela(this, edLinhaCheque, [this] { edLinhaChequeEnter(); });
    auto* lblLinha =
        new QLabel(QStringLiteral("Linha do cheque (digite ou passe o leitor):"), this);
    lblLinha->setBuddy(edLinhaCheque);
    busca->addWidget(lblLinha);
    busca->addWidget(edLinhaCheque);
    busca->addStretch(1);
    connectGuarded(edLinhaCheque, &DigitLineEdit::entered, this,
                   &TfrmDevolucaoCheque::edLinhaChequeEnter);
    gradeCheques = GradesLote::cheques(this, busca);
    // Several cheques are returned in one batch; barraSelecao follows this grid for its counts.
    gradeCheques->setMultiSelect(true);
    gradeCheques->setContextMenuPolicy(Qt::NoContextMenu);

    auto* rodape = new QHBoxLayout;
    btnDevolver = new QPushButton(QStringLiteral("&Devolver"), this);
    btnDevolver->setObjectName(QStringLiteral("btnDevolver"));
    // It marks cheques returned: never the button a stray Enter presses, and it asks first.
    btnDevolver->setAutoDefault(false);
    btnDevolver->setDefault(false);
    btnDevolver->setToolTip(
        QStringLiteral("Devolver os cheques selecionados pela alínea escolhida (Alt+D)"));
    barraSelecao = new SelectionBar(QStringLiteral("Registros devolvidos:"), this);
    barraSelecao->setObjectName(QStringLiteral("barraSelecao"));
    barraSelecao->follow(gradeCheques);
    cbAlinea = new QComboBox(this);
    cbAlinea->setObjectName(QStringLiteral("cbAlinea"));
    // Wide enough for a reason's number and text, read whole before "Devolver"; the list
    // shows each one whole.
    cbAlinea->setMinimumContentsLength(50);
    cbAlinea->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // No reason is chosen until the operator chooses one.
    cbAlinea->setPlaceholderText(QStringLiteral("Selecione a alínea"));
    auto* lblAlinea = new QLabel(QStringLiteral("&Alínea"), this);
    lblAlinea->setBuddy(cbAlinea);
    rodape->addWidget(btnDevolver);
    rodape->addSpacing(8);
    rodape->addWidget(lblAlinea);
    rodape->addWidget(cbAlinea);
    rodape->addSpacing(12);
    rodape->addWidget(barraSelecao, 1);
    body()->addLayout(rodape);
    showStatus(QString());

    menuLotes = new QMenu(this);
    menuLotes->setObjectName(QStringLiteral("menuLotes"));
    acaoPesquisar = menuLotes->addAction(QStringLiteral("Pesquisar"));
    acaoPesquisar->setObjectName(QStringLiteral("acaoPesquisar"));
    gradeLotes->setPopupMenu(menuLotes);
    connectGuarded(acaoPesquisar, &QAction::triggered, this, &TfrmDevolucaoCheque::pesquisaLote);
    connectGuarded(btnDevolver, &QPushButton::clicked, this,
                   &TfrmDevolucaoCheque::btnDevolverClick);

    gradeLotes->onDrawColumnCell = &DbGrid::paintCurrentRow;
    gradeCheques->onDrawColumnCell = &DbGrid::paintCurrentRow;
}

void TfrmDevolucaoCheque::FormShow() {
    // Only the first show builds the data module and binds the grids; later shows reuse them and
    // only refresh the reasons, the counter and the lots.
    if (!dtmDevolucaoCheque) {
        dtmDevolucaoCheque = new TdtmDevolucaoCheque(m_cnx, this);
        releaseOnHide(&dtmDevolucaoCheque->qryLoteCheque());
        gradeLotes->setColumns({QStringLiteral("nom_associado"), QStringLiteral("num_lote"),
                                QStringLiteral("idt_dep_custodia"), QStringLiteral("ind_gerado"),
                                QStringLiteral("dat_lote")});
        gradeLotes->setDataSource(&dtmDevolucaoCheque->dtsLoteCheque());
        gradeLotes->setColumnWidths({400, 80, 90, 70, 90});
        GradesLote::colunasCheques(gradeCheques, &dtmDevolucaoCheque->dtsCheque());
    }
    // Reloaded on every show so reasons added or removed in the table appear, keeping the
    // operator's choice when it is still listed.
    carregaAlineas();
    barraSelecao->reset();
    GradesLote::reabreLotes(dtmDevolucaoCheque->qryLoteCheque(), m_loteInicial);
    // The reader types into the focused box: the first scan is not lost.
    edLinhaCheque->setFocus();
}

void TfrmDevolucaoCheque::pesquisaLote() {
    const QString texto =
        Dialogs::inputBox(QStringLiteral("Digite o número do Lote"), QStringLiteral("Lote"));
    // An empty answer leaves the lot cursor where it is.
    if (texto.isEmpty())
        return;
    // The match ignores case and takes a partial number, so the operator need not type the whole
    // lot number.
    dtmDevolucaoCheque->qryLoteCheque().locate(QStringLiteral("num_lote"), texto,
                                               Dataset::CaseInsensitive | Dataset::PartialKey);
}

void TfrmDevolucaoCheque::btnDevolverClick() {
    Dataset& q = dtmDevolucaoCheque->qryCheque();
    // The selected rows are read in place: moving the cursor to each would redraw the grid and
    // search the rows once per cheque.
    const QList<int> selecionados = gradeCheques->selectedRowNumbers();
    if (selecionados.isEmpty()) {
        Dialogs::messageBox(this, QStringLiteral("Selecione os cheques a serem devolvidos!"),
                            QStringLiteral("Atenção"));
        edLinhaCheque->setFocus();
        return;
    }
    // Zero means no reason chosen: with the placeholder shown the current index is -1, its data is
    // invalid and toInt gives 0.
    if (alineaEscolhida() == 0) {
        Dialogs::messageBox(this, QStringLiteral("Selecione a alínea (motivo da devolução)!"),
                            QStringLiteral("Atenção"));
        cbAlinea->setFocus();
        return;
    }
    // Example: 5 rows selected, 2 of them with dat_2reapresentacao filled: progress shows 5, done
    // shows 3, and only those 3 codes go to devolve and into the confirmation text.
    barraSelecao->start(int(selecionados.size()));
    // A cheque re-presented twice is passed over; the counter shows how many are accepted. The
    // cursor ends on the last selected cheque.
    QList<int> codigos;
    for (int row : selecionados)
        if (q.valueAt(row, QStringLiteral("dat_2reapresentacao")).isNull())
            codigos << q.valueAt(row, QStringLiteral("cod_cheque")).toInt();
    // Moves the cursor only once, after all rows are read, so the grid is not redrawn per cheque.
    q.gotoBookmark(q.bookmarkAt(selecionados.last()));
    barraSelecao->setProgress(int(selecionados.size()));
    barraSelecao->setDone(int(codigos.size()));
    // Every selected cheque was already re-presented twice: nothing is sent, and the selection is
    // cleared so the same rows are not tried again.
    if (codigos.isEmpty()) {
        Dialogs::messageBox(this,
                            QStringLiteral("Os cheques selecionados excederam a\n\rquantidade "
                                           "limite de vezes para devolução!"),
                            QStringLiteral("Informação"));
        barraSelecao->reset();
        gradeCheques->clearRowSelection();
        edLinhaCheque->setFocus();
        return;
    }
    using Dialogs::Button;
    // No is the default button, so an Enter on the dialog never confirms the return.
    if (Dialogs::messageDlg(
            QStringLiteral("Confirma a devolução de %1 cheque(s) do lote %2 pela "
                           "alínea %3?")
                .arg(codigos.size())
                .arg(dtmDevolucaoCheque->qryLoteCheque().asString(QStringLiteral("num_lote")))
                .arg(cbAlinea->currentText()),
            Dialogs::Kind::Confirmation, {Button::Yes, Button::No}, Button::No) != Button::Yes) {
        barraSelecao->reset();
        edLinhaCheque->setFocus();
        return;
    }
    try {
        ScreenCursor::Busy busy;
        dtmDevolucaoCheque->devolve(codigos, alineaEscolhida());
    } catch (const AlteradoPorOutraEstacao& e) {
        // The lot is no longer generated: it leaves the list.
        barraSelecao->reset();
        Dialogs::messageBox(this, e.message(), QStringLiteral("Atenção"));
        // Rereads only the current lot row, so the list shows the change made at the other
        // station.
        dtmDevolucaoCheque->qryLoteCheque().refreshRow();
        edLinhaCheque->setFocus();
        return;
    } catch (...) {
        barraSelecao->reset();
        throw; // the general error display tells what failed
    }
    Dialogs::messageBox(this, QStringLiteral("Alteração realizada com sucesso!!"),
                        QStringLiteral("Informação"));
    // Reopened so the grid shows the cheques as the database holds them after the return.
    q.close();
    q.open();
    barraSelecao->reset();
    showStatus(QStringLiteral("%1 cheque(s) devolvido(s).").arg(codigos.size()));
    edLinhaCheque->setFocus();
}

void TfrmDevolucaoCheque::carregaAlineas() {
    // The reasons as the table holds them now; the one chosen stays chosen while listed.
    const int escolhida = alineaEscolhida();
    Dataset& q = dtmDevolucaoCheque->qryAlinea();
    q.close();
    q.open();
    cbAlinea->clear();
    // Each item shows "number - description" and carries cod_alinea as its data, which is what
    // alineaEscolhida reads and devolve receives.
    for (q.first(); !q.eof(); q.next())
        cbAlinea->addItem(q.asString(QStringLiteral("num_alinea")) + QStringLiteral(" - ") +
                              q.asString(QStringLiteral("dsc_alinea")),
                          q.asInteger(QStringLiteral("cod_alinea")));
    q.close();
    // findData gives -1 when the former reason is gone or none was chosen, and index -1 brings
    // back the placeholder.
    cbAlinea->setCurrentIndex(cbAlinea->findData(escolhida));
    // The box shows the start of a reason; its list shows each one whole.
    cbAlinea->view()->setMinimumWidth(cbAlinea->view()->sizeHintForColumn(0) + 24);
}

int TfrmDevolucaoCheque::alineaEscolhida() const {
    // Returns 0 while the placeholder is shown; otherwise the cod_alinea of the chosen item.
    return cbAlinea->currentData().toInt();
}

// Shows the warning, then either clears the box for a fresh entry or selects its text so the next
// keystrokes or scan replace it.
void TfrmDevolucaoCheque::recusaLinha(const QString& texto, bool limpa) {
    Dialogs::messageDlg(texto, Dialogs::Kind::Warning, {Dialogs::Button::Ok});
    if (limpa)
        edLinhaCheque->clear();
    else
        edLinhaCheque->selectAll();
    edLinhaCheque->setFocus();
}

void TfrmDevolucaoCheque::edLinhaChequeEnter() {
    const QString digitos = edLinhaCheque->digits();
    // A short line is kept and selected, so the operator can retype it or scan again over it.
    if (digitos.size() < TamanhoLinhaCheque)
        return recusaLinha(MensagemLinhaIncompleta(), false);
    const QChar r = ValidaLinhaCheque(digitos);
    // The check returns '0' for a valid line and another character that picks the message; an
    // invalid line is cleared since it must be read again whole.
    if (r != QLatin1Char('0'))
        return recusaLinha(MensagemLinhaCheque(r), true);
    const LinhaCheque linha = SeparaLinhaCheque(digitos);
    // Shows the line split into its fields while the cheque is looked up.
    edLinhaCheque->setText(linha.formatted());
    const auto cheque = dtmDevolucaoCheque->localiza(linha);
    if (!cheque)
        return recusaLinha(QStringLiteral("Nenhum cheque capturado tem esta linha!"), false);
    // Only cheques of lots whose file was generated can be returned.
    if (!cheque->loteGerado)
        return recusaLinha(QStringLiteral("O cheque é do lote %1, cujo arquivo ainda não foi "
                                          "gerado!")
                               .arg(cheque->numLote),
                           false);
    if (cheque->reapresentadoDuasVezes)
        return recusaLinha(QStringLiteral("O cheque já foi reapresentado duas vezes e excedeu a\n\r"
                                          "quantidade limite de vezes para devolução!"),
                           false);

    Dataset& lotes = dtmDevolucaoCheque->qryLoteCheque();
    // The cheque belongs to another lot, or the list is empty: the lot cursor has to move, and the
    // operator is asked first only when marks exist that the move drops.
    if (lotes.isEmpty() || lotes.asInteger(QStringLiteral("cod_lote")) != cheque->codLote) {
        const int marcados = gradeCheques->selectedCount();
        if (marcados > 0 &&
            Dialogs::messageDlg(QStringLiteral("O cheque é do lote %1. Os %2 cheque(s) "
                                               "selecionado(s) do lote %3 deixarão de estar "
                                               "selecionados.\n\rDeseja continuar?")
                                    .arg(cheque->numLote)
                                    .arg(marcados)
                                    .arg(lotes.asString(QStringLiteral("num_lote"))),
                                Dialogs::Kind::Confirmation,
                                {Dialogs::Button::Yes, Dialogs::Button::No}) !=
                Dialogs::Button::Yes) {
            edLinhaCheque->selectAll();
            edLinhaCheque->setFocus();
            return;
        }
        // Its row was read with the cheque, so also a lot generated by another copy since the
        // list was read; the lots around it are read as the list shows them.
        if (cheque->linhaDoLote.isEmpty())
            lotes.locate(QStringLiteral("cod_lote"), cheque->codLote);
        else
            lotes.gotoRow(cheque->linhaDoLote);
    }
    Dataset& cheques = dtmDevolucaoCheque->qryCheque();
    // When the cheque's row is not found in the grid nothing is marked, but the status still
    // reports the current count.
    if (cheques.locate(QStringLiteral("cod_cheque"), cheque->codCheque))
        gradeCheques->setRowSelected(cheques.currentRow(), true);
    showStatus(QStringLiteral("Cheque %1 do lote %2 selecionado; %3 selecionado(s).")
                   .arg(linha.numCheque, cheque->numLote)
                   .arg(gradeCheques->selectedCount()));
    // Cleared for the next scan; each accepted line adds to the selection until "Devolver" is
    // pressed.
    edLinhaCheque->clear();
    edLinhaCheque->setFocus();
}
