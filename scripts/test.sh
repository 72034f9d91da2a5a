#!/usr/bin/env bash
# test.sh [--werror] [--sanitize] [CTEST ARGS...]: installs what is missing, builds, starts a
# throwaway PostgreSQL server, runs the whole suite offscreen through CTest, and stops the server.
#   --werror    any compiler warning fails the build (as in CI)
#   --sanitize  builds into build-san/ with AddressSanitizer and UndefinedBehaviorSanitizer and
#               runs the suite without the long tests (label "long"); any finding fails its test
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF sanitize=OFF
while [ $# -gt 0 ]; do
  case "$1" in
  --werror) werror=ON ;;
  --sanitize) sanitize=ON ;;
  *) break ;;
  esac
  shift
done
bash scripts/deps.sh build run package test
build=build
if [ "$sanitize" = ON ]; then
  build=build-san
  set -- -LE long "$@"
  # Leaks inside the system's own libraries are suppressed by name (see the file); every
  # finding aborts with a non-zero exit, so CTest reports the test as failed.
  export ASAN_OPTIONS="detect_leaks=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
BUILD_DIR=$build bash scripts/build.sh -DCAP_WERROR=$werror -DCAP_SANITIZE=$sanitize
pgdir=$(mktemp -d /tmp/cap-pg.XXXXXX)
# Below the range the system gives the client ends of connections, which the server could not
# bind while one holds it.
port=$(( 20000 + RANDOM % 12000 ))
trap 'bash scripts/pg.sh stop "$pgdir"' EXIT
# No test crashes the shared server: it skips the disk flushes. The tests that crash a server
# start their own, durable ones.
bash scripts/pg.sh start "$pgdir" "$port" not-durable
export CAP_TEST_PG="postgresql://cap@127.0.0.1:$port/postgres"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
