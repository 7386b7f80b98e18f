#!/usr/bin/env bash
# Starts the README's run command under a private X server and waits for the
# editor's window, as a newcomer's first start would show it. For checking a
# fresh machine:  ../shared/tools/fresh-machine . -- bash scripts/window-smoke.sh
# Installs Xvfb and xdotool when run as root and they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  [ "$(id -u)" -eq 0 ] || { echo "window-smoke: needs xvfb and xdotool" >&2; exit 1; }
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends xvfb xdotool >/dev/null
fi
Xvfb :77 -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:77
scripts/run.sh >/tmp/window-smoke.log 2>&1 &
editor=$!
trap 'kill $editor $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 1 600); do
  if xdotool search --name KVXMAKER >/dev/null 2>&1; then
    echo "window-smoke: the KVXMAKER window is open"
    exit 0
  fi
  kill -0 $editor 2>/dev/null || { echo "window-smoke: run.sh ended without a window" >&2; tail -20 /tmp/window-smoke.log >&2; exit 1; }
  sleep 1
done
echo "window-smoke: no KVXMAKER window after 10 minutes" >&2
tail -20 /tmp/window-smoke.log >&2
exit 1
