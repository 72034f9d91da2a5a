/*
 * Builds and opens the benchmark database for SQLite or PostgreSQL, times and memory-reads the
 * runs, prints result lines, and provides the floor readers that bypass the program's data layer.
 * prepara() must run first: it parses the command line, sets Anos, Lotes and g_postgres (which
 * resultado() reads), and builds the database only when it is missing. build() fills SQLite
 * through prepared statements in one transaction, while buildPg() makes the server generate the
 * same rows with generate_series. The floors run one statement and touch every column of every
 * row, so the figure includes reading the values.
 */
#include "BenchBase.h"

#include "capture/uCapturaCheque.h"
#include "core/CadeiaAuditoria.h"
#include "core/Documentos.h"
#include "core/LinhaCheque.h"
#include "core/Schema.h"
#include "platform/data/Connection.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <libpq-fe.h>
#include <sys/resource.h>

namespace Bench {

int Anos = 10;
// Starts consistent with Anos = 10; prepara() recomputes it once --years is known, and both
// builders and every lot loop depend on it.
int Lotes = 10 * LotesPorAno;

namespace {
// Set only by prepara(); resultado() uses it to name the engine in each RESULT line.
bool g_postgres = false;
// The audit entries of a new PostgreSQL bench database.
constexpr int EntradasAuditoria = 20000;
} // namespace

// Each field is the serial folded into its width and zero-padded. For serial 12345 that gives
// banco 1+645 = "646", agencia "2345", numCheque "012345" and conta "0000012345". conta carries
// the whole serial, so lines differ for any serial below 10^10.
QString linhaValida(qint64 serial) {
    LinhaCheque l;
    l.banco = QStringLiteral("%1").arg(1 + serial % 900, 3, 10, QLatin1Char('0'));
    l.agencia = QStringLiteral("%1").arg(serial % 10000, 4, 10, QLatin1Char('0'));
    l.compe = QStringLiteral("018");
    l.numCheque = QStringLiteral("%1").arg(serial % 1000000, 6, 10, QLatin1Char('0'));
    l.tipificacao = QStringLiteral("5");
    l.conta = QStringLiteral("%1").arg(serial, 10, 10, QLatin1Char('0'));
    l.dv1 = QString::number(CalculaDVModulo10(l.banco + l.agencia));
    l.dv2 = QString::number(CalculaDVModulo10(l.compe + l.numCheque + l.tipificacao));
    l.dv3 = QString::number(CalculaDVModulo10(l.conta));
    return l.joined();
}

// Member i's company number: a valid CNPJ, as the registry screen and capdb check want it.
QString cnpjDoAssociado(int i) {
    // Eight digits of i plus branch "0001" make 12 digits. The loop tries suffixes 00 to 99 and
    // keeps the first that ValidaCNPJ accepts.
    const QString base =
        QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')) + QStringLiteral("0001");
    for (int dv = 0; dv < 100; ++dv) {
        const QString n = base + QStringLiteral("%1").arg(dv, 2, 10, QLatin1Char('0'));
        if (ValidaCNPJ(n))
            return n;
    }
    // Reached only if no two-digit suffix validates; the member then gets an empty number.
    return {};
}

// Any code other than `expected` (SQLITE_OK by default, SQLITE_DONE after a step) prints db's last
// error and ends the process with status 1.
void check(int rc, sqlite3* db, int expected) {
    if (rc != expected) {
        fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        exit(1);
    }
}

// The inner scopes close the empty file and the Connection that created the schema before the raw
// sqlite3 handle opens the same file for the bulk inserts.
void build(const QString& path) {
    QFile::remove(path);
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
    }
    {
        Connection c(QStringLiteral("build"));
        c.setConnectionString(path);
        c.open();
        Schema::create(c);
    }
    sqlite3* db;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    // Every insert below runs inside this one BEGIN, committed at the end, rather than one
    // transaction per row.
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* st;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO associado (idt_tpo_associado, nom_associado, "
                             "num_cgc_cpf, num_bancoob, num_ag_bancoob, idt_dst_mov_bancoob) "
                             "VALUES ('J', ?, ?, '756', '0001', '02')",
                             -1, &st, nullptr),
          db);
    // Lots later refer to members as 1 + lote % Associados, so lot 2001 goes to member 2.
    for (int i = 1; i <= Associados; ++i) {
        const QByteArray nome =
            QStringLiteral("Associado %1").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        const QByteArray cnpj = cnpjDoAssociado(i).toUtf8();
        sqlite3_bind_text(st, 1, nome.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, cnpj.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(st), db, SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO lote_cheque (cod_associado, num_lote, idt_dep_custodia, "
                             "ind_gerado, dat_lote, dat_gerado) VALUES (?, ?, 'D', ?, ?, ?)",
                             -1, &st, nullptr),
          db);
    sqlite3_stmt* ch;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO cheque (cod_lote, num_banco, num_agencia, num_dv2, "
                             "num_compe, num_cheque, num_tipificacao, num_dv1, num_conta, num_dv3, "
                             "vlr_cheque, ind_devolvido, dat_deposito) "
                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,0,?)",
                             -1, &ch, nullptr),
          db);
    const QDate start(2020, 1, 1);
    qint64 serial = 0;
    for (int lote = 1; lote <= Lotes; ++lote) {
        // Days advance every 200 lots from 2020-01-01. Lot 123 falls on day 0 at 11:03 (hour 8+3,
        // minute 123%60); lot 200 falls on day 1.
        const QDate d = start.addDays(lote / 200);
        const QByteArray dat = (d.toString(QStringLiteral("yyyy-MM-dd")) +
                                QStringLiteral(" %1:%2:00")
                                    .arg(8 + lote % 10, 2, 10, QLatin1Char('0'))
                                    .arg(lote % 60, 2, 10, QLatin1Char('0')))
                                   .toUtf8();
        // Lots 1 to Lotes-1001 are generated; the last 1001, from Lotes-1000 up, are left
        // ungenerated with a null generation date.
        const bool gerado = lote < Lotes - 1000;
        const QByteArray num = QByteArray::number(lote);
        const QByteArray datGer =
            (d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")).toUtf8();
        sqlite3_bind_int(st, 1, 1 + lote % Associados);
        sqlite3_bind_text(st, 2, num.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, gerado ? 1 : 0);
        sqlite3_bind_text(st, 4, dat.constData(), -1, SQLITE_TRANSIENT);
        if (gerado)
            sqlite3_bind_text(st, 5, datGer.constData(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, 5);
        check(sqlite3_step(st), db, SQLITE_DONE);
        sqlite3_reset(st);
        for (int k = 0; k < ChequesPorLote; ++k) {
            // The serial runs on across lots, so cheque k of lot L gets serial
            // (L-1)*ChequesPorLote + k + 1. buildPg's 1 + (g-1)/ChequesPorLote assigns lots the
            // same way.
            const QByteArray l = linhaValida(++serial).toLatin1();
            sqlite3_bind_int(ch, 1, lote);
            // Each pair is {offset, length} into the 30-character line, in the INSERT's column
            // order: banco, agencia, dv2, compe, numCheque, tipificacao, dv1, conta, dv3.
            const int cuts[][2] = {{0, 3},  {3, 4},  {7, 1},   {8, 3}, {11, 6},
                                   {17, 1}, {18, 1}, {19, 10}, {29, 1}};
            for (int g = 0; g < 9; ++g)
                sqlite3_bind_text(ch, 2 + g, l.constData() + cuts[g][0], cuts[g][1],
                                  SQLITE_TRANSIENT);
            // For serial 12345 the value is (1+12345)*100 = 1234600; values repeat every 100000
            // serials.
            sqlite3_bind_int64(ch, 11, (1 + serial % 100000) * 100);
            // A generated lot's cheques carry its generation date, as the generation writes it.
            if (gerado)
                sqlite3_bind_text(ch, 12, datGer.constData(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(ch, 12);
            check(sqlite3_step(ch), db, SQLITE_DONE);
            sqlite3_reset(ch);
        }
    }
    sqlite3_finalize(st);
    sqlite3_finalize(ch);
    // ANALYZE runs after the commit, so the planner's statistics describe the filled tables.
    check(sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

bool abre(Connection& cnx, const QString& path) {
    cnx.setConnectionString(path);
    cnx.open();
    // Anything older than Schema::Versao is refused rather than upgraded here.
    if (Schema::versao(cnx) >= Schema::Versao)
        return true;
    fprintf(stderr, "run capdb atualiza on the database first\n");
    return false;
}

// The vector is taken by value, so sorting leaves the caller's order alone. With an even count the
// upper middle is used: for 4 values, index 2.
double median(std::vector<double> v) {
    if (v.empty())
        return std::nan(""); // a figure a single run does not time
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double moveFloor(const std::function<void(int lote)>& lista, int ida, int volta) {
    // Each direction is timed separately and the two are averaged.
    return (timeMs([&] { lista(ida); }) + timeMs([&] { lista(volta); })) / 2;
}

double timeMs(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    // Nanoseconds divided by 1e6 give milliseconds with the fraction kept.
    return t.nsecsElapsed() / 1e6;
}

void resultado(const char* bench, const char* figura, double ms) {
    // Fields are space-separated so a script can split them: bench, figure, engine, years, ms with
    // three decimals.
    printf("RESULT %s %s %s %d %.3f\n", bench, figura, g_postgres ? "postgresql" : "sqlite", Anos,
           ms);
}

// The field must be given without its colon. The file being unreadable or the field missing both
// give -1.
long statusMb(const char* campo) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefixo = QByteArray(campo) + ':';
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith(prefixo)) // "VmRSS:	  123456 kB"
            return linha.mid(prefixo.size()).trimmed().split(' ').first().toLong() / 1024;
    return -1;
}

long peakMb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // On Linux ru_maxrss is in kilobytes, so this is whole megabytes of the process's peak
    // resident set.
    return ru.ru_maxrss / 1024;
}

SqliteFloor::SqliteFloor(const QString& path) {
    // There is no create flag, so a missing file fails here and check() ends the run.
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
}

SqliteFloor::~SqliteFloor() {
    sqlite3_close(db);
}

int SqliteFloor::rows(const char* sql, int bind) {
    sqlite3_stmt* st;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    if (bind >= 0)
        sqlite3_bind_int(st, 1, bind);
    int n = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Each value is fetched as text and discarded, so the floor pays for conversion as the
        // program would. n counts rows until the step stops returning SQLITE_ROW.
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            sqlite3_column_text(st, i);
        ++n;
    }
    sqlite3_finalize(st);
    check(rc, db, SQLITE_DONE);
    return n;
}

PgFloor::PgFloor(const QString& uri) {
    pg = PQconnectdb(uri.toUtf8().constData());
    if (PQstatus(pg) != CONNECTION_OK) {
        fprintf(stderr, "libpq: %s\n", PQerrorMessage(pg));
        exit(1);
    }
}

PgFloor::~PgFloor() {
    PQfinish(pg);
}

int PgFloor::rows(const char* sql, int bind) {
    // Every "?" becomes "$1", all meaning the single parameter. With bind 42, "where cod_lote = ?"
    // is sent as "$1" with "42" as its text value. When bind is negative, no parameter is passed.
    const QByteArray text = QByteArray(sql).replace('?', "$1");
    const QByteArray value = QByteArray::number(bind);
    const char* values[] = {value.constData()};
    PGresult* r = PQexecParams(pg, text.constData(), bind >= 0 ? 1 : 0, nullptr,
                               bind >= 0 ? values : nullptr, nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    // A statement returning no rows (COMMAND_OK) is accepted; any other status prints libpq's
    // message and exits with 1.
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        fprintf(stderr, "libpq: %s\n", PQerrorMessage(pg));
        exit(1);
    }
    const int n = PQntuples(r);
    // Every field is fetched to match SqliteFloor's per-column read; the values are discarded.
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < PQnfields(r); ++c)
            PQgetvalue(r, i, c);
    PQclear(r);
    return n;
}

// Fills an empty PostgreSQL database on the server itself.
void buildPg(Connection& c) {
    Schema::create(c);
    // Members are inserted with an empty CNPJ. The numbers come from cnpjDoAssociado() in C++, so
    // they are set one UPDATE at a time inside a single transaction.
    c.execute(
        QStringLiteral(
            "INSERT INTO associado (idt_tpo_associado, nom_associado, num_cgc_cpf, num_bancoob, "
            "num_ag_bancoob, idt_dst_mov_bancoob) SELECT 'J', 'Associado ' || "
            "lpad(CAST(g AS text), 5, '0'), '', '756', '0001', '02' FROM generate_series(1, %1) g")
            .arg(Associados));
    c.beginTransaction();
    for (int i = 1; i <= Associados; ++i)
        c.execute(QStringLiteral("UPDATE associado SET num_cgc_cpf = ? WHERE cod_associado = ?"),
                  {cnpjDoAssociado(i), i});
    c.commit();
    // SQL modulo is written "%%" and turned back into "%" after the arg() placeholders are filled.
    // Lot 123 gets day 0 at 08:00 plus 123 minutes, 10:03. ind_gerado uses the same cutoff as
    // build().
    c.execute(QStringLiteral(
                  "INSERT INTO lote_cheque (cod_associado, num_lote, idt_dep_custodia, ind_gerado, "
                  "dat_lote, dat_gerado) SELECT 1 + g %% %1, CAST(g AS text), 'D', g < %2, "
                  "timestamp '2020-01-01 08:00:00' + (g / 200) * interval '1 day' + (g %% 600) * "
                  "interval '1 minute', CASE WHEN g < %2 THEN timestamp '2020-01-01' + (g / 200) * "
                  "interval '1 day' END FROM generate_series(1, %3) g")
                  .arg(Associados)
                  .arg(Lotes - 1000)
                  .arg(Lotes)
                  .replace(QLatin1String("%%"), QLatin1String("%")));
    // The lines of linhaValida(), check digits included, so that the scan reads them.
    c.execute(QStringLiteral(
        "CREATE FUNCTION pg_temp.dv10(d text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT "
        "CAST((10 - sum(p / 10 + p % 10) % 10) % 10 AS text) FROM (SELECT CAST(substr(d, "
        "length(d) - i, 1) AS int) * (2 - i % 2) AS p FROM generate_series(0, length(d) - 1) i) "
        "x $$"));
    // Cheque g belongs to lot 1 + (g-1)/ChequesPorLote, so g 1 to 10 go to lot 1 and g 11 to lot
    // 2. The other fields follow linhaValida(g), with check digits from the session-only
    // pg_temp.dv10. dat_deposito is left out here and set by the next UPDATE.
    c.execute(
        QStringLiteral(
            "INSERT INTO cheque (cod_lote, num_banco, num_agencia, num_dv2, num_compe, num_cheque, "
            "num_tipificacao, num_dv1, num_conta, num_dv3, vlr_cheque, ind_devolvido) SELECT "
            "lote, banco, agencia, pg_temp.dv10('018' || numero || '5'), '018', numero, '5', "
            "pg_temp.dv10(banco || agencia), conta, pg_temp.dv10(conta), valor, false FROM "
            "(SELECT 1 + (g - 1) / %1 AS lote, lpad(CAST(1 + g %% 900 AS text), 3, '0') AS banco, "
            "lpad(CAST(g %% 10000 AS text), 4, '0') AS agencia, lpad(CAST(g %% 1000000 AS text), "
            "6, '0') AS numero, lpad(CAST(g AS text), 10, '0') AS conta, (1 + g %% 100000) * 100 "
            "AS valor FROM generate_series(1, %2) g) s")
            .arg(ChequesPorLote)
            .arg(Lotes * ChequesPorLote)
            .replace(QLatin1String("%%"), QLatin1String("%")));
    // A generated lot's cheques carry its generation date, as the generation writes it.
    c.execute(QStringLiteral("UPDATE cheque SET dat_deposito = l.dat_gerado FROM lote_cheque l "
                             "WHERE l.cod_lote = cheque.cod_lote AND l.ind_gerado"));
    // An office's audit trail: an entry for each of the last lots, chained as the server chains
    // them. Without one the first benches on a new database append thousands of entries to a
    // trail the server has planned for a handful (until its statistics catch up, a minute
    // later), which no office does. Written with the triggers off and chained in one pass after:
    // through the per-row trigger a trail this size takes minutes.
    c.execute(QStringLiteral("ALTER TABLE auditoria DISABLE TRIGGER USER"));
    // The newest EntradasAuditoria lots are taken, numbered 1 upward by ascending cod_lote, and
    // attributed to the lowest user code.
    c.execute(QStringLiteral("INSERT INTO auditoria (cod_auditoria, dat_evento, cod_usuario, "
                             "nom_estacao, idt_acao, num_lote, dsc_objeto) SELECT "
                             "row_number() OVER (ORDER BY cod_lote), CAST(dat_lote AS timestamp), "
                             "(SELECT min(cod_usuario) FROM usuario), 'bench', 'lote_gravado', "
                             "num_lote, 'Lote ' || num_lote FROM lote_cheque ORDER BY cod_lote "
                             "DESC LIMIT %1")
                  .arg(EntradasAuditoria));
    CadeiaAuditoria::encadeia(c);
    // The sequence is moved to the highest code written, so later inserts through it continue
    // after the explicit codes.
    c.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('auditoria', "
                             "'cod_auditoria'), (SELECT max(cod_auditoria) FROM auditoria))"));
    c.execute(QStringLiteral("ALTER TABLE auditoria ENABLE TRIGGER USER"));
    // The statistics are refreshed after all the bulk writes, so the benches start with a planner
    // that knows the table sizes.
    c.execute(QStringLiteral("ANALYZE"));
}

