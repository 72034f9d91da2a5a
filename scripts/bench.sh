#!/usr/bin/env bash
# Builds the benchmarks and runs the screens' ones (capture, generation and return, scan of a
# returned cheque) and capdb's check and copy on the databases of 1 and 10 years of an office,
# then prints one table per engine: each figure at both sizes and the ratio 10y/1y; and each
# figure against its floor (the same work through the engine's C API), flagging what takes more
# than twice the floor. The databases are built once and reused (SQLite:
# /tmp/capcheque-bench-<N>y.db; capdb's, which must pass the check, /tmp/capcheque-bench-<N>y-
# conferido.db).
#
#   bash scripts/bench.sh [--pg URI | --pg-local] [--latency] [--years-20] [--session]
#                         [--auditoria] [--runs N]
#
#   --pg URI     also on PostgreSQL; URI of a server where the script may create the databases
#                capbench1y, capbench10y (capbench20y), filled on first use
#   --pg-local   the same on a throwaway server of its own (scripts/pg.sh), stopped at the end
#   --latency    with --pg or --pg-local: the capture and generation benches again through
#                bench/delay_proxy, 0.5 ms added each way (an office network), next to loopback
#   --years-20   adds the 20-year column
#   --session    also the whole-session memory bench (bench_sessao) at each size
#   --auditoria  also the audit screen and its listing (bench_auditoria): the month's 300,000
#                entries listed to the first page shown and written to PDF, with the peak
#                resident memory, against the month read through the engine's C API
#   --runs N     runs per bench (each bench's own default otherwise)
# BUILD_DIR (default build-bench) is the build directory; NO_BUILD=1 uses it as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

pg="" pglocal=0 latency=0 session=0 auditoria=0 runs=()
years=(1 10)
while [ $# -gt 0 ]; do
  case "$1" in
  --pg) pg=$2; shift ;;
  --pg-local) pglocal=1 ;;
  --latency) latency=1 ;;
  --years-20) years+=(20) ;;
  --session) session=1 ;;
  --auditoria) auditoria=1 ;;
  --runs) runs=(--runs "$2"); shift ;;
  *) echo "bench.sh: unknown option $1 (see the head of scripts/bench.sh)" >&2; exit 2 ;;
  esac
  shift
done
if [ "$latency" = 1 ] && [ -z "$pg" ] && [ "$pglocal" = 0 ]; then
  echo "bench.sh: --latency needs --pg URI or --pg-local" >&2
  exit 2
fi

build="${BUILD_DIR:-build-bench}"
bash scripts/deps.sh bench
if [ "${NO_BUILD:-0}" != 1 ]; then
  bash scripts/deps.sh build
  BUILD_DIR="$build" bash scripts/build.sh -DCAP_BUILD_BENCH=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
fi
bin="$build/bench"

work=$(mktemp -d)
# The throwaway server's folder is inside; as root its server runs as postgres, who must enter.
[ "$(id -u)" -eq 0 ] && chmod 711 "$work"
proxy=""
cleanup() {
  [ -n "$proxy" ] && kill "$proxy" 2>/dev/null
  [ "$pglocal" = 1 ] && bash scripts/pg.sh stop "$work/pg"
  rm -rf "$work"
}
trap cleanup EXIT
results="$work/results"
touch "$results"

pin=()
if [ "$pglocal" = 1 ]; then
  port=${PG_LOCAL_PORT:-55499}
  bash scripts/pg.sh start "$work/pg" "$port"
  pg="postgresql://cap@127.0.0.1:$port/postgres"
  # The server keeps to the last processor and the benches to the others. Left to the scheduler,
  # a connection whose server process happened to share the bench's processor answered the same
  # statement in half the time of one across processors, so the program's and the floor's
  # connections differed by as much at random.
  cpus=$(nproc)
  if [ "$cpus" -ge 2 ]; then
    taskset -a -p -c $((cpus - 1)) "$(head -n 1 "$work/pg/data/postmaster.pid")" >/dev/null
    pin=(taskset -c "0-$((cpus - 2))")
  fi
fi

