// U: the shape of the whole working font. Rows added or removed at the top
// and bottom, columns at the left and right, every glyph's pixels kept where
// they stand against the others; the glyph count changed (new glyphs blank,
// glyphs cut only after a question); the spacing option changed (option 4's
// advances kept as the glyphs were spaced, or taken from the ink). One undo step through the command
// table; the new blocks come from the far heap within its budget.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KVXMAKER.h"
#include "editor_commands.h"
#include "editor_tools.h"
#include "kvx_plain.h"
#include "kvx_record.h"
#include "pc_console.h"
#include "pc_keyboard.h"
#include "pc_memory.h"

namespace {

// What the dialog asks for.
struct font_change {
    long top = 0, bottom = 0, left = 0, right = 0;  // rows and columns added (negative: removed)
    long count = 0;                                 // the new glyph count
    long spacing = 0;                               // the new spacing option, 0-4
    bool from_ink = false;                          // option 4: advances from the ink, not kept
    int scale = 1;                                  // 2: every pixel becomes 2 x 2 (no sides added)
};

// One number on the text screen; an empty line keeps `keep`. False on Esc.
bool ask(const char* prompt, long keep, long* value) {
    for (;;) {
        dos::printf("%s", prompt);
        char line[32];
        if (!editor_read_line(line, sizeof line)) return false;
        const char* p = line;
        while (*p == ' ') ++p;
        if (*p == '\0') {
            *value = keep;
            return true;
        }
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        while (end != nullptr && *end == ' ') ++end;
        if (end != p && end != nullptr && *end == '\0') {
            *value = std::clamp(v, -100000L, 100000L);
            return true;
        }
    }
}

void wait_key(const std::string& line) {
    dos::printf("\n%s Press a key...", line.c_str());
    if (getch() == 0) getch();
}

// The reason a change leaves the format, or "" when the new font fits it.
std::string outside_the_format(long width, long height, long count) {
    if (width < 1 || height < 1) return "a glyph needs at least one row and one column";
    if (width > 255 || height > 255) return "a glyph has at most 255 rows and 255 columns";
    if (count < 1 || count > 32767) return "a font has 1 to 32767 glyphs";
    KVX_Font_Header h = F.h;
    h.width = static_cast<uint8_t>(width);
    h.height = static_cast<uint8_t>(height);
    h.character_num = static_cast<int16_t>(count);
    if (!kvx_header_storable(h)) {
        return "the glyphs would take " + std::to_string(kvx_glyph_block_bytes(h)) +
               " bytes; a .kvx font holds at most " + std::to_string(kvx_max_block);
    }
    return "";
}

// F reshaped by `c`, through new blocks; false (F as it was) when the far
// heap has no room for them, with the reason in `why`.
bool reshape(const font_change& c, std::string* why) {
    KVX_Font fresh = F;
    fresh.h.width = static_cast<uint8_t>(c.scale * F.h.width + c.left + c.right);
    fresh.h.height = static_cast<uint8_t>(c.scale * F.h.height + c.top + c.bottom);
    fresh.h.character_num = static_cast<int16_t>(c.count);
    fresh.k.kern = static_cast<uint8_t>(c.spacing);
    const int64_t glyphs = kvx_glyph_block_bytes(fresh.h), advances = kvx_kern_block_bytes(fresh),
                  colours = kvx_palette_block_bytes(fresh.palette);
    // F's new blocks beside its old ones, then FONT's copy of them.
    if (glyphs + advances + colours > int64_t{farcoreleft()}) {
        *why = "not enough memory for the new font";
        return false;
    }
    fresh.character = static_cast<uint8_t*>(farmalloc(uint32_t(glyphs)));
    fresh.k.kern_string = advances > 0 ? static_cast<uint8_t*>(farmalloc(uint32_t(advances))) : nullptr;
    fresh.palette.color = colours > 0 ? static_cast<RGB_color_typ*>(farmalloc(uint32_t(colours))) : nullptr;
    if (!kvx_record_whole(fresh)) {
        kvx_record_free(&fresh);
        *why = "not enough memory for the new font";
        return false;
    }
    // Blank: no ink, or the font's clear pixel.
    const uint8_t blank = F.h.bits_per_pixel == 8 ? F.h.clear_pixel : 0;
    std::memset(fresh.character, 0, size_t(glyphs));
    for (int g = 0; g < fresh.h.character_num; ++g) {
        for (int row = 0; row < fresh.h.height; ++row) {
            for (int col = 0; col < fresh.h.width; ++col) {
                const long from_col = (col - c.left) / c.scale, from_row = (row - c.top) / c.scale;
                const bool inside = g < F.h.character_num && from_col >= 0 && from_col < F.h.width &&
                                    from_row >= 0 && from_row < F.h.height;
                kvx_pixel_set(&fresh, g, col, row,
                              inside ? kvx_pixel_get(F, g, int(from_col), int(from_row)) : blank);
            }
        }
    }
    // Option 4's advances: as the glyphs were spaced, their sides kept (they
    // grow or shrink with the columns; a new glyph advances its width), or
    // the ink width and one column.
    for (int g = 0; g < int(advances); ++g) {
        long was = fresh.h.width;
        if (c.from_ink) {
            was = kvx_plain_width(fresh, g) + 1;
        } else if (g < F.h.character_num) {
            const long ink = kvx_plain_width(F, g);
            switch (F.k.kern) {
                case Monospaced: was = F.h.width + 1; break;
                case Mono_Script: was = F.h.width; break;
                case Script: was = ink; break;
                case Normal_Space: was = ink + 1; break;
                default: was = F.k.kern_string != nullptr ? F.k.kern_string[g] : F.h.width; break;
            }
            was = was * c.scale + c.left + c.right;
        }
        fresh.k.kern_string[g] = static_cast<uint8_t>(std::clamp(was, 0L, 255L));
    }
    if (colours > 0) std::memcpy(fresh.palette.color, F.palette.color, size_t(colours));
    DELETE_TEMP_FONT(&F);
    F = fresh;
    // FONT's copy: its old blocks go first when both do not fit.
    if (int64_t{farcoreleft()} < glyphs + advances + colours) FONT.Delete();
    FONT.Create(&F);
    C_CHAR = static_cast<int16_t>(std::min<int>(C_CHAR, F.h.character_num - 1));
    return true;
}

void font_shape_dialog() {
    if (F.character == nullptr || F.h.width == 0 || F.h.height == 0) return;
    editor_text_begin();
    dos::printf("The font: %d x %d, %d glyphs.\n"
                "Add rows and columns (a negative number removes them; Return keeps 0):\n\n",
                F.h.width, F.h.height, F.h.character_num);
    font_change c;
    const bool answered = ask("Rows at the top:  ", 0, &c.top) && ask("Rows at the bottom:  ", 0, &c.bottom) &&
                          ask("Columns at the left:  ", 0, &c.left) && ask("Columns at the right:  ", 0, &c.right);
    char count_prompt[64];
    std::snprintf(count_prompt, sizeof count_prompt, "Glyphs (Return keeps %d):  ", F.h.character_num);
    char spacing_prompt[64];
    std::snprintf(spacing_prompt, sizeof spacing_prompt, "Spacing option 0-4 (Return keeps %d):  ", F.k.kern);
    if (!answered || !ask(count_prompt, F.h.character_num, &c.count) ||
        !ask(spacing_prompt, F.k.kern, &c.spacing)) {
        editor_text_end();
        return;
    }
    if (c.spacing < 0 || c.spacing > 4) {
        editor_say("Font not changed: the spacing options are 0 to 4");
        wait_key("Not changed: the spacing options are 0 to 4.");
        editor_text_end();
        return;
    }
    if (c.spacing == Font_Defined_Space) {
        dos::printf("\nAdvances: K keeps them as the glyphs are spaced now, I takes them from the ink:  ");
        for (;;) {
            const int key = getch();
            if (key == 27) {
                editor_text_end();
                return;
            }
            if (key == 0) getch();
            if (key == 'k' || key == 'K' || key == 'i' || key == 'I') {
                c.from_ink = key == 'i' || key == 'I';
                break;
            }
        }
    }
    const long width = F.h.width + c.left + c.right, height = F.h.height + c.top + c.bottom;
    const std::string outside = outside_the_format(width, height, c.count);
    if (!outside.empty()) {
        editor_say("Font not changed: " + outside);
        wait_key("Not changed: " + outside + ".");
        editor_text_end();
        return;
    }
    if (c.count < F.h.character_num) {
        dos::printf("\nGlyphs %ld to %d are cut. Cut them (Y/N)?  ", c.count, F.h.character_num - 1);
        for (;;) {
            const int key = getch();
            if (key == 'y' || key == 'Y') break;
            if (key == 'n' || key == 'N' || key == 27) {
                editor_text_end();
                return;
            }
            if (key == 0) getch();
        }
    }
    if (width == F.h.width && height == F.h.height && c.count == F.h.character_num && c.spacing == F.k.kern &&
        !c.from_ink) {
        editor_text_end();
        return;
    }
    std::string why;
    if (!reshape(c, &why)) {
        editor_say("Font not changed: " + why);
        wait_key("Not changed: " + why + ".");
        editor_text_end();
        return;
    }
    editor_text_end();
    editor_say("The font is now " + std::to_string(F.h.width) + " x " + std::to_string(F.h.height) + ", " +
               std::to_string(F.h.character_num) + " glyphs, spacing option " + std::to_string(F.k.kern) +
               (c.from_ink ? " (advances from the ink)" : ""));
}

}  // namespace

