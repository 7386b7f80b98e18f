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
# The package holds what the install table names (tests/install/
# installed_files.txt), under /usr, lib/ as the build's libdir, and no more.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' build/package/CMakeCache.txt)
mapfile -t patterns < <(sed -e 's/#.*//' -e 's/[[:space:]].*//' -e '/^$/d' -e "s|^lib/|$libdir/|" \
  -e 's|^|usr/|' tests/install/installed_files.txt)
mapfile -t files < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||')
for f in "${files[@]}"; do
  found=0
  for p in "${patterns[@]}"; do [[ "$f" == $p ]] && found=1; done
  [ $found -eq 1 ] || { echo "package: $f is in the package but not in tests/install/installed_files.txt" >&2; exit 1; }
done
for p in "${patterns[@]}"; do
  found=0
  for f in "${files[@]}"; do [[ "$f" == $p ]] && found=1; done
  [ $found -eq 1 ] || { echo "package: $p (tests/install/installed_files.txt) is not in the package" >&2; exit 1; }
done
echo "package: ${#files[@]} files, as tests/install/installed_files.txt lists them"
# lintian: errors fail the package; warnings are shown.
if ! lintian --fail-on error --tag-display-limit 0 "$deb"; then
  echo "package: lintian found errors (above)" >&2
  exit 1
fi
echo "package: lintian found no error"
