// PC Screen Font, the Linux console's font format: PSF2 read and written,
// PSF1 read. Every glyph fills one fixed cell and the console steps by the
// cell width, so a font read from PSF takes spacing option 1 (Mono_Script)
// and a font written to PSF loses any other spacing (said on stderr).
//
// PSF1, little-endian:
//   0   2   magic 36h 04h
//   2   1   mode: bit 0 = 512 glyphs (else 256), bit 1 = a Unicode table follows,
//           bit 2 = the table has sequences
//   3   1   charsize: bytes a glyph = its height; glyphs are 8 pixels wide
//   4   ... the glyphs, one byte a row, most significant bit leftmost
// PSF2, little-endian 32-bit fields:
//   0   4   magic 72h B5h 4Ah 86h
//   4   4   version, 0
//   8   4   headersize: offset of the glyphs (32)
//   12  4   flags: bit 0 = a Unicode table follows the glyphs
//   16  4   length: number of glyphs
//   20  4   charsize: bytes a glyph = height * ((width + 7) / 8)
//   24  4   height
//   28  4   width
//   headersize  length * charsize   the glyphs, rows padded to whole bytes,
//           most significant bit leftmost
// Worked example: an 8x16 font of 256 glyphs is 32 + 256 * 16 = 4128 bytes.
// The Unicode table (if any) is not read: glyph n becomes code n. Writing
// gives flags 0 and no table, one glyph per code, as many as the font has.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_font.h"

bool conv_psf_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);
bool conv_psf_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error);
