// The mouse driver (interrupt 33h): function 03h, the button word, and
// function 0Bh, the motion counters. One count is one pixel of the 320x200
// picture. The driver is always present.
#pragma once
#include <cstdint>

inline constexpr uint16_t PC_MOUSE_LEFT = 1, PC_MOUSE_RIGHT = 2, PC_MOUSE_MIDDLE = 4;

// Function 03h: bit 0 left, bit 1 right, bit 2 middle.
uint16_t mouse_get_button_status();
// Function 0Bh: signed counts since the previous call, positive right and
// down; the call zeroes them.
void mouse_read_motion_counters(int16_t* horizontal, int16_t* vertical);

// For hosts: input into the driver.
void pc_mouse_add_motion(int dx, int dy);  // saturates at the 16-bit range
void pc_mouse_set_buttons(uint16_t buttons);
// For hosts: whether the program has read the motion counters since motion
// was added, and the button word since it last changed.
bool pc_mouse_motion_pending();
bool pc_mouse_buttons_seen();
uint16_t pc_mouse_buttons();
// For hosts: whether the program has called function 03h or 0Bh since the
// start (or the last reset); a window grabs the pointer only for such a one.
bool pc_mouse_in_use();
void pc_mouse_reset();
