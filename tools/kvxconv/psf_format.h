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
// The Unicode table, when there is one (PSF1 mode bit 1: 16-bit values,
// FFFEh before a sequence, FFFFh after each glyph's entry; PSF2 flag bit 0:
// UTF-8, FEh and FFh), gives each glyph its characters, and each code of
// the code page takes the glyph of its character; a glyph at a control
// character's place keeps that place when its characters have no code of
// their own. Without a table (or with --codepage none) glyph n is code n.
// Writing: one glyph per code that has one, with a table of their
// characters; when some code has no character in the code page (codes
// past 255), glyph n is code n for every code and no table is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_format.h"

bool conv_psf_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);
bool conv_psf_write(const conv_font& font, conv_options* options, std::vector<uint8_t>* out, std::string* error);

// Its row in the format table (conv_registry.h).
extern const conv_format conv_psf_format;
