/*
 * A screen that lists the deposit/custody lots and the cheques of the current lot, and writes the
 * bank file for a lot. The data module is created on the first showing, and its onChequesLidos
 * callback runs after a lot's cheques are read. That callback enables the button and the release
 * action by permission and lot state. It also switches the cheque grid to multi-selection with a
 * menu for a generated lot, and back again otherwise. "Gerar arquivo" sends a lot not yet
 * generated to geraPrimeira and a generated one to reapresenta. Both ask for a path through
 * perguntaArquivo and write through gravaArquivo, which reports the outcome and reloads the lot
 * list on the same lot.
 */
#include "bankfiles/ufrmGeraArqDepositoCustodia.h"

#include "bankfiles/GradesLote.h"

#include "core/Sessao.h"
#include "platform/data/DbError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/files/RecordFile.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/ScreenCursor.h"
#include "platform/widgets/SelectionBar.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

namespace {

// Shown only after the writing callback in gravaArquivo returns without an exception.
const QString Sucesso = QStringLiteral("Arquivo gerado com sucesso!!");
// Prefixes the exception's own message in falhou.
const QString ErroGeracao = QStringLiteral("Ocorreu um erro inesperado ao gerar o arquivo: ");

} // namespace

// Builds only the widgets and their connections. The data module and the grids' columns wait for
// the first FormShow, so the handlers that use dtmGeraArqDepositoCustodia expect a showing to have
// happened.
TfrmGeraArqDepositoCustodia::TfrmGeraArqDepositoCustodia(Connection* cnx, QWidget* parent)
    : ScreenFrame(QStringLiteral(" Gerar Arquivo Depósito/Custódia"), parent), m_cnx(cnx) {
    setObjectName(QStringLiteral("frmGeraArqDepositoCustodia"));
    setHelpPage(QStringLiteral("geracao"));

    gradeLotes = GradesLote::lotes(this);
    gradeCheques = GradesLote::cheques(this);

    auto* rodape = new QHBoxLayout;
    btnGerar = new QPushButton(QStringLiteral("&Gerar arquivo"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    // It writes a file for the bank: pressed on purpose (Tab and Space, Alt+G, the mouse),
    // never by an Enter meant for something else.
    btnGerar->setAutoDefault(false);
    btnGerar->setToolTip(QStringLiteral("Gerar o arquivo do lote escolhido (Alt+G)"));
    // Starts disabled; chequesLidos enables it once a lot with cheques is read and the role has
    // the permission.
    btnGerar->setEnabled(false);
    barraSelecao = new SelectionBar(QStringLiteral("Registros gerados:"), this);
    barraSelecao->setObjectName(QStringLiteral("barraSelecao"));
    rodape->addWidget(btnGerar);
    rodape->addSpacing(12);
    rodape->addWidget(barraSelecao, 1);
    body()->addLayout(rodape);
    barraSelecao->follow(gradeCheques);

    menuLotes = new QMenu(this);
    menuLotes->setObjectName(QStringLiteral("menuLotes"));
    acaoPesquisar = menuLotes->addAction(QStringLiteral("Pesquisar"));
    acaoPesquisar->setObjectName(QStringLiteral("acaoPesquisar"));
    acaoRegerar = menuLotes->addAction(QStringLiteral("Regerar lote"));
    acaoRegerar->setObjectName(QStringLiteral("acaoRegerar"));
    menuCheques = new QMenu(this);
    menuCheques->setObjectName(QStringLiteral("menuCheques"));
    acaoSelecionarTodos = menuCheques->addAction(QStringLiteral("Selecionar todos"));
    acaoSelecionarTodos->setObjectName(QStringLiteral("acaoSelecionarTodos"));
    acaoDesfazerSelecao = menuCheques->addAction(QStringLiteral("Desfazer seleção"));
    acaoDesfazerSelecao->setObjectName(QStringLiteral("acaoDesfazerSelecao"));

    // Only the lot grid gets its menu here; ajustaModo gives the cheque grid its menu, and only
    // for a generated lot.
    gradeLotes->setPopupMenu(menuLotes);
    connectGuarded(acaoPesquisar, &QAction::triggered, this,
                   &TfrmGeraArqDepositoCustodia::pesquisaLote);
    connectGuarded(acaoRegerar, &QAction::triggered, this,
                   &TfrmGeraArqDepositoCustodia::regeraLote);
    connectGuarded(acaoSelecionarTodos, &QAction::triggered, this,
                   &TfrmGeraArqDepositoCustodia::selecionaTodos);
    connectGuarded(acaoDesfazerSelecao, &QAction::triggered, this,
                   &TfrmGeraArqDepositoCustodia::desfazSelecao);
    connectGuarded(btnGerar, &QPushButton::clicked, this,
                   &TfrmGeraArqDepositoCustodia::btnGerarClick);

    // One lambda serves both grids; drawCell formats only vlr_total, which only the lot grid's
    // columns include.
    const auto draw = [this](DbGridCell& cell) { drawCell(cell); };
    gradeLotes->onDrawColumnCell = draw;
    gradeCheques->onDrawColumnCell = draw;
}

// Every column but vlr_total goes to paintCurrentRow. vlr_total fills its background itself, using
// the current-row brush when selected, and then draws the formatted amount with a 3-pixel inset on
// each side.
void TfrmGeraArqDepositoCustodia::drawCell(DbGridCell& cell) const {
    if (cell.field != QLatin1String("vlr_total")) {
        DbGrid::paintCurrentRow(cell);
        return;
    }
    // The lot's total in the mask of totals, "R$ ###,###,###.00", right-aligned.
    if (cell.selected)
        cell.brush = Colors::currentRow();
    cell.fill();
    const QVariant v = cell.value();
    // A null total leaves the cell filled but empty.
    if (v.isNull())
        return;
    // The text colour comes from the palette group of the view's active state, using the
    // highlighted-text role on a selected row.
    const QPalette::ColorGroup group =
        (cell.option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    cell.painter->setPen(cell.option.palette.color(group, cell.selected ? QPalette::HighlightedText
                                                                        : QPalette::Text));
    cell.painter->setFont(cell.option.font);
    cell.painter->drawText(cell.rect.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                           Money::fromVariant(v).formatTotal());
}

void TfrmGeraArqDepositoCustodia::FormShow() {
    // Done once per screen: the module is parented to this frame, so later showings reuse it and
    // keep the columns set below.
    if (!dtmGeraArqDepositoCustodia) {
        dtmGeraArqDepositoCustodia = new TdtmGeraArqDepositoCustodia(m_cnx, this);
        dtmGeraArqDepositoCustodia->onChequesLidos = [this] { chequesLidos(); };
        releaseOnHide(&dtmGeraArqDepositoCustodia->qryLoteCheque());
        gradeLotes->setColumns({QStringLiteral("nom_associado"), QStringLiteral("num_lote"),
                                QStringLiteral("idt_dep_custodia"), QStringLiteral("ind_gerado"),
                                QStringLiteral("dat_lote"), QStringLiteral("vlr_total"),
                                QStringLiteral("qtd_total")});
        gradeLotes->setDataSource(&dtmGeraArqDepositoCustodia->dtsLoteCheque());
        // In the order of the seven columns above, so vlr_total gets 140.
        gradeLotes->setColumnWidths({300, 70, 80, 65, 85, 140, 80});
        GradesLote::colunasCheques(gradeCheques, &dtmGeraArqDepositoCustodia->dtsCheque());
    }
    barraSelecao->reset();
    // m_loteInicial is not cleared here, so every showing returns to that lot until
    // posicionaNoLote sets another.
    GradesLote::reabreLotes(dtmGeraArqDepositoCustodia->qryLoteCheque(), m_loteInicial);
    gradeLotes->setFocus();
}

// Runs as the data module's onChequesLidos callback, after each lot's cheques are read.
void TfrmGeraArqDepositoCustodia::chequesLidos() {
    // The data module refuses a role without the permission too; the controls say it first.
    const bool pode = Sessao::permite(Permissao::GerarArquivos);
    // Generating needs the permission and at least one cheque; releasing needs the permission and
    // a generated lot.
    btnGerar->setEnabled(pode && dtmGeraArqDepositoCustodia->quantidadeCheques() > 0);
    acaoRegerar->setEnabled(pode && dtmGeraArqDepositoCustodia->loteGerado());
    ajustaModo();
}

void TfrmGeraArqDepositoCustodia::ajustaModo() {
    const int lote = dtmGeraArqDepositoCustodia->codLoteAtual();
    // Lot 0 means no current lot; the cheque grid keeps its mode.
    if (lote == 0)
        return;
    const bool gerado = dtmGeraArqDepositoCustodia->loteGerado();
    // The mode is kept while the list stays on the same lot in the same state, so that reading
    // the list again keeps what the operator selected. A lot whose state changed (generated
    // here, returned or released elsewhere) gets its mode even on the same lot: otherwise a
    // lot generated while current could never have its returned cheques selected.
    if (lote == m_ultimoLote && gerado == m_modoGerado)
        return;
    m_ultimoLote = lote;
    m_modoGerado = gerado;
    // Example: lot 12 is current and not generated, so the grid uses the button colour with no
    // menu. After lot 12 is generated here and reloaded, gerado (true) differs from m_modoGerado
    // (false), so the grid turns white with multi-selection even though the lot is the same.
    gradeCheques->setBackgroundColor(gerado ? Colors::fromBgr(Colors::WhiteBgr)
                                            : palette().color(QPalette::Button));
    gradeCheques->setMultiSelect(gerado);
    gradeCheques->setPopupMenu(gerado ? menuCheques : nullptr);
}

void TfrmGeraArqDepositoCustodia::pesquisaLote() {
    const QString texto =
        Dialogs::inputBox(QStringLiteral("Digite o número do lote"), QStringLiteral("Lote"));
    // An empty answer stops; otherwise the text goes to localizaLote as typed.
    if (texto.isEmpty())
        return;
    dtmGeraArqDepositoCustodia->localizaLote(texto);
}

// Checks run in this order: returned cheques first, then the generated date read again, then a
// confirmation that defaults to "Não", and only then the module's release. Each stop leaves the
// lot unchanged.
void TfrmGeraArqDepositoCustodia::regeraLote() {
    TdtmGeraArqDepositoCustodia* dtm = dtmGeraArqDepositoCustodia;
    const int lote = dtm->codLoteAtual();
    if (lote == 0)
        return;
    const QString recusa = QStringLiteral("Não foi possível disponibilizar este lote para nova\n\r"
                                          "geração, pois o mesmo já possui cheque devolvido!");
    if (dtm->temDevolvido(lote)) {
        Dialogs::messageBox(this, recusa, QStringLiteral("Atenção"));
        return;
    }
    // Releasing a lot whose file may already be at the bank is asked first; the list may be
    // older than the lot's state, so the state is read again.
    QDate gerado;
    // If the data says the lot is not generated, the list is reloaded on the lot so the grid and
    // actions follow the current state.
    if (!dtm->geradoEm(lote, gerado)) {
        Dialogs::messageBox(this,
                            QStringLiteral("O arquivo deste lote ainda não foi gerado!\n\r"
                                           "A relação de lotes será atualizada."),
                            QStringLiteral("Informação"));
        dtm->recarregaLotes(lote);
        return;
    }
    const Dataset& lotes = dtm->qryLoteCheque();
    QString pergunta = QStringLiteral("Lote %1 - %2\n\rO arquivo deste lote já foi gerado")
                           .arg(lotes.asString(QStringLiteral("num_lote")),
                                lotes.asString(QStringLiteral("nom_associado")));
    // geradoEm may succeed with no valid date; the question then leaves the date out.
    if (gerado.isValid())
        pergunta += QStringLiteral(" em ") + gerado.toString(QStringLiteral("dd/MM/yyyy"));
    pergunta += QStringLiteral(".\n\rDeseja disponibilizar este lote para nova geração de "
                               "arquivo?");
    // Enter answers "Não": the release is a choice, never a reflex.
    if (Dialogs::messageDlg(pergunta, Dialogs::Kind::Confirmation,
                            {Dialogs::Button::Yes, Dialogs::Button::No},
                            Dialogs::Button::No) != Dialogs::Button::Yes)
        return;
    // A refusal from the module at this point gets the same text as a lot with a returned cheque.
    if (!dtm->regeraLote(lote)) {
        Dialogs::messageBox(this, recusa, QStringLiteral("Atenção"));
        return;
    }
    Dialogs::messageBox(this, QStringLiteral("Lote disponibilizado para nova geração de arquivo!!"),
                        QStringLiteral("Informação"));
    dtm->recarregaLotes(lote);
}

void TfrmGeraArqDepositoCustodia::selecionaTodos() {
    // Acts only in multi-select mode, that is, on a generated lot.
    if (gradeCheques->multiSelect())
        gradeCheques->selectAllRows();
}

void TfrmGeraArqDepositoCustodia::desfazSelecao() {
    gradeCheques->clearRowSelection();
}

void TfrmGeraArqDepositoCustodia::btnGerarClick() {
    // The enabled state is checked here too, so a call while the button is disabled does nothing.
    if (!btnGerar->isEnabled())
        return;
    if (dtmGeraArqDepositoCustodia->loteGerado())
        reapresenta();
    else
        geraPrimeira();
}

QString TfrmGeraArqDepositoCustodia::perguntaArquivo() {
    // Only "Sim" continues; "Não" and "Cancelar" both return an empty path.
    if (Dialogs::messageDlg(
            QStringLiteral("Tem certeza de que deseja gerar o arquivo para este lote?"),
            Dialogs::Kind::Confirmation,
            {Dialogs::Button::Yes, Dialogs::Button::No, Dialogs::Button::Cancel}) !=
        Dialogs::Button::Yes)
        return {};
    // Cancelling the save dialog stops before anything is written or changed.
    const QString caminho = Dialogs::saveFile(this, QApplication::applicationDirPath(),
                                              QStringLiteral("txt"), QStringLiteral("*.txt"));
    // m_arquivo changes only when a path was actually chosen.
    if (!caminho.isEmpty())
        m_arquivo = caminho;
    return caminho;
}

// Used for record, file and database errors; unlike a change made at another station, these leave
// the lot list as it is.
void TfrmGeraArqDepositoCustodia::falhou(const QString& texto) {
    barraSelecao->reset();
    Dialogs::messageDlg(ErroGeracao + texto, Dialogs::Kind::Error, {Dialogs::Button::Ok});
}

void TfrmGeraArqDepositoCustodia::geraPrimeira() {
    TdtmGeraArqDepositoCustodia* dtm = dtmGeraArqDepositoCustodia;
    // The lot is taken before any dialog, so the file and the later reload refer to the lot
    // current when the button was pressed.
    const int lote = dtm->codLoteAtual();
    // The bar is started before the confirmation and reset on every early stop.
    barraSelecao->start(dtm->quantidadeCheques());
    const QString caminho = perguntaArquivo();
    if (caminho.isEmpty()) {
        barraSelecao->reset();
        return;
    }
    // The lambda captures by reference because gravaArquivo calls it at once, inside its try
    // block.
    gravaArquivo(lote, [&] {
        dtm->geraPrimeira(lote, caminho, [this](int n) { barraSelecao->stepWhenShown(n); });
        barraSelecao->stepLast();
    });
}

void TfrmGeraArqDepositoCustodia::reapresenta() {
    TdtmGeraArqDepositoCustodia* dtm = dtmGeraArqDepositoCustodia;
    const QList<int> linhas = gradeCheques->selectedRowNumbers();
    // With no selected row nothing is started or asked.
    if (linhas.isEmpty()) {
        Dialogs::messageBox(
            this, QStringLiteral("Por favor selecione os cheques a serem reapresentados!"),
            QStringLiteral("Informação"));
        return;
    }
    const int lote = dtm->codLoteAtual();
    barraSelecao->start(dtm->quantidadeCheques());
    // The selected rows are read where they are, in the grid's order and in one pass; the list
    // stays on the operator's row. Nothing is counted as generated until the records are
    // written.
    const QList<int> codigos = dtm->codigosDe(linhas);
    // A cheque the bank would refuse stops everything before the file is asked for.
    const QStringList recusados = dtm->recusadosPelaAlinea(codigos);
    if (!recusados.isEmpty()) {
        barraSelecao->reset();
        Dialogs::messageBox(this, TdtmGeraArqDepositoCustodia::mensagemRecusa(recusados),
                            QStringLiteral("Atenção"));
        return;
    }
    const QString caminho = perguntaArquivo();
    if (caminho.isEmpty()) {
        barraSelecao->reset();
        return;
    }
    gravaArquivo(lote, [&] {
        dtm->reapresenta(codigos, caminho, [this](int i) { barraSelecao->stepWhenShown(i); });
        barraSelecao->stepLast();
    });
}

void TfrmGeraArqDepositoCustodia::gravaArquivo(int lote, const std::function<void()>& grava) {
    TdtmGeraArqDepositoCustodia* dtm = dtmGeraArqDepositoCustodia;
    try {
        // The busy cursor lives inside the try block, so it ends before any catch handler shows a
        // dialog.
        ScreenCursor::Busy busy;
        grava();
    } catch (const AlteradoPorOutraEstacao& e) {
        barraSelecao->reset();
        Dialogs::messageBox(this, e.message(), QStringLiteral("Atenção"));
        dtm->recarregaLotes(lote);
        return;
    } catch (const RecordError& e) {
        return falhou(e.message());
    } catch (const FileError& e) {
        return falhou(e.message());
    } catch (const DbError& e) {
        // Exception types not caught here leave this method.
        return falhou(e.message());
    }
    // Told only now that the file is in place and the marking committed.
    Dialogs::messageBox(this, Sucesso, QStringLiteral("Informação"));
    // The list is reloaded before the bar is reset, so the grid shows the lot's new state.
    dtm->recarregaLotes(lote);
    barraSelecao->reset();
}
