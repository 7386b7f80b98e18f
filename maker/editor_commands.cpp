// The command table of the editing loop and its dispatch (editor_commands.h).
// The first entries are the editor's own command set, with the behaviour and
// the keys its help pages give; the additions follow, each with its line on
// the additions' help page.
#include "editor_commands.h"

#include <cstring>

#include "KVXMAKER.h"
#include "editor_tools.h"
#include "pc_keyboard.h"

namespace {

// ---- Handlers of the editor's own commands ------------------------------------

void previous_character() { C_CHAR = editor_previous_character(C_CHAR); }
// An index at or past the last character gives 0, so one step also brings back an index too large
// for the font, and a font of no characters stays at 0. Below 0 or at 0, the step back goes to the
// last character.
void next_character() { C_CHAR = editor_next_character(C_CHAR); }

// One step of a colour index 0-255 through the picker: by 1 along a row,
// by 16 along a column, wrapping from one end to the other.
uint16_t colour_less(uint16_t c, int by) { return static_cast<uint16_t>(c >= by ? c - by : c + 256 - by); }
// The sum is taken in int before the remainder, so nothing overflows: 250 + 16 = 266 gives 10. It
// undoes colour_less: 5 less 16 is 5 + 256 - 16 = 245, and 245 + 16 = 261 gives 5 again. As 256 is
// a multiple of 16, a step of 16 keeps the picker column even when it wraps between the bottom and
// top rows.
uint16_t colour_more(uint16_t c, int by) { return static_cast<uint16_t>((c + by) % 256); }
// Same result as colour_more by 1 for 0 to 255, but a value above 255 goes to 0 here instead of to
// its remainder: 300 gives 0, where the remainder of 301 would be 45.
uint16_t colour_next(uint16_t c) { return static_cast<uint16_t>(c >= 255 ? 0 : c + 1); }

// The colour steps change the index alone. That is enough for the readout: draw_readout compares
// FORECOLOR with OFC, the colour it last drew, and sees the difference itself, so the table marks
// these commands with nothing. The index has to stay within 0 to 255, because draw_preview packs
// both colours into one 16-bit value as BACKCOLOR * 256 + FORECOLOR, and a foreground of 256 would
// spill into the background's byte.
void foreground_less_1() { FORECOLOR = colour_less(FORECOLOR, 1); }
void foreground_more_1() { FORECOLOR = colour_next(FORECOLOR); }
void foreground_less_16() { FORECOLOR = colour_less(FORECOLOR, 16); }
void foreground_more_16() { FORECOLOR = colour_more(FORECOLOR, 16); }
// The background has no part in the readout, which shows the foreground's register; its change
// appears in the swatch, the picker's marker and the preview.
void background_less_1() { BACKCOLOR = colour_less(BACKCOLOR, 1); }
void background_more_1() { BACKCOLOR = colour_next(BACKCOLOR); }
void background_less_16() { BACKCOLOR = colour_less(BACKCOLOR, 16); }
void background_more_16() { BACKCOLOR = colour_more(BACKCOLOR, 16); }

// One component (0 red, 1 green, 2 blue) of the foreground's register.
template <int component, int step>
void palette_step() {
    // The component and step are template arguments because the table calls its handlers without
    // arguments; each pair becomes a plain function of its own, such as palette_step<1, -4> for
    // green less 4. The register changes while FORECOLOR stays the same, so draw_readout would
    // take its old figures as current. That is why the table marks these entries with readout.
    editor_step_palette_component(component, step);
}

// The commands that drop the working font ask first when it has changes.
void load_font() {
    // A refusal only skips the load. editor_carry_out is not told of it and does the entry's after
    // work in both cases.
    if (editor_may_drop_font()) LOAD_FONT();
}
void default_font() {
    if (editor_may_drop_font()) editor_default_font();
}
void new_font() {
    if (editor_may_drop_font()) {
        // CREATE_NEW_FONT runs only after the question has been answered in favour, since it
        // replaces the working font.
        CREATE_NEW_FONT();
        // As in editor_goto_character, what remains of the typed line is dropped once the prompts
        // are done, so it is not left over for the next reader of input.
        editor_drop_rest_of_line();
    }
}

// Short names for the table's after column, in rising order of work: nothing leaves the drawing
// state alone, readout has the colour readout drawn again, and screen does that and also forgets
// the old mouse cursor position. A handler that takes over the display needs screen.
constexpr editor_after nothing = editor_after::nothing;
constexpr editor_after readout = editor_after::readout;
constexpr editor_after screen = editor_after::screen;

}  // namespace

