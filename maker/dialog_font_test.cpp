// TEST_STRING: the font at work on a line of text. A font with its own
// advance table (spacing option 4) gets a small width editor: step through
// the characters and widen or narrow each while the line is drawn again.
// Beside the keys of its label: a typed character, or a click on the test
// line (the mouse cursor shown), becomes the current one,
// Tab (Ctrl+I) takes the current character's advance from its ink and
// Ctrl+A every character's, as spacing option 3 measures it (ink width + 1);
// an advance stops at 0 and 255; the line holds the number of characters
// its prompt names, so it never runs past the screen onto its own start.
#include <cstdio>

#include "KVXMAKER.h"
#include "pc_console.h"
#include "pc_keyboard.h"
#include "pc_video.h"

namespace {

char test_line[322];  // at most 321 characters

// The keys the width editor takes beyond its label's.
constexpr int key_advance_from_ink = 9;    // Tab, Ctrl+I
constexpr int key_every_advance_from_ink = 1;  // Ctrl+A

// The advance spacing option 3 gives character c: one past its rightmost
// ink column, plus one (a blank glyph: half the width, plus one).
uint8_t ink_advance(int16_t c) {
    const int w = FONT.get_width(c) + 1;
    return static_cast<uint8_t>(w < 0 ? 0 : w > 255 ? 255 : w);
}

// Whether `key` is a character the user typed to make current: a code the
// editor's label gives no meaning, that names a character of the font.
bool picks_character(int key) {
    switch (key) {
        case '+': case '=': case '-': case '_': case '<': case ',': case '>': case '.': case 13: case 0:
            return false;
        default:
            return key >= 32 && key < F.h.character_num;
    }
}

// The character of the test line under (x, y), as Putstr placed it with
// the font's advance table; -1 for none.
int16_t character_at(int32_t x, int32_t y) {
    if (y < 0 || y >= F.h.height) return -1;
    int32_t pen = 0;
    for (const char* p = test_line; *p != '\0'; ++p) {
        const int code = static_cast<uint8_t>(*p);
        const int32_t advance =
            code < F.h.character_num && F.k.kern_string != nullptr ? F.k.kern_string[code] : 0;
        const int32_t right = pen + (advance > 0 ? advance : F.h.width);
        if (x >= pen && x < right && code < F.h.character_num) return static_cast<int16_t>(code);
        pen += advance;
    }
    return -1;
}

// Waits for the width editor's next key code; meanwhile the mouse cursor
// moves, and a click on a character of the test line makes it current
// (returned as -1: only a redraw follows). The cursor shows only once the
// mouse has moved, so the screen stays as it was for the keyboard alone.
bool mouse_used = false;

int next_key() {
    if (mouse_used) PUT_CURSOR_BUF(CURS_X, CURS_Y);
    for (;;) {
        MOUSE_POS();
        if (REL_X != 0 || REL_Y != 0) {
            if (mouse_used) PUT_CURSOR_BBUF(CURS_X, CURS_Y);
            mouse_used = true;
            const int32_t x = int32_t{CURS_X} + REL_X, y = int32_t{CURS_Y} + REL_Y;
            CURS_X = static_cast<int16_t>(x < 0 ? 0 : x > pc_screen_w ? pc_screen_w : x);
            CURS_Y = static_cast<int16_t>(y < 0 ? 0 : y > pc_screen_h ? pc_screen_h : y);
            PUT_CURSOR_BUF(CURS_X, CURS_Y);
        }
        if (B1 != 0) {
            const int16_t clicked = character_at(CURS_X, CURS_Y);
            while (B1 != 0) MOUSE_POS();  // the release stays here
            if (clicked >= 0) {
                if (mouse_used) PUT_CURSOR_BBUF(CURS_X, CURS_Y);
                C_CHAR = clicked;
                return -1;
            }
        }
        if (kbhit()) {
            if (mouse_used) PUT_CURSOR_BBUF(CURS_X, CURS_Y);
            return getch();
        }
    }
}

void say_what_the_keys_do() {
    char hint[224];
    std::snprintf(hint, sizeof hint,
                  "widths: +/-, a typed character or a click on the line picks (#%d now), </> its advance, Tab "
                  "its advance from the ink, Ctrl+A every advance from the ink, Return ends",
                  C_CHAR);
    editor_hint(hint);
}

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
    // The line takes what the prompt names (what fits across the screen at
    // the font's full width), so it never runs past the edge onto its start.
    const size_t room = static_cast<size_t>(fit) + 1 < sizeof test_line ? static_cast<size_t>(fit) + 1 : sizeof test_line;
    const bool typed = editor_read_line(test_line, room);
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
    mouse_used = false;
    for (;;) {
        say_what_the_keys_do();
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

        const int key = next_key();
        switch (key) {
            case '+':
            case '=': C_CHAR = editor_next_character(C_CHAR); break;
            case '-':
            case '_': C_CHAR = editor_previous_character(C_CHAR); break;
            case '<':
            case ',':
                // An advance stops at 0: a wrap to 255 would throw the line
                // across the screen.
                if (advance != nullptr && *advance > 0) {
                    *advance = static_cast<uint8_t>(*advance - 1);
                    FONT.Create(&F);
                }
                break;
            case '>':
            case '.':
                if (advance != nullptr && *advance < 255) {
                    *advance = static_cast<uint8_t>(*advance + 1);
                    FONT.Create(&F);
                }
                break;
            case key_advance_from_ink:
                if (advance != nullptr) {
                    *advance = ink_advance(C_CHAR);
                    FONT.Create(&F);
                }
                break;
            case key_every_advance_from_ink:
                if (F.k.kern_string != nullptr) {
                    for (int16_t c = 0; c < n; ++c) F.k.kern_string[c] = ink_advance(c);
                    FONT.Create(&F);
                }
                break;
            default:
                if (picks_character(key)) C_CHAR = static_cast<int16_t>(key);
                break;
        }
        BAR(0, 0, pc_screen_w - 1, pc_screen_h - 1, static_cast<int16_t>(BACKCOLOR));
        if (key == 13) break;
    }
    editor_hint(nullptr);
}
