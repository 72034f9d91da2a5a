/*
 * Shows three charts on tabs: deposits and custody by month, returned cheques by reason over a
 * chosen period, and this month's captured cheques by day, each read through Graficos from the
 * connection. A chart is drawn only when its tab is current and not yet read, as m_lidos records.
 * FormShow clears m_lidos, so every showing rereads the database. Each mostra method replaces its
 * chart, fills its label and stores its text lines in m_conteudos at the tab's index. The print
 * and export buttons pass the current tab's entry to GraficoSaida. The date fields drive only the
 * returns chart, through Atualizar.
 */
#include "dashboard/ufrmGraficos.h"

#include "core/Graficos.h"
#include "platform/data/DateCodec.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/ScreenCursor.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QValueAxis>

namespace {

// Used both for number formatting inside the charts and for the month names on the deposits axis.
const QLocale Brasil(QLocale::Portuguese, QLocale::Brazil);

// A new chart in the view, its amounts and counts read as a Brazilian writes them
// ("R$ 1.234,56"). The view owns the new chart but only gives back the one it replaces (its
// first, empty one included), which is deleted here: every drawing would leak one otherwise.
QChart* novoGrafico(QChartView* view) {
    auto* chart = new QChart;
    chart->setLocalizeNumbers(true);
    chart->setLocale(Brasil);
    chart->legend()->setAlignment(Qt::AlignBottom);
    QChart* anterior = view->chart();
    view->setChart(chart);
    delete anterior;
    view->setRenderHint(QPainter::Antialiasing);
    return chart;
}

double reais(Money m) {
    // A double is only for plotting. The totals under the charts are summed as Money and shown
    // with reaisTexto, so they stay exact.
    return double(m.units()) / Money::Scale;
}

QString cheques(int n) {
    // Singular only for exactly one. Zero reads "0 cheques".
    return n == 1 ? QStringLiteral("1 cheque") : QStringLiteral("%1 cheques").arg(n);
}

// Amounts under the charts: "R$ 0,00" rather than the screens' total mask "R$ ,00".
QString reaisTexto(Money m) {
    return QStringLiteral("R$ ") + m.format();
}

QString periodo(const QDate& de, const QDate& ate) {
    return QStringLiteral("Período: %1 a %2").arg(DateCodec::toText(de), DateCodec::toText(ate));
}

// Axis from zero to a round value above `maximo`, so the ticks fall on round amounts.
QValueAxis* eixoValores(double maximo, const QString& formato) {
    auto* eixo = new QValueAxis;
    eixo->setLabelFormat(formato);
    // Ten percent of headroom over the tallest bar, so a maximo of 1000 gives 1100 before
    // applyNiceNumbers widens it to round ends. An all-zero period gets 0 to 1, so the range is
    // never empty.
    eixo->setRange(0, maximo > 0 ? maximo * 1.1 : 1);
    eixo->applyNiceNumbers();
    return eixo;
}

// Axis of counts from zero, its five steps whole numbers.
QValueAxis* eixoContagem(int maximo) {
    auto* eixo = new QValueAxis;
    eixo->setLabelFormat(QStringLiteral("%.0f"));
    // This rounds up to a multiple of five, at least 5, so the six ticks split the range into five
    // whole steps. A maximo of 7 gives 11/5*5 = 10 with ticks 0, 2, ..., 10. A maximo of 0 gives
    // 0, which is lifted to 5.
    eixo->setRange(0, qMax(5, (maximo + 4) / 5 * 5));
    eixo->setTickCount(6);
    return eixo;
}

// An empty period: the chart's axes stay, with the sentence over them.
QString vazio(QChart* chart, const QString& frase) {
    // The sentence is both the chart's title and the text line returned for the output, so the
    // screen and the printout say the same.
    chart->setTitle(frase);
    return frase;
}

QLabel* rotuloTotais(const char* nome) {
    auto* l = new QLabel;
    l->setObjectName(QLatin1String(nome));
    // Selectable, so the operator can copy the totals.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

TfrmGraficos::TfrmGraficos(Connection* cnx, QWidget* parent)
    : ScreenFrame(QStringLiteral("Gráficos"), parent), m_cnx(cnx), m_hoje(QDate::currentDate()) {
    setObjectName(QStringLiteral("frmGraficos"));
    setHelpPage(QStringLiteral("graficos"));
    tabGraficos = new QTabWidget(this);
    tabGraficos->setObjectName(QStringLiteral("tabGraficos"));
    // Builds one tab: an optional row of criteria above, the chart view taking the stretch, and
    // the totals label below. view and totais are set through references into the members. Tabs
    // are added in order 0, 1, 2, which atualiza, atual and m_conteudos index by.
    const auto pagina = [&](const QString& titulo, QChartView*& view, const char* nomeView,
                            QLabel*& totais, const char* nomeTotais, QLayout* criterios) {
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        if (criterios)
            v->addLayout(criterios);
        view = new QChartView;
        view->setObjectName(QLatin1String(nomeView));
        view->setMinimumSize(900, 460);
        v->addWidget(view, 1);
        totais = rotuloTotais(nomeTotais);
        v->addWidget(totais);
        tabGraficos->addTab(w, titulo);
    };

    edtDe = new DbDateEdit;
    edtDe->setObjectName(QStringLiteral("edtDe"));
    edtDe->setCaption(QStringLiteral("De"));
    edtAte = new DbDateEdit;
    edtAte->setObjectName(QStringLiteral("edtAte"));
    edtAte->setCaption(QStringLiteral("Até"));
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"));
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    auto* criterios = new QHBoxLayout;
    criterios->addWidget(new QLabel(QStringLiteral("De")));
    criterios->addWidget(edtDe);
    criterios->addWidget(new QLabel(QStringLiteral("Até")));
    criterios->addWidget(edtAte);
    criterios->addWidget(btnAtualizar);
    criterios->addStretch();

    pagina(QStringLiteral("Depósitos e custódia"), chtDepositos, "chtDepositos", lblDepositos,
           "lblDepositos", nullptr);
    // Only the returns tab carries the date criteria, and the layout moves into that page.
    pagina(QStringLiteral("Devoluções por alínea"), chtDevolucoes, "chtDevolucoes", lblDevolucoes,
           "lblDevolucoes", criterios);
    pagina(QStringLiteral("Capturas do mês"), chtCapturas, "chtCapturas", lblCapturas,
           "lblCapturas", nullptr);
    body()->addWidget(tabGraficos);

    btnImprimir = new QPushButton(QStringLiteral("Imprimir"));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnExportarPng = new QPushButton(QStringLiteral("Exportar PNG"));
    btnExportarPng->setObjectName(QStringLiteral("btnExportarPng"));
    btnExportarPdf = new QPushButton(QStringLiteral("Exportar PDF"));
    btnExportarPdf->setObjectName(QStringLiteral("btnExportarPdf"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {btnImprimir, btnExportarPng, btnExportarPdf})
        botoes->addWidget(b);
    body()->addLayout(botoes);

    // Indexed by tab. The order must match the pagina calls above, since atual() and each mostra
    // method look the entries up by position. The text lines are filled when each chart is drawn.
    m_conteudos = {{chtDepositos, QStringLiteral("Depósitos e custódia por mês"), {}},
                   {chtDevolucoes, QStringLiteral("Devoluções por alínea"), {}},
                   {chtCapturas, QStringLiteral("Cheques capturados por dia"), {}}};

    // Connected only after every tab exists. A change of tab draws the new tab's chart if it has
    // not been read since the last showing.
    connectGuarded(tabGraficos, &QTabWidget::currentChanged, this, &TfrmGraficos::atualiza);
    connectGuarded(btnAtualizar, &QPushButton::clicked, this, &TfrmGraficos::btnAtualizarClick);
    connectGuarded(btnImprimir, &QPushButton::clicked, this, &TfrmGraficos::btnImprimirClick);
    connectGuarded(btnExportarPng, &QPushButton::clicked, this, &TfrmGraficos::btnExportarPngClick);
    connectGuarded(btnExportarPdf, &QPushButton::clicked, this, &TfrmGraficos::btnExportarPdfClick);
}

TfrmGraficos::~TfrmGraficos() {
    disconnectChildren();
}

// Every showing starts from what the database holds; the returns from this month so far.
void TfrmGraficos::FormShow() {
    // The returns period starts as the first of m_hoje's month through m_hoje.
    edtDe->setText(DateCodec::toText(QDate(m_hoje.year(), m_hoje.month(), 1)));
    edtAte->setText(DateCodec::toText(m_hoje));
    // Marks all three as unread: the current tab is read now and the others when next shown.
    m_lidos = {false, false, false};
    atualiza();
}

// Each chart is read when its tab is first shown: on a decade of data each takes most of a
// second, and the operator usually wants one.
void TfrmGraficos::atualiza() {
    const int i = tabGraficos->currentIndex();
    // Already drawn since the last showing, so nothing is reread.
    if (m_lidos[i])
        return;
    ScreenCursor::Busy busy;
    // Index 0 is deposits and 1 is returns; any other index is captures.
    if (i == 0)
        mostraDepositos();
    else if (i == 1)
        mostraDevolucoes();
    else
        mostraCapturas();
    // Set only after drawing returned. If a read throws, the tab stays unread and the next showing
    // of it tries again.
    m_lidos[i] = true;
}

GraficoSaida::Conteudo TfrmGraficos::atual() const {
    // A copy of the current tab's entry, holding the view pointer and the lines last drawn.
    return m_conteudos.at(tabGraficos->currentIndex());
}

void TfrmGraficos::mostraDepositos() {
    const QList<Graficos::Mes> meses = Graficos::depositos(*m_cnx, m_hoje);
    QChart* chart = novoGrafico(chtDepositos);
    auto* deposito = new QBarSet(QStringLiteral("Depósito"));
    auto* custodia = new QBarSet(QStringLiteral("Custódia"));
    auto* eixoX = new QBarCategoryAxis;
    int qtdDep = 0, qtdCus = 0;
    Money dep, cus;
    double maximo = 0;
    for (const Graficos::Mes& m : meses) {
        deposito->append(reais(m.deposito));
        custodia->append(reais(m.custodia));
        // Short month name in Portuguese with a two-digit year.
        eixoX->append(Brasil.toString(m.mes, QStringLiteral("MMM/yy")));
        // A stacked bar's height is the two amounts together, so the axis is sized on their sum.
        maximo = qMax(maximo, reais(m.deposito + m.custodia));
        qtdDep += m.qtdDeposito;
        qtdCus += m.qtdCustodia;
        dep += m.deposito;
        cus += m.custodia;
    }
    auto* series = new QStackedBarSeries;
    series->append(deposito);
    series->append(custodia);
    // Bar labels appear only when there is a cheque, so an empty period shows no row of zeros.
    series->setLabelsVisible(qtdDep + qtdCus > 0);
    series->setLabelsFormat(QStringLiteral("@value"));
    // Twelve significant digits keep amounts in the millions from turning into exponent notation
    // on the labels.
    series->setLabelsPrecision(12);
    series->setLabelsAngle(-90);
    chart->addSeries(series);
    chart->addAxis(eixoX, Qt::AlignBottom);
    QValueAxis* eixoY = eixoValores(maximo, QStringLiteral("R$ %.2f"));
    chart->addAxis(eixoY, Qt::AlignLeft);
    // Axes are attached only after the series and both axes were added to the chart.
    series->attachAxis(eixoX);
    series->attachAxis(eixoY);

    QStringList& linhas = m_conteudos[0].linhas;
    // From the first listed month's first day to the last month's last day. Adding a month and
    // going back a day turns the start of a month into its end, so a month starting on the 1st of
    // April ends on the 30th.
    linhas = {periodo(meses.first().mes, meses.last().mes.addMonths(1).addDays(-1))};
    // Counts, not amounts, decide whether the period is empty.
    if (qtdDep + qtdCus == 0)
        linhas << vazio(chart,
                        QStringLiteral("Nenhum cheque depositado ou custodiado no período."));
    else
        linhas
            << QStringLiteral("Depósito: %1, %2").arg(cheques(qtdDep), reaisTexto(dep))
            << QStringLiteral("Custódia: %1, %2").arg(cheques(qtdCus), reaisTexto(cus))
            << QStringLiteral("Total: %1, %2").arg(cheques(qtdDep + qtdCus), reaisTexto(dep + cus));
    lblDepositos->setText(linhas.join(QLatin1Char('\n')));
}

void TfrmGraficos::btnAtualizarClick() {
    // If either date field's own check refuses its text, nothing more is done.
    if (!edtDe->checkText() || !edtAte->checkText())
        return;
    // Both dates must be valid, since the returns chart needs a closed period.
    if (!edtDe->date().isValid() || !edtAte->date().isValid()) {
        Dialogs::messageBox(this, QStringLiteral("Favor informar o período!"),
                            QStringLiteral("Atenção"));
        return;
    }
    if (edtDe->date() > edtAte->date()) {
        Dialogs::messageBox(this, QStringLiteral("A data de início é posterior à data de término!"),
                            QStringLiteral("Atenção"));
        return;
    }
    ScreenCursor::Busy busy;
    // Calls mostraDevolucoes directly, bypassing m_lidos, which is already set for this tab, so
    // the new period is read at once.
    mostraDevolucoes();
}

void TfrmGraficos::mostraDevolucoes() {
    // Reads the fields as they stand. On a showing, FormShow has just set them to this month so
    // far.
    const QDate de = edtDe->date();
    const QDate ate = edtAte->date();
    const QList<Graficos::Motivo> motivos = Graficos::devolucoes(*m_cnx, de, ate);
    QChart* chart = novoGrafico(chtDevolucoes);
    auto* set = new QBarSet(QStringLiteral("Cheques devolvidos"));
    auto* eixoY = new QBarCategoryAxis;
    QStringList& linhas = m_conteudos[1].linhas;
    linhas = {periodo(de, ate)};
    int qtd = 0, maximo = 0;
    Money valor;
    // Horizontal bars, the first reason at the top, so each reason's text fits beside its bar.
    for (auto m = motivos.crbegin(); m != motivos.crend(); ++m) {
        // A reason with an empty alinea is shown as having none recorded.
        const QString nome = m->alinea.isEmpty()
                                 ? QStringLiteral("Sem alínea registrada")
                                 : QStringLiteral("%1 – %2").arg(m->alinea, m->descricao);
        set->append(m->quantidade);
        // Names over 60 characters are cut to 59 plus an ellipsis, 60 in all, so the axis leaves
        // room for the bars.
        eixoY->append(nome.length() > 60 ? nome.left(59) + QChar(0x2026) : nome);
        maximo = qMax(maximo, m->quantidade);
    }
    // The text lines follow the query's order, which is the same top-to-bottom order as the bars.
    for (const Graficos::Motivo& m : motivos) {
        linhas << QStringLiteral("%1: %2, %3")
                      .arg(m.alinea.isEmpty()
                               ? QStringLiteral("Sem alínea registrada")
                               : QStringLiteral("%1 – %2").arg(m.alinea, m.descricao),
                           cheques(m.quantidade), reaisTexto(m.valor));
        qtd += m.quantidade;
        valor += m.valor;
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    // qtd is the total over all reasons, summed in the loop above.
    series->setLabelsVisible(qtd > 0);
    chart->addSeries(series);
    // With a single set, the legend would add nothing to the axis names.
    chart->legend()->hide();
    chart->addAxis(eixoY, Qt::AlignLeft);
    // The counts run along the bottom because the bars are horizontal.
    QValueAxis* eixoX = eixoContagem(maximo);
    chart->addAxis(eixoX, Qt::AlignBottom);
    series->attachAxis(eixoY);
    series->attachAxis(eixoX);
    if (qtd == 0)
        linhas << vazio(chart, QStringLiteral("Nenhum cheque devolvido no período."));
    else
        linhas << QStringLiteral("Total: %1, %2").arg(cheques(qtd), reaisTexto(valor));
    lblDevolucoes->setText(linhas.join(QLatin1Char('\n')));
}

void TfrmGraficos::mostraCapturas() {
    // This month from its first day to m_hoje.
    const QDate de(m_hoje.year(), m_hoje.month(), 1);
    const QList<Graficos::Dia> dias = Graficos::capturas(*m_cnx, de, m_hoje);
    QChart* chart = novoGrafico(chtCapturas);
    auto* capturados = new QLineSeries;
    capturados->setName(QStringLiteral("Capturados"));
    auto* naoGerados = new QLineSeries;
    naoGerados->setName(QStringLiteral("Ainda em lotes não gerados"));
    int qtd = 0, qtdNao = 0, maximo = 0;
    Money valor, valorNao;
    for (const Graficos::Dia& d : dias) {
        // x is the day of the month, so the points line up with the axis from 1 to the month's
        // last day.
        capturados->append(d.dia.day(), d.capturados);
        naoGerados->append(d.dia.day(), d.naoGerados);
        // The y axis is sized on the captured count alone, since the line of cheques not yet
        // generated is a part of it.
        maximo = qMax(maximo, d.capturados);
        qtd += d.capturados;
        qtdNao += d.naoGerados;
        valor += d.valor;
        valorNao += d.valorNaoGerados;
    }
    // The whole drawn wider, so the part not generated shows on it.
    capturados->setPen(QPen(QColor(0x20, 0x9f, 0xdf), 5));
    for (QLineSeries* s : {capturados, naoGerados}) {
        s->setPointsVisible(true);
        chart->addSeries(s);
    }
    auto* eixoX = new QValueAxis;
    eixoX->setLabelFormat(QStringLiteral("%.0f"));
    // One tick per day, from day 1 to the month's last day: a 30-day month gets 30 ticks, so each
    // tick falls on a whole day.
    eixoX->setRange(1, qMax(2, de.daysInMonth()));
    eixoX->setTickCount(qMax(2, de.daysInMonth()));
    eixoX->setTitleText(QStringLiteral("Dia do mês"));
    chart->addAxis(eixoX, Qt::AlignBottom);
    QValueAxis* eixoY = eixoContagem(maximo);
    eixoY->setTitleText(QStringLiteral("Cheques"));
    chart->addAxis(eixoY, Qt::AlignLeft);
    for (QLineSeries* s : {capturados, naoGerados}) {
        s->attachAxis(eixoX);
        s->attachAxis(eixoY);
    }
    QStringList& linhas = m_conteudos[2].linhas;
    linhas = {periodo(de, m_hoje)};
    // Emptiness is judged on captured cheques only.
    if (qtd == 0)
        linhas << vazio(chart, QStringLiteral("Nenhum cheque capturado no período."));
    else
        linhas << QStringLiteral("Capturados: %1, %2").arg(cheques(qtd), reaisTexto(valor))
               << QStringLiteral("Ainda em lotes não gerados: %1, %2")
                      .arg(cheques(qtdNao), reaisTexto(valorNao));
    lblCapturas->setText(linhas.join(QLatin1Char('\n')));
}

void TfrmGraficos::btnImprimirClick() {
    // Each button works on the current tab's chart and its last lines through atual().
    GraficoSaida::imprime(this, atual());
}

void TfrmGraficos::btnExportarPngClick() {
    GraficoSaida::exportaPng(this, atual());
}

void TfrmGraficos::btnExportarPdfClick() {
    GraficoSaida::exportaPdf(this, atual());
}
