#!/usr/bin/env bash
# How much of a core the editor's window uses while a text screen waits for
# a key (its opening screen, where it sits until a key): the program's CPU
# time over a stretch of wall-clock time, under a private Xvfb.
#   scripts/window-idle-cpu.sh [BUILD_DIR] [SECONDS]
# Prints the share of one core, beside the goal of at most 0.5%.
set -euo pipefail
build=${1:-build/test}
seconds=${2:-10}
program=$(realpath "$build/maker/kvxmaker" 2>/dev/null || true)
[ -x "$program" ] || { echo "no $build/maker/kvxmaker: build first" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'kill $program_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
cp -r "$(dirname "$0")/../data/." "$work/" 2>/dev/null || true
(cd "$work" && DISPLAY=$display exec "$program") >"$work/log" 2>&1 &
program_pid=$!
sleep 2  # the window opens and shows its first screen
[ -r "/proc/$program_pid/stat" ] || { echo "the editor did not start:" >&2; cat "$work/log" >&2; exit 1; }
ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
end=$(date +%s.%N)
grep -q "" "$work/log" && { echo "the editor said:" >&2; cat "$work/log" >&2; }
awk -v t=$((after - before)) -v hz="$hz" -v s="$start" -v e="$end" 'BEGIN {
    share = 100 * t / hz / (e - s)
    printf "waiting text screen in the window: %.2f%% of a core over %.1f s (goal: at most 0.5%%)\n", share, e - s
}'
