// Benchmark of the audit screen on the large database (see BenchBase) with a busy office's
// month in the trail: 300,000 entries this month and as many over the eleven months before.
// Times the screen's first showing (this month's newest entries listed), a search again, a
// search of one user, of one action and of a lot's history, and the reading of the whole month
// page after page as if the list were scrolled to its end. Then the listing of the month: the
// press of "Imprimir" to the preview up with its first page drawn, then to its page total shown
// (the rest of the pages counted while it is up), and "Exportar PDF" of every page, each with
// the peak resident memory it reached.
//
//   bench_auditoria [--db FILE | --pg postgresql://user@host:port/database] [--runs N]
//                   [--listing]   (the listing alone, in a process of its own)
#include "BenchBase.h"
#include "ScreenWidgets.h"

#include "audit/udtmAuditoria.h"
#include "audit/ufrmAuditoria.h"
#include "audit/ufrmRelAuditoria.h"
#include "core/Schema.h"
#include "platform/data/Connection.h"
#include "platform/data/DateCodec.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace Bench;

namespace {

constexpr int NoMes = 300000;
constexpr int Usuarios = 8;

// Fills the trail once: the month of today and the eleven before it, in one statement per
// engine, the entries spread evenly over their seconds and among the users and actions.
void enche(Connection& c) {
    const QDate hoje = QDate::currentDate();
    const QDate inicioMes(hoje.year(), hoje.month(), 1);
    if (c.selectValue(QStringLiteral("select count(*) from auditoria where dat_evento >= ?"),
                      {QDateTime(inicioMes, QTime(0, 0))})
            .toInt() >= NoMes)
        return;
    printf("filling the audit trail...\n");
    fflush(stdout);
    for (int u = 1; u <= Usuarios; ++u)
        if (c.selectValue(QStringLiteral("select count(*) from usuario where nom_login = ?"),
                          {QStringLiteral("op%1").arg(u)})
                .toInt() == 0)
            c.execute(QStringLiteral("insert into usuario (nom_login, nom_usuario, idt_papel, "
                                     "dsc_senha) values (?, ?, 'operador', 'x')"),
                      {QStringLiteral("op%1").arg(u), QStringLiteral("Operador %1").arg(u)});
    const qint64 min = c.selectValue(QStringLiteral("select min(cod_usuario) from usuario where "
                                                    "nom_login like 'op%'"))
                           .toLongLong();
    const auto periodo = [&](const QDateTime& de, const QDateTime& ate, int n) {
        const qint64 passo = de.secsTo(ate) * 1000 / n; // ms between entries
        const QString quando =
            c.engine() == Engine::PostgreSQL
                ? QStringLiteral(
                      "(?::timestamp + (cast(i as bigint) * %1 / 1000) * interval '1 second')")
                      .arg(passo)
                : QStringLiteral(
                      "datetime(?, '+' || (cast(i as bigint) * %1 / 1000) || ' seconds')")
                      .arg(passo);
        const QString serie = c.engine() == Engine::PostgreSQL
                                  ? QStringLiteral("generate_series(0, %1 - 1) as s(i)").arg(n)
                                  : QStringLiteral("n");
        const QString com =
            c.engine() == Engine::PostgreSQL
                ? QString()
                : QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n "
                                 "where i + 1 < %1) ")
                      .arg(n);
        const qint64 antes =
            c.selectValue(QStringLiteral("select coalesce(max(cod_auditoria), 0) from auditoria"))
                .toLongLong();
        c.execute(
            com + QStringLiteral(
                      "insert into auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao, "
                      "num_lote, dsc_objeto, dsc_detalhe) select %1, %2 + i % %3, 'caixa-' || "
                      "(i % 5), case i % 4 when 0 then 'lote_gravado' when 1 then "
                      "'cheque_capturado' when 2 then 'cheque_capturado' else 'arquivo_gerado' "
                      "end, cast(100000 + i / 50 as varchar(10)), 'Lote ' || (100000 + i / 50), "
                      "'Valor: R$ 1.234,56' from %4")
                      .arg(quando)
                      .arg(min)
                      .arg(Usuarios)
                      .arg(serie),
            {DateCodec::toSql(de)});
        // The server dates each entry by its own clock: the entries just made are dated again
        // over their period with the server's rules set aside for this transaction, which only
        // a superuser may do (the throwaway server's user is one).
        if (c.engine() == Engine::PostgreSQL) {
            c.execute(QStringLiteral("set local session_replication_role = replica"));
            c.execute(QStringLiteral("update auditoria set dat_evento = %1 from (select "
                                     "cod_auditoria as cod, cod_auditoria - ? - 1 as i from "
                                     "auditoria where cod_auditoria > ?) s where cod_auditoria = "
                                     "s.cod")
                          .arg(quando),
                      {DateCodec::toSql(de), antes, antes});
            c.execute(QStringLiteral("set local session_replication_role = origin"));
        }
    };
    c.setStatementTimeout(3'600'000);
    c.beginTransaction();
    periodo(QDateTime(inicioMes.addMonths(-11), QTime(0, 0)), QDateTime(inicioMes, QTime(0, 0)),
            NoMes);
    periodo(QDateTime(inicioMes, QTime(0, 0)), QDateTime(hoje, QTime(0, 0)), NoMes);
    c.commit();
    if (c.engine() == Engine::PostgreSQL)
        c.execute(QStringLiteral("analyze auditoria"));
    else
        c.execute(QStringLiteral("analyze"));
}

