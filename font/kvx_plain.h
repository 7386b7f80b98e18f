// The plain drawing rule (kvx_plain.cpp): one glyph, a glyph's ink width and
// a string, walked pixel by pixel with a running byte position and bit
// mask, one store a pixel, nothing kept between calls. Lettra's drawing
// members take it while kvx_drawing_use(kvx_drawing::plain) is in force;
// the tests hold the fast loops and the caches against it.
#pragma once
#include <cstdint>

#include "KVX_USE.h"

// Glyph c of `f` with its box's top-left pixel at (x, y) into the
// 64000-byte frame at `target` (320 bytes a row): the index (y + row) * 320
// + x + col, pixels outside the frame skipped; a code without a glyph, a
// depth other than 1 and 8, a font without a block or a null target: nothing.
void kvx_plain_putch(const KVX_Font& f, uint8_t* target, bool transparent, int64_t x, int64_t y, int c,
                     uint16_t color);
// get_width by the same walk: one past the rightmost column holding ink,
// width / 2 + 1 for a blank glyph, a code without a glyph or a depth not drawn.
int kvx_plain_width(const KVX_Font& f, int c);
// Putstr by the same walk: each byte of str up to its zero a glyph on row
// y, the pen moved after it by the spacing option (a code without a glyph
// advances like a blank glyph under options 0-3, by 0 under option 4).
void kvx_plain_putstr(const KVX_Font& f, uint8_t* target, bool transparent, int64_t x, int64_t y,
                      const uint8_t* str, uint16_t color);
