#!/usr/bin/env bash
# The converter held to Debian's installed fonts, for the characters and
# the cells (not run by scripts/test.sh: a few minutes):
#   - every console font with a Unicode table, through a .kvx and back to
#     PSF with itself as the code page: its whole table kept;
#   - every console font into CP437: how many draw the PC's pictures at 1-31;
#   - every X font (PCF): the registries read in a known code page, and
#     those taken in CP437 with a note;
#   - every OpenType bitmap font, each of its strikes;
#   - every scalable font at 8, 12, 16, 20 and 24 pixels: grown cells, and
#     with --clip the glyphs cut (each named in the note);
#   - Unifont in each of its forms: the cell it comes in with;
#   - in each part, the conversions that left out a control character's
#     glyph that alone would have grown the cell.
#   scripts/conv-sweep.sh [KVXCONV]   (default build/test/tools/kvxconv/kvxconv)
set -uo pipefail
kvxconv=${1:-build/test/tools/kvxconv/kvxconv}
[ -x "$kvxconv" ] || { echo "no $kvxconv: build first (cmake --preset test && cmake --build build/test)" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The Unicode table of a PSF (gzip'd or not), one line a glyph: "ink" or
# "blank", then its characters.
psf_table() {
  python3 - "$1" <<'PY'
import gzip, struct, sys
b = open(sys.argv[1], 'rb').read()
if b[:2] == b'\x1f\x8b':
    b = gzip.decompress(b)
def ink(start, n, size):
    return ['ink' if any(b[start + g * size:start + (g + 1) * size]) else 'blank' for g in range(n)]
if b[:2] == b'\x36\x04':
    n, size, at = (512 if b[2] & 1 else 256), b[3], 4
    flags = ink(4, n, size)
    at += n * size
    for g in range(n):
        out, seq = [], False
        while True:
            v = struct.unpack_from('<H', b, at)[0]; at += 2
            if v == 0xFFFF: break
            if v == 0xFFFE: seq = True; continue
            if not seq and v not in out: out.append(v)
        print(flags[g], ' '.join('%04x' % c for c in out))
else:
    _, _, hs, fl, n, cs, h, w = struct.unpack_from('<8I', b, 0)
    flags = ink(hs, n, cs)
    at = hs + n * cs
    for g in range(n):
        out, seq = [], False
        while True:
            c = b[at]
            if c == 0xFF: at += 1; break
            if c == 0xFE: at += 1; seq = True; continue
            l = 1 if c < 0x80 else 2 if c < 0xE0 else 3 if c < 0xF0 else 4
            ch = ord(b[at:at + l].decode('utf-8')); at += l
            if not seq and ch not in out: out.append(ch)
        print(flags[g], ' '.join('%04x' % c for c in out))
PY
}

echo "== console fonts (/usr/share/consolefonts)"
tables=0 kept=0 differ=0 pictures=0 cp437=0 failed=0 controls=0
for f in /usr/share/consolefonts/*.psf.gz /usr/share/consolefonts/*.psfu.gz; do
  [ -f "$f" ] || continue
  if "$kvxconv" "$f" "$tmp/c.kvx" 2>"$tmp/err"; then
    cp437=$((cp437 + 1))
    grep -q '(the control character' "$tmp/err" && controls=$((controls + 1))
    # ink at codes 1-31: the PC's pictures found by their characters
    if "$kvxconv" --range 1-31 "$tmp/c.kvx" "$tmp/p.yaff" 2>/dev/null && grep -q '^u+2[0-9a-f]\{3\}:' "$tmp/p.yaff"; then
      pictures=$((pictures + 1))
    fi
  fi
  psf_table "$f" >"$tmp/a.txt" 2>/dev/null || continue
  grep -q '^[a-z]* [0-9a-f]' "$tmp/a.txt" || continue
  [ "$(wc -l <"$tmp/a.txt")" -le 256 ] || continue   # a code page has 256 codes
  tables=$((tables + 1))
  if "$kvxconv" --codepage "$f" "$f" "$tmp/t.kvx" 2>/dev/null && "$kvxconv" --codepage "$f" "$tmp/t.kvx" "$tmp/t.psf" 2>/dev/null; then
    psf_table "$tmp/t.psf" >"$tmp/b.txt"
    # every character of a glyph with ink is kept (blank glyphs are left
    # out but for spaces); a character the source gives two glyphs keeps
    # the first (a code page has one code a character)
    if python3 - "$tmp/a.txt" "$tmp/b.txt" <<'PY'
import sys
a = [l.split() for l in open(sys.argv[1])]
b = [l.split() for l in open(sys.argv[2])]
inked = {c for l in a if l[0] == 'ink' for c in l[1:]}
kept = {c for l in b for c in l[1:]}
twice = {c for c in inked if sum(c in l[1:] for l in a) > 1}
lost = inked - kept - twice
if lost:
    print('    lost:', ' '.join(sorted(lost)[:12]))
sys.exit(1 if lost else 0)
PY
    then kept=$((kept + 1)); else differ=$((differ + 1)); echo "  table changed: $f"; fi
  else
    failed=$((failed + 1)); echo "  failed: $f"
  fi
done
echo "  into CP437: $cp437 fonts, $pictures with the PC's pictures at 1-31, $controls with a control character's glyph left out"
echo "  with a table of at most 256 glyphs: $tables; table kept through .kvx: $kept, changed: $differ, failed: $failed"

echo "== X fonts (/usr/share/fonts/X11)"
declare -A known=() assumed=()
n=0 bad=0 controls=0
for f in /usr/share/fonts/X11/*/*.pcf.gz; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  if ! "$kvxconv" "$f" "$tmp/x.kvx" 2>"$tmp/err"; then bad=$((bad + 1)); continue; fi
  grep -q '(the control character' "$tmp/err" && { controls=$((controls + 1)); echo "  control glyph left out: $f"; }
  reg=$(zcat "$f" | strings | grep -m1 -E -- '-[A-Za-z0-9.]+-[A-Za-z0-9.]+$' | awk -F- '{print $(NF-1)"-"$NF}')
  if grep -q 'taken as' "$tmp/err"; then assumed[$reg]=$((${assumed[$reg]:-0} + 1)); else known[$reg]=$((${known[$reg]:-0} + 1)); fi
done
echo "  $n fonts, $bad refused, $controls with a control character's glyph left out"
for r in "${!known[@]}"; do echo "  read in its code page: $r ${known[$r]}"; done | sort
for r in "${!assumed[@]}"; do echo "  taken in CP437, with a note: $r ${assumed[$r]}"; done | sort

echo "== OpenType bitmap fonts"
for f in $(find /usr/share/fonts -name '*.otb' 2>/dev/null); do
  sizes=$("$kvxconv" --info "$f" 2>/dev/null | sed -n 's/^strikes: \([0-9, ]*\) pixels.*/\1/p' | tr -d ',')
  ok=0 all=0
  for s in $sizes; do
    all=$((all + 1))
    "$kvxconv" --size "$s" "$f" "$tmp/o.kvx" 2>/dev/null && ok=$((ok + 1))
  done
  echo "  $f: $ok of $all strikes ($sizes)"
done

echo "== scalable fonts at 8-24 pixels"
runs=0 grown=0 refused=0 clipped_runs=0 clipped_glyphs=0 controls=0
for f in $(find /usr/share/fonts -name '*.ttf' -o -name '*.otf' -o -name '*.pfb' 2>/dev/null | sort); do
  for s in 8 12 16 20 24; do
    runs=$((runs + 1))
    if "$kvxconv" --size "$s" "$f" "$tmp/s.kvx" 2>"$tmp/err"; then
      grep -q 'to hold the whole ink' "$tmp/err" && grown=$((grown + 1))
      grep -q '(the control character' "$tmp/err" && controls=$((controls + 1))
    else
      refused=$((refused + 1))
    fi
    if "$kvxconv" --clip --size "$s" "$f" "$tmp/s.kvx" 2>"$tmp/err"; then
      list=$(sed -n 's/.*--clip: the ink of codes \(.*\) is cut.*/\1/p' "$tmp/err")
      if [ -n "$list" ]; then
        clipped_runs=$((clipped_runs + 1))
        clipped_glyphs=$((clipped_glyphs + $(python3 -c "import sys; print(sum((int(b)-int(a)+1) if '-' in r else 1 for r in sys.argv[1].split(', ') for a,b in [r.split('-') if '-' in r else (r,r)]))" "$list")))
      fi
    fi
  done
done
echo "  $runs conversions: $grown with a grown cell, $refused refused (a cell past 255, or a .kvx block past 32767 bytes)"
echo "  with --clip: $clipped_runs conversions cut $clipped_glyphs glyphs, each named in the note"
echo "  $controls conversions left out a control character's glyph"

echo "== Unifont in each of its forms, into CP437"
for source in /usr/share/unifont/unifont.hex /usr/share/fonts/X11/misc/unifont.pcf.gz \
            /usr/share/fonts/truetype/unifont/unifont_sample.ttf "--size 16 /usr/share/fonts/opentype/unifont/unifont.otf" \
            /usr/share/consolefonts/Unifont-APL8x16.psf.gz; do
  f=${source##* }
  [ -f "$f" ] || { echo "  $f: not installed"; continue; }
  # shellcheck disable=SC2086  # the options and the file, split on purpose
  if "$kvxconv" $source "$tmp/u.kvx" 2>"$tmp/err"; then
    cell=$("$kvxconv" --info "$tmp/u.kvx" | awk '/^width:/ {w = $2} /^height:/ {h = $2} END {print w "x" h}')
    echo "  $f: $cell$(grep -q '(the control character' "$tmp/err" && echo ', the control character U+0000 left out')"
  else
    echo "  $f: refused"
  fi
done
