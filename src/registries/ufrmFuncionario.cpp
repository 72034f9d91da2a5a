/*
 * Edits employees on the shared registry form: member, department, name, documents, dates, salary,
 * account and a movement code. The constructor lays the fields out in three rows above the
 * inherited grid and connects the drop-downs of the department and movement boxes.
 * createDataModule binds every field, lookup and grid column to the employee data module. Each
 * time the department or movement list drops down, it is read again for the member the member box
 * shows. On each state change that leaves the main query browsing, the department list is read
 * again with 1 and "S". saveChecks asks for name, admission date, salary, account and an
 * 11-character CPF that ValidaCPF accepts.
 */
#include "registries/ufrmFuncionario.h"

#include "core/Documentos.h"
#include "platform/data/DateCodec.h"
#include "platform/widgets/Guarded.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmFuncionario::TfrmFuncionario(Connection* cnx, QWidget* parent)
    : TfrmCadastro(cnx, QStringLiteral(" Cadastro de Funcionário"), parent,
                   QStringLiteral("gradeFuncionarios")) {
    setObjectName(QStringLiteral("frmFuncionario"));
    setHelpPage(QStringLiteral("funcionarios"));

    auto* lines = new QVBoxLayout(editArea());
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);

    // Small builders hold the repeated setup, and each builder parents its widget to editArea.
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, editArea());
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // Lookup boxes show eight rows when dropped down and keep the fixed width they are given.
    auto lookup = [this](const char* name, int width) {
        auto* c = new DbLookupComboBox(editArea());
        c->setObjectName(QString::fromLatin1(name));
        c->setDropDownRows(8);
        c->setFixedWidth(width);
        return c;
    };
    auto date = [this](const char* name) {
        auto* d = new DbDateEdit(editArea());
        d->setObjectName(QString::fromLatin1(name));
        d->setFixedWidth(120);
        return d;
    };
    // Each box takes the limit of its field.
    auto box = [](auto* e, const char* name, int width) {
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(width);
        return e;
    };

    lblAssociado = label("lblAssociado", QStringLiteral("Associado"));
    cbAssociado = lookup("cbAssociado", 300);
    lblDepartamento = label("lblDepartamento", QStringLiteral("Departamento"));
    cbDepartamento = lookup("cbDepartamento", 250);
    lblNome = label("lblNome", QStringLiteral("Nome"));
    edNome = box(new DbEdit(editArea()), "edNome", 330);

    lblCpf = label("lblCpf", QStringLiteral("Cpf"));
    edCpf = box(new DbEdit(editArea()), "edCpf", 120);
    useDigitsOnly(edCpf);
    lblNascimento = label("lblNascimento", QStringLiteral("Nascimento"));
    edNascimento = date("edNascimento");
    lblIdentidade = label("lblIdentidade", QStringLiteral("Identidade"));
    edIdentidade = box(new DbEdit(editArea()), "edIdentidade", 150);
    lblAdmissao = label("lblAdmissao", QStringLiteral("Admissão"));
    edAdmissao = date("edAdmissao");
    lblDemissao = label("lblDemissao", QStringLiteral("Demissão"));
    edDemissao = date("edDemissao");

    lblSalario = label("lblSalario", QStringLiteral("Salário"));
    edSalario = box(new DbCurrencyEdit(editArea()), "edSalario", 120);
    lblConta = label("lblConta", QStringLiteral("Nº conta"));
    edConta = box(new DbEdit(editArea()), "edConta", 120);
    lblMovimento = label("lblMovimento", QStringLiteral("Cód. movimento"));
    cbMovimento = lookup("cbMovimento", 300);

    // Three lines: who and where; the person; the pay.
    auto* top = new QHBoxLayout;
    auto* middle = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    // Stacks a caption over its control in its own column and adds the column to the row. Making
    // the caption the control's buddy lets the caption's mnemonic move focus to the control.
    auto pair = [](QHBoxLayout* line, QLabel* l, QWidget* w) {
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        col->addWidget(l);
        col->addWidget(w);
        line->addLayout(col);
        l->setBuddy(w);
    };
    pair(top, lblAssociado, cbAssociado);
    pair(top, lblDepartamento, cbDepartamento);
    pair(top, lblNome, edNome);
    pair(middle, lblCpf, edCpf);
    pair(middle, lblNascimento, edNascimento);
    pair(middle, lblIdentidade, edIdentidade);
    pair(middle, lblAdmissao, edAdmissao);
    pair(middle, lblDemissao, edDemissao);
    pair(bottom, lblSalario, edSalario);
    pair(bottom, lblConta, edConta);
    pair(bottom, lblMovimento, cbMovimento);
    // The trailing stretch on each row keeps its fields packed to the left at their fixed widths.
    for (QHBoxLayout* line : {top, middle, bottom}) {
        line->setSpacing(8);
        line->addStretch(1);
    }
    lines->addLayout(top);
    lines->addLayout(middle);
    lines->addLayout(bottom);

    // The tab chain runs along the rows left to right, from the top row down.
    setTabOrder(cbAssociado, cbDepartamento);
    setTabOrder(cbDepartamento, edNome);
    setTabOrder(edNome, edCpf);
    setTabOrder(edCpf, edNascimento);
    setTabOrder(edNascimento, edIdentidade);
    setTabOrder(edIdentidade, edAdmissao);
    setTabOrder(edAdmissao, edDemissao);
    setTabOrder(edDemissao, edSalario);
    setTabOrder(edSalario, edConta);
    setTabOrder(edConta, cbMovimento);

    gradeFuncionarios = mainGrid();
    gradeFuncionarios->setMinimumSize(1022, 260);
    // Eleven columns, names among them: the window widens to show the last ones whole.
    gradeFuncionarios->setWidthFollowsColumns(true);

    // Each drop-down first reads its list again for the shown member, through the handlers below.
    connectGuarded(cbDepartamento, &DbLookupComboBox::dropDown, this,
                   &TfrmFuncionario::cbDepartamentoDropDown);
    connectGuarded(cbMovimento, &DbLookupComboBox::dropDown, this,
                   &TfrmFuncionario::cbMovimentoDropDown);
}

