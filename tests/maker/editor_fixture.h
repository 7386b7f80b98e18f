// The editor's tests, and those of its dialogs: puts the editor's globals
// and the stand-in machine back to their program-start state, runs MAIN in
// the test's process on a script and keeps what the user saw at each mark,
// and draws the editing screen a user should see, for whole-frame checks.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KVXMAKER.h"
#include "frame_check.h"
#include "headless_host.h"
#include "pc_dac.h"

// The machine as at program start: no script, no keys, mouse still with no
// buttons, no console input, nothing saved under either cursor, mode 03h
// with a blank frame and the default palette. The memory budget is left.
void editor_test_machine_reset();
// Everything as it is when the program starts: the machine as above, the
// editor's own state by editor_reset (FONT and BIOS the built-in font, F
// empty, the globals at their first values), the full memory budget (the
// two fonts' blocks counted as in use).
void editor_test_reset();

// Makes `font` the font FONT holds when MAIN starts (as if it had been
// built with it); MAIN's first copy into F then takes it.
void editor_start_with_font(const KVX_Font& font);

// A font record with blocks of its own (glyph block by the size rule,
// advance table when kern is 4, palette), freed with it.
struct editor_owned_font {
    KVX_Font f{};
    std::vector<uint8_t> glyphs, advances;
    std::vector<RGB_color_typ> colours;
    editor_owned_font(uint8_t height, uint8_t width, uint8_t bits_per_pixel, int16_t character_num,
                      uint8_t kern = Mono_Script);
    editor_owned_font(const editor_owned_font& other);
    editor_owned_font& operator=(const editor_owned_font& other);
    // The built-in font as it should be: 1 bit per pixel, or 8 with ink in
    // fore and background in back.
    static editor_owned_font built_in(int bits_per_pixel, uint8_t fore = 15, uint8_t back = 0);
    // Takes a copy of what a record holds (nothing shared).
    static editor_owned_font copy_of(const KVX_Font& font);
    // Pixel (col, row) of glyph c at the packing of the font record.
    int pixel(int c, int col, int row) const;
    void set_pixel(int c, int col, int row, int value);

private:
    void point();
};

// What a mark saw.
struct editor_snapshot {
    kvx_frame frame;
    uint8_t video_mode = 0;
    int16_t c_char = 0, done = 0, ofc = 0, curs_x = 0, curs_y = 0, omx = 0, omy = 0;
    uint16_t fore = 0, back = 0;
    pc_dac_entry dac[256] = {};
    editor_owned_font working{0, 0, 1, 0};  // F
    editor_owned_font edited{0, 0, 1, 0};   // FONT's font
    bool working_has_glyphs = false;
    RGB_color_typ register_of(int index) const {
        return {dac[index].red, dac[index].green, dac[index].blue};
    }
};

// Whether two font records hold the same font: header, spacing option,
// advance table, glyph block and palette.
::testing::AssertionResult editor_fonts_equal(const KVX_Font& a, const KVX_Font& b);

// Script pieces. The opening screen waits for one key; editor_look lets the loop
// draw what the last event caused, then runs the mark.
headless_script editor_start_keys();
headless_script editor_look(const std::string& name);
// Q, then G (go on without saving) for the question that unsaved changes
// bring; with no changes the editor ends at Q and the G is never read.
headless_script editor_quit_dropping_changes();
// Mouse motion to an absolute position from a known one.
headless_script editor_move_from_to(int from_x, int from_y, int to_x, int to_y);

// A script from the opening key on that keeps track of where the pointer
// is, so cases name the places they click, press and drag to.
struct editor_pointer_script {
    headless_script s = editor_start_keys();
    int x = 0, y = 0;
    editor_pointer_script& to(int nx, int ny);
    // A press that the editor sees on its own, before anything else happens.
    editor_pointer_script& press(uint16_t b);
    editor_pointer_script& release(uint16_t b);
    editor_pointer_script& click(uint16_t b) { return press(b).release(b); }
    editor_pointer_script& look(const std::string& name);
    editor_pointer_script& quit_dropping_changes();
    editor_pointer_script& key(uint8_t code);
    editor_pointer_script& extended(uint8_t scan);
    editor_pointer_script& line(const std::string& text);
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs MAIN on `script`, which must end the program (a "q" or the Quit
    // button): a script that runs out fails the test. At every mark the
    // snapshot is kept, F and FONT are checked to hold equal fonts, and
    // then the mark's action in `actions` runs, if any. Returns MAIN's result.
    int run(const headless_script& script);
    const editor_snapshot& seen(const std::string& mark) const;

    std::map<std::string, std::function<void()>> actions;
    std::map<std::string, editor_snapshot> marks;
    bool check_fonts_equal = true;
};

// ---- The editing screen as the user should see it ----------------------

struct editor_view {
    const editor_owned_font* font = nullptr;  // what the grid and preview show
    int c_char = 0;
    uint16_t fore = 15, back = 0;
    RGB_color_typ readout = {63, 63, 63};  // register fore, as the readout shows it
    bool readout_drawn = true;             // false: what lay there stays
    int cursor_x = 0, cursor_y = 0;        // the arrow's tip; -1: no arrow
};

// The editing screen of `font` as a mark saw the editor's state: its
// character (or `c_char`, when the test names it), colours, readout and
// cursor.
editor_view editor_view_of(const editor_owned_font& font, const editor_snapshot& seen);
editor_view editor_view_of(const editor_owned_font& font, int c_char, const editor_snapshot& seen);
// The whole frame after DRAW_SCREEN on an empty screen, with the arrow on top.
kvx_frame editor_expected_editing_screen(const editor_view& view);
// The arrow drawn into a frame at (x, y), pixels outside the frame left out.
void editor_draw_expected_arrow(kvx_frame* frame, int x, int y);
// Text of the built-in font, 8 pixels a character: opaque (fg on bg) or,
// with bg < 0, ink only.
void editor_draw_expected_text(kvx_frame* frame, int x, int y, const std::string& text, uint8_t fg,
                               int bg);
