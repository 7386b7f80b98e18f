// BDF 2.1 (Adobe's Glyph Bitmap Distribution Format, the X Window System's
// source form for bitmap fonts), read and written for 1-bit fonts.
//
// The format, as used here: plain text, one keyword a line.
//   STARTFONT 2.1
//   FONT <XLFD name>                 -foundry-family-weight-slant-setwidth-style-
//                                    pixels-points-resx-resy-spacing-avgwidth-registry-encoding
//   SIZE <points> <xres> <yres>
//   FONTBOUNDINGBOX <w> <h> <xoff> <yoff>
//   STARTPROPERTIES <n> ... ENDPROPERTIES   name value pairs, strings in quotes;
//                                    the X tools want PIXEL_SIZE, FONT_ASCENT,
//                                    FONT_DESCENT, AVERAGE_WIDTH (tenths of a pixel),
//                                    CHARSET_REGISTRY, CHARSET_ENCODING, SPACING
//                                    ("C" cell, "M" monospaced, "P" proportional)
//   CHARS <n>
//   then per glyph:
//   STARTCHAR <name>
//   ENCODING <code>                  -1 <alternative> for a glyph outside the standard encoding
//   SWIDTH <w> 0                     the advance in 1/1000 of the point size
//   DWIDTH <w> 0                     the advance in pixels
//   BBX <w> <h> <xoff> <yoff>        the raster and its place: xoff columns right
//                                    of the pen, its bottom yoff rows above the baseline
//   BITMAP
//   <h lines of hex, (w + 7) / 8 bytes each, most significant bit leftmost>
//   ENDCHAR
//   ENDFONT
// Reading: CHARSET_REGISTRY and CHARSET_ENCODING (else the FONT name's
// last two fields) decide how glyphs find their codes (conv_codepage.h):
// under ISO10646 each ENCODING is a character, taken when the code page
// holds it; under a code page iconv knows, the codes are that page's; else
// the encodings are the codes (0-32766). ENCODING -1 N stands for code N.
// Glyphs the code page or --range turn away are skipped unread. The rest
// are placed in one cell (the bounding box of their rasters and pen
// positions), their DWIDTH advances kept through the spacing option that
// gives them (option 4 when no other does); a glyph without DWIDTH takes
// the font's DWIDTH, else the cell width. FONT_ASCENT and FONT_DESCENT go
// on to the writers. Writing: every code that has a glyph, as the whole
// cell (BBX width height 0 -descent) with the advance Putstr would use as
// its DWIDTH; codes as their characters under ISO10646-1 (or as codes
// under the registry --charset names), a code with no character there as
// ENCODING -1 and the code. The properties KVX_SPACING, KVX_VERSION,
// KVX_CODEPAGE and KVX_CHARACTER_NUM carry what else a .kvx font holds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_format.h"

bool conv_bdf_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);
bool conv_bdf_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error);

// Its row in the format table (conv_registry.h).
extern const conv_format conv_bdf_format;
