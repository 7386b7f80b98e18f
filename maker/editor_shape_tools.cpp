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
int16_t press_x = 0, press_y = 0;  // where the press went down, on the screen
bool idle_press = false;  // the press went down on the drawing view's frame or margin
bool drag_in_margin = false;  // the drag is on the margin of the drawing view's window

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

// The hint under the drawing view's frame: two lines of up to 18 characters.
const char* view_hint_of(editor_shape s, int line) {
    const char* const paint_line = "L=F R=B Esc leaves";
    switch (s) {
        case editor_shape::line: return line == 0 ? "line: drag end-end" : paint_line;
        case editor_shape::box: return line == 0 ? "box: drag corners" : paint_line;
        case editor_shape::filled_box: return line == 0 ? "filled box: drag" : paint_line;
        case editor_shape::fill: return line == 0 ? "fill: click area" : paint_line;
        case editor_shape::replace_glyph: return line == 0 ? "replace: click" : paint_line;
        case editor_shape::replace_font: return line == 0 ? "replace all: click" : paint_line;
        case editor_shape::select:
            if (line == 1) return "Esc leaves";
            return selection.held ? "drag it; ^C ^V Del" : "select: drag a box";
        case editor_shape::none: break;
    }
    return "";
}

void pick(editor_shape s) {
    editor_stroke_end();
    shape = s;
    pressed = idle_press = false;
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

// While a press is dragged, the tools' pixels go to the preview instead of
// the glyph: shown on the grid, put into the font at the release.
struct preview_pixel {
    int32_t col, row;
    uint8_t v;
};
std::vector<preview_pixel>* preview_sink = nullptr;

void put(int32_t col, int32_t row, uint8_t v) {
    if (col < 0 || row < 0 || col >= F.h.width || row >= F.h.height) return;
    if (preview_sink != nullptr) {
        preview_sink->push_back({col, row, v});
        return;
    }
    editor_set_pixel(C_CHAR, col, row, v);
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

// Where the selection is after a move by (dc, dr), kept inside the glyph.
area moved_area(int32_t dc, int32_t dr) {
    return {true, clamp(selection.left + dc, F.h.width - 1), clamp(selection.top + dr, F.h.height - 1),
            clamp(selection.right + dc, F.h.width - 1), clamp(selection.bottom + dr, F.h.height - 1)};
}

// The selection moved (or, with `keep`, copied) by (dc, dr); what it
// leaves is background, what goes past the glyph's edge is cut. Returns
// where the selection goes with it, kept inside the glyph.
area move_selection(int32_t dc, int32_t dr, bool keep) {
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
    return moved_area(dc, dr);
}

area box_between(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    return {true, c0 < c1 ? c0 : c1, r0 < r1 ? r0 : r1, c0 < c1 ? c1 : c0, r0 < r1 ? r1 : r0};
}

// The pixels of the line, box or filled box from the press's cell to (col,
// row), or of the selection moved there.
void put_shape(int32_t col, int32_t row) {
    const uint8_t v = value_of_button(left_button);
    switch (shape) {
        case editor_shape::line: draw_line(anchor_col, anchor_row, col, row, v); break;
        case editor_shape::box: draw_box(anchor_col, anchor_row, col, row, false, v); break;
        case editor_shape::filled_box: draw_box(anchor_col, anchor_row, col, row, true, v); break;
        case editor_shape::select:
            if (dragging_selection) (void)move_selection(col - anchor_col, row - anchor_row, !left_button);
            break;
        default: break;
    }
}

// The cell a press or a drag is at: the glyph's cell under the cursor, kept
// to the cells the grid shows.
int32_t shown_col(int32_t x) {
    const editor_grid_geometry g = editor_grid_now();
    const int32_t c = editor_grid_col_at(x);
    return c < g.first_col ? g.first_col : c >= g.first_col + g.cols ? g.first_col + g.cols - 1 : c;
}
int32_t shown_row(int32_t y) {
    const editor_grid_geometry g = editor_grid_now();
    const int32_t r = editor_grid_row_at(y);
    return r < g.first_row ? g.first_row : r >= g.first_row + g.rows ? g.first_row + g.rows - 1 : r;
}

// The dashed outline of an area, white and black to show on any colour,
// on its edge cells where the grid shows them.
void draw_outline(const area& a) {
    const editor_grid_geometry g = editor_grid_now();
    const int32_t x0 = editor_grid_x(a.left), y0 = editor_grid_y(a.top);
    const int32_t x1 = editor_grid_x(a.right + 1) - 1;
    const int32_t y1 = editor_grid_y(a.bottom + 1) - 1;
    const int32_t last_x = g.origin + g.cell * g.cols - 1, last_y = g.origin + g.cell * g.rows - 1;
    auto dot = [&](int32_t x, int32_t y) {
        if (x < g.origin || y < g.origin || x > last_x || y > last_y) return;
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

// The tool from the press's cell to the release's, one undo step.
void carry_out(int32_t col, int32_t row) {
    if (!editor_glyph_editable()) return;
    if (shape == editor_shape::select) {
        if (dragging_selection) {
            if (col == anchor_col && row == anchor_row) return;
            editor_history_begin();
            selection = move_selection(col - anchor_col, row - anchor_row, !left_button);
            FONT.Create(&F);
            editor_history_commit();
        } else {
            selection = box_between(anchor_col, anchor_row, col, row);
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
    pressed = idle_press = false;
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
    if (!editor_glyph_editable()) return;
    const bool dragged = pressed && !idle_press && (CURS_X != press_x || CURS_Y != press_y);
    if (dragged && (shape == editor_shape::line || shape == editor_shape::box ||
                    shape == editor_shape::filled_box || (shape == editor_shape::select && dragging_selection))) {
        // The shape, or the moved selection, as the release would leave it.
        std::vector<preview_pixel> pixels;
        preview_sink = &pixels;
        const int32_t col = shown_col(CURS_X), row = shown_row(CURS_Y);
        put_shape(col, row);
        preview_sink = nullptr;
        for (const preview_pixel& p : pixels) editor_draw_grid_cell(p.col, p.row, p.v);
        if (shape == editor_shape::select) draw_outline(moved_area(col - anchor_col, row - anchor_row));
        return;
    }
    if (shape != editor_shape::select) return;
    if (dragged && !dragging_selection) {
        draw_outline(box_between(anchor_col, anchor_row, shown_col(CURS_X), shown_row(CURS_Y)));
    } else if (selection.held) {
        draw_outline(selection);
    }
}

const char* editor_shape_view_hint(int line) { return view_hint_of(shape, line); }

editor_shape editor_current_shape() { return shape; }

void editor_shape_reset() {
    shape = editor_shape::none;
    pressed = idle_press = false;
    selection = area{};
    clipboard = copied_area{};
}

int editor_shape_pass(int16_t from_x, int16_t from_y) {
    if (shape == editor_shape::none) return -1;
    const int32_t w = F.h.width, h = F.h.height;
    const bool down = B1 != 0 || B2 != 0;
    if (!pressed) {
        // A press that starts on the grid (on the editor's own grid the
        // frame counts as its edge cells; in the drawing view the cells alone).
        if (!down || w == 0 || h == 0) return -1;
        if (!editor_in_grid_area(from_x, from_y, w, h)) {
            // The drawing view's frame and margin are no cell: a press there
            // does nothing (no stroke either) until its release.
            if (!editor_drawing_view_on() || from_x > editor_grid_frame_right() || from_y > editor_grid_frame_bottom())
                return -1;
            pressed = idle_press = true;
            return 0;
        }
        pressed = true;
        left_button = B1 != 0;
        press_x = from_x;
        press_y = from_y;
        drag_in_margin = false;
        anchor_col = shown_col(from_x);
        anchor_row = shown_row(from_y);
        dragging_selection = shape == editor_shape::select && in_selection(anchor_col, anchor_row);
        return 0;
    }
    if (down) {
        if (idle_press || (REL_X == 0 && REL_Y == 0)) return 0;
        // Out to the margin of a large glyph's window: the window follows.
        (void)editor_view_drag_at(CURS_X, CURS_Y, &drag_in_margin);
        REDRAW = 1;  // the grid again, with the shape where the drag is now
        return 1;
    }
    pressed = false;
    if (idle_press) {
        idle_press = false;
        return 1;
    }
    carry_out(shown_col(CURS_X), shown_row(CURS_Y));
    REDRAW = 1;
    return 1;
}
