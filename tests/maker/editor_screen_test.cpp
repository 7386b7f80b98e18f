// The editing screen as the user sees it through the main loop: the first
// screen, what a mere mouse movement changes, the end without a last
// drawing, and fonts of every shape the editor may be handed.
#include <cstdlib>
#include <cstring>

#include "editor_fixture.h"
#include "pc_host.h"
#include "pc_memory.h"
#include "pc_mouse.h"
#include "pc_png.h"
#include "pc_render.h"
#include "pc_rom_font.h"
#include "pc_video.h"
#include "test_paths.h"

namespace {

class EditorScreen : public EditorTest {};

const editor_owned_font& built_in() {
    static const editor_owned_font font = editor_owned_font::built_in(1);
    return font;
}

editor_view first_view() {
    editor_view v;
    v.font = &built_in();
    return v;
}

}  // namespace

TEST_F(EditorScreen, FirstScreenShowsCharacterZeroOfTheBuiltInFont) {
    headless_script s = editor_start_keys();
    s.append(editor_look("first")).key('q');
    EXPECT_EQ(run(s), 0);
    const editor_snapshot& first = seen("first");
    EXPECT_EQ(first.video_mode, 0x13);
    EXPECT_EQ(first.c_char, 0);
    EXPECT_EQ(first.fore, 15);
    EXPECT_EQ(first.back, 0);
    EXPECT_EQ(first.ofc, 15) << "the readout was drawn for colour 15";
    EXPECT_TRUE(editor_fonts_equal(first.working.f, built_in().f));
    EXPECT_TRUE(kvx_frames_equal("first_screen", editor_expected_editing_screen(first_view()), first.frame));

    // A few landmarks, stated without the model of the screen.
    const kvx_frame& f = first.frame;
    EXPECT_EQ(f.at(25, 25), 15) << "the grid frame's far corner";
    EXPECT_EQ(f.at(25, 12), 15);
    EXPECT_EQ(f.at(26, 26), 0) << "just outside the grid";
    EXPECT_EQ(f.at(147, 1), 15) << "white marker of the background colour 0";
    EXPECT_EQ(f.at(148, 2), 0) << "picker cell 0";
    EXPECT_EQ(f.at(222, 1), 0) << "black marker of the foreground colour 15";
    EXPECT_EQ(f.at(223, 2), 15) << "picker cell 15";
    EXPECT_EQ(f.at(226, 80), 255) << "picker cell 255";
    EXPECT_EQ(f.at(229, 150), 15) << "readout border in the foreground colour";
    EXPECT_EQ(f.at(250, 107), 15) << "the readout's deeper top border";
    EXPECT_EQ(f.at(230, 150), 0) << "the readout's black panel";
    EXPECT_EQ(f.at(243, 129), 15) << "red bar of 56 pixels, top row";
    EXPECT_EQ(f.at(243, 128), 0);
    // The preview row: the smiley (code 1) as the next character at x 24.
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            const bool ink = pc_rom_font[8 + row] & (0x80 >> col);
            EXPECT_EQ(f.at(24 + col, 191 + row), ink ? 15 : 0) << col << "," << row;
        }
    }
    EXPECT_EQ(f.at(24, 199), 0) << "the bottom row stays below the glyph boxes";
}

// The picture of the first screen kept beside the tests, for people to look
// at. KVX_WRITE_GOLDEN=1 writes it afresh; otherwise it must still match.
TEST_F(EditorScreen, FirstScreenMatchesTheKeptPicture) {
    headless_script s = editor_start_keys();
    s.append(editor_look("first")).key('q');
    run(s);
    const editor_snapshot& first = seen("first");
    kvx_set_screen(first.frame);
    pc_dac_reset();  // the first screen is drawn in the default colours
    pc_rgb_image actual;
    pc_render_graphics(&actual);
    const std::string golden = kvx_source_path("tests/maker/golden/first_screen.png");
    const char* write = std::getenv("KVX_WRITE_GOLDEN");
    if (write != nullptr && std::strcmp(write, "1") == 0) {
        ASSERT_TRUE(pc_png_write_rgb(golden, actual)) << golden;
        return;
    }
    pc_rgb_image kept;
    ASSERT_TRUE(pc_png_read_rgb(golden, &kept)) << golden << " (KVX_WRITE_GOLDEN=1 writes it)";
    ASSERT_EQ(kept.width, actual.width);
    ASSERT_EQ(kept.height, actual.height);
    EXPECT_TRUE(kept.rgb == actual.rgb)
        << golden << " no longer shows the first screen; look at the change, then "
        << "KVX_WRITE_GOLDEN=1 writes it afresh";
}

