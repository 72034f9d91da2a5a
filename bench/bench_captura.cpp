// Benchmark of the capture path on the large database of N years (see BenchBase). Drives the
// capture screen: showing it, moving to another lot and capturing one cheque (its keys typed
// one after another, the reader's frame, and the Enter of a value typed by hand alone, the
// operator's wait), against the same statements sent straight through the engine's C API (the
// floor: SQLite's, or libpq for PostgreSQL).
//
//   bench_captura [--db FILE | --pg postgresql://user@host:port/database] [--years N] [--runs N]
//
// The database is built once (default /tmp/capcheque-bench-10y.db; a PostgreSQL database is
// filled when it has no tables yet) and reused.
#include "BenchBase.h"
#include "ScreenWidgets.h"

#include "capture/uCapturaCheque.h"
#include "core/Auditoria.h"
#include "core/LinhaCheque.h"
#include "core/Sessao.h"
#include "platform/data/Connection.h"
#include "platform/data/Dialect.h"
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Bench;

int main(int argc, char** argv) {
    DateCodec::readZoneOnce(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConfirmaTudo operador;
    Dialogs::setHandler(&operador);
    int runs = 15;
    bool postgres = false;
    const QString path = prepara(argc, argv, runs, postgres);

    Connection cnx(QStringLiteral("CnxPrincipal"));
    cnx.setConnectionString(path);
    cnx.open();
    // Every capture is logged as done by the administrator the schema creates.
    Sessao::define(
        {1, QStringLiteral("chefia"), QStringLiteral("Administrador"), Papel::Administrador});
    // Cheques captured by an earlier run are taken out, so the same lines can be captured again.
    cnx.execute(QStringLiteral("delete from cheque where cod_cheque > ?"),
                {qlonglong(Lotes) * ChequesPorLote});
    // The real screen, driven as the operator does.
    TfrmCapturaCheque frm(&cnx);
    std::vector<double> show, move, firstMove, capture, captureRead, captureEnter, fShow, fMove,
        fCapture, fAudit, fFirstMove, fCall;
    qint64 serial = qint64(Lotes) * ChequesPorLote + 1000;
    std::unique_ptr<Floor> floorOf;
    if (postgres)
        floorOf = std::make_unique<PgFloor>(path);
    else
        floorOf = std::make_unique<SqliteFloor>(path);
    Floor& floor = *floorOf;
    // A cheque typed by hand as far as its value, the Enter that captures it left to the caller.
    const auto digita = [&frm](const QString& linha) {
        QTest::keyClicks(widget<DigitLineEdit>(frm, "edLinhaCheque"), linha);
        QTest::keyClick(widget<DigitLineEdit>(frm, "edLinhaCheque"), Qt::Key_Return);
        QTest::keyClicks(widget<QLineEdit>(frm, "ceValorCheque"), QStringLiteral("12,34"));
    };
    const auto captura = [&frm] {
        QTest::keyClick(widget<QLineEdit>(frm, "ceValorCheque"), Qt::Key_Return);
    };
    // The capture's call of the server's function, its values written out as the screen's.
    const auto chamadaDaCaptura = [&frm](const LinhaCheque& l) {
        const QString lote = dataModule<TdtmCapturaCheque>(frm)->qryLoteCheque().asString(
            QStringLiteral("num_lote"));
        QStringList valores{QString::number(Lotes)};
        for (const GrupoLinhaCheque& g : GruposLinhaCheque)
            valores << QLatin1Char('\'') + l.*g.campo + QLatin1Char('\'');
        valores << QStringLiteral("1234, 1, 'bench'")
                << QLatin1Char('\'') + lote + QLatin1Char('\'')
                << QStringLiteral("'Cheque %1', 'Linha CMC-7 %2, valor R$ 12,34'")
                       .arg(l.numCheque, l.formatted());
        return (QStringLiteral("select * from fn_captura_cheque(") +
                valores.join(QStringLiteral(", ")) + QLatin1Char(')'))
            .toUtf8();
    };
    // The floor of a move there and back, as the screen moved: the last lot holds the cheques
    // of earlier runs.
    const auto loteNaTela = [&floor](int lote) {
        floor.rows("select * from cheque where cod_lote = ? order by cod_cheque", lote);
        floor.rows("select sum(vlr_cheque), count(*) from cheque where cod_lote = ?", lote);
    };
    for (int r = 0; r < runs; ++r) {
        frm.hide();
        show.push_back(timeMs([&] { frm.show(); }));
        QApplication::setActiveWindow(&frm); // offscreen windows are not activated by themselves
        if (!QTest::qWaitForWindowActive(&frm))
            return 1;
        widget<QToolButton>(frm, "btnUltimo")->click(); // an open lot, to capture into
        if (r % 2)
            fFirstMove.push_back(moveFloor(loteNaTela, Lotes - 1, Lotes));
        // The buttons' handlers: click() would also repaint the pressed button.
        for (int k = 0; k < MovesInARow; ++k) {
            const double ida = timeMs([&] { frm.btnAnteriorClick(); });
            const double volta = timeMs([&] { frm.btnProximoClick(); });
            if (k > 0 || r % 2 == 0)
                (k == 0 ? firstMove : move).push_back((ida + volta) / 2);
        }
        const QString linha = linhaValida(++serial);
        capture.push_back(timeMs([&] {
            widget<DigitLineEdit>(frm, "edLinhaCheque")->setFocus();
            digita(linha);
            captura();
        }));
        // The same with the line sent by the office's reader: its frame, the groups between
        // their marks, is taken whole by the screen's keyboard.
        const QString lida = linhaValida(++serial);
        const QString quadro = QStringLiteral("<") + lida.mid(0, 8) + QStringLiteral("<") +
                               lida.mid(8, 10) + QStringLiteral(">") + lida.mid(18, 12) +
                               QStringLiteral(":");
        captureRead.push_back(timeMs([&] {
            QTest::keyClicks(widget<DigitLineEdit>(frm, "edLinhaCheque"), quadro);
            QTest::keyClicks(widget<QLineEdit>(frm, "ceValorCheque"), QStringLiteral("12,34"));
            captura();
        }));
        // The operator's wait for a cheque typed by hand: its line and value typed first (the
        // keys come seconds apart), then the Enter that captures it, timed alone.
        digita(linhaValida(++serial));
        captureEnter.push_back(timeMs(captura));
        if (!widget<DigitLineEdit>(frm, "edLinhaCheque")->text().isEmpty()) {
            fprintf(stderr, "the cheque was not captured\n");
            return 1;
        }
        // On PostgreSQL the capture is one call of the server's function: the same call with its
        // values written out, through libpq, after the same keys (the server as idle as for the
        // screen's), is the floor of the operator's wait.
        if (postgres) {
            const QString linha = linhaValida(++serial);
            digita(linha);
            const QByteArray sql = chamadaDaCaptura(SeparaLinhaCheque(linha));
            fCall.push_back(timeMs([&] { floor.rows(sql.constData()); }));
            widget<DigitLineEdit>(frm, "edLinhaCheque")->clear();
            widget<QLineEdit>(frm, "ceValorCheque")->clear();
            widget<DigitLineEdit>(frm, "edLinhaCheque")->setFocus();
        }
        fShow.push_back(timeMs([&] {
            // The list's first block, and whether a lot has no date (it shapes the paging).
            floor.rows("select * from lote_cheque where dat_lote is null limit 1");
            floor.rows("select * from lote_cheque order by dat_lote, num_lote limit 101");
            floor.rows(
                (QByteArray("select cod_associado, nom_associado from associado ac order by ") +
                 Dialect::byName(cnx.engine(), QStringLiteral("nom_associado")).toUtf8())
                    .constData());
            floor.rows("select * from cheque where cod_lote = ? order by cod_cheque", Lotes);
            floor.rows("select sum(vlr_cheque), count(*) from cheque where cod_lote = ?", Lotes);
        }));
        for (int k = 0; k < MovesInARow; ++k) {
            const double ms = moveFloor(loteNaTela, Lotes - 1, Lotes);
            if (k > 0)
                fMove.push_back(ms);
        }
        fCapture.push_back(timeMs([&] {
            floor.rows("select ind_gerado from lote_cheque where cod_lote = ?", Lotes);
            const QByteArray sql =
                QStringLiteral(
                    "insert into cheque (cod_lote, num_banco, num_agencia, num_dv2, "
                    "num_compe, num_cheque, num_tipificacao, num_dv1, num_conta, num_dv3, "
                    "vlr_cheque, ind_devolvido) values (%1, '999', '0000', '0', '000', "
                    "'%2', '0', '0', '0000000000', '0', 10000, false) returning cod_cheque")
                    .arg(Lotes)
                    .arg(r, 6, 10, QLatin1Char('0'))
                    .toUtf8();
            floor.rows(sql.constData());
            floor.rows("select sum(vlr_cheque), count(*) from cheque where cod_lote = ?", Lotes);
        }));
        // What logging adds to a capture: one INSERT, straight through the engine.
        const QByteArray entrada =
            (QStringLiteral("insert into auditoria (dat_evento, cod_usuario, nom_estacao, "
                            "idt_acao, num_lote, dsc_objeto, dsc_detalhe) values (") +
             Auditoria::agora(cnx.engine()) +
             QStringLiteral(", 1, 'bench', 'cheque_capturado', '%1', 'Cheque 000001', "
                            "'Linha CMC-7 00123451 0180001235 500001234566, valor R$ 12,34')")
                 .arg(Lotes))
                .toUtf8();
        // Timed inside an open transaction, as the capture writes it before its one commit; the
        // rollback leaves the trail as it was.
        floor.rows("begin");
        fAudit.push_back(timeMs([&] { floor.rows(entrada.constData()); }));
        floor.rows("rollback");
    }
    // Round trips: how often one capture and one lot save wait for the database, against their
    // budget on this engine; over budget fails the run.
    {
        const bool pg = postgres;
        TdtmCapturaCheque& dtm = *dataModule<TdtmCapturaCheque>(frm);
        const auto viagens = [&cnx](const std::function<void()>& acao) {
            const quint64 antes = cnx.roundTrips();
            acao();
            return int(cnx.roundTrips() - antes);
        };
        std::vector<double> dados;
        int porCaptura = 0;
        for (int r = 0; r < runs; ++r) {
            const LinhaCheque l = SeparaLinhaCheque(linhaValida(++serial));
            porCaptura = viagens([&] {
                dados.push_back(timeMs([&] { dtm.gravaCheque(l, Money::fromCents(1234)); }));
            });
        }
        const QString linha = linhaValida(++serial);
        const int naTela = viagens([&] {
            digita(linha);
            captura();
        });
        const QVariant associado = dtm.qryLoteCheque().value(QStringLiteral("cod_associado"));
        const int salvaLote = viagens([&] {
            dtm.qryLoteCheque().insert();
            dtm.qryLoteCheque().setValue(QStringLiteral("cod_associado"), associado);
            dtm.salvaLote();
        });
        const int excluiLote = viagens([&] { dtm.excluiLote(); });
        const struct {
            const char* nome;
            int contadas, pg, sqlite;
        } contas[] = {{"capture, data part", porCaptura, 1, 6},
                      {"capture, whole screen", naTela, 1, 6},
                      // With the screen's reads of the lot's cheques and totals (2), and the
                      // table's columns read at the cursor's first post (1). On SQLite each
                      // audit entry first reads the chain's last link.
                      {"lot save", salvaLote, 7, 10},
                      {"lot delete", excluiLote, 5, 8}};
        printf("capture, data part: %.3f ms (median of %d)\n", median(dados), runs);
        if (pg)
            printf("capture, the server's function through libpq: %.3f ms\n", median(fCall));
        printf("%-28s %12s %8s\n", "round trips", "counted", "budget");
        bool acima = false;
        for (const auto& c : contas) {
            const int limite = pg ? c.pg : c.sqlite;
            printf("%-28s %12d %8d\n", c.nome, c.contadas, limite);
            acima = acima || c.contadas > limite;
        }
        if (acima) {
            fprintf(stderr, "round trips over budget\n");
            return 1;
        }
    }
    floor.rows("delete from cheque where num_banco = '999'");
    cnx.execute(QStringLiteral("delete from cheque where cod_cheque > ?"),
                {qlonglong(Lotes) * ChequesPorLote});

    printf("\n%s, %d runs\n", postgres ? "PostgreSQL" : "SQLite", runs);
    printf("%-28s %12s %12s %8s %10s\n", "operation (median of runs)", "program ms", "floor ms",
           "ratio", "target ms");
    const struct {
        const char* name;
        std::vector<double>* prog;
        std::vector<double>* fl;
        double target;
    } rows[] = {{"show the capture screen", &show, &fShow, 500},
                {"move to another lot", &move, &fMove, 10},
                {"  the first after showing", &firstMove, &fFirstMove, 10},
                {"capture one cheque", &capture, &fCapture, 5},
                {"  the line read by the reader", &captureRead, &fCapture, 5},
                {"  the wait after the value", &captureEnter, postgres ? &fCall : &fCapture, 5}};
    for (const auto& r : rows) {
        const double p = median(*r.prog), f = median(*r.fl);
        printf("%-28s %12.3f %12.3f %8.2f %10.0f\n", r.name, p, f, p / f, r.target);
    }
    resultado("captura", "show", median(show));
    resultado("captura", "move", median(move));
    resultado("captura", "first_move", median(firstMove));
    resultado("captura", "capture", median(capture));
    resultado("captura", "capture_read", median(captureRead));
    resultado("captura", "capture_enter", median(captureEnter));
    resultado("captura", "floor_show", median(fShow));
    resultado("captura", "floor_move", median(fMove));
    resultado("captura", "floor_first_move", median(fFirstMove));
    resultado("captura", "floor_capture", median(fCapture));
    if (postgres)
        resultado("captura", "floor_capture_enter", median(fCall));
    // The program's capture includes its audit entry; the raw INSERT of one entry in a
    // transaction, against the capture, is what logging costs (target: at most 10%).
    printf("audit entry, raw INSERT %.3f ms: %.1f%% of a capture (target 10%%)\n", median(fAudit),
           100 * median(fAudit) / median(capture));
    printf("peak memory: %ld MB (target 300)\n", peakMb());
    return 0;
}
