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

// Scan codes of the extended keys (the code after the 0).
namespace pc_scan {
inline constexpr uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40,
                         F7 = 0x41, F8 = 0x42, F9 = 0x43, F10 = 0x44, F11 = 0x85, F12 = 0x86;
inline constexpr uint8_t HOME = 0x47, UP = 0x48, PGUP = 0x49, LEFT = 0x4B, CENTER = 0x4C,
                         RIGHT = 0x4D, END = 0x4F, DOWN = 0x50, PGDN = 0x51, INS = 0x52,
                         DEL = 0x53;
}  // namespace pc_scan
