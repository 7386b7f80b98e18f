// yaff, the readable text format of bitmap fonts (monobit's), read through
// the project's yaff reader (tools/fontc/yaff_reader.h) and written here,
// for 1-bit fonts; a good form for fonts kept under version control.
//
// The format, as used here:
//   # comment                        at the start of a line
//   key: value                       font properties, before the first glyph
//   0x41:                            a glyph label (a code; several labels may
//                                    name one glyph), at the start of a line
//       ..@@..                       the glyph's rows, indented: '.' paper, '@' ink
//       ..@@..                       ("-" alone: a glyph of no pixels)
//       right-bearing: 1             glyph properties, indented after the rows
// Metrics: a glyph's advance is left-bearing + its width + right-bearing;
// shift-up is how far the bottom row lies above the baseline (negative:
// below). Each may be a font property (the default) or a glyph property.
// Older files say offset: X Y (left-bearing, shift-up) and tracking (right-
// bearing), which are read too.
// This toolkit's own properties, which its font compiler reads as well:
//   kvx-spacing: 0-4                 the spacing option
//   kvx-version: N                   the version byte
//   kvx-advance: N                   a glyph's advance under option 4
// Reading: with kvx-spacing the font is built the way the font compiler
// builds it (option 4 takes kvx-advance, ink width + 1 where one is
// missing); without it the glyphs are placed in one cell by their metrics
// and the spacing option that gives their advances is chosen. Writing:
// every code 0..count-1 as a full cell, the standard metrics that give the
// advances Putstr uses, and the kvx- properties.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_font.h"

bool YAFF_READ(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);
bool YAFF_WRITE(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error);
