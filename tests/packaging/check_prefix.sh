#!/usr/bin/env bash
# check_prefix.sh SOURCE WORK: a build folder whose first configure failed installs where a new
# one does. Configures a new folder with Qt made unfindable (it fails), then again as usual, and
# requires the install prefix of both the cache and the package to be the program's own folder.
set -euo pipefail
src="$1"
work="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
if cmake -S "$src" -B "$work" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
  >"$work.log" 2>&1; then
  fail "the first configure was to fail"
fi
cmake -S "$src" -B "$work" -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=OFF >"$work.log" 2>&1 ||
  { cat "$work.log"; fail "the second configure failed"; }
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$work/CMakeCache.txt")
[ "$prefix" = /opt/capcheque ] || fail "install prefix $prefix, not /opt/capcheque"
grep -qx 'set(CPACK_PACKAGING_INSTALL_PREFIX "/opt/capcheque")' "$work/CPackConfig.cmake" ||
  fail "the package installs into $(grep CPACK_PACKAGING_INSTALL_PREFIX "$work/CPackConfig.cmake")"
rm -rf "$work" "$work.log"
echo "a configure that failed first leaves the prefix /opt/capcheque"
