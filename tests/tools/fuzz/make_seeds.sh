#!/usr/bin/env bash
# Seeds of the converter's fuzz targets, one folder a reader under OUT:
# Debian's own fonts where they are installed (X fonts as PCF and through
# pcf2bdf, a piece of Unifont, console fonts; ROM dumps cut from them), fonts the
# converter writes from the toolkit's own naples.kvx, and the bad-file
# corpus of tests/tools/bad. The BMFont seeds are a descriptor followed by
# its page, as the targets take them.
#   tests/tools/fuzz/make_seeds.sh OUT KVXCONV SHARE_DIR
set -euo pipefail
out=$1 kvxconv=$2 share=$3
here="$(cd "$(dirname "$0")" && pwd)"
bad="$here/../bad"
for r in $(grep -v '^#' "$here/readers.txt" | awk '{print $1}'); do mkdir -p "$out/$r"; done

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

# Windows raster fonts (fonts-wine), console code pages (console-data), a
# piece of Unifont's hex.
for f in smalle sserife vgasys; do
  [ -f "/usr/share/wine/fonts/$f.fon" ] && cp "/usr/share/wine/fonts/$f.fon" "$out/winfnt/"
done
for f in 737 880; do
  [ -f "$cons/$f.cp" ] && cp "$cons/$f.cp" "$out/cpi/"
done
if [ -f /usr/share/unifont/unifont.hex ]; then
  # (the first 4000 bytes; head closing the pipe early is no failure of grep)
  { grep -E '^(00[2-7]|25[0-9A-F]|263)[0-9A-F]:' /usr/share/unifont/unifont.hex || true; } | head -c 4000 \
    >"$out/hex/unifont-part.hex"
fi

"$kvxconv" "$share/naples.kvx" "$out/bdf/naples.bdf" 2>/dev/null || true
"$kvxconv" "$share/naples.kvx" "$out/yaff/naples.yaff" 2>/dev/null || true
"$kvxconv" "$share/naples.kvx" "$out/png/naples.png" 2>/dev/null || true
"$kvxconv" "$share/naples.kvx" "$out/psf/naples.psf" 2>/dev/null || true
[ -f "$out/psf/Lat2-Terminus12x6.psf" ] && "$kvxconv" "$out/psf/Lat2-Terminus12x6.psf" "$out/yaff/terminus12x6.yaff" 2>/dev/null || true
[ -f "$out/psf/Lat2-Terminus12x6.psf" ] && "$kvxconv" "$out/psf/Lat2-Terminus12x6.psf" "$out/png/terminus12x6.png" 2>/dev/null || true

# BMFont: the converter's own descriptors and pages, 1 bit (naples,
# Terminus) and 8 bits (DejaVu rendered with a grey ramp), a few dozen
# glyphs each, and the bad-file corpus's BMFont.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$kvxconv" --range 32-63 "$share/naples.kvx" "$scratch/naples.fnt" 2>/dev/null || true
if [ -f "$out/psf/Lat2-Terminus12x6.psf" ]; then
  "$kvxconv" --range 64-111 "$out/psf/Lat2-Terminus12x6.psf" "$scratch/terminus.fnt" 2>/dev/null || true
fi
dejavu=/usr/share/fonts/truetype/dejavu
if [ -f "$dejavu/DejaVuSans.ttf" ]; then
  "$kvxconv" --size 12 --depth 8 --range 64-90 "$dejavu/DejaVuSans.ttf" "$scratch/dejavu8.fnt" 2>/dev/null || true
fi
cp "$bad"/bmfont_*.fnt "$bad"/bmfont_*.png "$scratch/"
for fnt in "$scratch"/*.fnt; do
  page="$scratch/$(sed -n 's/^page id=0 file="\(.*\)".*/\1/p' "$fnt")"
  [ -f "$page" ] || continue
  cat "$fnt" "$page" >"$out/bmfont_text/$(basename "$fnt")"
  # The same descriptor as XML, and as a font of two pages (the page after
  # the descriptor serves both): seeds of their own for the XML parser and
  # the page loop in the text target.
  python3 - "$fnt" "$page" "$out/bmfont_text/$(basename "$fnt" .fnt)" <<'XML'
import shlex, sys
from xml.sax.saxutils import quoteattr
src, page, dst = sys.argv[1:4]
lines = [shlex.split(raw) for raw in open(src, encoding="utf-8")]
def attrs(words): return " ".join(w.split("=", 1)[0] + "=" + quoteattr(w.split("=", 1)[1]) for w in words if "=" in w)
xml = ['<?xml version="1.0"?>', "<font>"]
for tag in ("info", "common"):
    xml += ["  <%s %s/>" % (tag, attrs(w[1:])) for w in lines if w and w[0] == tag]
xml.append("  <pages>")
xml += ["    <page %s/>" % attrs(w[1:]) for w in lines if w and w[0] == "page"]
xml.append("  </pages>")
chars = [w for w in lines if w and w[0] == "char"]
xml.append('  <chars count="%d">' % len(chars))
xml += ["    <char %s/>" % attrs(w[1:]) for w in chars]
xml += ["  </chars>", "</font>", ""]
png = open(page, "rb").read()
open(dst + ".xml", "wb").write("\n".join(xml).encode() + png)
def word(x):
    if "=" not in x: return x
    k, v = x.split("=", 1)
    return k + '="' + v + '"' if (" " in v or k in ("face", "file")) else x