// clang-format off
const editor_command editor_command_table[] = {
    // name                     codes   scan              handler              undo   after    button         help
    {"previous character",      "-_",   0,                previous_character,  false, nothing, "- char",      nullptr},
    {"next character",          "+=",   0,                next_character,      false, nothing, "+ char",      nullptr},
    {"foreground colour -1",    "[",    0,                foreground_less_1,   false, nothing, nullptr,       nullptr},
    {"foreground colour +1",    "]",    0,                foreground_more_1,   false, nothing, nullptr,       nullptr},
    {"foreground colour -16",   "{",    0,                foreground_less_16,  false, nothing, nullptr,       nullptr},
    {"foreground colour +16",   "}",    0,                foreground_more_16,  false, nothing, nullptr,       nullptr},
    {"background colour -1",    ",",    0,                background_less_1,   false, nothing, nullptr,       nullptr},
    {"background colour +1",    ".",    0,                background_more_1,   false, nothing, nullptr,       nullptr},
    {"background colour -16",   "<",    0,                background_less_16,  false, nothing, nullptr,       nullptr},
    {"background colour +16",   ">",    0,                background_more_16,  false, nothing, nullptr,       nullptr},
    {"red +1",                  "7",    0,                palette_step<0, 1>,  false, readout, nullptr,       nullptr},
    {"red -1",                  "1",    0,                palette_step<0, -1>, false, readout, nullptr,       nullptr},
    {"green +1",                "8",    0,                palette_step<1, 1>,  false, readout, nullptr,       nullptr},
    {"green -1",                "2",    0,                palette_step<1, -1>, false, readout, nullptr,       nullptr},
    {"blue +1",                 "9",    0,                palette_step<2, 1>,  false, readout, nullptr,       nullptr},
    {"blue -1",                 "3",    0,                palette_step<2, -1>, false, readout, nullptr,       nullptr},
    {"help",                    "/?Hh", 0,                HELP_SCREEN,         false, screen,  nullptr,       nullptr},
    {"save font",               "Ss",   0,                SAVE_FONT,           false, screen,  "Save font",   nullptr},
    {"load font",               "Ll",   0,                load_font,           true,  screen,  "Load font",   nullptr},
    {"default font",            "Dd",   0,                default_font,        true,  screen,  "Default",     nullptr},
    {"character from a PCX",    "Ff",   0,                GET_CHARACTER_FROM,  true,  screen,  "From pcx...", nullptr},
    {"new font",                "Nn",   0,                new_font,            true,  screen,  "New font",    nullptr},
    {"test font",               "Tt",   0,                TEST_STRING,         true,  screen,  nullptr,       nullptr},
    {"goto character",          "Gg",   0,                editor_goto_character, false, screen, nullptr,      nullptr},
    {"palette from a PCX",      "Pp",   0,                editor_palette_from_picture, false, screen, nullptr, nullptr},
    {"reset palette",           "Rr",   0,                editor_reset_palette, false, screen, nullptr,       nullptr},
    {"quit",                    "Qq",   0,                editor_quit,         false, nothing, "Quit",        nullptr},
    // The help screen does its own bookkeeping.
    {"help (F1)",               "",     pc_scan::f1,      HELP_SCREEN,         false, nothing, nullptr,       nullptr},
    {"red +4",                  "",     pc_scan::home,    palette_step<0, 4>,  false, readout, nullptr,       nullptr},
    {"red -4",                  "",     pc_scan::end,     palette_step<0, -4>, false, readout, nullptr,       nullptr},
    {"green +4",                "",     pc_scan::up,      palette_step<1, 4>,  false, readout, nullptr,       nullptr},
    {"green -4",                "",     pc_scan::down,    palette_step<1, -4>, false, readout, nullptr,       nullptr},
    {"blue +4",                 "",     pc_scan::pgup,    palette_step<2, 4>,  false, readout, nullptr,       nullptr},
    {"blue -4",                 "",     pc_scan::pgdn,    palette_step<2, -4>, false, readout, nullptr,       nullptr},

    // ---- Additions ----
    {"help for the additions",  "",     editor_scan_more_help, editor_more_help, false, screen, nullptr,
        "(SHF+F1)\tThis page"},
    {"undo",                    {editor_key_undo}, 0,                editor_undo,         false, nothing, nullptr,
        "(CTRL+Z)\tUndo"},
    {"redo",                    {editor_key_redo}, 0,                editor_redo,         false, nothing, nullptr,
        "(CTRL+Y)\tRedo"},
    {"save to the current file", {editor_key_save}, 0,                editor_save_to_current_file, false, nothing, nullptr,
        "(CTRL+S)\tSave to the font's file at once (no file yet: as S)"},
    {"copy glyph",              {editor_key_copy}, 0,                editor_copy_glyph,   false, nothing, nullptr,
        "(CTRL+C)\tCopy the character's glyph (with A on: the selection)"},
    {"paste glyph",             {editor_key_paste}, 0,                editor_paste_glyph,  false, nothing, nullptr,
        "(CTRL+V)\tPaste the glyph (also into another font; A: the selection)"},
    {"clear glyph",             "",     editor_scan_clear, editor_tool_clear,  false, nothing, nullptr,
        "(DEL)\t\tClear the glyph to the background color (A: the selection)"},
    {"invert glyph",            "Ii",   0,                editor_tool_invert,  false, nothing, nullptr,
        "(I)\t\tInvert the glyph (8 bits/pixel: swap foreground and background)"},
    {"mirror left-right",       "Mm",   0,                editor_tool_mirror_left_right, false, nothing, nullptr,
        "(M)\t\tMirror the glyph left-right"},
    {"mirror top-bottom",       "Ww",   0,                editor_tool_mirror_top_bottom, false, nothing, nullptr,
        "(W)\t\tMirror the glyph top-bottom"},
    {"shift left",              "",     editor_scan_shift_left, editor_tool_shift_left, false, nothing, nullptr,
        "(CTRL+LEFT)\tShift the glyph one pixel left, round the edge"},
    {"shift right",             "",     editor_scan_shift_right, editor_tool_shift_right, false, nothing, nullptr,
        "(CTRL+RIGHT)\tShift the glyph one pixel right, round the edge"},
    {"shift up",                "",     editor_scan_shift_up, editor_tool_shift_up, false, nothing, nullptr,
        "(CTRL+UP)\tShift the glyph one pixel up, round the edge"},
    {"shift down",              "",     editor_scan_shift_down, editor_tool_shift_down, false, nothing, nullptr,
        "(CTRL+DOWN)\tShift the glyph one pixel down, round the edge"},
    {"status panel",            "",     pc_scan::f2,      editor_toggle_status_panel, false, nothing, nullptr,
        "(F2)\t\tStatus panel on/off: file, changes, spacing, code, advance"},
    {"palette range",           "Oo",   0,                editor_palette_range, true,  screen, nullptr,
        "(O)\t\tThe colours the font keeps: how many, from which register"},
    {"character map",           "Cc",   0,                editor_character_map, false, screen, nullptr,
        "(C)\t\tMap of all characters: arrows/mouse, Return/click go, Esc back"},
    {"line tool",               "Jj",   0,                editor_pick_line,    false, nothing, nullptr,
        "(J)\t\tLine tool: drag on the grid, end to end (left F, right B)"},
    {"box tool",                "Bb",   0,                editor_pick_box,     false, nothing, nullptr,
        "(B)\t\tBox tool: drag corner to corner (left F, right B)"},
    {"filled box tool",         "Kk",   0,                editor_pick_filled_box, false, nothing, nullptr,
        "(K)\t\tFilled box tool: drag corner to corner (left F, right B)"},
    {"fill tool",               "Ee",   0,                editor_pick_fill,    false, nothing, nullptr,
        "(E)\t\tFill tool: click the area to fill (left F, right B)"},
    {"replace colour in glyph", "Vv",   0,                editor_pick_replace_in_glyph, false, nothing, nullptr,
        "(V)\t\tReplace a colour in the glyph: click it (left by F, right by B)"},
    {"replace colour in font",  "Yy",   0,                editor_pick_replace_in_font, false, nothing, nullptr,
        "(Y)\t\tReplace in every glyph of the font: as (V)"},
    {"drawing view",            "",     pc_scan::f3,      editor_toggle_drawing_view, false, screen, nullptr,
        "(F3)\t\tDrawing view on/off: big cells, grid lines, cell shown, sample"},
    {"baseline guide",          "",     pc_scan::f4,      editor_set_baseline_here, false, nothing, nullptr,
        "(F4)\t\tIn the drawing view: the baseline under the row under the mouse"},
    {"capitals guide",          "",     editor_scan_capitals, editor_set_capitals_here, false, nothing, nullptr,
        "(SHF+F4)\tIn the drawing view: the capitals line over the mouse's row"},
    {"window left",             "",     editor_scan_pan_left, editor_pan_left, false, nothing, nullptr,
        "(ALT+LEFT)\tDrawing view, a glyph larger than the grid: its window left"},
    {"window right",            "",     editor_scan_pan_right, editor_pan_right, false, nothing, nullptr,
        "(ALT+RIGHT)\tAs Alt+Left, right (a click on the margin moves it too)"},
    {"window up",               "",     editor_scan_pan_up, editor_pan_up,   false, nothing, nullptr,
        "(ALT+UP)\tAs Alt+Left, up"},
    {"window down",             "",     editor_scan_pan_down, editor_pan_down, false, nothing, nullptr,
        "(ALT+DOWN)\tAs Alt+Left, down"},
    {"sample text",             "\"'",  0,                editor_edit_sample_text, false, screen, nullptr,
        "(\")\t\tThe drawing view's sample line: type its text (kept)"},
    {"selection tool",          "Aa",   0,                editor_pick_selection, false, nothing, nullptr,
        "(A)\t\tSelect: drag a box; drag it to move (left) or copy (right)"},
    {"leave the tool",          {editor_key_escape}, 0,              editor_leave_tool,   false, nothing, nullptr,
        "(ESC)\t\tLeave the tool (J B K E V Y A): the mouse paints again"},
    {"export font",             "Xx",   0,                editor_export,       false, screen, nullptr,
        "(X)\t\tExport: BMFont, PNG sheet, C, BDF, PSF, yaff, PCF, TrueType"},
    {"font shape",              "Uu",   0,                editor_font_shape,   true,  screen,  nullptr,
        "(U)\t\tWhole font: rows/columns at each side, glyph count, spacing"},
    {"font scaled by 2",        "*",    0,                editor_font_scale_2, true,  screen,  nullptr,
        "(*)\t\tWhole font scaled by 2: every pixel 2 x 2, advances doubled"},
    {"range of characters",     "Zz",   0,                editor_range_tool,   true,  screen,  nullptr,
        "(Z)\t\tA range of characters: clear, invert, mirror, shift, copy, move"},
};
// clang-format on
const size_t editor_command_count = sizeof editor_command_table / sizeof editor_command_table[0];

