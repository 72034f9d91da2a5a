#include "reports/ufrmRelatorio.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/report/ReportDef.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/ScreenCursor.h"
#include "reports/LookupBox.h"
#include "reports/udtmRelatorio.h"
#include "reports/ufrmRelCapDevolvido.h"
#include "reports/ufrmRelFuncionario.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

const char* const Kinds[] = {"Cheques capturados (não gerados)", "Cheques depositados (gerados)",
                             "Cheques devolvidos", "Salário de funcionários"};
const char* const PeriodTitles[] = {" Período de captura do lote ", " Período de geração do lote ",
                                    " Período de devolução do lote "};
constexpr int EmployeeKind = 3;

DbDateEdit* dateBox(QWidget* parent, const char* name, const QString& caption) {
    auto* e = new DbDateEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setCaption(caption);
    e->setFixedWidth(110);
    return e;
}

} // namespace

TfrmRelatorio::TfrmRelatorio(Connection* cnx, QWidget* parent)
    : ScreenFrame(QStringLiteral(" Relatórios"), parent), m_cnx(cnx) {
    setObjectName(QStringLiteral("frmRelatorio"));
    setHelpPage(QStringLiteral("relatorios"));

    auto* top = new QGridLayout;
    top->setContentsMargins(10, 8, 10, 4);
    auto* lblAssociado = new QLabel(QStringLiteral("Associado"), this);
    RxDBLookupCombo1 = new LookupBox(this);
    RxDBLookupCombo1->setObjectName(QStringLiteral("RxDBLookupCombo1"));
    RxDBLookupCombo1->setMinimumWidth(420);
    lblAssociado->setBuddy(RxDBLookupCombo1);
    top->addWidget(lblAssociado, 0, 0);
    top->addWidget(RxDBLookupCombo1, 1, 0);

    RadioGroup1 = new QGroupBox(QStringLiteral(" Relatório desejado "), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1Buttons = new QButtonGroup(this);
    auto* kinds = new QGridLayout(RadioGroup1);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(Kinds[i]), RadioGroup1);
        b->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        RadioGroup1Buttons->addButton(b, i);
        kinds->addWidget(b, i % 2, i / 2);
    }
    RadioGroup1Buttons->button(0)->setChecked(true);
    top->addWidget(RadioGroup1, 2, 0);

    GroupBox1 = new QGroupBox(QString::fromUtf8(PeriodTitles[0]), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* period = new QGridLayout(GroupBox1);
    DateEdit1 = dateBox(GroupBox1, "DateEdit1", QStringLiteral("Início"));
    DateEdit2 = dateBox(GroupBox1, "DateEdit2", QStringLiteral("Término"));
    CurrencyEdit1 = new QLineEdit(QStringLiteral("0"), GroupBox1);
    CurrencyEdit1->setObjectName(QStringLiteral("CurrencyEdit1"));
    CurrencyEdit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}")), this));
    CurrencyEdit1->setMaxLength(7);
    CurrencyEdit1->setAlignment(Qt::AlignRight);
    CurrencyEdit1->setFixedWidth(90);
    CurrencyEdit1->setToolTip(QStringLiteral("Nº do lote (0: todos)"));
    connect(CurrencyEdit1, &QLineEdit::editingFinished, this,
            [this] { CurrencyEdit1->setText(QString::number(CurrencyEdit1->text().toInt())); });
    auto* lblInicio = new QLabel(QStringLiteral("Início"), GroupBox1);
    auto* lblTermino = new QLabel(QStringLiteral("Término"), GroupBox1);
    lblInicio->setBuddy(DateEdit1);
    lblTermino->setBuddy(DateEdit2);
    period->addWidget(lblInicio, 0, 0);
    period->addWidget(lblTermino, 0, 1);
    period->addWidget(DateEdit1, 1, 0);
    period->addWidget(DateEdit2, 1, 1);
    period->addWidget(CurrencyEdit1, 1, 2);
    period->setColumnStretch(3, 1);
    top->addWidget(GroupBox1, 3, 0);

    GroupBox2 = new QGroupBox(QStringLiteral(" Informe o  departamento "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* dept = new QGridLayout(GroupBox2);
    auto* lblNome = new QLabel(QStringLiteral("Nome"), GroupBox2);
    RxDBLookupCombo2 = new LookupBox(GroupBox2);
    RxDBLookupCombo2->setObjectName(QStringLiteral("RxDBLookupCombo2"));
    RxDBLookupCombo2->setToolTip(QStringLiteral("Delete: todos os departamentos"));
    RxDBLookupCombo2->installEventFilter(this);
    lblNome->setBuddy(RxDBLookupCombo2);
    dept->addWidget(lblNome, 0, 0);
    dept->addWidget(RxDBLookupCombo2, 1, 0);
    top->addWidget(GroupBox2, 4, 0);

    SpeedButton1 = new QPushButton(QStringLiteral("Gerar relatório"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    top->addWidget(SpeedButton1, 5, 0, Qt::AlignRight);
    body()->addLayout(top);

    connect(RadioGroup1Buttons, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on && id != m_kind) {
            m_kind = id;
            RadioGroup1Click();
        }
    });
    connect(RxDBLookupCombo2, &LookupBox::dropDown, this,
            guard(this, &TfrmRelatorio::RxDBLookupCombo2DropDown));
    // The departments belong to the member: another member leaves no department chosen.
    connect(RxDBLookupCombo1, &QComboBox::currentIndexChanged, this,
            [this] { RxDBLookupCombo2->clearChoice(); });
    connect(SpeedButton1, &QPushButton::clicked, this,
            guard(this, &TfrmRelatorio::SpeedButton1Click));
    setTabOrder(RxDBLookupCombo1, RadioGroup1Buttons->button(0));
}

int TfrmRelatorio::itemIndex() const {
    return m_kind;
}

void TfrmRelatorio::setItemIndex(int index) {
    RadioGroup1Buttons->button(index)->setChecked(true);
}

TfrmRelatorio::~TfrmRelatorio() {
    disconnectChildren();
}

void TfrmRelatorio::showEvent(QShowEvent* event) {
    ScreenFrame::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TfrmRelatorio::FormShow() {
    if (!dtmRelatorio) {
        dtmRelatorio = new TdtmRelatorio(m_cnx, this);
        RxDBLookupCombo1->setList(dtmRelatorio->qryLkpAssociado, QStringLiteral("cod_associado"),
                                  QStringLiteral("nom_associado"));
        RxDBLookupCombo2->setList(dtmRelatorio->qryLkpDepartamento,
                                  QStringLiteral("cod_departamento"),
                                  QStringLiteral("nom_departamento"));
    }
    dtmRelatorio->qryLkpAssociado->close();
    dtmRelatorio->qryLkpAssociado->open();
    dtmRelatorio->qryLkpDepartamento->close();
    dtmRelatorio->qryLkpDepartamento->setParam(QStringLiteral("pCodAssociado"), associado());
    dtmRelatorio->qryLkpDepartamento->open();

    RxDBLookupCombo1->clearChoice();
    setItemIndex(0);
    // A screen opened again starts from nothing typed.
    LimpaCampos(QStringLiteral("N"));
    RxDBLookupCombo1->setFocus();
    GroupBox1->setEnabled(true);
    GroupBox2->setEnabled(false);
}

bool TfrmRelatorio::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RxDBLookupCombo2 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RxDBLookupCombo2->clearChoice();
        return true;
    }
    return ScreenFrame::eventFilter(watched, event);
}

