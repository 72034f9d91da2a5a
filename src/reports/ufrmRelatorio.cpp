/*
 * Runs the report screen: the member lookup, four radio buttons for the listing kind, a period box
 * with two dates and a lot number, and a department box. The data module is created on the first
 * showing, and each showing reopens the lookup queries and resets every field. Choosing a kind
 * updates m_kind and tipoEscolhido() enables either the period box, for the three cheque kinds, or
 * the department box, for the employee kind. The generate button checks that a member was chosen
 * and goes to the cheque path, which also checks the dates, or to the employee path. Each path
 * opens a query, stops with a message when it is empty, and otherwise prepares and previews the
 * matching listing.
 */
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

// A button's id, m_kind and the index here are the same number; kinds 0 to 2 are passed as
// TipoCheques(kind) and index PeriodTitles, so these three arrays must stay in the same order.
const char* const Kinds[] = {"Cheques capturados (não gerados)", "Cheques depositados (gerados)",
                             "Cheques devolvidos", "Salário de funcionários"};
const char* const PeriodTitles[] = {" Período de captura do lote ", " Período de geração do lote ",
                                    " Período de devolução do lote "};
constexpr int EmployeeKind = 3;

} // namespace

TfrmRelatorio::TfrmRelatorio(Connection* cnx, QWidget* parent)
    : ScreenFrame(QStringLiteral(" Relatórios"), parent), m_cnx(cnx) {
    setObjectName(QStringLiteral("frmRelatorio"));
    setHelpPage(QStringLiteral("relatorios"));

    auto* top = new QGridLayout;
    top->setContentsMargins(10, 8, 10, 4);
    auto* lblAssociado = new QLabel(QStringLiteral("Associado"), this);
    cbAssociado = new LookupBox(this);
    cbAssociado->setObjectName(QStringLiteral("cbAssociado"));
    cbAssociado->setMinimumWidth(420);
    lblAssociado->setBuddy(cbAssociado);
    top->addWidget(lblAssociado, 0, 0);
    top->addWidget(cbAssociado, 1, 0);

    grpTipo = new QGroupBox(QStringLiteral(" Relatório desejado "), this);
    grpTipo->setObjectName(QStringLiteral("grpTipo"));
    botoesTipo = new QButtonGroup(this);
    botoesTipo->setObjectName(QStringLiteral("botoesTipo"));
    auto* kinds = new QGridLayout(grpTipo);
    // Two columns of two: button i goes to row i%2 and column i/2, so button 3 lands in row 1,
    // column 1.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(Kinds[i]), grpTipo);
        b->setObjectName(QStringLiteral("rbTipo%1").arg(i));
        botoesTipo->addButton(b, i);
        kinds->addWidget(b, i % 2, i / 2);
    }
    // Checked before idToggled is connected, while m_kind is already 0, so no tipoEscolhido() runs
    // here.
    botoesTipo->button(0)->setChecked(true);
    top->addWidget(grpTipo, 2, 0);

    grpPeriodo = new QGroupBox(QString::fromUtf8(PeriodTitles[0]), this);
    grpPeriodo->setObjectName(QStringLiteral("grpPeriodo"));
    auto* period = new QGridLayout(grpPeriodo);
    edDe = DbDateEdit::periodBox(grpPeriodo, "edDe", QStringLiteral("Início"));
    edAte = DbDateEdit::periodBox(grpPeriodo, "edAte", QStringLiteral("Término"));
    edLote = new QLineEdit(QStringLiteral("0"), grpPeriodo);
    edLote->setObjectName(QStringLiteral("edLote"));
    // Up to seven digits, or none; on leaving the box the text is rewritten through toInt, so an
    // empty box becomes "0" and "007" becomes "7".
    edLote->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}")), this));
    edLote->setMaxLength(7);
    edLote->setAlignment(Qt::AlignRight);
    edLote->setFixedWidth(90);
    edLote->setToolTip(QStringLiteral("Nº do lote (0: todos)"));
    connect(edLote, &QLineEdit::editingFinished, this,
            [this] { edLote->setText(QString::number(edLote->text().toInt())); });
    auto* lblInicio = new QLabel(QStringLiteral("Início"), grpPeriodo);
    auto* lblTermino = new QLabel(QStringLiteral("Término"), grpPeriodo);
    lblInicio->setBuddy(edDe);
    lblTermino->setBuddy(edAte);
    period->addWidget(lblInicio, 0, 0);
    period->addWidget(lblTermino, 0, 1);
    period->addWidget(edDe, 1, 0);
    period->addWidget(edAte, 1, 1);
    period->addWidget(edLote, 1, 2);
    period->setColumnStretch(3, 1);
    top->addWidget(grpPeriodo, 3, 0);

    grpDepartamento = new QGroupBox(QStringLiteral(" Informe o  departamento "), this);
    grpDepartamento->setObjectName(QStringLiteral("grpDepartamento"));
    auto* dept = new QGridLayout(grpDepartamento);
    auto* lblNome = new QLabel(QStringLiteral("Nome"), grpDepartamento);
    cbDepartamento = new LookupBox(grpDepartamento);
    cbDepartamento->setObjectName(QStringLiteral("cbDepartamento"));
    cbDepartamento->setToolTip(QStringLiteral("Delete: todos os departamentos"));
    cbDepartamento->installEventFilter(this);
    lblNome->setBuddy(cbDepartamento);
    dept->addWidget(lblNome, 0, 0);
    dept->addWidget(cbDepartamento, 1, 0);
    top->addWidget(grpDepartamento, 4, 0);

    btnGerar = new QPushButton(QStringLiteral("Gerar relatório"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnGerar->setAutoDefault(false);
    top->addWidget(btnGerar, 5, 0, Qt::AlignRight);
    body()->addLayout(top);

    // idToggled fires for both the button turned off and the one turned on; only the newly checked
    // id acts, so tipoEscolhido() runs once per change.
    connect(botoesTipo, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on && id != m_kind) {
            m_kind = id;
            tipoEscolhido();
        }
    });
    // Opening the department list reloads it for the member chosen at that moment.
    connectGuarded(cbDepartamento, &LookupBox::dropDown, this,
                   &TfrmRelatorio::cbDepartamentoDropDown);
    // The departments belong to the member: another member leaves no department chosen.
    connect(cbAssociado, &QComboBox::currentIndexChanged, this,
            [this] { cbDepartamento->clearChoice(); });
    connectGuarded(btnGerar, &QPushButton::clicked, this, &TfrmRelatorio::btnGerarClick);
    setTabOrder(cbAssociado, botoesTipo->button(0));
}

