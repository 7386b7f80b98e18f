#!/usr/bin/env bash
# Checks the names of the product's code and of its tests against the
# naming rule in .clang-tidy (tests/.clang-tidy adds GoogleTest's own forms):
# the original API names as they stand, every other name lower case with
# underscores, and functions other files call prefixed with their folder's
# prefix. Files the build does not compile (the fuzz targets, built by clang
# alone; the web page's sources, built by Emscripten) are not read.
# First, the API's names (scripts/api-names.txt, the one list of them): each
# must stand in the product's code as written, outside comments and string
# literals (or name one of its files, as GRAPH and KVX_USE do), and the
# exceptions .clang-tidy makes for them must be names of that list.
#   scripts/check-names.sh --api [LIST [CONFIG]]  the API's names alone, against
#                                        LIST (default scripts/api-names.txt) and
#                                        the exceptions of CONFIG (default .clang-tidy)
#   scripts/check-names.sh [BUILD_DIR]   (default build/test, configured and built;
#   CHECK_NAMES_JOBS: how many clang-tidy runs at once, default all processors)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

# ---- The API's names ----------------------------------------------------------
api_names=scripts/api-names.txt
config=.clang-tidy
api_only=false
if [ "${1:-}" = --api ]; then
  api_only=true
  api_names=${2:-$api_names}
  config=${3:-$config}
fi
# The product's files (outside a git checkout, as in a source package, all
# files of its folders).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t product < <(git ls-files 'platform/*' 'graph/*' 'font/*' 'maker/*' 'demo/*' | grep -E '\.(h|cpp|inc)$')
else
  mapfile -t product < <(find platform graph font maker demo -type f | grep -E '\.(h|cpp|inc)$' | sort)
fi
tokens=$(mktemp)
trap 'rm -f "$tokens"' EXIT
{
  # The code without its comments (the preprocessor's own reading, no
  # include or macro expanded), without character and string literals.
  for f in "${product[@]}"; do g++ -fpreprocessed -dD -E -P -x c++ "$f" 2>/dev/null; done |
    perl -pe 's/\x27(?:[^\x27\\]|\\.)*\x27//g; s/"(?:[^"\\]|\\.)*"//g' | grep -oE '[A-Za-z_][A-Za-z0-9_]*'
  # The files' own names (without folder and ending).
  printf '%s\n' "${product[@]}" | sed -E 's|.*/||; s|\..*||'
} | sort -u >"$tokens"
missing=$(grep -vE '^[[:space:]]*(#|$)' "$api_names" | sort -u | comm -23 - "$tokens")
if [ -n "$missing" ]; then
  echo "check-names: names of $api_names that the code does not define as written:" >&2
  printf '  %s\n' $missing >&2
  exit 1
fi
# Every exception the naming rule makes (each *IgnoredRegexp of the config,
# whatever kind of name it is for) is a list of names, '(NAME|NAME|...)', and
# each of its names is a name of the list. The one pattern allowed is the
# members' trailing underscore (private data members, `events_`), which lets
# no upper-case name stand.
exceptions=$(mktemp)
trap 'rm -f "$tokens" "$exceptions"' EXIT
sed -nE "/readability-identifier-naming\.[A-Za-z]+IgnoredRegexp/{s/.*\.([A-Za-z]+)IgnoredRegexp.*/\1/;h;n;s/^ *value: *//;H;x;s/\n/ /p}" "$config" >"$exceptions"
patterns=$(grep -vE "^[A-Za-z]+ '\([A-Za-z_][A-Za-z0-9_]*(\|[A-Za-z_][A-Za-z0-9_]*)*\)'$" "$exceptions" |
  grep -vxF "Member '[a-z][a-z0-9_]*_'" || true)
if [ -n "$patterns" ]; then
  echo "check-names: exceptions of $config that are not a list of names, (NAME|NAME|...):" >&2
  printf '  %s\n' "$patterns" >&2
  exit 1
fi
unlisted=$(sed -nE "s/^[A-Za-z]+ '\((.*)\)'$/\1/p" "$exceptions" |
  tr '|' '\n' | sort -u | comm -23 - <(grep -vE '^[[:space:]]*(#|$)' "$api_names" | sort -u))
if [ -n "$unlisted" ]; then
  echo "check-names: $config lets names stand that $api_names does not list:" >&2
  printf '  %s\n' $unlisted >&2
  exit 1
fi
if $api_only; then
  echo "check-names: the $(grep -cvE '^[[:space:]]*(#|$)' "$api_names") API names defined"
  exit 0
fi

build=${1:-build/test}
[ -f "$build/compile_commands.json" ] || { echo "check-names: configure $build first" >&2; exit 2; }
# The sources the build compiles (the compilation database's files).
mapfile -t files < <(comm -12 \
  <(git ls-files 'platform/*.cpp' 'graph/*.cpp' 'font/*.cpp' 'maker/*.cpp' 'demo/*.cpp' 'tools/*.cpp' \
      'bench/*.cpp' 'tests/*.cpp' | sed "s|^|$(pwd -P)/|" | sort -u) \
  <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | sort -u))
[ "${#files[@]}" -gt 0 ] || { echo "check-names: $build compiles none of this tree's sources" >&2; exit 2; }
log=$(mktemp)
trap 'rm -f "$log" "$tokens" "$exceptions"' EXIT
# One run a file (a file built into several targets is read once).
if ! printf '%s\n' "${files[@]}" |
    xargs -P "${CHECK_NAMES_JOBS:-$(nproc)}" -n 1 clang-tidy -p "$build" --quiet >"$log" 2>&1; then
  grep -E "error:|warning:" "$log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u | head -60 >&2
  echo "check-names: names outside the rule (above)" >&2
  exit 1
fi
echo "check-names: ${#files[@]} files, every name by the rule, the $(grep -cvE '^[[:space:]]*(#|$)' "$api_names") API names defined"