// Answers the save dialog of "Exportar PDF" with `pdf`, every confirmation with "Sim".
struct GravaPdf : ConfirmaTudo {
    QString pdf;
    Dialogs::Answer handle(const Dialogs::Request& r) override {
        if (r.kind == Dialogs::Kind::SaveFile)
            return {Dialogs::Button::Ok, pdf};
        if (r.kind == Dialogs::Kind::Progress)
            return {}; // left to run to its end
        return ConfirmaTudo::handle(r);
    }
};

// The processor time this thread has used, in ms: what a figure costs whatever else the machine
// runs at the time.
double cpuMs() {
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

// The peak resident memory starts again from what is resident now.
void recomecaPico() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace

int main(int argc, char** argv) {
    DateCodec::readZoneOnce(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GravaPdf operador;
    Dialogs::setHandler(&operador);
    int runs = 11;
    bool postgres = false;
    const QString path = prepara(argc, argv, runs, postgres);

    Connection cnx(QStringLiteral("CnxPrincipal"));
    if (!abre(cnx, path))
        return 1;
    const double encheMs = timeMs([&] { enche(cnx); });
    printf("trail: %lld entries (%.1f s to fill)\n",
           cnx.selectValue(QStringLiteral("select count(*) from auditoria")).toLongLong(),
           encheMs / 1000);
    Sessao::define(
        {1, QStringLiteral("chefia"), QStringLiteral("Administrador"), Papel::Administrador});

    // With --listing, the listing alone: its memory is then the process's own, not what the
    // screen's pages read before it left behind.
    bool soListagem = false;
    for (int i = 1; i < argc; ++i)
        soListagem = soListagem || QByteArray(argv[i]) == "--listing";
    if (!soListagem) {
        // The first showing, the month of today listed; then each search pressed again.
        std::vector<double> show, mes, usuario, acao, lote;
        for (int r = 0; r < runs; ++r) {
            TfrmAuditoria frm(&cnx);
            show.push_back(timeMs([&] {
                frm.show();
                QCoreApplication::processEvents();
            }));
            if (dataModule<TdtmAuditoria>(frm)->rowCount() != TdtmAuditoria::Pagina) {
                fprintf(stderr, "the month was not listed\n");
                return 1;
            }
            const auto busca = [&](std::vector<double>& v) {
                v.push_back(timeMs([&] {
                    frm.btnPesquisarClick();
                    QCoreApplication::processEvents();
                }));
            };
            busca(mes);
            widget<QComboBox>(frm, "cmbUsuario")
                ->setCurrentIndex(
                    widget<QComboBox>(frm, "cmbUsuario")->findText(QStringLiteral("op3")));
            busca(usuario);
            widget<QComboBox>(frm, "cmbUsuario")->setCurrentIndex(0);
            widget<QComboBox>(frm, "cmbAcao")
                ->setCurrentIndex(widget<QComboBox>(frm, "cmbAcao")
                                      ->findText(QStringLiteral("Arquivo de depósito/"
                                                                "custódia gerado")));
            busca(acao);
            widget<QComboBox>(frm, "cmbAcao")->setCurrentIndex(0);
            widget<QLineEdit>(frm, "edtLote")->setText(QString::number(100000 + r * 97));
            busca(lote);
        }
        printf("first showing, the month listed: median %.1f ms, max %.1f ms\n", median(show),
               *std::max_element(show.begin(), show.end()));
        printf("search of the month again: median %.1f ms\n", median(mes));
        printf("search of one user of %d: median %.1f ms\n", Usuarios, median(usuario));
        printf("search of one action of four: median %.1f ms\n", median(acao));
        printf("search of a lot's history: median %.1f ms\n", median(lote));

        // The whole month, page after page, as the list scrolled to its end would read it.
        {
            TfrmAuditoria frm(&cnx);
            frm.show();
            QCoreApplication::processEvents();
            TdtmAuditoria& m = *dataModule<TdtmAuditoria>(frm);
            const long antes = statusMb("VmRSS");
            // Each page's last row asked for, as the grid paints it at the bottom.
            const double todo = timeMs([&] {
                while (m.canFetchMore({})) {
                    m.fetchMore({});
                    m.data(m.index(m.rowCount() - 1, 6));
                }
            });
            printf("whole month read in pages of %d: %d entries in %.1f s (%.2f ms a page)\n",
                   TdtmAuditoria::Pagina, m.rowCount(), todo / 1000,
                   todo / (double(m.rowCount()) / TdtmAuditoria::Pagina));
            const double topo = timeMs([&] { m.data(m.index(0, 6)); });
            printf("back to the top of the month: %.1f ms; resident %ld MB before the month was "
                   "scrolled, %ld MB after\n",
                   topo, antes, statusMb("VmRSS"));
        }
        printf("peak memory %ld MB\n", peakMb());
    }

    // The floor of the listing: the month's entries read through the engine's C API, newest
    // first, as the listing reads them.
    const QDate hoje = QDate::currentDate();
    const QByteArray sqlMes =
        QStringLiteral("select a.cod_auditoria, a.dat_evento, u.nom_login, a.nom_estacao, "
                       "a.idt_acao, a.num_lote, a.dsc_objeto, a.dsc_detalhe, "
                       "a.dsc_resumo, a.dsc_cadeia from auditoria a join usuario u on "
                       "u.cod_usuario = a.cod_usuario where a.dat_evento >= '%1' and "
                       "a.dat_evento < '%2' order by a.dat_evento desc, a.cod_auditoria "
                       "desc")
            .arg(QDate(hoje.year(), hoje.month(), 1).toString(Qt::ISODate),
                 hoje.addDays(1).toString(Qt::ISODate))
            .toUtf8();
    std::unique_ptr<Floor> floor;
    if (postgres)
        floor = std::make_unique<PgFloor>(path);
    else
        floor = std::make_unique<SqliteFloor>(path);
    int lidas = 0;
    const double floorMs = timeMs([&] { lidas = floor->rows(sqlMes.constData()); });
    floor.reset();
    printf("floor: the month's %d entries read through the C API in %.0f ms\n", lidas, floorMs);
    resultado("auditoria", "floor_listing", floorMs);

    // The parts of the listing: the rows (the first block read and the entries counted), the
    // counting pass over every entry (read a block at a time), and one page laid out.
    {
        TfrmAuditoria tela(&cnx);
        AuditoriaLeitura::Filtro f;
        f.de = QDate(hoje.year(), hoje.month(), 1);
        f.ate = hoje;
        std::unique_ptr<EntradasDoFiltro> linhas;
        const double abre = timeMs([&] { linhas = dataModule<TdtmAuditoria>(tela)->todas(f); });
        TfrmRelAuditoria rel;
        Report::Document doc;
        const double cpu = cpuMs();
        const double conta = timeMs([&] {
            doc = rel.prepare(*linhas);
            doc.pageCount();
        });
        const double contaCpu = cpuMs() - cpu;
        const double pagina = timeMs([&] { doc.page(doc.pageCount() / 2); });
        printf("listing's parts: rows %.0f ms (%d entries), counting pass %.0f ms (processor "
               "%.0f ms; %d pages), a page in the middle %.1f ms\n",
               abre, linhas->count(), conta, contaCpu, doc.pageCount(), pagina);
    }

    // The listing of the month through the real preview: "Imprimir" pressed; the clock stops
    // when the preview is up with the pages in view drawn. Then "Exportar PDF" writes it.
    {
        QTemporaryDir dir;
        operador.pdf = dir.filePath(QStringLiteral("auditoria.pdf"));
        TfrmAuditoria tela(&cnx);
        tela.show();
        QCoreApplication::processEvents();
        const long antes = statusMb("VmRSS");
        recomecaPico();
        QElapsedTimer t;
        double primeira = -1, primeiraCpu = -1, contado = -1, pdfMs = -1, pdfCpu = -1, cpu = 0;
        long picoPreview = -1, picoPdf = -1;
        int paginas = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* p = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!p || p->objectName() != QLatin1String("frmPreview") || !p->isVisible())
                return;
            poll.stop();
            p->grab(); // the pages in view drawn, as the screen shows them
            primeira = t.nsecsElapsed() / 1e6;
            primeiraCpu = cpuMs() - cpu;
            picoPreview = statusMb("VmHWM");
            // The rest counted between events, to the total shown.
            auto* total = p->findChild<QLabel*>(QStringLiteral("lblTotal"));
            while (total && total->text().endsWith(QStringLiteral("… ")))
                QCoreApplication::processEvents();
            contado = t.nsecsElapsed() / 1e6;
            recomecaPico();
            QAction* pdf = p->findChild<QAction*>(QStringLiteral("actExportarPdf"));
            const double antesPdf = cpuMs();
            pdfMs = timeMs([&] { pdf->trigger(); });
            pdfCpu = cpuMs() - antesPdf;
            picoPdf = statusMb("VmHWM");
            QCoreApplication::processEvents(); // the count's end shown
            if (auto* s = p->findChild<QSpinBox*>(QStringLiteral("spnPagina")))
                paginas = s->maximum();
            p->reject();
        });
        poll.start(0);
        cpu = cpuMs();
        t.start();
        tela.btnImprimirClick();
        poll.stop();
        if (primeira < 0 || pdfMs < 0) {
            fprintf(stderr, "the preview of the month did not come up\n");
            return 1;
        }
        printf("listing of the month: %d pages; resident before %ld MB\n", paginas, antes);
        printf("  \"Imprimir\" to the first page drawn: %.0f ms (processor %.0f ms), peak %ld MB\n",
               primeira, primeiraCpu, picoPreview);
        printf("  the page total shown (the pages counted while the preview is up): %.0f ms\n",
               contado);
        printf("  \"Exportar PDF\" of every page: %.1f s (processor %.1f s), peak %ld MB, %lld "
               "bytes written\n",
               pdfMs / 1000, pdfCpu / 1000, picoPdf, QFileInfo(operador.pdf).size());
        resultado("auditoria", "listing_first_page", primeira);
        resultado("auditoria", "listing_counted", contado);
        resultado("auditoria", "listing_pdf", pdfMs);
        resultado("auditoria", "memory_preview_mb", double(picoPreview));
        resultado("auditoria", "memory_pdf_mb", double(picoPdf));
    }
    printf("peak memory of the whole session %ld MB\n", peakMb());
    return 0;
}
