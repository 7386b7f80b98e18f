#!/usr/bin/env bash
# The web page's tests: builds the page (scripts/web.sh build) and runs
# tests/web/web_test.js in headless chromium against the native build's
# headless programs.
#   tests/web/run.sh [NATIVE_BUILD_DIR]    default build/test
# Skips with a message where emscripten, chromium or the node modules are
# missing (scripts/deps.sh test installs them).
set -euo pipefail
cd "$(dirname "$0")/../.."
native="${1:-build/test}"
for need in emcc chromium node; do
  if ! command -v "$need" >/dev/null; then
    echo "web tests skipped: no $need (scripts/deps.sh test installs it)"
    exit 0
  fi
done
if [ ! -d tests/web/node_modules/playwright-core ]; then
  echo "web tests skipped: no tests/web/node_modules (scripts/deps.sh test runs npm ci)"
  exit 0
fi
start=$(date +%s)
NATIVE_BUILD="$native" scripts/web.sh build >/dev/null
echo "web page built in $(( $(date +%s) - start )) s"
cd tests/web
exec node --test-reporter=spec web_test.js ../../build/web "../../$native"
