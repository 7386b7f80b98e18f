// The two software cursors: the 9x11 arrow, drawn over the screen with the
// 99 pixels under it saved in BACK_BUF, and the rectangle cursor, a
// one-pixel outline in colour 15 around a box of C_WIDTH x C_HEIGHT with the
// pixels under the outline saved in R_BACK_BUF. Both share OMX, OMY: the
// position the next put-back restores (-1 in either: nothing to put back,
// so a cursor standing at x = -1 or y = -1 is never taken off; the editor's
// pointer stays in 0-320, 0-200). Only pixels inside the frame are read,
// drawn or put back.
#pragma once
#include <cstdint>

extern uint8_t CURSOR[99];   // 255 outline, 15 fill, 0 transparent; byte i*9 + j
extern uint8_t CURSOR2[99];  // the same with outline 31
extern uint8_t BACK_BUF[99];
extern int16_t OMX, OMY;
extern int16_t C_WIDTH, C_HEIGHT;
extern uint8_t* R_BACK_BUF;

void PUT_CURSOR_BUF(int16_t mx, int16_t my);
void PUT_CURSOR_BBUF(int16_t mx, int16_t my);
void PUT_CURSOR_ABUFFED(int16_t mx, int16_t my);

// Store layout of R_BACK_BUF (W = C_WIDTH, H = C_HEIGHT), 2W + 2H + 4 bytes:
//   0 .. W+1          top edge, row y-1, columns x-1 .. x+W
//   W+2 .. 2W+3       bottom edge, row y+H, columns x-1 .. x+W
//   2W+4 + 2k         left side, column x-1, row y+k
//   2W+5 + 2k         right side, column x+W, row y+k
// If the allocation fails, or width or height is not positive, R_BACK_BUF
// stays null and the rectangle routines draw and save nothing. The routines
// index the store by the size INIT_RECTANGLE_CURSOR made it for, whatever
// C_WIDTH and C_HEIGHT say later.
void INIT_RECTANGLE_CURSOR(int16_t width, int16_t height);
void RECTANGLE_ABUFFED(int16_t mx, int16_t my);
// Releases R_BACK_BUF and sets it to null; the outline stays on the screen.
void DESTROY_RECTANGLE_CURSOR();
