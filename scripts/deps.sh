#!/usr/bin/env bash
# deps.sh GROUP...: installs the Debian packages of the named groups, when any is missing.
# deps.sh --lista GROUP...: prints them, one a line, and installs nothing.
# Each command asks for what it needs: run.sh "build run", test.sh "build run package test",
# package.sh "build package", bench.sh "bench" and "build", .ci/run also "ci".
# Every package whose files are used is named here, even one that a new machine happens to have
# or that another package pulls in today; tst_deps checks the build against this list.
set -euo pipefail
declare -A groups=(
  # Compiling the program; the listings' font is bundled into it at build time. Debian 12's
  # qt6-charts-dev does not pull in libqt6opengl6-dev, which its CMake files need.
  # libxlsxwriter writes the spreadsheets; its pkg-config links zlib, whose -dev package it does
  # not pull in.
  [build]="cmake ninja-build g++ pkg-config
           qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev
           libsqlite3-dev libpq-dev libsodium-dev libxlsxwriter-dev zlib1g-dev
           fonts-dejavu-core"
  # Running it on a desktop: the libraries it links, Qt's window-system plugins and its dialogs'
  # texts in Portuguese.
  [run]="libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6charts6 libqt6serialport6
         libsqlite3-0 libpq5 libsodium23 libxlsxwriter4 qt6-qpa-plugins qt6-translations-l10n"
  # Building the Debian package (cpack's dpkg-shlibdeps) and checking its files.
  [package]="dpkg-dev file"
  # The suite (with the package's groups): a throwaway PostgreSQL server and its client, the
  # listings' PDF text, the test accounts of the package test, and the spreadsheets read back by
  # Python's openpyxl.
  [test]="postgresql postgresql-client poppler-utils passwd python3-openpyxl"
  # The benchmarks' floors and measures: SQLite's own tool, the peak memory of a process
  # (/usr/bin/time), and a throwaway PostgreSQL server with its client.
  [bench]="sqlite3 time postgresql postgresql-client"
  # CI's format check.
  [ci]="clang-format"
)
list_only=no
if [ "${1:-}" = --lista ]; then
  list_only=yes
  shift
fi
[ $# -gt 0 ] || { echo "usage: deps.sh [--lista] GROUP... (${!groups[*]})" >&2; exit 2; }
packages=()
set -f # the lists are split on any blank or line break, never globbed
for g in "$@"; do
  [ -n "${groups[$g]+x}" ] || { echo "deps.sh: unknown group $g (${!groups[*]})" >&2; exit 2; }
  # shellcheck disable=SC2206
  packages+=(${groups[$g]})
done
set +f
if [ "$list_only" = yes ]; then
  printf '%s\n' "${packages[@]}" | sort -u
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
