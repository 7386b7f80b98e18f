// The BIOS's 8x8 character set for codes 0-127 (at F000h:FA6Eh on the PC):
// 128 glyphs x 8 bytes, one byte per row from the top, bit 80h the leftmost
// pixel. Codes 128-255 are not there. This machine's own drawing.
#pragma once
#include <cstdint>

inline constexpr int pc_rom_font_glyphs = 128;
inline constexpr int pc_rom_font_bytes = pc_rom_font_glyphs * 8;  // 1024

// Constant-initialised, and so is every pointer to it: readable by
// constructors that run before main, whatever the order of their files.
struct pc_rom_font_table {
    uint8_t bytes[pc_rom_font_bytes];
};
extern const pc_rom_font_table pc_rom_font_packed;
inline constexpr const uint8_t* pc_rom_font = pc_rom_font_packed.bytes;
