/*
 * Edits holidays on the shared registry form, each with a description, a date and a fixed-date
 * flag, and adds a toolbar button that generates a year's holidays. The constructor builds the
 * fields and the button and hooks the grid's cell painting; createDataModule binds the fields and
 * the grid to the holiday source. habilitaExtras enables the generate button exactly while the
 * main query is browsing. The click handler tests that state again, asks for a year, calls
 * Feriados::incluiAno, reports the count and reopens the queries. The grid draws the fixed-date
 * flag as a check box.
 */
#include "registries/ufrmFeriado.h"

#include "core/Feriados.h"
#include "platform/data/DateCodec.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/Guarded.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

TfrmFeriado::TfrmFeriado(Connection* cnx, QWidget* parent)
    : TfrmCadastro(cnx, QStringLiteral(" Cadastro de Feriado"), parent,
                   QStringLiteral("gradeFeriados")) {
    setObjectName(QStringLiteral("frmFeriado"));
    setHelpPage(QStringLiteral("feriados"));

    auto* grid = new QGridLayout(editArea());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);

    lblDescricao = new QLabel(QStringLiteral("Descrição"), editArea());
    lblDescricao->setObjectName(QStringLiteral("lblDescricao"));
    edDescricao = new DbEdit(editArea());
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    edDescricao->setMinimumWidth(340);

    lblData = new QLabel(QStringLiteral("Data"), editArea());
    lblData->setObjectName(QStringLiteral("lblData"));
    edData = new DbDateEdit(editArea());
    edData->setObjectName(QStringLiteral("edData"));
    edData->setFixedWidth(120);

    lblDataFixa = new QLabel(QStringLiteral("Data fixa?"), editArea());
    lblDataFixa->setObjectName(QStringLiteral("lblDataFixa"));
    cbDataFixa = new DbComboBox(editArea());
    cbDataFixa->setObjectName(QStringLiteral("cbDataFixa"));
    // The flag is stored as a boolean: "Sim" writes true and "Não" writes false.
    cbDataFixa->setEntries(
        {{QStringLiteral("Sim"), QVariant(true)}, {QStringLiteral("Não"), QVariant(false)}});
    cbDataFixa->setMinimumWidth(90);

    grid->addWidget(lblDescricao, 0, 0);
    grid->addWidget(lblData, 0, 1);
    grid->addWidget(lblDataFixa, 0, 2);
    grid->addWidget(edDescricao, 1, 0);
    grid->addWidget(edData, 1, 1);
    grid->addWidget(cbDataFixa, 1, 2);
    // Column 3 is empty and takes all spare width, which keeps the three fields packed to the
    // left.
    grid->setColumnStretch(3, 1);
    lblDescricao->setBuddy(edDescricao);
    lblData->setBuddy(edData);
    lblDataFixa->setBuddy(cbDataFixa);
    setTabOrder(edDescricao, edData);
    setTabOrder(edData, cbDataFixa);

    // After the nine picture buttons, apart from them, and like them a Tab stop that a click
    // does not take the focus to.
    btnGerarFeriados = new QToolButton(toolbar());
    btnGerarFeriados->setObjectName(QStringLiteral("btnGerarFeriados"));
    btnGerarFeriados->setText(QStringLiteral("Gerar feriados do ano"));
    btnGerarFeriados->setToolTip(QStringLiteral("Gerar feriados do ano"));
    btnGerarFeriados->setFocusPolicy(Qt::TabFocus);
    btnGerarFeriados->setFixedHeight(btnInserir->sizeHint().height());
    btnGerarFeriados->setEnabled(false);
    if (auto* row = qobject_cast<QHBoxLayout*>(toolbar()->layout())) {
        // The row ends with a stretch: the button goes before it.
        const int end = row->count() - 1;
        // With buttons at indexes 0 to 8 and the stretch at 9, end is 9: the spacing goes in at 9
        // and pushes the stretch to 10, then the button at 10 lands between the spacing and the
        // stretch.
        row->insertSpacing(end, 12);
        row->insertWidget(end + 1, btnGerarFeriados);
    }
    connectGuarded(btnGerarFeriados, &QToolButton::clicked, this,
                   &TfrmFeriado::btnGerarFeriadosClick);

    gradeFeriados = mainGrid();
    gradeFeriados->setMinimumSize(600, 260);
    gradeFeriados->onDrawColumnCell = [this](DbGridCell& cell) { pintaCelulaFeriado(cell); };
}

