#pragma once

#include "core/AuditoriaLeitura.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class Connection;

// The data module of the audit screen: the entries a filter selects, newest first, as a list
// that reads a page at a time when the grid scrolls to its end. Only a role allowed to read
// the trail gets them; any other is refused, the refusal itself logged.
class TdtmAuditoria : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int Pagina = 200;

    explicit TdtmAuditoria(Connection* cnx, QObject* parent = nullptr);

    // Reads the first page of the filter's entries. Raises AcessoNegado or DbError, the list
    // then empty.
    void abre(const AuditoriaLeitura::Filtro& f);
    // Every entry of the filter, newest first (the listing). Raises as abre().
    QList<AuditoriaLeitura::Entrada> todas(const AuditoriaLeitura::Filtro& f);
    // The users to choose from: (cod_usuario, login).
    QList<QPair<int, QString>> usuarios();

    const AuditoriaLeitura::Entrada& entrada(int row) const { return m_linhas.at(row); }
    // Whether every entry of the filter has been read.
    bool lidasTodas() const { return m_fim; }
    // The columns' fields, in the grid's order.
    static QStringList campos();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void exige();

    Connection* m_cnx;
    AuditoriaLeitura::Filtro m_filtro;
    QList<AuditoriaLeitura::Entrada> m_linhas;
    bool m_fim = true;
};
