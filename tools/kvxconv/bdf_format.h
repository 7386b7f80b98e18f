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
// Reading keeps encodings 0-255 (an alternative encoding in that range
// stands for -1), places them in one cell (the bounding box of their
// rasters and pen positions) and keeps their DWIDTH advances through the
// spacing option that gives them (option 4 when no other does); a glyph
// without DWIDTH takes the font's DWIDTH, else the cell width. Writing
// gives every glyph the whole cell (BBX width height 0 -descent) and the
// advance Putstr would use as its DWIDTH.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_font.h"

bool conv_bdf_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);
bool conv_bdf_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error);
