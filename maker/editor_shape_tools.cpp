// The shape tools: line, box, filled box, flood fill, the replacement of
// one colour by another in the glyph or in the whole font, and a
// rectangular selection to move, copy, paste into another glyph and clear. A key picks
// the tool, which then waits for the mouse on the grid: a press on one cell
// and its release on another (the same one for fill and replace). The left
// button puts down the foreground, the right one the background, as
// painting does. Each use is one undo step; the tool stays until Esc.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor_tools.h"
#include "kvx_record.h"
#include "pc_video.h"

namespace {

editor_shape shape = editor_shape::none;
bool pressed = false;    // a press from the grid, not released yet
bool left_button = true;  // the button of that press
int32_t anchor_col = 0, anchor_row = 0;

// The selection: cells left..right x top..bottom of the current glyph.
struct area {
    bool held = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
area selection;
bool dragging_selection = false;  // the press started inside the selection
// The area Ctrl+C copied, row by row, as editor_is_ink reads it at its depth.
struct copied_area {
    bool held = false;
    int32_t width = 0, height = 0;
    uint8_t bits_per_pixel = 1;
    std::vector<uint8_t> pixels;
};
copied_area clipboard;
std::string selection_hint;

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
        case editor_shape::select:
            if (!selection.held) return "selection: drag a box on the grid; Esc leaves";
            return selection_hint.c_str();
        case editor_shape::none:
            break;
    }
    return nullptr;
}

void pick(editor_shape s) {
    editor_stroke_end();
    shape = s;
    pressed = false;
    selection = area{};
    editor_hint(hint_of(s));
}

void say_selection() {
    char text[160];
    std::snprintf(text, sizeof text,
                  "selection %dx%d at %d,%d: drag it to move (left) or copy (right), Ctrl+C copy, "
                  "Ctrl+V paste, Del clear; Esc leaves",
                  int(selection.right - selection.left + 1), int(selection.bottom - selection.top + 1),
                  int(selection.left), int(selection.top));
    selection_hint = text;
    editor_hint(selection_hint.c_str());
}

bool in_selection(int32_t col, int32_t row) {
    return selection.held && col >= selection.left && col <= selection.right && row >= selection.top &&
           row <= selection.bottom;
}

