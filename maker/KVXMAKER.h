// KVXMAKER: the font editor. Owns the editor's global state (the two font
// objects, the working copy F, the colours, the cursor position, the
// redraw flags) and names every part of the program:
//   kvxmaker_main.cpp     globals, MAIN and its loop, DELETE_TEMP_FONT, the reset
//   editor_prompts.cpp    the text-screen round trip, errors, prompts, the readout owed
//   editor_work.cpp       unsaved changes: the question, quitting, the recovery file
//   editor_status.cpp     the status line the host shows: file, changes, hint, message
//   editor_autosave.cpp   the recovery file kept on a timer
//   editor_recovery_offer.cpp  a recovery file found at the start, offered back
//   draw_screen.cpp       DRAW_SCREEN: the editing screen (regions in editor_layout.h)
//   get_task.cpp          GET_TASK, MOUSE_POS: the passes and the mouse regions
//   editor_commands.cpp   the command table: every key and button (editor_commands.h)
//   editor_characters.cpp next and previous character, goto character
//   editor_default_font.cpp  the default font
//   editor_palette_commands.cpp  component steps, palette from picture, reset palette
//   editor_undo.cpp, editor_stroke.cpp, editor_glyph_tools.cpp, editor_char_map.cpp,
//   editor_sheet_import.cpp  the tools for real work (editor_tools.h)
//   dialog_file.cpp       SAVE_FONT, LOAD_FONT
//   dialog_new_font.cpp   CREATE_NEW_FONT
//   dialog_import.cpp     GET_CHARACTER_FROM, PCX_2_FONT
//   dialog_font_test.cpp  TEST_STRING
//   text_screens.cpp      INTRODUCTION, HELP_SCREEN, CONCLUSION
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GRAPH.h"
#include "KVX_USE.h"
#include "editor_layout.h"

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
inline constexpr int editor_name_max = 4096;

// ---- Main loop and state (kvxmaker_main.cpp) ------------------------------
// MAIN: INTRODUCTION, editor_open, editor_step until DONE, editor_close.
int MAIN();
void DELETE_TEMP_FONT(KVX_Font* f);
// The editor's state as at program start: FONT and BIOS the built-in 1-bit
// font (transparent, drawing to the screen), F empty with its blocks freed,
// every global at its first value, the last painted cell (0, 0), nothing
// saved under the mouse cursor (OMX = OMY = -1). The machine is left alone.
void editor_reset();
// The start of editing, after the opening screen: F takes its copy of FONT,
// both fonts draw their glyph backgrounds, mode 13h, the cursor drawn.
void editor_open();
// One iteration of the editing loop: cursor off, the screen drawn when it
// must be, cursor on, then one task (GET_TASK).
void editor_step();
// The end of editing: mode 03h and the closing text (none after the
// window's close button).
void editor_close();
// After FONT took a new font (a file, the built-in one): DELETE_TEMP_FONT(&F)
// and FONT.Retrieve(&F). When there is no room for the copy, F is kept and
// FONT goes back to F's font, so the two never part; 0 then, 1 when done.
int16_t editor_take_font_into_f();
// The bytes of the blocks a font record holds (null blocks count 0).
int64_t editor_blocks_held(const KVX_Font& f);

// ---- Text screens (editor_prompts.cpp) ----------------------------------------
// Every text screen inside the editing loop is one round trip: begin parks
// the palette in PAL (from mode 13h; on a text screen already, PAL keeps
// what it holds) and sets mode 03h, which clears the screen; end sets mode
// 13h again, puts the palette back and does the bookkeeping of a cleared
// screen.
void editor_text_begin();
void editor_text_end();
// The screen was cleared (a mode set, or a screen of the editor's own):
// nothing saved under the cursor goes back (OMX = OMY = -1), and the colour
// readout is owed.
void editor_screen_cleared();
// The colour readout is owed (a cleared screen, a change of the foreground's
// register) until DRAW_SCREEN draws it again. The commands add to OFC as
// their table entries say; GET_TASK makes OFC differ from FORECOLOR while
// the readout is owed, whatever the counts came to.
void editor_owe_readout();
bool editor_readout_owed();
void editor_readout_drawn();
// How an error message waits: for any one key, or for Return only.
enum class editor_wait { any_key, return_key };
// An error on the text screen (a round trip of its own when called from
// graphics mode): the line `message`, then the wait.
void editor_show_error(const char* message, editor_wait wait);
// What F and P say when the far heap has no room for a picture.
inline constexpr const char* editor_no_room_for_picture = "Error: Not enough memory for the picture. Press a key...";

