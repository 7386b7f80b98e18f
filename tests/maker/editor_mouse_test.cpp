// The mouse on the editing screen, through the main loop: painting cells by
// click and drag at both depths and at the packing positions of the font
// record, the button column, the colour picker and a press outside the
// paint square.
#include <cstring>

#include "editor_fixture.h"
#include "pc_mouse.h"
#include "pc_video.h"
#include "test_paths.h"

namespace {

class EditorMouse : public EditorTest {};

}  // namespace

// ---- Painting at the packing positions -------------------------------------

struct paint_case {
    const char* name;
    uint8_t height, width, bits_per_pixel;
    int16_t character_num, c_char;
    uint8_t fill;        // every byte of the glyph block before the click
    int x, y;            // where the click lands
    uint16_t button;
    size_t byte;         // the one byte that changes
    uint8_t expected;    // its value afterwards
};

class EditorPainting : public EditorTest, public ::testing::WithParamInterface<paint_case> {};

TEST_P(EditorPainting, ClickChangesExactlyOnePixelOfTheGlyph) {
    const paint_case& c = GetParam();
    editor_owned_font font(c.height, c.width, c.bits_per_pixel, c.character_num);
    std::memset(font.glyphs.data(), c.fill, font.glyphs.size());
    editor_start_with_font(font.f);
    C_CHAR = c.c_char;

    editor_pointer_script p;
    p.to(4, 4).look("rest").to(c.x, c.y).click(c.button).look("painted").quit_dropping_changes();
    EXPECT_EQ(run(p.s), 0);

    editor_owned_font expected = font;
    expected.glyphs.at(c.byte) = c.expected;
    const editor_snapshot& painted = seen("painted");
    EXPECT_TRUE(editor_fonts_equal(painted.working.f, expected.f));
    EXPECT_TRUE(kvx_frames_equal(std::string("paint_") + c.name,
                                 editor_expected_editing_screen(editor_view_of(expected, c.c_char, painted)),
                                 painted.frame));
}

INSTANTIATE_TEST_SUITE_P(
    PackingPositions, EditorPainting,
    ::testing::Values(
        // The built-in 8x8 font: (4, 4) is cell (1, 1), pixel 9; the frame's
        // column and row count as cell 0.
        paint_case{"builtin_cell_1_1_left", 8, 8, 1, 256, 0, 0x00, 4, 4, pc_mouse_left, 1, 0x40},
        paint_case{"builtin_cell_1_1_right", 8, 8, 1, 256, 0, 0xFF, 4, 4, pc_mouse_right, 1, 0xBF},
        paint_case{"builtin_frame_corner", 8, 8, 1, 256, 0, 0x00, 0, 0, pc_mouse_left, 0, 0x80},
        paint_case{"builtin_last_cell", 8, 8, 1, 256, 3, 0x00, 24, 24, pc_mouse_left, 3 * 8 + 7, 0x01},
        paint_case{"builtin_x3_is_column_0", 8, 8, 1, 256, 0, 0x00, 3, 7, pc_mouse_left, 2, 0x80},
        // 5x5 at 1 bit: glyph 1 starts in byte 3 under mask 40h, glyph 8 in
        // byte 25 under 80h.
        paint_case{"five_1bit_glyph_1_left", 5, 5, 1, 10, 1, 0x00, 1, 1, pc_mouse_left, 3, 0x40},
        paint_case{"five_1bit_glyph_1_right", 5, 5, 1, 10, 1, 0xFF, 1, 1, pc_mouse_right, 3, 0xBF},
        paint_case{"five_1bit_glyph_8_left", 5, 5, 1, 10, 8, 0x00, 1, 1, pc_mouse_left, 25, 0x80},
        paint_case{"five_1bit_glyph_8_right", 5, 5, 1, 10, 8, 0xFF, 1, 1, pc_mouse_right, 25, 0x7F},
        paint_case{"five_1bit_glyph_9_last", 5, 5, 1, 10, 9, 0x00, 15, 15, pc_mouse_left, 31, 0x40},
        // 5x5 at 8 bits: one byte a pixel, FORECOLOR 15 left, BACKCOLOR 0 right.
        paint_case{"five_8bit_glyph_1_left", 5, 5, 8, 10, 1, 0x55, 1, 1, pc_mouse_left, 25, 15},
        paint_case{"five_8bit_glyph_1_right", 5, 5, 8, 10, 1, 0x55, 1, 1, pc_mouse_right, 25, 0},
        paint_case{"five_8bit_glyph_8_left", 5, 5, 8, 10, 8, 0x55, 7, 4, pc_mouse_left, 207, 15},
        // 15x15 at 1 bit, glyph 146: its first pixel is bit 32850, past the
        // 16-bit range; the last is bit 33074.
        paint_case{"fifteen_glyph_146_first", 15, 15, 1, 150, 146, 0x00, 1, 1, pc_mouse_left, 4106, 0x20},
        paint_case{"fifteen_glyph_146_last", 15, 15, 1, 150, 146, 0xFF, 43, 43, pc_mouse_right, 4134, 0xDF},
        // A click beside the grid area paints nothing; (25, 25) is the frame.
        paint_case{"builtin_frame_far_corner", 8, 8, 1, 256, 0, 0x00, 25, 25, pc_mouse_left, 0, 0x00}),
    [](const ::testing::TestParamInfo<paint_case>& info) { return std::string(info.param.name); });