// Until this runs the widgets have no data source. The member, department and movement boxes each
// take a list source and write their chosen code into the employee row.
void TfrmFuncionario::createDataModule() {
    dtmFuncionario = new TdtmFuncionario(connection(), this);
    TdtmFuncionario* d = dtmFuncionario;
    cbAssociado->setListSource(d->dtsLkpAssociado(), QStringLiteral("cod_associado"),
                               QStringLiteral("nom_associado"));
    cbAssociado->setDataSource(d->dtsFuncionario(), QStringLiteral("cod_associado"));
    cbDepartamento->setListSource(d->dtsDepartamento(), QStringLiteral("cod_departamento"),
                                  QStringLiteral("nom_departamento"));
    cbDepartamento->setDataSource(d->dtsFuncionario(), QStringLiteral("cod_departamento"));
    edNome->setDataSource(d->dtsFuncionario(), QStringLiteral("nom_funcionario"));
    edCpf->setDataSource(d->dtsFuncionario(), QStringLiteral("num_cpf"));
    // A CPF has 11 digits, though the column holds more.
    edCpf->setLimit(11);
    edNascimento->setDataSource(d->dtsFuncionario(), QStringLiteral("dat_nascimento"));
    edIdentidade->setDataSource(d->dtsFuncionario(), QStringLiteral("num_identidade"));
    edAdmissao->setDataSource(d->dtsFuncionario(), QStringLiteral("dat_admissao"));
    edDemissao->setDataSource(d->dtsFuncionario(), QStringLiteral("dat_demissao"));
    edSalario->setDataSource(d->dtsFuncionario(), QStringLiteral("vlr_salario"));
    edConta->setDataSource(d->dtsFuncionario(), QStringLiteral("num_cc_bancoob"));
    cbMovimento->setListSource(d->dtsLkpMovimento(), QStringLiteral("cod_movimento"),
                               QStringLiteral("dsc_movimento"));
    cbMovimento->setDataSource(d->dtsFuncionario(), QStringLiteral("cod_movimento"));

    // Eleven columns get eleven widths, and the widths add up to 1016, within the 1022 minimum
    // width.
    gradeFuncionarios->setColumns(
        {QStringLiteral("nom_associado"), QStringLiteral("nom_departamento"),
         QStringLiteral("nom_funcionario"), QStringLiteral("num_cpf"),
         QStringLiteral("dat_nascimento"), QStringLiteral("num_identidade"),
         QStringLiteral("dat_admissao"), QStringLiteral("dat_demissao"),
         QStringLiteral("vlr_salario"), QStringLiteral("num_cc_bancoob"),
         QStringLiteral("num_cod_movimento")});
    gradeFuncionarios->setDataSource(d->dtsFuncionario());
    gradeFuncionarios->setColumnWidths({100, 96, 124, 104, 86, 84, 86, 86, 84, 66, 100});
}

