// The drawing layer: the video mode switch, the pointers to the screen, the
// ROM character set and the double buffer, and the pixel, line, rectangle
// and bar primitives on the 320x200 frame (pixel (x, y) at y*320 + x).
// Routines without a suffix draw on the screen and clip lines, rectangles
// and bars to the frame; the _D routines draw on the double buffer.
//
// The unclipped routines (pixels and the _D family) skip any pixel outside
// the frame, and do nothing before INIT_DOUBLE_BUFFER (readers give 0).
// HLINE includes x2; VLINE stops one row before y2. A range whose first end
// lies beyond its second draws nothing. Only the low byte of a colour counts.
#pragma once
#include <cstdint>

extern uint8_t* const VIDEO_BUFFER;      // the screen, 64000 bytes
extern uint16_t* const VIDEO_BUFFER_W;   // the same screen as 32000 words
extern const uint8_t* const ROM_FONT;    // the ROM 8x8 set, codes 0-127
extern uint8_t* DOUBLE_BUFFER;           // 64001 bytes once made, else null

void SETMODE(uint8_t mode);

void PLOT_PIXEL_FAST(int16_t x, int16_t y, uint8_t color);
void PLOT_PIXEL_FAST_D(int16_t x, int16_t y, uint8_t color);
uint8_t GET_PIXEL(int16_t x, int16_t y);
uint8_t GET_PIXEL_D(int16_t x, int16_t y);

void HLINE(int16_t x1, int16_t y, int16_t x2, int16_t color);
void HLINE_D(int16_t x1, int16_t y, int16_t x2, int16_t color);
void VLINE(int16_t x, int16_t y1, int16_t y2, int16_t color);
void VLINE_D(int16_t x, int16_t y1, int16_t y2, int16_t color);
void RECTANGLE(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color);
void RECTANGLE_D(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color);
void BAR(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color);
void BAR_D(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color);

// Allocates and clears the 64001-byte double buffer (once: a later call only
// clears it); on a failed allocation DOUBLE_BUFFER stays null and the _D
// routines and SHOW_DOUBLE_BUFFER do nothing.
void INIT_DOUBLE_BUFFER();
// Copies the double buffer's 64000-byte frame to the screen in one move.
void SHOW_DOUBLE_BUFFER();
