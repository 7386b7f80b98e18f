#!/usr/bin/env bash
# The Debian package as a new user meets it, on a fresh Debian 12 machine:
#   ../shared/tools/fresh-machine . -- bash scripts/package-check.sh
# Builds the package (scripts/package.sh, lintian finding no error), installs
# it with apt-get, then uses it from a folder of the user's: kvxconv on one
# of Debian's console fonts, man kvxconv, the example built against the
# installed headers and libraries with pkg-config and with find_package,
# the installed editor in a window under Xvfb, the demo from another folder
# drawing with naples.kvx; ends by removing the package and checking that
# nothing of it is left. Run as root on a machine without kvx installed
# (it installs and removes the package). DISPLAY_NUMBER: the X display to
# use (default 18).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
fail() { echo "package-check: FAILED: $*" >&2; exit 1; }
step() { echo "== package-check: $*"; }
[ "$(id -u)" -eq 0 ] || fail "run as root: it installs and removes the package"
if dpkg-query -W -f='${db:Status-Status}' kvx 2>/dev/null | grep -q installed; then
  fail "kvx is installed on this machine already; remove it first (apt-get remove kvx)"
fi
scripts/deps.sh package-check

step "the package"
scripts/package.sh
deb=$(ls build/package/kvx_*_amd64.deb)

