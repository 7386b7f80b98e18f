/*
 * Builds RGB images from video memory or from the text screen, depending on the video mode.
 * Graphics looks pixels up in the live DAC registers, while text draws ROM glyphs in the default
 * colours, so reloaded registers change mode 13h pictures only. Full text screens and partial
 * redraws share one cell routine. The aspect version renders the shown screen first, then
 * stretches its rows.
 */
#include "pc_render.h"

#include <cstddef>
#include <cstring>

#include "pc_dac.h"
#include "pc_host.h"
#include "pc_rom_font.h"

namespace {

// A register's levels as three 8-bit bytes, red first.
void put_rgb(uint8_t* rgb, pc_dac_entry e) {
    rgb[0] = pc_dac_level_8(e.red);
    rgb[1] = pc_dac_level_8(e.green);
    rgb[2] = pc_dac_level_8(e.blue);
}

}  // namespace

void pc_render_graphics(pc_rgb_image* out) {
    out->width = pc_screen_w;
    out->height = pc_screen_h;
    out->rgb.resize(size_t{pc_frame_bytes} * 3);
    uint8_t lut[256][3];
    // Converting the 256 registers once spares the divisions for each pixel; the masked index is a
    // byte, so it stays inside the table.
    for (int i = 0; i < 256; ++i) put_rgb(lut[i], pc_dac_register(i));
    const uint8_t mask = pc_dac_pixel_mask();
    uint8_t* p = out->rgb.data();
    for (int i = 0; i < pc_frame_bytes; ++i, p += 3) {
        const uint8_t* c = lut[pc_vga_memory[i] & mask];
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
    }
}

void pc_render_text_cells(pc_rgb_image* out, int cell_height, bool blink_on, int col0, int row0, int cols,
                          int rows) {
    const int scale = cell_height >= 16 ? 2 : 1;
    const int ch_h = 8 * scale;
    const int width = pc_text_cols * 8, height = pc_text_rows * ch_h;
    // Only a change of size clears the image; otherwise the pixels outside the given cells must
    // survive.
    if (out->width != width || out->height != height) {
        out->width = width;
        out->height = height;
        out->rgb.assign(size_t(width) * height * 3, 0);
    }
    // The ends are worked out before negative starts are clamped, so the part off the screen is
    // cut away: col0 -2 with cols 5 draws columns 0 to 2.
    const int col1 = col0 + cols > pc_text_cols ? pc_text_cols : col0 + cols;
    const int row1 = row0 + rows > pc_text_rows ? pc_text_rows : row0 + rows;
    if (col0 < 0) col0 = 0;
    if (row0 < 0) row0 = 0;
    // The sixteen text colours are DAC entries 0-15 of the default table.
    uint8_t colors[16][3];
    for (int i = 0; i < 16; ++i) put_rgb(colors[i], pc_dac_default(i));
    const int cur_col = pc_video_cursor()->col, cur_row = pc_video_cursor()->row;
    for (int row = row0; row < row1; ++row) {
        for (int col = col0; col < col1; ++col) {
            const pc_text_cell cell = pc_text_screen[row][col];
            int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
            // Bit 7 is blink, which leaves three bits for the background; the dark phase hides the
            // glyph by drawing it in the background colour.
            if ((cell.attr & 0x80) && !blink_on) fg = bg;
            const uint8_t* glyph = cell.ch < pc_rom_font_glyphs ? pc_rom_font + cell.ch * 8 : nullptr;
            for (int y = 0; y < ch_h; ++y) {
                // Doubled cells read each glyph byte twice: y 14 and 15 both give byte 7.
                uint8_t bits = glyph != nullptr ? glyph[y / scale] : 0;
                bool underline = blink_on && row == cur_row && col == cur_col &&
                                 y >= ch_h - (scale == 2 ? 3 : 1) && y < ch_h - (scale == 2 ? 1 : 0);
                uint8_t* p = &out->rgb[(size_t(row * ch_h + y) * out->width + col * 8) * 3];
                for (int x = 0; x < 8; ++x, p += 3) {
                    const uint8_t* c = (underline || (bits & (0x80 >> x))) ? colors[fg] : colors[bg];
                    p[0] = c[0];
                    p[1] = c[1];
                    p[2] = c[2];
                }
            }
        }
    }
}

void pc_render_text(pc_rgb_image* out, int cell_height, bool blink_on) {
    // A width of 0 cannot match, which makes the cell routine size the image again.
    out->width = 0;  // every pixel is drawn afresh
    pc_render_text_cells(out, cell_height, blink_on, 0, 0, pc_text_cols, pc_text_rows);
}

void pc_render_screen(pc_rgb_image* out) {
    if (pc_video_mode() == 0x13) {
        pc_render_graphics(out);
    } else {
        pc_render_text(out, 8, true);
    }
}

void pc_render_shown(pc_rgb_image* out, bool blink_on) {
    if (pc_video_mode() == 0x13) {
        pc_render_graphics(out);
    } else {
        pc_render_text(out, 16, blink_on);
    }
}

void pc_render_aspect(pc_rgb_image* out, bool blink_on) {
    pc_rgb_image shown;
    pc_render_shown(&shown, blink_on);
    out->width = shown.width;
    out->height = shown.height * 6 / 5;
    out->rgb.resize(size_t(out->width) * out->height * 3);
    const size_t row_bytes = size_t(out->width) * 3;
    for (int y = 0; y < out->height; ++y) {
        // Rows 0 to 5 come from 0, 0, 1, 2, 3, 4, and row 239 of 240 from 199, the last one.
        const int from = y * 5 / 6;
        std::memcpy(&out->rgb[y * row_bytes], &shown.rgb[from * row_bytes], row_bytes);
    }
}
