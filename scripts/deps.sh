#!/usr/bin/env bash
# Makes sure the Debian packages a task needs are installed.
#   scripts/deps.sh build   what building and running the programs needs
#   scripts/deps.sh test    that, and what the tests and benchmarks need
#   scripts/deps.sh web     what building the web page needs (scripts/web.sh)
#   scripts/deps.sh package what building and checking the Debian package needs
#                           (scripts/package.sh)
#   scripts/deps.sh package-check  that, and what scripts/package-check.sh
#                           tries the installed package with
# Run as root, it installs what is missing with apt-get; otherwise it stops
# with the one apt-get line to run.
set -euo pipefail

BUILD_PACKAGES=(cmake g++ make pkg-config libpng-dev zlib1g-dev libsdl2-dev libfreetype-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libsdl2-image-dev valgrind
               clang libclang-rt-14-dev clang-tidy xvfb xauth xdotool imagemagick
               # a window manager for trying the window as a user would
               openbox
               # real fonts and font tools the converter is proved against
               console-setup-linux console-data xfonts-utils xfonts-terminus pcf2bdf bdf2psf
               # Terminus in the DOS code pages (Bulgarian-MIK ...) and as OpenType bitmaps
               xfonts-terminus-dos fonts-terminus-otb
               # Cronyx's KOI8-R cell fonts, through .kvx and back to bdf2psf
               xfonts-cronyx-koi8r-misc
               # fontforge, not fontforge-nox: unifont-bin depends on fontforge,
               # which conflicts with fontforge-nox, so both in one call fail
               fontforge unifont unifont-bin
               # Unifont in Debian's other forms (OpenType, PSF, PCF): each comes in as 8x16
               fonts-unifont psf-unifont xfonts-unifont
               # Windows raster fonts (.fon) the converter's reader is proved against
               fonts-wine
               # the converter's benchmark beside those tools (bench/conv_bench.sh)
               hyperfine
               # the glyph benchmark's peer: Allegro 4's textout_ex on a memory bitmap
               liballegro4-dev
               # readers the converter's newer formats are proved against:
               # BMFont (LOVE), scalable fonts in (FreeType), TrueType out
               love python3-fontforge fonts-dejavu-core
               # OpenType CFF and Type 1 fonts, seeds of the scalable-font fuzz target
               fonts-urw-base35
               # saves on a file system that refuses chmod, mounted through FUSE
               libfuse3-dev fuse3
               # the web page, built and driven in a headless browser
               emscripten chromium npm)
WEB_PACKAGES=(emscripten python3)
# dpkg-shlibdeps (dpkg-dev) finds the package's dependencies; lintian checks it.
PACKAGE_PACKAGES=(dpkg-dev lintian)
# A window to try the installed programs in, a console font of Debian's to
# convert, the manual page reader, and a picture's colours counted.
PACKAGE_CHECK_PACKAGES=(xvfb xauth xdotool console-setup-linux man-db imagemagick)

case "${1:-build}" in
  build) wanted=("${BUILD_PACKAGES[@]}") ;;
  test)  wanted=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  web)   wanted=("${WEB_PACKAGES[@]}") ;;
  package) wanted=("${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}") ;;
  package-check) wanted=("${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${PACKAGE_CHECK_PACKAGES[@]}") ;;
  *) echo "usage: $0 build|test|web|package|package-check" >&2; exit 2 ;;
esac

# A name counts as installed when a package of that name is installed, or an
# installed package provides it (fontforge provides fontforge-nox, say).
declare -A have=()
while read -r name status provides; do
  [ "$status" = installed ] || continue
  have[$name]=1
  IFS=',' read -ra names <<<"$provides"
  for n in "${names[@]}"; do
    n=${n%%(*}; n=${n// /}
    [ -n "$n" ] && have[$n]=1
  done
done < <(dpkg-query -W -f='${Package} ${db:Status-Status} ${Provides}\n' 2>/dev/null || true)

missing=()
for p in "${wanted[@]}"; do
  [ -n "${have[$p]:-}" ] || missing+=("$p")
done

# The web tests' client for the browser (tests/web/package-lock.json pins
# it; it uses the system's chromium and downloads no browser).
node_modules() {
  [ "${1:-build}" = test ] || return 0
  local dir
  dir="$(dirname "$0")/../tests/web"
  if ! (cd "$dir" && node -e "const p = require('./package.json').devDependencies['playwright-core'];
      process.exit(require('./node_modules/playwright-core/package.json').version === p ? 0 : 1)") \
      2>/dev/null; then
    echo "Installing the web tests' node modules (npm ci in tests/web)" >&2
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund >/dev/null)
  fi
}
if [ ${#missing[@]} -eq 0 ]; then
  node_modules "${1:-build}"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
node_modules "${1:-build}"
