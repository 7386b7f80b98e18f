// A whole sheet at once: from the capture box's cell on the picture, the
// current character and the following ones take the following cells, left
// to right and then down, at a pitch of the box plus a gap. Only cells
// wholly inside the picture are taken; the font's last character ends it.
#include <cstdlib>

#include "editor_tools.h"
#include "pc_console.h"
#include "pc_video.h"

int editor_sheet_take(const uint8_t* picture, int32_t x, int32_t y, int32_t gap) {
    const int32_t w = F.h.width, h = F.h.height, n = F.h.character_num;
    if (picture == nullptr || w <= 0 || h <= 0 || gap < 0 || C_CHAR < 0 || C_CHAR >= n) return 0;
    const int32_t pitch_x = w + gap, pitch_y = h + gap;
    int taken = 0;
    int32_t code = C_CHAR;
    for (int32_t top = y; top + h <= PC_SCREEN_H && code < n; top += pitch_y) {
        for (int32_t left = x; left + w <= PC_SCREEN_W && code < n; left += pitch_x) {
            PCX_2_FONT(F.character, static_cast<uint16_t>(code), picture, uint32_t(left), uint32_t(top),
                       F.h.bits_per_pixel, uint32_t(w), uint32_t(h));
            ++code;
            ++taken;
        }
        if (x + w > PC_SCREEN_W) break;  // not even one cell across
    }
    return taken;
}

int editor_sheet_import(const uint8_t* picture, int32_t x, int32_t y) {
    editor_text_begin();
    dos::printf("Take the sheet from this cell on.\nGap between cells in pixels [0]:  ");
    // An empty line, or one that starts with no number, is the default 0.
    char line[32];
    dos::read_line(line, sizeof line);
    long gap = std::strtol(line, nullptr, 10);
    if (gap < 0) gap = 0;
    if (gap > PC_SCREEN_W) gap = PC_SCREEN_W;
    editor_text_end();
    return editor_sheet_take(picture, x, y, static_cast<int32_t>(gap));
}
