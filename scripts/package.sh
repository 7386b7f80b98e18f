#!/usr/bin/env bash
# Builds the Debian package build/package/kvx_VERSION_amd64.deb with CPack
# (the preset "package": a release build under /usr, the dependencies found
# by dpkg-shlibdeps) and checks it with lintian, which must find no error.
#   scripts/package.sh      then: sudo apt-get install ./build/package/kvx_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake --preset package >/dev/null
cmake --build build/package -j"$jobs"
rm -f build/package/kvx_*.deb
cpack --preset package >build/package/cpack.log 2>&1 || { cat build/package/cpack.log >&2; exit 1; }
deb=$(ls build/package/kvx_*_amd64.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends
# lintian: errors fail the package; warnings are shown.
if ! lintian --fail-on error --tag-display-limit 0 "$deb"; then
  echo "package: lintian found errors (above)" >&2
  exit 1
fi
echo "package: lintian found no error"