int TfrmRelatorio::itemIndex() const {
    return m_kind;
}

// Checking the button fires idToggled, which updates m_kind only when the index differs; an index
// outside 0 to 3 gives a null button.
void TfrmRelatorio::setItemIndex(int index) {
    botoesTipo->button(index)->setChecked(true);
}

TfrmRelatorio::~TfrmRelatorio() {
    disconnectChildren();
}

// The data module is created once, owned by the screen, and the lookup boxes are bound to its
// queries only at that point; each later showing reopens the queries so that the lists reflect the
// database as it is now.
void TfrmRelatorio::FormShow() {
    if (!dtmRelatorio) {
        dtmRelatorio = new TdtmRelatorio(m_cnx, this);
        cbAssociado->setList(dtmRelatorio->qryLkpAssociado(), QStringLiteral("cod_associado"),
                             QStringLiteral("nom_associado"));
        cbDepartamento->setList(dtmRelatorio->qryLkpDepartamento(),
                                QStringLiteral("cod_departamento"),
                                QStringLiteral("nom_departamento"));
    }
    dtmRelatorio->qryLkpAssociado()->close();
    dtmRelatorio->qryLkpAssociado()->open();
    dtmRelatorio->qryLkpDepartamento()->close();
    dtmRelatorio->qryLkpDepartamento()->setParam(QStringLiteral("pCodAssociado"), associado());
    dtmRelatorio->qryLkpDepartamento()->open();

    cbAssociado->clearChoice();
    // setItemIndex(0) does nothing when kind 0 is already chosen, so the box states below are set
    // explicitly for kind 0.
    setItemIndex(0);
    // A screen opened again starts from nothing typed.
    LimpaCampos(QStringLiteral("N"));
    cbAssociado->setFocus();
    grpPeriodo->setEnabled(true);
    grpDepartamento->setEnabled(false);
}

// Delete clears the department choice and is consumed, so the box never sees the key; an empty
// department is then sent to the query as null.
bool TfrmRelatorio::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbDepartamento && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        cbDepartamento->clearChoice();
        return true;
    }
    return ScreenFrame::eventFilter(watched, event);
}