TEST_F(EditorScreen, MouseMotionAloneChangesOnlyTheCursorsPixels) {
    headless_script s = editor_start_keys();
    s.append(editor_look("before")).move(37, 52).append(editor_look("moved"));
    s.move(-400, 500).append(editor_look("corner")).key('q');
    // A pixel the screen drawing would paint over, changed behind its back:
    // it stays as long as nothing but the cursor is drawn.
    actions["before"] = [] { pc_vga_memory[50 * 320 + 150] = 77; };
    EXPECT_EQ(run(s), 0);

    const editor_snapshot& moved = seen("moved");
    EXPECT_EQ(moved.curs_x, 37);
    EXPECT_EQ(moved.curs_y, 52);
    kvx_frame expected = editor_expected_editing_screen([] {
        editor_view v = first_view();
        v.cursor_x = 37;
        v.cursor_y = 52;
        return v;
    }());
    expected.at(150, 50) = 77;
    EXPECT_TRUE(kvx_frames_equal("motion_only", expected, moved.frame));

    // Clamped to one beyond the last column and row: the arrow is off the screen.
    const editor_snapshot& corner = seen("corner");
    EXPECT_EQ(corner.curs_x, 0);
    EXPECT_EQ(corner.curs_y, 200);
    expected = editor_expected_editing_screen([] {
        editor_view v = first_view();
        v.cursor_x = -1;
        return v;
    }());
    expected.at(150, 50) = 77;
    EXPECT_TRUE(kvx_frames_equal("motion_off_screen", expected, corner.frame));
}

TEST_F(EditorScreen, CursorPositionIsClampedToOneBeyondTheFrame) {
    struct move_case {
        const char* name;
        int dx, dy;
        int16_t x, y;
    } cases[] = {
        {"right_and_up", 5, -3, 5, 0},        // from (0, 0): up stops at 0
        {"down", 0, 120, 5, 120},
        {"far_right", 1000, 0, 320, 120},     // one beyond column 319
        {"far_down", 0, 32767, 320, 200},     // one beyond row 199
        {"back_left", -321, -1, 0, 199},
        {"counts_at_the_limit", -32768, -32768, 0, 0},
    };
    headless_script s = editor_start_keys();
    for (const move_case& c : cases) s.move(c.dx, c.dy).append(editor_look(c.name));
    s.key('q');
    run(s);
    for (const move_case& c : cases) {
        EXPECT_EQ(seen(c.name).curs_x, c.x) << c.name;
        EXPECT_EQ(seen(c.name).curs_y, c.y) << c.name;
    }
}

TEST_F(EditorScreen, QuitLeavesTheEditingScreenWithoutDrawingAgain) {
    headless_script s = editor_start_keys();
    s.append(editor_look("last")).key('q');
    actions["last"] = [] { pc_vga_memory[50 * 320 + 150] = 77; };
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(DONE, 1);
    EXPECT_EQ(pc_video_mode(), 0x03);
    EXPECT_EQ(pc_vga_memory[50 * 320 + 150], 77) << "the screen was drawn after the quit";
    EXPECT_EQ(headless_events_left(), 0u);
}