// Prompts on the text screen, through the console's line input. Esc on an
// empty line leaves a prompt (Esc on a line that holds text erases it).
// A line: false when it was left with Esc (buf is then empty).
bool editor_read_line(char* buf, size_t size);
// A file name, as editor_read_line reads it: a name with a character
// beyond ASCII (a layout's letters such as ü type code page 437 codes,
// which the host's file system would store under another name) or a
// control code is refused with a message on the text screen, left on
// Return, and the prompt counts as left (false).
bool editor_read_file_name(char* buf, size_t size);
// A decimal number as the console reads it: 1 with *value set, 0 when no
// number stands there (the text stays for the next read), -1 when the
// prompt was left with Esc.
int editor_read_number(long* value);

// ---- Unsaved work (editor_work.cpp) ------------------------------------------
// Whether the working font changed since it was last loaded, saved, made
// (N) or taken from the built-in font (D): F differs from the font as it
// was then, or the screen colours of its range from its colours then (an
// undo back to that font is no change). Setting false takes F as it is now
// for that font (the four commands do); setting true marks a change that
// stays until then.
bool editor_font_changed();
void editor_set_font_changed(bool changed);
// No changes, no file, not ended by a close (part of editor_reset).
void editor_work_reset();
// The file the working font was last loaded from or saved to ("" for none:
// the built-in font, a new one). Saving over another existing file asks.
const char* editor_font_file();
void editor_set_font_file(const char* name);
// Before a command that would drop the working font (Q, the window's close
// button, N, D, L): with unsaved changes, asks on the text screen whether to
// save first (through the save dialog), to go on without saving, or to go
// back. True when the command may go on: no changes, saved, or dropped by
// choice. Returns in mode 13h with the bookkeeping done when it asked.
bool editor_may_drop_font();
// Quit (Q, the Quit button): DONE = 1 once editor_may_drop_font allows it.
void editor_quit();
// The window's close button: the same, and the editor then ends without
// its closing text (the user asked for the window to go).
void editor_quit_on_close();
// A font file opened from outside the editor (an open request of the
// host's, pc_session.h): as L with `name` typed, the question about unsaved
// work first.
void editor_open_requested(const char* name);
bool editor_ended_by_close();
// On SIGTERM, SIGHUP and SIGINT: with unsaved changes, the working font is
// written to the recovery file (editor_write_recovery) and standard error
// says where; nothing otherwise.
void editor_save_on_terminate();

// ---- The recovery file -------------------------------------------------------
// The folders a recovery file of the font file `origin` ("" for none) goes
// to, in turn: the font file's folder ("" for the current one when there is
// no origin), the user's state folder (pc_state_folder), the system's
// temporary folder ($TMPDIR or /tmp).
std::vector<std::string> editor_recovery_folders(const char* origin);
// The k-th recovery name in `folder` ("" the current one) for `origin`:
// `<stem>-recovered.kvx` for k = 1, `<stem>-recovered-k.kvx` after it
// (`untitled` the stem when there is no origin).
std::string editor_recovery_name_in(const std::string& folder, const char* origin, int k);
// The first of those names in the first folder that names nothing (not
// even a link); empty when none is free.
std::string editor_recovery_name(const char* origin);
// Writes the working font (its colours as the screen shows them) to the
// recovery file now, and says nothing: safe to call from the main loop at
// any time, it changes neither F, FONT nor the screen. The first call makes
// a new file where nothing is (never through a link, never over anything):
// the first of the names above in each folder that takes one, the next
// name on any failure, the next folder when none of a folder's do. Later
// calls replace that file under its name while it is still the file
// written, else make a new one the same way. False when the font could be
// written nowhere (or F is not whole).
bool editor_write_recovery();
// The recovery file this session wrote, "" for none (also published to the
// hosts as pc_session_recovery_file).
const char* editor_recovery_file();
// Removes the recovery file this session wrote, while it is still the file
// written (a save made it old).
void editor_drop_recovery();

