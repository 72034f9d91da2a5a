#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// Types as a keyboard does, typed ahead: every key of a stream is posted at once, and each goes,
// when its turn comes in the event queue, to the widget that has the focus then (a message box
// opened meanwhile included), as the window system hands keys to the focused window.
class KeyStream : public QObject {
public:
    // '\n' is Enter, '\t' Tab, '\x1b' Esc; any other character is typed as itself.
    void post(const QString& keys);
    // The same, each key to `widget` whatever has the focus: keys the window system still
    // hands to a window while a new one over it is not focused yet.
    void postTo(QWidget* widget, const QString& keys);

protected:
    bool event(QEvent* e) override;
};
