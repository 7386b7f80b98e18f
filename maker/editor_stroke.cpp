// Strokes: a press that starts in the paint square, followed to its
// release. Every grid cell on the straight line between the positions of
// successive passes is painted, the press's own cell first, and shown on
// the screen at once (a pass with motion draws nothing else). The press
// belongs to the square: once the cursor leaves it the stroke is over and
// the rest of the press picks no colour and presses no button.
#include <cstdlib>
#include <vector>

#include "editor_tools.h"

namespace {

enum class press_state { none, stroke, left_square };
press_state state = press_state::none;


struct cell {
    int32_t col, row;
};

// Paints one cell unless it is the one painted last; a cell that lies
// outside the glyph or the paint square is left alone.
bool paint(int32_t col, int32_t row, bool left, std::vector<cell>* painted) {
    const int32_t w = F.h.width, h = F.h.height;
    if (col < 0 || row < 0 || col >= w || row >= h) return false;
    if (!editor_grid_shows(col, row)) return false;  // outside the drawing view's window
    if (!editor_in_paint_square(editor_grid_x(col), editor_grid_y(row))) return false;
    if (col == editor_last_cell_col() && row == editor_last_cell_row()) return false;
    editor_set_last_cell(static_cast<int16_t>(col), static_cast<int16_t>(row));
    if (editor_glyph_editable()) {
        const uint8_t value = F.h.bits_per_pixel == 1
                                  ? (left ? 1 : 0)
                                  : static_cast<uint8_t>(left ? FORECOLOR : BACKCOLOR);
        editor_set_pixel(C_CHAR, col, row, value);
    }
    painted->push_back({col, row});
    return true;
}

// Every cell on the line from cell (c0, r0) to (c1, r1), both ends included.
void paint_line(int32_t c0, int32_t r0, int32_t c1, int32_t r1, bool left,
                std::vector<cell>* painted) {
    editor_line_cells(c0, r0, c1, r1, [&](int32_t c, int32_t r) { paint(c, r, left, painted); });
}

// The painted cells and the preview of the current character on the screen
// now, with the arrow taken off where it stands and put back there.
void show(const std::vector<cell>& painted) {
    const int16_t at_x = OMX, at_y = OMY;
    PUT_CURSOR_BBUF(at_x, at_y);
    const bool editable = editor_glyph_editable() != 0;
    for (const cell& c : painted) {
        if (!editable) break;
        editor_draw_grid_cell(c.col, c.row, editor_pixel(C_CHAR, c.col, c.row));
    }
    FONT.Putch(static_cast<int16_t>(F.h.width + 4), static_cast<int16_t>(199 - int32_t{F.h.height}),
               C_CHAR, static_cast<uint16_t>(BACKCOLOR * 256 + FORECOLOR));
    if (at_x >= 0 && at_y >= 0) PUT_CURSOR_BUF(at_x, at_y);
}

}  // namespace

int editor_stroke_pass(int16_t from_x, int16_t from_y) {
    const bool down = B1 != 0 || B2 != 0;
    if (!down) {
        const bool ended = state == press_state::stroke;
        if (ended) editor_history_commit();
        state = press_state::none;
        // The drawing view's sample line follows at the release.
        if (!ended || !editor_drawing_view_on()) return -1;
        REDRAW = 1;
        return 1;
    }
    if (state == press_state::none) {
        // Where the button went down: the position before this pass's motion.
        if (!editor_in_paint_square(from_x, from_y)) return -1;
        state = press_state::stroke;
        editor_history_begin();
    }
    if (state == press_state::left_square) return 0;

    const int32_t x = CURS_X, y = CURS_Y;
    const int32_t w = F.h.width, h = F.h.height;
    const bool left = B1 != 0;
    std::vector<cell> painted;
    // The grid cells of the positions: on the editor's own grid x = 0 to 3
    // is column 0 (the frame counts as the first cell); in the drawing view
    // the frame and the margin lie outside the glyph's cells, where nothing
    // is painted. Positions past the grid give cells past its last one.
    paint_line(editor_grid_col_at(from_x), editor_grid_row_at(from_y), editor_grid_col_at(x), editor_grid_row_at(y),
               left, &painted);
    if (!painted.empty()) {
        FONT.Create(&F);  // the font object, and with it the preview, follows F
        show(painted);
    }
    if (!editor_in_paint_square(x, y)) {
        editor_history_commit();
        state = press_state::left_square;
        return painted.empty() ? 0 : 1;
    }
    const bool in_cells = editor_in_grid_cells(x, y, w, h);
    return painted.empty() && !in_cells ? 0 : 1;
}

bool editor_stroke_open() {
    return state == press_state::stroke;
}

void editor_stroke_end() {
    if (state != press_state::stroke) return;
    editor_history_commit();
    editor_history_begin();
}

void editor_stroke_reset() {
    state = press_state::none;
}
