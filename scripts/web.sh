#!/usr/bin/env bash
# Builds the web page (the editor and the demo, on emscripten) into
# build/web/ and serves it on this machine only.
#   scripts/web.sh           build, then serve on http://127.0.0.1:8000/ (PORT= to change)
#   scripts/web.sh build     build only
# build/web/ is the whole page (index.html, index.js, index.wasm, index.data),
# each file with its gzip-compressed copy beside it (NAME.gz): any static
# web server can serve it, the .gz files to browsers that take gzip where the
# server knows them (nginx's gzip_static, scripts/web_serve.py here).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
scripts/deps.sh web
jobs="${JOBS:-$(nproc)}"
# A native build makes the files the page ships with (naples.kvx ...):
# build/release as scripts/run.sh configures it, or NATIVE_BUILD as it is.
native="${NATIVE_BUILD:-build/release}"
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVX_TESTS=OFF -DKVX_BENCH=OFF >/dev/null
fi
cmake --build "$native" -j"$jobs" --target kvx_fonts kvx_editor_files >/dev/null
# Debian's emcc runs under the machine's node, which finds Debian's acorn here.
export NODE_PATH=/usr/share/nodejs
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
emcmake cmake -S platform/web -B build/web-obj -DCMAKE_BUILD_TYPE=Release -DKVX_WERROR="$werror" \
  -DKVX_WEB_SHARE="$(cd "$native" && pwd)/share" -DKVX_WEB_OUT="$PWD/build/web" >/dev/null
cmake --build build/web-obj -j"$jobs"
for file in build/web/index.html build/web/index.js build/web/index.wasm build/web/index.data; do
  gzip -9 -n -k -f "$file"
done
[ "${1:-}" = build ] && exit 0
port="${PORT:-8000}"
echo "The page: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 scripts/web_serve.py build/web "$port"