# The server's URI without its database, and its host and port for the proxy.
if [ -n "$pg" ]; then
  if ! [[ "$pg" =~ ^(postgres(ql)?://(([^@/]*)@)?([^:/?]+)(:([0-9]+))?) ]]; then
    echo "bench.sh: cannot read $pg as postgresql://user@host:port/database" >&2
    exit 2
  fi
  pgbase=${BASH_REMATCH[1]} pguser=${BASH_REMATCH[4]} pghost=${BASH_REMATCH[5]}
  pgport=${BASH_REMATCH[7]:-5432}
  for y in "${years[@]}"; do
    if [ -z "$(psql "$pg" -tAc "select 1 from pg_database where datname = 'capbench${y}y'")" ]; then
      psql "$pg" -qc "create database capbench${y}y" >/dev/null
    fi
  done
fi

# run LABEL BENCH ARGS...: runs a bench, its output shown, its RESULT lines kept under LABEL as
# the engine.
run() {
  local label=$1 bench=$2
  shift 2
  echo "== $bench $* (${runs[*]:-default runs})"
  "${pin[@]}" "$bin/$bench" "$@" "${runs[@]}" 2>&1 | grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR |
    tee "$work/out"
  grep '^RESULT ' "$work/out" | awk -v l="$label" '{ $4 = l; print }' >>"$results" || true
}

# Databases built by an earlier version are brought up to the current schema first (the benches
# refuse an older one); a current one is left as it is.
for y in "${years[@]}"; do
  for db in "/tmp/capcheque-bench-${y}y.db" "/tmp/capcheque-bench-${y}y-conferido.db"; do
    [ -f "$db" ] && "$build/tools/capdb/capdb" atualiza "$db"
  done
  if [ -n "$pg" ] &&
    [ -n "$(psql "$pgbase/capbench${y}y" -tAc "select to_regclass('versao_esquema')")" ]; then
    "$build/tools/capdb/capdb" atualiza "$pgbase/capbench${y}y"
  fi
done

# The copy capdb checks is made before the benches run: the audit bench fills its trail in one
# statement, without the chain's links the program writes, which the check reports as broken.
for y in "${years[@]}"; do
  db=/tmp/capcheque-bench-${y}y-conferido.db
  [ -f "$db" ] && continue
  [ -f "/tmp/capcheque-bench-${y}y.db" ] || "$bin/bench_leitura" --years "$y" --runs 1 >/dev/null
  echo "== making $db"
  sqlite3 "/tmp/capcheque-bench-${y}y.db" ".backup $db"
done

# capdb check and copia on SQLite against the engine's own work: its integrity check, and its
# backup followed by the integrity check of the copy. Run before the screens' benches, on a
# machine at rest (after them, the check at 1 year took a third longer than alone). Time in ms
# and peak memory in MB of each process (/usr/bin/time), on a copy of the bench database (which
# passes the check as made).
capdb="$build/tools/capdb/capdb"
medir() { # FILE COMMAND...: appends "ms MB" of the command to FILE
  local out=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null
  awk '{ printf "%d %d\n", $1 * 1000, $2 / 1024 }' "$work/time" >>"$out"
}
for y in "${years[@]}"; do
  db=/tmp/capcheque-bench-${y}y-conferido.db
  echo "== capdb check and copia, the database of $y year(s)"
  # Read once before the clocks run: the first to read a file the system no longer holds in
  # memory would pay for the disk, and the program goes first.
  cat "$db" >/dev/null
  for f in check copia floor_check floor_copia; do rm -f "$work/$f"; done
  # Three rounds, the program's and the engine's in turns: the median time of each, the
  # largest memory.
  for _ in 1 2 3; do
    for f in check copia floor_check floor_copia; do rm -f "$work/round_$f"; done
    rm -f "$work/copia.db"
    medir "$work/round_check" "$capdb" check "$db"
    medir "$work/round_copia" "$capdb" copia "$db" "$work/copia.db"
    rm -f "$work/copia.db"
    medir "$work/round_floor_check" sqlite3 "$db" "pragma integrity_check"
    medir "$work/round_floor_copia" sqlite3 "$db" ".backup $work/copia.db"
    medir "$work/round_floor_copia" sqlite3 "$work/copia.db" "pragma integrity_check"
    rm -f "$work/copia.db"
    # The floor of the copy is its two processes: their times added, the larger memory.
    for f in check copia floor_check floor_copia; do
      awk '{ ms += $1; if ($2 > mb) mb = $2 } END { print ms, mb }' "$work/round_$f" >>"$work/$f"
    done
  done
  for f in check copia floor_check floor_copia; do
    sort -n "$work/$f" | awk -v f="$f" -v y="$y" '{ ms[NR] = $1; if ($2 > mb) mb = $2 }
      END { print "RESULT capdb " f " sqlite " y " " ms[int((NR + 1) / 2)]
            print "RESULT capdb " f "_mb sqlite " y " " mb }' | tee -a "$results"
  done
  # The check is held to 1.5 times the engine's own plus a microsecond for each row it reads
  # and judges (cheques, lots, members, employees, audit entries): what it takes beyond.
  rows=$(sqlite3 "$db" "select (select count(*) from cheque) + (select count(*) from lote_cheque)
    + (select count(*) from associado) + (select count(*) from funcionario)
    + (select count(*) from auditoria)")
  awk -v rows="$rows" -v y="$y" '$1 == "RESULT" && $2 == "capdb" && $5 == y { v[$3] = $6 }
    END { us = (v["check"] - 1.5 * v["floor_check"]) * 1000 / rows
      printf "capdb check, %s y: %d ms = 1.5 x %d ms + %.2f us a row (%d rows); held to 1 us " \
        "a row%s\n", y, v["check"], v["floor_check"], us, rows, (us > 1 ? "  OVER" : "") }' \
    "$results"
done

benches=(bench_captura bench_geracao bench_leitura)
[ "$session" = 1 ] && benches+=(bench_sessao)
[ "$auditoria" = 1 ] && benches+=(bench_auditoria)
for y in "${years[@]}"; do
  for b in "${benches[@]}"; do
    run sqlite "$b" --years "$y"
    [ -z "$pg" ] || run postgresql "$b" --years "$y" --pg "$pgbase/capbench${y}y"
  done
done

if [ "$latency" = 1 ]; then
  "$bin/delay_proxy" --calibrate 0.5 | tee "$work/calibration"
  "${pin[@]}" "$bin/delay_proxy" 0 "$pghost" "$pgport" 0.5 >"$work/proxy" &
  proxy=$!
  for _ in $(seq 50); do
    grep -q '127.0.0.1:' "$work/proxy" 2>/dev/null && break
    sleep 0.1
  done
  pport=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$work/proxy")
  for y in "${years[@]}"; do
    for b in bench_captura bench_geracao; do
      run postgresql+0.5ms "$b" --years "$y" --pg "postgresql://${pguser:+$pguser@}127.0.0.1:$pport/capbench${y}y"
    done
  done
fi

# One table per engine: figure x size, and the ratio of the largest size to 1 year.
echo
awk -v sizes="${years[*]}" '
  { key = $2 " " $3; if (!(key in seen)) { seen[key] = 1; order[++n] = key }
    if (!($4 in eng)) { eng[$4] = 1; engines[++m] = $4 }
    v[$4, key, $5] = $6 }
  END {
    ns = split(sizes, y, " ")
    for (e = 1; e <= m; e++) {
      printf "\n%s (median ms; sessao: MB)\n%-34s", engines[e], "bench figure"
      for (i = 1; i <= ns; i++) printf " %10s", y[i] "y"
      printf " %8s\n", "ratio " y[ns] "y/1y"
      for (k = 1; k <= n; k++) {
        if (!((engines[e], order[k], y[1]) in v)) continue
        printf "%-34s", order[k]
        for (i = 1; i <= ns; i++) {
          x = (engines[e], order[k], y[i]) in v ? v[engines[e], order[k], y[i]] : "-"
          printf " %10s", x
        }
        a = v[engines[e], order[k], y[1]]; b = v[engines[e], order[k], y[ns]]
        printf " %8s\n", (a > 0 && b != "") ? sprintf("%.2f", b / a) : "-"
      }
    }
  }' "$results"

# Each figure against its floor: the figure "floor_P" where P is the longest of the figure's
# "_"-separated beginnings that has one ("ret_mark_message" against "floor_ret_mark").
echo
awk -v sizes="${years[*]}" '
  { v[$4, $2, $3, $5] = $6; key = $4 " " $2 " " $3
    if ($3 !~ /^floor_/ && !(key in seen)) { seen[key] = 1; order[++n] = key } }
  END {
    ns = split(sizes, y, " ")
    printf "\nAgainst the floor (ms; _mb: MB), flagged when over 2x\n"
    printf "%-12s %-30s %5s %10s %10s %7s\n", "engine", "bench figure", "size", "program",
      "floor", "ratio"
    for (k = 1; k <= n; k++) {
      split(order[k], f, " ")
      for (i = 1; i <= ns; i++) {
        if (!((f[1], f[2], f[3], y[i]) in v)) continue
        p = f[3]; fl = ""
        while (p != "") {
          if ((f[1], f[2], "floor_" p, y[i]) in v) { fl = "floor_" p; break }
          if (p !~ /_/) break
          sub(/_[^_]*$/, "", p)
        }
        if (fl == "") continue
        a = v[f[1], f[2], f[3], y[i]]; b = v[f[1], f[2], fl, y[i]]
        r = b > 0 ? a / b : 0
        printf "%-12s %-30s %5s %10s %10s %7.2f%s\n", f[1], f[2] " " f[3], y[i] "y", a, b, r,
          (r > 2 ? "  over 2x" : "")
      }
    }
  }' "$results"

if [ "$latency" = 1 ]; then
  echo
  cat "$work/calibration"
  awk -v sizes="${years[*]}" '
    { v[$4, $2 " " $3, $5] = $6; if ($4 == "postgresql+0.5ms" && !(($2 " " $3) in seen)) {
        seen[$2 " " $3] = 1; order[++n] = $2 " " $3 } }
    END {
      ns = split(sizes, y, " ")
      printf "\nPostgreSQL, loopback against 0.5 ms each way (median ms)\n"
      printf "%-34s %5s %10s %10s %10s\n", "bench figure", "size", "loopback", "0.5 ms", "added"
      for (i = 1; i <= ns; i++)
        for (k = 1; k <= n; k++) {
          a = v["postgresql", order[k], y[i]]; b = v["postgresql+0.5ms", order[k], y[i]]
          printf "%-34s %5s %10s %10s %10.3f\n", order[k], y[i] "y", a, b, b - a
        }
    }' "$results"
fi