void editor_font_shape() {
    font_shape_dialog();
    ++OFC;
}

void editor_font_scale_2() {
    if (F.character == nullptr || F.h.width == 0 || F.h.height == 0) return;
    font_change c;
    c.scale = 2;
    c.count = F.h.character_num;
    c.spacing = F.k.kern;
    const std::string outside = outside_the_format(2L * F.h.width, 2L * F.h.height, c.count);
    std::string why = outside;
    if (outside.empty() && reshape(c, &why)) {
        editor_say("The font is now " + std::to_string(F.h.width) + " x " + std::to_string(F.h.height) +
                   ", every pixel doubled");
        return;
    }
    editor_say("Font not doubled: " + why);
    editor_show_error(("Error: not doubled: " + why + ". Press a key...").c_str(), editor_wait::any_key);
}

namespace {

// A tool of the range dialog: its key, what it is called, what it does.
struct range_tool {
    int code, scan;  // an ordinary key, or 0 and an extended key's second code
    const char* said;
    void (*run)();
};
const range_tool range_tools[] = {
    {'c', 0, "Cleared", editor_tool_clear},
    {0, editor_scan_clear, "Cleared", editor_tool_clear},
    {'i', 0, "Inverted", editor_tool_invert},
    {'m', 0, "Mirrored left-right", editor_tool_mirror_left_right},
    {'w', 0, "Mirrored top-bottom", editor_tool_mirror_top_bottom},
    {0, pc_scan::left, "Shifted left", editor_tool_shift_left},
    {0, pc_scan::right, "Shifted right", editor_tool_shift_right},
    {0, pc_scan::up, "Shifted up", editor_tool_shift_up},
    {0, pc_scan::down, "Shifted down", editor_tool_shift_down},
};

std::string range_text(long first, long last) {
    return first == last ? "character " + std::to_string(first)
                         : "characters " + std::to_string(first) + "-" + std::to_string(last);
}

// Glyphs first..last copied to `to` on (overlapping ranges too), their
// advances with them; moving leaves the background where they were and
// nothing came.
void copy_range(long first, long last, long to, bool move) {
    const int w = F.h.width, h = F.h.height;
    const long n = last - first + 1;
    std::vector<uint8_t> held(size_t(n) * size_t(w) * size_t(h));
    std::vector<uint8_t> advances;
    for (long g = 0; g < n; ++g)
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                held[(size_t(g) * h + row) * w + col] = editor_pixel(int(first + g), col, row);
    if (F.k.kern_string != nullptr && kvx_kern_block_bytes(F) > 0) {
        advances.assign(F.k.kern_string + first, F.k.kern_string + last + 1);
    }
    if (move) {
        for (long g = first; g <= last; ++g)
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col) editor_set_pixel(int(g), col, row, editor_background_pixel());
    }
    for (long g = 0; g < n; ++g) {
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                editor_set_pixel(int(to + g), col, row, held[(size_t(g) * h + row) * w + col]);
        if (!advances.empty()) F.k.kern_string[to + g] = advances[size_t(g)];
    }
    FONT.Create(&F);
}