TEST_F(EditorScreen, ReadoutShowsTheForegroundRegisterWithItsBars) {
    // Register 15 set to (63, 0, 1) before the first drawing: numbers 63, 0
    // and 1, one bar of 56 pixels, the green and blue bars empty.
    headless_script t = editor_start_keys();
    t.append(editor_look("start")).key('7').append(editor_look("readout")).key('q');
    actions["start"] = [] {
        RGB_color_typ c = {62, 0, 1};
        SET_PALETTE_REGISTER(15, &c);
    };
    run(t);
    const editor_snapshot& r = seen("readout");
    EXPECT_EQ(r.dac[15].red, 63);
    editor_view v = first_view();
    v.readout = {63, 0, 1};
    EXPECT_TRUE(kvx_frames_equal("readout_63_0_1", editor_expected_editing_screen(v), r.frame));
    for (int y = 129; y <= 187; ++y) {
        EXPECT_EQ(r.frame.at(243, y), y < 185 ? 15 : 0) << "red bar at row " << y;
        EXPECT_EQ(r.frame.at(267, y), 0) << "green bar at row " << y;
        EXPECT_EQ(r.frame.at(291, y), 0) << "blue bar at row " << y;
    }
}

// ---- Fonts of every shape ---------------------------------------------------

struct shape_case {
    const char* name;
    uint8_t height, width, bits_per_pixel;
    int16_t character_num;
};

class EditorFontShapes : public EditorTest, public ::testing::WithParamInterface<shape_case> {};

