#include "audit/udtmAuditoria.h"

#include "core/Auditoria.h"
#include "platform/data/Connection.h"
#include "platform/data/DateCodec.h"
#include "platform/widgets/Guarded.h"

#include <QHash>
#include <QTimer>
#include <algorithm>
#include <utility>

using AuditoriaLeitura::Entrada;
using AuditoriaLeitura::Ordem;

namespace {

struct Coluna {
    const char* campo;
    const char* titulo;
};
const Coluna Colunas[] = {
    {"dat_evento", "Data/hora"}, {"nom_login", "Usuário"}, {"nom_estacao", "Estação"},
    {"dsc_acao", "Ação"},        {"num_lote", "Lote"},     {"dsc_objeto", "Objeto"},
    {"dsc_detalhe", "Detalhe"},
};

// A cell as the grid shows it. Raises DbError when the entry's block cannot be read.
QString texto(const EntradasDoFiltro& e, int row, int coluna) {
    const QVariant v = e.value(row, QLatin1String(Colunas[coluna].campo));
    return coluna == 0 ? v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                       : v.toString();
}

} // namespace

TdtmAuditoria::TdtmAuditoria(Connection* cnx, QObject* parent)
    : QAbstractTableModel(parent), m_cnx(cnx) {}

QStringList TdtmAuditoria::campos() {
    QStringList out;
    for (const Coluna& c : Colunas)
        out << QLatin1String(c.campo);
    return out;
}

void TdtmAuditoria::exige() {
    Auditoria::exige(*m_cnx, Permissao::LerAuditoria, QStringLiteral("Auditoria"));
}

void TdtmAuditoria::abre(const AuditoriaLeitura::Filtro& f) {
    beginResetModel();
    m_entradas.reset();
    m_mostradas = 0;
    m_fim = true;
    m_falhou = false;
    endResetModel();
    exige();
    auto entradas = std::make_unique<EntradasDoFiltro>(*m_cnx, f);
    const int ha = entradas->ate(Pagina + 1);
    beginResetModel();
    m_entradas = std::move(entradas);
    m_mostradas = std::min(ha, Pagina);
    m_fim = ha <= Pagina;
    endResetModel();
}

std::unique_ptr<EntradasDoFiltro> TdtmAuditoria::todas(const AuditoriaLeitura::Filtro& f) {
    exige();
    return std::make_unique<EntradasDoFiltro>(*m_cnx, f);
}

namespace {

// The key a block starts after: the time and number of the entry before it.
Entrada chave(const QVariantList& linha) {
    Entrada e;
    e.quando = DateCodec::fromDb(linha[AuditoriaLeitura::Coluna::Quando]);
    e.codigo = linha[AuditoriaLeitura::Coluna::Codigo].toLongLong();
    return e;
}

} // namespace

EntradasDoFiltro::EntradasDoFiltro(const Connection& c, const AuditoriaLeitura::Filtro& f)
    : m_cnx(c), m_filtro(f) {
    Linhas primeiro = AuditoriaLeitura::linhas(c, f, Ordem::MaisNovas, nullptr, Bloco, false);
    if (primeiro.size() < Bloco)
        m_total = int(primeiro.size());
    if (primeiro.isEmpty())
        return;
    // The first block starts just before the newest entry, as if after an entry of its time
    // and the next number: what is appended later comes after it in time or number, never
    // among these.
    Entrada inicio = chave(primeiro.first());
    ++inicio.codigo;
    m_inicios << inicio;
    m_lidos[0] = {0, std::move(primeiro)};
}

int EntradasDoFiltro::count() const {
    if (m_total < 0)
        m_total =
            int(AuditoriaLeitura::conta(m_cnx, m_filtro, Ordem::MaisNovas, &m_inicios.first()));
    return m_total;
}

int EntradasDoFiltro::ate(int n) const {
    if (n > 0 && m_total < 0)
        bloco((n - 1) / Bloco);
    return m_total < 0 ? n : std::clamp(m_total, 0, n);
}

bool EntradasDoFiltro::emMemoria(int row) const {
    return guardado(row / Bloco) != nullptr;
}

const EntradasDoFiltro::Linhas* EntradasDoFiltro::guardado(int b) const {
    for (const Lido& l : m_lidos)
        if (l.bloco == b)
            return &l.linhas;
    return nullptr;
}

