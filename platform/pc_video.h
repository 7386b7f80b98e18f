// The VGA's two screens and the BIOS mode set (interrupt 10h, function 00h).
// Owns the 64000-byte mode-13h frame buffer at A000h:0000h, the 80x25 text
// screen of mode 03h and the current mode, and waits for the display's next
// frame. Knows nothing of drawing.
#pragma once
#include <cstdint>

inline constexpr int pc_screen_w = 320;
inline constexpr int pc_screen_h = 200;
inline constexpr int pc_frame_bytes = pc_screen_w * pc_screen_h;  // 64000
inline constexpr int pc_text_cols = 80;
inline constexpr int pc_text_rows = 25;

// Mode 13h frame: pixel (x, y) is byte y*320 + x, a palette index.
// Zero-initialised at load time, so usable before any constructor runs.
extern uint8_t pc_vga_memory[pc_frame_bytes];

// One cell of the text screen: the character and its attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct pc_text_cell {
    uint8_t ch;
    uint8_t attr;
};
// Mode 03h screen, row-major: cell (col, row), both 0-based, is [row][col].
extern pc_text_cell pc_text_screen[pc_text_rows][pc_text_cols];

// The text cursor of mode 03h (the CRT controller's cursor location),
// 0-based; the console moves it, hosts draw it.
struct pc_text_cursor {
    int col = 0;
    int row = 0;
};
pc_text_cursor* pc_video_cursor();

// The BIOS mode set. 13h: all 64000 frame bytes become 0. 03h: every cell a
// space in attribute 07h and the cursor at the top left (and so the
// console's attribute back to 07h). Both: DAC registers 0-255 reloaded from
// the default table and the pixel mask reset to FFh. Other modes are taken
// as 03h.
void bios_set_video_mode(uint8_t mode);

// The mode last set: 0x13 or 0x03 (0x03 at start, as after DOS boots).
uint8_t pc_video_mode();
// How many times mode 03h has been set: the console takes its attribute
// back to 07h after each.
uint32_t pc_video_text_mode_sets();

// Waits for the display's next frame, as a wait for the vertical retrace
// does: an effect that steps a frame at a time (a fade pass, a flame frame)
// calls it after each step. The host shows the step and paces it (a window
// to its display; headless: no wait).
void pc_video_wait_frame();