// Whatever the shape, the editor stays inside F's blocks: the grid shows its
// frame (and cells only for a glyph that exists at 1 or 8 bits), painting
// changes only that glyph, the character keys keep C_CHAR inside the font.
TEST_P(EditorFontShapes, StaysInsideTheWorkingCopy) {
    const shape_case& c = GetParam();
    editor_owned_font font(c.height, c.width, c.bits_per_pixel, c.character_num);
    for (size_t i = 0; i < font.glyphs.size(); ++i) font.glyphs[i] = static_cast<uint8_t>(i * 7);
    editor_start_with_font(font.f);

    headless_script s = editor_start_keys();
    s.append(editor_look("start"));
    s.move(4, 4).click(pc_mouse_left).append(editor_look("painted"));
    s.key('-').append(editor_look("previous")).key('+').key('+').append(editor_look("next"));
    s.append(editor_quit_dropping_changes());
    EXPECT_EQ(run(s), 0);

    const editor_snapshot& start = seen("start");
    editor_view v;
    v.font = &font;
    EXPECT_TRUE(kvx_frames_equal(std::string("shape_") + c.name, editor_expected_editing_screen(v),
                                 start.frame));

    editor_owned_font painted = font;
    const bool has_cell = c.character_num > 0 && c.width > 1 && c.height > 1 &&
                          (c.bits_per_pixel == 1 || c.bits_per_pixel == 8);
    if (has_cell) painted.set_pixel(0, 1, 1, c.bits_per_pixel == 8 ? 15 : 1);
    EXPECT_TRUE(painted.glyphs == seen("painted").working.glyphs) << "painting " << c.name;

    const int n = c.character_num;
    EXPECT_EQ(seen("previous").c_char, n > 0 ? n - 1 : 0);
    EXPECT_EQ(seen("next").c_char, n > 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EditorFontShapes,
    ::testing::Values(shape_case{"no_characters", 8, 8, 1, 0},
                      shape_case{"zero_width", 8, 0, 1, 256},
                      shape_case{"zero_height", 0, 8, 8, 256},
                      shape_case{"zero_both", 0, 0, 1, 16},
                      shape_case{"two_bits", 8, 8, 2, 64},
                      shape_case{"four_bits", 6, 6, 4, 10},
                      shape_case{"one_character", 5, 5, 1, 1},
                      shape_case{"wide_8_bit", 40, 60, 8, 3},
                      shape_case{"tall_1_bit", 60, 20, 1, 40}),
    [](const ::testing::TestParamInfo<shape_case>& info) { return std::string(info.param.name); });

// A font larger than the screen: the grid is clipped, the preview boxes
// lose what lies off the screen, and nothing outside the frame is touched.
TEST_F(EditorScreen, FontLargerThanTheScreenIsClipped) {
    editor_owned_font font(250, 120, 1, 4);
    for (size_t i = 0; i < font.glyphs.size(); ++i) font.glyphs[i] = static_cast<uint8_t>(0xA5 ^ i);
    editor_start_with_font(font.f);
    headless_script s = editor_start_keys();
    s.append(editor_look("start")).key('+').append(editor_look("next")).key('q');
    EXPECT_EQ(run(s), 0);
    editor_view v;
    v.font = &font;
    EXPECT_TRUE(kvx_frames_equal("huge_font", editor_expected_editing_screen(v), seen("start").frame));
    // The readout is drawn only when the foreground colour or its register
    // changed: until then the grid, drawn first, covers its place.
    v.c_char = 1;
    v.readout_drawn = false;
    EXPECT_TRUE(kvx_frames_equal("huge_font_next", editor_expected_editing_screen(v), seen("next").frame));
}

// ---- Program start and the working copy ------------------------------------

// Built before MAIN (each CTest case runs in a fresh process, so this sees
// the program's own start; after other cases the fixture restores it).
TEST(EditorProgramStart, BothFontObjectsHoldTheBuiltInFontAndTheGlobalsTheirFirstValues) {
    const editor_owned_font expected = editor_owned_font::built_in(1);
    for (const Lettra* object : {&FONT, &BIOS}) {
        EXPECT_TRUE(editor_fonts_equal(object->font, expected.f));
        EXPECT_EQ(object->transparent, 1);
        EXPECT_EQ(object->video_buffer, VIDEO_BUFFER);
    }
    EXPECT_EQ(F.character, nullptr);
    EXPECT_EQ(F.k.kern_string, nullptr);
    EXPECT_EQ(F.palette.color, nullptr);
    EXPECT_EQ(F.h.character_num, 0);
    EXPECT_EQ(C_CHAR, 0);
    EXPECT_EQ(DONE, 0);
    EXPECT_EQ(OFC, 16);
    EXPECT_EQ(FORECOLOR, 15);
    EXPECT_EQ(BACKCOLOR, 0);
    EXPECT_EQ(CURS_X, 0);
    EXPECT_EQ(CURS_Y, 0);
    EXPECT_EQ(REDRAW, 1);
    EXPECT_EQ(editor_last_cell_col(), 0);
    EXPECT_EQ(editor_last_cell_row(), 0);
    EXPECT_EQ(OMX, -1);
    EXPECT_EQ(OMY, -1);
}

TEST_F(EditorScreen, WorkingCopyAndFontObjectOwnSeparateBlocks) {
    headless_script s = editor_start_keys();
    s.append(editor_look("first")).key('q');
    run(s);
    EXPECT_NE(F.character, nullptr);
    EXPECT_NE(F.character, FONT.font.character);
    EXPECT_EQ(FONT.transparent, 0) << "MAIN makes both objects draw glyph backgrounds";
    EXPECT_EQ(BIOS.transparent, 0);
}

TEST_F(EditorScreen, DeleteTempFontReleasesWhatTheRecordHolds) {
    KVX_Font empty{};
    empty.h.height = 9;
    DELETE_TEMP_FONT(&empty);
    EXPECT_EQ(empty.character, nullptr);
    EXPECT_EQ(empty.h.height, 9);

    KVX_Font full{};
    full.h = {1, 7, 6, 1, 12, 0};
    full.k.kern = Font_Defined_Space;
    full.k.kern_string = static_cast<uint8_t*>(farmalloc(12));
    full.character = static_cast<uint8_t*>(farmalloc(64));
    full.palette.color_num = 2;
    full.palette.color = static_cast<RGB_color_typ*>(farmalloc(6));
    const uint32_t blocks = pc_memory_blocks_in_use();
    DELETE_TEMP_FONT(&full);
    EXPECT_EQ(pc_memory_blocks_in_use(), blocks - 3);
    EXPECT_EQ(full.k.kern_string, nullptr);
    EXPECT_EQ(full.character, nullptr);
    EXPECT_EQ(full.palette.color, nullptr);
    EXPECT_EQ(full.h.height, 7);
    EXPECT_EQ(full.h.character_num, 12);
    EXPECT_EQ(full.k.kern, Font_Defined_Space);
    EXPECT_EQ(full.palette.color_num, 2);
    DELETE_TEMP_FONT(&full);  // a second time releases nothing
    EXPECT_EQ(pc_memory_blocks_in_use(), blocks - 3);
}
