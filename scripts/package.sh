#!/usr/bin/env bash
# Builds the Debian package: installs what building needs, builds only the program and capdb
# (no tests) into build-pacote/, and packs them. The package lands in build/ (or the folder
# given); its version is the project's unless --versao gives another.
#   bash scripts/package.sh [--versao 1.2.1] [PASTA]
set -euo pipefail
cd "$(dirname "$0")/.."
versao=""
if [ "${1:-}" = --versao ]; then
  versao="${2:?--versao: falta a versão}"
  shift 2
fi
out="$(realpath -m "${1:-build}")"
bash scripts/deps.sh
BUILD_DIR=build-pacote bash scripts/build.sh -DBUILD_TESTING=OFF -DCAP_PACKAGE_VERSION="$versao"
mkdir -p "$out"
cpack --config build-pacote/CPackConfig.cmake -G DEB -B "$out" >/dev/null
rm -rf "$out/_CPack_Packages"
ls "$out"/capcheque_"${versao:-}"*.deb
