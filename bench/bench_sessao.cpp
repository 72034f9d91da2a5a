// Memory of a whole working session on the large database of N years (see BenchBase): one
// process, the real main menu and its screens offscreen. Every screen of the menu is opened and
// moved around in (the capture, generation and return screens lot by lot), a listing of 10,000
// cheques is written to PDF, then every screen is closed. Prints the peak resident memory and
// the resident memory once the screens are closed (targets: 200 MB and 150 MB).
//
//   bench_sessao [--db FILE | --pg postgresql://user@host:port/database] [--years N]
#include "BenchBase.h"
#include "ScreenWidgets.h"

#include "accounts/ufrmUsuario.h"
#include "audit/ufrmAuditoria.h"
#include "bankfiles/ufrmDevolucaoCheque.h"
#include "bankfiles/ufrmGeraArqDepositoCustodia.h"
#include "capture/uCapturaCheque.h"
#include "core/Sessao.h"
#include "dashboard/ufrmResumo.h"
#include "payroll/ufrmGeraArqPagFuncionario.h"
#include "platform/data/Connection.h"
#include "platform/data/TransactionGuard.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbGrid.h"
#include "registries/ufrmAssociado.h"
#include "registries/ufrmDepartamento.h"
#include "registries/ufrmFeriado.h"
#include "registries/ufrmFuncionario.h"
#include "reports/LookupBox.h"
#include "reports/udtmRelatorio.h"
#include "reports/ufrmRelatorio.h"
#include "shell/UPrincipal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <malloc.h>

using namespace Bench;

namespace {

constexpr int LotesListagem = 10;
constexpr int ChequesListagem = 10000;
// The listing's lots: of the first member, dated in the ten days before every built lot (the
// built ones start on 1 January 2020; the generation bench's lot is of the last member).
const QDate InicioListagem(2019, 12, 1);

void tiraListagem(Connection& c) {
    const QVariantList where{1, QDateTime(QDate(2020, 1, 1), QTime(0, 0))};
    c.execute(QStringLiteral("delete from cheque where cod_lote in (select cod_lote from "
                             "lote_cheque where cod_associado = ? and dat_lote < ?)"),
              where);
    c.execute(QStringLiteral("delete from lote_cheque where cod_associado = ? and dat_lote < ?"),
              where);
}

// The 10,000 cheques the listing prints, captured and not generated, in one transaction.
void poeListagem(Connection& c) {
    TransactionGuard tx(c);
    tiraListagem(c);
    const qint64 primeiro =
        c.selectValue(QStringLiteral("select coalesce(max(cod_cheque), 0) from cheque"))
            .toLongLong();
    for (int lote = 0; lote < LotesListagem; ++lote) {
        const QString num = QString::number(9100000 + lote);
        c.execute(
            QStringLiteral("insert into lote_cheque (cod_associado, num_lote, idt_dep_custodia, "
                           "ind_gerado, dat_lote) values (?, ?, 'D', ?, ?)"),
            {1, num, false, QDateTime(InicioListagem.addDays(lote), QTime(9, 0))});
        const int cod =
            c.selectValue(QStringLiteral("select cod_lote from lote_cheque where num_lote = ?"),
                          {num})
                .toInt();
        for (int i = 0; i < ChequesListagem / LotesListagem; ++i) {
            const QString l = linhaValida(qint64(60000000) + primeiro + lote * 1000 + i);
            c.execute(QStringLiteral("insert into cheque (cod_lote, num_banco, num_agencia, "
                                     "num_dv2, num_compe, num_cheque, num_tipificacao, num_dv1, "
                                     "num_conta, num_dv3, vlr_cheque, ind_devolvido) values "
                                     "(?,?,?,?,?,?,?,?,?,?,?,?)"),
                      {cod, l.mid(0, 3), l.mid(3, 4), l.mid(7, 1), l.mid(8, 3), l.mid(11, 6),
                       l.mid(17, 1), l.mid(18, 1), l.mid(19, 10), l.mid(29, 1),
                       qint64(100 + i) * 100, false});
        }
    }
    tx.commit();
}

// Opened as the menu's button opens it, and made the active window.
QDialog* abreTela(Screen s) {
    QDialog* d = TfrmPrincipal::screen(s);
    d->show();
    QApplication::setActiveWindow(d); // offscreen windows are not activated by themselves
    if (!QTest::qWaitForWindowActive(d)) {
        fprintf(stderr, "screen %d not shown\n", int(s));
        exit(1);
    }
    return d;
}

// Down and up again in every grid of the screen, a row at a time and a page at a time.
void percorre(QDialog* d) {
    for (DbGrid* g : d->findChildren<DbGrid*>()) {
        if (!g->isVisible())
            continue;
        g->setFocus();
        for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown,
                          Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Up})
            QTest::keyClick(g, k);
    }
}

