#pragma once

#include "platform/report/ReportDef.h"
#include "platform/report/Sheet.h"

#include <QDate>
#include <QString>

class QWidget;

// The listing of one member's employees, department by department, with the salary total and
// the number of employees of each department and of the member.
class TfrmRelFuncionario {
public:
    TfrmRelFuncionario();

    // The pages of the rows (the rows of the employee query, in its order), counted as far as
    // they are asked for and each laid out when it is shown or written (Report::Document); the
    // rows must outlive them.
    Report::Document prepare(const Report::Rows& rows);
    // The preview of the pages, whose "Planilha" writes `rows` as sheet() lays them out.
    void preview(const Report::Document& pages, const Report::Rows& rows, QWidget* parent);
    // The same listing as a spreadsheet: a row per employee with the member and department,
    // the summaries of each department and member below.
    Report::SheetDef sheet() const;

private:
    Report::ReportDef layout();

    QString m_titulo = QStringLiteral("Relatório de funcionários");
    QDate m_dataImpressao = QDate::currentDate();
};