TEST_F(EditorMouse, LeftAndRightOnOneCellOfAn8BitFontAtCharacter200) {
    editor_owned_font font = editor_owned_font::built_in(8, 15, 0);
    editor_start_with_font(font.f);
    C_CHAR = 200;
    FORECOLOR = 40;
    BACKCOLOR = 99;
    editor_pointer_script p;
    p.to(13, 7).click(pc_mouse_left).look("left").click(pc_mouse_right).look("right").quit_dropping_changes();
    run(p.s);
    const size_t byte = 200 * 64 + 2 * 8 + 4;  // cell (4, 2)
    editor_owned_font expected = font;
    expected.glyphs[byte] = 40;
    EXPECT_TRUE(editor_fonts_equal(seen("left").working.f, expected.f));
    expected.glyphs[byte] = 99;
    EXPECT_TRUE(editor_fonts_equal(seen("right").working.f, expected.f));
    EXPECT_TRUE(kvx_frames_equal("paint_8bit_200_right",
                                 editor_expected_editing_screen(editor_view_of(expected, 200, seen("right"))),
                                 seen("right").frame));
}

// Dragging paints each cell once as the cursor enters it; holding still
// paints once although every pass ends the call; after a rest with the
// buttons up the same cell takes paint again. The foreground is changed
// while the button is held, so a cell painted twice shows it.
TEST_F(EditorMouse, DragPaintsEachCellOnce) {
    editor_owned_font font(8, 8, 8, 4);
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.to(4, 4).press(pc_mouse_left).look("pressed");
    p.s.idle(3);
    p.look("held");
    p.key(']').look("recoloured");
    p.to(6, 5).look("same_cell");
    p.to(7, 5).look("next_cell");
    p.to(12, 4).look("third_cell");
    p.release(pc_mouse_left).look("released");
    p.key(']').press(pc_mouse_left).look("again").release(pc_mouse_left).quit_dropping_changes();
    actions["pressed"] = [] { pc_vga_memory[50 * 320 + 150] = 77; };
    run(p.s);

    auto cell = [&](const char* mark, int col, int row) {
        return seen(mark).working.pixel(0, col, row);
    };
    EXPECT_EQ(cell("pressed", 1, 1), 15);
    EXPECT_EQ(seen("held").frame.at(150, 50), 144)
        << "a held button in the grid redraws the screen every pass";
    EXPECT_EQ(seen("recoloured").fore, 16);
    EXPECT_EQ(cell("recoloured", 1, 1), 15);
    EXPECT_EQ(cell("same_cell", 1, 1), 15) << "moved within the cell: not painted again";
    EXPECT_EQ(cell("next_cell", 2, 1), 16);
    EXPECT_EQ(cell("next_cell", 1, 1), 15);
    EXPECT_EQ(cell("third_cell", 3, 1), 16);
    EXPECT_EQ(cell("third_cell", 2, 1), 16);
    EXPECT_EQ(cell("released", 3, 1), 16);
    EXPECT_EQ(cell("again", 3, 1), 17) << "after resting, the same cell is painted again";
    editor_owned_font expected = font;
    expected.set_pixel(0, 1, 1, 15);
    expected.set_pixel(0, 2, 1, 16);
    expected.set_pixel(0, 3, 1, 17);
    EXPECT_TRUE(editor_fonts_equal(seen("again").working.f, expected.f));
    EXPECT_TRUE(kvx_frames_equal("drag_again", editor_expected_editing_screen(editor_view_of(expected, 0, seen("again"))),
                                 seen("again").frame));
}