void range_dialog() {
    if (!editor_glyph_editable() || F.h.width == 0 || F.h.height == 0) return;
    const long count = F.h.character_num;
    editor_text_begin();
    dos::printf("A tool on a range of characters (0-%ld; Return takes %d):\n\n", count - 1, C_CHAR);
    long first = 0, last = 0;
    if (!ask("From character:  ", C_CHAR, &first) || !ask("To character:  ", first, &last)) {
        editor_text_end();
        return;
    }
    if (first > last) std::swap(first, last);
    if (first < 0 || last >= count) {
        const std::string why = "the font has characters 0-" + std::to_string(count - 1) + " (U adds more)";
        editor_say("Not done: " + why);
        wait_key("Not done: " + why + ".");
        editor_text_end();
        return;
    }
    dos::printf("\n%s: C or Del clear, I invert, M mirror left-right, W mirror top-bottom,\n"
                "arrows shift one pixel, K copy to, V move to; Esc leaves:  ",
                range_text(first, last).c_str());
    for (;;) {
        int code = getch(), scan = 0;
        if (code == 0) scan = getch();
        if (code == 27) break;
        if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
        if (code == 'k' || code == 'v') {
            long to = 0;
            dos::printf("\n\n");
            if (!ask("To character:  ", first, &to)) break;
            if (to < 0 || to + (last - first) >= count) {
                const std::string why = "characters " + std::to_string(to) + "-" +
                                        std::to_string(to + last - first) + " are not all in the font (0-" +
                                        std::to_string(count - 1) + "; U adds more)";
                editor_say("Not done: " + why);
                wait_key("Not done: " + why + ".");
                break;
            }
            copy_range(first, last, to, code == 'v');
            editor_say(std::string(code == 'v' ? "Moved " : "Copied ") + range_text(first, last) + " to " +
                       std::to_string(to));
            break;
        }
        const range_tool* tool = nullptr;
        for (const range_tool& t : range_tools) {
            if (code != 0 ? t.code == code : t.scan == scan) tool = &t;
        }
        if (tool == nullptr) continue;
        editor_tool_over_range(tool->run, int(first), int(last));
        editor_say(std::string(tool->said) + " " + range_text(first, last));
        break;
    }
    editor_text_end();
}

}  // namespace

void editor_range_tool() {
    range_dialog();
    ++OFC;
}
