#include "payroll/ufrmGeraArqPagFuncionario.h"

#include "core/Sessao.h"
#include "platform/data/DbError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/files/RecordFile.h"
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
const QString ProximoDiaUtil = QStringLiteral("Próximo dia útil");

QLabel* rotulo(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

// The question before a reference month is paid again, naming who has it paid already (the
// first ones, when they are many).
QString perguntaMesPago(const QString& referencia, const QStringList& nomes) {
    constexpr int Listados = 10;
    QStringList linhas = nomes.mid(0, Listados);
    if (nomes.size() > Listados)
        linhas << QStringLiteral("e mais %1 funcionário(s)").arg(nomes.size() - Listados);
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

    body()->addWidget(rotulo(QStringLiteral("Selecione o Associado desejado"), this));
    RxDBGrid1 = new DbGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setMinimumSize(760, 150);
    RxDBGrid1->onDrawColumnCell = &DbGrid::paintCurrentRow;
    RxDBGrid1->installEventFilter(this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* pesquisar = PopupMenu1->addAction(QStringLiteral("Pesquisar"));
    pesquisar->setObjectName(QStringLiteral("Pesquisar1"));
    connect(pesquisar, &QAction::triggered, this,
            guard(this, &TfrmGeraArqPagFuncionario::Pesquisar1Click));
    RxDBGrid1->setPopupMenu(PopupMenu1);
    body()->addWidget(RxDBGrid1);

    auto* criterios = new QGridLayout;
    DateEdit1 = new DbDateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setFixedWidth(110);
    DateEdit1->setCaption(QStringLiteral("Data pagamento"));
    UAnoMes1 = new TUAnoMes(this);
    UAnoMes1->setObjectName(QStringLiteral("UAnoMes1"));
    // Left at the current month, where the control starts: a payment recorded without
    // stepping it belongs to the month it is made in, never to a fixed past month.
    UAnoMes1->SetButtonsEnabled(TButtonEnabled::beAno | TButtonEnabled::beMes);
    UAnoMes1->SetReadOnly(true);
    UAnoMes1->setFixedSize(90, DateEdit1->sizeHint().height());
    RxDBLookupCombo1 = new DbLookupComboBox(this);
    RxDBLookupCombo1->setObjectName(QStringLiteral("RxDBLookupCombo1"));
    RxDBLookupCombo1->setDropDownRows(8);
    RxDBLookupCombo1->setMinimumWidth(240);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({ProximoDiaUtil, QStringLiteral("Dia útil anterior")});
    criterios->addWidget(rotulo(QStringLiteral("Data pagamento"), this), 0, 0);
    criterios->addWidget(rotulo(QStringLiteral("Mês referência"), this), 0, 1);
    criterios->addWidget(rotulo(QStringLiteral("Cód. movimento"), this), 0, 2);
    criterios->addWidget(rotulo(QStringLiteral("Tratamento feriado"), this), 0, 3);
    criterios->addWidget(DateEdit1, 1, 0);
    criterios->addWidget(UAnoMes1, 1, 1);
    criterios->addWidget(RxDBLookupCombo1, 1, 2);
    criterios->addWidget(ComboBox1, 1, 3);
    criterios->setColumnStretch(4, 1);
    body()->addLayout(criterios);

    body()->addWidget(rotulo(QStringLiteral("Relação de funcionários"), this));
    RxDBGrid2 = new DbGrid(this);
    RxDBGrid2->setObjectName(QStringLiteral("RxDBGrid2"));
    RxDBGrid2->setMinimumSize(760, 220);
    RxDBGrid2->setMultiSelect(true);
    RxDBGrid2->onDrawColumnCell = &DbGrid::paintCurrentRow;
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* todos = PopupMenu2->addAction(QStringLiteral("Selecionar todos"));
    todos->setObjectName(QStringLiteral("Selecionartodos1"));
    connect(todos, &QAction::triggered, this,
            guard(this, &TfrmGeraArqPagFuncionario::Selecionartodos1Click));
    QAction* desfazer = PopupMenu2->addAction(QStringLiteral("Desfazer seleção"));
    desfazer->setObjectName(QStringLiteral("Desfazerseleo1"));
    connect(desfazer, &QAction::triggered, this,
            guard(this, &TfrmGeraArqPagFuncionario::Desfazerseleo1Click));
    RxDBGrid2->setPopupMenu(PopupMenu2);
    body()->addWidget(RxDBGrid2);

    auto* rodape = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("Gerar arquivo"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // Reached with Tab (or Alt+G) but never pressed by a stray Enter: it is no default button.
    // A click leaves the focus where it was, so a date still being typed is checked on press.
    SpeedButton1->setFocusPolicy(Qt::TabFocus);
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setShortcut(QKeySequence(Qt::AltModifier | Qt::Key_G));
    SpeedButton1->setToolTip(QStringLiteral("Gerar o arquivo de pagamento dos funcionários "
                                            "selecionados (Alt+G)"));
    // The data module refuses a role without the permission too; the button says it first.
    SpeedButton1->setEnabled(Sessao::permite(Permissao::GerarArquivos));
    connect(SpeedButton1, &QPushButton::clicked, this,
            guard(this, &TfrmGeraArqPagFuncionario::SpeedButton1Click));
    barra = new SelectionBar(QStringLiteral("Registros gerados:"), this);
    barra->follow(RxDBGrid2);
    rodape->addWidget(SpeedButton1);
    rodape->addSpacing(12);
    rodape->addWidget(barra, 1);
    body()->addLayout(rodape);

    setTabOrder(DateEdit1, RxDBLookupCombo1);
    setTabOrder(RxDBLookupCombo1, ComboBox1);
    setTabOrder(ComboBox1, RxDBGrid2);
    setTabOrder(RxDBGrid2, SpeedButton1);

    connect(RxDBLookupCombo1, &DbLookupComboBox::dropDown, this,
            guard(this, &TfrmGeraArqPagFuncionario::RxDBLookupCombo1DropDown));
    connect(RxDBLookupCombo1, &DbLookupComboBox::closeUp, this,
            guard(this, &TfrmGeraArqPagFuncionario::RxDBLookupCombo1CloseUp));
    // A pick is written after the list closed up (and a pick with the keys has no drop-down):
    // every pick reads the employee list again, the same code too.
    connect(RxDBLookupCombo1, &DbLookupComboBox::changed, this,
            guard(this, &TfrmGeraArqPagFuncionario::RxDBLookupCombo1Change));
}

TfrmGeraArqPagFuncionario::~TfrmGeraArqPagFuncionario() {
    disconnectChildren();
}

void TfrmGeraArqPagFuncionario::showEvent(QShowEvent* event) {
    ScreenFrame::showEvent(event);
    guarded([this] { FormShow(); });
}

void TfrmGeraArqPagFuncionario::FormShow() {
    if (!dtmGeraArqPagFuncionario) {
        dtmGeraArqPagFuncionario = new TdtmGeraArqPagFuncionario(m_cnx, this);
        TdtmGeraArqPagFuncionario* d = dtmGeraArqPagFuncionario;
        RxDBGrid1->setColumns({QStringLiteral("nom_associado"), QStringLiteral("idt_tpo_associado"),
                               QStringLiteral("num_cgc_cpf"), QStringLiteral("num_bancoob"),
                               QStringLiteral("num_ag_bancoob"), QStringLiteral("num_conv_bancoob"),
                               QStringLiteral("idt_dst_mov_bancoob")});
        RxDBGrid1->setDataSource(&d->dtsAssociado);
        RxDBGrid1->setColumnWidths({260, 40, 130, 70, 70, 80, 80});
        RxDBLookupCombo1->setListSource(&d->dtsLkpMovimento, QStringLiteral("cod_movimento"),
                                        QStringLiteral("dsc_movimento"));
        RxDBGrid2->setColumns({QStringLiteral("nom_departamento"),
                               QStringLiteral("nom_funcionario"), QStringLiteral("num_cpf"),
                               QStringLiteral("num_cc_bancoob"), QStringLiteral("vlr_salario")});
        RxDBGrid2->setDataSource(&d->dtsFuncionario);
        RxDBGrid2->setColumnWidths({170, 260, 120, 100, 100});
    }
    TdtmGeraArqPagFuncionario* d = dtmGeraArqPagFuncionario;
    d->qryAssociado.close();
    d->qryAssociado.open();
    d->qryLkpMovimento.close();
    d->qryLkpMovimento.open();
    d->qryFuncionario.close();
    DateEdit1->clear();
    RxDBLookupCombo1->setKeyValue(QVariant());
    d->codMovimento = QVariant();
    ComboBox1->setCurrentIndex(0);
    DateEdit1->setFocus();
}

bool TfrmGeraArqPagFuncionario::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RxDBGrid1 && event->type() == QEvent::FocusIn)
        guarded([this] { RxDBGrid1Enter(); });
    return ScreenFrame::eventFilter(watched, event);
}

void TfrmGeraArqPagFuncionario::RxDBGrid1Enter() {
    if (!dtmGeraArqPagFuncionario)
        return;
    dtmGeraArqPagFuncionario->qryFuncionario.close();
    RxDBLookupCombo1->setKeyValue(QVariant());
    dtmGeraArqPagFuncionario->codMovimento = QVariant();
}

void TfrmGeraArqPagFuncionario::RxDBLookupCombo1DropDown() {
    Dataset& q = dtmGeraArqPagFuncionario->qryLkpMovimento;
    q.close();
    q.open();
}

void TfrmGeraArqPagFuncionario::RxDBLookupCombo1CloseUp() {
    TdtmGeraArqPagFuncionario* d = dtmGeraArqPagFuncionario;
    const QVariant escolhido = RxDBLookupCombo1->keyValue();
    // The list already open for the code shown is not read again: its selection stays (a pick
    // is read by the change that follows).
    const int codigo = escolhido.isNull() ? 0 : escolhido.toInt();
    if (d->qryFuncionario.isOpen() &&
        d->qryFuncionario.param(QStringLiteral("pCodMovimento")).toInt() == codigo &&
        d->qryFuncionario.param(QStringLiteral("pCodAssociado")).toInt() ==
            (d->qryAssociado.isEmpty()
                 ? 0
                 : d->qryAssociado.asInteger(QStringLiteral("cod_associado"))))
        return;
    d->codMovimento = escolhido;
    reabreFuncionarios();
}

void TfrmGeraArqPagFuncionario::RxDBLookupCombo1Change() {
    dtmGeraArqPagFuncionario->codMovimento = RxDBLookupCombo1->keyValue();
    reabreFuncionarios();
}

void TfrmGeraArqPagFuncionario::reabreFuncionarios() {
    const ScreenCursor::Busy ampulheta;
    Dataset& q = dtmGeraArqPagFuncionario->qryFuncionario;
    q.close();
    q.open();
}

void TfrmGeraArqPagFuncionario::Pesquisar1Click() {
    const QString nome = Dialogs::inputBox(QStringLiteral("Digite o nome do associado"),
                                           QStringLiteral("Associado"), QString());
    if (!nome.isEmpty())
        dtmGeraArqPagFuncionario->qryAssociado.locate(QStringLiteral("nom_associado"), nome);
}

void TfrmGeraArqPagFuncionario::Selecionartodos1Click() {
    RxDBGrid2->selectAllRows();
}

void TfrmGeraArqPagFuncionario::Desfazerseleo1Click() {
    RxDBGrid2->clearRowSelection();
}

void TfrmGeraArqPagFuncionario::informa(const QString& text) {
    Dialogs::messageBox(this, text, Informacao);
}

void TfrmGeraArqPagFuncionario::SpeedButton1Click() {
    TdtmGeraArqPagFuncionario* d = dtmGeraArqPagFuncionario;
    const QList<Bookmark> selecionados = RxDBGrid2->selectedRows();
    barra->start(int(selecionados.size()));
    if (selecionados.isEmpty()) {
        informa(QStringLiteral("Selecione os funcionários a serem\n\rincluídos no arquivo de "
                               "pagamento!"));
        return;
    }
    if (DateEdit1->isEmptyMask()) {
        informa(QStringLiteral("Favor informar a data do pagamento!"));
        return;
    }
    // The button takes no focus: a date still in the box is checked here as on leaving it.
    if (!DateEdit1->checkText())
        return;
    const QString referencia = UAnoMes1->GetReferencia();
    if (referencia.isEmpty()) {
        informa(QStringLiteral("Favor informar o mês de referência do pagamento!"));
        return;
    }
    // Every value must fit its place in the file before anything is asked or recorded, and the
    // employees already paid for the month are named.
    QStringList jaPagos;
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
    if (resposta != Button::Yes)
        return;
    const QString arquivo = Dialogs::saveFile(this, QCoreApplication::applicationDirPath(),
                                              QStringLiteral("txt"), QStringLiteral("*.txt"));
    if (arquivo.isEmpty())
        return;

    TdtmGeraArqPagFuncionario::Pedido pedido;
    pedido.arquivo = arquivo;
    pedido.dataDigitada = DateEdit1->displayText();
    pedido.mesReferencia = referencia;
    pedido.tratamento =
        ComboBox1->currentText() == ProximoDiaUtil ? QStringLiteral("P") : QStringLiteral("A");
    pedido.selecionados = selecionados;
    pedido.pagaMesNovamente = !jaPagos.isEmpty();
    pedido.progresso = [this](int i) {
        barra->setProgress(i);
        if (i > 0)
            barra->setDone(i);
    };
    try {
        const ScreenCursor::Busy ampulheta;
        d->geraArquivo(pedido);
    } catch (const RelacaoDesatualizada& e) {
        barra->setProgress(0);
        informa(e.message());
        return;
    } catch (const std::exception& e) {
        barra->setProgress(0);
        Dialogs::messageDlg(QStringLiteral("Ocorreu um erro inesperado ao gerar o arquivo: ") +
                                QString::fromStdString(e.what()),
                            Dialogs::Kind::Error, {Dialogs::Button::Ok});
        return;
    }
    barra->reset();
    informa(QStringLiteral("Arquivo gerado com sucesso!!"));

    d->qryFuncionario.close();
    DateEdit1->clear();
    RxDBLookupCombo1->setKeyValue(QVariant());
    d->codMovimento = QVariant();
    ComboBox1->setCurrentIndex(0);
    DateEdit1->setFocus();
}
