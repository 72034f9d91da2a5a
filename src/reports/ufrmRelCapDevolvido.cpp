/*
 * Prints one of the cheque listings grouped by member and then by lot, and offers the same rows as
 * a spreadsheet. defineTipo and defineCriterios set the title and the period and lot texts that
 * layout and sheet read, so they come before prepare. Each detail row's beforePrint counts the
 * cheque, and whether it was returned, into lot and member counters. The footers show those
 * counters and clear them after printing, and saveState/restoreState carry them between pages.
 * prepare lays out the pages and keeps their count; preview shows them together with the
 * spreadsheet.
 */
#include "reports/ufrmRelCapDevolvido.h"

#include "platform/report/ReportPreview.h"
#include "reports/ReportStyle.h"

#include "platform/data/DateCodec.h"

#include <vector>

using namespace ReportStyle;
using Report::Element;
using Report::PrintContext;

namespace {

// The detail columns: the nine parts of the CMC-7 line, then the value, the dates and the
// return reason.
const Column Columns[] = {
    {"Bco.", "num_banco", 370, Qt::AlignHCenter},
    {"Ag.", "num_agencia", 380, Qt::AlignHCenter},
    {"Dv2", "num_dv2", 330, Qt::AlignHCenter},
    {"Comp", "num_compe", 440, Qt::AlignHCenter},
    {"Nº cheque", "num_cheque", 780, Qt::AlignLeft},
    {"Tip.", "num_tipificacao", 330, Qt::AlignHCenter},
    {"Dv1", "num_dv1", 330, Qt::AlignHCenter},
    {"Nº conta", "num_conta", 840, Qt::AlignLeft},
    {"Dv3", "num_dv3", 330, Qt::AlignHCenter},
    {"Vlr. cheque", "vlr_cheque", 1220, Qt::AlignRight},
    {"Data boa", "dat_deposito", 750, Qt::AlignLeft, 80},
    {"Dev?", "ind_devolvido", 440, Qt::AlignHCenter},
    {"Data reap.", "dat_reapresentacao", 840, Qt::AlignLeft},
    {"Data 2ª reap.", "dat_2reapresentacao", 1000, Qt::AlignLeft},
    // The reason of the last return, when one was recorded.
    {"Alínea", "num_alinea", 480, Qt::AlignHCenter},
};

// The lot's data in its group's header, captions over values.
struct LotCell {
    const char* caption;
    const char* field;
    // Caption and value share the same x and width inside the lot header.
    int x, width;
};
// One list feeds both the lot header and the spreadsheet's lot columns, so a cell added here shows
// in both.
const LotCell LotCells[] = {{"Lote", "num_lote", Pad, 1000},
                            {"Dep/Cust.", "ind_dep_custodia", 1200, 1200},
                            {"Gerado?", "ind_gerado", 2600, 900},
                            {"Data Inclusão", "dat_lote", 3700, 1300},
                            {"Data Depósito", "dat_gerado", 5200, 1300}};

// The same "dat_" rule as sheetColumns, so a field prints as a date in both the report and the
// sheet.
bool isDate(const QString& field) {
    return field.startsWith(QLatin1String("dat_"));
}

} // namespace

TfrmRelCapDevolvido::TfrmRelCapDevolvido() = default;

void TfrmRelCapDevolvido::defineTipo(TipoCheques tipo) {
    // Indexed in the enum's order: Capturados, Depositados, Devolvidos.
    static const char* const Suffixes[] = {" capturados", " depositados", " devolvidos"};
    m_titulo = QStringLiteral("Relação de cheques") + QLatin1String(Suffixes[int(tipo)]);
}

void TfrmRelCapDevolvido::defineCriterios(const QString& periodo, const QString& lote) {
    qrlPeriodo = periodo;
    qrlLote = lote;
}

bool TfrmRelCapDevolvido::devolvido(const PrintContext& row) {
    // A cheque counts as returned if it is flagged so, or if it has either re-presentation date
    // even when the flag says "Não". The printed counters and the sheet's "Já devolvido?" column
    // both use this test.
    return row.text(QStringLiteral("ind_devolvido")) == QLatin1String("Sim") ||
           !row.dateText(QStringLiteral("dat_reapresentacao")).isEmpty() ||
           !row.dateText(QStringLiteral("dat_2reapresentacao")).isEmpty();
}

