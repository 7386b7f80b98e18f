// The drawing view (F3 turns it on and off; off at first, and remembered in
// the user's settings): for a font that fits, cells of 12, 9 or 6 pixels in
// the left half with grid lines between them, a cell of margin between the
// frame and the glyph, the clear pixel (index 0) of an 8-bit font as a
// checker, the cell under the mouse by column and row, the baseline and
// capitals guides (F4 and Shift+F4, editor_guides.cpp: kept beside the
// font's file, never in the font) and a sample line of running text at the
// font's advances. With it
// off the screen is the editor's own, pixel for pixel.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KVXMAKER.h"
#include "editor_tools.h"
#include "kvx_record.h"
#include "pc_settings.h"
#include "pc_video.h"

namespace {

constexpr const char* setting_key = "kvxmaker.drawing_view";
int view_on = -1;  // -1: not read from the settings yet
uint8_t grid_colour = 15;  // the lines' colour, found again at every drawing
constexpr const char sample_text[] = "Hamburgefonts 0123 The quick brown fox";

bool on() {
    if (view_on < 0) view_on = pc_setting(setting_key, "off") == "on" ? 1 : 0;
    return view_on == 1;
}

// The rows below the grid the view keeps: the cell readout, the sample
// line and the preview row.
int32_t rows_below(int32_t h) { return 10 + (h + 2) + (h + 1); }

// The largest cell that fits the font in the paint square, with the rows
// below; 0 when none does.
int32_t view_cell(int32_t w, int32_t h) {
    for (const int32_t cell : {12, 9, 6, 4}) {
        const int32_t right = 1 + cell * (w + 2), bottom = 1 + cell * (h + 2);
        if (right <= editor_paint_square_last && bottom <= editor_paint_square_last &&
            bottom + rows_below(h) < pc_screen_h)
            return cell;
    }
    return 0;
}

// The register that differs most from the colours of registers `a` and
// `b` (the farther of the two counts less).
uint8_t farthest_from(uint16_t a, uint16_t b, int fallback) {
    RGB_color_typ ca, cb;
    GET_PALETTE_REGISTER(static_cast<int16_t>(a), &ca);
    GET_PALETTE_REGISTER(static_cast<int16_t>(b), &cb);
    int best = fallback, best_distance = -1;
    for (int i = 0; i < 256; ++i) {
        RGB_color_typ c;
        GET_PALETTE_REGISTER(static_cast<int16_t>(i), &c);
        auto d = [&c](const RGB_color_typ& o) {
            return (c.red - o.red) * (c.red - o.red) + (c.green - o.green) * (c.green - o.green) +
                   (c.blue - o.blue) * (c.blue - o.blue);
        };
        const int distance = d(ca) < d(cb) ? d(ca) : d(cb);
        if (distance > best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

// The grid lines: the register farthest from the background's colour and
// from colour 0, so that they show on any palette.
uint8_t contrast_colour() { return farthest_from(BACKCOLOR, 0, 15); }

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

}  // namespace

editor_grid_geometry editor_grid_now() {
    if (!on()) return {editor_grid_cell, 1, 0};
    const int32_t cell = view_cell(F.h.width, F.h.height);
    if (cell == 0) return {editor_grid_cell, 1, 0};  // too large for the view: the editor's own grid
    return {cell, 1 + cell, 1};
}

bool editor_drawing_view_on() { return on() && editor_grid_now().margin == 1; }

void editor_toggle_drawing_view() {
    view_on = on() ? 0 : 1;
    pc_set_setting(setting_key, view_on == 1 ? "on" : "off");
    editor_say(view_on == 1 ? "drawing view on (F3)" : "drawing view off (F3)");
    // The grid changes its size: the screen is drawn anew from empty.
    BAR(0, 0, pc_screen_w - 1, pc_screen_h - 1, 0);
    REDRAW = 1;
}

void editor_drawing_view_forget() { view_on = -1; }

void editor_draw_grid_cell(int32_t col, int32_t row, uint8_t v) {
    const editor_grid_geometry g = editor_grid_now();
    const uint16_t colour = F.h.bits_per_pixel == 8 ? v : v != 0 ? FORECOLOR : BACKCOLOR;
    const int32_t left = editor_grid_start(col), top = editor_grid_start(row);
    if (g.margin == 0) {
        BAR(s16(left), s16(top), s16(left + g.cell - 1), s16(top + g.cell - 1), static_cast<int16_t>(colour));
        return;
    }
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
    const int32_t w = F.h.width, h = F.h.height;
    grid_colour = contrast_colour();
    const uint8_t lines = grid_colour;
    const editor_grid_geometry g = editor_grid_now();
    BAR(s16(g.origin - 1), s16(g.origin - 1), s16(editor_grid_start(w) - 1), s16(editor_grid_start(h) - 1), lines);
}

void editor_draw_view_guides() {
    if (!editor_drawing_view_on() || !editor_glyph_editable()) return;
    const int32_t w = F.h.width, h = F.h.height;
    const editor_grid_geometry g = editor_grid_now();
    const int32_t from = g.origin - g.cell + 1, to = editor_grid_start(w) + g.cell - 2;  // out into the margin
    // The guides: the register farthest from the grid lines' colour and the
    // background's.
    const uint8_t guide = farthest_from(grid_colour, BACKCOLOR, 12);
    const int baseline = editor_baseline();
    if (baseline >= 0 && baseline < h) {
        // The baseline: the grid line under its row, twice as thick.
        const int32_t y = editor_grid_start(baseline + 1) - 1;
        BAR(s16(from), s16(y - 1), s16(to), s16(y), guide);
    }
    const int capitals = editor_capitals();
    if (capitals >= 0 && capitals < h) {
        // The capitals line: the grid line over its row, as thick, in
        // dashes of the guides' and the grid's colour, so that it is told
        // from the baseline and the grid lines whatever the palette.
        const int32_t y = editor_grid_start(capitals) - 1;
        for (int32_t x = from; x <= to; ++x) {
            const uint8_t c = ((x - from) / 3) % 2 == 0 ? guide : grid_colour;
            PLOT_PIXEL_FAST(s16(x), s16(y), c);
            PLOT_PIXEL_FAST(s16(x), s16(y + 1), c);
        }
    }
    // The sample line at the font's real advances, above the preview row.
    const int32_t y = pc_screen_h - 1 - 2 * h - 3;
    BAR(0, s16(y), editor_paint_square_last, s16(y + h), static_cast<int16_t>(BACKCOLOR));
    int32_t x = 0;
    for (const char* p = sample_text; *p != '\0'; ++p) {
        const int c = static_cast<unsigned char>(*p);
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
    const int32_t y = editor_grid_frame_end(h) + 2;
    char text[40] = "                ";
    if (editor_in_grid_cells(CURS_X, CURS_Y, w, h))
        std::snprintf(text, sizeof text, "col %d row %d   ", int(editor_grid_index(CURS_X)),
                      int(editor_grid_index(CURS_Y)));
    BIOS.Putstr(0, s16(y), text, 15);
}
