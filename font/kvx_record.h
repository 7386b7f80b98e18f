// The font record's rules in one place: the size of each of its three
// blocks, whether a record is inside the format and whole, equality of two
// records, freeing a record's blocks, and one pixel read or written by the
// packing of the glyph block. Only the drawing loops keep their own packing
// arithmetic (font/kvx_draw.cpp), for speed.
#pragma once
#include <cstdint>
#include <cstdio>

#include "KVX_USE.h"

// Largest glyph block the format holds (its size is a signed 16-bit count).
inline constexpr int64_t kvx_max_block = 32767;

// The size rule: floor(height * width * bits_per_pixel * character_num / 8)
// + 1 bytes, exact for every header (no 32-bit wrap).
constexpr int64_t kvx_glyph_block_bytes(const KVX_Font_Header& h) {
    return int64_t{h.height} * h.width * h.bits_per_pixel * h.character_num / 8 + 1;
}
// Whether a header is inside the format: character_num >= 0 and a block of
// at most 32767 bytes.
constexpr bool kvx_header_storable(const KVX_Font_Header& h) {
    return h.character_num >= 0 && kvx_glyph_block_bytes(h) <= kvx_max_block;
}
// The advance table: character_num bytes with option 4, else none.
constexpr int64_t kvx_kern_block_bytes(const KVX_Font& f) {
    return f.k.kern == Font_Defined_Space && f.h.character_num > 0 ? f.h.character_num : 0;
}
// The palette: 3 bytes an entry.
constexpr int64_t kvx_palette_block_bytes(const KVX_Font_Trailer& t) { return 3 * int64_t{t.color_num}; }

// Inside the format, with every block its header asks for: the glyph
// block, the advance table when it has bytes, the palette when it has
// entries.
bool kvx_record_whole(const KVX_Font& f);
// Same header, spacing option, palette range and block contents. Two
// records without a glyph block are equal when their fields are; a record
// that is not whole is equal to no record that has one.
bool kvx_record_equal(const KVX_Font& a, const KVX_Font& b);
// The record's bytes as a .kvx file holds them (KVX_USE.h), written to
// `f`; false when the record is not whole or a write fails. Lettra::Save
// writes through it; so does a program that opens the file itself.
bool kvx_record_write(std::FILE* f, const KVX_Font& font);
// Frees the three blocks (each null or from farmalloc) and nulls the
// pointers; the other fields stay.
void kvx_record_free(KVX_Font* f);

// Pixel (col, row) of glyph `code`: 0 or 1 in a 1-bit font, the palette
// index in an 8-bit one. 0 when the record has no glyph block, the place
// lies outside the font, or the depth is neither.
uint8_t kvx_pixel_get(const KVX_Font& f, int code, int col, int row);
// Sets that pixel (a 1-bit font takes value != 0 as ink); nothing happens
// where kvx_pixel_get would give 0 for want of a pixel.
void kvx_pixel_set(KVX_Font* f, int code, int col, int row, uint8_t value);
