// The editor's tools for real work: the undo history of the working font,
// strokes of the mouse on the grid, the glyph tools and their keys, the
// character map and the import of a whole sheet of cells.
//   editor_undo.cpp          the history: steps of F, undo and redo
//   editor_stroke.cpp        a press in the paint square, from press to release
//   editor_glyph_tools.cpp   clear, invert, shift, mirror, copy and paste
//   editor_char_map.cpp      every character at real size, in pages
//   editor_sheet_import.cpp  the cells of a picture for the following characters
//   editor_shape_tools.cpp   line, box, filled box, fill, colour replacement
#pragma once
#include <cstdint>
#include <cstdlib>

#include "KVXMAKER.h"

// At program start, once F holds its first font: no steps, no stroke, no
// glyph copied.
void editor_tools_start();

// ---- Undo history (editor_undo.cpp) -----------------------------------------
// The history holds whole copies of F on the program's own heap (not the far
// heap of farmalloc): the state before every step and after the last one.
// It keeps at least editor_history_min_steps steps, and more while they take
// no more than editor_history_budget bytes.
inline constexpr int editor_history_min_steps = 256;
inline constexpr int64_t editor_history_budget = int64_t{16} << 20;

// Forgets every step; F as it is now is where the history starts.
void editor_history_clear();
// Before a change: what changed F since the last step without one (the save
// refreshing the colours) becomes part of the state the step starts from,
// and C_CHAR is remembered as the character the step starts on.
void editor_history_begin();
// After a change: when F differs from where the step started, the change is
// one step (and the steps that could be redone are forgotten).
void editor_history_commit();

enum editor_history_result {
    editor_history_done,
    editor_history_nothing,
    editor_history_no_memory
};
// Undo puts back F and FONT as they were before the last step, redo as they
// were after it; C_CHAR shows the character the step changed. No memory for
// a font of another shape: nothing changes.
editor_history_result editor_history_undo();
editor_history_result editor_history_redo();
int editor_history_undo_steps();
int editor_history_redo_steps();

// The commands undo and redo (Ctrl+Z, Ctrl+Y): a stroke under way is a step
// of its own first; no memory for the step is said on the text screen.
void editor_undo();
void editor_redo();

// Around a command that is one undo step (editor_command::undo_step):
// editor_history_begin when built with `active`, editor_history_commit when
// it goes out of scope.
class editor_history_scope {
public:
    explicit editor_history_scope(bool active);
    ~editor_history_scope();
    editor_history_scope(const editor_history_scope&) = delete;
    editor_history_scope& operator=(const editor_history_scope&) = delete;

private:
    bool active_;
};

// ---- Strokes (editor_stroke.cpp) --------------------------------------------
// One pass of GET_TASK with the buttons as MOUSE_POS read them and the cursor
// moved from (from_x, from_y) to (CURS_X, CURS_Y). A press that starts in the
// paint square is a stroke until its release: every grid cell on the line
// between successive positions is painted (left FORECOLOR, right BACKCOLOR)
// and shown at once; leaving the square ends it and the rest of the press
// does nothing. Returns -1 when the buttons are not a stroke's (GET_TASK's own
// button steps act), else whether the pass is finished.
int editor_stroke_pass(int16_t from_x, int16_t from_y);
// Whether a stroke is under way (a press from the paint square not released).
bool editor_stroke_open();
// Ends a stroke under way as one step; the button, still held, paints a new one.
void editor_stroke_end();
// Forgets a stroke under way, for a fresh start.
void editor_stroke_reset();

// ---- Glyph tools (editor_glyph_tools.cpp) ------------------------------------
// Ink and background, one rule for every tool: at 1 bit per pixel a set
// and a clear bit; at 8 bits the background is BACKCOLOR, every other index
// is ink, and FORECOLOR is the ink a tool puts down. `depth`: the depth
// the pixel comes from; the other two are F's.
bool editor_is_ink(uint8_t pixel, int depth);
uint8_t editor_ink_pixel();
uint8_t editor_background_pixel();

// The tools, each on the current glyph of F, one undo step; FONT follows.
void editor_tool_clear();   // every pixel the background
void editor_tool_invert();  // the background and FORECOLOR's ink change places
void editor_tool_shift_left();  // one pixel; what leaves comes in on the other side
void editor_tool_shift_right();
void editor_tool_shift_up();
void editor_tool_shift_down();
void editor_tool_mirror_left_right();
void editor_tool_mirror_top_bottom();
// One of the tools above on characters first..last of F (codes of F), with
// no undo step of its own (the command around it is one); FONT follows.
void editor_tool_over_range(void (*tool)(), int first, int last);
// The current glyph to the glyph store (kept across fonts), and back into
// the current glyph of any font: what does not fit is cut, what is missing
// is background; between depths ink becomes ink and background background
// (editor_is_ink). One undo step. Pasting with nothing copied does nothing.
void editor_copy_glyph();
void editor_paste_glyph();
void editor_forget_copied_glyph();

// Whether every pixel of glyph `code` lies inside F's glyph block.
bool editor_glyph_in_block(int code);

// Pixel (col, row) of glyph code of F: 0/1 at 1 bit per pixel, the index at 8.
uint8_t editor_pixel(int code, int col, int row);
void editor_set_pixel(int code, int col, int row, uint8_t value);

