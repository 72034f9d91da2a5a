/*
 * Starts the program: prepares DateCodec, creates the application object, plugs each working
 * screen's factory into the main menu and installs help, then hands over to the start-up sequence.
 * Each factory builds its dialog on the one database connection when first asked, and the summary
 * panel's lot hook opens the GeraArqDepositoCustodia or DevolucaoCheque screen on the chosen lot.
 * An exception escaping the start-up is shown and the run ends with exit code 1.
 */
#include "accounts/ufrmUsuario.h"
#include "audit/ufrmAuditoria.h"
#include "bankfiles/ufrmDevolucaoCheque.h"
#include "bankfiles/ufrmGeraArqDepositoCustodia.h"
#include "capture/uCapturaCheque.h"
#include "dashboard/ufrmResumo.h"
#include "payroll/ufrmGeraArqPagFuncionario.h"
#include "platform/data/DateCodec.h"
#include "platform/widgets/Guarded.h"
#include "platform/widgets/Help.h"
#include "registries/ufrmAssociado.h"
#include "registries/ufrmDepartamento.h"
#include "registries/ufrmFeriado.h"
#include "registries/ufrmFuncionario.h"
#include "reports/ufrmRelatorio.h"
#include "shell/CapApplication.h"
#include "shell/Startup.h"
#include "shell/UPrincipal.h"
#include "shell/uDMCap.h"

// Each working screen plugs into its menu button here. The screens are made on the first click,
// after the login, when the connection exists.
static void registerScreens() {
    // The lambdas read DMCap only when called, after the login's ConectaBanco has created it;
    // DMCap is null before that.
    TfrmPrincipal::setScreenFactory(Screen::Associado,
                                    [] { return new TfrmAssociado(&DMCap->CnxPrincipal()); });
    TfrmPrincipal::setScreenFactory(Screen::Departamento,
                                    [] { return new TfrmDepartamento(&DMCap->CnxPrincipal()); });
    TfrmPrincipal::setScreenFactory(Screen::Funcionario,
                                    [] { return new TfrmFuncionario(&DMCap->CnxPrincipal()); });
    TfrmPrincipal::setScreenFactory(Screen::Feriado,
                                    [] { return new TfrmFeriado(&DMCap->CnxPrincipal()); });
    TfrmPrincipal::setScreenFactory(Screen::CapturaCheque,
                                    [] { return new TfrmCapturaCheque(&DMCap->CnxPrincipal()); });
    TfrmPrincipal::setScreenFactory(Screen::GeraArqPagFuncionario, [] {
        return new TfrmGeraArqPagFuncionario(&DMCap->CnxPrincipal());
    });
    TfrmPrincipal::setScreenFactory(Screen::Relatorio,
                                    [] { return new TfrmRelatorio(&DMCap->CnxPrincipal()); });
    TfrmPrincipal::setScreenFactory(Screen::GeraArqDepositoCustodia, [] {
        return new TfrmGeraArqDepositoCustodia(&DMCap->CnxPrincipal());
    });
    TfrmPrincipal::setScreenFactory(Screen::DevolucaoCheque,
                                    [] { return new TfrmDevolucaoCheque(&DMCap->CnxPrincipal()); });
    TfrmPrincipal::setScreenFactory(Screen::Auditoria,
                                    [] { return new TfrmAuditoria(&DMCap->CnxPrincipal()); });
    TfrmPrincipal::setScreenFactory(Screen::Usuario,
                                    [] { return new TfrmUsuario(&DMCap->CnxPrincipal()); });
    TfrmPrincipal::setScreenFactory(Screen::Resumo,
                                    [] { return new TfrmResumo(&DMCap->CnxPrincipal()); });
    // The panel's double clicks open the screen that acts on the lot, positioned on it.
    TfrmResumo::abreLote = [](TfrmResumo::Destino destino, int codLote) {
        // Geracao goes to the GeraArqDepositoCustodia screen; any other destination goes to the
        // DevolucaoCheque one.
        if (destino == TfrmResumo::Destino::Geracao) {
            // The cast is unchecked: it holds only while this slot's factory, registered above,
            // makes a TfrmGeraArqDepositoCustodia.
            auto* geracao = static_cast<TfrmGeraArqDepositoCustodia*>(
                TfrmPrincipal::screen(Screen::GeraArqDepositoCustodia));
            geracao->posicionaNoLote(codLote);
            // The same instance the menu's button opens, run modally over the panel.
            geracao->exec();
        } else {
            auto* devolucao =
                static_cast<TfrmDevolucaoCheque*>(TfrmPrincipal::screen(Screen::DevolucaoCheque));
            devolucao->posicionaNoLote(codLote);
            devolucao->exec();
        }
    };
}

int main(int argc, char** argv) {
    DateCodec::readZoneOnce();
    CapApplication app(argc, argv);
    registerScreens();
    Help::install();
    // Only runProgram is covered; errors in the steps above it are not caught here.
    try {
        return runProgram(app);
    } catch (...) {
        // A cancelled login returns 0 from runProgram; a run ended by an exception returns 1.
        showError(std::current_exception());
        return 1;
    }
}
