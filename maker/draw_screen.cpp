// DRAW_SCREEN: the editing screen of mode 13h. Every region in drawing
// order (a later one covers an earlier one where a large font overlaps;
// the bounds GET_TASK tests are named in editor_layout.h):
//   glyph grid      frame (0,0)-(3w+1,3h+1), cell (col,row) at 3col+1 .. 3col+3
//   button column   eight 91x11 outlines from (229,10k), labels at (230,10k+1)
//   swatches        foreground 230-248 x 82-100, background 255-273 x 82-100
//   colour readout  229-319 x 105-188, only when OFC differs from FORECOLOR
//   character no.   "#n" at (230,190)
//   colour picker   16x16 cells of 5x5 from (147,1); colour i at column i%16, row i/16
//   preview row     previous, current and next glyph at y = 199 - h
#include <cstdio>

#include "kvx_record.h"
#include "KVXMAKER.h"
#include "editor_tools.h"
#include "pc_video.h"

namespace {

const char* const button_labels[editor_button_count] = {"- char",    "+ char",      "Save font", "Load font",
                                      "Default",   "From pcx...", "New font",  "Quit"};

void draw_grid() {
    const int16_t right = static_cast<int16_t>(editor_grid_frame_right()),
                  bottom = static_cast<int16_t>(editor_grid_frame_bottom());
    BAR(0, 0, right, bottom, 0);
    RECTANGLE(0, 0, right, bottom, 15);
    if (!editor_glyph_editable()) return;  // the frame alone, black inside

    editor_draw_view_grid_lines();  // an addition: only in the drawing view
    // The whole glyph, or the part the drawing view's window shows.
    const editor_grid_geometry g = editor_grid_now();
    for (int32_t row = g.first_row; row < g.first_row + g.rows; ++row)
        for (int32_t col = g.first_col; col < g.first_col + g.cols; ++col)
            editor_draw_grid_cell(col, row, kvx_pixel_get(F, C_CHAR, col, row));
    editor_draw_view_guides();
}

void draw_buttons() {
    for (int32_t k = 0; k < editor_button_count; ++k) {
        const int32_t top = editor_button_pitch * k;
        RECTANGLE(editor_buttons_left, static_cast<int16_t>(top), editor_buttons_right,
                  static_cast<int16_t>(top + editor_button_pitch), 15);
        BIOS.Putstr(editor_buttons_left + 1, static_cast<int16_t>(top + 1), button_labels[k], 15);
    }
}

void draw_swatches() {
    BIOS.Set_Clear(1);  // only the letters' ink covers the swatches
    BAR(230, 82, 248, 100, static_cast<int16_t>(FORECOLOR));
    BIOS.Putch(235, 87, 'F', 0);
    BAR(255, 82, 273, 100, static_cast<int16_t>(BACKCOLOR));
    BIOS.Putch(260, 87, 'B', 15);
    BIOS.Set_Clear(0);
}

// A bar of ⌊8v/9⌋ pixels (0 for v 0 and 1, 56 for 63), four columns wide,
// standing on row 184. VLINE stops one row before its second end.
void draw_level_bar(int16_t x, uint8_t v) {
    const int16_t top = static_cast<int16_t>(185 - (8 * v) / 9);
    for (int16_t i = 0; i < 4; ++i) VLINE(static_cast<int16_t>(x + i), top, 185, 15);
}

void draw_readout() {
    if (int32_t{OFC} == int32_t{FORECOLOR}) return;  // still on the screen as drawn
    BAR(editor_buttons_left, editor_readout_top, editor_buttons_right, editor_readout_bottom,
        static_cast<int16_t>(FORECOLOR));
    BAR(230, 110, 318, 187, 0);
    BIOS.Putstr(240, 111, "R  G  B", 15);
    RGB_color_typ c;
    GET_PALETTE_REGISTER(static_cast<int16_t>(FORECOLOR), &c);
    char text[16];
    std::snprintf(text, sizeof text, "%d ", c.red);
    BIOS.Putstr(240, 121, text, 15);
    std::snprintf(text, sizeof text, "%d ", c.green);
    BIOS.Putstr(264, 121, text, 15);
    std::snprintf(text, sizeof text, "%d ", c.blue);
    BIOS.Putstr(288, 121, text, 15);
    draw_level_bar(242, c.red);
    draw_level_bar(266, c.green);
    draw_level_bar(290, c.blue);
    OFC = static_cast<int16_t>(FORECOLOR);
    editor_readout_drawn();
}

void draw_character_number() {
    // The blanks, drawn opaque, wipe out the digits of a longer number.
    char text[16];
    std::snprintf(text, sizeof text, "#%d      ", C_CHAR);
    BIOS.Putstr(editor_number_x, editor_number_y, text, 15);
}

void draw_picker() {
    constexpr int32_t last = editor_picker_cell - 1;
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t x = editor_picker_cell_x(i), y = editor_picker_cell_y(i);
        BAR(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + last),
            static_cast<int16_t>(y + last), static_cast<int16_t>(i));
    }
    const int32_t fx = editor_picker_cell_x(FORECOLOR), fy = editor_picker_cell_y(FORECOLOR);
    const int32_t bx = editor_picker_cell_x(BACKCOLOR), by = editor_picker_cell_y(BACKCOLOR);
    RECTANGLE(static_cast<int16_t>(fx), static_cast<int16_t>(fy), static_cast<int16_t>(fx + last),
              static_cast<int16_t>(fy + last), 0);
    if (FORECOLOR != BACKCOLOR) {
        RECTANGLE(static_cast<int16_t>(bx), static_cast<int16_t>(by),
                  static_cast<int16_t>(bx + last), static_cast<int16_t>(by + last), 15);
    } else {
        // One pixel inside the black outline, so both markers stay visible.
        RECTANGLE(static_cast<int16_t>(bx + 1), static_cast<int16_t>(by + 1),
                  static_cast<int16_t>(bx + last - 1), static_cast<int16_t>(by + last - 1), 15);
    }
}

