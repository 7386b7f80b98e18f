// The editor's global state, its two font objects and MAIN: the opening
// screen, the working copy, then the draw-and-task loop until quit.
#include <cstring>

#include "KVXMAKER.h"
#include "editor_tools.h"
#include "pc_memory.h"

// Built before MAIN in this order (FONT, then BIOS) and destroyed after it
// in the reverse order; both start as the built-in 8x8 font at 1 bit per
// pixel, transparent.
Lettra FONT(nullptr);
Lettra BIOS(nullptr);

int16_t C_CHAR = 0;
int16_t DONE = 0;
int16_t OFC = 16;  // differs from FORECOLOR, so the first screen draws the readout
uint16_t FORECOLOR = 15;
uint16_t BACKCOLOR = 0;
int16_t CURS_X = 0, CURS_Y = 0;
int16_t REDRAW = 1;
KVX_Font F = {};  // nothing until MAIN takes its copy of FONT
RGB_color_typ PAL[256] = {};
int16_t REL_X = 0, REL_Y = 0;
int16_t B1 = 0, B2 = 0;

void DELETE_TEMP_FONT(KVX_Font* f) {
    if (f == nullptr) return;
    farfree(f->k.kern_string);  // farfree ignores null
    farfree(f->character);
    farfree(f->palette.color);
    f->k.kern_string = nullptr;
    f->character = nullptr;
    f->palette.color = nullptr;
}

namespace {

// The bytes of the three blocks a font record holds (or would hold).
uint32_t BLOCK_BYTES(const KVX_Font& f) {
    if (f.character == nullptr) return 0;
    uint32_t n = static_cast<uint32_t>(KVX_BLOCK_SIZE(f.h));
    if (f.k.kern_string != nullptr) n += static_cast<uint32_t>(f.h.character_num);
    if (f.palette.color != nullptr) n += 3u * f.palette.color_num;
    return n;
}

}  // namespace

int16_t TAKE_FONT_INTO_F() {
    // After F's blocks are released, Retrieve takes FONT's three blocks one
    // after another; they fit when their sum does.
    if (BLOCK_BYTES(FONT.font) > uint64_t{farcoreleft()} + BLOCK_BYTES(F)) {
        FONT.Create(&F);  // room for F's own shape: FONT's blocks go first
        return 0;
    }
    DELETE_TEMP_FONT(&F);
    FONT.Retrieve(&F);
    return 1;
}

int MAIN() {
    INTRODUCTION();
    FONT.Retrieve(&F);
    editor_tools_start();
    // From here on both fonts draw their glyphs' background pixels too;
    // DRAW_SCREEN makes BIOS transparent for the two swatch letters only.
    FONT.Set_Clear(0);
    BIOS.Set_Clear(0);
    SETMODE(0x13);
    PUT_CURSOR_BUF(CURS_X, CURS_Y);
    while (DONE == 0) {
        // The cursor comes off before the screen is drawn and goes back on
        // after, so the block saved under it always matches the screen.
        PUT_CURSOR_BBUF(CURS_X, CURS_Y);
        DRAW_SCREEN();
        PUT_CURSOR_BUF(CURS_X, CURS_Y);
        GET_TASK();
    }
    SETMODE(3);
    CONCLUSION();
    return 0;
}
