/*
 * Lays out the audit listing and its spreadsheet from one table of seven columns, and serves the
 * entries to both by field name. prepare() builds the pages from layout() over the rows; preview()
 * shows them and offers the sheet() layout for the spreadsheet. EntradaRows::value() maps each
 * field name of the columns, plus the three chain fields, to a member of the entry. The criteria
 * and print date given to the object appear in the page header and in the spreadsheet's criteria.
 */
#include "audit/ufrmRelAuditoria.h"

#include "platform/report/ReportPreview.h"
#include "reports/ReportStyle.h"

#include "platform/data/DateCodec.h"

#include <QHash>

using namespace ReportStyle;
using AuditoriaLeitura::Entrada;
using Report::Element;

namespace {

// The columns fill the page's width (190 mm: 8976 units).
const Column Columns[] = {
    {"Data/hora", "dat_evento", 1500, Qt::AlignLeft}, {"Usuário", "nom_login", 700, Qt::AlignLeft},
    {"Estação", "nom_estacao", 800, Qt::AlignLeft},   {"Ação", "dsc_acao", 2500, Qt::AlignLeft},
    {"Lote", "num_lote", 500, Qt::AlignLeft},         {"Objeto", "dsc_objeto", 1500, Qt::AlignLeft},
    {"Detalhe", "dsc_detalhe", 1476, Qt::AlignLeft},
};

} // namespace

Report::ReportDef TfrmRelAuditoria::layout() {
    Report::ReportDef def;
    const int w = def.contentWidth();

    Report::Band& ph = def.pageHeader;
    // The criteria line is placed at the shared heading's height, and the captions one row and a
    // pad below it; the band's height is then raised to cover both rows and two pads.
    ph = pageHeader(QStringLiteral("PageHeaderBand1"), m_titulo, m_dataImpressao, w);
    const int y = ph.height;
    ph.elements << Element::label(QRect(0, y, w, RowHeight), m_criterios, Text);
    ph.elements.last().name = QStringLiteral("qrlCriterios");
    const QList<QRect> heads = columnRects(Columns, y + RowHeight + Pad, RowHeight);
    for (int i = 0; i < heads.size(); ++i)
        ph.elements << Element::label(heads[i], QString::fromUtf8(Columns[i].heading), Caption,
                                      Columns[i].align);
    ph.height = y + 2 * RowHeight + 2 * Pad;
    ph.frame = Report::FrameBottom;

    Report::Band& d = def.detail;
    d.name = QStringLiteral("DetailBand1");
    d.height = SmallHeight;
    const QList<QRect> rects = columnRects(Columns, 0, SmallHeight);
    for (int i = 0; i < rects.size(); ++i) {
        const QString field = QString::fromUtf8(Columns[i].field);
        // Only the event time is computed, so it prints as date and time to the second rather than
        // as the raw value.
        if (field == QLatin1String("dat_evento"))
            d.elements << Element::computed(
                rects[i],
                [field](const Report::PrintContext& c) {
                    return c.value(field).toDateTime().toString(
                        QStringLiteral("dd/MM/yyyy HH:mm:ss"));
                },
                Small, Columns[i].align, field);
        else
            d.elements << Element::field(rects[i], field, Small, Columns[i].align);
        // What was done, to what and how is printed whole, over more lines when needed.
        d.elements.last().wrap = field != QLatin1String("dat_evento");
    }
    d.beforePrint = [](Report::Band& b, const Report::PrintContext&) { alternate(b); };
    return def;
}

// The rows are not copied into the document, so the caller keeps them alive for as long as the
// pages are used.
Report::Document TfrmRelAuditoria::prepare(const Report::Rows& entradas) {
    Report::Document pages(layout(), entradas);
    return pages;
}

void TfrmRelAuditoria::preview(const Report::Document& pages, const Report::Rows& entradas,
                               QWidget* parent) {
    // sheet() is called with its default, so the spreadsheet offered from the preview has the
    // seven columns and no chain columns.
    Report::preview(pages, m_titulo, parent, {{sheet(), &entradas}});
}

Report::SheetDef TfrmRelAuditoria::sheet(bool cadeia) const {
    Report::SheetDef def;
    def.name = def.title = m_titulo;
    def.criteria = {m_criterios,
                    QStringLiteral("Emitido em: ") + DateCodec::toText(m_dataImpressao)};
    def.columns = sheetColumns(Columns);
    // Column 0 is "Data/hora", so the spreadsheet stores the event time as a date-time cell rather
    // than as text.
    def.columns[0].kind = Report::CellKind::DateTime;
    // The extra fields are appended after the seven shared columns; EntradaRows::value() resolves
    // them too.
    if (cadeia)
        def.columns << Report::SheetColumn{QStringLiteral("Resumo SHA-256"),
                                           QStringLiteral("dsc_resumo")}
                    << Report::SheetColumn{QStringLiteral("Entrada"),
                                           QStringLiteral("cod_auditoria"),
                                           Report::CellKind::Integer}
                    << Report::SheetColumn{QStringLiteral("Cadeia"), QStringLiteral("dsc_cadeia")};
    // One total, the number of rows written.
    def.totals = {{QStringLiteral("Entradas"), Report::SheetTotal::Kind::Rows}};
    return def;
}

QVariant EntradaRows::value(int row, const QString& field) const {
    // The row must lie in [0, count()); at() does not check it in release builds.
    const Entrada& e = m_e.at(row);
    // The table is static, so it is built once, on the first call, and shared by every
    // EntradaRows.
    static const QHash<QString, QVariant (*)(const Entrada&)> campos = {
        {QStringLiteral("dat_evento"), [](const Entrada& e) { return QVariant(e.quando); }},
        {QStringLiteral("nom_login"), [](const Entrada& e) { return QVariant(e.login); }},
        {QStringLiteral("nom_estacao"), [](const Entrada& e) { return QVariant(e.estacao); }},
        {QStringLiteral("dsc_acao"), [](const Entrada& e) { return QVariant(e.acao); }},
        {QStringLiteral("num_lote"), [](const Entrada& e) { return QVariant(e.lote); }},
        {QStringLiteral("dsc_objeto"), [](const Entrada& e) { return QVariant(e.objeto); }},
        {QStringLiteral("dsc_detalhe"), [](const Entrada& e) { return QVariant(e.detalhe); }},
        {QStringLiteral("dsc_resumo"), [](const Entrada& e) { return QVariant(e.resumo); }},
        {QStringLiteral("cod_auditoria"), [](const Entrada& e) { return QVariant(e.codigo); }},
        {QStringLiteral("dsc_cadeia"), [](const Entrada& e) { return QVariant(e.cadeia); }},
    };
    const auto f = campos.value(field);
    // A field that is not in the table yields a null QVariant, which prints as an empty cell.
    return f ? f(e) : QVariant();
}
