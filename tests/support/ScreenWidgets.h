#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QtGlobal>

// A screen's widget (or action), found by its object name: a screen keeps its widgets private,
// and a test reaches them as the operator does, by what they are. A name the screen does not have
// stops the test there, naming it.
template <class W> W* widget(const QObject& screen, const char* name) {
    W* found = screen.findChild<W*>(QString::fromLatin1(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(screen.objectName()),
               W::staticMetaObject.className(), name);
    return found;
}
template <class W> W* widget(const QObject* screen, const char* name) {
    return widget<W>(*screen, name);
}
template <class W, class Owner>
requires requires(const Owner& owner) {
    owner.get();
}
W* widget(const Owner& screen, const char* name) {
    return widget<W>(screen.get(), name);
}

// A screen's data module, the one object of that class the screen made (after its first
// showing, for most); the test stops when there is none.
template <class T> T* dataModule(const QObject& screen) {
    T* found = screen.findChild<T*>();
    if (!found)
        qFatal("%s has no %s", qPrintable(screen.objectName()), T::staticMetaObject.className());
    return found;
}
