// The mouse driver (interrupt 33h): function 03h, the button word, and
// function 0Bh, the motion counters. One count is one pixel of the 320x200
// picture. The driver is always present.
#pragma once
#include <cstdint>

inline constexpr uint16_t pc_mouse_left = 1, pc_mouse_right = 2, pc_mouse_middle = 4;

// Function 03h: bit 0 left, bit 1 right, bit 2 middle.
uint16_t mouse_get_button_status();
// Function 0Bh: signed counts since the previous call, positive right and
// down; the call zeroes them.
void mouse_read_motion_counters(int16_t* horizontal, int16_t* vertical);
