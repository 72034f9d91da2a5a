#include "audit/ufrmRelAuditoria.h"

#include "platform/report/ReportPreview.h"
#include "reports/ReportStyle.h"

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

class EntradaRows : public Report::Rows {
public:
    explicit EntradaRows(const QList<Entrada>& e) : m_e(e) {}
    int count() const override { return int(m_e.size()); }
    QVariant value(int row, const QString& field) const override {
        const Entrada& e = m_e.at(row);
        if (field == QLatin1String("dat_evento"))
            return e.quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (field == QLatin1String("nom_login"))
            return e.login;
        if (field == QLatin1String("nom_estacao"))
            return e.estacao;
        if (field == QLatin1String("dsc_acao"))
            return e.acao;
        if (field == QLatin1String("num_lote"))
            return e.lote;
        if (field == QLatin1String("dsc_objeto"))
            return e.objeto;
        return e.detalhe;
    }

private:
    const QList<Entrada>& m_e;
};

} // namespace

Report::ReportDef TfrmRelAuditoria::layout() {
    Report::ReportDef def;
    const int w = def.contentWidth();

    Report::Band& ph = def.pageHeader;
    ph = pageHeader(QStringLiteral("PageHeaderBand1"), QRLabel1, printDate, w);
    const int y = ph.height;
    ph.elements << Element::label(QRect(0, y, w, RowHeight), criterios, Text);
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
        d.elements << Element::field(rects[i], field, Small, Columns[i].align);
        // What was done, to what and how is printed whole, over more lines when needed.
        d.elements.last().wrap = field != QLatin1String("dat_evento");
    }
    d.beforePrint = [](Report::Band& b, const Report::PrintContext&) { alternate(b); };
    return def;
}

Report::PageModel TfrmRelAuditoria::prepare(const QList<Entrada>& entradas) {
    Report::PageModel pages = Report::layout(layout(), EntradaRows(entradas));
    pageTotal = pages.pageCount();
    return pages;
}

void TfrmRelAuditoria::preview(const Report::PageModel& pages, QWidget* parent) {
    Report::preview(pages, QRLabel1, parent);
}
