#pragma once

#include <QElapsedTimer>
#include <QWidget>

class DbGrid;
class QLabel;
class QProgressBar;

// The bottom bar of a screen that acts on the selected rows of a list: "Total de registros:"
// with its count (lblTotRegistros), a second caption with the count of rows done
// (lblRegistrosGerados), both "0" at rest, and the progress bar pgCont.
class SelectionBar : public QWidget {
    Q_OBJECT
public:
    // `doneCaption` is the second counter's caption, such as "Registros gerados:".
    explicit SelectionBar(const QString& doneCaption, QWidget* parent = nullptr);

    // The progress bar from 0 to `total`, at 0, and `total` in "Total de registros:".
    void start(int total);
    // The progress bar at `n`, and `n` in the second counter.
    void step(int n);
    // As step(), for a run of thousands of records: `n` is shown only when the bar paints (a
    // few times a second, see setProgress), and stepLast() shows the last one. Nothing paints
    // in between, and setting both for every record cost more than making the records.
    void stepWhenShown(int n);
    void stepLast();
    void setProgress(int n);
    void setDone(int n);
    // The bar at rest: the progress bar at 0 and both counters "0".
    void reset();
    // Shows "Selecionados:" with the count of the grid's marked rows (lblSelecionados), kept
    // up to date, while the grid is in multiple selection.
    void follow(DbGrid* grid);

    QLabel* lblTotRegistros = nullptr;
    QLabel* lblRegistrosGerados = nullptr;
    QProgressBar* pgCont = nullptr;
    QLabel* lblSelecionados = nullptr;

private:
    QElapsedTimer m_painted; // since the bar was last painted at once
    int m_last = 0;          // the last record stepWhenShown() was told of
};
