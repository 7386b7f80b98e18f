// The editor's global state, its two font objects and MAIN: the opening
// screen, the working copy, then the draw-and-task loop until quit.
#include <cstring>
#include <initializer_list>

#include "kvx_record.h"
#include "KVXMAKER.h"
#include "editor_tools.h"
#include "pc_memory.h"
#include "pc_session.h"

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
    if (f != nullptr) kvx_record_free(f);
}

int64_t editor_blocks_held(const KVX_Font& f) {
    if (f.character == nullptr) return 0;
    int64_t n = kvx_glyph_block_bytes(f.h);
    if (f.k.kern_string != nullptr) n += kvx_kern_block_bytes(f);
    if (f.palette.color != nullptr) n += kvx_palette_block_bytes(f.palette);
    return n;
}

int16_t editor_take_font_into_f() {
    // After F's blocks are released, Retrieve takes FONT's three blocks one
    // after another; they fit when their sum does.
    if (editor_blocks_held(FONT.font) > int64_t{farcoreleft()} + editor_blocks_held(F)) {
        FONT.Create(&F);  // room for F's own shape: FONT's blocks go first
        return 0;
    }
    DELETE_TEMP_FONT(&F);
    FONT.Retrieve(&F);
    return 1;
}

void editor_reset() {
    DELETE_TEMP_FONT(&F);
    F = KVX_Font{};
    for (Lettra* object : {&FONT, &BIOS}) {
        object->Load(nullptr, 1, 0x000F);
        object->Set_Clear(1);
        object->Redirect_Output(VIDEO_BUFFER);
    }
    C_CHAR = 0;
    DONE = 0;
    OFC = 16;
    FORECOLOR = 15;
    BACKCOLOR = 0;
    CURS_X = CURS_Y = 0;
    REDRAW = 1;
    std::memset(PAL, 0, sizeof PAL);
    REL_X = REL_Y = 0;
    B1 = B2 = 0;
    editor_set_last_cell(0, 0);
    editor_work_reset();
    editor_status_reset();
    editor_status_panel_forget();
    editor_drawing_view_forget();
    editor_guides_reset();
    editor_autosave_reset();
    OMX = OMY = -1;
    editor_readout_drawn();  // nothing owed: OFC differs from FORECOLOR
}

void editor_open() {
    // The window's close button and the host's end signals come to the
    // editor, which asks before unsaved work goes.
    pc_session_answer_close(1);
    pc_session_on_terminate(editor_save_on_terminate);
    pc_session_on_unsaved(editor_font_changed);
    FONT.Retrieve(&F);
    editor_set_font_changed(false);  // the built-in font, as taken
    editor_tools_start();
    // From here on both fonts draw their glyphs' background pixels too;
    // DRAW_SCREEN makes BIOS transparent for the two swatch letters only.
    FONT.Set_Clear(0);
    BIOS.Set_Clear(0);
    SETMODE(0x13);
    PUT_CURSOR_BUF(CURS_X, CURS_Y);
}

void editor_step() {
    // The cursor comes off before the screen is drawn and goes back on
    // after, so the block saved under it always matches the screen.
    PUT_CURSOR_BBUF(CURS_X, CURS_Y);
    DRAW_SCREEN();
    PUT_CURSOR_BUF(CURS_X, CURS_Y);
    editor_publish_status();
    GET_TASK();
}

void editor_close() {
    SETMODE(3);
    if (!editor_ended_by_close()) CONCLUSION();
}

int MAIN() {
    pc_session_answer_close(1);
    INTRODUCTION();
    editor_open();
    editor_offer_recovery();
    while (DONE == 0) editor_step();
    editor_close();
    return 0;
}
