// The shape tools: line, box, filled box, flood fill, and the replacement
// of one colour by another in the glyph or in the whole font. A key picks
// the tool, which then waits for the mouse on the grid: a press on one cell
// and its release on another (the same one for fill and replace). The left
// button puts down the foreground, the right one the background, as
// painting does. Each use is one undo step; the tool stays until Esc.
#include <cstdlib>
#include <string>
#include <vector>

#include "editor_tools.h"
#include "kvx_record.h"

namespace {

editor_shape shape = editor_shape::none;
bool pressed = false;    // a press from the grid, not released yet
bool left_button = true;  // the button of that press
int32_t anchor_col = 0, anchor_row = 0;

const char* hint_of(editor_shape s) {
    switch (s) {
        case editor_shape::line:
            return "line: press on one end, release on the other (left F, right B); Esc leaves";
        case editor_shape::box:
            return "box: press on one corner, release on the other (left F, right B); Esc leaves";
        case editor_shape::filled_box:
            return "filled box: press on one corner, release on the other (left F, right B); Esc leaves";
        case editor_shape::fill:
            return "fill: click the area to fill (left F, right B); Esc leaves";
        case editor_shape::replace_glyph:
            return "replace in the glyph: click a pixel of the colour to replace (left by F, right by B); Esc leaves";
        case editor_shape::replace_font:
            return "replace in the font: click a pixel of the colour to replace (left by F, right by B); Esc leaves";
        case editor_shape::none:
            break;
    }
    return nullptr;
}

void pick(editor_shape s) {
    editor_stroke_end();
    shape = s;
    pressed = false;
    editor_hint(hint_of(s));
}

int32_t clamp(int32_t v, int32_t last) { return v < 0 ? 0 : v > last ? last : v; }

// The value the button puts down: at 1 bit set or clear, at 8 the colour.
uint8_t value_of_button(bool left) {
    if (F.h.bits_per_pixel == 1) return left ? 1 : 0;
    return static_cast<uint8_t>(left ? FORECOLOR : BACKCOLOR);
}

void put(int32_t col, int32_t row, uint8_t v) {
    if (col >= 0 && row >= 0 && col < F.h.width && row < F.h.height) editor_set_pixel(C_CHAR, col, row, v);
}

void draw_line(int32_t c0, int32_t r0, int32_t c1, int32_t r1, uint8_t v) {
    const int32_t dc = std::abs(c1 - c0), dr = -std::abs(r1 - r0);
    const int32_t sc = c0 < c1 ? 1 : -1, sr = r0 < r1 ? 1 : -1;
    int32_t err = dc + dr;
    for (;;) {
        put(c0, r0, v);
        if (c0 == c1 && r0 == r1) break;
        const int32_t e2 = 2 * err;
        if (e2 >= dr) {
            err += dr;
            c0 += sc;
        }
        if (e2 <= dc) {
            err += dc;
            r0 += sr;
        }
    }
}

void draw_box(int32_t c0, int32_t r0, int32_t c1, int32_t r1, bool filled, uint8_t v) {
    const int32_t left = c0 < c1 ? c0 : c1, right = c0 < c1 ? c1 : c0;
    const int32_t top = r0 < r1 ? r0 : r1, bottom = r0 < r1 ? r1 : r0;
    for (int32_t row = top; row <= bottom; ++row)
        for (int32_t col = left; col <= right; ++col)
            if (filled || row == top || row == bottom || col == left || col == right) put(col, row, v);
}

// Every pixel of the area of (col, row)'s value that touches it side by
// side takes v.
void flood(int32_t col, int32_t row, uint8_t v) {
    const int32_t w = F.h.width, h = F.h.height;
    const uint8_t from = editor_pixel(C_CHAR, col, row);
    if (from == v) return;
    std::vector<std::pair<int32_t, int32_t>> todo{{col, row}};
    while (!todo.empty()) {
        const auto [c, r] = todo.back();
        todo.pop_back();
        if (c < 0 || r < 0 || c >= w || r >= h || editor_pixel(C_CHAR, c, r) != from) continue;
        editor_set_pixel(C_CHAR, c, r, v);
        todo.push_back({c + 1, r});
        todo.push_back({c - 1, r});
        todo.push_back({c, r + 1});
        todo.push_back({c, r - 1});
    }
}

void replace_in(int code, uint8_t from, uint8_t to) {
    for (int32_t row = 0; row < F.h.height; ++row)
        for (int32_t col = 0; col < F.h.width; ++col)
            if (editor_pixel(code, col, row) == from) editor_set_pixel(code, col, row, to);
}

// The tool from the press's cell to the release's, one undo step.
void carry_out(int32_t col, int32_t row) {
    if (!editor_glyph_editable()) return;
    const uint8_t v = value_of_button(left_button);
    editor_history_begin();
    switch (shape) {
        case editor_shape::line: draw_line(anchor_col, anchor_row, col, row, v); break;
        case editor_shape::box: draw_box(anchor_col, anchor_row, col, row, false, v); break;
        case editor_shape::filled_box: draw_box(anchor_col, anchor_row, col, row, true, v); break;
        case editor_shape::fill: flood(anchor_col, anchor_row, v); break;
        case editor_shape::replace_glyph:
            replace_in(C_CHAR, editor_pixel(C_CHAR, anchor_col, anchor_row), v);
            break;
        case editor_shape::replace_font: {
            const uint8_t from = editor_pixel(C_CHAR, anchor_col, anchor_row);
            for (int c = 0; c < F.h.character_num && editor_glyph_in_block(c); ++c) replace_in(c, from, v);
            break;
        }
        case editor_shape::none: break;
    }
    FONT.Create(&F);
    editor_history_commit();
}

}  // namespace

void editor_pick_line() { pick(editor_shape::line); }
void editor_pick_box() { pick(editor_shape::box); }
void editor_pick_filled_box() { pick(editor_shape::filled_box); }
void editor_pick_fill() { pick(editor_shape::fill); }
void editor_pick_replace_in_glyph() { pick(editor_shape::replace_glyph); }
void editor_pick_replace_in_font() { pick(editor_shape::replace_font); }

void editor_leave_tool() {
    if (shape == editor_shape::none) return;
    shape = editor_shape::none;
    pressed = false;
    editor_hint(nullptr);
}

editor_shape editor_current_shape() { return shape; }

void editor_shape_reset() {
    shape = editor_shape::none;
    pressed = false;
}

int editor_shape_pass(int16_t from_x, int16_t from_y) {
    if (shape == editor_shape::none) return -1;
    const int32_t w = F.h.width, h = F.h.height;
    const bool down = B1 != 0 || B2 != 0;
    if (!pressed) {
        // A press that starts on the grid (the frame counts as its edge cells).
        if (!down || w == 0 || h == 0 || !editor_in_grid_area(from_x, from_y, w, h)) return -1;
        pressed = true;
        left_button = B1 != 0;
        anchor_col = clamp(editor_grid_index(from_x), w - 1);
        anchor_row = clamp(editor_grid_index(from_y), h - 1);
        return 0;
    }
    if (down) return REL_X != 0 || REL_Y != 0 ? 1 : 0;
    pressed = false;
    carry_out(clamp(editor_grid_index(CURS_X), w - 1), clamp(editor_grid_index(CURS_Y), h - 1));
    REDRAW = 1;
    return 1;
}
