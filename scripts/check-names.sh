#!/usr/bin/env bash
# Checks the names of the product's code (not the tests, which follow
# GoogleTest's conventions) against the naming rule in .clang-tidy and the
# folders' own .clang-tidy files: the design's names as they stand, every
# other name lower case with underscores, and functions other files call
# prefixed with their folder's prefix.
#   scripts/check-names.sh [BUILD_DIR]   (default build/test, configured and built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
[ -f "$build/compile_commands.json" ] || { echo "check-names: configure $build first" >&2; exit 2; }
mapfile -t files < <(git ls-files 'platform/*.cpp' 'graph/*.cpp' 'font/*.cpp' 'maker/*.cpp' \
  'demo/*.cpp' 'tools/*.cpp' 'bench/*.cpp' | grep -v '^platform/web/')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -p "$build" -j"$(nproc)" -quiet "${files[@]}" >"$log" 2>&1; then
  grep -E "error:|warning:" "$log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u | head -60 >&2
  echo "check-names: names outside the rule (above)" >&2
  exit 1
fi
echo "check-names: ${#files[@]} files, every name by the rule"
