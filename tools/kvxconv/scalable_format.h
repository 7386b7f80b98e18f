// Scalable fonts in (TrueType, OpenType, Type 1: what FreeType reads),
// rendered at --size PX pixels per em. Codes 0-255 are the characters of
// the code page (--codepage, CP437 by default); a code the font has no
// glyph for stays blank, and codes --range and --glyphs leave out are not
// rendered, so they take no part in the cell.
//
// 1 bit (the default): FreeType's monochrome rendering with its
// monochrome hinting. --depth 8: its anti-aliased rendering, each grey
// level g (0-255) mapped onto a ramp of --levels N palette entries (default
// 8) from --ramp FIRST on (default 16): level round(g * N / 255), 0 being
// the clear pixel (--clear, default 0) and L >= 1 the entry FIRST + L - 1.
// The font carries the ramp as its palette: entry L's colour runs evenly
// from the background (--paper) to the ink (--ink), the last entry the ink.
// Where the font has bitmaps of its own at the size (1, 2, 4 or 8 bits a
// pixel), FreeType hands those over instead: their levels are scaled to
// 0-255 (at 1 bit, ink from 128 up). An outline more than 1024 pixels a
// side is rendered only where it can fall into the cell.
//
// The cell: the size's ascender above the baseline and descender below it
// (FreeType's scaled metrics, whole pixels), as wide as the largest
// advance, grown on every side to hold every kept glyph's ink whole (an
// italic's overhang, a box-drawing glyph past the descender): the baseline
// moves down by the rows added above, and the pen stands as many columns
// into the cell as the ink reaches left of it; a note names the glyphs it
// grew for. A glyph larger than 255 pixels, or a cell past 255, is refused.
// With --clip the cell is the size's own, the pen at its left edge, and
// the ink outside it is cut, the glyphs cut named in one note.
// The advances are kept: option 1 when every glyph advances the cell's
// width, otherwise the spacing option that gives them, or 4. The baseline
// goes on to the formats that hold one (the descent of BDF, yaff, BMFont,
// TrueType).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_format.h"

bool conv_scalable_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);

// Its row in the format table (conv_registry.h).
extern const conv_format conv_scalable_format;
