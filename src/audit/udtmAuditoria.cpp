#include "audit/udtmAuditoria.h"

#include "core/Auditoria.h"
#include "platform/data/Connection.h"
#include "platform/data/DateCodec.h"
#include "platform/widgets/Guarded.h"

#include <QHash>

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

QString texto(const Entrada& e, int coluna) {
    switch (coluna) {
    case 0:
        return e.quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case 1:
        return e.login;
    case 2:
        return e.estacao;
    case 3:
        return e.acao;
    case 4:
        return e.lote;
    case 5:
        return e.objeto;
    default:
        return e.detalhe;
    }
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
    m_linhas.clear();
    m_fim = true;
    endResetModel();
    exige();
    m_filtro = f;
    QList<Entrada> primeira =
        AuditoriaLeitura::pagina(*m_cnx, f, Ordem::MaisNovas, nullptr, Pagina, false);
    beginResetModel();
    m_fim = primeira.size() < Pagina;
    m_linhas = std::move(primeira);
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
    if (primeiro.isEmpty())
        return;
    // The first block starts just before the newest entry, as if after an entry of its time
    // and the next number: what is appended later comes after it in time or number, never
    // among these.
    Entrada inicio = chave(primeiro.first());
    ++inicio.codigo;
    m_inicios << inicio;
    m_total = int(AuditoriaLeitura::conta(c, f, Ordem::MaisNovas, &m_inicios.first()));
    m_lidos[0] = {0, std::move(primeiro)};
}

// The fields as an entry (AuditoriaLeitura::Entrada, EntradaRows) gives them.
QVariant EntradasDoFiltro::value(int row, const QString& field) const {
    using namespace AuditoriaLeitura::Coluna;
    if (row < 0 || row >= m_total)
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
    for (const Lido& l : m_lidos)
        if (l.bloco == b)
            return l.linhas;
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
    for (const Lido& l : m_lidos)
        if (l.bloco == b)
            return l.linhas;
    m_ultimo = 1 - m_ultimo;
    Lido& l = m_lidos[m_ultimo];
    l = {-1, {}};
    l.linhas =
        AuditoriaLeitura::linhas(m_cnx, m_filtro, Ordem::MaisNovas, &m_inicios.at(b), Bloco, false);
    l.bloco = b;
    return l.linhas;
}

QList<QPair<int, QString>> TdtmAuditoria::usuarios() {
    return AuditoriaLeitura::usuarios(*m_cnx);
}

int TdtmAuditoria::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int TdtmAuditoria::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(std::size(Colunas));
}

QVariant TdtmAuditoria::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // A long object or detail, cut at the column's edge, is read whole over it.
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() >= 5))
        return texto(m_linhas.at(index.row()), index.column());
    return {};
}

QVariant TdtmAuditoria::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section >= int(std::size(Colunas)))
        return {};
    return QString::fromUtf8(Colunas[section].titulo);
}

bool TdtmAuditoria::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_fim;
}

// The grid asks for more when it is scrolled to the last row read. A page that cannot be read
// is shown once and ends the list until it is opened again, rather than at every scroll.
void TdtmAuditoria::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    m_fim = true;
    guarded([this] {
        const QList<Entrada> p = AuditoriaLeitura::pagina(*m_cnx, m_filtro, Ordem::MaisNovas,
                                                          &m_linhas.last(), Pagina, false);
        if (p.isEmpty())
            return;
        beginInsertRows({}, int(m_linhas.size()), int(m_linhas.size() + p.size() - 1));
        m_linhas += p;
        m_fim = p.size() < Pagina;
        endInsertRows();
    });
}