void TfrmFeriado::createDataModule() {
    dtmFeriado = new TdtmFeriado(connection(), this);
    edDescricao->setDataSource(dtmFeriado->dtsFeriado(), QStringLiteral("dsc_feriado"));
    edData->setDataSource(dtmFeriado->dtsFeriado(), QStringLiteral("dat_feriado"));
    cbDataFixa->setDataSource(dtmFeriado->dtsFeriado(), QStringLiteral("ind_dia_fixo"));
    gradeFeriados->setColumns({QStringLiteral("dsc_feriado"), QStringLiteral("dat_feriado"),
                               QStringLiteral("ind_dia_fixo")});
    gradeFeriados->setDataSource(dtmFeriado->dtsFeriado());
    gradeFeriados->setColumnWidths({340, 110, 90});
}

void TfrmFeriado::dtsFeriadoStateChange() {
    HabilitaBotoes();
}

void TfrmFeriado::habilitaExtras() {
    // Generating is offered only while browsing, so during an insert or an edit the button stays
    // disabled.
    btnGerarFeriados->setEnabled(mainQuery()->state() == Dataset::State::Browse);
}

void TfrmFeriado::btnGerarFeriadosClick() {
    // This repeats the state test in habilitaExtras, so the handler does nothing outside browsing
    // however it is reached.
    if (mainQuery()->state() != Dataset::State::Browse)
        return;
    const QString typed =
        Dialogs::inputBox(QStringLiteral("Gerar feriados do ano"), QStringLiteral("Ano"),
                          QString::number(QDate::currentDate().year()));
    if (typed.isEmpty())
        return; // "Cancela"
    bool number = false;
    // Spaces around the number are accepted, so " 2025 " trims to 2025. Text that is blank after
    // trimming, or is not a number, leaves number false and gets the warning.
    const int ano = typed.trimmed().toInt(&number);
    if (!number || ano < 1900 || ano > 2199) {
        showAttention(QStringLiteral("Favor informar um ano entre 1900 e 2199!"));
        return;
    }
    // A failure goes to the general error display; the list is re-read only after a commit.
    const int incluidos = Feriados::incluiAno(*connection(), ano);
    Dialogs::messageDlg(Feriados::descreveInclusao(incluidos), Dialogs::Kind::Information,
                        {Dialogs::Button::Ok});
    reopenQueries();
    HabilitaBotoes();
}

TfrmCadastro::SearchPrompt TfrmFeriado::searchPrompt() const {
    return {QStringLiteral("Digite a descrição do feriado"), QStringLiteral("Feriado"),
            QStringLiteral("dsc_feriado")};
}

QList<TfrmCadastro::SaveCheck> TfrmFeriado::saveChecks() const {
    // The checks read the shown text: a date edit still showing DateCodec::EmptyMask counts as no
    // date, and empty combo text counts as no answer for the flag.
    return {
        {[this] { return isBlank(edDescricao->text()); },
         QStringLiteral("Favor informar a descrição do feriado!")},
        {[this] { return edData->displayText() == DateCodec::EmptyMask; },
         QStringLiteral("Favor informar a data do feriado!")},
        {[this] { return cbDataFixa->currentText().isEmpty(); },
         QStringLiteral("Favor informar se o feriado é nacional ou não!")},
    };
}

void TfrmFeriado::pintaCelulaFeriado(DbGridCell& cell) {
    const Dataset* q = cell.grid->dataset();
    // Nothing is drawn over unless the grid has an open, non-empty dataset, and every column
    // except ind_dia_fixo keeps the grid's normal painting.
    if (!q || !q->isOpen() || q->isEmpty())
        return;
    if (cell.field != QLatin1String("ind_dia_fixo"))
        return;
    // The box is the cell inset by one pixel on each side.
    const QRect box = cell.rect.adjusted(1, 1, -1, -1);
    // Away with the "Sim"/"Não" the list wrote; the current row keeps its selection colour.
    cell.fill();
    const QVariant v = cell.value();
    // A null flag draws unticked, the same as false.
    const bool ticked = !v.isNull() && v.toBool();

    const QStyle* style = cell.grid->style();
    QStyleOptionButton opt;
    opt.initFrom(cell.grid);
    // A white box, as on any check box, whatever the list's background.
    opt.palette.setColor(QPalette::Base, Qt::white);
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, cell.grid);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, cell.grid);
    // The indicator takes the style's size but never exceeds the box. A 13×13 indicator in an
    // 88×16 box stays 13×13, and in an 88×10 box it becomes 13×10; it is then centred in the box.
    opt.rect = QRect(0, 0, qMin(w, box.width()), qMin(h, box.height()));
    opt.rect.moveCenter(box.center());
    opt.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
    // Clipping to the box keeps the indicator out of the neighbouring cells.
    cell.painter->setClipRect(box);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, cell.painter, cell.grid);
}
