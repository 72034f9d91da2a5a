#include "KeyStream.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

class KeyEvent : public QEvent {
public:
    static QEvent::Type kind() {
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    KeyEvent(QChar c, QWidget* to) : QEvent(kind()), ch(c), target(to) {}
    QChar ch;
    QPointer<QWidget> target; // none: the focused widget
};

int keyOf(QChar c) {
    switch (c.unicode()) {
    case '\n':
        return Qt::Key_Return;
    case '\t':
        return Qt::Key_Tab;
    case 0x1b:
        return Qt::Key_Escape;
    default:
        return c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
    }
}

} // namespace

void KeyStream::post(const QString& keys) {
    for (QChar c : keys)
        QCoreApplication::postEvent(this, new KeyEvent(c, nullptr));
}

void KeyStream::postTo(QWidget* widget, const QString& keys) {
    for (QChar c : keys)
        QCoreApplication::postEvent(this, new KeyEvent(c, widget));
}

bool KeyStream::event(QEvent* e) {
    if (e->type() != KeyEvent::kind())
        return QObject::event(e);
    const auto* k = static_cast<KeyEvent*>(e);
    const QChar c = k->ch;
    const int key = keyOf(c);
    const QString text = key == Qt::Key_Return ? QStringLiteral("\r")
                         : c.unicode() < 0x20  ? QString()
                                               : QString(c);
    // Without a focused widget (a window closed, the next not active yet) the key goes to the
    // window on top, as the window system would hand it.
    QWidget* target = k->target ? k->target.data() : QApplication::focusWidget();
    if (target && !target->window()->isVisible())
        target = nullptr;
    if (!target) {
        QWidget* top = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                         : QApplication::activeWindow();
        if (!top)
            return true;
        target = top->focusWidget() ? top->focusWidget() : top;
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    // The press may have moved the focus (a box closed): the release goes where it is now.
    QWidget* now = k->target || !QApplication::focusWidget() ? target : QApplication::focusWidget();
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(now, &release);
    return true;
}
