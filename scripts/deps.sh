#!/usr/bin/env bash
# deps.sh GROUP...: installs the Debian packages of the named groups, when any is missing.
# Each command asks for what it needs: run.sh "build run", test.sh "build run package test",
# bench.sh "build", .ci/run also "ci".
set -euo pipefail
declare -A groups=(
  # Compiling the program; the listings' font is bundled into it at build time.
  [build]="cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libqt6printsupport6
           libsqlite3-dev libpq-dev libsodium-dev qt6-charts-dev libqt6opengl6-dev fonts-dejavu-core"
  # (Debian 12's qt6-charts-dev does not pull in libqt6opengl6-dev, which its CMake files need.)
  # Running it on a desktop: Qt's window-system plugins and its dialogs' texts in Portuguese.
  [run]="qt6-qpa-plugins qt6-translations-l10n libsodium23 libqt6charts6"
  # Building the Debian package (dpkg-shlibdeps) and checking its files.
  [package]="dpkg-dev file"
  # The suite (with the package's groups): a throwaway PostgreSQL server, the listings' PDF text.
  [test]="postgresql poppler-utils"
  # CI's format check.
  [ci]="clang-format"
)
[ $# -gt 0 ] || { echo "usage: deps.sh GROUP... (${!groups[*]})" >&2; exit 2; }
packages=()
for g in "$@"; do
  [ -n "${groups[$g]+x}" ] || { echo "deps.sh: unknown group $g (${!groups[*]})" >&2; exit 2; }
  read -ra list <<<"${groups[$g]}"
  packages+=("${list[@]}")
done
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
