// Benchmark of the charts on the large database (see BenchBase), its cheques given their good
// date and one in 25 returned, re-presented or not, with a reason: each chart's figures as the
// screen reads them, against the same statements through the engine's C API, and the screen's
// first showing (it reads a chart when its tab is first shown: the deposits).
//
//   bench_graficos [--db FILE | --pg postgresql://user@host:port/database] [--runs N]
#include "BenchBase.h"

#include "core/Graficos.h"
#include "core/Schema.h"
#include "dashboard/ufrmGraficos.h"
#include "platform/data/Connection.h"

#include <QApplication>
#include <cstdio>

using namespace Bench;

namespace {

// The last day of the large database's lots.
const QDate Hoje(2022, 9, 26);

// Once: the generated lots' cheques get their good date, and one in 25 comes back.
void prepara(Connection& c) {
    // Makes the preparation run once per database. The second update gives returned cheques a
    // reason code, so any non-null cod_alinea means it has already run.
    if (c.selectValue(QStringLiteral("SELECT count(*) FROM cheque WHERE cod_alinea IS NOT NULL"))
            .toInt() > 0)
        return;
    printf("dating the cheques and recording returns...\n");
    fflush(stdout);
    // One hour, in milliseconds, so the two whole-table updates on the large database are not cut
    // off.
    c.setStatementTimeout(3'600'000);
    // Both updates commit together. The second one only touches cheques with a deposit date, which
    // the first one writes.
    c.beginTransaction();
    // Each cheque of a generated lot takes its lot's generation date as its deposit date; cheques
    // of other lots are left as they are.
    c.execute(QStringLiteral(
        "UPDATE cheque SET dat_deposito = (SELECT dat_gerado FROM lote_cheque l WHERE l.cod_lote "
        "= cheque.cod_lote) WHERE cod_lote IN (SELECT cod_lote FROM lote_cheque WHERE "
        "ind_gerado)"));
    const QString umDia = c.engine() == Engine::PostgreSQL
                              ? QStringLiteral("dat_deposito + interval '9 days'")
                              : QStringLiteral("datetime(dat_deposito, '+9 days')");
    // Every 25th cheque with a deposit date is returned nine days after it. Of those, codes
    // divisible by 3 are re-presented that same day, and the reason is the lowest alinea code plus
    // the code mod 8. E.g. cheque 75 is returned and re-presented with reason min+3, while cheque
    // 50 is only returned, with reason min+2. The doubled percent signs become single modulo
    // operators after arg has filled %1 and %2.
    c.execute(
        QStringLiteral("UPDATE cheque SET ind_devolvido = %1, dat_devolucao = %2, "
                       "dat_reapresentacao = CASE WHEN cod_cheque %% 3 = 0 THEN %2 END, "
                       "cod_alinea = (SELECT min(cod_alinea) FROM alinea) + cod_cheque %% "
                       "8 WHERE cod_cheque %% 25 = 0 AND dat_deposito IS NOT NULL")
            .arg(c.engine() == Engine::PostgreSQL ? QStringLiteral("true") : QStringLiteral("1"),
                 umDia)
            .replace(QLatin1String("%%"), QLatin1String("%")));
    c.commit();
    // Refreshes the planner's statistics after the mass updates, so the timed statements are
    // planned on the new data.
    c.execute(c.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE cheque")
                                               : QStringLiteral("ANALYZE"));
}

// The charts' statements with their periods written in, for the floor.
QString periodo(Engine e, const char* coluna, const QDate& de, const QDate& ate) {
    // Builds a half-open range covering whole days from de through ate, with PostgreSQL literals
    // typed as timestamp. E.g. c.dat_devolucao from 2022-07-01 to 2022-09-26 gives c.dat_devolucao
    // >= timestamp '2022-07-01 00:00:00' AND c.dat_devolucao < timestamp '2022-09-27 00:00:00';
    // SQLite gets the same without the keyword.
    const QString ts = e == Engine::PostgreSQL ? QStringLiteral("timestamp ") : QString();
    return QStringLiteral("%1 >= %2'%3' AND %1 < %2'%4'")
        .arg(QLatin1String(coluna), ts, de.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"),
             ate.addDays(1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
}

} // namespace

int main(int argc, char** argv) {
    DateCodec::readZoneOnce(); // as the program does
    // Set before QApplication is built, so the screens render without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConfirmaTudo operador;
    Dialogs::setHandler(&operador);
    int runs = 11;
    bool postgres = false;
    const QString path = Bench::prepara(argc, argv, runs, postgres);

    Connection cnx(QStringLiteral("CnxPrincipal"));
    if (!abre(cnx, path))
        return 1;
    // The local preparation runs once the connection is open; the floor connects afterwards and
    // sees its committed data.
    prepara(cnx);
    const Engine e = cnx.engine();
    std::unique_ptr<Floor> floor;
    if (postgres)
        floor = std::make_unique<PgFloor>(path);
    else
        floor = std::make_unique<SqliteFloor>(path);

    // From 2022-09-26, mes is 2022-09-01, ano is 2021-10-01 (twelve months counting September) and
    // trimestre is 2022-07-01.
    const QDate mes(Hoje.year(), Hoje.month(), 1);
    const QDate ano = mes.addMonths(-11);
    const QDate trimestre = mes.addMonths(-2);
    // A cheque counts for its lot's day only when it was deposited on the lot's own generation
    // date.
    const QByteArray sqlDep =
        QStringLiteral("SELECT l.dat_gerado, l.idt_dep_custodia, COUNT(*), SUM(c.vlr_cheque) "
                       "FROM lote_cheque l INNER JOIN cheque c ON c.cod_lote = l.cod_lote WHERE "
                       "l.ind_gerado AND %1 AND c.dat_deposito = l.dat_gerado GROUP BY "
                       "l.dat_gerado, l.idt_dep_custodia")
            .arg(periodo(e, "l.dat_gerado", ano, Hoje))
            .toUtf8();
    // A cheque falls in the quarter if its return, re-presentation or second re-presentation date
    // does. The LEFT JOIN keeps cheques without a reason, grouped under null.
    const QString dev = QStringLiteral("(%1) OR (%2) OR (%3)")
                            .arg(periodo(e, "c.dat_devolucao", trimestre, Hoje),
                                 periodo(e, "c.dat_reapresentacao", trimestre, Hoje),
                                 periodo(e, "c.dat_2reapresentacao", trimestre, Hoje));
    const QByteArray sqlDev =
        QStringLiteral("SELECT a.num_alinea, a.dsc_alinea, COUNT(*), SUM(c.vlr_cheque) FROM "
                       "cheque c INNER JOIN lote_cheque l ON l.cod_lote = c.cod_lote LEFT JOIN "
                       "alinea a ON a.cod_alinea = c.cod_alinea WHERE l.ind_gerado AND (%1) "
                       "GROUP BY a.num_alinea, a.dsc_alinea")
            .arg(dev)
            .toUtf8();
    const QByteArray sqlCap =
        QStringLiteral("SELECT l.dat_lote, l.ind_gerado, COUNT(*), SUM(c.vlr_cheque) FROM "
                       "lote_cheque l INNER JOIN cheque c ON c.cod_lote = l.cod_lote WHERE %1 "
                       "GROUP BY l.cod_lote, l.dat_lote, l.ind_gerado")
            .arg(periodo(e, "l.dat_lote", mes, Hoje))
            .toUtf8();

    struct Medida {
        const char* nome;
        std::function<void()> programa;
        QByteArray sql;
    };
    const Medida medidas[] = {
        {"deposits and custody, 12 months", [&] { Graficos::depositos(cnx, Hoje); }, sqlDep},
        {"returns per reason, a quarter", [&] { Graficos::devolucoes(cnx, trimestre, Hoje); },
         sqlDev},
        {"captures per day, the month", [&] { Graficos::capturas(cnx, mes, Hoje); }, sqlCap},
    };
    // Each run times the program's chart read and then the floor's statement, and the printed
    // ratio is of the two medians.
    for (const Medida& m : medidas) {
        std::vector<double> prog, chao;
        for (int r = 0; r < runs; ++r) {
            prog.push_back(timeMs(m.programa));
            chao.push_back(timeMs([&] { floor->rows(m.sql.constData()); }));
        }
        printf("%s: median %.1f ms, floor %.1f ms, ratio %.2f\n", m.nome, median(prog),
               median(chao), median(prog) / median(chao));
    }
    std::vector<double> show;
    for (int r = 0; r < runs; ++r) {
        // A new screen each run, so every showing is a first one and reads the deposits chart;
        // processEvents lets the work queued by show run inside the timing.
        TfrmGraficos frm(&cnx);
        frm.setHoje(Hoje);
        show.push_back(timeMs([&] {
            frm.show();
            QCoreApplication::processEvents();
        }));
    }
    printf("screen's first showing, the deposits chart drawn: median %.1f ms, max %.1f ms\n",
           median(show), *std::max_element(show.begin(), show.end()));
    printf("peak memory %ld MB\n", peakMb());
    return 0;
}
