#!/usr/bin/env bash
# Checks the names of the product's code and of its tests against the
# naming rule in .clang-tidy (tests/.clang-tidy adds GoogleTest's own forms):
# the original API names as they stand, every other name lower case with
# underscores, and functions other files call prefixed with their folder's
# prefix. Files the build does not compile (the fuzz targets, built by clang
# alone; the web page's sources, built by Emscripten) are not read.
#   scripts/check-names.sh [BUILD_DIR]   (default build/test, configured and built;
#   CHECK_NAMES_JOBS: how many clang-tidy runs at once, default all processors)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
[ -f "$build/compile_commands.json" ] || { echo "check-names: configure $build first" >&2; exit 2; }
# The sources the build compiles (the compilation database's files).
mapfile -t files < <(comm -12 \
  <(git ls-files 'platform/*.cpp' 'graph/*.cpp' 'font/*.cpp' 'maker/*.cpp' 'demo/*.cpp' 'tools/*.cpp' \
      'bench/*.cpp' 'tests/*.cpp' | sed "s|^|$(pwd -P)/|" | sort -u) \
  <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | sort -u))
[ "${#files[@]}" -gt 0 ] || { echo "check-names: $build compiles none of this tree's sources" >&2; exit 2; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# One run a file (a file built into several targets is read once).
if ! printf '%s\n' "${files[@]}" |
    xargs -P "${CHECK_NAMES_JOBS:-$(nproc)}" -n 1 clang-tidy -p "$build" --quiet >"$log" 2>&1; then
  grep -E "error:|warning:" "$log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u | head -60 >&2
  echo "check-names: names outside the rule (above)" >&2
  exit 1
fi
echo "check-names: ${#files[@]} files, every name by the rule"
