// GET_TASK and MOUSE_POS: the editor's input. Polls the mouse and keyboard
// in passes until one task happens, carries it out and returns. Mouse
// regions, on the screen of DRAW_SCREEN (x = CURS_X, y = CURS_Y):
//   paint square   0-145 x 0-145       buttons act while held
//   grid area      0-3w x 0-3h         paints a cell (left FORECOLOR, right BACKCOLOR)
//   grid cells     1-3w x 1-3h         a button held here ends every pass
//   button column  229-319 x 0-80      left button: a command by y
//   colour picker  147-226 x 1-80      picks the foreground (left) or background (right)
// A press anywhere outside the paint square waits there for its release.
#include "KVXMAKER.h"
#include "editor_tools.h"
#include "pc_keyboard.h"
#include "pc_mouse.h"

namespace {

// The grid cell painted last, kept from call to call.
int16_t last_col = 0, last_row = 0;

// The command the button column gives for row y (0-80), as the keys of the
// same name.
int button_command(int32_t y) {
    static const char codes[8] = {'-', '+', 's', 'l', 'd', 'f', 'n', 'q'};
    return codes[y >= 80 ? 7 : y / 10];
}

// Paints pixel (col, row) of the current glyph of F with `colour`; `set` is
// the left button (1-bit fonts: set the bit; the right button clears it).
void paint_cell(int32_t col, int32_t row, bool set, uint16_t colour) {
    const int32_t h = F.h.height, w = F.h.width;
    if (col >= w || row >= h || !CURRENT_GLYPH_EDITABLE()) return;
    const int64_t p = int64_t{C_CHAR} * h * w + int64_t{row} * w + col;
    if (F.h.bits_per_pixel == 1) {
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (p % 8));
        if (set) {
            F.character[p / 8] |= mask;
        } else {
            F.character[p / 8] &= static_cast<uint8_t>(~mask);
        }
    } else {  // 8 bits per pixel
        F.character[p] = static_cast<uint8_t>(colour);
    }
}

// The steps of the button that is down. Returns whether they finish the
// call; may replace the pending command (a click on the button column).
bool button_steps(bool left, int* pending) {
    const int32_t x = CURS_X, y = CURS_Y;
    const int32_t h = F.h.height, w = F.h.width;
    uint16_t& colour = left ? FORECOLOR : BACKCOLOR;
    bool finished = false;

    if (x > 145 || y > 145) {
        // Outside the paint square a click acts once, where it was pressed:
        // wait for the release and drop the motion read meanwhile.
        while (left ? B1 : B2) MOUSE_POS();
    }
    if (x >= 1 && x <= 3 * w && y >= 1 && y <= 3 * h) finished = true;
    if (x >= 0 && x <= 3 * w && y >= 0 && y <= 3 * h) {
        // x = 0 to 3 is column 0: the frame's column counts as the first cell.
        const int32_t col = (x - 1) / 3, row = (y - 1) / 3;
        if (col != last_col || row != last_row) {
            last_col = static_cast<int16_t>(col);
            last_row = static_cast<int16_t>(row);
            paint_cell(col, row, left, colour);
            FONT.Create(&F);  // the font object, and the preview, follow F
            return true;
        }
    }
    if (left && x >= 229 && x <= 319) {
        if (y <= 80) *pending = button_command(y);
        return finished;
    }
    if (x >= 147 && x <= 226 && y >= 1 && y <= 80) {
        colour = static_cast<uint16_t>((x - 147) / 5 + 16 * ((y - 1) / 5));
        finished = true;
    }
    return finished;
}

// A text screen came and went: the screen is empty, so the readout and the
// whole screen are drawn again, and nothing saved under the cursor goes back.
void after_text_screen() {
    ++OFC;
    OMX = -1;
    OMY = -1;
}

// The second code of an extended key. Returns whether it is a command.
bool extended_command(int code) {
    switch (code) {
        case 0x3B: HELP_SCREEN(); return true;  // F1; the help screen does its own bookkeeping
        case 0x47: STEP_PALETTE_COMPONENT(0, 4); break;   // Home
        case 0x4F: STEP_PALETTE_COMPONENT(0, -4); break;  // End
        case 0x48: STEP_PALETTE_COMPONENT(1, 4); break;   // Up
        case 0x50: STEP_PALETTE_COMPONENT(1, -4); break;  // Down
        case 0x49: STEP_PALETTE_COMPONENT(2, 4); break;   // Page Up
        case 0x51: STEP_PALETTE_COMPONENT(2, -4); break;  // Page Down
        default: return editor_tool_extended(code);
    }
    ++OFC;
    return true;
}

