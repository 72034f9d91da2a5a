/*
 * Builds a one-row bar of counters and a progress bar, and drives it through a run over records.
 * start() sets the bar's range and the total; step(), or stepWhenShown() followed by stepLast(),
 * moves the bar and the done counter. setProgress() and stepWhenShown() share m_painted, so the
 * bar is painted at once at most about every 100 ms. follow() adds a selected-rows counter that is
 * refreshed from the grid's rowSelectionChanged signal. reset() sets the counters and the bar back
 * to 0 but keeps the range that start() last set.
 */
#include "platform/widgets/SelectionBar.h"

#include "platform/widgets/DbGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

SelectionBar::SelectionBar(const QString& doneCaption, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto label = [this, layout](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        if (name)
            l->setObjectName(QLatin1String(name));
        layout->addWidget(l);
        return l;
    };
    label(QStringLiteral("Total de registros:"), nullptr);
    lblTotRegistros = label(QStringLiteral("0"), "lblTotRegistros");
    // The width of six digits, so the progress bar beside it does not move as the count grows.
    lblTotRegistros->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    layout->addSpacing(12);
    label(doneCaption, nullptr);
    lblRegistrosGerados = label(QStringLiteral("0"), "lblRegistrosGerados");
    // The same width as the total, so that both counters line up.
    lblRegistrosGerados->setMinimumWidth(lblTotRegistros->minimumWidth());
    pgCont = new QProgressBar(this);
    pgCont->setObjectName(QStringLiteral("pgCont"));
    pgCont->setTextVisible(false);
    pgCont->setRange(0, 100);
    pgCont->setValue(0);
    // Stretch 1: the progress bar takes whatever width the labels leave.
    layout->addWidget(pgCont, 1);
}

void SelectionBar::start(int total) {
    // Starting the clock here means a step within 100 ms of start() is not painted at once; m_last
    // goes back to 0, so stepLast() before any stepWhenShown() shows 0.
    m_painted.start();
    m_last = 0;
    pgCont->setRange(0, total);
    pgCont->setValue(0);
    lblTotRegistros->setText(QString::number(total));
}

void SelectionBar::step(int n) {
    setProgress(n);
    setDone(n);
}

void SelectionBar::stepWhenShown(int n) {
    m_last = n;
    // For example, with calls every 10 ms, only a call 100 ms or more after the last immediate
    // paint goes through step(). That call restarts m_painted in setProgress(); the calls in
    // between only store n.
    if (!m_painted.isValid() || m_painted.elapsed() >= 100)
        step(n);
}

void SelectionBar::stepLast() {
    // Shows the last n that stepWhenShown() held back, so the run ends on its true count.
    step(m_last);
}

void SelectionBar::setProgress(int n) {
    // The progress bar paints itself at once, and with it everything pending in the window,
    // each time its percentage changes. A long run shows its progress a few times a second;
    // a short one is shown when the screen paints next.
    const bool now = !m_painted.isValid() || m_painted.elapsed() >= 100;
    // With updates off, setValue() does not force the immediate repaint of the bar and the window.
    if (!now)
        pgCont->setUpdatesEnabled(false);
    pgCont->setValue(n);
    if (now)
        m_painted.start();
    else
        pgCont->setUpdatesEnabled(true);
}

void SelectionBar::setDone(int n) {
    lblRegistrosGerados->setText(QString::number(n));
}

void SelectionBar::reset() {
    pgCont->setValue(0);
    lblTotRegistros->setText(QStringLiteral("0"));
    lblRegistrosGerados->setText(QStringLiteral("0"));
}

void SelectionBar::follow(DbGrid* grid) {
    // The constructor installed a QHBoxLayout, so the cast holds.
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    const int at = layout->indexOf(pgCont);
    // Spacing at `at`, the caption at at+1 and the count at at+2 push pgCont to at+3, so it stays
    // last and keeps its stretch.
    layout->insertSpacing(at, 12);
    auto* caption = new QLabel(QStringLiteral("Selecionados:"), this);
    layout->insertWidget(at + 1, caption);
    lblSelecionados = new QLabel(QStringLiteral("0"), this);
    lblSelecionados->setObjectName(QStringLiteral("lblSelecionados"));
    lblSelecionados->setMinimumWidth(lblTotRegistros->minimumWidth());
    layout->insertWidget(at + 2, lblSelecionados);
    // Outside multiple selection, the caption and the count are both hidden.
    const auto refresh = [this, caption, grid] {
        caption->setVisible(grid->multiSelect());
        lblSelecionados->setVisible(grid->multiSelect());
        lblSelecionados->setText(QString::number(grid->selectedCount()));
    };
    connect(grid, &DbGrid::rowSelectionChanged, this, refresh);
    // Runs once now, so the counter is right before the grid sends any signal.
    refresh();
}
