#!/usr/bin/env bash
# Builds the toolkit and starts the font editor in a window, in the user's
# work folder: the folder this script was started from, or ~/kvx (made on
# first use) when that folder is this checkout or inside it, so that no
# font a user saves lands in the source or build tree. The programs find
# the files they ship with (naples.kvx, kvxfont.pcx, conclude.txt) in the
# build's share/ from there.
#   scripts/run.sh          the editor
#   scripts/run.sh demo     the demo
set -euo pipefail
start=$(pwd -P)
repo=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$repo"
scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)"
program=$repo/build/release/maker/kvxmaker
if [ "${1:-}" = demo ]; then program=$repo/build/release/demo/kvxtest; fi
work=$start
case "$start/" in
  "$repo"/*)
    work=${HOME:?}/kvx
    if [ ! -d "$work" ]; then
      mkdir -p "$work"
      echo "run.sh: made $work, your work folder: fonts you save without a folder go there" >&2
    fi ;;
esac
cd "$work"
exec "$program"