void mostraMemoria(const char* quando) {
    printf("%-44s VmRSS %5ld MB, VmHWM %5ld MB\n", quando, statusMb("VmRSS"), statusMb("VmHWM"));
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    DateCodec::readZoneOnce(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConfirmaTudo operador;
    Dialogs::setHandler(&operador);
    int runs = 1;
    bool postgres = false;
    const QString path = prepara(argc, argv, runs, postgres);

    Connection cnx(QStringLiteral("CnxPrincipal"));
    if (!abre(cnx, path))
        return 1;
    // The administrator the schema creates: every button of the menu enabled.
    Sessao::define(
        {1, QStringLiteral("chefia"), QStringLiteral("Administrador"), Papel::Administrador});
    poeListagem(cnx);

    // The screens plugged into the menu as the program plugs them.
    Connection* c = &cnx;
    TfrmPrincipal::setScreenFactory(Screen::Associado, [c] { return new TfrmAssociado(c); });
    TfrmPrincipal::setScreenFactory(Screen::Departamento, [c] { return new TfrmDepartamento(c); });
    TfrmPrincipal::setScreenFactory(Screen::Funcionario, [c] { return new TfrmFuncionario(c); });
    TfrmPrincipal::setScreenFactory(Screen::Feriado, [c] { return new TfrmFeriado(c); });
    TfrmPrincipal::setScreenFactory(Screen::CapturaCheque,
                                    [c] { return new TfrmCapturaCheque(c); });
    TfrmPrincipal::setScreenFactory(Screen::GeraArqDepositoCustodia,
                                    [c] { return new TfrmGeraArqDepositoCustodia(c); });
    TfrmPrincipal::setScreenFactory(Screen::DevolucaoCheque,
                                    [c] { return new TfrmDevolucaoCheque(c); });
    TfrmPrincipal::setScreenFactory(Screen::GeraArqPagFuncionario,
                                    [c] { return new TfrmGeraArqPagFuncionario(c); });
    TfrmPrincipal::setScreenFactory(Screen::Relatorio, [c] { return new TfrmRelatorio(c); });
    TfrmPrincipal::setScreenFactory(Screen::Auditoria, [c] { return new TfrmAuditoria(c); });
    TfrmPrincipal::setScreenFactory(Screen::Usuario, [c] { return new TfrmUsuario(c); });
    TfrmPrincipal::setScreenFactory(Screen::Resumo, [c] { return new TfrmResumo(c); });
    TfrmPrincipal menu;
    menu.show();
    if (!QTest::qWaitForWindowExposed(&menu))
        return 1;
    mostraMemoria("main menu shown");

    // The capture screen: to the last lot, then back and forth over the lots before it.
    auto* captura = static_cast<TfrmCapturaCheque*>(abreTela(Screen::CapturaCheque));
    widget<QToolButton>(captura, "btnUltimo")->click();
    for (int i = 0; i < 20; ++i)
        captura->btnAnteriorClick();
    for (int i = 0; i < 10; ++i)
        captura->btnProximoClick();
    mostraMemoria("capture screen");
    for (Screen s : {Screen::GeraArqDepositoCustodia, Screen::DevolucaoCheque}) {
        percorre(abreTela(s));
        mostraMemoria(s == Screen::DevolucaoCheque ? "return screen" : "generation screen");
    }
    for (Screen s :
         {Screen::Associado, Screen::Departamento, Screen::Funcionario, Screen::Feriado,
          Screen::GeraArqPagFuncionario, Screen::Auditoria, Screen::Usuario, Screen::Resumo})
        percorre(abreTela(s));
    mostraMemoria("the other screens");

    // The listing of the first member's 10,000 cheques, written to PDF from the preview.
    auto* relatorio = static_cast<TfrmRelatorio*>(abreTela(Screen::Relatorio));
    QTemporaryDir dir;
    int paginas = 0;
    Report::setPreviewHandler([&](const Report::Document& m, const QString& title) {
        Report::writePdf(m, dir.filePath(QStringLiteral("listagem.pdf")), title);
        paginas = m.pageCount();
    });
    widget<QButtonGroup>(relatorio, "botoesTipo")->button(0)->click(); // captured, not generated
    widget<LookupBox>(relatorio, "cbAssociado")
        ->setCurrentIndex(widget<LookupBox>(relatorio, "cbAssociado")
                              ->findText(QStringLiteral("Associado 00001")));
    widget<DbDateEdit>(relatorio, "edDe")
        ->setText(InicioListagem.toString(QStringLiteral("dd/MM/yyyy")));
    widget<DbDateEdit>(relatorio, "edAte")
        ->setText(InicioListagem.addDays(LotesListagem - 1).toString(QStringLiteral("dd/MM/yyyy")));
    const double listagem = timeMs([&] { widget<QPushButton>(relatorio, "btnGerar")->click(); });
    const int linhas = dataModule<TdtmRelatorio>(*relatorio)->qryRelatorioCheque()->recordCount();
    if (linhas != ChequesListagem || paginas == 0) {
        fprintf(stderr, "the listing has %d cheques and %d pages, not %d cheques\n", linhas,
                paginas, ChequesListagem);
        return 1;
    }
    printf("listing of %d cheques, %d pages, to PDF in %.0f ms\n", linhas, paginas, listagem);
    mostraMemoria("listing written");

    // Every screen closed as the operator closes it; their instances live on, as in the program.
    for (int s = 0; s < ScreenCount; ++s)
        TfrmPrincipal::screen(Screen(s))->close();
    QApplication::processEvents();
    const long pico = statusMb("VmHWM"), fechadas = statusMb("VmRSS");
    // The program does not hand freed memory back to the system itself; what it would
    // give back if it did is shown apart.
    malloc_trim(0);
    const long devolvida = statusMb("VmRSS");
    printf("\n%s, %d-year database\n", postgres ? "PostgreSQL" : "SQLite", Anos);
    printf("peak resident memory (VmHWM)                 %5ld MB (target 200)\n", pico);
    printf("resident after closing the screens (VmRSS)   %5ld MB (target 150)\n", fechadas);
    printf("  the same after malloc_trim(0)              %5ld MB\n", devolvida);
    resultado("sessao", "peak_mb", pico);
    resultado("sessao", "closed_mb", fechadas);
    resultado("sessao", "closed_trimmed_mb", devolvida);

    Report::setPreviewHandler(nullptr);
    TfrmPrincipal::destroyScreens();
    tiraListagem(cnx);
    return 0;
}
