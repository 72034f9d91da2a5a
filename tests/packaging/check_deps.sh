#!/usr/bin/env bash
# check_deps.sh SOURCE BUILD: fails naming every Debian package whose files this build read (the
# headers in the compiler's dependency records, the CMake package files, libraries, fonts and
# tools in the cache, the libraries and Qt tools in the build's commands) or that the built
# program loads when it runs, and that the groups of scripts/deps.sh neither name nor pull in
# (Depends and Pre-Depends, recursively). Packages of build-essential and essential packages,
# present on every Debian machine that builds anything, are taken as given.
set -euo pipefail
src="$1"
build="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The packages a group list gives, with everything they depend on.
closure() {
  # shellcheck disable=SC2046
  apt-cache depends --recurse --important "$@" build-essential 2>/dev/null |
    grep -v '^ ' | tr -d '<>' | sed 's/:.*//' | sort -u
  dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }'
}

# The package of each path, by dpkg's own records. A path dpkg does not know as given may be
# known through its link target (alternatives) or under /lib rather than /usr/lib (merged /usr).
owners() {
  local paths=() p
  while read -r p; do
    [ -e "$p" ] || continue
    case "$p" in "$src"/* | "$build"/*) continue ;; esac
    paths+=("$p")
  done
  [ ${#paths[@]} -gt 0 ] || return 0
  for p in "${paths[@]}"; do
    printf '%s\n%s\n%s\n' "$p" "$(realpath "$p")" "$(realpath "$p" | sed 's#^/usr/lib/#/lib/#')"
  done | sort -u | xargs -d '\n' dpkg -S 2>/dev/null | sed 's/: .*//' | tr ',' '\n' |
    sed 's/^ *//; s/:.*//' | sort -u
}

# What the build read.
read_by_build() {
  ninja -C "$build" -t deps | awk '/^    \// { print $1 }'
  # Package configuration folders (their files), the tools, the compiler and the fonts. (Other
  # files the cache names were only looked for, as CTest's git and valgrind, or GLU.)
  sed -n 's/^[A-Za-z0-9_]*_DIR:PATH=//p' "$build/CMakeCache.txt" | grep -v 'include$' |
    while read -r d; do [ -d "$d" ] && find "$d" -maxdepth 1 -type f; done
  sed -n 's/^\(CAP_FONT_[A-Za-z_]*\|CMAKE_CXX_COMPILER\|CMAKE_MAKE_PROGRAM\|PKG_CONFIG_EXECUTABLE\|CMAKE_AR\|CMAKE_LINKER\):FILEPATH=//p
          s/^CMAKE_COMMAND:INTERNAL=//p' "$build/CMakeCache.txt"
  grep -o '/usr/lib[^ ;:"]*\.so[.0-9]*\|/usr/lib/qt6/libexec/[a-z]*' "$build/build.ninja" | sort -u
}

# What the built program loads: its libraries and Qt's platform plugins.
for exe in "$build/src/shell/capcheque" "$build/tools/capdb/capdb"; do
  [ -x "$exe" ] || fail "$exe not built"
done
loaded_by_program() {
  ldd "$build/src/shell/capcheque" "$build/tools/capdb/capdb" | awk '/=> \// { print $3 }'
  find /usr/lib/*/qt6/plugins/platforms -name '*.so' 2>/dev/null
}

# Every package of `packages` neither in `allowed` nor pulled in by it.
missing_from() {
  local allowed=$1 packages=$2
  comm -23 <(sort -u <<<"$packages") <(sort -u <<<"$allowed")
}

listed=$(bash "$src/scripts/deps.sh" --lista build) || fail "deps.sh --lista build"
missing=$(missing_from "$(closure $listed)" "$(read_by_build | sort -u | owners)")
[ -z "$missing" ] || fail "the build reads packages that deps.sh's group build does not install:" $missing

listed=$(bash "$src/scripts/deps.sh" --lista run) || fail "deps.sh --lista run"
missing=$(missing_from "$(closure $listed)" "$(loaded_by_program | sort -u | owners)")
[ -z "$missing" ] || fail "the program loads packages that deps.sh's group run does not install:" $missing

# The suite's and the package command's own tools.
listed=$(bash "$src/scripts/deps.sh" --lista build run package test) || fail "deps.sh --lista"
tools="pg_ctl initdb psql pg_dump pg_dumpall pg_restore pdftotext pdfinfo dpkg-deb dpkg-shlibdeps
       file useradd groupadd runuser flock /usr/bin/python3"
paths=()
for t in $tools; do
  p=$(command -v "$t" || ls /usr/lib/postgresql/*/bin/"$t" 2>/dev/null | sort -V | tail -n 1) ||
    fail "$t not found"
  paths+=("$p")
done
# Python's openpyxl, which reads the spreadsheets back.
paths+=("$(/usr/bin/python3 -c 'import openpyxl; print(openpyxl.__file__)')") ||
  fail "python3-openpyxl not found"
missing=$(missing_from "$(closure $listed)" "$(printf '%s\n' "${paths[@]}" | owners)")
[ -z "$missing" ] || fail "the suite uses packages that deps.sh does not install:" $missing

# The bench script's own tools.
listed=$(bash "$src/scripts/deps.sh" --lista bench) || fail "deps.sh --lista bench"
paths=()
for t in sqlite3 /usr/bin/time taskset psql pg_ctl initdb; do
  p=$(command -v "$t" || ls /usr/lib/postgresql/*/bin/"$t" 2>/dev/null | sort -V | tail -n 1) ||
    fail "$t not found"
  paths+=("$p")
done
missing=$(missing_from "$(closure $listed)" "$(printf '%s\n' "${paths[@]}" | owners)")
[ -z "$missing" ] || fail "bench.sh uses packages that deps.sh's group bench does not install:" $missing
echo "deps.sh covers the build, the program, the suite's tools and the bench script's"
