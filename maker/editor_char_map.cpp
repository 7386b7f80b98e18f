// The character map: every character of the working font at its real size,
// in pages of as many glyph boxes as fit above the status line, the current
// one outlined in white and its number on the status line. The mouse
// cursor moves as on the editing screen; the map has its own small loop of
// cursor off, draw when something changed, cursor on, wait for one event.
#include <cstdio>

#include "KVXMAKER.h"
#include "editor_tools.h"
#include "kvx_record.h"
#include "pc_keyboard.h"
#include "pc_video.h"

namespace {

constexpr int key_return = 13, key_esc = 27;

int32_t clamp(int32_t v, int32_t low, int32_t high) {
    return v < low ? low : v > high ? high : v;
}

// Whether glyph `code` has no ink: drawn as a grey dot in its box, so an
// empty character is told from none.
bool blank(int32_t code) {
    for (int row = 0; row < F.h.height; ++row) {
        for (int col = 0; col < F.h.width; ++col) {
            if (editor_is_ink(kvx_pixel_get(F, code, col, row), F.h.bits_per_pixel)) return false;
        }
    }
    return true;
}

// The character under screen position (x, y) on the page, or -1.
int32_t code_at(const editor_map_layout& l, int32_t page, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= pc_screen_w || y >= editor_map_status_y) return -1;
    const int32_t col = x / l.pitch_x, row = y / l.pitch_y;
    if (col >= l.columns || row >= l.rows) return -1;
    const int32_t code = page * l.per_page + row * l.columns + col;
    return code < F.h.character_num ? code : -1;
}

void draw_page(const editor_map_layout& l, int32_t selected) {
    const int32_t n = F.h.character_num, w = F.h.width, h = F.h.height;
    BAR(0, 0, pc_screen_w - 1, pc_screen_h - 1, 0);
    const int32_t page = n > 0 ? selected / l.per_page : 0;
    const int32_t pages = n > 0 ? (n + l.per_page - 1) / l.per_page : 0;
    const uint16_t colour = static_cast<uint16_t>(BACKCOLOR * 256 + FORECOLOR);
    for (int32_t i = 0; i < l.per_page; ++i) {
        const int32_t code = page * l.per_page + i;
        if (code >= n) break;
        const int32_t x = (i % l.columns) * l.pitch_x, y = (i / l.columns) * l.pitch_y;
        FONT.Putch(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1),
                   static_cast<int16_t>(code), colour);
        if (blank(code)) PLOT_PIXEL_FAST(static_cast<int16_t>(x + 1 + w / 2), static_cast<int16_t>(y + 1 + h / 2), 8);
        if (code == selected) {
            RECTANGLE(static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<int16_t>(x + w + 1), static_cast<int16_t>(y + h + 1), 15);
        }
    }
    BAR(0, editor_map_status_y, pc_screen_w - 1, pc_screen_h - 1, 0);
    char text[96];
    if (n > 0) {
        // The selected code, the character it is in CP437's printable
        // range, and the codes the page shows.
        const int32_t first = page * l.per_page, last = first + l.per_page - 1 < n - 1 ? first + l.per_page - 1 : n - 1;
        char shown[8] = "";
        if (selected >= 32 && selected < 127) std::snprintf(shown, sizeof shown, " '%c'", char(selected));
        std::snprintf(text, sizeof text, "#%d%s  codes %d-%d  page %d/%d", int(selected), shown, int(first),
                      int(last), int(page + 1), int(pages));
    } else {
        std::snprintf(text, sizeof text, "No characters  Esc: back");
    }
    BIOS.Putstr(0, editor_map_status_y, text, 15);
}

}  // namespace

editor_map_layout editor_map_layout_for(int32_t width, int32_t height) {
    editor_map_layout l{};
    l.pitch_x = width + 2;
    l.pitch_y = height + 2;
    l.columns = pc_screen_w / l.pitch_x > 0 ? pc_screen_w / l.pitch_x : 1;
    l.rows = editor_map_status_y / l.pitch_y > 0 ? editor_map_status_y / l.pitch_y : 1;
    l.per_page = l.columns * l.rows;
    return l;
}

void editor_character_map() {
    const int32_t n = F.h.character_num;
    const editor_map_layout l = editor_map_layout_for(F.h.width, F.h.height);
    int32_t selected = n > 0 ? clamp(C_CHAR, 0, n - 1) : 0;
    OMX = OMY = -1;  // the editing screen goes: nothing under the cursor to put back
    editor_hint("map: arrows, Page Up/Down, Home, End or the mouse pick; Return or a click goes there, Esc goes back");
    bool dirty = true, done = false;
    while (!done) {
        PUT_CURSOR_BBUF(CURS_X, CURS_Y);
        if (dirty) draw_page(l, selected);
        dirty = false;
        PUT_CURSOR_BUF(CURS_X, CURS_Y);

        const int32_t before = selected;
        for (bool event = false; !event;) {
            MOUSE_POS();
            if (REL_X != 0 || REL_Y != 0) {
                CURS_X = static_cast<int16_t>(clamp(int32_t{CURS_X} + REL_X, 0, pc_screen_w));
                CURS_Y = static_cast<int16_t>(clamp(int32_t{CURS_Y} + REL_Y, 0, pc_screen_h));
                const int32_t hovered = code_at(l, selected / l.per_page, CURS_X, CURS_Y);
                if (hovered >= 0) selected = hovered;
                event = true;
            }
            if (B1 != 0) {
                // A click goes to the character under it; the release is
                // waited for here, so it never reaches the editing screen.
                const int32_t clicked = code_at(l, selected / l.per_page, CURS_X, CURS_Y);
                while (B1 != 0) MOUSE_POS();
                if (clicked >= 0) {
                    C_CHAR = static_cast<int16_t>(clicked);
                    done = true;
                }
                event = true;
            }
            if (!done && kbhit()) {
                event = true;
                int key = getch();
                int32_t step = 0;
                if (key == 0) {
                    switch (getch()) {
                        case 0x4B:
                            step = -1;
                            break;  // Left
                        case 0x4D:
                            step = 1;
                            break;  // Right
                        case 0x48:
                            step = -l.columns;
                            break;  // Up
                        case 0x50:
                            step = l.columns;
                            break;  // Down
                        case 0x49:
                            step = -l.per_page;
                            break;  // Page Up
                        case 0x51:
                            step = l.per_page;
                            break;  // Page Down
                        case 0x47:
                            step = -selected;
                            break;  // Home
                        case 0x4F:
                            step = n - 1 - selected;
                            break;  // End
                        default:
                            break;
                    }
                    key = -1;
                }
                if (n > 0) selected = clamp(selected + step, 0, n - 1);
                if (key == key_return && n > 0) {
                    C_CHAR = static_cast<int16_t>(selected);
                    done = true;
                } else if (key == key_esc) {
                    done = true;
                }
            }
        }
        dirty = selected != before;
    }
    editor_hint(nullptr);
    // Back to the editing screen, which is drawn whole, readout included.
    BAR(0, 0, pc_screen_w - 1, pc_screen_h - 1, 0);
    editor_screen_cleared();
}
