#pragma once

#include <QObject>

#include <concepts>
#include <exception>
#include <functional>
#include <utility>

class QString;

// Where the toolkit calls the program (a slot, an event handler) an operator's action runs
// guarded: an error it raises ends the action there and is shown, and nothing thrown crosses the
// toolkit's event handling, which does not support exceptions.

// Runs `action`; true when it ran to its end. An error it raises is shown by showError().
bool guarded(const std::function<void()>& action);
// How many guarded actions are running, one inside the other (a screen's handler runs inside
// the main menu's that opened the screen): a screen is busy while it is above the count it was
// shown at.
int guardedDepth();

// The general error display. An OperatorError's text is shown in the "Erro" dialog; SilentAbort
// shows nothing (its message was shown already); anything else is a defect, logged with its
// type and shown too, so nothing is lost in silence. The hourglass goes back to the arrow.
void showError(std::exception_ptr error);
// An error that escaped the handler `where` without being guarded: a defect, logged as such with
// the error's type and text, and shown as showError() does.
void showDefect(std::exception_ptr error, const QString& where);

// A handler for connect() that runs `handler` guarded, with as many of the signal's arguments
// as it takes.
template <class F> auto guard(F handler) {
    return [handler =
                std::move(handler)]<class... A>(A && ... args) requires std::invocable<F&, A...> {
        guarded([&] { std::invoke(handler, std::forward<A>(args)...); });
    };
}

// The same for a member function of `object`: connect(b, &QPushButton::clicked, this,
// guard(this, &Screen::gravaClick)).
template <class O, class M> auto guard(O* object, M method) {
    return guard(std::bind_front(method, object));
}

// connect(sender, signal, object, guard(object, method)): a control tied to its screen's handler.
template <class S, class Signal, class O, class M>
QMetaObject::Connection connectGuarded(S* sender, Signal signal, O* object, M method) {
    return QObject::connect(sender, signal, object, guard(object, method));
}