// Only the cheque kinds have a period title; for the employee kind the period box keeps its last
// title but is disabled.
void TfrmRelatorio::tipoEscolhido() {
    const int kind = itemIndex();
    if (kind < EmployeeKind)
        grpPeriodo->setTitle(QString::fromUtf8(PeriodTitles[kind]));
    grpPeriodo->setEnabled(kind < EmployeeKind);
    grpDepartamento->setEnabled(kind == EmployeeKind);
    LimpaCampos(QStringLiteral("N"));
}

void TfrmRelatorio::cbDepartamentoDropDown() {
    Dataset* q = dtmRelatorio->qryLkpDepartamento();
    q->close();
    q->setParam(QStringLiteral("pCodAssociado"), associado());
    q->open();
}

// "S" also clears the member and sets the kind back to the first; any other value clears only the
// criteria, with the lot back to 0.
void TfrmRelatorio::LimpaCampos(const QString& todos) {
    if (todos == QLatin1String("S")) {
        cbAssociado->clearChoice();
        setItemIndex(0);
    }
    edDe->clear();
    edAte->clear();
    edLote->setText(QStringLiteral("0"));
    cbDepartamento->clearChoice();
}

QVariant TfrmRelatorio::associado() const {
    const QVariant key = cbAssociado->key();
    // No member chosen: a key no member has, so that the department list is empty.
    return key.isNull() ? QVariant(-1) : key;
}

// Whether the listing's query found rows; when it found none, says so.
bool TfrmRelatorio::temDados(Dataset* q) {
    // The cursor is set back to normal before the message box appears, because the caller is still
    // in its busy state.
    if (!q->isEmpty())
        return true;
    ScreenCursor::normal();
    atencao(QStringLiteral("Nenhuma informação encontrada que atenda aos critérios utilizados!"));
    return false;
}

void TfrmRelatorio::atencao(const QString& text) {
    Dialogs::messageBox(this, text, QStringLiteral("Atenção"));
}

void TfrmRelatorio::btnGerarClick() {
    // Every kind requires a member, judged by the box's trimmed text rather than its key.
    if (cbAssociado->currentText().trimmed().isEmpty()) {
        atencao(QStringLiteral("Favor informar o associado!"));
        return;
    }
    if (itemIndex() == EmployeeKind)
        geraRelatorioFuncionario();
    else
        geraRelatorioCheque();
}

// Both dates must be filled and valid before the query runs; an empty date box or an invalid one
// stops the path with no query.
void TfrmRelatorio::geraRelatorioCheque() {
    if (edDe->isEmptyMask()) {
        atencao(QStringLiteral("Favor informar a data de início da geração do lote!"));
        return;
    }
    if (edAte->isEmptyMask()) {
        atencao(QStringLiteral("Favor informar a data de término da geração do lote!"));
        return;
    }
    // A box still holding an impossible date is refused as on leaving it.
    if (!edDe->checkText() || !edAte->checkText())
        return;
    const int kind = itemIndex();
    const int lote = edLote->text().toInt();
    ScreenCursor::Busy busy;
    // The kind is passed as TipoCheques(kind), the lot as a number, and the member through
    // associado().
    Dataset* q = dtmRelatorio->abreCheques(TipoCheques(kind), associado(), edDe->date(),
                                           edAte->date(), lote);
    if (!temDados(q))
        return;

    TfrmRelCapDevolvido rel;
    rel.defineTipo(TipoCheques(kind));
    // The heading shows the two dates exactly as displayed, joined by "  a  ", and the lot as
    // typed.
    rel.defineCriterios(edDe->displayText() + QStringLiteral("  a  ") + edAte->displayText(),
                        QString::number(lote));
    // The rows wrap the open query and are read again by the pages and the preview; both are
    // locals that end after preview() returns.
    const Report::DatasetRows rows(*q);
    const Report::Document pages = rel.prepare(rows);
    ScreenCursor::normal();
    rel.preview(pages, rows, this);
    // Only the cheque path clears everything, member and kind included, after the preview.
    LimpaCampos(QStringLiteral("S"));
}

void TfrmRelatorio::geraRelatorioFuncionario() {
    ScreenCursor::Busy busy;
    // An empty department box sends a null department; otherwise the key of the chosen department
    // is sent.
    const QVariant dept =
        cbDepartamento->currentText().trimmed().isEmpty() ? QVariant() : cbDepartamento->key();
    Dataset* q = dtmRelatorio->abreFuncionarios(associado(), dept);
    if (!temDados(q))
        return;
    TfrmRelFuncionario rel;
    const Report::DatasetRows rows(*q);
    const Report::Document pages = rel.prepare(rows);
    ScreenCursor::normal();
    rel.preview(pages, rows, this);
}
