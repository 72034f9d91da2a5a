/*
 * Builds the printed and the spreadsheet forms of the employee listing from one column table.
 * layout() assembles a ReportDef with a page header, a group keyed on the member's code and a
 * group keyed on the department name, each summing the salary and closing with a footer of salary
 * total and row count, and a detail band drawn from Columns. sheet() repeats that listing for the
 * spreadsheet, with the member, agency and department in front of the same columns and the same
 * two group levels and totals. prepare() pairs layout() with the rows in a Report::Document, and
 * preview() hands those pages to the preview together with sheet() and the same rows.
 */
#include "reports/ufrmRelFuncionario.h"

#include "platform/report/ReportPreview.h"
#include "reports/ReportStyle.h"

#include "platform/data/DateCodec.h"

#include <vector>

using namespace ReportStyle;
using Report::Element;
using Report::PrintContext;

namespace {

// The detail columns in print order: heading, query field, width, alignment and, on one entry, a
// fifth value for columnRects. The same table feeds the headings in the department header, the
// detail cells and the sheet's columns, so an entry added here appears in all three.
const Column Columns[] = {
    {"Funcionário", "nom_funcionario", 2800, Qt::AlignLeft},
    {"Cpf", "num_cpf", 1200, Qt::AlignLeft},
    {"Admissão", "dat_admissao", 880, Qt::AlignLeft},
    {"Salário", "vlr_salario", 1250, Qt::AlignRight},
    {"Nº conta", "num_cc_bancoob", 900, Qt::AlignLeft, 150},
    {"Cód. movimento", "dsc_movimento", 1790, Qt::AlignLeft},
};

} // namespace

TfrmRelFuncionario::TfrmRelFuncionario() = default;

Report::ReportDef TfrmRelFuncionario::layout() {
    Report::ReportDef def;
    const int w = def.contentWidth();

    def.pageHeader = pageHeader(QStringLiteral("ColumnHeaderBand1"), m_titulo, m_dataImpressao, w);

    Report::Group member;
    member.keyField = QStringLiteral("cod_associado");
    member.sumFields = {QStringLiteral("vlr_salario")};
    Report::Band& mh = member.header;
    mh.name = QStringLiteral("QRGroup1");
    mh.frame = Report::FrameBox;
    // Two rows and three paddings: caption at Pad, name at 2*Pad+RowHeight ending at
    // 2*Pad+2*RowHeight, and one Pad below it.
    mh.height = 2 * RowHeight + 3 * Pad;
    mh.elements << Element::label(QRect(Pad, Pad, 6000, RowHeight), QStringLiteral("Associado"),
                                  Caption);
    mh.elements << Element::label(QRect(6300, Pad, 1200, RowHeight), QStringLiteral("Agência"),
                                  Caption, Qt::AlignHCenter);
    mh.elements << Element::field(QRect(Pad, 2 * Pad + RowHeight, 6000, RowHeight),
                                  QStringLiteral("nom_associado"), Text);
    mh.elements.last().wrap = true;
    mh.elements << Element::field(QRect(6300, 2 * Pad + RowHeight, 1200, RowHeight),
                                  QStringLiteral("num_ag_bancoob"), Text, Qt::AlignHCenter);

    Report::Group dept;
    dept.keyField = QStringLiteral("nom_departamento");
    dept.sumFields = {QStringLiteral("vlr_salario")};
    Report::Band& dh = dept.header;
    dh.name = QStringLiteral("QRGroup2");
    dh.frame = Report::FrameBottom;
    // Caption at Pad, name at Pad+RowHeight, a Pad gap, the column headings one RowHeight high at
    // Pad+2*RowHeight+Pad, then half a Pad below; the headings sit in this band, so they repeat
    // for each department.
    dh.height = Pad + 2 * RowHeight + Pad + RowHeight + Pad / 2;
    dh.elements << Element::label(QRect(Pad, Pad, 6000, RowHeight), QStringLiteral("Departamento"),
                                  Caption);
    dh.elements << Element::field(QRect(Pad, Pad + RowHeight, 8000, RowHeight),
                                  QStringLiteral("nom_departamento"), Text);
    dh.elements.last().wrap = true;
    const QList<QRect> heads = columnRects(Columns, Pad + 2 * RowHeight + Pad, RowHeight);
    for (int i = 0; i < heads.size(); ++i)
        dh.elements << Element::label(heads[i], QString::fromUtf8(Columns[i].heading), Caption,
                                      Columns[i].align);

    // The summaries: the salary total without thousands grouping, and the number of rows.
    auto summary = [w](Report::Band& b, const QString& name, const QString& title) {
        b.name = name;
        b.frame = Report::FrameBottom;
        // A title 220 high at Pad, the two summary lines at Pad+220 and Pad+220+RowHeight, and a
        // Pad below the second.
        b.height = Pad + 220 + 2 * RowHeight + Pad;
        b.elements << Element::label(QRect(Pad, Pad, 4000, 220), title, Summary);
        summaryLine(
            b, Pad + 220, w, QStringLiteral("Total salário:"),
            [](const PrintContext& c) { return moneyPlain(c.sum(QStringLiteral("vlr_salario"))); },
            QStringLiteral("qrSomaSalario"));
        summaryLine(
            b, Pad + 220 + RowHeight, w, QStringLiteral("Qtde. funcionários:"),
            [](const PrintContext& c) { return QString::number(c.count()); },
            QStringLiteral("qrQtdeFuncionario"));
    };
    // Both footers share one layout and differ only in band name and title.
    summary(dept.footer, QStringLiteral("QRBand2"), QStringLiteral("Resumo departamento"));
    summary(member.footer, QStringLiteral("QRBand1"), QStringLiteral("Resumo associado"));

    Report::Band& d = def.detail;
    d.name = QStringLiteral("DetailBand1");
    d.height = RowHeight;
    const QList<QRect> rects = columnRects(Columns, 0, RowHeight);
    for (int i = 0; i < rects.size(); ++i) {
        const QString field = QString::fromUtf8(Columns[i].field);
        Report::TextFn text;
        // A null salary prints as an empty cell instead of being formatted as money.
        if (field == QLatin1String("vlr_salario"))
            text = [field](const PrintContext& c) {
                return c.value(field).isNull() ? QString() : money(c.money(field));
            };
        else if (field == QLatin1String("dat_admissao"))
            text = [field](const PrintContext& c) { return c.dateText(field); };
        else
            text = [field](const PrintContext& c) { return c.text(field); };
        d.elements << Element::computed(rects[i], text, Text, Columns[i].align, field);
        // Names are printed whole, over more lines when they need them.
        d.elements.last().wrap =
            field == QLatin1String("nom_funcionario") || field == QLatin1String("dsc_movimento");
    }
    // Runs alternate() on the detail band before every row is printed.
    d.beforePrint = [](Report::Band& b, const PrintContext&) { alternate(b); };

    // The member group is listed before the department group, matching the header's nesting of
    // departments inside one member.
    def.groups = {member, dept};
    return def;
}

