// The 256 palette registers, written and read one at a time through the DAC
// ports (each access writes the pixel mask and the index anew), in runs, or
// all at once. A register number keeps only its low 8 bits (256 is 0).
#pragma once
#include <cstdint>

struct RGB_color_typ {
    uint8_t red;    // 0-63
    uint8_t green;  // 0-63
    uint8_t blue;   // 0-63
};

void SET_PALETTE_REGISTER(int16_t index, const RGB_color_typ* color);
void GET_PALETTE_REGISTER(int16_t index, RGB_color_typ* color);
// Registers start_index .. start_index + index_num - 1, register i from entry
// i of `colors` (the whole array indexed by register, not a slice).
void SET_PALETTE_SECTION(int16_t start_index, int16_t index_num, const RGB_color_typ* colors);
void CLEAR_PALETTE();
void SAVE_PALETTE(RGB_color_typ* pal);
void RESTORE_PALETTE(const RGB_color_typ* pal);