void TfrmRelCapDevolvido::antesDoCheque(Report::Band& band, const PrintContext& row) {
    // Shading is toggled before the row prints, so consecutive cheques alternate.
    alternate(band);
    // Each cheque counts in both its lot and its member, and the footers read these counts after
    // their group's last row.
    ++totChequeLote;
    ++totChequeAssoc;
    if (devolvido(row)) {
        ++totChequeDevLote;
        ++totChequeDevAssoc;
    }
}

void TfrmRelCapDevolvido::rodapeLoteImpresso() {
    totChequeLote = 0;
    totChequeDevLote = 0;
}

void TfrmRelCapDevolvido::rodapeAssociadoImpresso() {
    // The lot counters are cleared here too, so the next member starts every count at zero.
    totChequeLote = 0;
    totChequeDevLote = 0;
    totChequeAssoc = 0;
    totChequeDevAssoc = 0;
}

Report::ReportDef TfrmRelCapDevolvido::layout() {
    Report::ReportDef def;
    const int w = def.contentWidth();

    def.pageHeader = pageHeader(QStringLiteral("PageHeaderBand1"), m_titulo, m_dataImpressao, w);

    // The member, boxed: captions over values.
    Report::Group member;
    member.keyField = QStringLiteral("cod_associado");
    member.sumFields = {QStringLiteral("vlr_cheque")};
    Report::Band& mh = member.header;
    mh.name = QStringLiteral("QRGroup1");
    mh.frame = Report::FrameBox;
    // A caption row and a value row, with Pad above, between and below: 2 × 170 + 3 × 40 = 460.
    mh.height = 2 * RowHeight + 3 * Pad;
    {
        struct Cell {
            const char* caption;
            int x, width, align;
        };
        const Cell cells[] = {{"Associado", Pad, 4300, Qt::AlignLeft},
                              {"Agência", 4500, 900, Qt::AlignHCenter},
                              {"Período de geração do lote", 5600, 2300, Qt::AlignLeft},
                              {"Nº Lote", 8000, w - 8000 - Pad, Qt::AlignLeft}};
        for (const Cell& c : cells)
            mh.elements << Element::label(QRect(c.x, Pad, c.width, RowHeight),
                                          QString::fromUtf8(c.caption), Caption, c.align);
        const int y = Pad + RowHeight + Pad;
        mh.elements << Element::field(QRect(cells[0].x, y, cells[0].width, RowHeight),
                                      QStringLiteral("nom_associado"), Text);
        mh.elements.last().wrap = true; // a long name goes on below, whole
        mh.elements << Element::field(QRect(cells[1].x, y, cells[1].width, RowHeight),
                                      QStringLiteral("num_ag_bancoob"), Text, Qt::AlignHCenter);
        // The period and lot are fixed texts from defineCriterios, the same in every member's
        // header.
        mh.elements << Element::label(QRect(cells[2].x, y, cells[2].width, RowHeight), qrlPeriodo,
                                      Text);
        mh.elements.last().name = QStringLiteral("qrlPeriodo");
        mh.elements << Element::label(QRect(cells[3].x, y, cells[3].width, RowHeight), qrlLote,
                                      Text);
        mh.elements.last().name = QStringLiteral("qrlLote");
    }
    Report::Band& mf = member.footer;
    mf.name = QStringLiteral("QRBand2");
    mf.frame = Report::FrameBottom;

    // The lot: its data, then the column headings; ruled below.
    Report::Group lot;
    lot.keyField = QStringLiteral("num_lote");
    lot.sumFields = {QStringLiteral("vlr_cheque")};
    Report::Band& lh = lot.header;
    lh.name = QStringLiteral("QRGroup2");
    lh.frame = Report::FrameBottom;
    // The lot data takes two rows from 40 to 380, the column headings a small row from 420 to 570,
    // and 20 more lies below: 40 + 340 + 40 + 150 + 20 = 590.
    lh.height = Pad + 2 * RowHeight + Pad + SmallHeight + Pad / 2;
    {
        for (const LotCell& c : LotCells) {
            const QString field = QString::fromUtf8(c.field);
            lh.elements << Element::label(QRect(c.x, Pad, c.width, RowHeight),
                                          QString::fromUtf8(c.caption), Caption);
            const QRect r(c.x, Pad + RowHeight, c.width, RowHeight);
            // Dates go through dateText, so they print as dates and not as the field's raw value.
            if (isDate(field))
                lh.elements << Element::computed(
                    r, [field](const PrintContext& p) { return p.dateText(field); }, Text,
                    Qt::AlignLeft, field);
            else
                lh.elements << Element::field(r, field, Text);
        }
        // The headings use the detail's own rectangles, so each one lines up over its column.
        const QList<QRect> rects = columnRects(Columns, Pad + 2 * RowHeight + Pad, SmallHeight);
        for (int i = 0; i < rects.size(); ++i)
            lh.elements << Element::label(rects[i], QString::fromUtf8(Columns[i].heading),
                                          SmallBold, Columns[i].align);
    }
    Report::Band& lf = lot.footer;
    lf.name = QStringLiteral("QRBand1");
    lf.frame = Report::FrameTop | Report::FrameBottom;

    // The two summaries: the same three lines, for the lot and for the member.
    auto summary = [w](Report::Band& b, const QString& title, const QString& sumName,
                       const int* cheques, const int* returned, const QString& chequesName,
                       const QString& returnedName) {
        // A 220 title row and three summary lines between two Pads: 40 + 220 + 510 + 40 = 810.
        b.height = Pad + 220 + 3 * RowHeight + Pad;
        b.elements << Element::label(QRect(Pad, Pad, 4000, 220), title, Summary);
        int y = Pad + 220;
        summaryLine(
            b, y, w, QStringLiteral("Valor total: "),
            [](const PrintContext& c) { return money(c.sum(QStringLiteral("vlr_cheque"))); },
            sumName);
        y += RowHeight;
        summaryLine(
            b, y, w, QStringLiteral("Qtde. tot. cheques: "),
            [cheques](const PrintContext&) { return QString::number(*cheques); }, chequesName);
        y += RowHeight;
        summaryLine(
            b, y, w, QStringLiteral("Qtde. cheques devolvidos: "),
            [returned](const PrintContext&) { return QString::number(*returned); }, returnedName);
    };
    summary(lf, QStringLiteral("Resumo do lote"), QStringLiteral("qrSomaLote"), &totChequeLote,
            &totChequeDevLote, QStringLiteral("qrTotChequeLote"),
            QStringLiteral("qrTotChequesDevLote"));
    summary(mf, QStringLiteral("Resumo do associado"), QStringLiteral("qrSomaAssoc"),
            &totChequeAssoc, &totChequeDevAssoc, QStringLiteral("qrTotChequeAssoc"),
            QStringLiteral("qrTotChequeDevAssoc"));
    // The resets run after their footer has printed, so the footer shows the counts before they
    // are cleared.
    lf.afterPrint = [this] { rodapeLoteImpresso(); };
    mf.afterPrint = [this] { rodapeAssociadoImpresso(); };

    // One row per cheque.
    Report::Band& d = def.detail;
    d.name = QStringLiteral("DetailBand1");
    d.height = SmallHeight;
    const QList<QRect> rects = columnRects(Columns, 0, SmallHeight);
    for (int i = 0; i < rects.size(); ++i) {
        const QString field = QString::fromUtf8(Columns[i].field);
        Report::TextFn text;
        // The cheque value prints as grouped money, date fields through dateText, and every other
        // field as its text.
        if (field == QLatin1String("vlr_cheque"))
            text = [field](const PrintContext& c) { return money(c.money(field)); };
        else if (isDate(field))
            text = [field](const PrintContext& c) { return c.dateText(field); };
        else
            text = [field](const PrintContext& c) { return c.text(field); };
        d.elements << Element::computed(rects[i], text, Small, Columns[i].align, field);
    }
    // Runs before each cheque's row prints, counting the cheque and setting its shade.
    d.beforePrint = [this](Report::Band& b, const PrintContext& c) { antesDoCheque(b, c); };
    // The counters are the hooks' own: a page laid out on its own starts from them as they
    // were there.
    def.saveState = [this] {
        // restoreState reads the entries back in this same order, and a missing entry becomes 0.
        return QVariantList{totChequeLote, totChequeDevLote, totChequeAssoc, totChequeDevAssoc};
    };
    def.restoreState = [this](const QVariant& v) {
        const QVariantList l = v.toList();
        totChequeLote = l.value(0).toInt();
        totChequeDevLote = l.value(1).toInt();
        totChequeAssoc = l.value(2).toInt();
        totChequeDevAssoc = l.value(3).toInt();
    };

    // Member is listed before lot, matching the query's order by member name and then by lot date
    // and number.
    def.groups = {member, lot};
    return def;
}

