/*
 * Puts each caption on row `row` and its box right beneath it on `row + 1`, one column per pair,
 * left to right.
 */
#include "platform/widgets/CaptionedRow.h"

#include <QGridLayout>
#include <QLabel>

void addCaptionedRow(QGridLayout* grid, QWidget* parent, int row,
                     std::initializer_list<std::pair<QString, QWidget*>> boxes) {
    int column = 0;
    for (const auto& [caption, box] : boxes) {
        grid->addWidget(new QLabel(caption, parent), row, column);
        grid->addWidget(box, row + 1, column);
        ++column;
    }
}