// ---- The button column ------------------------------------------------------

struct column_case {
    const char* name;
    int x, y;
    uint16_t button;
    int16_t c_char;  // afterwards (from 0 in a 256-character font)
    bool quits;
};

class EditorButtonColumn : public EditorTest, public ::testing::WithParamInterface<column_case> {};

TEST_P(EditorButtonColumn, ClickGivesTheCommandOfItsRow) {
    const column_case& c = GetParam();
    editor_pointer_script p;
    p.look("before").to(c.x, c.y).press(c.button);
    p.s.release(c.button);
    // After a quit nothing polls any more, so the events after it stay.
    p.s.idle(3);
    if (!c.quits) p.look("after").key('q');
    actions["before"] = [] { pc_vga_memory[50 * 320 + 150] = 77; };
    EXPECT_EQ(run(p.s), 0);
    if (c.quits) {
        EXPECT_TRUE(marks.count("after") == 0);
        EXPECT_EQ(DONE, 1);
        return;
    }
    const editor_snapshot& after = seen("after");
    EXPECT_EQ(after.done, 0);
    EXPECT_EQ(after.c_char, c.c_char);
    EXPECT_EQ(after.curs_x, c.x);
    EXPECT_EQ(after.curs_y, c.y);
    // A command redraws the whole screen; a click that does nothing, nothing.
    EXPECT_EQ(after.frame.at(150, 50), c.c_char != 0 ? 144 : 77);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EditorButtonColumn,
    ::testing::Values(column_case{"minus_at_229_0", 229, 0, pc_mouse_left, 255, false},
                      column_case{"minus_at_319_9", 319, 9, pc_mouse_left, 255, false},
                      column_case{"plus_at_260_10", 260, 10, pc_mouse_left, 1, false},
                      column_case{"plus_at_260_19", 260, 19, pc_mouse_left, 1, false},
                      column_case{"quit_at_260_70", 260, 70, pc_mouse_left, 0, true},
                      column_case{"quit_at_260_80", 260, 80, pc_mouse_left, 0, true},
                      column_case{"nothing_at_260_81", 260, 81, pc_mouse_left, 0, false},
                      column_case{"right_button_at_260_80", 260, 80, pc_mouse_right, 0, false},
                      column_case{"right_button_at_260_5", 260, 5, pc_mouse_right, 0, false},
                      column_case{"left_of_the_column", 228, 5, pc_mouse_left, 0, false},
                      column_case{"beyond_the_screen", 320, 5, pc_mouse_left, 0, false}),
    [](const ::testing::TestParamInfo<column_case>& info) { return std::string(info.param.name); });

TEST_F(EditorMouse, DefaultButtonRunsTheDefaultFontCommand) {
    editor_owned_font font(5, 5, 1, 10);
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.to(300, 45).click(pc_mouse_left);
    p.s.line("8").line("0");
    p.look("after").key('q');
    run(p.s);
    const editor_snapshot& after = seen("after");
    EXPECT_EQ(after.working.f.h.bits_per_pixel, 8);
    EXPECT_EQ(after.working.f.h.width, 8);
    EXPECT_EQ(after.working.f.k.kern, 0);
}

