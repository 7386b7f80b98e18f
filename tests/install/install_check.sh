#!/usr/bin/env bash
# The installed tree: `cmake --install` of the build into a new prefix, its
# files against the table installed_files.txt, every header compiling on
# its own, the menu entry starting the editor in ~/kvx, and the example
# built against it both ways (find_package and pkg-config), run, and
# drawing the same picture, also from PREFIX/bin.
#   install_check.sh BUILD_DIR WINDOW(ON|OFF) EXAMPLE(ON|OFF)
set -euo pipefail
build=$1 window=$2 example=$3
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
prefix=$(mktemp -d /tmp/kvx-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/usr" >/dev/null
cd "$prefix/usr"

expected=$(mktemp) actual=$(mktemp)
while read -r path when; do
  case "$path" in ''|'#'*) continue ;; esac
  if [ "$when" = window ] && [ "$window" != ON ]; then continue; fi
  # A pattern stands for the one file it matches.
  matches=( $path )
  if [ "${#matches[@]}" -eq 1 ] && [ -e "${matches[0]}" ]; then echo "${matches[0]}"; else echo "$path"; fi
done <"$here/installed_files.txt" | sort >"$expected"
find . -type f -o -type l | sed 's|^\./||' | sort >"$actual"
if ! diff -u "$expected" "$actual" >&2; then
  echo "install_check: the installed files differ from installed_files.txt (- expected, + installed)" >&2
  exit 1
fi
# The programs and the data the search path needs, where they belong.
[ -x bin/kvxconv ] || { echo "install_check: bin/kvxconv is not executable" >&2; exit 1; }
bin/kvxconv --version >/dev/null

# Each installed header compiles on its own, against the installed folder only.
for header in include/kvx/*.h; do
  echo "#include \"$(basename "$header")\"" | c++ -std=c++20 -fsyntax-only -Iinclude/kvx -x c++ - \
    || { echo "install_check: $header does not compile on its own" >&2; exit 1; }
done

# The menu entry starts the editor in the user's folder ~/kvx, made when
# missing and kept as it is when there, and in the home folder where a file
# stands in its way: its Exec run as a desktop runs it, with a kvxmaker that
# says where it was started, under a home whose name holds a space.
if [ "$window" = ON ]; then
  desktop=$PWD/share/applications/kvxmaker.desktop
  fake=$prefix/fake-bin home="$prefix/a home"
  mkdir -p "$fake" "$home"
  printf '#!/bin/sh\npwd >"$HOME/started-in"\n' >"$fake/kvxmaker"
  chmod +x "$fake/kvxmaker"
  menu() { (cd "$home" && HOME="$home" PATH="$fake:$PATH" python3 "$here/desktop_exec.py" "$desktop") \
             || { echo "install_check: the menu entry's Exec failed" >&2; exit 1; }; }
  started_in() {
    [ "$(cat "$home/started-in")" = "$1" ] \
      || { echo "install_check: the menu started the editor in $(cat "$home/started-in"), not $1 ($2)" >&2; exit 1; }
  }
  menu
  started_in "$home/kvx" "no ~/kvx before"
  echo mine >"$home/kvx/mine.kvx"
  menu
  started_in "$home/kvx" "~/kvx there before"
  [ "$(cat "$home/kvx/mine.kvx")" = mine ] || { echo "install_check: the menu entry touched ~/kvx" >&2; exit 1; }
  rm -r "$home/kvx" && echo "a file" >"$home/kvx"
  menu 2>/dev/null
  started_in "$home" "a file named ~/kvx"
  [ "$(cat "$home/kvx")" = "a file" ] || { echo "install_check: the menu entry touched the file ~/kvx" >&2; exit 1; }
  grep -qx 'TryExec=kvxmaker' "$desktop" || { echo "install_check: the menu entry has no TryExec=kvxmaker" >&2; exit 1; }
fi

[ "$example" = ON ] || exit 0
work=$prefix/example
export PATH=$prefix/usr/bin:$PATH KVX_DATA=$prefix/usr/share/kvx
cmake -S "$source_dir/examples" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix/usr" >"$work.log" 2>&1 \
  && cmake --build "$work/cmake" >>"$work.log" 2>&1 || { cat "$work.log" >&2; exit 1; }
PKG_CONFIG_PATH=$prefix/usr/lib/pkgconfig make -s -C "$source_dir/examples" OUT="$work/pkg-config" >"$work.log" 2>&1 \
  || { cat "$work.log" >&2; exit 1; }
(cd "$work" && cmake/hello_kvx by-cmake.png && pkg-config/hello_kvx by-pkg-config.png)
cmp "$work/by-cmake.png" "$work/by-pkg-config.png" \
  || { echo "install_check: the two builds of the example draw different pictures" >&2; exit 1; }
# A program in PREFIX/bin finds PREFIX/share/kvx without KVX_DATA, though
# the prefix is another than the one configured.
cp "$work/cmake/hello_kvx" "$prefix/usr/bin/hello_kvx"
(cd "$work" && env -u KVX_DATA "$prefix/usr/bin/hello_kvx" beside.png) \
  || { echo "install_check: a program in PREFIX/bin does not find PREFIX/share/kvx" >&2; exit 1; }
rm "$prefix/usr/bin/hello_kvx"
cmp "$work/by-cmake.png" "$work/beside.png" || { echo "install_check: PREFIX/share/kvx drew another picture" >&2; exit 1; }
echo "install_check: $(wc -l <"$actual") files as listed; the example built both ways draws the same picture"
