// A whole sheet at once: from the capture box's cell on the picture, the
// current character and the following ones take the following cells, left
// to right and then down, at a pitch of the box plus a gap. Only cells
// wholly inside the picture are taken; the font's last character ends it.
#include <cstdlib>

#include "editor_tools.h"
#include "pc_console.h"
#include "pc_video.h"

int editor_sheet_take(const uint8_t* picture, int32_t x, int32_t y, const editor_sheet& sheet) {
    const int32_t w = F.h.width, h = F.h.height, n = F.h.character_num;
    if (picture == nullptr || w <= 0 || h <= 0 || sheet.gap < 0 || C_CHAR < 0 || C_CHAR >= n)
        return 0;
    const int32_t pitch_x = w + sheet.gap, pitch_y = h + sheet.gap;
    const int32_t last = sheet.count > 0 && sheet.count < n - C_CHAR ? C_CHAR + sheet.count : n;
    int taken = 0;
    int32_t code = C_CHAR;
    for (int32_t top = y; top + h <= pc_screen_h && code < last; top += pitch_y) {
        int32_t across = 0;
        for (int32_t left = x; left + w <= pc_screen_w && code < last; left += pitch_x) {
            if (sheet.across > 0 && across == sheet.across) break;
            PCX_2_FONT(F.character, static_cast<uint16_t>(code), picture, uint32_t(left),
                       uint32_t(top), F.h.bits_per_pixel, uint32_t(w), uint32_t(h));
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

}  // namespace

int editor_sheet_import(const uint8_t* picture, int32_t x, int32_t y) {
    editor_text_begin();
    dos::printf("Take the sheet from this cell on.\n");
    editor_sheet sheet;
    sheet.gap = ask("Gap between cells in pixels [0]:  ", 0, pc_screen_w);
    sheet.across = ask("Cells across [as many as the picture holds]:  ", 0, pc_screen_w);
    sheet.count = ask("Characters to take [to the font's end]:  ", 0, 65535);
    editor_text_end();
    return editor_sheet_take(picture, x, y, sheet);
}
