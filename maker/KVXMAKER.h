// KVXMAKER: the font editor. Owns the editor's global state (the two font
// objects, the working copy F, the colours, the cursor position, the
// redraw flags) and names every part of the program:
//   kvxmaker_main.cpp     globals, MAIN and its loop, DELETE_TEMP_FONT
//   draw_screen.cpp       DRAW_SCREEN: the editing screen
//   get_task.cpp          GET_TASK, MOUSE_POS: mouse regions and the command table
//   inline_commands.cpp   default font, goto, palette from picture, reset palette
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

// ---- Screen and input ---------------------------------------------------
void DRAW_SCREEN();
void GET_TASK();
void MOUSE_POS();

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