work=$(mktemp -d /tmp/kvx-package-check.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

step "apt-get install ./$(basename "$deb")"
(cd "$(dirname "$deb")" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$(basename "$deb")" >"$work/apt.log" 2>&1) \
  || { cat "$work/apt.log" >&2; fail "apt-get install"; }
dpkg-query -L kvx | sort >"$work/files"
for program in kvxmaker kvxtest kvxconv; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
done
echo "installed $(grep -c . "$work/files") paths; $(dpkg-query -W -f='${Depends}' kvx)"

# From here on as a user would: in a folder of one's own.
home=$work/home
mkdir -p "$home/fonts"
cd "$home/fonts"

step "kvxconv on a console font of Debian's"
console_font=/usr/share/consolefonts/Lat15-Terminus16.psf.gz
kvxconv "$console_font" terminus.kvx
kvxconv --info terminus.kvx >info.txt
grep -q "^height: 16" info.txt && grep -q "^width: 8" info.txt || { cat info.txt; fail "kvxconv --info terminus.kvx"; }
kvxconv terminus.kvx terminus.bdf
grep -q "^STARTFONT 2.1" terminus.bdf || fail "kvxconv terminus.kvx terminus.bdf"
echo "$console_font -> terminus.kvx -> terminus.bdf"

step "man kvxconv"
MANPAGER=cat MANWIDTH=80 man kvxconv >man.txt 2>&1 || { cat man.txt; fail "man kvxconv"; }
for word in "--codepage" "EXIT STATUS" "kvxconv --info"; do
  grep -q -- "$word" man.txt || fail "man kvxconv does not show \"$word\""
done
man -w kvxmaker kvxtest >/dev/null || fail "no manual page for kvxmaker or kvxtest"
echo "man kvxconv: $(wc -l <man.txt) lines; kvxmaker(1), kvxtest(1) there"

step "the example against the installed headers and libraries"
cp -r "$repo/examples" "$home/example"
make -s -C "$home/example" OUT="$home/example/by-pkg-config" >"$work/example.log" 2>&1 \
  || { cat "$work/example.log" >&2; fail "make (pkg-config)"; }
{ cmake -S "$home/example" -B "$home/example/by-cmake" && cmake --build "$home/example/by-cmake"; } \
  >"$work/example.log" 2>&1 || { cat "$work/example.log" >&2; fail "cmake (find_package(kvx))"; }
"$home/example/by-pkg-config/hello_kvx" pkg-config.png
"$home/example/by-cmake/hello_kvx" cmake.png
cmp pkg-config.png cmake.png || fail "the two builds of the example drew different pictures"
colours=$(identify -format %k cmake.png)
[ "$colours" -eq 3 ] || fail "the example's picture has $colours colours, not 3 (blue, white, yellow)"
echo "hello_kvx built both ways: the same picture, in naples from /usr/share/kvx and from a C array"

step "the installed editor in a window under Xvfb"
display=:${DISPLAY_NUMBER:-18}
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 1 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
# The window of `title`, focused; empty when none came within 20 s.
window_of() {
  local id=""
  for _ in $(seq 1 200); do
    id=$(xdotool search --name "^$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] && xdotool windowfocus --sync "$id" 2>/dev/null
  echo "$id"
}
kvxmaker >"$work/kvxmaker.log" 2>&1 &
editor=$!
pids+=("$editor")
id=$(window_of KVXMAKER)
[ -n "$id" ] || { cat "$work/kvxmaker.log" >&2; fail "no KVXMAKER window"; }
sleep 1
xdotool key Return  # past the opening screen
sleep 1
import -window "$id" editor.png
[ "$(identify -format %k editor.png)" -gt 8 ] || fail "the editor's window shows no editing screen"
kill -TERM "$editor"
status=0
wait "$editor" || status=$?
[ "$status" -eq 0 ] || fail "the editor ended with status $status on SIGTERM"
echo "KVXMAKER window $id: the editing screen, $(identify -format '%wx%h, %k colours' editor.png)"

step "the demo from any folder finds naples.kvx"
mkdir -p "$home/elsewhere"
cd "$home/elsewhere"
[ ! -e naples.kvx ] || fail "naples.kvx is in the folder already"
shot_of_demo() {  # $1: the picture to write; the demo run with the rest as environment
  local picture=$1
  shift
  env "$@" kvxtest >"$work/kvxtest.log" 2>&1 &
  local demo=$!
  pids+=("$demo")
  local id
  id=$(window_of KVXTEST)
  [ -n "$id" ] || { cat "$work/kvxtest.log" >&2; fail "no KVXTEST window"; }
  sleep 1
  import -window "$id" "$picture"
  xdotool key a
  local status=0
  wait "$demo" || status=$?
  [ "$status" -eq 0 ] || fail "the demo ended with status $status after a key"
}
shot_of_demo demo.png
shot_of_demo no-font.png KVX_DATA=
[ "$(identify -format %k demo.png)" -ge 2 ] || fail "the demo drew nothing: naples.kvx not found"
[ "$(identify -format %k no-font.png)" -eq 1 ] || fail "the demo without its font drew something"
echo "kvxtest in $(pwd): \"Hello World!\" in naples.kvx from /usr/share/kvx (without it: a black window)"

step "the editor in the desktop's menu"
desktop=/usr/share/applications/kvxmaker.desktop
grep -qx "Icon=kvxmaker" "$desktop" || fail "$desktop names no icon kvxmaker"
# Its Exec as the menu runs it, for a user without ~/kvx: the editor's
# window, in ~/kvx, made for it.
menu_home=$work/menu-home
mkdir -p "$menu_home"
(cd "$menu_home" && HOME=$menu_home exec python3 "$repo/tests/install/desktop_exec.py" "$desktop") \
  >"$work/menu.log" 2>&1 &
editor=$!
pids+=("$editor")
id=$(window_of KVXMAKER)
[ -n "$id" ] || { cat "$work/menu.log" >&2; fail "the menu entry opened no KVXMAKER window"; }
[ "$(readlink "/proc/$editor/cwd")" = "$menu_home/kvx" ] || fail "the menu started the editor in $(readlink "/proc/$editor/cwd")"
kill -TERM "$editor"
status=0
wait "$editor" || status=$?
[ "$status" -eq 0 ] || fail "the editor from the menu ended with status $status on SIGTERM"
echo "the menu entry: a KVXMAKER window, started in ~/kvx (made)"
[ -f /usr/share/icons/hicolor/48x48/apps/kvxmaker.png ] || fail "no icon"
[ "$(identify -format %wx%h /usr/share/icons/hicolor/48x48/apps/kvxmaker.png)" = 48x48 ] || fail "the icon is not 48x48"
echo "$desktop and its 48x48 icon"

step "apt-get purge kvx leaves nothing"
cd "$repo"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq kvx >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get purge kvx"; }
left=()
while read -r path; do
  # A folder others share (/usr/bin, /usr/share/man/man1 ...) stays; the
  # toolkit's own folders, and every file, go.
  if [ -d "$path" ] && ! [[ "$path" == */kvx || "$path" == */kvx/* ]]; then continue; fi
  [ -e "$path" ] && left+=("$path")
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "left after purge: ${left[*]}"
# Nor did using it write a file outside the user's folders: no ~/kvx
# (that is the menu's and run.sh's; the menu's ran under a home of its own), nothing in the state folder (the editor looks there
# for recovery files at its start, and may make the empty folder to look).
[ ! -e "$HOME/kvx" ] || fail "left after use: $HOME/kvx"
state=${XDG_STATE_HOME:-$HOME/.local/state}/kvx
if [ -d "$state" ] && [ -n "$(ls -A "$state")" ]; then fail "left after use: $(ls -A "$state" | head -3) in $state"; fi
echo "nothing of the package is left"
echo "package-check: passed"
