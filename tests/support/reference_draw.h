// The glyph drawing rule written plainly, pixel by pixel, for tests that
// hold the font core's fast drawing loops against it: the same frame must
// come out of both for every shape, depth, setting and place.
#pragma once
#include <cstdint>

#include "KVX_USE.h"

// Glyph c of `f` with its box's top-left pixel at (x, y) into the 64000-byte
// frame at `target`, as Putch draws it: the index (y + row) * 320 + x + col,
// pixels outside the frame skipped, a code without a glyph or a depth other
// than 1 and 8 drawing nothing.
void kvx_reference_putch(const KVX_Font& f, uint8_t* target, bool transparent, int64_t x, int64_t y, int c,
                         uint16_t color);
