#pragma once

// What the benchmarks on the large database share: the database of an office's N years (20,000
// lots of 10 cheques a year, 2,000 members; 10 years by default: 200,000 lots and 2,000,000
// cheques), built once and reused, the timing and memory figures, the machine-readable result
// lines, and the floor: the same statements sent straight through the engine's C API (SQLite's,
// or libpq).
#include "platform/data/DateCodec.h"
#include "platform/dialogs/Dialogs.h"

#include <QString>
#include <functional>
#include <sqlite3.h>
#include <vector>

class Connection;
struct pg_conn;

namespace Bench {

constexpr int Associados = 2000;
constexpr int LotesPorAno = 20000;
constexpr int ChequesPorLote = 10;
// Moves timed in a row, there and back, in each run: the operator goes through the lots one
// after another. The first, right after the screen was shown, finds the processor's caches
// filled by the showing; it is a figure of its own, its floor timed in the same place in turns
// (the program's in even runs, the floor's in odd ones).
constexpr int MovesInARow = 5;
// The size of the database, set by prepara() from --years (10 when not given).
extern int Anos;
extern int Lotes;

// A CMC-7 line with right check digits, different for each serial.
QString linhaValida(qint64 serial);

void check(int rc, sqlite3* db, int expected = SQLITE_OK);

// Builds the SQLite database at `path` (replacing any file there).
void build(const QString& path);
// Fills an empty PostgreSQL database on the server itself.
void buildPg(Connection& c);
// The database of the command line (--db FILE or --pg URI, and --years N; without --db the file
// is /tmp/capcheque-bench-<N>y.db), built or filled when missing; returns the connection string.
// `runs` is set from --runs when given.
QString prepara(int argc, char** argv, int& runs, bool& postgres);

// Prints the line the bench script gathers: "RESULT <bench> <figure> <engine> <years> <ms>".
void resultado(const char* bench, const char* figura, double ms);

// Opens the database at `path` on `cnx`; false, after saying so, when its schema is older than
// this program's.
bool abre(Connection& cnx, const QString& path);

double median(std::vector<double> v);
double timeMs(const std::function<void()>& f);
// A move's floor: the list of lot `ida` read, then that of lot `volta`; the mean of both.
double moveFloor(const std::function<void(int lote)>& lista, int ida, int volta);
long peakMb();
// A figure of /proc/self/status ("VmHWM", "VmRSS") in MB; -1 when absent.
long statusMb(const char* campo);

// The floor. Statements are written with "?" for the one whole-number parameter.
struct Floor {
    virtual ~Floor() = default;
    virtual int rows(const char* sql, int bind = -1) = 0;
};

struct SqliteFloor : Floor {
    sqlite3* db = nullptr;
    explicit SqliteFloor(const QString& path);
    ~SqliteFloor() override;
    int rows(const char* sql, int bind) override;
};

struct PgFloor : Floor {
    pg_conn* pg = nullptr;
    explicit PgFloor(const QString& uri);
    ~PgFloor() override;
    int rows(const char* sql, int bind) override;
};

// Answers every confirmation with "Sim"; any other dialog is a failure of the run.
struct ConfirmaTudo : Dialogs::Handler {
    Dialogs::Answer handle(const Dialogs::Request& r) override;
    void beep() override {}
};

} // namespace Bench
