#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

class QGridLayout;
class QWidget;

// Boxes laid out under their captions: the captions (children of `parent`) on row `row` of
// `grid`, each box under its own on the next row, from column 0 in order.
void addCaptionedRow(QGridLayout* grid, QWidget* parent, int row,
                     std::initializer_list<std::pair<QString, QWidget*>> boxes);
