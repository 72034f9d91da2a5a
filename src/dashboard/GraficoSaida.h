#pragma once

#include <QString>
#include <QStringList>

class QChartView;
class QPainter;
class QRect;
class QWidget;

// A chart as it leaves the screen: its title above, the chart, and its period and totals below,
// printed or written as PNG or PDF.
namespace GraficoSaida {

struct Conteudo {
    QChartView* view;
    QString titulo;
    QStringList linhas; // the period, the totals, or the sentence of an empty period
};

// Paints the whole of `c` inside `area` of `p`.
void pinta(QPainter& p, const QRect& area, const Conteudo& c);

// Each asks for its file or printer through the dialogs; cancelled, nothing is written. A file
// is replaced only once wholly written; a failure raises OperatorError.
void imprime(QWidget* owner, const Conteudo& c);
void exportaPng(QWidget* owner, const Conteudo& c);
void exportaPdf(QWidget* owner, const Conteudo& c);
// The PDF alone, to `path`: one A4 page in landscape.
void gravaPdf(const Conteudo& c, const QString& path);

} // namespace GraficoSaida