// The file and new-font rows open their dialogs: a font saved through the
// Save row comes back through the Load row over a painted cell; the New
// row makes a 4x3 font and the rest of its last answer's line is dropped.
TEST_F(EditorMouse, SaveLoadAndNewRowsOpenTheirDialogs) {
    const std::string path = kvx_temp_dir("editor_button_rows") + "/saved.kvx";
    editor_pointer_script p;
    p.to(300, 25).click(pc_mouse_left);
    p.s.line(path);
    p.to(4, 4).click(pc_mouse_left).look("painted");
    p.to(300, 35).click(pc_mouse_left);
    p.s.key('g');  // the painted cell is not saved: go on without saving
    p.s.line(path);
    p.look("loaded");
    p.to(300, 65).click(pc_mouse_left);
    for (const char* answer : {"3", "4", "1", "20", "0", "1", "0", "0 and the rest"}) p.s.line(answer);
    p.look("new").key('q');
    run(p.s);
    const editor_owned_font built_in = editor_owned_font::built_in(1);
    editor_owned_font painted = built_in;
    painted.set_pixel(0, 1, 1, 1);
    EXPECT_TRUE(editor_fonts_equal(seen("painted").working.f, painted.f));
    EXPECT_TRUE(editor_fonts_equal(seen("loaded").working.f, built_in.f));
    const KVX_Font_Header& h = seen("new").working.f.h;
    EXPECT_EQ(h.height, 3);
    EXPECT_EQ(h.width, 4);
    EXPECT_EQ(h.character_num, 20);
    EXPECT_EQ(seen("new").video_mode, 0x13);
}

// ---- The colour picker --------------------------------------------------------

struct picker_case {
    const char* name;
    int x, y;
    uint16_t button;
    uint16_t fore, back;  // afterwards, from 15 and 0
};

class EditorPicker : public EditorTest, public ::testing::WithParamInterface<picker_case> {};

TEST_P(EditorPicker, ClickPicksTheColourUnderTheCursor) {
    const picker_case& c = GetParam();
    editor_pointer_script p;
    p.to(c.x, c.y).click(c.button).look("after").key('q');
    run(p.s);
    const editor_snapshot& after = seen("after");
    EXPECT_EQ(after.fore, c.fore);
    EXPECT_EQ(after.back, c.back);
    const editor_owned_font font = editor_owned_font::built_in(1);
    editor_view v = editor_view_of(font, 0, after);
    v.fore = c.fore;
    v.back = c.back;
    pc_dac_entry e = pc_dac_default(c.fore);
    v.readout = {e.red, e.green, e.blue};
    EXPECT_TRUE(kvx_frames_equal(std::string("picker_") + c.name, editor_expected_editing_screen(v),
                                 after.frame));
}

INSTANTIATE_TEST_SUITE_P(
    Corners, EditorPicker,
    ::testing::Values(picker_case{"top_left_fore", 147, 1, pc_mouse_left, 0, 0},
                      picker_case{"bottom_right_fore", 226, 80, pc_mouse_left, 255, 0},
                      picker_case{"top_right_back", 226, 1, pc_mouse_right, 15, 15},
                      picker_case{"bottom_left_back", 147, 80, pc_mouse_right, 15, 240},
                      picker_case{"cell_edge_back", 152, 6, pc_mouse_right, 15, 17},
                      picker_case{"bottom_right_back", 226, 80, pc_mouse_right, 15, 255},
                      picker_case{"just_right_of_it", 227, 40, pc_mouse_left, 15, 0},
                      picker_case{"just_below_it", 150, 81, pc_mouse_left, 15, 0},
                      picker_case{"just_above_it", 150, 0, pc_mouse_right, 15, 0},
                      picker_case{"just_left_of_it", 146, 40, pc_mouse_left, 15, 0}),
    [](const ::testing::TestParamInfo<picker_case>& info) { return std::string(info.param.name); });

// A press outside the paint square waits for its release: the cursor does
// not follow the mouse meanwhile, and nothing happens at (200, 120).
TEST_F(EditorMouse, PressOutsideThePaintSquareFreezesTheCursorUntilRelease) {
    editor_pointer_script p;
    p.to(200, 120).look("before").press(pc_mouse_left);
    p.s.move(10, 10).move(-30, 5).idle(2);
    p.release(pc_mouse_left).look("released");
    p.s.move(1, 1);
    p.look("moved").key('q');
    actions["before"] = [] { pc_vga_memory[50 * 320 + 150] = 77; };
    run(p.s);
    const editor_snapshot& released = seen("released");
    EXPECT_EQ(released.curs_x, 200);
    EXPECT_EQ(released.curs_y, 120);
    EXPECT_EQ(released.frame.at(150, 50), 77) << "nothing was drawn";
    EXPECT_EQ(seen("moved").curs_x, 201) << "the counts read while held are dropped";
    EXPECT_EQ(seen("moved").curs_y, 121);
    EXPECT_EQ(released.fore, 15);
    EXPECT_EQ(released.back, 0);
}
