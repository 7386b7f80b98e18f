// A glyph taken from a picture scaled to the cell: with F's capture box on
// the picture, R lets the user drag a rectangle of any size (W: the whole
// picture), which becomes the current character's glyph at the font's
// width and height. Each glyph pixel stands for the part of the rectangle
// its cell covers: at least one picture pixel, the one under its top left
// corner when the rectangle is smaller than the glyph (nearest), all of
// them when it is larger (area).
//   1 bit: ink where the mean brightness of that part, in the picture's
//          own colours, is at least half of full white (a picture of light
//          drawing on a dark ground comes in as ink on paper; I inverts).
//   8 bits: the picture's colour index found most often there (the lowest
//          of a tie), as F takes the indexes under its box; the picture's
//          palette is not taken (P does that).
#include <algorithm>
#include <cstring>

#include "KVXMAKER.h"
#include "editor_tools.h"
#include "kvx_record.h"
#include "pc_keyboard.h"
#include "pc_video.h"

namespace {

int16_t clamp_to(int v, int low, int high) { return static_cast<int16_t>(v < low ? low : (v > high ? high : v)); }

// Brightness of a colour, 0-63000 (0.299 R + 0.587 G + 0.114 B, times 1000).
int32_t brightness(const RGB_color_typ& c) { return 299 * c.red + 587 * c.green + 114 * c.blue; }

}  // namespace

void editor_scaled_import(const uint8_t* picture, const RGB_color_typ* palette, int32_t x, int32_t y, int32_t w,
                          int32_t h) {
    const int32_t gw = F.h.width, gh = F.h.height;
    if (picture == nullptr || F.character == nullptr || C_CHAR < 0 || C_CHAR >= F.h.character_num || gw < 1 ||
        gh < 1 || w < 1 || h < 1)
        return;
    // A picture without colours of its own (every entry full white) is
    // judged by the screen's.
    RGB_color_typ colours[256];
    bool own = false;
    for (int i = 0; i < 256; ++i) own = own || palette[i].red != 63 || palette[i].green != 63 || palette[i].blue != 63;
    for (int i = 0; i < 256; ++i) {
        if (own) colours[i] = palette[i];
        else GET_PALETTE_REGISTER(static_cast<int16_t>(i), &colours[i]);
    }
    int32_t counts[256];
    for (int32_t row = 0; row < gh; ++row) {
        const int32_t y0 = y + row * h / gh, y1 = std::max(y0 + 1, y + (row + 1) * h / gh);
        for (int32_t col = 0; col < gw; ++col) {
            const int32_t x0 = x + col * w / gw, x1 = std::max(x0 + 1, x + (col + 1) * w / gw);
            int64_t sum = 0, n = 0;
            std::memset(counts, 0, sizeof counts);
            for (int32_t py = y0; py < y1; ++py) {
                for (int32_t px = x0; px < x1; ++px) {
                    const uint8_t v = px >= 0 && px < pc_screen_w && py >= 0 && py < pc_screen_h
                                          ? picture[py * pc_screen_w + px]
                                          : 0;
                    ++counts[v];
                    sum += brightness(colours[v]);
                    ++n;
                }
            }
            uint8_t value = 0;
            if (F.h.bits_per_pixel == 8) {
                for (int i = 1; i < 256; ++i) {
                    if (counts[i] > counts[value]) value = static_cast<uint8_t>(i);
                }
            } else {
                value = 2 * sum >= int64_t{63000} * n ? 1 : 0;
            }
            kvx_pixel_set(&F, C_CHAR, col, row, value);
        }
    }
}

bool editor_pick_picture_rectangle(pcx_picture_typ* picture, bool whole, int32_t* x, int32_t* y, int32_t* w,
                                   int32_t* h) {
    *x = 0;
    *y = 0;
    *w = pc_screen_w;
    *h = pc_screen_h;
    if (whole) return true;
    editor_hint("drag a rectangle over the picture: it is scaled to the glyph; W the whole picture, Esc leaves");
    PCX_SHOW_BUFFER(picture);  // the capture box goes
    bool dragging = false, taken = false;
    int16_t from_x = 0, from_y = 0, drawn_x = -1, drawn_y = -1;
    for (;;) {
        MOUSE_POS();
        CURS_X = clamp_to(CURS_X + REL_X, 0, pc_screen_w - 1);
        CURS_Y = clamp_to(CURS_Y + REL_Y, 0, pc_screen_h - 1);
        if (!dragging && B1 == 1) {
            dragging = true;
            from_x = CURS_X;
            from_y = CURS_Y;
        }
        if (dragging && (CURS_X != drawn_x || CURS_Y != drawn_y)) {
            // The outline on the rectangle's own edge pixels, over the picture
            // shown again (what is taken comes from the picture, not the screen).
            PCX_SHOW_BUFFER(picture);
            RECTANGLE(std::min(from_x, CURS_X), std::min(from_y, CURS_Y), std::max(from_x, CURS_X),
                      std::max(from_y, CURS_Y), 15);
            drawn_x = CURS_X;
            drawn_y = CURS_Y;
        }
        if (dragging && B1 == 0) {
            *x = std::min(from_x, CURS_X);
            *y = std::min(from_y, CURS_Y);
            *w = std::max(from_x, CURS_X) - *x + 1;
            *h = std::max(from_y, CURS_Y) - *y + 1;
            taken = true;
            break;
        }
        if (!dragging && kbhit() && pc_key_take_first_of(editor_whole_picture_keys) >= 0) {
            taken = true;
            break;
        }
        if (kbhit() && pc_key_take_first_of("\x1b") >= 0) break;
    }
    editor_hint(nullptr);
    return taken;
}
