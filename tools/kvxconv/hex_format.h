// GNU Unifont's .hex files, read only: one glyph a line,
//   CODE:BITMAP
// CODE the character in 4 to 6 hex digits, BITMAP the glyph's 16 rows in
// hex, top row first, most significant bit leftmost. The width follows
// from the length: 32 digits are 8 pixels wide, 64 are 16, 96 are 24 and
// 128 are 32 (width = digits / 4). Blank lines and lines starting with #
// are skipped. Example: "0041:0000000018242442427E424242420000" is an 8x16 A.
// The glyphs are characters, so a code page's codes take the glyphs of
// their characters (--codepage, else CP437); each glyph advances by its
// own width, and the baseline lies 2 rows above the bottom, as in Unifont's
// BDF form. Safe on untrusted text: a line that breaks the rule is refused
// with its line number; nothing is held for glyphs the code page does not use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_font.h"
#include "conv_format.h"

// Whether the text starts like a .hex file (its first line that is not a
// comment is CODE:BITMAP).
extern const conv_format conv_hex_format;
bool conv_hex_magic(const std::vector<uint8_t>& bytes);
bool conv_hex_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);
