#pragma once

#include <QChar>
#include <QString>

// The text filled to `width` with `fill` on the right (PreencheDireita) or on the left
// (PreencheEsquerda), as the fixed-width records of the bank's files lay out their fields. A text
// already as wide or wider comes back unchanged: it is never cut.
QString PreencheDireita(const QString& text, int width, QChar fill);
QString PreencheEsquerda(const QString& text, int width, QChar fill);
