/*
 * Builds the audit screen: a filter box with period, user, action and lot, a grid that shows
 * TdtmAuditoria directly as its model, and a label with the count. Pesquisar turns the boxes into
 * an AuditoriaLeitura::Filtro through filtro, which also checks them, and opens the model's first
 * page. The grid then grows through the model's fetchMore as it is scrolled, and the label follows
 * every reset and insertion. Imprimir and Planilha build the same filter but ask the data module
 * for a separate EntradasDoFiltro, which they hand to TfrmRelAuditoria for the preview or the
 * sheet.
 */
#include "audit/ufrmAuditoria.h"

#include "audit/udtmAuditoria.h"
#include "audit/ufrmRelAuditoria.h"
#include "platform/data/DateCodec.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/ScreenCursor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTableView>

namespace {

// The look of the program's other lists: whole rows, the button-face background, the current
// row on the lists' grey, no stripes, no row numbers.
void comoLista(QTableView* v) {
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setTabKeyNavigation(false);
    v->setAlternatingRowColors(false);
    v->setWordWrap(false);
    v->verticalHeader()->setVisible(false);
    // The row height is the font's height plus 6 pixels of room.
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
    v->horizontalHeader()->setHighlightSections(false);
    v->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    v->horizontalHeader()->setStretchLastSection(true);
    QPalette p = v->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        // Both the active and the inactive groups are set, so the current row keeps its grey when
        // the grid loses focus.
        p.setColor(g, QPalette::Highlight, Colors::currentRow());
        // The selected row's text keeps the normal text colour, so only the background marks it.
        p.setColor(g, QPalette::HighlightedText, p.color(QPalette::Text));
    }
    v->setPalette(p);
}

} // namespace

