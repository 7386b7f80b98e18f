// KVXMAKER: the font editor. Owns the editor's global state (the two font
// objects, the working copy F, the colours, the cursor position, the
// redraw flags) and names every part of the program:
//   kvxmaker_main.cpp     globals, MAIN and its loop, DELETE_TEMP_FONT
//   draw_screen.cpp       DRAW_SCREEN: the editing screen
//   get_task.cpp          GET_TASK, MOUSE_POS: mouse regions and the command table
//   inline_commands.cpp   default font, goto, palette from picture, reset palette,
//                         palette component steps
//   dialog_file.cpp       SAVE_FONT, LOAD_FONT
//   dialog_new_font.cpp   CREATE_NEW_FONT
//   dialog_import.cpp     GET_CHARACTER_FROM, PCX_2_FONT
//   dialog_test.cpp       TEST_STRING
//   text_screens.cpp      INTRODUCTION, HELP_SCREEN, CONCLUSION
#pragma once
#include <cstdint>

#include "GRAPH.h"
#include "KVX_USE.h"

// ---- Global state -----------------------------------------------------
extern int16_t C_CHAR;      // character being edited, 0 .. F.h.character_num - 1
extern Lettra FONT;         // the font being edited: a deep copy of F
extern Lettra BIOS;         // the built-in 8x8 font for the editor's own text
extern int16_t DONE;        // non-zero ends the main loop
extern int16_t OFC;         // FORECOLOR for which the colour readout was drawn
extern uint16_t FORECOLOR;  // 0-255
extern uint16_t BACKCOLOR;  // 0-255
extern int16_t CURS_X, CURS_Y;  // mouse cursor, clamped to 0-320 x 0-200
extern int16_t REDRAW;      // 1 draw, 0 up to date, -1 (inside GET_TASK) mouse moved
extern KVX_Font F;          // the working copy; owns its three blocks
extern RGB_color_typ PAL[256];  // the graphics palette while a text screen is up
extern int16_t REL_X, REL_Y;    // motion counts of the last MOUSE_POS
extern int16_t B1, B2;          // left (0/1) and right (0/2) buttons of the last MOUSE_POS

// Longest file name the dialogs read: the host's path length.
inline constexpr int KVX_NAME_MAX = 4096;

// ---- Main loop (kvxmaker_main.cpp) ----------------------------------------
int MAIN();
void DELETE_TEMP_FONT(KVX_Font* f);
// After FONT took a new font (a file, the built-in one): DELETE_TEMP_FONT(&F)
// and FONT.Retrieve(&F). When there is no room for the copy, F is kept and
// FONT goes back to F's font, so the two never part; 0 then, 1 when done.
int16_t TAKE_FONT_INTO_F();

// ---- Screen and input ---------------------------------------------------
void DRAW_SCREEN();
// 1 when C_CHAR names a glyph of F at 1 or 8 bits per pixel whose pixels
// all lie inside F's glyph block (the grid shows cells and painting writes
// only then), else 0: no characters, no block, another depth.
int16_t CURRENT_GLYPH_EDITABLE();
void GET_TASK();
void MOUSE_POS();
// The grid cell painted last, which GET_TASK keeps from call to call so that
// a held button paints each cell once; (0, 0) at program start, (-1, -1)
// once the cursor rests inside the grid cells with both buttons up.
void SET_LAST_CELL(int16_t col, int16_t row);
int16_t LAST_CELL_COL();
int16_t LAST_CELL_ROW();

// ---- Inline commands (inline_commands.cpp) --------------------------------
// Each runs its own text screen, where it has one, and returns in mode 13h;
// GET_TASK does the bookkeeping after them (OFC, OMX, OMY).
void DEFAULT_FONT();          // "D": the built-in font at a depth and spacing option
void GOTO_CHARACTER();        // "G": jump to a character by number
void PALETTE_FROM_PICTURE();  // "P": all 256 registers from a PCX file
void RESET_PALETTE();         // "R": the mode set's default colours
// Adds `step` (as an unsigned byte) to one component of palette register
// FORECOLOR: component 0 red, 1 green, 2 blue. The register keeps 6 bits.
void STEP_PALETTE_COMPONENT(int component, int step);
// Reads the rest of the input line into a 32-byte buffer and drops it.
void DROP_REST_OF_LINE();

// ---- Dialogs ------------------------------------------------------------
void SAVE_FONT();
void LOAD_FONT();
void CREATE_NEW_FONT();
void GET_CHARACTER_FROM();
void PCX_2_FONT(uint8_t* character, uint16_t c_char, const uint8_t* picture, uint32_t x,
                uint32_t y, uint32_t depth, uint32_t width, uint32_t height);
void TEST_STRING();
void INTRODUCTION();
void HELP_SCREEN();
void CONCLUSION();