void TfrmRelatorio::RadioGroup1Click() {
    const int kind = itemIndex();
    if (kind < EmployeeKind)
        GroupBox1->setTitle(QString::fromUtf8(PeriodTitles[kind]));
    GroupBox1->setEnabled(kind < EmployeeKind);
    GroupBox2->setEnabled(kind == EmployeeKind);
    LimpaCampos(QStringLiteral("N"));
}

void TfrmRelatorio::RxDBLookupCombo2DropDown() {
    Dataset* q = dtmRelatorio->qryLkpDepartamento;
    q->close();
    q->setParam(QStringLiteral("pCodAssociado"), associado());
    q->open();
}

void TfrmRelatorio::LimpaCampos(const QString& todos) {
    if (todos == QLatin1String("S")) {
        RxDBLookupCombo1->clearChoice();
        setItemIndex(0);
    }
    DateEdit1->clear();
    DateEdit2->clear();
    CurrencyEdit1->setText(QStringLiteral("0"));
    RxDBLookupCombo2->clearChoice();
}

QVariant TfrmRelatorio::associado() const {
    const QVariant key = RxDBLookupCombo1->key();
    // No member chosen: a key no member has, so that the department list is empty.
    return key.isNull() ? QVariant(-1) : key;
}

// Whether the listing's query found rows; when it found none, says so.
bool TfrmRelatorio::temDados(Dataset* q) {
    if (!q->isEmpty())
        return true;
    ScreenCursor::normal();
    atencao(QStringLiteral("Nenhuma informação encontrada que atenda aos critérios utilizados!"));
    return false;
}

void TfrmRelatorio::atencao(const QString& text) {
    Dialogs::messageBox(this, text, QStringLiteral("Atenção"));
}

void TfrmRelatorio::SpeedButton1Click() {
    if (RxDBLookupCombo1->currentText().trimmed().isEmpty()) {
        atencao(QStringLiteral("Favor informar o associado!"));
        return;
    }
    if (itemIndex() == EmployeeKind)
        geraRelatorioFuncionario();
    else
        geraRelatorioCheque();
}

void TfrmRelatorio::geraRelatorioCheque() {
    if (DateEdit1->isEmptyMask()) {
        atencao(QStringLiteral("Favor informar a data de início da geração do lote!"));
        return;
    }
    if (DateEdit2->isEmptyMask()) {
        atencao(QStringLiteral("Favor informar a data de término da geração do lote!"));
        return;
    }
    // A box still holding an impossible date is refused as on leaving it.
    if (!DateEdit1->checkText() || !DateEdit2->checkText())
        return;
    const int kind = itemIndex();
    const int lote = CurrencyEdit1->text().toInt();
    ScreenCursor::Busy busy;
    Dataset* q = dtmRelatorio->abreCheques(TipoCheques(kind), associado(), DateEdit1->date(),
                                           DateEdit2->date(), lote);
    if (!temDados(q))
        return;

    TfrmRelCapDevolvido rel;
    rel.defineTipo(TipoCheques(kind));
    rel.qrlPeriodo = DateEdit1->displayText() + QStringLiteral("  a  ") + DateEdit2->displayText();
    rel.qrlLote = QString::number(lote);
    const Report::DatasetRows rows(*q);
    const Report::Document pages = rel.prepare(rows);
    ScreenCursor::normal();
    rel.preview(pages, rows, this);
    LimpaCampos(QStringLiteral("S"));
}

void TfrmRelatorio::geraRelatorioFuncionario() {
    ScreenCursor::Busy busy;
    const QVariant dept =
        RxDBLookupCombo2->currentText().trimmed().isEmpty() ? QVariant() : RxDBLookupCombo2->key();
    Dataset* q = dtmRelatorio->abreFuncionarios(associado(), dept);
    if (!temDados(q))
        return;
    TfrmRelFuncionario rel;
    const Report::DatasetRows rows(*q);
    const Report::Document pages = rel.prepare(rows);
    ScreenCursor::normal();
    rel.preview(pages, rows, this);
}