// Finds the command for an ordinary key. The search runs in table order and the first match wins,
// so a code listed in two entries would reach only the earlier one. Letters are compared exactly,
// which is why the table lists both cases, as in "Ss".
const editor_command* editor_command_for_code(int code) {
    // strchr also finds the terminating zero of a string, so code 0 would match the very first
    // entry, and it converts its argument to char, so 301 would pass for 45, the minus sign. Both
    // are turned away before the search.
    if (code <= 0 || code > 255) return nullptr;  // 0 opens an extended key
    for (const editor_command& c : editor_command_table) {
        // With 0 excluded, the entries whose codes are empty, those reached by scan code alone,
        // can't match here.
        if (std::strchr(c.codes, code) != nullptr) return &c;
    }
    return nullptr;
}

// The counterpart for extended keys, given the second byte of the pair.
const editor_command* editor_command_for_scan(int scan) {
    // A 0 in the scan column means that the entry has no extended key. Without this test a scan of
    // 0 would pick the first such entry, previous character.
    if (scan <= 0) return nullptr;
    for (const editor_command& c : editor_command_table) {
        if (c.scan == scan) return &c;
    }
    return nullptr;
}

// Gives the command of button k, counted from 0 from the top of the column. The order of the
// table's button entries must stay that of button_labels in draw_screen.cpp, or a click would run
// another command than the label says.
const editor_command* editor_button_command(int k) {
    for (const editor_command& c : editor_command_table) {
        // k goes down only at entries that have a button, as the left side of the && is tested
        // first. For k = 2, "- char" takes it to 1, "+ char" to 0, and "Save font" finds 0 and is
        // returned.
        if (c.button != nullptr && k-- == 0) return &c;
    }
    // Reached for a negative k and for one past the last button: with eight button entries, k = 8
    // is used up to 0 with none left to match.
    return nullptr;
}

