/*
 * Runs operator actions so that any exception stops before the toolkit and is shown: guarded calls
 * the action, counts nesting in g_depth and hands a caught error to showError, which resets the
 * cursor, sorts the error by type and opens an error dialog. typeName and described build the
 * demangled type and text logged for defects; showDefect logs where an unguarded error escaped,
 * then shows it the same way.
 */
#include "platform/widgets/Guarded.h"

#include "platform/data/OperatorError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/SilentAbort.h"
#include "platform/widgets/ScreenCursor.h"

#include <QString>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {
QString typeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free; when status is not 0 the mangled name
    // is used.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 ? name.get() : type.name());
}

void show(const QString& text) {
    Dialogs::messageDlg(text, Dialogs::Kind::Error, {Dialogs::Button::Ok});
}

// The error's type and text, for the log.
QString described(std::exception_ptr error) {
    try {
        // Rethrowing is the only way to see inside an exception_ptr; an error not derived from
        // std::exception gets a fixed label.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return typeName(typeid(e)) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("tipo desconhecido");
    }
}
} // namespace

namespace {
int g_depth = 0;
} // namespace

int guardedDepth() {
    return g_depth;
}

bool guarded(const std::function<void()>& action) {
    // The counter goes back down whether the action returns or throws.
    struct Depth {
        Depth() { ++g_depth; }
        ~Depth() { --g_depth; }
    } depth;
    try {
        action();
        return true;
    } catch (...) {
        showError(std::current_exception());
    }
    return false;
}

void showError(std::exception_ptr error) {
    // The action that failed may have left the hourglass up.
    ScreenCursor::normal();
    try {
        // SilentAbort and OperatorError come ahead of std::exception, so their own clauses take
        // them even if they derive from it.
        std::rethrow_exception(error);
    } catch (const SilentAbort&) {
    } catch (const OperatorError& e) {
        show(e.message());
    } catch (const std::exception& e) {
        qCritical("Defeito: erro não previsto (%s).", qUtf8Printable(described(error)));
        show(QString::fromUtf8(e.what()));
    } catch (...) {
        qCritical("Defeito: erro não previsto (%s).", qUtf8Printable(described(error)));
        show(QStringLiteral("Erro desconhecido."));
    }
}

void showDefect(std::exception_ptr error, const QString& where) {
    qCritical("Defeito: %s deixou escapar um erro (%s).", qUtf8Printable(where),
              qUtf8Printable(described(error)));
    showError(error);
}
