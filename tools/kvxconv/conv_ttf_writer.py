# kvxconv's TrueType writer, run by kvxconv under the Python that has
# FontForge's module:  python3 -I -c SCRIPT DESCRIPTION OUTPUT.ttf
# DESCRIPTION is the font as kvxconv lays it out, one item a line:
#   name NAME                    (the rest of the line)
#   cell WIDTH HEIGHT ASCENT DESCENT UNIT
#   glyph CODE UNICODE ADVANCE X,Y X,Y ...   (UNICODE -1: unencoded; X,Y the
#                                            ink pixels, Y rows down from the top)
# Each ink pixel becomes a square of UNIT font units, the em is HEIGHT
# squares, the baseline ASCENT rows down; overlaps are removed, so the
# outline of a glyph is the outline of its pixels. Exit status 0 done, 3
# without FontForge's module, 1 anything else (said on stderr).
import sys

try:
    import fontforge
except ImportError:
    sys.stderr.write("no fontforge module\n")
    sys.exit(3)


def main(description, output):
    name = "kvx"
    cell = None
    glyphs = []
    with open(description, encoding="utf-8") as f:
        for line in f:
            word, _, rest = line.rstrip("\n").partition(" ")
            if word == "name":
                name = rest
            elif word == "cell":
                cell = [int(v) for v in rest.split()]
            elif word == "glyph":
                items = rest.split()
                ink = [tuple(int(v) for v in item.split(",")) for item in items[3:]]
                glyphs.append((int(items[0]), int(items[1]), int(items[2]), ink))
    width, height, ascent, descent, unit = cell
    font = fontforge.font()
    font.encoding = "UnicodeFull"
    font.em = height * unit
    font.ascent = ascent * unit
    font.descent = descent * unit
    ps_name = "".join(c for c in name if c.isalnum() or c in "-_") or "kvx"
    font.fontname = ps_name
    font.familyname = name
    font.fullname = name
    for attr, value in (("os2_winascent", ascent * unit), ("os2_windescent", descent * unit),
                        ("os2_typoascent", ascent * unit), ("os2_typodescent", -descent * unit),
                        ("hhea_ascent", ascent * unit), ("hhea_descent", -descent * unit),
                        ("os2_typolinegap", 0), ("hhea_linegap", 0)):
        if attr.endswith("ascent") or attr.endswith("descent"):
            setattr(font, attr + "_add", False)
        setattr(font, attr, value)
    for code, unicode, advance, ink in glyphs:
        glyph = font.createChar(unicode, "uni%04X" % unicode if unicode >= 0 else "code%d" % code)
        pen = glyph.glyphPen()
        for x, y in ink:
            x0, y0 = x * unit, (ascent - y - 1) * unit
            # Clockwise, as TrueType draws filled outlines.
            pen.moveTo((x0, y0))
            pen.lineTo((x0, y0 + unit))
            pen.lineTo((x0 + unit, y0 + unit))
            pen.lineTo((x0 + unit, y0))
            pen.closePath()
        pen = None
        glyph.removeOverlap()
        glyph.correctDirection()
        glyph.width = advance * unit
    font.generate(output)


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2])
    except Exception as e:  # said to kvxconv, which reports it
        sys.stderr.write("%s\n" % e)
        sys.exit(1)