Report::SheetDef TfrmRelCapDevolvido::sheet() const {
    Report::SheetDef def;
    // Both the name and the title come from the title defineTipo set.
    def.name = def.title = m_titulo;
    def.criteria = {QStringLiteral("Período: ") + qrlPeriodo.simplified(),
                    QStringLiteral("Nº lote: ") +
                        (qrlLote == QLatin1String("0") ? QStringLiteral("todos") : qrlLote),
                    QStringLiteral("Emitido em: ") + DateCodec::toText(m_dataImpressao)};
    // A row per cheque, the member and the lot beside it (a sheet is filtered by any column).
    std::vector<Column> columns = {{"Associado", "nom_associado", 0, 0},
                                   {"Agência", "num_ag_bancoob", 0, 0}};
    for (const LotCell& c : LotCells)
        columns.push_back({c.caption, c.field, 0, 0});
    // The detail columns come last, so the sheet reads member, agency, lot data, then every cheque
    // column.
    columns.insert(columns.end(), std::begin(Columns), std::end(Columns));
    def.columns = sheetColumns(columns);
    // The whole CMC-7 line: its nine parts, the detail's first columns, in the line's order.
    def.columns << Report::SheetColumn{QStringLiteral("Linha CMC-7"), QStringLiteral("linha_cmc7"),
                                       Report::CellKind::Text, [](const PrintContext& c) {
                                           QString line;
                                           // Joins the nine parts' text with no separators, in
                                           // Columns order from "num_banco" to "num_dv3".
                                           for (const Column& part : std::span(Columns).first(9))
                                               line += c.text(QString::fromUtf8(part.field));
                                           return line;
                                       }};
    // What the summaries count as returned, a column of its own so that the count is a formula.
    def.columns << Report::SheetColumn{
        QStringLiteral("Já devolvido?"), QStringLiteral("ja_devolvido"), Report::CellKind::Text,
        [](const PrintContext& c) {
            // Uses the same test as the report's counters, so the sheet's count agrees with the
            // printed summary.
            return devolvido(c) ? QStringLiteral("Sim") : QStringLiteral("Não");
        }};
    def.groups = {{QStringLiteral("cod_associado"),
                   [](const PrintContext& c) {
                       return QStringLiteral("Resumo do associado ") +
                              c.text(QStringLiteral("nom_associado"));
                   }},
                  {QStringLiteral("num_lote"), [](const PrintContext& c) {
                       return QStringLiteral("Resumo do lote ") +
                              c.text(QStringLiteral("num_lote"));
                   }}};
    using Total = Report::SheetTotal;
    // The three totals mirror the printed summary lines: the sum of values, the row count, and the
    // rows whose "ja_devolvido" is "Sim".
    def.totals = {{QStringLiteral("Valor total"), Total::Kind::Sum, QStringLiteral("vlr_cheque")},
                  {QStringLiteral("Qtde. tot. cheques"), Total::Kind::Rows},
                  {QStringLiteral("Qtde. cheques devolvidos"), Total::Kind::CountEqual,
                   QStringLiteral("ja_devolvido"), QStringLiteral("Sim")}};
    return def;
}

Report::Document TfrmRelCapDevolvido::prepare(const Report::Rows& rows) {
    // layout builds fresh bands on each call, so a title or criteria changed since the last call
    // show up in a new prepare.
    Report::Document pages(layout(), rows);
    m_paginas = pages.pageCount();
    return pages;
}

void TfrmRelCapDevolvido::preview(const Report::Document& pages, const Report::Rows& rows,
                                  QWidget* parent) {
    // The spreadsheet is offered beside the pages and is built from the same rows.
    Report::preview(pages, m_titulo, parent, {{sheet(), &rows}});
}