TfrmAuditoria::TfrmAuditoria(Connection* cnx, QWidget* parent)
    : ScreenFrame(QStringLiteral(" Auditoria"), parent), m_cnx(cnx) {
    setObjectName(QStringLiteral("frmAuditoria"));
    setHelpPage(QStringLiteral("auditoria"));
    dtmAuditoria = new TdtmAuditoria(cnx, this);

    auto* filtros = new QGroupBox(QStringLiteral(" Filtros "), this);
    auto* g = new QGridLayout(filtros);
    edDe = DbDateEdit::periodBox(filtros, "edDe", QStringLiteral("De"));
    edAte = DbDateEdit::periodBox(filtros, "edAte", QStringLiteral("Até"));
    cmbUsuario = new QComboBox(filtros);
    cmbUsuario->setObjectName(QStringLiteral("cmbUsuario"));
    cmbUsuario->setMinimumWidth(140);
    cmbAcao = new QComboBox(filtros);
    cmbAcao->setObjectName(QStringLiteral("cmbAcao"));
    cmbAcao->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The first item carries no data; filtro sets an action only for an index above 0.
    cmbAcao->addItem(QStringLiteral("(todas)"));
    for (const Auditoria::Acao a : Auditoria::acoes())
        cmbAcao->addItem(Auditoria::descricao(a), int(a));
    edtLote = new QLineEdit(filtros);
    edtLote->setObjectName(QStringLiteral("edtLote"));
    // Only up to 10 digits can be typed, so the toLongLong in filtro always fits.
    edtLote->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), this));
    edtLote->setFixedWidth(90);
    edtLote->setToolTip(QStringLiteral("Nº do lote: toda a história do lote, em qualquer data"));
    const QList<QPair<QString, QWidget*>> campos = {
        {QStringLiteral("De"), edDe},
        {QStringLiteral("Até"), edAte},
        {QStringLiteral("Usuário"), cmbUsuario},
        {QStringLiteral("Ação"), cmbAcao},
        {QStringLiteral("Nº do lote"), edtLote},
    };
    // The labels go in row 0 and their boxes in row 1 below them, one column each; the buttons
    // then take the next columns of row 1, and the column after them takes the spare width.
    for (int i = 0; i < campos.size(); ++i) {
        auto* l = new QLabel(campos[i].first, filtros);
        l->setBuddy(campos[i].second);
        g->addWidget(l, 0, i);
        g->addWidget(campos[i].second, 1, i);
    }
    btnPesquisar = new QPushButton(QStringLiteral("Pesquisar"), filtros);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    btnPesquisar->setAutoDefault(false);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), filtros);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setAutoDefault(false);
    btnPlanilha = new QPushButton(QStringLiteral("Planilha"), filtros);
    btnPlanilha->setObjectName(QStringLiteral("btnPlanilha"));
    btnPlanilha->setAutoDefault(false);
    btnPlanilha->setToolTip(QStringLiteral("Grava as entradas do filtro numa planilha (.xlsx)"));
    g->addWidget(btnPesquisar, 1, int(campos.size()));
    g->addWidget(btnImprimir, 1, int(campos.size()) + 1);
    g->addWidget(btnPlanilha, 1, int(campos.size()) + 2);
    g->setColumnStretch(int(campos.size()) + 3, 1);

    grdAuditoria = new QTableView(this);
    grdAuditoria->setObjectName(QStringLiteral("grdAuditoria"));
    comoLista(grdAuditoria);
    grdAuditoria->setModel(dtmAuditoria);
    grdAuditoria->setMinimumSize(1000, 420);
    // The date and time whole; the other columns as wide as their usual texts.
    const QFontMetrics fm = grdAuditoria->fontMetrics();
    // Six widths for seven columns: the last, Detalhe, gets none and stretches over the rest. The
    // first is the width of a full date and time text plus 16 pixels.
    const int larguras[] = {
        fm.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 16, 90, 110, 230, 70, 190};
    for (int i = 0; i < int(std::size(larguras)); ++i)
        grdAuditoria->setColumnWidth(i, larguras[i]);

    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 8, 10, 8);
    corpo->addWidget(filtros);
    corpo->addWidget(grdAuditoria, 1);
    corpo->addWidget(lblTotal);
    body()->addLayout(corpo);

    connectGuarded(btnPesquisar, &QPushButton::clicked, this, &TfrmAuditoria::btnPesquisarClick);
    connectGuarded(btnImprimir, &QPushButton::clicked, this, &TfrmAuditoria::btnImprimirClick);
    connectGuarded(btnPlanilha, &QPushButton::clicked, this, &TfrmAuditoria::btnPlanilhaClick);
    // Enter in the lot box searches, as the button does.
    connectGuarded(edtLote, &QLineEdit::returnPressed, this, &TfrmAuditoria::btnPesquisarClick);
    // The label follows both signals: abre resets the model, and fetchMore inserts rows.
    connect(dtmAuditoria, &QAbstractItemModel::rowsInserted, this, [this] { mostraTotal(); });
    connect(dtmAuditoria, &QAbstractItemModel::modelReset, this, [this] { mostraTotal(); });
}

TfrmAuditoria::~TfrmAuditoria() {
    disconnectChildren();
}

// Opens on this month's entries, every user and action.
void TfrmAuditoria::FormShow() {
    // The period runs from the 1st of the current month to today.
    const QDate hoje = QDate::currentDate();
    edDe->setText(DateCodec::toText(QDate(hoje.year(), hoje.month(), 1)));
    edAte->setText(DateCodec::toText(hoje));
    cmbAcao->setCurrentIndex(0);
    edtLote->clear();
    cmbUsuario->clear();
    cmbUsuario->addItem(QStringLiteral("(todos)"), 0);
    btnPesquisarClick();
    for (const auto& [codigo, login] : dtmAuditoria->usuarios())
        cmbUsuario->addItem(login, codigo);
}