void TfrmFuncionario::reopenQueries() {
    TdtmFuncionario* d = dtmFuncionario;
    // The list's columns are read first, so that the list shows them as it opens.
    d->reabreColunas();
    TfrmCadastro::reopenQueries();
    // The member lookup is read again so that new members appear in the box.
    d->qryLkpAssociado()->close();
    d->qryLkpAssociado()->open();
    // Read again, the members start on the first row; they stay on the one the box shows.
    const QVariant shown = cbAssociado->shownKey();
    if (!shown.isNull())
        d->qryLkpAssociado()->locate(QStringLiteral("cod_associado"), shown);
    d->qryLkpDepartamento()->close();
    d->qryLkpDepartamento()->open();
    // The movement list is read again with 1 and "S", the same arguments the state-change slot
    // uses for the departments.
    TdtmFuncionario::reabre(d->qryLkpMovimento(), 1, QStringLiteral("S"));
}

// Runs on each change of the employee query's state; outside browsing, only the buttons are
// refreshed.
void TfrmFuncionario::dtsFuncionarioStateChange() {
    // Opened, saved or cancelled: the departments of every member again.
    if (dtmFuncionario->qryFuncionario()->state() == Dataset::State::Browse)
        TdtmFuncionario::reabre(dtmFuncionario->qryLkpDepartamento(), 1, QStringLiteral("S"));
    HabilitaBotoes();
}

int TfrmFuncionario::associadoMostrado() const {
    // Reads the member from the lookup query's current row, which reopenQueries keeps on the
    // member the box shows.
    const Dataset* q = dtmFuncionario->qryLkpAssociado();
    if (!q->isOpen() || q->isEmpty())
        return 0;
    return q->asInteger(QStringLiteral("cod_associado"));
}

void TfrmFuncionario::cbDepartamentoDropDown() {
    // Reads the departments again for the shown member, with "N" in place of the "S" used after
    // browsing.
    TdtmFuncionario::reabre(dtmFuncionario->qryLkpDepartamento(), associadoMostrado(),
                            QStringLiteral("N"));
}

void TfrmFuncionario::cbMovimentoDropDown() {
    // Works the same way as the department list, for the movement codes.
    TdtmFuncionario::reabre(dtmFuncionario->qryLkpMovimento(), associadoMostrado(),
                            QStringLiteral("N"));
}

TfrmCadastro::SearchPrompt TfrmFuncionario::searchPrompt() const {
    return {QStringLiteral("Digite o nome do funcionário"), QStringLiteral("Funcionário"),
            QStringLiteral("nom_funcionario")};
}

QList<TfrmCadastro::SaveCheck> TfrmFuncionario::saveChecks() const {
    // The CPF is required too: an empty box has 0 characters and fails the length test, and only
    // an 11-character entry can also pass the ValidaCPF test.
    return {
        {[this] { return isBlank(edNome->text()); },
         QStringLiteral("Favor informar o nome do funcionário!")},
        {[this] { return edAdmissao->displayText() == DateCodec::EmptyMask; },
         QStringLiteral("Favor informar a data de admissão do funcionário!")},
        {[this] { return isBlank(edSalario->text()); },
         QStringLiteral("Favor informar o salário do funcionário!")},
        {[this] { return isBlank(edConta->text()); },
         QStringLiteral("Favor informar o número da conta do\n\rfuncionário para crédito do "
                        "salário!")},
        {[this] { return edCpf->text().size() != 11; },
         QStringLiteral("O número informado não corresponde a um Cpf!")},
        {[this] { return !ValidaCPF(edCpf->text()); },
         QStringLiteral("O Cpf informado é inválido!")},
    };
}