// Makes `name` the recovery file this session wrote (a recovery file the
// user took back at the start): the next write replaces it, a save drops it.
void editor_adopt_recovery(const std::string& name);
// The recovery file on a timer (editor_autosave.cpp): called between the
// editing loop's passes; while the font has unsaved changes, writes it to
// the recovery file every 30 seconds at most (KVX_RECOVERY_SECONDS) when it
// changed since the last write, and says so in the status.
void editor_keep_recovery();
void editor_autosave_reset();  // the timer from now, nothing written (part of editor_reset)
// After the opening screen (editor_recovery_offer.cpp): the newest recovery
// file in the recovery folders that is newer than its font, offered on a
// screen of its own: L takes it as the working font (its font's file the
// one a save writes), D deletes it, any other key leaves it. Nothing
// happens, and nothing is shown, when there is none.
void editor_offer_recovery();

// ---- What the host shows beside the picture (editor_status.cpp) -------------
// The window's title and the web page's status line: the font's file name
// ("untitled"), " *" while it has unsaved changes, what the screen waits for
// (the hint) and the last message. Publishing is cheap when nothing changed;
// the editing loop publishes every step, the dialogs when they change it.
void editor_say(const std::string& message);
void editor_hint(const char* hint);  // null or "" for none
const std::string& editor_last_message();
void editor_publish_status();
void editor_status_reset();  // no message, no hint (part of editor_reset)
// The status panel on the editing screen (editor_status_panel.cpp): F2 turns
// it on and off, the user's settings keep the choice; DRAW_SCREEN draws it
// last, when it is on. Forget reads the setting again (part of editor_reset).
void editor_toggle_status_panel();
void editor_draw_status_panel();
void editor_status_panel_forget();
// The drawing view (editor_drawing_view.cpp): F3 turns it on and off, the
// user's settings keep the choice; its grid geometry is editor_grid_now
// (editor_layout.h). On: true only when the font fits the view's cells.
void editor_toggle_drawing_view();
bool editor_drawing_view_on();
void editor_drawing_view_forget();
// A glyph too large for the view's smallest cell shows through a window
// onto it: Alt+arrows move it by half of what it shows, and so does a click
// on the margin on a side where the glyph goes on (GET_TASK's first pass:
// -1 when the press is not such a click, else whether the pass is finished).
void editor_pan_left();
void editor_pan_right();
void editor_pan_up();
void editor_pan_down();
int editor_view_pass(int16_t from_x, int16_t from_y);
// While a tool's press is dragged: the cursor entering the margin on a side
// where the glyph goes on moves the window that way once (it leaves the
// margin and comes back to move it again); `in_margin` keeps where it was
// (false at the press). Returns whether the window moved.
bool editor_view_drag_at(int16_t x, int16_t y, bool* in_margin);
// The sample line's text, the user's (kept in the settings; asked for by ").
std::string editor_sample_text();
void editor_edit_sample_text();
// The guides (editor_guides.cpp), kept beside the font's file in
// NAME.kvx.guides: F4 the baseline under the row under the mouse, Shift+F4
// the capitals line over it (again on the same row: off); the rows, -1 for
// none (or outside the glyph). Loaded: after a font is taken, with the
// guides a format gave, null for a .kvx font (its file beside it, else the
// one beside `read_from` when the font came from there, a data folder, else
// the setting of earlier versions). Saved: after the font is written to its
// file. Reset: a new font has none.
struct kvx_guides;
void editor_set_baseline_here();
void editor_set_capitals_here();
int editor_baseline();
int editor_capitals();
void editor_guides_loaded(const kvx_guides* from_format, const char* read_from = nullptr);
void editor_guides_saved();
void editor_guides_reset();
kvx_guides editor_guides();
// DRAW_SCREEN's parts of the view, each nothing with it off: one cell of
// the grid (also the editor's own), the lines between cells (before the
// cells), the baseline and sample line (after them), and the cell under the
// mouse (at every step, the screen drawn or not).
void editor_draw_grid_cell(int32_t col, int32_t row, uint8_t v);
void editor_draw_view_grid_lines();
void editor_draw_view_guides();
void editor_draw_view_readout();

