/*
 * The salary payment screen: a member grid, the request boxes (payment date, reference month,
 * movement code, holiday treatment), a multi-select employee grid and the generate button, all fed
 * by a TdtmGeraArqPagFuncionario data module created on the first show. Focus entering the member
 * grid closes the employee list and clears the code, and choosing a code reopens the employee list
 * for it. Generating checks the selection and the boxes, asks the data module to check the fields
 * and name who is already paid for the month, confirms with the operator, asks for the file path
 * and passes a Pedido to geraArquivo, with progress shown on the selection bar. Only a success
 * clears the request; every refusal or failure returns with the boxes as they were.
 */
#include "payroll/ufrmGeraArqPagFuncionario.h"

#include "core/Sessao.h"
#include "platform/data/DbError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/files/RecordFile.h"
#include "platform/widgets/CaptionedRow.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupComboBox.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/ScreenCursor.h"
#include "platform/widgets/SelectionBar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Informacao = QStringLiteral("Informação");
// Shared by the holiday combo's first item and the test in btnGerarClick that maps it to
// tratamento "P"; any other text gives "A", so both uses must keep this same string.
const QString ProximoDiaUtil = QStringLiteral("Próximo dia útil");

// The question before a reference month is paid again, naming who has it paid already (the
// first ones, when they are many).
QString perguntaMesPago(const QString& referencia, const QStringList& nomes) {
    // At most ten names are listed: with 13 names, the first 10 are shown and a last line reads "e
    // mais 3 funcionário(s)".
    constexpr int Listados = 10;
    QStringList linhas = nomes.mid(0, Listados);
    if (nomes.size() > Listados)
        linhas << QStringLiteral("e mais %1 funcionário(s)").arg(nomes.size() - Listados);
    // The reference arrives as "yyyymm" and is shown as month/year: "202403" becomes "03/2024".
    // Lines are joined with "\n\r", as in the screen's other messages.
    return QStringLiteral("Já existe pagamento do mês de referência %1 para:\n\r%2\n\rTem "
                          "certeza de que deseja pagar este mês novamente e gerar o arquivo\n\r"
                          "de pagamento para estes funcionários?")
        .arg(referencia.mid(4) + QLatin1Char('/') + referencia.left(4),
             linhas.join(QStringLiteral("\n\r")));
}

} // namespace