// The fields as an entry (AuditoriaLeitura::Entrada, EntradaRows) gives them.
QVariant EntradasDoFiltro::value(int row, const QString& field) const {
    using namespace AuditoriaLeitura::Coluna;
    if (row < 0 || (m_total >= 0 && row >= m_total))
        return {};
    const Linhas& b = bloco(row / Bloco);
    const int i = row % Bloco;
    if (i >= b.size())
        return {};
    const QVariantList& r = b.at(i);
    static const QHash<QString, int> colunas = {
        {QStringLiteral("dat_evento"), Quando},    {QStringLiteral("nom_login"), Login},
        {QStringLiteral("nom_estacao"), Estacao},  {QStringLiteral("dsc_acao"), Acao},
        {QStringLiteral("num_lote"), Lote},        {QStringLiteral("dsc_objeto"), Objeto},
        {QStringLiteral("dsc_detalhe"), Detalhe},  {QStringLiteral("dsc_resumo"), Resumo},
        {QStringLiteral("cod_auditoria"), Codigo}, {QStringLiteral("dsc_cadeia"), Cadeia},
    };
    switch (colunas.value(field, -1)) {
    case -1:
        return {};
    case Quando:
        return DateCodec::fromDb(r[Quando]);
    case Acao: {
        // A handful of actions, described once each.
        const QString codigo = r[Acao].toString();
        auto it = m_acoes.constFind(codigo);
        if (it == m_acoes.constEnd())
            it = m_acoes.insert(codigo, AuditoriaLeitura::acao(codigo));
        return *it;
    }
    case Codigo:
        return r[Codigo].toLongLong();
    default: {
        const QVariant& v = r[colunas.value(field)];
        return v.metaType().id() == QMetaType::QString ? v : QVariant(v.toString());
    }
    }
}

// Block `b`, held or read; the blocks before it whose start is not known yet are read first,
// in order, each starting after the last entry of the one before.
const EntradasDoFiltro::Linhas& EntradasDoFiltro::bloco(int b) const {
    for (int k = int(m_inicios.size()) - 1; k < b; ++k) {
        const Linhas& anterior = le(k);
        if (anterior.isEmpty())
            return anterior;
        m_inicios << chave(anterior.last());
    }
    return le(b);
}

// Reads block `b`, whose start is known, in place of the block read before the last.
const EntradasDoFiltro::Linhas& EntradasDoFiltro::le(int b) const {
    if (const Linhas* l = guardado(b))
        return *l;
    m_ultimo = 1 - m_ultimo;
    Lido& l = m_lidos[m_ultimo];
    l = {-1, {}};
    l.linhas =
        AuditoriaLeitura::linhas(m_cnx, m_filtro, Ordem::MaisNovas, &m_inicios.at(b), Bloco, false);
    l.bloco = b;
    // The blocks are first read in order: the first one short is the last, which gives the
    // count.
    if (l.linhas.size() < Bloco && m_total < 0)
        m_total = b * Bloco + int(l.linhas.size());
    return l.linhas;
}

QList<QPair<int, QString>> TdtmAuditoria::usuarios() {
    return AuditoriaLeitura::usuarios(*m_cnx);
}

int TdtmAuditoria::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_mostradas;
}

int TdtmAuditoria::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(std::size(Colunas));
}

QVariant TdtmAuditoria::data(const QModelIndex& index, int role) const {
    // A long object or detail, cut at the column's edge, is read whole over it.
    if (!index.isValid() ||
        !(role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() >= 5)))
        return {};
    // After a failure the grid shows what is held and reads nothing more.
    if (m_falhou && !m_entradas->emMemoria(index.row()))
        return {};
    try {
        return texto(*m_entradas, index.row(), index.column());
    } catch (const DbError&) {
        falhou(std::current_exception());
        return {};
    }
}

void TdtmAuditoria::falhou(std::exception_ptr e) const {
    if (std::exchange(m_falhou, true))
        return;
    QTimer::singleShot(0, this, [e] { showError(e); });
}

QVariant TdtmAuditoria::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section >= int(std::size(Colunas)))
        return {};
    return QString::fromUtf8(Colunas[section].titulo);
}

bool TdtmAuditoria::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_fim && !m_falhou;
}

// The grid asks for more when it is scrolled to the last row shown; the block of the rows added
// is read here, before they are painted. A block that cannot be read is shown once and ends the
// list until it is opened again, nothing more read for it, rather than at every scroll.
void TdtmAuditoria::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    m_fim = true;
    m_falhou = !guarded([this] {
        const int ha = m_entradas->ate(m_mostradas + Pagina + 1);
        const int mostradas = std::min(ha, m_mostradas + Pagina);
        beginInsertRows({}, m_mostradas, mostradas - 1);
        m_mostradas = mostradas;
        endInsertRows();
        m_fim = ha <= mostradas;
    });
}