Report::SheetDef TfrmRelFuncionario::sheet() const {
    Report::SheetDef def;
    // The sheet takes the report title as both its name and title; the only criterion is the issue
    // date.
    def.name = def.title = m_titulo;
    def.criteria = {QStringLiteral("Emitido em: ") + DateCodec::toText(m_dataImpressao)};
    // Columns the printed form shows only in group headers, put first so that each sheet row
    // carries its member, agency and department; width and alignment are given as 0.
    std::vector<Column> columns = {{"Associado", "nom_associado", 0, 0},
                                   {"Agência", "num_ag_bancoob", 0, 0},
                                   {"Departamento", "nom_departamento", 0, 0}};
    columns.insert(columns.end(), std::begin(Columns), std::end(Columns));
    def.columns = sheetColumns(columns);
    // The same two keys as the printed groups, in the same order; each summary label is built from
    // the name in the row.
    def.groups = {{QStringLiteral("cod_associado"),
                   [](const PrintContext& c) {
                       return QStringLiteral("Resumo associado ") +
                              c.text(QStringLiteral("nom_associado"));
                   }},
                  {QStringLiteral("nom_departamento"), [](const PrintContext& c) {
                       return QStringLiteral("Resumo departamento ") +
                              c.text(QStringLiteral("nom_departamento"));
                   }}};
    using Total = Report::SheetTotal;
    def.totals = {
        {QStringLiteral("Total salário"), Total::Kind::Sum, QStringLiteral("vlr_salario")},
        {QStringLiteral("Qtde. funcionários"), Total::Kind::Rows}};
    return def;
}

Report::Document TfrmRelFuncionario::prepare(const Report::Rows& rows) {
    // The document is built from the layout and the caller's rows, which it keeps using after
    // prepare() returns.
    Report::Document pages(layout(), rows);
    return pages;
}

void TfrmRelFuncionario::preview(const Report::Document& pages, const Report::Rows& rows,
                                 QWidget* parent) {
    // The preview gets the sheet definition paired with the address of the rows, so its
    // spreadsheet export writes these rows laid out as sheet() describes.
    Report::preview(pages, m_titulo, parent, {{sheet(), &rows}});
}
