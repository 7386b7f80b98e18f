// The drawing view (F3 turns it on and off; off at first, and remembered in
// the user's settings): for a font that fits, cells of 12, 9, 6 or 4 pixels
// in the left half with grid lines between them, a cell of margin between
// the frame and the glyph, the clear pixel (index 0) of an 8-bit font as a
// checker, the cell under the mouse by column and row and the tool's hint
// under the frame, the baseline and capitals guides (F4 and Shift+F4,
// editor_guides.cpp: kept beside the font's file, never in the font) and a
// sample line of running text (its text the user's, ") at the font's advances. A glyph too large
// for the smallest cell is shown through a window onto it (cells of 4) that
// Alt+arrows and clicks on the margin move, the readout saying which
// columns and rows it shows. With the view off the screen is the editor's
// own, pixel for pixel.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KVXMAKER.h"
#include "editor_tools.h"
#include "kvx_record.h"
#include "pc_console.h"
#include "pc_settings.h"
#include "pc_video.h"

namespace {

constexpr const char* setting_key = "kvxmaker.drawing_view";
constexpr const char* sample_key = "kvxmaker.sample";
int view_on = -1;  // -1: not read from the settings yet
uint8_t grid_colour = 15;  // the lines' colour, found again at every drawing
constexpr const char default_sample[] = "Hamburgefonts 0123 The quick brown fox";
int32_t pan_col = 0, pan_row = 0;  // the window's wish; the geometry keeps it inside the glyph
bool press_seen = false;  // the buttons' press was seen by the margin's pass

bool on() {
    if (view_on < 0) view_on = pc_setting(setting_key, "off") == "on" ? 1 : 0;
    return view_on == 1;
}

// Below the frame: lines of the built-in font 10 rows apart (the cell
// under the mouse and the tool's two-line hint; with a window also the
// columns and rows it shows), then the sample line (h + 2 rows, when it
// fits) and the preview row (from 199 - h).
constexpr int32_t text_pitch = 10;
constexpr int32_t text_chars = (editor_paint_square_last + 1) / 8;  // 18 to a line
constexpr int32_t whole_lines = 3, window_lines = 5;
constexpr int32_t window_cell = 4;  // the smallest cell that keeps its grid line

// The first row past the text: the sample line's top, or the preview row's.
int32_t text_limit(int32_t h, bool sample) { return sample ? pc_screen_h - 4 - 2 * h : pc_screen_h - 1 - h; }

struct view_layout {
    int32_t cell = 0, cols = 0, rows = 0;  // cell 0: none fits
    bool window = false, sample = false;
};

// The largest cell that shows the whole glyph with the text below, with the
// sample line if it can be; else a window of cells of 4 onto the glyph.
view_layout layout_for(int32_t w, int32_t h) {
    for (const bool sample : {true, false}) {
        for (const int32_t cell : {12, 9, 6, 4}) {
            const int32_t right = 1 + cell * (w + 2), bottom = 1 + cell * (h + 2);
            if (right <= editor_paint_square_last && bottom <= editor_paint_square_last &&
                bottom + text_pitch * whole_lines <= text_limit(h, sample))
                return {cell, w, h, false, sample};
        }
    }
    const int32_t most_cols = (editor_paint_square_last - 1) / window_cell - 2;
    for (const bool sample : {true, false}) {
        int32_t bottom = text_limit(h, sample) - text_pitch * window_lines;
        if (bottom > editor_paint_square_last) bottom = editor_paint_square_last;
        const int32_t rows = (bottom - 1) / window_cell - 2;
        if (sample && rows < h) continue;
        if (rows < 1) break;
        return {window_cell, w < most_cols ? w : most_cols, h < rows ? h : rows, true, sample};
    }
    return {};
}

view_layout layout_now() { return on() ? layout_for(F.h.width, F.h.height) : view_layout{}; }

// The register that differs most from the colours of registers `a`, `b`
// and `c` (the nearest of them counts).
uint8_t farthest_from(uint16_t a, uint16_t b, uint16_t c, int fallback) {
    RGB_color_typ from[3];
    GET_PALETTE_REGISTER(static_cast<int16_t>(a), &from[0]);
    GET_PALETTE_REGISTER(static_cast<int16_t>(b), &from[1]);
    GET_PALETTE_REGISTER(static_cast<int16_t>(c), &from[2]);
    int best = fallback, best_distance = -1;
    for (int i = 0; i < 256; ++i) {
        RGB_color_typ r;
        GET_PALETTE_REGISTER(static_cast<int16_t>(i), &r);
        int distance = -1;
        for (const RGB_color_typ& o : from) {
            const int d = (r.red - o.red) * (r.red - o.red) + (r.green - o.green) * (r.green - o.green) +
                          (r.blue - o.blue) * (r.blue - o.blue);
            if (distance < 0 || d < distance) distance = d;
        }
        if (distance > best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

// The grid lines: the register farthest from the background's colour,
// from colour 0 and from the foreground's, so that they (and the clear
// pixel's checker) show on any palette and never look like ink.
uint8_t contrast_colour() { return farthest_from(BACKCOLOR, 0, FORECOLOR, 15); }

// The advance Putstr gives character c.
int advance_of(int c) {
    switch (F.k.kern) {
        case Monospaced: return F.h.width + 1;
        case Mono_Script: return F.h.width;
        case Script: return FONT.get_width(static_cast<int16_t>(c));
        case Normal_Space: return FONT.get_width(static_cast<int16_t>(c)) + 1;
        case Font_Defined_Space: return F.k.kern_string != nullptr ? F.k.kern_string[c] : 0;
        default: return F.h.width;
    }
}

int16_t s16(int32_t v) { return static_cast<int16_t>(v); }

// One line of the text below the frame, blanks to its end wiping what the
// last one left.
void text_line(int32_t line, const std::string& text) {
    std::string t = text.substr(0, size_t(text_chars));
    t.resize(size_t(text_chars), ' ');
    BIOS.Putstr(0, s16(editor_grid_frame_bottom() + 2 + text_pitch * line), t.c_str(), 15);
}

// "cols 0-33 of 60" (shorter when the numbers are long).
std::string shown_part(const char* what, int32_t first, int32_t count, int32_t of) {
    char text[40];
    std::snprintf(text, sizeof text, "%s %d-%d of %d", what, int(first), int(first + count - 1), int(of));
    if (std::string(text).size() > size_t(text_chars))
        std::snprintf(text, sizeof text, "%s %d-%d/%d", what, int(first), int(first + count - 1), int(of));
    return text;
}

// The window moved by (dc, dr) times half of what it shows.
void pan(int dc, int dr) {
    const view_layout l = layout_now();
    if (!l.window || !editor_glyph_editable()) {
        editor_say("the whole glyph is shown (Alt+arrows move the drawing view's window)");
        return;
    }
    const editor_grid_geometry g = editor_grid_now();
    const int32_t step_c = g.cols / 2 > 0 ? g.cols / 2 : 1, step_r = g.rows / 2 > 0 ? g.rows / 2 : 1;
    pan_col = g.first_col + dc * step_c;
    pan_row = g.first_row + dr * step_r;
    const editor_grid_geometry n = editor_grid_now();
    pan_col = n.first_col;
    pan_row = n.first_row;
    editor_say(shown_part("cols", n.first_col, n.cols, F.h.width) + ", " +
               shown_part("rows", n.first_row, n.rows, F.h.height));
    REDRAW = 1;
}

// Which way a click at (x, y) on the window's margin moves it (0, 0: none).
void margin_direction(int32_t x, int32_t y, int* dc, int* dr) {
    *dc = *dr = 0;
    const editor_grid_geometry g = editor_grid_now();
    const int32_t left = g.origin, right = g.origin + g.cell * g.cols - 1;
    const int32_t top = g.origin, bottom = g.origin + g.cell * g.rows - 1;
    const int32_t frame_right = editor_grid_frame_right(), frame_bottom = editor_grid_frame_bottom();
    const bool across = y >= top && y <= bottom, down = x >= left && x <= right;
    if (across && x >= 0 && x < left && g.first_col > 0) *dc = -1;
    if (across && x > right && x <= frame_right && g.first_col + g.cols < F.h.width) *dc = 1;
    if (down && y >= 0 && y < top && g.first_row > 0) *dr = -1;
    if (down && y > bottom && y <= frame_bottom && g.first_row + g.rows < F.h.height) *dr = 1;
}

// A mark in the margin where the glyph goes on: a small arrow, 3 pixels
// deep and 5 across, pointing out of the window.
void draw_margin_marks() {
    const editor_grid_geometry g = editor_grid_now();
    const int32_t mid_x = g.origin + g.cell * g.cols / 2, mid_y = g.origin + g.cell * g.rows / 2;
    const int32_t right = g.origin + g.cell * g.cols, bottom = g.origin + g.cell * g.rows;
    const uint8_t c = grid_colour;
    for (int32_t d = 0; d < 3; ++d) {
        for (int32_t k = -d; k <= d; ++k) {
            if (g.first_col > 0) PLOT_PIXEL_FAST(s16(1 + d), s16(mid_y + k), c);
            if (g.first_col + g.cols < F.h.width) PLOT_PIXEL_FAST(s16(right + 2 - d), s16(mid_y + k), c);
            if (g.first_row > 0) PLOT_PIXEL_FAST(s16(mid_x + k), s16(1 + d), c);
            if (g.first_row + g.rows < F.h.height) PLOT_PIXEL_FAST(s16(mid_x + k), s16(bottom + 2 - d), c);
        }
    }
}

}  // namespace

editor_grid_geometry editor_grid_now() {
    const int32_t w = F.h.width, h = F.h.height;
    const view_layout l = layout_now();
    if (l.cell == 0) return {editor_grid_cell, 1, 0, 0, 0, w, h};  // the editor's own grid
    const int32_t first_col = pan_col < 0 ? 0 : pan_col > w - l.cols ? w - l.cols : pan_col;
    const int32_t first_row = pan_row < 0 ? 0 : pan_row > h - l.rows ? h - l.rows : pan_row;
    return {l.cell, 1 + l.cell, 1, first_col, first_row, l.cols, l.rows};
}

bool editor_drawing_view_on() { return layout_now().cell != 0; }

void editor_toggle_drawing_view() {
    view_on = on() ? 0 : 1;
    pc_set_setting(setting_key, view_on == 1 ? "on" : "off");
    editor_say(view_on == 1 ? "drawing view on (F3)" : "drawing view off (F3)");
    // The grid changes its size: the screen is drawn anew from empty.
    BAR(0, 0, pc_screen_w - 1, pc_screen_h - 1, 0);
    REDRAW = 1;
}

void editor_drawing_view_forget() {
    view_on = -1;
    pan_col = pan_row = 0;
    press_seen = false;
}

void editor_pan_left() { pan(-1, 0); }
void editor_pan_right() { pan(1, 0); }
void editor_pan_up() { pan(0, -1); }
void editor_pan_down() { pan(0, 1); }

int editor_view_pass(int16_t from_x, int16_t from_y) {
    const bool down = B1 != 0 || B2 != 0;
    if (!down) {
        press_seen = false;
        return -1;
    }
    if (press_seen) return -1;
    press_seen = true;
    if (!layout_now().window || !editor_glyph_editable()) return -1;
    int dc = 0, dr = 0;
    margin_direction(from_x, from_y, &dc, &dr);
    if (dc == 0 && dr == 0) return -1;
    // A click on the margin: the window moves once, at the press; the rest
    // of the press does nothing but move the cursor.
    pan(dc, dr);
    while (B1 != 0 || B2 != 0) {
        MOUSE_POS();
        const int32_t x = int32_t{CURS_X} + REL_X, y = int32_t{CURS_Y} + REL_Y;
        CURS_X = s16(x < 0 ? 0 : x > pc_screen_w ? pc_screen_w : x);
        CURS_Y = s16(y < 0 ? 0 : y > pc_screen_h ? pc_screen_h : y);
    }
    press_seen = false;
    return 1;
}

bool editor_view_drag_at(int16_t x, int16_t y, bool* in_margin) {
    int dc = 0, dr = 0;
    if (layout_now().window && editor_glyph_editable()) margin_direction(x, y, &dc, &dr);
    const bool entered = (dc != 0 || dr != 0) && !*in_margin;
    *in_margin = dc != 0 || dr != 0;
    if (entered) pan(dc, dr);
    return entered;
}

std::string editor_sample_text() { return pc_setting(sample_key, default_sample); }

void editor_edit_sample_text() {
    editor_text_begin();
    dos::printf("The sample line: %s\nIts new text (Return keeps it):  ", editor_sample_text().c_str());
    char line[editor_name_max] = "";
    if (editor_read_line(line, sizeof line)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (!text.empty()) {
            pc_set_setting(sample_key, text);
            editor_say("sample line: " + text);
        }
    }
    editor_text_end();
}

void editor_draw_grid_cell(int32_t col, int32_t row, uint8_t v) {
    const editor_grid_geometry g = editor_grid_now();
    const uint16_t colour = F.h.bits_per_pixel == 8 ? v : v != 0 ? FORECOLOR : BACKCOLOR;
    const int32_t left = editor_grid_x(col), top = editor_grid_y(row);
    if (g.margin == 0) {
        BAR(s16(left), s16(top), s16(left + g.cell - 1), s16(top + g.cell - 1), static_cast<int16_t>(colour));
        return;
    }
    if (!editor_grid_shows(col, row)) return;  // outside the window
    const int32_t last = g.cell - 2;  // the cell's last column before its grid line
    if (F.h.bits_per_pixel == 8 && v == 0) {
        // The clear pixel: a checker of colour 0 and the grid's colour.
        const uint8_t other = grid_colour;
        const int32_t half = g.cell / 2;
        for (int32_t y = 0; y <= last; ++y)
            for (int32_t x = 0; x <= last; ++x)
                PLOT_PIXEL_FAST(s16(left + x), s16(top + y), ((x / half + y / half) % 2 == 0) ? 0 : other);
        return;
    }
    BAR(s16(left), s16(top), s16(left + last), s16(top + last), static_cast<int16_t>(colour));
}

void editor_draw_view_grid_lines() {
    if (!editor_drawing_view_on()) return;
    grid_colour = contrast_colour();
    const editor_grid_geometry g = editor_grid_now();
    BAR(s16(g.origin - 1), s16(g.origin - 1), s16(g.origin + g.cell * g.cols - 1), s16(g.origin + g.cell * g.rows - 1),
        grid_colour);
    draw_margin_marks();
}

void editor_draw_view_guides() {
    if (!editor_drawing_view_on() || !editor_glyph_editable()) return;
    const int32_t w = F.h.width, h = F.h.height;
    const editor_grid_geometry g = editor_grid_now();
    // The guides run out into the margin, in the register farthest from
    // the grid lines' colour and the background's.
    const int32_t from = g.origin - g.cell + 1, to = editor_grid_frame_right() - 2;
    const uint8_t guide = farthest_from(grid_colour, BACKCOLOR, BACKCOLOR, 12);
    const int baseline = editor_baseline();
    if (baseline >= g.first_row && baseline < g.first_row + g.rows) {
        // The baseline: the grid line under its row, twice as thick.
        const int32_t y = editor_grid_y(baseline + 1) - 1;
        BAR(s16(from), s16(y - 1), s16(to), s16(y), guide);
    }
    const int capitals = editor_capitals();
    if (capitals >= g.first_row && capitals < g.first_row + g.rows) {
        // The capitals line: the grid line over its row, as thick, in
        // dashes of the guides' and the grid's colour, so that it is told
        // from the baseline and the grid lines whatever the palette.
        const int32_t y = editor_grid_y(capitals) - 1;
        for (int32_t x = from; x <= to; ++x) {
            const uint8_t c = ((x - from) / 3) % 2 == 0 ? guide : grid_colour;
            PLOT_PIXEL_FAST(s16(x), s16(y), c);
            PLOT_PIXEL_FAST(s16(x), s16(y + 1), c);
        }
    }
    if (!layout_now().sample) return;
    // The sample line at the font's real advances, above the preview row.
    const int32_t y = pc_screen_h - 1 - 2 * h - 3;
    BAR(0, s16(y), editor_paint_square_last, s16(y + h), static_cast<int16_t>(BACKCOLOR));
    int32_t x = 0;
    for (const char c8 : editor_sample_text()) {
        const int c = static_cast<unsigned char>(c8);
        if (c >= F.h.character_num) continue;
        const int a = advance_of(c);
        if (x + w > editor_paint_square_last) break;
        FONT.Putch(s16(x), s16(y), static_cast<int16_t>(c), static_cast<uint16_t>(BACKCOLOR * 256 + FORECOLOR));
        x += a;
    }
}

void editor_draw_view_readout() {
    if (!editor_drawing_view_on()) return;
    const int32_t w = F.h.width, h = F.h.height;
    std::string cell;
    if (editor_in_grid_cells(CURS_X, CURS_Y, w, h))
        cell = "col " + std::to_string(editor_grid_col_at(CURS_X)) + " row " + std::to_string(editor_grid_row_at(CURS_Y));
    int32_t line = 0;
    text_line(line++, cell);
    if (layout_now().window) {
        const editor_grid_geometry g = editor_grid_now();
        text_line(line++, shown_part("cols", g.first_col, g.cols, w));
        text_line(line++, shown_part("rows", g.first_row, g.rows, h));
    }
    // What the tool waits for, and how to leave it.
    text_line(line++, editor_shape_view_hint(0));
    text_line(line++, editor_shape_view_hint(1));
}
