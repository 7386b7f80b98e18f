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
// The grid as it stands: cells of `cell` pixels from `origin` (the first
// shown cell's first pixel), `margin` empty cells between the frame and the
// glyph, and which part of the glyph it shows: `cols` columns from
// `first_col`, `rows` rows from `first_row`. The editor's own grid is 3, 1,
// 0 and shows the whole glyph; the drawing view (F3,
// editor_drawing_view.cpp) makes the cells larger for a font that fits,
// keeps a cell of margin, and shows a glyph too large for its smallest cell
// through a window the user moves.
struct editor_grid_geometry {
    int32_t cell, origin, margin;
    int32_t first_col, first_row, cols, rows;
};
editor_grid_geometry editor_grid_now();

// The grid area counts the frame's left column and top row as the first
// cells (the editor's own grid); in the drawing view it is the cells alone,
// a click on the frame or the margin is no cell. The grid cells are the
// cells alone. w, h: the font's width and height.
inline bool editor_in_grid_cells(int32_t x, int32_t y, int32_t w, int32_t h) {
    const editor_grid_geometry g = editor_grid_now();
    const int32_t cols = g.cols < w ? g.cols : w, rows = g.rows < h ? g.rows : h;
    return x >= g.origin && x <= g.origin + g.cell * cols - 1 && y >= g.origin && y <= g.origin + g.cell * rows - 1;
}
inline bool editor_in_grid_area(int32_t x, int32_t y, int32_t w, int32_t h) {
    const editor_grid_geometry g = editor_grid_now();
    if (g.margin != 0) return editor_in_grid_cells(x, y, w, h);
    return x >= 0 && x <= g.origin + g.cell * w - 1 && y >= 0 && y <= g.origin + g.cell * h - 1;
}
// The glyph's column under x (row under y). The editor's own grid: 0 to 3
// give 0, 4 to 6 give 1. The drawing view: the frame and the margin give
// the column before the first shown one (-1 at the glyph's edge), the
// margin past the last shown one the column after it.
inline int32_t editor_grid_axis_at(int32_t at, int32_t first) {
    const editor_grid_geometry g = editor_grid_now();
    if (g.margin == 0) return at < g.origin ? 0 : (at - g.origin) / g.cell;
    const int32_t d = at - g.origin;
    return first + (d >= 0 ? d / g.cell : -((g.cell - 1 - d) / g.cell));
}
inline int32_t editor_grid_col_at(int32_t x) { return editor_grid_axis_at(x, editor_grid_now().first_col); }
inline int32_t editor_grid_row_at(int32_t y) { return editor_grid_axis_at(y, editor_grid_now().first_row); }
// Where the glyph's column col (row row) starts on the screen; a column
// before or after the shown ones lies in the margin or beyond.
inline int32_t editor_grid_x(int32_t col) {
    const editor_grid_geometry g = editor_grid_now();
    return g.cell * (col - g.first_col) + g.origin;
}
inline int32_t editor_grid_y(int32_t row) {
    const editor_grid_geometry g = editor_grid_now();
    return g.cell * (row - g.first_row) + g.origin;
}
// Whether the grid shows the glyph's pixel (col, row).
inline bool editor_grid_shows(int32_t col, int32_t row) {
    const editor_grid_geometry g = editor_grid_now();
    return col >= g.first_col && col < g.first_col + g.cols && row >= g.first_row && row < g.first_row + g.rows;
}
// The frame's right column and bottom row.
inline int32_t editor_grid_frame_right() {
    const editor_grid_geometry g = editor_grid_now();
    return g.origin + g.cell * (g.cols + g.margin);
}
inline int32_t editor_grid_frame_bottom() {
    const editor_grid_geometry g = editor_grid_now();
    return g.origin + g.cell * (g.rows + g.margin);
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
