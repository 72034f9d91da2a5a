#pragma once

#include "platform/report/ReportDef.h"
#include "platform/report/Sheet.h"
#include "reports/udtmRelatorio.h"

#include <QDate>
#include <QString>

class QWidget;

// The listing of one member's cheques, lot by lot, with a summary after each lot and one for
// the member: the value, the number of cheques and the number that came back.
class TfrmRelCapDevolvido {
public:
    TfrmRelCapDevolvido();

    // The title of the listing of `tipo`: "Relação de cheques depositados".
    void defineTipo(TipoCheques tipo);
    // The criteria the heading names: the period ("01/03/2024  a  31/03/2024") and the lot.
    void defineCriterios(const QString& periodo, const QString& lote);
    // The pages of the last run.
    int paginas() const { return m_paginas; }

    // Counts the pages of the rows (the rows of the cheque query, in its order), each laid out when
    // it is shown or written (Report::Document); the rows must outlive it.
    Report::Document prepare(const Report::Rows& rows);
    // The preview of the pages, whose "Planilha" writes `rows` as sheet() lays them out.
    void preview(const Report::Document& pages, const Report::Rows& rows, QWidget* parent);
    // The same listing as a spreadsheet: a row per cheque with its member and lot, the summaries
    // of each lot and member below.
    Report::SheetDef sheet() const;

    // The counters of the current lot and of the member added up: 0 once a member's summary
    // has been printed.
    int contadoresAbertos() const {
        return totChequeLote + totChequeDevLote + totChequeAssoc + totChequeDevAssoc;
    }

    // Whether a cheque row counts as returned: flagged returned, or re-presented once or twice.
    static bool devolvido(const Report::PrintContext& row);

private:
    Report::ReportDef layout();
    void antesDoCheque(Report::Band& band, const Report::PrintContext& row);
    void rodapeLoteImpresso();
    void rodapeAssociadoImpresso();

    QString m_titulo = QStringLiteral("Relação de cheques");
    QString qrlPeriodo;
    QString qrlLote;
    QDate m_dataImpressao = QDate::currentDate();
    int m_paginas = 0;
    // The counters of the current lot and of the member.
    int totChequeLote = 0;
    int totChequeDevLote = 0;
    int totChequeAssoc = 0;
    int totChequeDevAssoc = 0;
};
