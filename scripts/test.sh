#!/usr/bin/env bash
# Builds everything and runs every test: the suite, then the suite again
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs="$(nproc)"
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi

echo "== build and test =="
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVX_WERROR="$werror" >/dev/null
cmake --build build/test -j"$jobs"
ctest --test-dir build/test -j"$jobs" --output-on-failure

echo "== build and test with the sanitizers =="
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DKVX_SANITIZE=ON -DKVX_BENCH=OFF \
  -DKVX_WERROR="$werror" >/dev/null
cmake --build build/asan -j"$jobs"
ctest --test-dir build/asan -j"$jobs" --output-on-failure
