// Benchmark of the salary payment screen on a large payroll: 2,000 members, 25,000 employees,
// 5,000 of them under one member and one movement code, and ten years of monthly payments of
// those 5,000 (600,000 rows). Drives the screen: showing it, listing the employees after the
// code is chosen, and generating for all 5,000 (payments recorded, file written, committed),
// against the same work sent straight through the engine's C API (SQLite's, or libpq).
//
//   bench_pagamento [--db FILE | --pg postgresql://user@host:port/database] [--runs N]
//
// The database is built once (default /tmp/capcheque-bench-pagamento.db; a PostgreSQL database
// is filled when it has no tables yet) and reused; the payments each run adds are removed.
#include "ScreenWidgets.h"
#include "core/Schema.h"
#include "payroll/ufrmGeraArqPagFuncionario.h"
#include "platform/data/DateCodec.h"
#include "platform/data/Dialect.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupComboBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

// There are 2,000 members. Employees 1 to 5,000 belong to member 1 and the next 20,000 are spread
// over the others, 25,000 in all. 120 months of payments for the 5,000 make 600,000 rows.
constexpr int Associados = 2000;
constexpr int Outros = 20000;
constexpr int Funcionarios = 5000;
constexpr int Meses = 120;

// Builds the payroll with statements that generate their own rows.
void build(Connection& c) {
    const bool pg = c.engine() == Engine::PostgreSQL;
    // The schema and every row go in one transaction; on PostgreSQL the statistics are refreshed
    // after the commit.
    c.beginTransaction();
    Schema::create(c);
    // Row source for 1..N. On PostgreSQL it is a generate_series in FROM; on SQLite it is the
    // table n of the recursive CTE that com puts before the INSERT, counting from 1 up to ate.
    const QString serie =
        pg ? QStringLiteral("generate_series(1, %1) AS n(i)") : QStringLiteral("n");
    const auto com = [&](int ate) {
        return pg ? QString()
                  : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                                   "n WHERE i < %1) ")
                        .arg(ate);
    };
    // Five-digit zero-padded text of the expression, e.g. i = 42 gives 00042, so the names sort in
    // number order.
    const auto pad = [&](const QString& e) {
        return pg ? QStringLiteral("lpad(%1::text, 5, '0')").arg(e)
                  : QStringLiteral("printf('%05d', %1)").arg(e);
    };
    c.execute(com(Associados) +
              QStringLiteral("INSERT INTO associado (idt_tpo_associado, nom_associado, "
                             "num_bancoob, num_ag_bancoob, num_conv_bancoob, idt_dst_mov_bancoob) "
                             "SELECT 'J', 'Associado ' || %1, '756', '0001', '1234', '03' FROM ")
                  .arg(pad(QStringLiteral("i"))) +
              serie.arg(Associados));
    // One movement coded 01 and one department for each member.
    c.execute(QStringLiteral("INSERT INTO movimento (cod_associado, num_cod_movimento, "
                             "dsc_movimento) SELECT cod_associado, '01', 'Folha' FROM associado"));
    c.execute(QStringLiteral("INSERT INTO departamento (cod_associado, nom_departamento) SELECT "
                             "cod_associado, 'Administração' FROM associado"));
    // Employee i belongs to member 1 for i <= Funcionarios, to another member otherwise.
    const QString assoc = QStringLiteral("CASE WHEN i <= %1 THEN 1 ELSE 2 + i % %2 END")
                              .arg(Funcionarios)
                              .arg(Associados - 1);
    // The same member expression fills the member, department and movement columns, taking each
    // member's single department and movement to carry the member's code. For i = 5,001, 5,001 %
    // 1,999 = 1,003 gives member 1,005; employees past 5,000 range over members 2 to 2,000.
    // Salaries rise by 100 per employee from 10,000,100.
    c.execute(com(Funcionarios + Outros) +
              QStringLiteral("INSERT INTO funcionario (cod_associado, cod_departamento, "
                             "cod_movimento, nom_funcionario, num_cpf, vlr_salario, "
                             "num_cc_bancoob) SELECT %1, %1, %1, 'Funcionário ' || %2, "
                             "'12345678901', 10000000 + i * 100, '0000012345' FROM ")
                  .arg(assoc, pad(QStringLiteral("i"))) +
              serie.arg(Funcionarios + Outros));
    // One statement per month copies account and salary for member 1's 5,000 employees. m = 0
    // gives 2015-01-05 and reference 201501; m = 119 gives 2024-12-05 and 202412.
    for (int m = 0; m < Meses; ++m) {
        const QDate d = QDate(2015, 1, 5).addMonths(m);
        c.execute(QStringLiteral("INSERT INTO pagamento_funcionario (cod_funcionario, "
                                 "dat_geracao, dat_pagamento, mes_referencia, "
                                 "num_cc_func_bancoob, vlr_salario) SELECT cod_funcionario, ?, ?, "
                                 "?, num_cc_bancoob, vlr_salario FROM funcionario WHERE "
                                 "cod_associado = 1"),
                  {d, d, d.toString(QStringLiteral("yyyyMM"))});
    }
    c.commit();
    if (pg)
        c.execute(QStringLiteral("ANALYZE"));
}