// One step of a colour index 0-255 through the picker: by 1 along a row,
// by 16 along a column, wrapping from one end to the other.
uint16_t colour_less(uint16_t c, int by) { return static_cast<uint16_t>(c >= by ? c - by : c + 256 - by); }
uint16_t colour_more(uint16_t c, int by) { return static_cast<uint16_t>((c + by) % 256); }

// The pending command. Returns whether it is one (it finishes the call).
bool run_command(int code) {
    const int32_t n = F.h.character_num;
    const editor_history_scope step(code);  // a command that changes the font is one undo step
    switch (code) {
        case 0: return extended_command(getch());
        case '-': case '_':
            C_CHAR = static_cast<int16_t>(n <= 0 ? 0 : C_CHAR <= 0 ? n - 1 : C_CHAR - 1);
            return true;
        case '+': case '=':
            C_CHAR = static_cast<int16_t>(C_CHAR >= n - 1 ? 0 : C_CHAR + 1);
            return true;
        case '[': FORECOLOR = colour_less(FORECOLOR, 1); return true;
        case ']': FORECOLOR = FORECOLOR >= 255 ? 0 : FORECOLOR + 1; return true;
        case '{': FORECOLOR = colour_less(FORECOLOR, 16); return true;
        case '}': FORECOLOR = colour_more(FORECOLOR, 16); return true;
        case ',': BACKCOLOR = colour_less(BACKCOLOR, 1); return true;
        case '.': BACKCOLOR = BACKCOLOR >= 255 ? 0 : BACKCOLOR + 1; return true;
        case '<': BACKCOLOR = colour_less(BACKCOLOR, 16); return true;
        case '>': BACKCOLOR = colour_more(BACKCOLOR, 16); return true;
        case '7': STEP_PALETTE_COMPONENT(0, 1); ++OFC; return true;
        case '1': STEP_PALETTE_COMPONENT(0, -1); ++OFC; return true;
        case '8': STEP_PALETTE_COMPONENT(1, 1); ++OFC; return true;
        case '2': STEP_PALETTE_COMPONENT(1, -1); ++OFC; return true;
        case '9': STEP_PALETTE_COMPONENT(2, 1); ++OFC; return true;
        case '3': STEP_PALETTE_COMPONENT(2, -1); ++OFC; return true;
        case '/': case '?': case 'H': case 'h': HELP_SCREEN(); break;
        case 'S': case 's': SAVE_FONT(); break;
        case 'L': case 'l': LOAD_FONT(); break;
        case 'D': case 'd': DEFAULT_FONT(); break;
        case 'F': case 'f': GET_CHARACTER_FROM(); break;
        case 'N': case 'n':
            CREATE_NEW_FONT();
            DROP_REST_OF_LINE();
            break;
        case 'T': case 't': TEST_STRING(); break;
        case 'G': case 'g': GOTO_CHARACTER(); break;
        case 'P': case 'p': PALETTE_FROM_PICTURE(); break;
        case 'R': case 'r': RESET_PALETTE(); break;
        case 'Q': case 'q': DONE = 1; return true;
        default: return editor_tool_command(code);  // else no command; the code is not kept
    }
    after_text_screen();
    return true;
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
    CURS_X = static_cast<int16_t>(x < 0 ? 0 : x > 320 ? 320 : x);
    CURS_Y = static_cast<int16_t>(y < 0 ? 0 : y > 200 ? 200 : y);
    x = CURS_X;
    y = CURS_Y;

    const int32_t h = F.h.height, w = F.h.width;
    if (x >= 1 && x <= 3 * w && y >= 1 && y <= 3 * h && B1 == 0 && B2 == 0) {
        last_col = last_row = -1;  // resting in the grid: the same cell may be painted again
    }
    const int stroke = editor_stroke_pass(from_x, from_y);
    if (stroke >= 0) {
        finished |= stroke == 1;  // a press from the paint square: a stroke
    } else if (B1 != 0) {
        finished |= button_steps(true, &pending);
    } else if (B2 != 0) {
        finished |= button_steps(false, &pending);
    }
    if (pending >= 0) finished |= run_command(pending);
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
    while (!one_pass()) {
    }
    REDRAW = REDRAW == -1 ? 0 : 1;
}

void SET_LAST_CELL(int16_t col, int16_t row) {
    last_col = col;
    last_row = row;
}
int16_t LAST_CELL_COL() { return last_col; }
int16_t LAST_CELL_ROW() { return last_row; }
