// GET_TASK and MOUSE_POS: the editor's input. Polls the mouse and keyboard
// in passes until one task happens, carries it out and returns. Mouse
// regions, on the screen of DRAW_SCREEN (x = CURS_X, y = CURS_Y; the
// numbers are named in editor_layout.h):
//   paint square   0-145 x 0-145       buttons act while held
//   grid area      0-3w x 0-3h         paints a cell (left FORECOLOR, right BACKCOLOR)
//   grid cells     1-3w x 1-3h         a button held here ends every pass
//   button column  229-319 x 0-80      left button: a command by y
//   colour picker  147-226 x 1-80      picks the foreground (left) or background (right)
// A press anywhere outside the paint square waits there for its release.
// Keys and buttons are carried out by the command table (editor_commands.cpp).
#include "KVXMAKER.h"
#include "editor_commands.h"
#include "editor_tools.h"
#include "kvx_record.h"
#include "pc_keyboard.h"
#include "pc_mouse.h"
#include "pc_session.h"
#include "pc_video.h"

namespace {

// The grid cell painted last, kept from call to call.
int16_t last_col = 0, last_row = 0;

// The command the button column gives for row y (0-80): the code of the
// key of the same name.
int button_command(int32_t y) {
    return static_cast<unsigned char>(editor_button_command(editor_button_at(y))->codes[0]);
}

// Paints pixel (col, row) of the current glyph of F with `colour`; `set` is
// the left button (1-bit fonts: set the bit; the right button clears it).
void paint_cell(int32_t col, int32_t row, bool set, uint16_t colour) {
    const int32_t h = F.h.height, w = F.h.width;
    if (col < 0 || row < 0 || col >= w || row >= h || !editor_glyph_editable()) return;
    const uint8_t value = F.h.bits_per_pixel == 1 ? (set ? 1 : 0) : static_cast<uint8_t>(colour);
    kvx_pixel_set(&F, C_CHAR, col, row, value);
}

// The steps of the button that is down. Returns whether they finish the
// call; may replace the pending command (a click on the button column).
bool button_steps(bool left, int* pending) {
    const int32_t x = CURS_X, y = CURS_Y;
    const int32_t h = F.h.height, w = F.h.width;
    uint16_t& colour = left ? FORECOLOR : BACKCOLOR;
    bool finished = false;

    if (!editor_in_paint_square(x, y)) {
        // Outside the paint square a click acts once, where it was pressed:
        // wait for the release and drop the motion read meanwhile.
        while (left ? B1 : B2) MOUSE_POS();
    }
    if (editor_in_grid_cells(x, y, w, h)) finished = true;
    if (editor_in_grid_area(x, y, w, h)) {
        // x = 0 to 3 is column 0: the frame's column counts as the first cell.
        const int32_t col = editor_grid_col_at(x), row = editor_grid_row_at(y);
        if (col != last_col || row != last_row) {
            last_col = static_cast<int16_t>(col);
            last_row = static_cast<int16_t>(row);
            paint_cell(col, row, left, colour);
            FONT.Create(&F);  // the font object, and the preview, follow F
            return true;
        }
    }
    if (left && editor_in_buttons(x)) {
        if (y <= editor_buttons_bottom) *pending = button_command(y);
        return finished;
    }
    if (editor_in_picker(x, y)) {
        colour = static_cast<uint16_t>(editor_picker_colour_at(x, y));
        finished = true;
    }
    return finished;
}

// One pass. Returns whether it finishes the call.
bool one_pass() {
    bool finished = false;
    const int16_t from_x = CURS_X, from_y = CURS_Y;
    MOUSE_POS();
    int pending = -1;
    if (kbhit()) pending = getch();

    // One count is one pixel; the position stops one beyond the last
    // column and row, where the cursor lies partly off the screen.
    int32_t x = int32_t{CURS_X} + REL_X, y = int32_t{CURS_Y} + REL_Y;
    if (REL_X != 0 || REL_Y != 0) {
        REDRAW = -1;
        finished = true;
    }
    CURS_X = static_cast<int16_t>(x < 0 ? 0 : x > pc_screen_w ? pc_screen_w : x);
    CURS_Y = static_cast<int16_t>(y < 0 ? 0 : y > pc_screen_h ? pc_screen_h : y);
    x = CURS_X;
    y = CURS_Y;

    const int32_t h = F.h.height, w = F.h.width;
    if (editor_in_grid_cells(x, y, w, h) && B1 == 0 && B2 == 0) {
        last_col = last_row = -1;  // resting in the grid: the same cell may be painted again
    }
    const int margin = editor_view_pass(from_x, from_y);  // a click on the drawing view's margin
    const int shape = margin >= 0 ? -1 : editor_shape_pass(from_x, from_y);  // a shape tool's press
    const int stroke = shape >= 0 || margin >= 0 ? -1 : editor_stroke_pass(from_x, from_y);
    if (margin >= 0) {
        finished |= margin == 1;
    } else if (shape >= 0) {
        finished |= shape == 1;
    } else if (stroke >= 0) {
        finished |= stroke == 1;  // a press from the paint square: a stroke
    } else if (B1 != 0) {
        finished |= button_steps(true, &pending);
    } else if (B2 != 0) {
        finished |= button_steps(false, &pending);
    }
    if (pending >= 0) finished |= editor_run_code(pending);  // the command table
    // The window's close button: quit, as Q.
    if (DONE == 0 && pc_session_close_requested()) {
        editor_quit_on_close();
        finished = true;
    }
    // A file the host asks to open (the web page's file panel): as L.
    static char requested[editor_name_max];
    if (DONE == 0 && pc_session_open_requested(requested, sizeof requested)) {
        editor_open_requested(requested);
        finished = true;
    }
    return finished;
}

}  // namespace

void MOUSE_POS() {
    const uint16_t buttons = mouse_get_button_status();
    int16_t horizontal = 0, vertical = 0;
    mouse_read_motion_counters(&horizontal, &vertical);
    REL_X = horizontal;
    REL_Y = vertical;
    B1 = static_cast<int16_t>(buttons & 1);
    B2 = static_cast<int16_t>(buttons & 2);
}

void GET_TASK() {
    // Between passes, the recovery file is kept up to date on its timer.
    while (!one_pass()) editor_keep_recovery();
    REDRAW = REDRAW == -1 ? 0 : 1;
    // A screen emptied by a text screen gets its readout back, whatever an
    // earlier pass did to OFC (a colour chosen while the mouse moved is not
    // drawn, and leaves OFC where the counts of a text screen can meet
    // FORECOLOR).
    if (editor_readout_owed() && OFC == static_cast<int16_t>(FORECOLOR)) ++OFC;
}

void editor_set_last_cell(int16_t col, int16_t row) {
    last_col = col;
    last_row = row;
}
int16_t editor_last_cell_col() { return last_col; }
int16_t editor_last_cell_row() { return last_row; }
