// The glyph tools on the current character of F (clear, invert, shift with
// wrap-around, mirror, copy and paste), undo and redo, and the keys of all
// the editor's tools. Each tool is one undo step; FONT follows F.
#include <cstdio>
#include <vector>

#include "editor_tools.h"
#include "kvx_record.h"
#include "pc_console.h"
#include "pc_keyboard.h"

namespace {

// A glyph copied out of a font, kept when another font is loaded or made.
struct copied_glyph {
    bool held = false;
    int32_t width = 0, height = 0;
    uint8_t bits_per_pixel = 1;
    std::vector<uint8_t> pixels;  // row by row: 0/1, or the colour index
};
copied_glyph store;

// The current glyph's pixels, row by row.
std::vector<uint8_t> read_glyph() {
    const int32_t w = F.h.width, h = F.h.height;
    std::vector<uint8_t> p(size_t(w) * size_t(h));
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col)
            p[size_t(row) * w + col] = editor_pixel(C_CHAR, col, row);
    return p;
}

void write_glyph(const std::vector<uint8_t>& p) {
    const int32_t w = F.h.width, h = F.h.height;
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col)
            editor_set_pixel(C_CHAR, col, row, p[size_t(row) * w + col]);
}

// The background pixel of the working font: a clear bit, or BACKCOLOR.
uint8_t background() {
    return F.h.bits_per_pixel == 1 ? 0 : static_cast<uint8_t>(BACKCOLOR);
}

std::vector<uint8_t> transformed(const std::vector<uint8_t>& p, editor_glyph_tool tool) {
    const int32_t w = F.h.width, h = F.h.height;
    std::vector<uint8_t> out(p.size());
    const uint8_t fore = static_cast<uint8_t>(FORECOLOR), back = static_cast<uint8_t>(BACKCOLOR);
    for (int32_t row = 0; row < h; ++row) {
        for (int32_t col = 0; col < w; ++col) {
            // The pixel that comes to (col, row).
            int32_t c = col, r = row;
            switch (tool) {
                case editor_tool_shift_left:
                    c = (col + 1) % w;
                    break;
                case editor_tool_shift_right:
                    c = (col + w - 1) % w;
                    break;
                case editor_tool_shift_up:
                    r = (row + 1) % h;
                    break;
                case editor_tool_shift_down:
                    r = (row + h - 1) % h;
                    break;
                case editor_tool_mirror_left_right:
                    c = w - 1 - col;
                    break;
                case editor_tool_mirror_top_bottom:
                    r = h - 1 - row;
                    break;
                default:
                    break;
            }
            uint8_t v = p[size_t(r) * w + c];
            if (tool == editor_tool_clear) {
                v = background();
            } else if (tool == editor_tool_invert) {
                if (F.h.bits_per_pixel == 1) {
                    v = v ? 0 : 1;
                } else if (v == fore) {
                    v = back;
                } else if (v == back) {
                    v = fore;
                }
            }
            out[size_t(row) * w + col] = v;
        }
    }
    return out;
}

// The text-screen message for an undo or redo that found no room.
void tell_no_memory(const char* what) {
    char message[96];
    std::snprintf(message, sizeof message,
                  "There is not enough memory to %s: the font stays as it is.  Press any key...",
                  what);
    editor_show_error(message, editor_wait::any_key);
}

void undo_or_redo(bool undo) {
    editor_stroke_end();  // a stroke under way is a step of its own first
    const editor_history_result r = undo ? editor_history_undo() : editor_history_redo();
    if (r == editor_history_no_memory) tell_no_memory(undo ? "undo" : "redo");
}

}  // namespace

uint8_t editor_pixel(int code, int col, int row) {
    return kvx_pixel_get(F, code, col, row);
}

void editor_set_pixel(int code, int col, int row, uint8_t value) {
    kvx_pixel_set(&F, code, col, row, value);
}

void editor_apply_tool(editor_glyph_tool tool) {
    if (!editor_glyph_editable() || F.h.width == 0 || F.h.height == 0) return;
    editor_stroke_end();  // a stroke under way is a step of its own first
    editor_history_begin();
    write_glyph(transformed(read_glyph(), tool));
    FONT.Create(&F);
    editor_history_commit();
}

void editor_copy_glyph() {
    if (!editor_glyph_editable()) return;
    store.held = true;
    store.width = F.h.width;
    store.height = F.h.height;
    store.bits_per_pixel = F.h.bits_per_pixel;
    store.pixels = read_glyph();
}

void editor_paste_glyph() {
    if (!store.held || !editor_glyph_editable()) return;
    const int32_t w = F.h.width, h = F.h.height;
    const uint8_t depth = F.h.bits_per_pixel;
    std::vector<uint8_t> p(size_t(w) * size_t(h), background());
    for (int32_t row = 0; row < h && row < store.height; ++row) {
        for (int32_t col = 0; col < w && col < store.width; ++col) {
            uint8_t v = store.pixels[size_t(row) * store.width + col];
            if (store.bits_per_pixel != depth) {
                // Between depths: ink is the foreground colour, the
                // background colour is a clear bit.
                v = depth == 8 ? static_cast<uint8_t>(v ? FORECOLOR : BACKCOLOR)
                               : static_cast<uint8_t>(v != BACKCOLOR ? 1 : 0);
            }
            p[size_t(row) * w + col] = v;
        }
    }
    editor_stroke_end();
    editor_history_begin();
    write_glyph(p);
    FONT.Create(&F);
    editor_history_commit();
}

void editor_forget_copied_glyph() {
    store = copied_glyph{};
}

void editor_tools_start() {
    editor_history_clear();
    editor_stroke_reset();
    editor_forget_copied_glyph();
}

bool editor_tool_command(int code) {
    switch (code) {
        case editor_key_undo:
            undo_or_redo(true);
            return true;
        case editor_key_redo:
            undo_or_redo(false);
            return true;
        case editor_key_copy:
            editor_copy_glyph();
            return true;
        case editor_key_paste:
            editor_paste_glyph();
            return true;
        case 'I':
        case 'i':
            editor_apply_tool(editor_tool_invert);
            return true;
        case 'M':
        case 'm':
            editor_apply_tool(editor_tool_mirror_left_right);
            return true;
        case 'W':
        case 'w':
            editor_apply_tool(editor_tool_mirror_top_bottom);
            return true;
        case 'C':
        case 'c':
            editor_character_map();
            return true;
        default:
            return false;
    }
}

bool editor_tool_extended(int scan) {
    switch (scan) {
        case editor_scan_clear:
            editor_apply_tool(editor_tool_clear);
            return true;
        case editor_scan_shift_left:
            editor_apply_tool(editor_tool_shift_left);
            return true;
        case editor_scan_shift_right:
            editor_apply_tool(editor_tool_shift_right);
            return true;
        case editor_scan_shift_up:
            editor_apply_tool(editor_tool_shift_up);
            return true;
        case editor_scan_shift_down:
            editor_apply_tool(editor_tool_shift_down);
            return true;
        default:
            return false;
    }
}