// Keys come here through editor_run_code. The marks for drawing are set after the handler has run,
// so they describe the screen as the command left it.
void editor_carry_out(const editor_command& c) {
    // The scope needs its name: it lives to the end of the function and so spans the run, where an
    // unnamed temporary would end on this line, before the handler starts.
    const editor_history_scope step(c.undo_step);  // a change of the font is one step
    c.run();
    // True for screen as well as readout, so a command that replaces the screen gets its readout
    // back too.
    if (c.after != editor_after::nothing) {
        // An OFC equal to FORECOLOR tells draw_readout that the readout still stands. Moving it
        // off, say from 12 to 13 with the foreground at 12, makes the next drawing paint it
        // although the colour did not change.
        ++OFC;
        editor_owe_readout();
    }
    if (c.after == editor_after::screen) {
        // -1 stands for no old cursor position, as in editor_character_map: the pixels kept from
        // under the cursor belong to a screen that is gone, and putting them back would leave a
        // stray patch on the new one.
        OMX = -1;
        OMY = -1;
    }
}

// Code 0 is the first half of an extended key, and the second half is read here even when no
// command uses it. Left in the queue, it would pass for an ordinary key next time: Left is 0 and
// then 0x4B, which is the letter K, the filled box tool.
bool editor_run_code(int code) {
    const editor_command* c = code == 0 ? editor_command_for_scan(getch()) : editor_command_for_code(code);
    // A key without a command changes nothing and opens no undo step; the caller learns of it from
    // the false.
    if (c == nullptr) return false;
    editor_carry_out(*c);
    // True means that a command was found and run, not that it changed anything: a load the user
    // declined also ends here.
    return true;
}
