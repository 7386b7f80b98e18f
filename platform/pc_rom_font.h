// The BIOS's 8x8 character set for codes 0-127 (at F000h:FA6Eh on the PC):
// 128 glyphs x 8 bytes, one byte per row from the top, bit 80h the leftmost
// pixel. Codes 128-255 are not there. This machine's own drawing.
#pragma once
#include <cstdint>

inline constexpr int PC_ROM_FONT_GLYPHS = 128;
inline constexpr int PC_ROM_FONT_BYTES = PC_ROM_FONT_GLYPHS * 8;  // 1024

// Constant-initialised, and so is every pointer to it: readable by
// constructors that run before main, whatever the order of their files.
struct pc_rom_font_table {
    uint8_t bytes[PC_ROM_FONT_BYTES];
};
extern const pc_rom_font_table PC_ROM_FONT_TABLE;
inline constexpr const uint8_t* PC_ROM_FONT = PC_ROM_FONT_TABLE.bytes;
