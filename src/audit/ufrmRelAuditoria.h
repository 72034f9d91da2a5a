#pragma once

#include "core/AuditoriaLeitura.h"
#include "platform/report/ReportDef.h"

#include <QDate>
#include <QString>

class QWidget;

// The listing of the audit trail: the entries of a filter, newest first, one row each, under
// a heading that says which filter chose them.
class TfrmRelAuditoria {
public:
    QString QRLabel1 = QStringLiteral("Auditoria"); // the title
    QString criterios; // the filter as the operator reads it ("Período: ...")
    QDate printDate = QDate::currentDate();
    int pageTotal = 0;

    Report::PageModel prepare(const QList<AuditoriaLeitura::Entrada>& entradas);
    void preview(const Report::PageModel& pages, QWidget* parent);

private:
    Report::ReportDef layout();
};
