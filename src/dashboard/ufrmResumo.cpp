#include "dashboard/ufrmResumo.h"

#include "core/Auditoria.h"
#include "core/Sessao.h"
#include "dashboard/ufrmGraficos.h"
#include "platform/dialogs/Dialogs.h"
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
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->horizontalHeader()->setHighlightSections(false);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int col : textos)
        t->horizontalHeader()->setSectionResizeMode(col, QHeaderView::Stretch);
    QPalette p = t->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    t->setPalette(p);
    // The screen takes its lists' size: room for every column of the usual rows.
    t->setMinimumSize(600, 180);
    return t;
}

// One row of texts; the columns in `direita` (amounts, counts) are aligned right.
void linha(QTableWidget* t, int row, const QStringList& textos, const QList<int>& direita = {}) {
    for (int col = 0; col < textos.size(); ++col) {
        auto* item = new QTableWidgetItem(textos[col]);
        item->setToolTip(textos[col]);
        item->setTextAlignment((direita.contains(col) ? Qt::AlignRight : Qt::AlignLeft) |
                               Qt::AlignVCenter);
        t->setItem(row, col, item);
    }
}

QString reais(const Money& m) {
    return QStringLiteral("R$ ") + m.format();
}

QString textoData(const QDate& d) {
    return d.isValid() ? d.toString(Data) : QString();
}

QGroupBox* secao(const QString& titulo, QLabel* resumo, QTableWidget* grade, QWidget* parent) {
    auto* box = new QGroupBox(titulo, parent);
    auto* v = new QVBoxLayout(box);
    resumo->setWordWrap(true);
    v->addWidget(resumo);
    v->addWidget(grade);
    return box;
}

// Records and total of a generation as its audit entry's details give them ("3 cheque(s),
// total R$ 1.234,56, ...").
std::pair<QString, QString> registrosETotal(const QString& detalhe) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d+) [^,]*, total (R\\$ [0-9.]+,[0-9]{2})"));
    const QRegularExpressionMatch m = re.match(detalhe);
    if (!m.hasMatch())
        return {};
    return {m.captured(1), m.captured(2)};
}

QString tipoArquivo(const QString& acao) {
    if (acao == Auditoria::codigo(Auditoria::Acao::ArquivoGerado))
        return QStringLiteral("Depósito/custódia");
    if (acao == Auditoria::codigo(Auditoria::Acao::ArquivoReapresentado))
        return QStringLiteral("Reapresentação");
    return QStringLiteral("Salários");
}

} // namespace

TfrmResumo::TfrmResumo(Connection* cnx, QWidget* parent)
    : ScreenFrame(QStringLiteral("Resumo do dia"), parent), m_cnx(cnx) {
    setObjectName(QStringLiteral("frmResumo"));

    lblLotes = new QLabel(this);
    grdLotes = lista(QStringLiteral("grdLotes"),
                     {QStringLiteral("Associado"), QStringLiteral("Lotes"),
                      QStringLiteral("Cheques"), QStringLiteral("Vlr. Total"),
                      QStringLiteral("Mais antigo"), QStringLiteral("Nº Lote")},
                     {0}, this);
    lblDevolvidos = new QLabel(this);
    grdDevolvidos =
        lista(QStringLiteral("grdDevolvidos"),
              {QStringLiteral("Alínea"), QStringLiteral("Associado"), QStringLiteral("Nº Lote"),
               QStringLiteral("Cheques"), QStringLiteral("Vlr. Total"),
               QStringLiteral("Devolvido em"), QStringLiteral("Dias")},
              {0, 1}, this);
    lblArquivos = new QLabel(this);
    grdArquivos =
        lista(QStringLiteral("grdArquivos"),
              {QStringLiteral("Quando"), QStringLiteral("Tipo"), QStringLiteral("Nº Lote"),
               QStringLiteral("Registros"), QStringLiteral("Vlr. Total"), QStringLiteral("Usuário"),
               QStringLiteral("Arquivo"), QStringLiteral("Caminho")},
              {7}, this);
    lblSalarios = new QLabel(this);
    grdSalarios =
        lista(QStringLiteral("grdSalarios"),
              {QStringLiteral("Associado"), QStringLiteral("Pagos"), QStringLiteral("A pagar")},
              {0}, this);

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
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkMostrarAoEntrar);
    buttons->addStretch();
    buttons->addWidget(btnAtualizar);
    buttons->addWidget(btnGraficos);
    body()->addLayout(buttons);

    connect(btnAtualizar, &QPushButton::clicked, this, guard(this, &TfrmResumo::btnAtualizarClick));
    connect(btnGraficos, &QPushButton::clicked, this, guard(this, &TfrmResumo::btnGraficosClick));
    connect(chkMostrarAoEntrar, &QCheckBox::clicked, this,
            guard(this, &TfrmResumo::chkMostrarAoEntrarClick));
    connect(grdLotes, &QTableWidget::cellDoubleClicked, this,
            guard([this](int row, int) { lotesDoubleClick(row); }));
    connect(grdDevolvidos, &QTableWidget::cellDoubleClicked, this,
            guard([this](int row, int) { devolvidosDoubleClick(row); }));
}

TfrmResumo::~TfrmResumo() {
    disconnectChildren();
}

