#!/usr/bin/env bash
# Builds the Debian package: installs what building and packing need, builds only the program
# and capdb (no tests) into build-pacote/, and packs them. The package lands in build/ (or the
# folder given); its version is the project's unless --versao gives another. --build packs an
# existing build folder instead, building only the two programs there (the suite's package test).
#   bash scripts/package.sh [--versao 1.2.1] [--build PASTA_DE_BUILD] [PASTA]
set -euo pipefail
cd "$(dirname "$0")/.."
versao="" build=""
while [ $# -gt 0 ]; do
  case "$1" in
  --versao) versao="${2:?--versao: falta a versão}"; shift 2 ;;
  --build) build="${2:?--build: falta a pasta}"; shift 2 ;;
  *) break ;;
  esac
done
out="$(realpath -m "${1:-build}")"
bash scripts/deps.sh build package
if [ -n "$build" ]; then
  cmake --build "$build" -j "$(nproc)" --target capcheque capdb >/dev/null
else
  build=build-pacote
  BUILD_DIR=$build bash scripts/build.sh -DBUILD_TESTING=OFF
fi
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" ${versao:+-D CPACK_PACKAGE_VERSION="$versao"} >/dev/null
rm -rf "$out/_CPack_Packages"
ls "$out"/capcheque_"${versao:-}"*.deb
