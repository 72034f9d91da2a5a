/*
 * Builds the daily summary panel: four sections (lots waiting for a file, returned cheques waiting
 * for a decision, files generated this week, salaries of the month), each a wrapped label over a
 * read-only grid. btnAtualizarClick empties everything, reads Resumo::le for today into m_dia,
 * then each mostra method turns its part of m_dia into TableRows kept in a member, fills its grid
 * through preenche and writes its label's totals. The same rows and the same column lists feed
 * btnPlanilhaClick, so the grids and the spreadsheet always agree. Double clicks map the grid row
 * back into m_dia and go through abre, which checks the right to generate, calls the static
 * abreLote hook and reads everything again.
 */
#include "dashboard/ufrmResumo.h"

#include "core/Auditoria.h"
#include "core/Sessao.h"
#include "dashboard/ufrmGraficos.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/report/Sheet.h"
#include "platform/widgets/Guarded.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

// Empty until the program sets it; while empty, abre returns without opening anything.
std::function<void(TfrmResumo::Destino, int)> TfrmResumo::abreLote;

namespace {

const QString Data = QStringLiteral("dd/MM/yyyy");

// A read-only list with the look of the other screens' grids: whole rows, the button-face
// background, no stripes. The columns in `textos` (names, reasons, paths) share the room the
// others leave, cut short when they must, so that every column shows in the panel's width.
QTableWidget* lista(const QString& nome, const QStringList& titulos, const QList<int>& textos,
                    QWidget* parent) {
    auto* t = new QTableWidget(0, int(titulos.size()), parent);
    t->setObjectName(nome);
    t->setHorizontalHeaderLabels(titulos);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setTabKeyNavigation(false);
    t->setAlternatingRowColors(false);
    t->setWordWrap(false);
    t->verticalHeader()->setVisible(false);
    // Rows one font line tall plus 6 pixels, so the grids show more rows than the default height
    // allows.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->horizontalHeader()->setHighlightSections(false);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Stretched columns share the width the others leave; the remaining columns keep the default
    // interactive mode and are sized to their contents by preenche's resizeColumnsToContents.
    for (int col : textos)
        t->horizontalHeader()->setSectionResizeMode(col, QHeaderView::Stretch);
    // The base colour is the one cells are filled with, so taking the button colour gives the
    // button-face background.
    QPalette p = t->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    t->setPalette(p);
    // The screen takes its lists' size: room for every column of the usual rows.
    t->setMinimumSize(600, 180);
    return t;
}

QString reais(const Money& m) {
    // For example a Money that formats as "1.234,56" gives "R$ 1.234,56".
    return QStringLiteral("R$ ") + m.format();
}

QString textoData(const QDate& d) {
    // An invalid (null) date gives an empty string, so a missing date shows as a blank cell rather
    // than a placeholder text.
    return d.isValid() ? d.toString(Data) : QString();
}

using Report::CellKind;
using Report::SheetColumn;
using Report::SheetTotal;

// The columns of the four lists: the grids' and the spreadsheet's.
const QList<SheetColumn> ColunasLotes = {
    {QStringLiteral("Associado"), QStringLiteral("associado")},
    {QStringLiteral("Lotes"), QStringLiteral("lotes"), CellKind::Integer},
    {QStringLiteral("Cheques"), QStringLiteral("cheques"), CellKind::Integer},
    {QStringLiteral("Vlr. Total"), QStringLiteral("total"), CellKind::Money},
    {QStringLiteral("Mais antigo"), QStringLiteral("mais_antigo"), CellKind::Date},
    {QStringLiteral("Nº Lote"), QStringLiteral("num_lote")},
};
// Alínea and Associado are the stretched columns here (indexes 0 and 1 in the constructor), so
// their order must stay in step with those indexes.
const QList<SheetColumn> ColunasDevolvidos = {
    {QStringLiteral("Alínea"), QStringLiteral("alinea")},
    {QStringLiteral("Associado"), QStringLiteral("associado")},
    {QStringLiteral("Nº Lote"), QStringLiteral("num_lote")},
    {QStringLiteral("Cheques"), QStringLiteral("cheques"), CellKind::Integer},
    {QStringLiteral("Vlr. Total"), QStringLiteral("total"), CellKind::Money},
    {QStringLiteral("Devolvido em"), QStringLiteral("devolucao"), CellKind::Date},
    {QStringLiteral("Dias"), QStringLiteral("dias"), CellKind::Integer},
};
// Caminho is the last column, index 7, the only stretched one in the constructor; adding a column
// before it means changing that index.
const QList<SheetColumn> ColunasArquivos = {
    {QStringLiteral("Quando"), QStringLiteral("quando"), CellKind::DateTime},
    {QStringLiteral("Tipo"), QStringLiteral("tipo")},
    {QStringLiteral("Nº Lote"), QStringLiteral("num_lote")},
    {QStringLiteral("Registros"), QStringLiteral("registros"), CellKind::Integer},
    {QStringLiteral("Vlr. Total"), QStringLiteral("total"), CellKind::Money},
    {QStringLiteral("Usuário"), QStringLiteral("usuario")},
    {QStringLiteral("Arquivo"), QStringLiteral("situacao")},
    {QStringLiteral("Caminho"), QStringLiteral("caminho")},
};
const QList<SheetColumn> ColunasSalarios = {
    {QStringLiteral("Associado"), QStringLiteral("associado")},
    {QStringLiteral("Pagos"), QStringLiteral("pagos"), CellKind::Integer},
    {QStringLiteral("A pagar"), QStringLiteral("a_pagar"), CellKind::Integer},
};

// The field names, in column order, become the TableRows keys; every append in the mostra methods
// passes its values in this same order.
QStringList campos(const QList<SheetColumn>& colunas) {
    QStringList out;
    for (const SheetColumn& c : colunas)
        out << c.field;
    return out;
}

QStringList titulos(const QList<SheetColumn>& colunas) {
    QStringList out;
    for (const SheetColumn& c : colunas)
        out << c.heading;
    return out;
}

// A cell as the grid shows it; amounts and counts aligned right.
QTableWidgetItem* celula(const QVariant& v, CellKind kind) {
    QString texto;
    // A null value leaves the text empty whatever the kind, so rows built with QVariant()
    // (dataOuNada, unparsed totals, days without a date) show blank cells.
    if (!v.isNull())
        switch (kind) {
        case CellKind::Money:
            texto = reais(Money::fromVariant(v));
            break;
        case CellKind::Date:
            texto = textoData(v.toDate());
            break;
        case CellKind::DateTime:
            texto = v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            break;
        default:
            texto = v.toString();
        }
    auto* item = new QTableWidgetItem(texto);
    // The tooltip repeats the text because stretched columns may cut it short.
    item->setToolTip(texto);
    const bool numero = kind == CellKind::Integer || kind == CellKind::Money;
    item->setTextAlignment((numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return item;
}

// Shows the rows in the grid, in the columns' order.
void preenche(QTableWidget* t, const QList<SheetColumn>& colunas, const Report::TableRows& rows) {
    // setRowCount drops the rows left from the previous reading before the new items are set.
    t->setRowCount(rows.count());
    for (int r = 0; r < rows.count(); ++r)
        for (int col = 0; col < colunas.size(); ++col)
            t->setItem(r, col, celula(rows.value(r, colunas[col].field), colunas[col].kind));
    t->resizeColumnsToContents();
}

QVariant dataOuNada(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

QGroupBox* secao(const QString& titulo, QLabel* resumo, QTableWidget* grade, QWidget* parent) {
    auto* box = new QGroupBox(titulo, parent);
    auto* v = new QVBoxLayout(box);
    // Word wrap lets the longer summaries (such as the lots' one with its double-click hint) break
    // inside the section's width instead of widening it.
    resumo->setWordWrap(true);
    v->addWidget(resumo);
    v->addWidget(grade);
    return box;
}

// Records and total of a generation as its audit entry's details give them ("3 cheque(s),
// total R$ 1.234,56, ...").
std::pair<QString, std::optional<Money>> registrosETotal(const QString& detalhe) {
    // For "3 cheque(s), total R$ 1.234,56, ..." the captures are "3" and "R$ 1.234,56"; the text
    // before the first comma must not hold a comma itself, and the amount needs dot-grouped digits
    // and two decimals.
    static const QRegularExpression re(
        QStringLiteral("^(\\d+) [^,]*, total (R\\$ [0-9.]+,[0-9]{2})"));
    const QRegularExpressionMatch m = re.match(detalhe);
    if (!m.hasMatch())
        return {};
    return {m.captured(1), Money::parse(m.captured(2))};
}

QString tipoArquivo(const QString& acao) {
    if (acao == Auditoria::codigo(Auditoria::Acao::ArquivoGerado))
        return QStringLiteral("Depósito/custódia");
    if (acao == Auditoria::codigo(Auditoria::Acao::ArquivoReapresentado))
        return QStringLiteral("Reapresentação");
    // Any action other than the two file codes named above is shown as a salary file.
    return QStringLiteral("Salários");
}

} // namespace

TfrmResumo::TfrmResumo(Connection* cnx, QWidget* parent)
    : ScreenFrame(QStringLiteral("Resumo do dia"), parent), m_cnx(cnx) {
    setObjectName(QStringLiteral("frmResumo"));
    setHelpPage(QStringLiteral("resumo"));

    lblLotes = new QLabel(this);

    lblLotes->setObjectName(QStringLiteral("lblLotes"));
    // The last number lists are the stretched column indexes: the member name here, alínea and
    // member for returns, the path for files, the member for salaries.
    grdLotes = lista(QStringLiteral("grdLotes"), titulos(ColunasLotes), {0}, this);
    lblDevolvidos = new QLabel(this);
    lblDevolvidos->setObjectName(QStringLiteral("lblDevolvidos"));
    grdDevolvidos =
        lista(QStringLiteral("grdDevolvidos"), titulos(ColunasDevolvidos), {0, 1}, this);
    lblArquivos = new QLabel(this);
    lblArquivos->setObjectName(QStringLiteral("lblArquivos"));
    grdArquivos = lista(QStringLiteral("grdArquivos"), titulos(ColunasArquivos), {7}, this);
    lblSalarios = new QLabel(this);
    lblSalarios->setObjectName(QStringLiteral("lblSalarios"));
    grdSalarios = lista(QStringLiteral("grdSalarios"), titulos(ColunasSalarios), {0}, this);

    auto* grade = new QGridLayout;
    grade->addWidget(secao(QStringLiteral("Lotes a gerar"), lblLotes, grdLotes, this), 0, 0);
    grade->addWidget(secao(QStringLiteral("Cheques devolvidos aguardando decisão"), lblDevolvidos,
                           grdDevolvidos, this),
                     0, 1);
    grade->addWidget(
        secao(QStringLiteral("Arquivos gerados nesta semana"), lblArquivos, grdArquivos, this), 1,
        0);
    grade->addWidget(secao(QStringLiteral("Salários do mês"), lblSalarios, grdSalarios, this), 1,
                     1);
    body()->addLayout(grade);

    chkMostrarAoEntrar = new QCheckBox(QStringLiteral("Mostrar ao entrar"), this);
    chkMostrarAoEntrar->setObjectName(QStringLiteral("chkMostrarAoEntrar"));
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    btnGraficos = new QPushButton(QStringLiteral("Gráficos"), this);
    btnGraficos->setObjectName(QStringLiteral("btnGraficos"));
    btnPlanilha = new QPushButton(QStringLiteral("Planilha"), this);
    btnPlanilha->setObjectName(QStringLiteral("btnPlanilha"));
    btnPlanilha->setToolTip(QStringLiteral("Grava as quatro listas numa planilha (.xlsx)"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkMostrarAoEntrar);
    buttons->addStretch();
    buttons->addWidget(btnAtualizar);
    buttons->addWidget(btnPlanilha);
    buttons->addWidget(btnGraficos);
    body()->addLayout(buttons);

    connectGuarded(btnAtualizar, &QPushButton::clicked, this, &TfrmResumo::btnAtualizarClick);
    connectGuarded(btnGraficos, &QPushButton::clicked, this, &TfrmResumo::btnGraficosClick);
    connectGuarded(btnPlanilha, &QPushButton::clicked, this, &TfrmResumo::btnPlanilhaClick);
    connectGuarded(chkMostrarAoEntrar, &QCheckBox::clicked, this,
                   &TfrmResumo::chkMostrarAoEntrarClick);
    // Only the row matters: the handlers index m_dia by it, which holds because the grids are not
    // sortable and rows follow m_dia's order.
    connect(grdLotes, &QTableWidget::cellDoubleClicked, this,
            guard([this](int row, int) { lotesDoubleClick(row); }));
    connect(grdDevolvidos, &QTableWidget::cellDoubleClicked, this,
            guard([this](int row, int) { devolvidosDoubleClick(row); }));
}

TfrmResumo::~TfrmResumo() {
    disconnectChildren();
}

// Every showing reads the figures again, so the panel never shows what an earlier visit read.
void TfrmResumo::FormShow() {
    btnAtualizarClick();
}

void TfrmResumo::btnAtualizarClick() {
    // Emptied first: after a failure nothing shown is older than the failure.
    m_dia = {};
    // The stored rows are emptied as well as the grids, so a spreadsheet written after a failed
    // reading holds no stale lines.
    for (QTableWidget* t : {grdLotes, grdDevolvidos, grdArquivos, grdSalarios})
        t->setRowCount(0);
    for (Report::TableRows* rows : {&m_lotes, &m_devolvidos, &m_arquivos, &m_salarios})
        *rows = Report::TableRows({});
    for (QLabel* l : {lblLotes, lblDevolvidos, lblArquivos, lblSalarios})
        l->setText(QStringLiteral("Não foi possível ler o banco de dados."));
    // Taken before the reading: the mostra methods use it for today's file count, the days since a
    // return and the salary reference month.
    m_hoje = QDate::currentDate();
    // Should this reading throw, nothing below runs and the panel keeps the empty grids and the
    // failure text set above.
    m_dia = Resumo::le(*m_cnx, m_hoje);
    const bool mostra = Resumo::mostraAoEntrar(*m_cnx, Sessao::atual().codigo);
    // The box's signals stay blocked while the stored choice is shown, so setting it is never
    // taken as the user changing it.
    const QSignalBlocker calado(chkMostrarAoEntrar);
    chkMostrarAoEntrar->setChecked(mostra);
    mostraLotes();
    mostraDevolvidos();
    mostraArquivos();
    mostraSalarios();
}

void TfrmResumo::mostraLotes() {
    int lotes = 0;
    Money total;
    QDate maisAntigo;
    m_lotes = Report::TableRows(campos(ColunasLotes));
    // Totals add over all members; the oldest date only considers valid dates. With members whose
    // oldest lots are 05/03 and 02/03 the label says 02/03; with no valid date it says "data
    // ignorada".
    for (const Resumo::LotesPendentes& p : std::as_const(m_dia.lotes)) {
        lotes += p.lotes;
        total += p.total;
        if (p.maisAntigo.isValid() && (!maisAntigo.isValid() || p.maisAntigo < maisAntigo))
            maisAntigo = p.maisAntigo;
        m_lotes.append({p.associado.isEmpty() ? QStringLiteral("(sem associado)") : p.associado,
                        p.lotes, p.cheques, p.total.toVariant(), dataOuNada(p.maisAntigo),
                        p.numLoteMaisAntigo});
    }
    preenche(grdLotes, ColunasLotes, m_lotes);
    // The text depends on the summed lot count, not on the number of rows.
    lblLotes->setText(
        lotes == 0
            ? QStringLiteral("Nenhum lote aguardando geração de arquivo.")
            : QStringLiteral("%1 lote(s) aguardando geração, total %2; o mais antigo é "
                             "de %3. Clique duas vezes para gerar o mais antigo do "
                             "associado.")
                  .arg(lotes)
                  .arg(reais(total), maisAntigo.isValid() ? textoData(maisAntigo)
                                                          : QStringLiteral("data ignorada")));
}

void TfrmResumo::mostraDevolvidos() {
    int cheques = 0;
    Money total;
    m_devolvidos = Report::TableRows(campos(ColunasDevolvidos));
    for (const Resumo::Devolvidos& d : std::as_const(m_dia.devolvidos)) {
        cheques += d.cheques;
        total += d.total;
        m_devolvidos.append(
            {d.numAlinea.isEmpty() ? QStringLiteral("(sem alínea)")
                                   : QStringLiteral("%1 - %2").arg(d.numAlinea, d.dscAlinea),
             d.associado, d.numLote, d.cheques, d.total.toVariant(), dataOuNada(d.devolucao),
             d.devolucao.isValid() ? QVariant(d.devolucao.daysTo(m_hoje)) : QVariant()});
    }
    preenche(grdDevolvidos, ColunasDevolvidos, m_devolvidos);
    lblDevolvidos->setText(
        cheques == 0 ? QStringLiteral("Nenhum cheque devolvido aguardando reapresentação.")
                     : QStringLiteral("%1 cheque(s) devolvido(s) aguardando, total %2. Clique "
                                      "duas vezes para abrir o lote.")
                           .arg(cheques)
                           .arg(reais(total)));
}

void TfrmResumo::mostraArquivos() {
    int hoje = 0;
    m_arquivos = Report::TableRows(campos(ColunasArquivos));
    for (const Resumo::Arquivo& a : std::as_const(m_dia.arquivos)) {
        // Only files whose time falls on m_hoje count as today's; the week's count is every row
        // read.
        if (a.quando.date() == m_hoje)
            ++hoje;
        const auto [registros, total] = registrosETotal(a.detalhe);
        m_arquivos.append({a.quando, tipoArquivo(a.acao), a.numLote,
                           registros.isEmpty() ? QVariant() : QVariant(registros.toInt()),
                           total ? total->toVariant() : QVariant(), a.usuario,
                           situacaoArquivo(a.caminho, a.resumo), a.caminho});
    }
    preenche(grdArquivos, ColunasArquivos, m_arquivos);
    lblArquivos->setText(m_dia.arquivos.isEmpty()
                             ? QStringLiteral("Nenhum arquivo gerado nesta semana.")
                             : QStringLiteral("%1 arquivo(s) gerado(s) hoje, %2 nesta semana.")
                                   .arg(hoje)
                                   .arg(m_dia.arquivos.size()));
}

void TfrmResumo::mostraSalarios() {
    int pagos = 0;
    int aPagar = 0;
    m_salarios = Report::TableRows(campos(ColunasSalarios));
    for (const Resumo::Salarios& s : std::as_const(m_dia.salarios)) {
        // Counts members, not employees: member A with 3 paid and none to pay and member B with 0
        // paid and 2 to pay give 1 and 1.
        pagos += s.pagos > 0 ? 1 : 0;
        aPagar += s.aPagar > 0 ? 1 : 0;
        m_salarios.append({s.associado, s.pagos, s.aPagar});
    }
    preenche(grdSalarios, ColunasSalarios, m_salarios);
    // The reference month is m_hoje's, as "MM/yyyy", so the panel always speaks of the current
    // month.
    const QString mes = m_hoje.toString(QStringLiteral("MM/yyyy"));
    lblSalarios->setText(
        m_dia.salarios.isEmpty()
            ? QStringLiteral("Nenhum funcionário ativo cadastrado; referência %1.").arg(mes)
            : QStringLiteral("Referência %1: %2 associado(s) com salários pagos, %3 com "
                             "funcionários a pagar.")
                  .arg(mes)
                  .arg(pagos)
                  .arg(aPagar));
}

QString TfrmResumo::situacaoArquivo(const QString& caminho, const QString& resumo) {
    QFile f(caminho);
    // A missing file and one that cannot be opened both give "não encontrado".
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("não encontrado");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The whole content is hashed with SHA-256; toHex gives lowercase hex, and any difference from
    // the logged text, case included, gives "alterado".
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex()) == resumo ? QStringLiteral("confere")
                                                                : QStringLiteral("alterado");
}

void TfrmResumo::lotesDoubleClick(int row) {
    // Rows outside m_dia.lotes (such as -1) are ignored; each grid row is the member's entry at
    // the same index, and its oldest lot is the one opened.
    if (row >= 0 && row < m_dia.lotes.size())
        abre(Destino::Geracao, m_dia.lotes[row].codLoteMaisAntigo,
             m_dia.lotes[row].numLoteMaisAntigo);
}

void TfrmResumo::devolvidosDoubleClick(int row) {
    if (row < 0 || row >= m_dia.devolvidos.size())
        return;
    // A cheque that may go again waits for its re-presentation; one whose reason forbids it
    // is looked at where returns are recorded.
    const Resumo::Devolvidos& d = m_dia.devolvidos[row];
    abre(d.reapresenta ? Destino::Geracao : Destino::Devolucao, d.codLote, d.numLote);
}

void TfrmResumo::abre(Destino destino, int codLote, const QString& numLote) {
    // Refused as the generation itself refuses, through the same check, which logs the refusal.
    if (destino == Destino::Geracao) {
        try {
            Auditoria::exige(*m_cnx, Permissao::GerarArquivos, QStringLiteral("Lote ") + numLote);
        } catch (const AcessoNegado& e) {
            Dialogs::messageBox(this, e.message(), QStringLiteral("Atenção"));
            return;
        }
    }
    // A lot code of 0 opens nothing; the permission check above runs first, so a refused role
    // still sees the message and gets the refusal logged.
    if (!abreLote || codLote == 0)
        return;
    abreLote(destino, codLote);
    // The screen may have changed what waits.
    btnAtualizarClick();
}

void TfrmResumo::chkMostrarAoEntrarClick(bool mostra) {
    // The choice is stored for the user of the current session, and read back for that user on the
    // next Atualizar.
    Resumo::defineMostraAoEntrar(*m_cnx, Sessao::atual().codigo, mostra);
}

void TfrmResumo::btnPlanilhaClick() {
    const QString dia = QStringLiteral("Resumo do dia %1").arg(textoData(m_hoje));
    // Each part keeps the address of a member row list, which lives as long as the screen, so the
    // parts stay valid through exportSheets.
    const auto folha = [&](const QString& nome, const QString& titulo, const QString& criterio,
                           const QList<SheetColumn>& colunas, const QList<SheetTotal>& totais,
                           const Report::TableRows& rows) {
        Report::SheetDef def;
        def.name = nome;
        def.title = titulo;
        // Every sheet's criteria start with the day line, then its own.
        def.criteria = {dia, criterio};
        def.columns = colunas;
        def.totals = totais;
        return Report::SheetPart{def, &rows};
    };
    using K = SheetTotal::Kind;
    // The sheets' totals repeat the labels' figures: sums of lots, cheques and amounts, the row
    // count for files, and CountPositive for salaries, which counts members with a positive value
    // as mostraSalarios does.
    Report::exportSheets(
        this,
        {folha(QStringLiteral("Lotes a gerar"), QStringLiteral("Lotes a gerar"),
               QStringLiteral("Lotes capturados e ainda não gerados, por associado"), ColunasLotes,
               {{QStringLiteral("Lotes"), K::Sum, QStringLiteral("lotes")},
                {QStringLiteral("Cheques"), K::Sum, QStringLiteral("cheques")},
                {QStringLiteral("Vlr. Total"), K::Sum, QStringLiteral("total")}},
               m_lotes),
         folha(QStringLiteral("Devolvidos aguardando"),
               QStringLiteral("Cheques devolvidos aguardando decisão"),
               QStringLiteral("Por alínea e lote; dias desde a devolução mais antiga"),
               ColunasDevolvidos,
               {{QStringLiteral("Cheques"), K::Sum, QStringLiteral("cheques")},
                {QStringLiteral("Vlr. Total"), K::Sum, QStringLiteral("total")}},
               m_devolvidos),
         folha(QStringLiteral("Arquivos da semana"),
               QStringLiteral("Arquivos gerados nesta semana"),
               QStringLiteral("Desde %1, conferidos com o resumo registrado na auditoria")
                   .arg(textoData(Resumo::inicioSemana(m_hoje))),
               ColunasArquivos, {{QStringLiteral("Arquivos"), K::Rows}}, m_arquivos),
         folha(QStringLiteral("Salários do mês"), QStringLiteral("Salários do mês"),
               QStringLiteral("Referência %1").arg(m_hoje.toString(QStringLiteral("MM/yyyy"))),
               ColunasSalarios,
               {{QStringLiteral("Associados com salários pagos"), K::CountPositive,
                 QStringLiteral("pagos")},
                {QStringLiteral("Associados com funcionários a pagar"), K::CountPositive,
                 QStringLiteral("a_pagar")}},
               m_salarios)});
}

void TfrmResumo::btnGraficosClick() {
    // The chart screen lives on the stack and is destroyed when this method returns, after exec
    // has returned.
    TfrmGraficos graficos(m_cnx, this);
    graficos.exec();
}