TfrmGeraArqPagFuncionario::TfrmGeraArqPagFuncionario(Connection* cnx, QWidget* parent)
    : ScreenFrame(QStringLiteral(" Gerar Arquivo Pagamento Salário"), parent), m_cnx(cnx) {
    setObjectName(QStringLiteral("frmGeraArqPagFuncionario"));
    setHelpPage(QStringLiteral("salarios"));

    body()->addWidget(new QLabel(QStringLiteral("Selecione o Associado desejado"), this));
    gradeAssociados = new DbGrid(this);
    gradeAssociados->setObjectName(QStringLiteral("gradeAssociados"));
    gradeAssociados->setMinimumSize(760, 150);
    gradeAssociados->onDrawColumnCell = &DbGrid::paintCurrentRow;
    // The filter lets eventFilter see focus entering the member grid, which resets the code and
    // the employee list.
    gradeAssociados->installEventFilter(this);
    menuAssociados = new QMenu(this);
    menuAssociados->setObjectName(QStringLiteral("menuAssociados"));
    QAction* pesquisar = menuAssociados->addAction(QStringLiteral("Pesquisar"));
    pesquisar->setObjectName(QStringLiteral("acaoPesquisar"));
    connectGuarded(pesquisar, &QAction::triggered, this,
                   &TfrmGeraArqPagFuncionario::pesquisaAssociado);
    gradeAssociados->setPopupMenu(menuAssociados);
    body()->addWidget(gradeAssociados);

    auto* criterios = new QGridLayout;
    edDataPagamento = new DbDateEdit(this);
    edDataPagamento->setObjectName(QStringLiteral("edDataPagamento"));
    edDataPagamento->setFixedWidth(110);
    edDataPagamento->setCaption(QStringLiteral("Data pagamento"));
    mesReferencia = new TUAnoMes(this);
    mesReferencia->setObjectName(QStringLiteral("mesReferencia"));
    // Left at the current month, where the control starts: a payment recorded without
    // stepping it belongs to the month it is made in, never to a fixed past month.
    mesReferencia->SetButtonsEnabled(TButtonEnabled::beAno | TButtonEnabled::beMes);
    mesReferencia->SetReadOnly(true);
    // The month control takes the date box's height so the captioned row lines up.
    mesReferencia->setFixedSize(90, edDataPagamento->sizeHint().height());
    cbMovimento = new DbLookupComboBox(this);
    cbMovimento->setObjectName(QStringLiteral("cbMovimento"));
    cbMovimento->setDropDownRows(8);
    cbMovimento->setMinimumWidth(240);
    cbTratamento = new QComboBox(this);
    cbTratamento->setObjectName(QStringLiteral("cbTratamento"));
    // The item order matters: index 0 is the next business day, which limpaPedido restores.
    cbTratamento->addItems({ProximoDiaUtil, QStringLiteral("Dia útil anterior")});
    addCaptionedRow(criterios, this, 0,
                    {{QStringLiteral("Data pagamento"), edDataPagamento},
                     {QStringLiteral("Mês referência"), mesReferencia},
                     {QStringLiteral("Cód. movimento"), cbMovimento},
                     {QStringLiteral("Tratamento feriado"), cbTratamento}});
    criterios->setColumnStretch(4, 1);
    body()->addLayout(criterios);

    body()->addWidget(new QLabel(QStringLiteral("Relação de funcionários"), this));
    gradeFuncionarios = new DbGrid(this);
    gradeFuncionarios->setObjectName(QStringLiteral("gradeFuncionarios"));
    gradeFuncionarios->setMinimumSize(760, 220);
    // The rows selected here become the Pedido's bookmarks, in the order selectedRows returns
    // them.
    gradeFuncionarios->setMultiSelect(true);
    gradeFuncionarios->onDrawColumnCell = &DbGrid::paintCurrentRow;
    menuFuncionarios = new QMenu(this);
    menuFuncionarios->setObjectName(QStringLiteral("menuFuncionarios"));
    QAction* todos = menuFuncionarios->addAction(QStringLiteral("Selecionar todos"));
    todos->setObjectName(QStringLiteral("acaoSelecionarTodos"));
    connectGuarded(todos, &QAction::triggered, this, &TfrmGeraArqPagFuncionario::selecionaTodos);
    QAction* desfazer = menuFuncionarios->addAction(QStringLiteral("Desfazer seleção"));
    desfazer->setObjectName(QStringLiteral("acaoDesfazerSelecao"));
    connectGuarded(desfazer, &QAction::triggered, this, &TfrmGeraArqPagFuncionario::desfazSelecao);
    gradeFuncionarios->setPopupMenu(menuFuncionarios);
    body()->addWidget(gradeFuncionarios);

    auto* rodape = new QHBoxLayout;
    btnGerar = new QPushButton(QStringLiteral("Gerar arquivo"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    // Reached with Tab (or Alt+G) but never pressed by a stray Enter: it is no default button.
    // A click leaves the focus where it was, so a date still being typed is checked on press.
    btnGerar->setFocusPolicy(Qt::TabFocus);
    btnGerar->setAutoDefault(false);
    btnGerar->setShortcut(QKeySequence(Qt::AltModifier | Qt::Key_G));
    btnGerar->setToolTip(QStringLiteral("Gerar o arquivo de pagamento dos funcionários "
                                        "selecionados (Alt+G)"));
    // The data module refuses a role without the permission too; the button says it first.
    btnGerar->setEnabled(Sessao::permite(Permissao::GerarArquivos));
    connectGuarded(btnGerar, &QPushButton::clicked, this,
                   &TfrmGeraArqPagFuncionario::btnGerarClick);
    // btnGerarClick starts this bar with the selection count and feeds it progress from
    // geraArquivo.
    barraSelecao = new SelectionBar(QStringLiteral("Registros gerados:"), this);
    barraSelecao->setObjectName(QStringLiteral("barraSelecao"));
    barraSelecao->follow(gradeFuncionarios);
    rodape->addWidget(btnGerar);
    rodape->addSpacing(12);
    rodape->addWidget(barraSelecao, 1);
    body()->addLayout(rodape);

    // The date leads straight to the code, passing over the month control, which is stepped only
    // with its buttons.
    setTabOrder(edDataPagamento, cbMovimento);
    setTabOrder(cbMovimento, cbTratamento);
    setTabOrder(cbTratamento, gradeFuncionarios);
    setTabOrder(gradeFuncionarios, btnGerar);

    // Opening the list reads the codes again, so the choices reflect the database at that moment.
    connectGuarded(cbMovimento, &DbLookupComboBox::dropDown, this,
                   &TfrmGeraArqPagFuncionario::cbMovimentoDropDown);
    connectGuarded(cbMovimento, &DbLookupComboBox::closeUp, this,
                   &TfrmGeraArqPagFuncionario::cbMovimentoCloseUp);
    // A pick is written after the list closed up (and a pick with the keys has no drop-down):
    // every pick reads the employee list again, the same code too.
    connectGuarded(cbMovimento, &DbLookupComboBox::changed, this,
                   &TfrmGeraArqPagFuncionario::cbMovimentoChange);
}

TfrmGeraArqPagFuncionario::~TfrmGeraArqPagFuncionario() {
    disconnectChildren();
}

void TfrmGeraArqPagFuncionario::FormShow() {
    // The data module is created once, on the first show, with the screen as its parent; the grids
    // and the combo are bound to its sources only then, and later shows only reopen the lists.
    if (!dtmGeraArqPagFuncionario) {
        dtmGeraArqPagFuncionario = new TdtmGeraArqPagFuncionario(m_cnx, this);
        TdtmGeraArqPagFuncionario* d = dtmGeraArqPagFuncionario;
        gradeAssociados->setColumns(
            {QStringLiteral("nom_associado"), QStringLiteral("idt_tpo_associado"),
             QStringLiteral("num_cgc_cpf"), QStringLiteral("num_bancoob"),
             QStringLiteral("num_ag_bancoob"), QStringLiteral("num_conv_bancoob"),
             QStringLiteral("idt_dst_mov_bancoob")});
        gradeAssociados->setDataSource(&d->dtsAssociado());
        gradeAssociados->setColumnWidths({260, 40, 130, 70, 70, 80, 80});
        cbMovimento->setListSource(&d->dtsLkpMovimento(), QStringLiteral("cod_movimento"),
                                   QStringLiteral("dsc_movimento"));
        gradeFuncionarios->setColumns({QStringLiteral("nom_departamento"),
                                       QStringLiteral("nom_funcionario"), QStringLiteral("num_cpf"),
                                       QStringLiteral("num_cc_bancoob"),
                                       QStringLiteral("vlr_salario")});
        gradeFuncionarios->setDataSource(&d->dtsFuncionario());
        gradeFuncionarios->setColumnWidths({170, 260, 120, 100, 100});
    }
    TdtmGeraArqPagFuncionario* d = dtmGeraArqPagFuncionario;
    // Every show reads the members and the codes again and starts from an empty request.
    d->qryAssociado().close();
    d->qryAssociado().open();
    d->qryLkpMovimento().close();
    d->qryLkpMovimento().open();
    limpaPedido();
}

// The request's boxes emptied, the employee list closed until a movement code is chosen.
void TfrmGeraArqPagFuncionario::limpaPedido() {
    TdtmGeraArqPagFuncionario* d = dtmGeraArqPagFuncionario;
    // A closed employee list leaves that grid empty until a code is chosen.
    d->qryFuncionario().close();
    edDataPagamento->clear();
    cbMovimento->setKeyValue(QVariant());
    // The combo and the data module are cleared together, because the data module keeps its own
    // copy of the code for opening the employee list.
    d->escolheMovimento(QVariant());
    cbTratamento->setCurrentIndex(0);
    edDataPagamento->setFocus();
}

bool TfrmGeraArqPagFuncionario::eventFilter(QObject* watched, QEvent* event) {
    // The reset runs through guarded, and the event still goes on to the base filter, so the grid
    // receives its focus as usual.
    if (watched == gradeAssociados && event->type() == QEvent::FocusIn)
        guarded([this] { gradeAssociadosEnter(); });
    return ScreenFrame::eventFilter(watched, event);
}

void TfrmGeraArqPagFuncionario::gradeAssociadosEnter() {
    if (!dtmGeraArqPagFuncionario)
        return;
    // The employee list and the code belonged to the member previously shown, so both are dropped
    // until a code is chosen again.
    dtmGeraArqPagFuncionario->qryFuncionario().close();
    cbMovimento->setKeyValue(QVariant());
    dtmGeraArqPagFuncionario->escolheMovimento(QVariant());
}

void TfrmGeraArqPagFuncionario::cbMovimentoDropDown() {
    // Closing first makes every drop-down read the codes again, not reuse the open result.
    Dataset& q = dtmGeraArqPagFuncionario->qryLkpMovimento();
    q.close();
    q.open();
}

void TfrmGeraArqPagFuncionario::cbMovimentoCloseUp() {
    TdtmGeraArqPagFuncionario* d = dtmGeraArqPagFuncionario;
    const QVariant escolhido = cbMovimento->keyValue();
    // The list already open for the code shown is not read again: its selection stays (a pick
    // is read by the change that follows).
    const int codigo = escolhido.isNull() ? 0 : escolhido.toInt();
    if (d->qryFuncionario().isOpen() &&
        d->qryFuncionario().param(QStringLiteral("pCodMovimento")).toInt() == codigo &&
        d->qryFuncionario().param(QStringLiteral("pCodAssociado")).toInt() ==
            (d->qryAssociado().isEmpty()
                 ? 0
                 : d->qryAssociado().asInteger(QStringLiteral("cod_associado"))))
        return;
    // The code is handed to the data module before reopening, since the list opens for the code it
    // holds.
    d->escolheMovimento(escolhido);
    reabreFuncionarios();
}

void TfrmGeraArqPagFuncionario::cbMovimentoChange() {
    dtmGeraArqPagFuncionario->escolheMovimento(cbMovimento->keyValue());
    reabreFuncionarios();
}

void TfrmGeraArqPagFuncionario::reabreFuncionarios() {
    // The busy cursor lasts for the whole reopen and is restored when the scope ends, even if the
    // reading throws.
    const ScreenCursor::Busy ampulheta;
    Dataset& q = dtmGeraArqPagFuncionario->qryFuncionario();
    q.close();
    q.open();
}

void TfrmGeraArqPagFuncionario::pesquisaAssociado() {
    const QString nome = Dialogs::inputBox(QStringLiteral("Digite o nome do associado"),
                                           QStringLiteral("Associado"), QString());
    // Only a typed name is searched for; an empty answer leaves the member grid where it was.
    if (!nome.isEmpty())
        dtmGeraArqPagFuncionario->qryAssociado().locate(QStringLiteral("nom_associado"), nome);
}

void TfrmGeraArqPagFuncionario::selecionaTodos() {
    gradeFuncionarios->selectAllRows();
}

void TfrmGeraArqPagFuncionario::desfazSelecao() {
    gradeFuncionarios->clearRowSelection();
}

void TfrmGeraArqPagFuncionario::informa(const QString& text) {
    Dialogs::messageBox(this, text, Informacao);
}

void TfrmGeraArqPagFuncionario::btnGerarClick() {
    TdtmGeraArqPagFuncionario* d = dtmGeraArqPagFuncionario;
    const QList<Bookmark> selecionados = gradeFuncionarios->selectedRows();
    // The bar is started with the count before any check, so an empty selection shows zero.
    barraSelecao->start(int(selecionados.size()));
    if (selecionados.isEmpty()) {
        informa(QStringLiteral("Selecione os funcionários a serem\n\rincluídos no arquivo de "
                               "pagamento!"));
        return;
    }
    // isEmptyMask is true when nothing was typed into the date mask.
    if (edDataPagamento->isEmptyMask()) {
        informa(QStringLiteral("Favor informar a data do pagamento!"));
        return;
    }
    // The button takes no focus: a date still in the box is checked here as on leaving it.
    if (!edDataPagamento->checkText())
        return;
    // GetReferencia gives the month as "yyyymm", the form jaPagosNoMes and perguntaMesPago expect.
    const QString referencia = mesReferencia->GetReferencia();
    if (referencia.isEmpty()) {
        informa(QStringLiteral("Favor informar o mês de referência do pagamento!"));
        return;
    }
    // Every value must fit its place in the file before anything is asked or recorded, and the
    // employees already paid for the month are named.
    QStringList jaPagos;
    // Only these two operator errors are turned into a message here; any other exception leaves
    // this handler.
    try {
        d->verificaCampos(selecionados);
        jaPagos = d->jaPagosNoMes(selecionados, referencia);
    } catch (const CampoInvalido& e) {
        informa(e.message());
        return;
    } catch (const RelacaoDesatualizada& e) {
        informa(e.message());
        return;
    }
    // Paying a month again is asked naming who has it paid, and "Não" is what Enter answers.
    using Dialogs::Button;
    const Button resposta =
        jaPagos.isEmpty()
            ? Dialogs::messageDlg(QStringLiteral("Tem certeza de que deseja gerar o arquivo\n\rde "
                                                 "pagamento para estes funcionários?"),
                                  Dialogs::Kind::Confirmation,
                                  {Button::Yes, Button::No, Button::Cancel})
            : Dialogs::messageDlg(perguntaMesPago(referencia, jaPagos), Dialogs::Kind::Confirmation,
                                  {Button::Yes, Button::No}, Button::No);
    // Both No and Cancel, and any other way out of the dialog, stop the generation before a file
    // is asked for.
    if (resposta != Button::Yes)
        return;
    // The save dialog starts in the application's folder with a "txt" extension; an empty path
    // means the operator gave up.
    const QString arquivo = Dialogs::saveFile(this, QCoreApplication::applicationDirPath(),
                                              QStringLiteral("txt"), QStringLiteral("*.txt"));
    if (arquivo.isEmpty())
        return;

    TdtmGeraArqPagFuncionario::Pedido pedido;
    pedido.arquivo = arquivo;
    // The date goes as the text shown in the box, in the "dd/mm/yyyy" form the Pedido expects.
    pedido.dataDigitada = edDataPagamento->displayText();
    pedido.mesReferencia = referencia;
    pedido.tratamento =
        cbTratamento->currentText() == ProximoDiaUtil ? QStringLiteral("P") : QStringLiteral("A");
    pedido.selecionados = selecionados;
    // Set only when the operator was shown the paid names and answered Yes; without it the data
    // module refuses such a selection.
    pedido.pagaMesNovamente = !jaPagos.isEmpty();
    // Progress 0 only moves the bar; each positive count is also recorded as done.
    pedido.progresso = [this](int i) {
        barraSelecao->setProgress(i);
        if (i > 0)
            barraSelecao->setDone(i);
    };
    try {
        // The busy cursor lives inside the try, so it is restored before any error message
        // appears.
        const ScreenCursor::Busy ampulheta;
        d->geraArquivo(pedido);
    } catch (const RelacaoDesatualizada& e) {
        // The bar goes back to zero because nothing was recorded and the file's path keeps what it
        // held before.
        barraSelecao->setProgress(0);
        informa(e.message());
        return;
    } catch (const std::exception& e) {
        barraSelecao->setProgress(0);
        Dialogs::messageDlg(QStringLiteral("Ocorreu um erro inesperado ao gerar o arquivo: ") +
                                QString::fromStdString(e.what()),
                            Dialogs::Kind::Error, {Dialogs::Button::Ok});
        return;
    }
    // After a success the bar is reset and limpaPedido clears the request and closes the employee
    // list, while the member row stays where it was.
    barraSelecao->reset();
    informa(QStringLiteral("Arquivo gerado com sucesso!!"));

    limpaPedido();
}
