// TEST_STRING: the font at work on a line of text. A font with its own
// advance table (spacing option 4) gets a small width editor: step through
// the characters and widen or narrow each while the line is drawn again.
#include <cstdio>

#include "KVXMAKER.h"
#include "pc_console.h"
#include "pc_keyboard.h"
#include "pc_video.h"

namespace {

char test_line[322];  // at most 321 characters

// The current character's advance entry, or null when the working copy has
// none (no characters, no table, or a character outside it).
uint8_t* current_advance() {
    if (F.k.kern_string == nullptr || C_CHAR < 0 || C_CHAR >= F.h.character_num) return nullptr;
    return &F.k.kern_string[C_CHAR];
}

// The width editor's glyph and its four status lines, 9 rows apart: the
// glyph at row 71 with the lines from row 80 for fonts up to 9 high; a
// taller glyph pushes the lines down below it, and once they would leave
// the screen they stand on its last rows with the glyph ending just above
// them (a glyph taller than that shows its top rows only).
constexpr int16_t status_pitch = 9;
struct status_layout {
    int16_t glyph_y, status_y;
};
status_layout layout_for(int height) {
    constexpr int glyph_y = 71, status_y = 80, status_rows = 4 * status_pitch;
    constexpr int lowest = pc_screen_h - status_rows;  // 164
    if (glyph_y + height <= status_y) return {glyph_y, status_y};
    if (glyph_y + height + 1 <= lowest) {
        return {glyph_y, static_cast<int16_t>(glyph_y + height + 1)};
    }
    const int top = lowest - 1 - height;
    return {static_cast<int16_t>(top > 0 ? top : 0), static_cast<int16_t>(lowest)};
}

}  // namespace

void TEST_STRING() {
    editor_text_begin();
    // How many characters of the font's full width fit across the screen; a
    // font of width 0 takes no room per character and is counted as width 1.
    const int fit = pc_screen_w / (F.h.width > 0 ? F.h.width : 1);
    dos::printf("Enter string to test font with (%d characters max.):\n", fit);
    const bool typed = editor_read_line(test_line, sizeof test_line);
    editor_text_end();
    if (!typed) return;  // left with Esc: no test

    const uint16_t color = static_cast<uint16_t>(BACKCOLOR * 256 + FORECOLOR);
    if (F.k.kern != Font_Defined_Space) {
        FONT.Putstr(0, 0, test_line, color);
        BIOS.Putstr(0, 80, "Press a key...", color);
        getch();
        BAR(0, 0, pc_screen_w - 1, pc_screen_h - 1, 0);
        return;
    }

    const int16_t n = F.h.character_num;
    const status_layout at = layout_for(F.h.height);
    for (;;) {
        FONT.Putstr(0, 0, test_line, color);
        if (C_CHAR >= 0 && C_CHAR < n) FONT.Putch(0, at.glyph_y, C_CHAR, color);
        uint8_t* advance = current_advance();
        char status[64];
        std::snprintf(status, sizeof status, "Character #%d, Kern width = %d", C_CHAR,
                      advance != nullptr ? *advance : 0);
        const int16_t y = at.status_y;
        BIOS.Putstr(0, y, status, color);
        BIOS.Putstr(0, static_cast<int16_t>(y + status_pitch), "+,- Adjust current character", color);
        BIOS.Putstr(0, static_cast<int16_t>(y + 2 * status_pitch), "<,> Adjust space width", color);
        BIOS.Putstr(0, static_cast<int16_t>(y + 3 * status_pitch), "Hit return when finished", color);

        const int key = getch();
        switch (key) {
            case '+':
            case '=': C_CHAR = editor_next_character(C_CHAR); break;
            case '-':
            case '_': C_CHAR = editor_previous_character(C_CHAR); break;
            case '<':
            case ',':
                if (advance != nullptr) {
                    *advance = static_cast<uint8_t>(*advance - 1);
                    FONT.Create(&F);
                }
                break;
            case '>':
            case '.':
                if (advance != nullptr) {
                    *advance = static_cast<uint8_t>(*advance + 1);
                    FONT.Create(&F);
                }
                break;
            default:
                break;
        }
        BAR(0, 0, pc_screen_w - 1, pc_screen_h - 1, static_cast<int16_t>(BACKCOLOR));
        if (key == 13) break;
    }
}