QString prepara(int argc, char** argv, int& runs, bool& postgres) {
    QString path;
    QString pg;
    // Stopping at i + 1 < argc ignores a flag given last without a value. Unknown arguments such
    // as --listing are skipped.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--db")
            path = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArray(argv[i]) == "--pg")
            pg = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArray(argv[i]) == "--runs")
            runs = atoi(argv[++i]);
        else if (QByteArray(argv[i]) == "--years")
            Anos = atoi(argv[++i]);
    }
    // A non-numeric --years becomes 0 through atoi and is refused here with status 2.
    if (Anos < 1) {
        fprintf(stderr, "--years takes a whole number of years, 1 or more\n");
        exit(2);
    }
    // Lotes is derived only now, after --years is read, so both builders and the printed sizes use
    // the chosen size.
    Lotes = Anos * LotesPorAno;
    if (path.isEmpty())
        path = QStringLiteral("/tmp/capcheque-bench-%1y.db").arg(Anos);
    postgres = !pg.isEmpty();
    g_postgres = postgres;
    if (postgres) {
        Connection c(QStringLiteral("build"));
        c.setConnectionString(pg);
        c.setStatementTimeout(3'600'000); // filling takes minutes, not the program's 30 s
        c.open();
        // The server database is filled only when its public schema has no tables. A non-empty
        // database is used as it is, whatever its size.
        if (c.selectValue(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                         "table_schema = 'public'"))
                .toInt() == 0) {
            printf("filling %s (%d-year database: %d lots, %d cheques)...\n",
                   qPrintable(QUrl(pg).host()), Anos, Lotes, Lotes * ChequesPorLote);
            fflush(stdout);
            const double ms = timeMs([&] { buildPg(c); });
            printf("built in %.1f s\n", ms / 1000);
        }
        // With --pg the URI is returned, and any --db path is not used.
        return pg;
    }
    // An existing file is reused without checking its size. The default name carries N, so
    // different --years values keep separate files.
    if (!QFile::exists(path)) {
        printf("building %s (%d-year database: %d lots, %d cheques)...\n", qPrintable(path), Anos,
               Lotes, Lotes * ChequesPorLote);
        fflush(stdout);
        const double ms = timeMs([&] { build(path); });
        printf("built in %.1f s\n", ms / 1000);
    }
    return path;
}

// Confirmations are answered with Yes. Any other dialog prints its text and ends the process with
// status 1.
Dialogs::Answer ConfirmaTudo::handle(const Dialogs::Request& r) {
    if (r.kind == Dialogs::Kind::Confirmation)
        return {Dialogs::Button::Yes, {}};
    fprintf(stderr, "unexpected dialog: %s\n", qPrintable(r.text));
    exit(1);
}

} // namespace Bench