// ---- Characters (editor_characters.cpp) -----------------------------------
// The next and previous character of F, wrapping at both ends (0 when the
// font has no characters).
int16_t editor_next_character(int16_t c);
int16_t editor_previous_character(int16_t c);

// ---- Screen and input ---------------------------------------------------
void DRAW_SCREEN();
// 1 when C_CHAR names a glyph of F at 1 or 8 bits per pixel whose pixels
// all lie inside F's glyph block (the grid shows cells and painting writes
// only then), else 0: no characters, no block, another depth.
int16_t editor_glyph_editable();
void GET_TASK();
void MOUSE_POS();
// The grid cell painted last, which GET_TASK keeps from call to call so that
// a held button paints each cell once; (0, 0) at program start, (-1, -1)
// once the cursor rests inside the grid cells with both buttons up.
void editor_set_last_cell(int16_t col, int16_t row);
int16_t editor_last_cell_col();
int16_t editor_last_cell_row();

// ---- Commands GET_TASK carries out itself ----------------------------------
// Each runs its own text screen, where it has one, and returns in mode 13h
// with the bookkeeping of a cleared screen done.
void editor_default_font();          // "D" (editor_default_font.cpp): the built-in font
void editor_goto_character();        // "G" (editor_characters.cpp): a character by number
void editor_palette_from_picture();  // "P" (editor_palette_commands.cpp): all 256 registers
void editor_reset_palette();         // "R" (editor_palette_commands.cpp): the default colours
// "O" (editor_palette_commands.cpp): the registers whose colours the font
// keeps (a count and the first), taken from the screen as they are now.
void editor_palette_range();
// Adds `step` (as an unsigned byte) to one component of palette register
// FORECOLOR: component 0 red, 1 green, 2 blue. The register keeps 6 bits.
void editor_step_palette_component(int component, int step);
// Reads the rest of the input line into a 32-byte buffer and drops it.
void editor_drop_rest_of_line();

// ---- Dialogs ------------------------------------------------------------
void SAVE_FONT();
// Ctrl+S: the working font to the file it came from at once, without a
// text screen; with no file yet, the save dialog asks for a name (as S).
// Return on the save prompt's empty line also takes that file.
void editor_save_to_current_file();
// X: the working font written in another format through the converter:
// a pick of the format, the name (Return takes the font's own name with
// the format's ending), then what the format drops on the text screen.
void editor_export();
// U: rows and columns added or removed at the four sides (pixels kept in
// place), the glyph count changed (new glyphs blank, a cut asked first) and
// the spacing option (option 4's advances kept or taken from the ink).
void editor_font_shape();
// *: the whole font scaled by 2 (every pixel 2 x 2, advances doubled).
void editor_font_scale_2();
// Z: a glyph tool on a range of characters (clear, invert, mirror, shift),
// or the range copied or moved to another place; one undo step.
void editor_range_tool();
void LOAD_FONT();
void CREATE_NEW_FONT();
void GET_CHARACTER_FROM();
void PCX_2_FONT(uint8_t* character, uint16_t c_char, const uint8_t* picture, uint32_t x,
                uint32_t y, uint32_t depth, uint32_t width, uint32_t height);
void TEST_STRING();
void INTRODUCTION();
void HELP_SCREEN();
// The help page of the additions (SHF+F1): the mouse, the keys of the
// command table's additions, the picture's sheet key and the window's keys.
void editor_more_help();
void CONCLUSION();