// Fills `f` from the boxes. It returns false, after telling the operator, when the period is
// missing or inverted.
bool TfrmAuditoria::filtro(AuditoriaLeitura::Filtro& f) {
    f.usuario = cmbUsuario->currentData().toInt();
    if (cmbAcao->currentIndex() > 0)
        f.acao = Auditoria::Acao(cmbAcao->currentData().toInt());
    // A lot's history is its whole life: the period does not count.
    if (!edtLote->text().isEmpty()) {
        // Going through a number drops leading zeros: "007" becomes "7". The dates are left out of
        // the filter.
        f.lote = QString::number(edtLote->text().toLongLong());
        return true;
    }
    // The message names the empty date.
    for (DbDateEdit* e : {edDe, edAte})
        if (e->isEmptyMask()) {
            Dialogs::messageBox(this,
                                QStringLiteral("Favor informar a data \"%1\" do período!")
                                    .arg(e == edDe ? QStringLiteral("De") : QStringLiteral("Até")),
                                QStringLiteral("Atenção"));
            return false;
        }
    // checkText is given no message of its own here.
    if (!edDe->checkText() || !edAte->checkText())
        return false;
    f.de = edDe->date();
    f.ate = edAte->date();
    // Equal dates pass: one day.
    if (f.de > f.ate) {
        Dialogs::messageBox(this, QStringLiteral("A data \"De\" é posterior à data \"Até\"!"),
                            QStringLiteral("Atenção"));
        return false;
    }
    return true;
}

QString TfrmAuditoria::descreve(const AuditoriaLeitura::Filtro& f) const {
    QString s = f.lote.isEmpty() ? QStringLiteral("Período: %1 a %2")
                                       .arg(DateCodec::toText(f.de), DateCodec::toText(f.ate))
                                 : QStringLiteral("Lote: %1 (toda a história)").arg(f.lote);
    s += QStringLiteral("   Usuário: ") + cmbUsuario->currentText();
    s += QStringLiteral("   Ação: ") + cmbAcao->currentText();
    return s;
}

void TfrmAuditoria::mostraTotal() {
    const int n = dtmAuditoria->rowCount();
    // Until every entry is read, the count is only of the rows shown so far, with a hint to
    // scroll.
    lblTotal->setText(dtmAuditoria->lidasTodas()
                          ? QStringLiteral("Entradas: %1").arg(n)
                          : QStringLiteral("Entradas mostradas: %1 (role a lista para ver as "
                                           "seguintes)")
                                .arg(n));
}

void TfrmAuditoria::btnPesquisarClick() {
    AuditoriaLeitura::Filtro f;
    if (!filtro(f))
        return;
    ScreenCursor::Busy busy;
    // abre can raise; the list is then empty, as the model leaves it.
    dtmAuditoria->abre(f);
    // The first row is made current when there is one.
    if (dtmAuditoria->rowCount() > 0)
        grdAuditoria->selectRow(0);
}

// The entries of the filter, every one, for the listing and the spreadsheet, read as they are
// asked for; none found is said and gives none.
std::unique_ptr<EntradasDoFiltro> TfrmAuditoria::entradasDoFiltro(AuditoriaLeitura::Filtro& f) {
    if (!filtro(f))
        return {};
    ScreenCursor::Busy busy;
    std::unique_ptr<EntradasDoFiltro> entradas = dtmAuditoria->todas(f);
    // When the first block was full, count() asks the database for the total.
    if (entradas->count() == 0) {
        // The normal cursor comes back before the message waits for the operator.
        ScreenCursor::normal();
        Dialogs::messageBox(
            this,
            QStringLiteral("Nenhuma informação encontrada que atenda aos critérios utilizados!"),
            QStringLiteral("Atenção"));
        return {};
    }
    return entradas;
}

void TfrmAuditoria::btnImprimirClick() {
    AuditoriaLeitura::Filtro f;
    const std::unique_ptr<EntradasDoFiltro> entradas = entradasDoFiltro(f);
    if (!entradas)
        return;
    TfrmRelAuditoria rel(descreve(f));
    // The rows are read as prepare asks for them, so the listing can span many blocks.
    const Report::Document pages = rel.prepare(*entradas);
    ScreenCursor::normal();
    rel.preview(pages, *entradas, this);
}

void TfrmAuditoria::btnPlanilhaClick() {
    AuditoriaLeitura::Filtro f;
    const std::unique_ptr<EntradasDoFiltro> entradas = entradasDoFiltro(f);
    if (!entradas)
        return;
    TfrmRelAuditoria rel(descreve(f));
    // entradas outlives the export, which reads its rows through the pointer.
    Report::exportSheets(this, {{rel.sheet(), entradas.get()}});
}
