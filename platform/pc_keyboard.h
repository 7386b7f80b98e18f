// The keyboard as the console library sees it: one queue of codes.
// A key without a character (function and cursor keys) is two codes, 0 and
// its scan code, each delivered by its own getch.
#pragma once
#include <cstdint>

// Waits for one code and returns it (0-255). Never sees the line buffer of
// standard input.
int getch();
// Non-zero when a code waits; takes nothing.
int kbhit();
// Takes the first waiting key that is one of the ordinary codes in `codes`
// and leaves every other key queued in its order (an extended key's two
// codes count as one key, so its scan code is never taken for a character).
// Returns the code, or -1 when none of them waits. Waits for nothing.
int pc_key_take_first_of(const char* codes);

// Scan codes of the extended keys (the code after the 0).
namespace pc_scan {
inline constexpr uint8_t f1 = 0x3B, f2 = 0x3C, f3 = 0x3D, f4 = 0x3E, f5 = 0x3F, f6 = 0x40,
                         f7 = 0x41, f8 = 0x42, f9 = 0x43, f10 = 0x44, f11 = 0x85, f12 = 0x86;
inline constexpr uint8_t home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B, center = 0x4C,
                         right = 0x4D, end = 0x4F, down = 0x50, pgdn = 0x51, ins = 0x52,
                         del = 0x53;
}  // namespace pc_scan
