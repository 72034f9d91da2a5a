#pragma once

#include "core/AuditoriaLeitura.h"
#include "platform/report/ReportDef.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <exception>
#include <memory>

class Connection;

// The entries of a filter, newest first, as the rows of the listing and of its spreadsheet, read
// from the database a block at a time as the layout, the painting or the sheet asks for them
// (and each field of an entry made only when it is asked for):
// what is held is the block in use, the one before it, and the entry each block starts after,
// so that the memory does not grow with the entries. The listing and its sheet print neither
// the file's digest nor the chain: those are not read. The rows are the entries there were at the
// first reading: one appended since is newer than all of them, and is left out.
class EntradasDoFiltro : public Report::Rows {
public:
    static constexpr int Bloco = 1000;

    // Reads the first block. Raises DbError.
    EntradasDoFiltro(const Connection& c, const AuditoriaLeitura::Filtro& f);
    // The entries, counted in the index when the blocks read have not reached the last. Raises
    // DbError.
    int count() const override;
    // How many of the first `n` rows there are, the blocks read as far as row n - 1 (not
    // counted). Raises DbError.
    int ate(int n) const;
    // Whether the block of `row` is held: its values are given without reading.
    bool emMemoria(int row) const;
    // Raises DbError when the block of the row cannot be read.
    QVariant value(int row, const QString& field) const override;

private:
    // A block as the database gave it (AuditoriaLeitura::linhas): a field is made when asked.
    using Linhas = QList<QVariantList>;
    struct Lido {
        int bloco = -1;
        Linhas linhas;
    };
    const Linhas& bloco(int b) const;
    const Linhas& le(int b) const;
    // Block `b` when it is held; null otherwise.
    const Linhas* guardado(int b) const;

    const Connection& m_cnx;
    AuditoriaLeitura::Filtro m_filtro;
    mutable int m_total = -1; // -1 until counted or the last block read
    // Where each block read so far starts: the key (time and number) of the entry before it.
    mutable QList<AuditoriaLeitura::Entrada> m_inicios;
    mutable Lido m_lidos[2];
    mutable int m_ultimo = 0;                // the one of m_lidos read last
    mutable QHash<QString, QString> m_acoes; // the actions' descriptions by their codes
};

// The data module of the audit screen: the entries a filter selects, newest first, as a list
// that grows a page at a time when the grid scrolls to its end. The entries are read in the
// blocks of EntradasDoFiltro, the blocks in view held and the others read again when the grid
// goes back to them, so that a month scrolled to its end holds two blocks, not the month.
// Only a role allowed to read the trail gets them; any other is refused, the refusal itself
// logged.
class TdtmAuditoria : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int Pagina = 200;

    explicit TdtmAuditoria(Connection* cnx, QObject* parent = nullptr);

    // Reads the first page of the filter's entries. Raises AcessoNegado or DbError, the list
    // then empty.
    void abre(const AuditoriaLeitura::Filtro& f);
    // Every entry of the filter, newest first (the listing), read as it is asked for. Raises as
    // abre().
    std::unique_ptr<EntradasDoFiltro> todas(const AuditoriaLeitura::Filtro& f);
    // The users to choose from: (cod_usuario, login).
    QList<QPair<int, QString>> usuarios();

    // Whether every entry of the filter is in the list.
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
    // A block that could not be read again for the grid: told once, after the painting, and
    // the list ends there until it is opened again.
    void falhou(std::exception_ptr e) const;

    Connection* m_cnx;
    std::unique_ptr<EntradasDoFiltro> m_entradas;
    int m_mostradas = 0;
    bool m_fim = true;
    mutable bool m_falhou = false;
};
