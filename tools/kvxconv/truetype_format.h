// TrueType out: a pixel font as outlines, each ink pixel a square of the
// em (64 font units a pixel, the em the cell's height), overlaps removed,
// so the font renders crisp at the cell's height in pixels and at its
// multiples. Ascent and descent are the rows above and below the baseline
// (--descent, the source's own, else found from the digits and capitals);
// each glyph advances as Putstr lays it out; codes map to the characters of
// the code page (--codepage, CP437 by default), codes without a character
// become unencoded glyphs, codes without a glyph are left out.
//
// The outlines are built by FontForge's Python module (Debian's
// python3-fontforge): kvxconv writes the font's description into a
// private temporary folder and runs its own script under Debian's Python
// (/usr/bin/python3, else the python3 on the PATH) as a child process with
// the file names as arguments, never through a shell; the TrueType file it
// makes is read back and written to the output like any other.
#pragma once
#include <string>

#include "conv_format.h"

bool conv_truetype_write(const conv_font& font, conv_options* options, const std::string& path, std::string* error);

// Its row in the format table (conv_registry.h).
extern const conv_format conv_ttf_format;
