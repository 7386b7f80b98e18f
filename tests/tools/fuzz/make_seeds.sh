#!/usr/bin/env bash
# Seeds of the converter's fuzz targets, one folder a reader under OUT:
# Debian's own fonts where they are installed (X fonts as PCF and through
# pcf2bdf, a piece of Unifont, console fonts; ROM dumps cut from them), fonts the
# converter writes from the toolkit's own naples.kvx, and the bad-file
# corpus of tests/tools/bad.
#   tests/tools/fuzz/make_seeds.sh OUT KVXCONV SHARE_DIR
set -euo pipefail
out=$1 kvxconv=$2 share=$3
here="$(cd "$(dirname "$0")" && pwd)"
bad="$here/../bad"
for r in bdf pcf psf yaff png rom gzip; do mkdir -p "$out/$r"; done

misc=/usr/share/fonts/X11/misc
if command -v pcf2bdf >/dev/null; then
  for f in ter-u12n_iso-8859-1 ter-u16b_cp1251 ter-u22n_koi8r; do
    [ -f "$misc/$f.pcf.gz" ] && pcf2bdf -o "$out/bdf/$f.bdf" "$misc/$f.pcf.gz"
  done
fi
for f in ter-u12n_iso-8859-1 ter-u14b_koi8-r 6x13 5x7; do
  [ -f "$misc/$f.pcf.gz" ] && zcat "$misc/$f.pcf.gz" >"$out/pcf/$f.pcf"
done
if [ -f /usr/share/unifont/unifont.hex ] && command -v hex2bdf >/dev/null; then
  grep '^0[0-4][0-9A-F][0-9A-F]:' /usr/share/unifont/unifont.hex | hex2bdf >"$out/bdf/unifont-0000-04ff.bdf"
fi
cons=/usr/share/consolefonts
for f in default8x16 Lat15-Fixed16 Uni2-VGA8 Lat2-Terminus12x6 CyrKoi-VGA14; do
  if [ -f "$cons/$f.psf.gz" ]; then
    cp "$cons/$f.psf.gz" "$out/gzip/"
    zcat "$cons/$f.psf.gz" >"$out/psf/$f.psf"
  fi
done
# ROM dumps: the 256 glyphs of an 8-wide PSF1, without its header.
for f in default8x16 Uni2-VGA8; do
  if [ -f "$out/psf/$f.psf" ]; then
    h=$(od -An -tu1 -j3 -N1 "$out/psf/$f.psf" | tr -d ' ')
    tail -c +5 "$out/psf/$f.psf" | head -c $((256 * h)) >"$out/rom/$f.rom"
  fi
done

"$kvxconv" "$share/naples.kvx" "$out/bdf/naples.bdf" 2>/dev/null || true
"$kvxconv" "$share/naples.kvx" "$out/yaff/naples.yaff" 2>/dev/null || true
"$kvxconv" "$share/naples.kvx" "$out/png/naples.png" 2>/dev/null || true
"$kvxconv" "$share/naples.kvx" "$out/psf/naples.psf" 2>/dev/null || true
[ -f "$out/psf/Lat2-Terminus12x6.psf" ] && "$kvxconv" "$out/psf/Lat2-Terminus12x6.psf" "$out/yaff/terminus12x6.yaff" 2>/dev/null || true
[ -f "$out/psf/Lat2-Terminus12x6.psf" ] && "$kvxconv" "$out/psf/Lat2-Terminus12x6.psf" "$out/png/terminus12x6.png" 2>/dev/null || true

for f in "$bad"/*; do
  case "$f" in
    *.gz) cp "$f" "$out/gzip/" ;;
    *.bdf) cp "$f" "$out/bdf/" ;;
    *.psf) cp "$f" "$out/psf/" ;;
    *.yaff) cp "$f" "$out/yaff/" ;;
    *.png) cp "$f" "$out/png/" ;;
    *.rom) cp "$f" "$out/rom/" ;;
  esac
done
