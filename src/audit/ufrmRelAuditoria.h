#pragma once

#include "core/AuditoriaLeitura.h"
#include "platform/report/ReportDef.h"
#include "platform/report/Sheet.h"

#include <QDate>
#include <QString>

class QWidget;

// The entries of the audit trail as the rows of a listing, read where they are; the fields are
// the table's columns.
class EntradaRows : public Report::Rows {
public:
    explicit EntradaRows(const QList<AuditoriaLeitura::Entrada>& e) : m_e(e) {}
    int count() const override { return int(m_e.size()); }
    QVariant value(int row, const QString& field) const override;

private:
    const QList<AuditoriaLeitura::Entrada>& m_e;
};

// The listing of the audit trail: the entries of a filter, newest first, one row each, under
// a heading that says which filter chose them.
class TfrmRelAuditoria {
public:
    // The filter as the operator reads it ("Período: ..."), under the heading.
    explicit TfrmRelAuditoria(const QString& criterios = {}) : m_criterios(criterios) {}

    // The pages of the entries (EntradaRows, EntradasDoFiltro), counted as far as they are asked
    // for and each laid out when it is shown or written; the rows must outlive them.
    Report::Document prepare(const Report::Rows& entradas);
    // The preview of the pages, whose "Planilha" writes the entries as sheet() lays them out.
    void preview(const Report::Document& pages, const Report::Rows& entradas, QWidget* parent);
    // The entries as a spreadsheet, the time of each a date and time; with `cadeia`, also the
    // digest of the file each one wrote, its number and its link in the chain (as capdb gives
    // them to an auditor).
    Report::SheetDef sheet(bool cadeia = false) const;

private:
    Report::ReportDef layout();

    QString m_titulo = QStringLiteral("Auditoria");
    QString m_criterios;
    QDate m_dataImpressao = QDate::currentDate();
};