void TfrmResumo::showEvent(QShowEvent* event) {
    ScreenFrame::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { btnAtualizarClick(); });
}

void TfrmResumo::btnAtualizarClick() {
    // Emptied first: after a failure nothing shown is older than the failure.
    m_dia = {};
    for (QTableWidget* t : {grdLotes, grdDevolvidos, grdArquivos, grdSalarios})
        t->setRowCount(0);
    for (QLabel* l : {lblLotes, lblDevolvidos, lblArquivos, lblSalarios})
        l->setText(QStringLiteral("Não foi possível ler o banco de dados."));
    m_hoje = QDate::currentDate();
    m_dia = Resumo::le(*m_cnx, m_hoje);
    const bool mostra = Resumo::mostraAoEntrar(*m_cnx, Sessao::atual().codigo);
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
    grdLotes->setRowCount(int(m_dia.lotes.size()));
    for (int i = 0; i < m_dia.lotes.size(); ++i) {
        const Resumo::LotesPendentes& p = m_dia.lotes[i];
        lotes += p.lotes;
        total += p.total;
        if (p.maisAntigo.isValid() && (!maisAntigo.isValid() || p.maisAntigo < maisAntigo))
            maisAntigo = p.maisAntigo;
        linha(grdLotes, i,
              {p.associado.isEmpty() ? QStringLiteral("(sem associado)") : p.associado,
               QString::number(p.lotes), QString::number(p.cheques), reais(p.total),
               textoData(p.maisAntigo), p.numLoteMaisAntigo},
              {1, 2, 3});
    }
    grdLotes->resizeColumnsToContents();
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
    grdDevolvidos->setRowCount(int(m_dia.devolvidos.size()));
    for (int i = 0; i < m_dia.devolvidos.size(); ++i) {
        const Resumo::Devolvidos& d = m_dia.devolvidos[i];
        cheques += d.cheques;
        total += d.total;
        linha(grdDevolvidos, i,
              {d.numAlinea.isEmpty() ? QStringLiteral("(sem alínea)")
                                     : QStringLiteral("%1 - %2").arg(d.numAlinea, d.dscAlinea),
               d.associado, d.numLote, QString::number(d.cheques), reais(d.total),
               textoData(d.devolucao),
               d.devolucao.isValid() ? QString::number(d.devolucao.daysTo(m_hoje)) : QString()},
              {3, 4, 6});
    }
    grdDevolvidos->resizeColumnsToContents();
    lblDevolvidos->setText(
        cheques == 0 ? QStringLiteral("Nenhum cheque devolvido aguardando reapresentação.")
                     : QStringLiteral("%1 cheque(s) devolvido(s) aguardando, total %2. Clique "
                                      "duas vezes para abrir o lote.")
                           .arg(cheques)
                           .arg(reais(total)));
}

void TfrmResumo::mostraArquivos() {
    int hoje = 0;
    grdArquivos->setRowCount(int(m_dia.arquivos.size()));
    for (int i = 0; i < m_dia.arquivos.size(); ++i) {
        const Resumo::Arquivo& a = m_dia.arquivos[i];
        if (a.quando.date() == m_hoje)
            ++hoje;
        const auto [registros, total] = registrosETotal(a.detalhe);
        linha(grdArquivos, i,
              {a.quando.toString(QStringLiteral("dd/MM/yyyy HH:mm")), tipoArquivo(a.acao),
               a.numLote, registros, total, a.usuario, situacaoArquivo(a.caminho, a.resumo),
               a.caminho},
              {3, 4});
    }
    grdArquivos->resizeColumnsToContents();
    lblArquivos->setText(m_dia.arquivos.isEmpty()
                             ? QStringLiteral("Nenhum arquivo gerado nesta semana.")
                             : QStringLiteral("%1 arquivo(s) gerado(s) hoje, %2 nesta semana.")
                                   .arg(hoje)
                                   .arg(m_dia.arquivos.size()));
}

void TfrmResumo::mostraSalarios() {
    int pagos = 0;
    int aPagar = 0;
    grdSalarios->setRowCount(int(m_dia.salarios.size()));
    for (int i = 0; i < m_dia.salarios.size(); ++i) {
        const Resumo::Salarios& s = m_dia.salarios[i];
        pagos += s.pagos > 0 ? 1 : 0;
        aPagar += s.aPagar > 0 ? 1 : 0;
        linha(grdSalarios, i, {s.associado, QString::number(s.pagos), QString::number(s.aPagar)},
              {1, 2});
    }
    grdSalarios->resizeColumnsToContents();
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
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("não encontrado");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex()) == resumo ? QStringLiteral("confere")
                                                                : QStringLiteral("alterado");
}

void TfrmResumo::lotesDoubleClick(int row) {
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
    if (!abreLote || codLote == 0)
        return;
    abreLote(destino, codLote);
    // The screen may have changed what waits.
    btnAtualizarClick();
}

void TfrmResumo::chkMostrarAoEntrarClick(bool mostra) {
    Resumo::defineMostraAoEntrar(*m_cnx, Sessao::atual().codigo, mostra);
}

void TfrmResumo::btnGraficosClick() {
    TfrmGraficos graficos(m_cnx, this);
    graficos.exec();
}
