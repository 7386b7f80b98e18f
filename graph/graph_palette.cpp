// The 256 palette registers through the DAC ports. Every single-register
// access writes the pixel mask (3C6h) and the register number (3C8h to
// write, 3C7h to read) anew, then moves red, green and blue through 3C9h;
// nothing relies on the DAC stepping to the next register by itself.
#include "graph_palette.h"

#include "pc_dac.h"

namespace {
constexpr int registers = 256;
}

void SET_PALETTE_REGISTER(int16_t index, const RGB_color_typ* color) {
    outportb(pc_dac_port_mask, 0xFF);
    outportb(pc_dac_port_write_index, static_cast<uint8_t>(index));  // 256 is register 0 again
    outportb(pc_dac_port_data, color->red);
    outportb(pc_dac_port_data, color->green);
    outportb(pc_dac_port_data, color->blue);
}

void GET_PALETTE_REGISTER(int16_t index, RGB_color_typ* color) {
    outportb(pc_dac_port_mask, 0xFF);
    outportb(pc_dac_port_read_index, static_cast<uint8_t>(index));
    color->red = inportb(pc_dac_port_data);
    color->green = inportb(pc_dac_port_data);
    color->blue = inportb(pc_dac_port_data);
}

void SET_PALETTE_SECTION(int16_t start_index, int16_t index_num, const RGB_color_typ* colors) {
    const int end = int{start_index} + int{index_num};
    for (int i = start_index; i < end; ++i) SET_PALETTE_REGISTER(static_cast<int16_t>(i), &colors[i]);
}

void CLEAR_PALETTE() {
    const RGB_color_typ black = {0, 0, 0};
    for (int i = 0; i < registers; ++i) SET_PALETTE_REGISTER(static_cast<int16_t>(i), &black);
}

void SAVE_PALETTE(RGB_color_typ* pal) {
    for (int i = 0; i < registers; ++i) GET_PALETTE_REGISTER(static_cast<int16_t>(i), &pal[i]);
}

void RESTORE_PALETTE(const RGB_color_typ* pal) {
    for (int i = 0; i < registers; ++i) SET_PALETTE_REGISTER(static_cast<int16_t>(i), &pal[i]);
}