void draw_preview() {
    const int32_t w = F.h.width;
    const int16_t y = static_cast<int16_t>(pc_screen_h - 1 - int32_t{F.h.height});
    const int16_t previous = editor_previous_character(C_CHAR);
    const int16_t next = editor_next_character(C_CHAR);
    const uint16_t both = static_cast<uint16_t>(BACKCOLOR * 256 + FORECOLOR);
    FONT.Putch(0, y, previous, FORECOLOR);
    FONT.Putch(static_cast<int16_t>(w + 4), y, C_CHAR, both);
    FONT.Putch(static_cast<int16_t>(2 * (w + 4)), y, next, FORECOLOR);
}

}  // namespace

int16_t editor_glyph_editable() {
    const KVX_Font_Header& h = F.h;
    if (F.character == nullptr || h.character_num <= 0) return 0;
    if (C_CHAR < 0 || C_CHAR >= h.character_num) return 0;
    if (h.bits_per_pixel != 1 && h.bits_per_pixel != 8) return 0;
    // The glyph's last pixel lies inside the block of the size rule.
    const int64_t pixels_to_end = (int64_t{C_CHAR} + 1) * h.height * h.width;
    const int64_t bytes_needed = h.bits_per_pixel == 8 ? pixels_to_end : (pixels_to_end + 7) / 8;
    return bytes_needed <= kvx_glyph_block_bytes(h) ? 1 : 0;
}

void DRAW_SCREEN() {
    editor_draw_view_readout();  // an addition: the cell under the mouse, in the drawing view
    if (REDRAW == 0) return;
    REDRAW = 0;
    draw_grid();
    editor_draw_selection();  // an addition: only while a selection is made
    draw_buttons();
    draw_swatches();
    draw_readout();
    draw_character_number();
    draw_picker();
    draw_preview();
    editor_draw_status_panel();  // an addition, off at first
    editor_draw_view_readout();
}