two = []
for w in lines:
    if not w: continue
    if w[0] == "common": w = [x if not x.startswith("pages=") else "pages=2" for x in w]
    two.append(" ".join(word(x) for x in w))
    if w[0] == "page": two.append('page id=1 file="page_1.png"')
chars_at = [i for i, x in enumerate(two) if x.startswith("char ")]
for i in chars_at[1::2]: two[i] = two[i].replace(" page=0", " page=1")
open(dst + "_2pages.fnt", "wb").write(("\n".join(two) + "\n").encode() + png)
XML
  python3 - "$fnt" "$page" "$out/bmfont_bin/$(basename "$fnt")" <<'EOF'
# The text descriptor as a binary one (version 3), its page after it.
import shlex, struct, sys
src, page, dst = sys.argv[1:4]
lines = {}
for raw in open(src, encoding="utf-8"):
    words = shlex.split(raw)
    if words:
        lines.setdefault(words[0], []).append(dict(w.split("=", 1) for w in words[1:] if "=" in w))
def num(d, key): return int(d.get(key, "0").split(",")[0])
info, common = lines["info"][0], lines["common"][0]
face = info.get("face", "").encode() + b"\0"
blocks = [(1, struct.pack("<hBBHBBBBBBBB", num(info, "size"), 2 * num(info, "unicode"), 0, 100, 1, 0, 0, 0, 0, 1, 1, 0) + face),
          (2, struct.pack("<HHHHHBBBBB", num(common, "lineHeight"), num(common, "base"), num(common, "scaleW"),
                          num(common, "scaleH"), 1, 0, 0, 0, 0, 0)),
          (3, b"".join(p["file"].encode() + b"\0" for p in lines["page"])),
          (4, b"".join(struct.pack("<IHHHHhhhBB", *(num(c, k) for k in ("id", "x", "y", "width", "height", "xoffset",
                                                                        "yoffset", "xadvance", "page", "chnl")))
                       for c in lines.get("char", [])))]
with open(dst, "wb") as out:
    out.write(b"BMF\3" + b"".join(struct.pack("<BI", t, len(b)) + b for t, b in blocks) + open(page, "rb").read())
EOF
done

# Scalable fonts cut to five glyphs by FontForge (its module in Debian's
# own Python), without their kerning and long names: TrueType with its
# hinting programs, OpenType CFF, Type 1; and naples as the converter
# writes it in TrueType.
if /usr/bin/python3 -c "import fontforge" 2>/dev/null; then
  for src in "$dejavu/DejaVuSansMono.ttf" "$dejavu/DejaVuSans.ttf" "$dejavu/DejaVuSerif-Bold.ttf" \
      /usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf /usr/share/fonts/opentype/urw-base35/C059-Italic.otf \
      /usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1; do
    [ -f "$src" ] || continue
    name=$(basename "$src")
    case "$name" in *.t1) name=${name%.t1}.pfb ;; esac
    /usr/bin/python3 - "$src" "$out/freetype/$name" >/dev/null 2>&1 <<'EOF' || true
import fontforge, sys
font = fontforge.open(sys.argv[1])
for lookup in font.gsub_lookups + font.gpos_lookups:
    font.removeLookup(lookup)
font.copyright = ""
font.sfnt_names = tuple(n for n in font.sfnt_names if n[0] == "English (US)" and n[1] in ("Family", "SubFamily", "Fullname"))
font.selection.none()
for ch in " Ag.\u00e9":
    font.selection.select(("more", "unicode"), ord(ch))
font.selection.invert()
font.clear()
font.generate(sys.argv[2], flags=("short-post",))
EOF
  done
  "$kvxconv" --range 65-70 "$share/naples.kvx" "$out/freetype/naples.ttf" 2>/dev/null || true
fi

# OpenType bitmaps (Debian's Terminus OTB is large): fonttosfnt's, through
# kvxconv, of a few glyphs of naples and of Terminus.
if command -v fonttosfnt >/dev/null; then
  "$kvxconv" --range 65-70 "$share/naples.kvx" "$out/otb/naples.otb" 2>/dev/null || true
  [ -f "$misc/ter-u16n_unicode.pcf.gz" ] &&
    { "$kvxconv" --range 48-57 "$misc/ter-u16n_unicode.pcf.gz" "$out/otb/ter-u16n-digits.otb" 2>/dev/null || true; }
fi

for f in "$bad"/*; do
  case "$f" in
    *.gz) cp "$f" "$out/gzip/" ;;
    *.bdf) cp "$f" "$out/bdf/" ;;
    *.psf) cp "$f" "$out/psf/" ;;
    *.yaff) cp "$f" "$out/yaff/" ;;
    *.png) cp "$f" "$out/png/" ;;
    *.rom) cp "$f" "$out/rom/" ;;
    *.ttf | *.otf) cp "$f" "$out/freetype/" ;;
  esac
done
