// The Unicode table of a PC Screen Font (the Linux console's font format,
// psf_format.h), read on its own: the code pages take a console font's
// table as a code page (--codepage FILE), and the PSF reader fills its
// codes from it. Nothing else of the font is read here.
//
// The table follows the glyphs. PSF1 (magic 36h 04h; mode bit 0: 512
// glyphs, else 256; bit 1: a table follows; charsize at byte 3, glyphs from
// byte 4): 16-bit little-endian values, FFFEh before each sequence, FFFFh
// after each glyph's entry. PSF2 (magic 72h B5h 4Ah 86h; 32-bit
// little-endian headersize at 8, flags at 12 with bit 0 a table, length at
// 16, charsize at 20): UTF-8, FEh before each sequence, FFh after each
// glyph's entry. Sequences (characters drawn by a run of several) cannot
// stand for one code and are skipped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Whether the bytes start as a PSF1 or PSF2 font does.
bool conv_psf_magic(const std::vector<uint8_t>& bytes);

// The Unicode table of a PSF font: per glyph its characters (sequences
// left out). False with `error` set when the font has none or it is damaged.
bool conv_psf_table(const std::vector<uint8_t>& bytes, std::vector<std::vector<uint32_t>>* chars, std::string* error);

// The table of `count` glyphs that starts at byte `at` (`psf1`: of a PSF1
// font, else PSF2), as conv_psf_table gives it; for a reader that has found
// where it starts.
bool conv_psf_table_at(const std::vector<uint8_t>& bytes, size_t at, bool psf1, uint64_t count,
                       std::vector<std::vector<uint32_t>>* chars, std::string* error);