// Takes the vector by value, so the caller's samples keep their order. Index size/2 is the middle
// of an odd count (index 5 of 11) and the upper middle of an even one. Needs at least one sample.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall time of f in milliseconds with fractions, from the nanosecond counter.
double timeMs(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// The floor: the same statements through the engine's C API, values written in.
struct Floor {
    virtual ~Floor() = default;
    // rows runs a statement, reads every column of every row and returns the row count; exec runs
    // one whose rows do not matter.
    virtual int rows(const QString& sql) = 0;
    virtual void exec(const QString& sql) = 0;
};

struct SqliteFloor : Floor {
    sqlite3* db = nullptr;
    explicit SqliteFloor(const QString& path) {
        // Opens read-write without create, so the file must already exist; main creates and builds
        // it before the floor is made.
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // Waits up to five seconds when another connection, such as the program's, holds a lock,
        // instead of failing at once with busy.
        sqlite3_busy_timeout(db, 5000);
    }
    ~SqliteFloor() override { sqlite3_close(db); }
    int rows(const QString& sql) override {
        sqlite3_stmt* st;
        // Any prepare error ends the benchmark, so a floor timing never comes from a statement
        // that did not run.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
            exit(1);
        }
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Each column is converted to text, so reading the values costs the floor time too,
            // not only stepping.
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                sqlite3_column_text(st, i);
            ++n;
        }
        sqlite3_finalize(st);
        return n;
    }
    void exec(const QString& sql) override { rows(sql); }
};

struct PgFloor : Floor {
    PGconn* pg = nullptr;
    explicit PgFloor(const QString& uri) {
        pg = PQconnectdb(uri.toUtf8().constData());
        if (PQstatus(pg) != CONNECTION_OK) {
            fprintf(stderr, "libpq: %s\n", PQerrorMessage(pg));
            exit(1);
        }
    }
    ~PgFloor() override { PQfinish(pg); }
    int rows(const QString& sql) override {
        // Tuples from queries and command-ok from BEGIN, COMMIT and statements without RETURNING
        // both count as success; anything else exits.
        PGresult* r = PQexec(pg, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
            fprintf(stderr, "libpq: %s\n", PQerrorMessage(pg));
            exit(1);
        }
        const int n = PQntuples(r);
        // Touches every value, as the SQLite floor does.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < PQnfields(r); ++c)
                PQgetvalue(r, i, c);
        PQclear(r);
        return n;
    }
    void exec(const QString& sql) override { rows(sql); }
};

// Answers the generation's dialogs as the operator does.
struct Operador : Dialogs::Handler {
    QString arquivo;
    bool sucesso = false;
    // Confirmations are answered Yes, and the save-file prompt gets arquivo as its path. The
    // success message sets sucesso. Any other dialog exits with status 1, so an unexpected prompt
    // fails the run instead of blocking it.
    Dialogs::Answer handle(const Dialogs::Request& r) override {
        if (r.kind == Dialogs::Kind::Confirmation)
            return {Dialogs::Button::Yes, {}};
        if (r.kind == Dialogs::Kind::SaveFile)
            return {Dialogs::Button::Ok, arquivo};
        if (r.text == QStringLiteral("Arquivo gerado com sucesso!!")) {
            sucesso = true;
            return {Dialogs::Button::Ok, {}};
        }
        fprintf(stderr, "unexpected dialog: %s\n", qPrintable(r.text));
        exit(1);
    }
    void beep() override {}
};

} // namespace

