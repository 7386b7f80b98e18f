// A whole sheet at once: from the capture box's cell on the picture, the
// current character and the following ones take the following cells, left
// to right and then down, at a pitch of the cell plus a gap. The cell is
// the font's size unless the user gives another: a smaller cell goes to the
// glyph's top left corner with background around it, a larger one is cut.
// Only cells wholly inside the picture are taken; the font's last character
// ends it.
#include <cstdlib>

#include "editor_tools.h"
#include "pc_console.h"
#include "pc_video.h"

namespace {

// Glyph `code` from the cell_w x cell_h cell at (left, top), which lies
// inside the picture: what the cell does not cover is background.
void take_cell(int32_t code, const uint8_t* picture, int32_t left, int32_t top, int32_t cell_w,
               int32_t cell_h) {
    if (!editor_glyph_in_block(code)) return;
    for (int32_t row = 0; row < F.h.height; ++row) {
        for (int32_t col = 0; col < F.h.width; ++col) {
            uint8_t v = editor_background_pixel();
            if (col < cell_w && row < cell_h) {
                const uint8_t p = picture[size_t(top + row) * pc_screen_w + size_t(left + col)];
                v = F.h.bits_per_pixel == 1 ? (p != 0 ? 1 : 0) : p;
            }
            editor_set_pixel(code, col, row, v);
        }
    }
}

}  // namespace

int editor_sheet_take(const uint8_t* picture, int32_t x, int32_t y, const editor_sheet& sheet) {
    const int32_t n = F.h.character_num;
    if (picture == nullptr || F.h.width <= 0 || F.h.height <= 0 || sheet.gap < 0 || C_CHAR < 0 ||
        C_CHAR >= n || sheet.cell_width < 0 || sheet.cell_height < 0)
        return 0;
    // The font's own cell goes through PCX_2_FONT as a single glyph does.
    const bool own_cell = (sheet.cell_width == 0 || sheet.cell_width == F.h.width) &&
                          (sheet.cell_height == 0 || sheet.cell_height == F.h.height);
    const int32_t w = sheet.cell_width > 0 ? sheet.cell_width : F.h.width;
    const int32_t h = sheet.cell_height > 0 ? sheet.cell_height : F.h.height;
    const int32_t pitch_x = w + sheet.gap, pitch_y = h + sheet.gap;
    const int32_t last = sheet.count > 0 && sheet.count < n - C_CHAR ? C_CHAR + sheet.count : n;
    int taken = 0;
    int32_t code = C_CHAR;
    for (int32_t top = y; top + h <= pc_screen_h && code < last; top += pitch_y) {
        int32_t across = 0;
        for (int32_t left = x; left + w <= pc_screen_w && code < last; left += pitch_x) {
            if (sheet.across > 0 && across == sheet.across) break;
            if (own_cell) {
                PCX_2_FONT(F.character, static_cast<uint16_t>(code), picture, uint32_t(left),
                           uint32_t(top), F.h.bits_per_pixel, uint32_t(w), uint32_t(h));
            } else {
                take_cell(code, picture, left, top, w, h);
            }
            ++code;
            ++taken;
            ++across;
        }
        if (across == 0) break;  // not even one cell across
    }
    return taken;
}

namespace {

// One answer: a number of at least 0, or `otherwise` for an empty line or
// one that starts with no number; at most `most`.
int32_t ask(const char* prompt, int32_t otherwise, int32_t most) {
    dos::printf("%s", prompt);
    char line[32];
    dos::read_line(line, sizeof line);
    char* end = nullptr;
    const long v = std::strtol(line, &end, 10);
    if (end == line || v < 0) return otherwise;
    return v > most ? most : static_cast<int32_t>(v);
}

// The cell's size: "W" (a square), "WxH" or "W H"; the font's size for an
// empty line or one that starts with no number.
void ask_cell(editor_sheet* sheet) {
    dos::printf("Cell size in pixels, W or WxH [%dx%d, the font's]:  ", int(F.h.width), int(F.h.height));
    char line[32];
    dos::read_line(line, sizeof line);
    char* end = nullptr;
    const long cw = std::strtol(line, &end, 10);
    if (end == line || cw <= 0) return;
    long ch = cw;
    if (*end == 'x' || *end == 'X' || *end == ' ') {
        char* after = nullptr;
        const long v = std::strtol(end + 1, &after, 10);
        if (after != end + 1 && v > 0) ch = v;
    }
    sheet->cell_width = static_cast<int32_t>(cw > pc_screen_w ? pc_screen_w : cw);
    sheet->cell_height = static_cast<int32_t>(ch > pc_screen_h ? pc_screen_h : ch);
}

}  // namespace

int editor_sheet_import(const uint8_t* picture, int32_t x, int32_t y) {
    editor_text_begin();
    dos::printf("Take the sheet from this cell on.\n");
    editor_sheet sheet;
    ask_cell(&sheet);
    sheet.gap = ask("Gap between cells in pixels [0]:  ", 0, pc_screen_w);
    sheet.across = ask("Cells across [as many as the picture holds]:  ", 0, pc_screen_w);
    sheet.count = ask("Characters to take [to the font's end]:  ", 0, 65535);
    editor_text_end();
    return editor_sheet_take(picture, x, y, sheet);
}
