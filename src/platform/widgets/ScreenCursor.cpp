/*
 * hourglass changes an existing override instead of pushing another, and normal pops every
 * override, including ones pushed elsewhere, until none remain.
 */
#include "platform/widgets/ScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ScreenCursor {

void hourglass() {
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void normal() {
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace ScreenCursor
