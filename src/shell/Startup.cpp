/*
 * Runs the start-up: a modal login, then the main menu as the main window, a summary check
 * deferred until the event loop runs, the loop itself, and finally deletion of the working screens
 * once it returns.
 */
#include "shell/Startup.h"

#include "core/Resumo.h"
#include "core/Sessao.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/Help.h"
#include "shell/UPrincipal.h"
#include "shell/uDMCap.h"
#include "shell/ufrmLogin.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <memory>

std::unique_ptr<TfrmLogin> makeLogin() {
    auto login = std::make_unique<TfrmLogin>();
    Help::setPage(login.get(), QStringLiteral("entrada"));
    return login;
}

int runProgram(QApplication& app) {
    std::unique_ptr<TfrmLogin> login = makeLogin();
    if (login->exec() != QDialog::Accepted)
        return 0;
    login->hide();
    auto* principal = new TfrmPrincipal;
    principal->show();
    login.reset();
    // A zero-delay shot runs once the loop starts, over a menu already shown; with the menu as its
    // context it is dropped if the menu is gone first.
    QTimer::singleShot(0, principal, [] { abreResumoAoEntrar(DMCap->CnxPrincipal()); });
    const int code = app.exec();
    TfrmPrincipal::destroyScreens();
    return code;
}

void abreResumoAoEntrar(const Connection& c) {
    guarded([&c] {
        if (!Resumo::mostraAoEntrar(c, Sessao::atual().codigo))
            return;
        if (QDialog* resumo = TfrmPrincipal::screen(Screen::Resumo))
            resumo->open();
    });
}
