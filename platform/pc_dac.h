// The 256 six-bit DAC registers behind ports 3C6h-3C9h, reached through
// outportb/inportb as on the PC. Knows nothing of fades or files.
//
//   3C8h write  write index; the next three writes to 3C9h are red, green,
//               blue of that register, then the index moves on (255 -> 0)
//   3C7h write  read index; the next three reads of 3C9h give red, green,
//               blue, then the index moves on
//   3C9h        data; a write keeps only the low 6 bits
//   3C6h        pixel mask, ANDed with every pixel before the look-up
#pragma once
#include <cstdint>

inline constexpr uint16_t pc_dac_port_mask = 0x3C6;
inline constexpr uint16_t pc_dac_port_read_index = 0x3C7;
inline constexpr uint16_t pc_dac_port_write_index = 0x3C8;
inline constexpr uint16_t pc_dac_port_data = 0x3C9;

// Port output and input (Borland's names). Ports other than the DAC's are
// accepted and ignored; reading them gives FFh, as an empty bus does.
void outportb(uint16_t port, uint8_t value);
uint8_t inportb(uint16_t port);

// A register's 6-bit level (0-63) on an 8-bit scale, rounded: 0, 21, 42 and
// 63 become 0, 85, 170 and 255, and a shift right by 2 gives the level back.
// And the other way, an 8-bit level to the nearest register level. Every
// picture, sheet and font format of the toolkit converts with these two.
constexpr uint8_t pc_dac_level_8(uint8_t v) { return static_cast<uint8_t>(((v & 63) * 255 + 31) / 63); }
constexpr uint8_t pc_dac_level_6(int v8) { return static_cast<uint8_t>((v8 * 63 + 127) / 255); }

// One register: red, green, blue, each 0-63.
struct pc_dac_entry {
    uint8_t red, green, blue;
};
// The BIOS default table (index, red, green, blue), as every mode set loads it.
pc_dac_entry pc_dac_default(int index);
