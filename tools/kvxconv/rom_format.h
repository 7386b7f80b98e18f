// Raw character-ROM dumps, read only: the bytes of an 8-pixel-wide
// character generator as a PC's video BIOS holds them (or a DOS .fnt /
// .f16 file), 256 glyphs one after the other, one byte a row, the most
// significant bit leftmost, nothing else.
//   byte c * height + row   row `row` of glyph c
// The height is the file size / 256 (8, 14, 16 ... rows); a file whose
// size is no multiple of 256, or gives a height outside 1-255, is refused.
// Example: the 8x16 VGA set is 4096 bytes. The font takes spacing option 1.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "conv_format.h"

bool conv_rom_read(const std::vector<uint8_t>& bytes, conv_options* options, conv_font* out, std::string* error);

// Its row in the format table (conv_registry.h).
extern const conv_format conv_rom_format;
