#include "audit/udtmAuditoria.h"

#include "core/Auditoria.h"
#include "platform/data/Connection.h"
#include "platform/widgets/Guarded.h"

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
        AuditoriaLeitura::pagina(*m_cnx, f, Ordem::MaisNovas, nullptr, Pagina);
    beginResetModel();
    m_fim = primeira.size() < Pagina;
    m_linhas = std::move(primeira);
    endResetModel();
}

QList<Entrada> TdtmAuditoria::todas(const AuditoriaLeitura::Filtro& f) {
    exige();
    QList<Entrada> out;
    for (;;) {
        const QList<Entrada> p = AuditoriaLeitura::pagina(
            *m_cnx, f, Ordem::MaisNovas, out.isEmpty() ? nullptr : &out.last(), 5000);
        out += p;
        if (p.size() < 5000)
            return out;
    }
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
        const QList<Entrada> p =
            AuditoriaLeitura::pagina(*m_cnx, m_filtro, Ordem::MaisNovas, &m_linhas.last(), Pagina);
        if (p.isEmpty())
            return;
        beginInsertRows({}, int(m_linhas.size()), int(m_linhas.size() + p.size() - 1));
        m_linhas += p;
        m_fim = p.size() < Pagina;
        endInsertRows();
    });
}
