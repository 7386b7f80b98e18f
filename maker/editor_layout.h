// The editing screen's regions in mode 13h, named once for DRAW_SCREEN,
// which draws them, and GET_TASK, which finds what lies under the mouse.
// Bounds include both ends. The grid's size follows the font (3 pixels a cell).
#pragma once
#include <cstdint>

// The square in which a held button acts without waiting for its release.
inline constexpr int32_t editor_paint_square_last = 145;

// The magnified glyph: a one-pixel frame, then cells of 3x3 pixels; cell
// (col, row) covers x = 3col+1 .. 3col+3, y = 3row+1 .. 3row+3.
inline constexpr int32_t editor_grid_cell = 3;

// The colour picker: 16x16 cells of 5x5 pixels from (147, 1); colour i at
// column i % 16, row i / 16.
inline constexpr int32_t editor_picker_left = 147;
inline constexpr int32_t editor_picker_top = 1;
inline constexpr int32_t editor_picker_cell = 5;
inline constexpr int32_t editor_picker_right = editor_picker_left + 16 * editor_picker_cell - 1;  // 226
inline constexpr int32_t editor_picker_bottom = editor_picker_top + 16 * editor_picker_cell - 1;  // 80

// The button column: eight outlines 10 rows apart from (229, 0) to (319, 80);
// a click at y picks button y / 10, the last one down to row 80.
inline constexpr int32_t editor_buttons_left = 229;
inline constexpr int32_t editor_buttons_right = 319;
inline constexpr int32_t editor_button_pitch = 10;
inline constexpr int32_t editor_button_count = 8;
inline constexpr int32_t editor_buttons_bottom = editor_button_pitch * editor_button_count;  // 80

// The colour readout below the swatches.
inline constexpr int32_t editor_readout_top = 105;
inline constexpr int32_t editor_readout_bottom = 188;
// The character number "#n".
inline constexpr int32_t editor_number_x = 230;
inline constexpr int32_t editor_number_y = 190;

// The status panel (F2, off at first): lines of the built-in font 10 rows
// apart in the band below the colour picker, which the screen leaves empty.
inline constexpr int32_t editor_panel_left = 148;
inline constexpr int32_t editor_panel_right = 226;
inline constexpr int32_t editor_panel_top = 84;
inline constexpr int32_t editor_panel_bottom = 150;
inline constexpr int32_t editor_panel_pitch = 10;

// ---- Hit tests (x, y: the mouse cursor; w, h: the font's width and height)
inline bool editor_in_paint_square(int32_t x, int32_t y) {
    return x <= editor_paint_square_last && y <= editor_paint_square_last;
}
// The grid as it stands: cells of `cell` pixels from `origin` (cell 0's
// first pixel), `margin` empty cells between the frame and the glyph. The
// editor's own grid is 3, 1, 0; the drawing view (F3, editor_drawing_view.cpp)
// makes the cells larger for a font that fits and keeps a cell of margin.
struct editor_grid_geometry {
    int32_t cell, origin, margin;
};
editor_grid_geometry editor_grid_now();

// The grid area counts the frame's left column and top row (and the
// margin) as the first cells; the grid cells are the cells alone.
inline bool editor_in_grid_area(int32_t x, int32_t y, int32_t w, int32_t h) {
    const editor_grid_geometry g = editor_grid_now();
    return x >= 0 && x <= g.origin + g.cell * w - 1 && y >= 0 && y <= g.origin + g.cell * h - 1;
}
inline bool editor_in_grid_cells(int32_t x, int32_t y, int32_t w, int32_t h) {
    const editor_grid_geometry g = editor_grid_now();
    return x >= g.origin && x <= g.origin + g.cell * w - 1 && y >= g.origin && y <= g.origin + g.cell * h - 1;
}
// The cell column (or row) under x (or y): 0 to 3 give 0, 4 to 6 give 1
// (in the view, the frame and the margin give 0 as well).
inline int32_t editor_grid_index(int32_t at) {
    const editor_grid_geometry g = editor_grid_now();
    return at < g.origin ? 0 : (at - g.origin) / g.cell;
}
// Where cell index i starts.
inline int32_t editor_grid_start(int32_t i) {
    const editor_grid_geometry g = editor_grid_now();
    return g.cell * i + g.origin;
}
// The frame's right column (bottom row) for a glyph of w columns (rows).
inline int32_t editor_grid_frame_end(int32_t w) {
    const editor_grid_geometry g = editor_grid_now();
    return g.origin + g.cell * (w + g.margin);
}

inline bool editor_in_buttons(int32_t x) {
    return x >= editor_buttons_left && x <= editor_buttons_right;
}
inline int32_t editor_button_at(int32_t y) {
    return y >= editor_buttons_bottom ? editor_button_count - 1 : y / editor_button_pitch;
}

inline bool editor_in_picker(int32_t x, int32_t y) {
    return x >= editor_picker_left && x <= editor_picker_right && y >= editor_picker_top &&
           y <= editor_picker_bottom;
}
inline int32_t editor_picker_colour_at(int32_t x, int32_t y) {
    return (x - editor_picker_left) / editor_picker_cell +
           16 * ((y - editor_picker_top) / editor_picker_cell);
}
// The picker cell of colour i: its left column and top row.
inline int32_t editor_picker_cell_x(int32_t i) {
    return editor_picker_left + editor_picker_cell * (i % 16);
}
inline int32_t editor_picker_cell_y(int32_t i) {
    return editor_picker_top + editor_picker_cell * (i / 16);
}