int main(int argc, char** argv) {
    DateCodec::readZoneOnce(); // as the program does
    QApplication app(argc, argv);
    Operador operador;
    Dialogs::setHandler(&operador);
    QString path = QStringLiteral("/tmp/capcheque-bench-pagamento.db");
    QString pg;
    int runs = 11;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--db")
            path = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArray(argv[i]) == "--pg")
            pg = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArray(argv[i]) == "--runs")
            runs = atoi(argv[++i]);
    }
    // A --pg URI takes the place of the SQLite file; the file is created only when SQLite is used
    // and the file is missing.
    const QString target = pg.isEmpty() ? path : pg;
    if (pg.isEmpty() && !QFile::exists(path))
        Connection::createSqliteFile(path);
    Connection cnx(QStringLiteral("bench"));
    cnx.setConnectionString(target);
    cnx.open();
    // An empty column list for funcionario means there is no schema yet, so the payroll is built
    // once and reused on later starts.
    if (cnx.tableColumns(QStringLiteral("funcionario")).isEmpty()) {
        printf("building the payroll...\n");
        printf("built in %.1f s\n", timeMs([&] { build(cnx); }) / 1000);
    }
    // The highest payment code before any run. Each run deletes the payments above it, so every
    // run starts on the same 600,000 rows.
    const int inicial =
        cnx.selectValue(QStringLiteral("SELECT max(cod_pagamento) FROM pagamento_funcionario"))
            .toInt();
    // The floor opens its own connection after the build, so it finds the tables in place.
    std::unique_ptr<Floor> floor;
    if (pg.isEmpty())
        floor = std::make_unique<SqliteFloor>(path);
    else
        floor = std::make_unique<PgFloor>(pg);
    const bool isPg = !pg.isEmpty();
    // The generated files go in a temporary directory that is removed when it goes out of scope.
    QTemporaryDir dir;
    operador.arquivo = dir.filePath(QStringLiteral("folha.txt"));

    TfrmGeraArqPagFuncionario frm(&cnx);
    std::vector<double> show, list, gen, fShow, fList, fGen;
    // The employee listing for member 1 and movement 1, the same filter the floor's generation
    // insert uses.
    const QString listaSql =
        QStringLiteral(
            "select fc.cod_funcionario, fc.nom_funcionario, fc.num_cpf, fc.num_cc_bancoob, "
            "fc.vlr_salario, dp.nom_departamento from funcionario fc, departamento dp where "
            "fc.cod_associado = 1 and fc.cod_movimento = 1 and dat_demissao is null and "
            "vlr_salario > 0 and fc.cod_departamento = dp.cod_departamento order by "
            "%1")
            .arg(Dialect::byName(cnx.engine(), QStringLiteral("nom_funcionario")));
    for (int r = 0; r < runs; ++r) {
        show.push_back(timeMs([&] {
            frm.show();
            QApplication::processEvents();
        }));
        // Opens the movement list, selects its first row and presses Return, as the operator
        // chooses the code; the timing covers the employee listing that follows.
        list.push_back(timeMs([&] {
            DbLookupComboBox* c = widget<DbLookupComboBox>(frm, "cbMovimento");
            c->showPopup();
            c->view()->setCurrentIndex(c->model()->index(0, 0));
            QTest::keyClick(c->view(), Qt::Key_Return);
        }));
        // The choice must list exactly the 5,000 employees of member 1, otherwise the timings
        // would not be comparable and the run stops.
        if (widget<DbGrid>(frm, "gradeFuncionarios")->model()->rowCount() != Funcionarios) {
            fprintf(stderr, "listed %d employees\n",
                    widget<DbGrid>(frm, "gradeFuncionarios")->model()->rowCount());
            return 1;
        }
        // The payment date and the selection of every listed employee are set outside the timing;
        // sucesso is cleared so only this run's success message counts.
        widget<DbDateEdit>(frm, "edDataPagamento")->setText(QStringLiteral("05/02/2025"));
        frm.findChild<QAction*>(QStringLiteral("acaoSelecionarTodos"))->trigger();
        operador.sucesso = false;
        gen.push_back(timeMs([&] { widget<QPushButton>(frm, "btnGerar")->click(); }));
        if (!operador.sucesso)
            return 1;
        // Closing the screen lets the next run's show time a showing again.
        frm.close();
        cnx.execute(QStringLiteral("DELETE FROM pagamento_funcionario WHERE cod_pagamento > ?"),
                    {inicial});

        // The floor: the member and code lists; the employee list; the generation.
        fShow.push_back(timeMs([&] {
            floor->rows(QStringLiteral("select * from associado ac order by ") +
                        Dialect::byName(cnx.engine(), QStringLiteral("nom_associado")));
            floor->rows(QStringLiteral("select cod_movimento, num_cod_movimento, dsc_movimento "
                                       "from movimento where cod_associado = 1 order by "
                                       "num_cod_movimento"));
        }));
        fList.push_back(timeMs([&] { floor->rows(listaSql); }));
        fGen.push_back(timeMs([&] {
            // BEGIN IMMEDIATE takes SQLite's write lock at the start, since the insert needs it
            // anyway.
            floor->exec(isPg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
            // The same day as the screen's 05/02/2025; the SQLite value carries the time as text.
            const QString hoje =
                isPg ? QStringLiteral("'2025-02-05'") : QStringLiteral("'2025-02-05 00:00:00'");
            // RETURNING brings back the 5,000 payments, which the floor reads in full before it
            // lists the employees again.
            floor->rows(QStringLiteral("insert into pagamento_funcionario (cod_funcionario, "
                                       "dat_geracao, dat_pagamento, mes_referencia, "
                                       "num_cc_func_bancoob, vlr_salario) select cod_funcionario, "
                                       "%1, %1, '202502', num_cc_bancoob, vlr_salario from "
                                       "funcionario where cod_associado = 1 and cod_movimento = 1 "
                                       "and dat_demissao is null and vlr_salario > 0 returning "
                                       "cod_funcionario, num_cc_func_bancoob, vlr_salario")
                            .arg(hoje));
            floor->rows(listaSql);
            // 202 × 5,002 = 1,010,404 space bytes are written and fsynced, so the floor's
            // generation includes a file of that size reaching disk before the COMMIT.
            QByteArray bytes(202 * (Funcionarios + 2), ' ');
            const int fd = ::open(qPrintable(operador.arquivo + QStringLiteral(".floor")),
                                  O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
                exit(1);
            ::fsync(fd);
            ::close(fd);
            floor->exec(QStringLiteral("COMMIT"));
        }));
        // Removes the floor's payments too, back to the initial rows.
        cnx.execute(QStringLiteral("DELETE FROM pagamento_funcionario WHERE cod_pagamento > ?"),
                    {inicial});
    }
    printf("\n%s, %d runs\n", isPg ? "PostgreSQL" : "SQLite", runs);
    printf("%-34s %11s %9s %7s %8s\n", "operation (median of runs)", "program ms", "floor ms",
           "ratio", "target");
    // For each operation: the medians of program and floor, their ratio, and a target in
    // milliseconds (500 to show, 100 to list, 500 to generate).
    const struct {
        const char* name;
        std::vector<double>* prog;
        std::vector<double>* fl;
        double target;
    } linhas[] = {{"show the screen", &show, &fShow, 500},
                  {"list 5,000 after choosing the code", &list, &fList, 100},
                  {"generate for 5,000", &gen, &fGen, 500}};
    for (const auto& l : linhas) {
        const double p = median(*l.prog), f = median(*l.fl);
        printf("%-34s %11.1f %9.1f %7.2f %8.0f\n", l.name, p, f, p / f, l.target);
    }
    return 0;
}
