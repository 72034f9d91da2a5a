/*
 * Pads a text to a fixed width on one side. When n <= 0 the text comes back as it is.
 */
#include "core/TextoFixo.h"

QString PreencheDireita(const QString& text, int width, QChar fill) {
    const qsizetype n = width - text.size();
    return n > 0 ? text + QString(n, fill) : text;
}

QString PreencheEsquerda(const QString& text, int width, QChar fill) {
    const qsizetype n = width - text.size();
    return n > 0 ? QString(n, fill) + text : text;
}