// The selection's pixels, row by row.
std::vector<uint8_t> read_area(const area& a) {
    std::vector<uint8_t> p;
    for (int32_t row = a.top; row <= a.bottom; ++row)
        for (int32_t col = a.left; col <= a.right; ++col) p.push_back(editor_pixel(C_CHAR, col, row));
    return p;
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
    editor_line_cells(c0, r0, c1, r1, [v](int32_t c, int32_t r) { put(c, r, v); });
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

void put(int32_t col, int32_t row, uint8_t v);

// The selection moved (or, with `keep`, copied) by (dc, dr); what it
// leaves is background, what goes past the glyph's edge is cut. The
// selection follows, kept inside the glyph.
void move_selection(int32_t dc, int32_t dr, bool keep) {
    const std::vector<uint8_t> p = read_area(selection);
    const int32_t w = selection.right - selection.left + 1;
    if (!keep) {
        for (int32_t row = selection.top; row <= selection.bottom; ++row)
            for (int32_t col = selection.left; col <= selection.right; ++col)
                put(col, row, editor_background_pixel());
    }
    for (int32_t row = selection.top; row <= selection.bottom; ++row)
        for (int32_t col = selection.left; col <= selection.right; ++col)
            put(col + dc, row + dr, p[size_t(row - selection.top) * w + size_t(col - selection.left)]);
    selection.left = clamp(selection.left + dc, F.h.width - 1);
    selection.right = clamp(selection.right + dc, F.h.width - 1);
    selection.top = clamp(selection.top + dr, F.h.height - 1);
    selection.bottom = clamp(selection.bottom + dr, F.h.height - 1);
}

// The tool from the press's cell to the release's, one undo step.
void carry_out(int32_t col, int32_t row) {
    if (!editor_glyph_editable()) return;
    if (shape == editor_shape::select) {
        if (dragging_selection) {
            if (col == anchor_col && row == anchor_row) return;
            editor_history_begin();
            move_selection(col - anchor_col, row - anchor_row, !left_button);
            FONT.Create(&F);
            editor_history_commit();
        } else {
            selection = {true, anchor_col < col ? anchor_col : col, anchor_row < row ? anchor_row : row,
                         anchor_col < col ? col : anchor_col, anchor_row < row ? row : anchor_row};
        }
        say_selection();
        return;
    }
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
        case editor_shape::select:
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

void editor_pick_selection() { pick(editor_shape::select); }

void editor_leave_tool() {
    if (shape == editor_shape::none) return;
    shape = editor_shape::none;
    pressed = false;
    selection = area{};
    editor_hint(nullptr);
}

bool editor_selection_copy() {
    if (shape != editor_shape::select || !selection.held) return false;
    if (!editor_glyph_editable()) return true;
    clipboard.held = true;
    clipboard.width = selection.right - selection.left + 1;
    clipboard.height = selection.bottom - selection.top + 1;
    clipboard.bits_per_pixel = F.h.bits_per_pixel;
    clipboard.pixels = read_area(selection);
    editor_say("selection copied");
    return true;
}

bool editor_selection_paste() {
    if (shape != editor_shape::select || !clipboard.held) return false;
    if (!editor_glyph_editable()) return true;
    // At the selection's top left corner, or the glyph's; the pasted cells
    // become the selection, so a drag moves them on.
    const int32_t left = selection.held ? selection.left : 0, top = selection.held ? selection.top : 0;
    editor_stroke_end();
    editor_history_begin();
    for (int32_t row = 0; row < clipboard.height; ++row) {
        for (int32_t col = 0; col < clipboard.width; ++col) {
            uint8_t v = clipboard.pixels[size_t(row) * clipboard.width + col];
            if (clipboard.bits_per_pixel != F.h.bits_per_pixel)
                v = editor_is_ink(v, clipboard.bits_per_pixel) ? editor_ink_pixel() : editor_background_pixel();
            put(left + col, top + row, v);
        }
    }
    FONT.Create(&F);
    editor_history_commit();
    selection = {true, left, top, clamp(left + clipboard.width - 1, F.h.width - 1),
                 clamp(top + clipboard.height - 1, F.h.height - 1)};
    say_selection();
    return true;
}

bool editor_selection_clear() {
    if (shape != editor_shape::select || !selection.held) return false;
    if (!editor_glyph_editable()) return true;
    editor_stroke_end();
    editor_history_begin();
    for (int32_t row = selection.top; row <= selection.bottom; ++row)
        for (int32_t col = selection.left; col <= selection.right; ++col) put(col, row, editor_background_pixel());
    FONT.Create(&F);
    editor_history_commit();
    return true;
}

void editor_draw_selection() {
    if (shape != editor_shape::select || !selection.held || !editor_glyph_editable()) return;
    // Dashes of white and black on the selection's edge cells, to show on any colour.
    const int32_t x0 = editor_grid_start(selection.left), y0 = editor_grid_start(selection.top);
    const int32_t x1 = editor_grid_start(selection.right + 1) - 1;
    const int32_t y1 = editor_grid_start(selection.bottom + 1) - 1;
    auto dot = [](int32_t x, int32_t y) {
        PLOT_PIXEL_FAST(static_cast<int16_t>(x), static_cast<int16_t>(y), ((x + y) / 2) % 2 == 0 ? 15 : 0);
    };
    for (int32_t x = x0; x <= x1; ++x) {
        dot(x, y0);
        dot(x, y1);
    }
    for (int32_t y = y0; y <= y1; ++y) {
        dot(x0, y);
        dot(x1, y);
    }
}

editor_shape editor_current_shape() { return shape; }

void editor_shape_reset() {
    shape = editor_shape::none;
    pressed = false;
    selection = area{};
    clipboard = copied_area{};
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
        dragging_selection = shape == editor_shape::select && in_selection(anchor_col, anchor_row);
        return 0;
    }
    if (down) return REL_X != 0 || REL_Y != 0 ? 1 : 0;
    pressed = false;
    carry_out(clamp(editor_grid_index(CURS_X), w - 1), clamp(editor_grid_index(CURS_Y), h - 1));
    REDRAW = 1;
    return 1;
}
