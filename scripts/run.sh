#!/usr/bin/env bash
# Builds the toolkit and starts the font editor in a window, in the folder
# that holds the files it ships with (naples.kvx, kvxfont.pcx, conclude.txt).
#   scripts/run.sh          the editor
#   scripts/run.sh demo     the demo
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)"
program=kvxmaker
folder=maker
if [ "${1:-}" = demo ]; then program=kvxtest; folder=demo; fi
cd build/release/share
exec "../$folder/$program"
