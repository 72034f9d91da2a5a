#include "shell/Startup.h"

#include "core/Resumo.h"
#include "core/Sessao.h"
#include "platform/widgets/Guarded.h"
#include "shell/UPrincipal.h"
#include "shell/uDMCap.h"
#include "shell/ufrmLogin.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <memory>

int runProgram(QApplication& app) {
    auto login = std::make_unique<TfrmLogin>();
    if (login->exec() != QDialog::Accepted)
        return 0;
    login->hide();
    auto* principal = new TfrmPrincipal;
    principal->show();
    login.reset();
    QTimer::singleShot(0, principal, [] { abreResumoAoEntrar(DMCap->CnxPrincipal); });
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