// ---- Shape tools (editor_shape_tools.cpp) -------------------------------------
// A key picks a tool, which then waits for the mouse on the grid (the
// status's hint says how) until Esc: a press on one cell and its release on
// another draw a line, a box or a filled box between the two; a click fills
// the area of the clicked pixel's value that touches it side by side, or
// replaces every pixel of that value in the glyph (or in every glyph of the
// font). Left puts down the foreground (1 at 1 bit), right the background
// (0). Each use is one undo step; FONT follows.
enum class editor_shape : uint8_t { none, line, box, filled_box, fill, replace_glyph, replace_font, select };
void editor_pick_line();
void editor_pick_box();
void editor_pick_filled_box();
void editor_pick_fill();
void editor_pick_replace_in_glyph();
void editor_pick_replace_in_font();
// The selection tool: a drag on the grid selects a box of cells; a press
// inside the selection drags it: the left button moves it (background where
// it was), the right one copies it. While it is on, Ctrl+C copies the
// selection (kept across characters and fonts), Ctrl+V pastes the copy at
// the selection's top left corner (the glyph's without one) and selects
// it, Del clears the selection: each true when it did so (false: no
// selection tool, the command works on the whole glyph).
void editor_pick_selection();
bool editor_selection_copy();
bool editor_selection_paste();
bool editor_selection_clear();
// The selection's dashed outline on the grid (DRAW_SCREEN; nothing without
// one), and while a press of the line, box or filled box tool or of a
// selection's move is dragged, the result the release would leave, drawn on
// the grid and not yet in the font.
void editor_draw_selection();
// The tool's hint under the drawing view's frame, line 0 or 1 (up to 18
// characters each; "" without a tool).
const char* editor_shape_view_hint(int line);
// Esc: no tool, no selection, no hint.
void editor_leave_tool();
editor_shape editor_current_shape();
void editor_shape_reset();
// One pass of GET_TASK, before the strokes: -1 when no tool takes the
// buttons (no tool, or a press that starts off the grid), else whether the
// pass is finished (a release carries the tool out).
int editor_shape_pass(int16_t from_x, int16_t from_y);

// ---- Character map (editor_char_map.cpp) --------------------------------------
// Every character of F at real size in pages, the current one outlined and
// its number shown. Arrows, PgUp, PgDn, Home, End or the mouse move; Return
// or a left click goes there (C_CHAR), Esc goes back with C_CHAR as it was.
// Returns in mode 13h with the screen to be drawn again.
void editor_character_map();

// The page geometry for a font of width w and height h: glyph boxes with a
// one-pixel border for the outline, `columns` x `rows` to a page.
struct editor_map_layout {
    int32_t pitch_x, pitch_y, columns, rows, per_page;
};
editor_map_layout editor_map_layout_for(int32_t width, int32_t height);
inline constexpr int32_t editor_map_status_y = 192;  // the status line's top row

// ---- A glyph from a picture scaled to the cell (editor_scaled_import.cpp) -----
// The keys on the picture (with F's capture box placed): R drag a
// rectangle, W the whole picture; either is scaled to the glyph's cell.
inline constexpr char editor_scaled_keys[] = "rR";
inline constexpr char editor_whole_picture_keys[] = "wW";
// The rectangle: the whole picture (`whole`), or one dragged from corner to
// corner with the left button; false when Esc left it.
bool editor_pick_picture_rectangle(pcx_picture_typ* picture, bool whole, int32_t* x, int32_t* y, int32_t* w,
                                   int32_t* h);
// The current character's glyph from the w x h rectangle at (x, y) of a
// 320x200 picture with colours `palette`, scaled to the cell: 1 bit by the
// mean brightness of the part each pixel covers (half white and up: ink),
// 8 bits the colour index found most often there.
void editor_scaled_import(const uint8_t* picture, const RGB_color_typ* palette, int32_t x, int32_t y, int32_t w,
                          int32_t h);

// ---- Sheet import (editor_sheet_import.cpp) ---------------------------------
// The key on the picture (with the capture box placed) that takes the sheet.
inline constexpr char editor_sheet_keys[] = "aA";
// How the cells of a sheet lie: the gap between them, how many stand in a
// row (0: as many as the picture holds), how many characters to take (0: to
// the font's last one).
// The cell's width and height (0: the font's): a cell smaller than the
// glyph fills its top left corner, the rest background; a larger one is cut.
struct editor_sheet {
    int32_t gap = 0, across = 0, count = 0;
    int32_t cell_width = 0, cell_height = 0;
};
// Asks for the cell size and the three on the text screen (Return takes the
// default of each), then takes the cell at (x, y) for C_CHAR and the
// following cells, left to right, then down, at a pitch of the cell plus the
// gap, for the following characters: only cells wholly inside the picture,
// up to the font's last character. Returns how many characters were taken.
int editor_sheet_import(const uint8_t* picture, int32_t x, int32_t y);
// The same without the questions.
int editor_sheet_take(const uint8_t* picture, int32_t x, int32_t y, const editor_sheet& sheet);

// Every cell on the line from cell (c0, r0) to (c1, r1), both ends
// included, in order, each step to one of the eight neighbours, so the line
// has no gaps (Bresenham's walk): visit(col, row) for each. The strokes of
// painting and the line tool both walk it.
template <typename Visit>
void editor_line_cells(int32_t c0, int32_t r0, int32_t c1, int32_t r1, Visit visit) {
    const int32_t dc = std::abs(c1 - c0), dr = -std::abs(r1 - r0);
    const int32_t sc = c0 < c1 ? 1 : -1, sr = r0 < r1 ? 1 : -1;
    int32_t err = dc + dr;
    for (;;) {
        visit(c0, r0);
        if (c0 == c1 && r0 == r1) break;
        const int32_t e2 = 2 * err;
        if (e2 >= dr) {
            err += dr;
            c0 += sc;
        }
        if (e2 <= dc) {
            err += dc;
            r0 += sr;
        }
    }
}
