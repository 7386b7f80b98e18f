#!/usr/bin/env bash
# The fuzz targets with libpng and FreeType built instrumented, for the long
# campaign only (INSTRUMENTED=1 scripts/fuzz-long.sh; scripts/test.sh and CI
# keep Debian's binary libraries). Without it libFuzzer's coverage counts
# only the toolkit's own code, and a fault inside libpng or FreeType is
# seen only when it reaches our side.
#
#   - Debian's source packages libpng1.6 and freetype, fetched with
#     apt-get source through an apt configuration of our own under
#     build/fuzz-libs/apt (a deb-src line for bookworm and bookworm-security;
#     the system's sources and lists are left as they are);
#   - built static with clang, -fsanitize=address,undefined,fuzzer-no-link
#     (the flags the fuzz preset builds the toolkit with), into
#     build/fuzz-libs/{lib,include}; FreeType with Debian's choice of
#     helpers (zlib, libpng: the instrumented one, brotli; no bzip2, no
#     HarfBuzz); zlib and brotli stay Debian's binaries;
#   - build/fuzz-inst configured from the fuzz preset with those libraries
#     (PNG_LIBRARY, FREETYPE_LIBRARY, and the static libraries' own needs at
#     the end of each link line).
#
#   scripts/fuzz-instrumented-libs.sh     then build targets in build/fuzz-inst
# Needs: clang, dpkg-dev (dpkg-source), cmake, make; network for the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-5}"
root="$PWD"
libs="$root/build/fuzz-libs"
apt="$libs/apt"
src="$libs/src"
flags="-O2 -g -fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=undefined"

mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$src"
cat >"$apt/sources.list.d/debian-src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
cat >"$apt/apt.conf" <<EOF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
EOF
export APT_CONFIG="$apt/apt.conf"

if [ ! -d "$src/libpng" ] || [ ! -d "$src/freetype" ]; then
  apt-get -q update >/dev/null
  rm -rf "$src" && mkdir -p "$src"
  (cd "$src" && apt-get -q source --download-only libpng1.6 freetype >/dev/null &&
    dpkg-source -x libpng1.6_*.dsc libpng >/dev/null &&
    dpkg-source -x freetype_*.dsc freetype >/dev/null)
fi
ls "$src"/*.dsc

# libpng: its autotools build, static, the library alone.
if [ ! -f "$libs/lib/libpng16.a" ]; then
  (cd "$src/libpng" &&
    ./configure -q CC=clang CFLAGS="$flags" --disable-shared --enable-static --prefix="$libs" >/dev/null &&
    make -s -j"$JOBS" libpng16.la >/dev/null &&
    make -s install-libLTLIBRARIES install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS \
      install-pkgconfigDATA install-header-links install-library-links >/dev/null)
fi

# FreeType: its CMake build, static. It copies zero bytes from a null
# pointer and adds zero to one (FT_Bitmap_Convert of an empty bitmap,
# cff_index_get_name of an empty name), which UBSan's nonnull-attribute and
# pointer-overflow checks stop at once; those two (which OSS-Fuzz's UBSan
# builds leave out too) are left out for it.
if [ ! -f "$libs/lib/libfreetype.a" ]; then
  cmake -S "$src/freetype" -B "$src/freetype-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_C_FLAGS="$flags -fno-sanitize=nonnull-attribute,pointer-overflow" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$libs" \
    -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DFT_REQUIRE_BROTLI=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DPNG_LIBRARY="$libs/lib/libpng16.a" -DPNG_LIBRARY_RELEASE="$libs/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$libs/include" >/dev/null
  cmake --build "$src/freetype-build" -j"$JOBS" >/dev/null
  cmake --install "$src/freetype-build" >/dev/null
fi

# The toolkit's fuzz build against them. The static libraries' own needs go
# last on every link line, after libfreetype.a and libpng16.a.
cmake --preset fuzz -B build/fuzz-inst -DCMAKE_PREFIX_PATH="$libs" \
  -DPNG_LIBRARY="$libs/lib/libpng16.a" -DPNG_LIBRARY_RELEASE="$libs/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$libs/include" \
  -DFREETYPE_LIBRARY="$libs/lib/libfreetype.a" -DFREETYPE_LIBRARY_RELEASE="$libs/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$libs/include/freetype2" \
  -DFREETYPE_INCLUDE_DIR_ft2build="$libs/include/freetype2" \
  -DFREETYPE_INCLUDE_DIR_freetype2="$libs/include/freetype2" \
  -DCMAKE_CXX_STANDARD_LIBRARIES="$libs/lib/libpng16.a -lz -lbrotlidec -lm" >/dev/null
echo "build/fuzz-inst configured with $libs/lib/libpng16.a and libfreetype.a"
