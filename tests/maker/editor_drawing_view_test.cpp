// The drawing view (F3) through MAIN: the zoomed grid of a small font with
// its lines, margin, cell readout and checker, painting through its larger
// cells, the default screen pixel for pixel once it is off again, and the
// choice kept in the user's settings from one run to the next.
#include <string>
#include <utility>
#include <vector>

#include "editor_commands.h"
#include "editor_fixture.h"
#include "pc_keyboard.h"
#include "pc_mouse.h"

namespace {

class EditorDrawingView : public EditorTest {};

// An 8x8 font takes cells of 12: the frame at 0 and 121, a margin cell,
// cell (col, row) from 13 + 12 col, 11 pixels and a grid line.
constexpr int cell = 12, origin = 13, frame_end = 121;
int middle(int i) { return origin + cell * i + 5; }

}  // namespace

TEST_F(EditorDrawingView, ZoomsASmallFontAndPaintsThroughItsCells) {
    editor_owned_font font(8, 8, 1, 4);
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.look("off").extended(pc_scan::f3).look("on");
    p.to(middle(2), middle(3)).click(pc_mouse_left).look("painted");
    p.extended(pc_scan::f3).look("off again").key('q').key('g');  // G: go on without saving
    EXPECT_EQ(run(p.s), 0);

    const kvx_frame& on = seen("on").frame;
    EXPECT_EQ(on.at(0, 60), 15) << "the frame";
    EXPECT_EQ(on.at(frame_end, frame_end), 15) << "the frame a margin cell beyond the glyph";
    EXPECT_EQ(on.at(6, 50), 0) << "the margin";
    EXPECT_EQ(on.at(origin, origin), 0) << "cell (0, 0) in the background colour";
    const uint8_t line = on.at(origin + cell - 1, origin + 3);
    EXPECT_NE(line, 0) << "a grid line between the cells";
    EXPECT_EQ(on.at(origin + 3, origin + cell - 1), line);

    const editor_snapshot& painted = seen("painted");
    EXPECT_EQ(painted.working.pixel(0, 2, 3), 1) << "the click painted the cell under it";
    EXPECT_EQ(painted.frame.at(origin + 2 * cell, origin + 3 * cell), 15);
    // The cell under the mouse, by column and row, below the frame.
    kvx_frame text;
    editor_draw_expected_text(&text, 0, frame_end + 2, "col 2 row 3", 15, 0);
    for (int y = frame_end + 2; y < frame_end + 10; ++y)
        for (int x = 0; x < 88; ++x) EXPECT_EQ(painted.frame.at(x, y), text.at(x, y)) << x << "," << y;

    // Off again: the editor's own screen, pixel for pixel.
    const editor_snapshot& off = seen("off again");
    EXPECT_TRUE(kvx_frames_equal("drawing_view_off_again",
                                 editor_expected_editing_screen(editor_view_of(off.working, off)), off.frame));
    EXPECT_TRUE(kvx_frames_equal("drawing_view_never_on",
                                 editor_expected_editing_screen(editor_view_of(font, seen("off"))),
                                 seen("off").frame));
}

// The clear pixel of an 8-bit font is a checker of colour 0 and the grid's
// colour; a pixel of another colour fills its cell.
TEST_F(EditorDrawingView, ShowsTheClearPixelOfAnEightBitFontAsAChecker) {
    editor_owned_font font(8, 8, 8, 4);
    for (auto& b : font.glyphs) b = 0;
    font.set_pixel(0, 1, 0, 40);
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.extended(pc_scan::f3).look("on").key('q');
    EXPECT_EQ(run(p.s), 0);
    const kvx_frame& on = seen("on").frame;
    const uint8_t line = on.at(origin + cell - 1, origin + 3);
    EXPECT_EQ(on.at(origin, origin), 0);
    EXPECT_EQ(on.at(origin + cell - 2, origin), line) << "the checker's other square";
    EXPECT_EQ(on.at(origin + cell - 2, origin + cell - 2), 0);
    EXPECT_EQ(on.at(origin + cell, origin), 40);
    EXPECT_EQ(on.at(origin + 2 * cell - 2, origin + cell - 2), 40);
}

// The choice is the user's: the next run starts with the view on.
TEST_F(EditorDrawingView, IsRememberedFromOneRunToTheNext) {
    headless_script first = editor_start_keys();
    first.extended(pc_scan::f3).append(editor_look("on")).key('q');
    EXPECT_EQ(run(first), 0);
    editor_test_machine_reset();
    editor_reset();
    headless_script next = editor_start_keys();
    next.append(editor_look("again")).key('q');
    EXPECT_EQ(run(next), 0);
    EXPECT_EQ(seen("again").frame.at(frame_end, frame_end), 15) << "the zoomed frame";
}

// ---- Clicks on the frame and the margin --------------------------------------

namespace {

struct margin_case {
    const char* name;
    char tool;  // 0: painting
    int press_x, press_y, release_x, release_y;
    std::vector<std::pair<int, int>> painted;  // the glyph's cells set after
};

class EditorDrawingViewMargin : public EditorTest, public ::testing::WithParamInterface<margin_case> {};

constexpr int margin_middle = 6;  // inside the margin cell before the glyph's first

}  // namespace

// In the view the frame and the margin are no cell: a click there does
// nothing; a drag from there into the cells, or out of them there, stops
// at the glyph's edge.
TEST_P(EditorDrawingViewMargin, IsNoCell) {
    const margin_case& c = GetParam();
    editor_owned_font font(8, 8, 1, 4);
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.extended(pc_scan::f3);
    if (c.tool != 0) p.key(static_cast<uint8_t>(c.tool));
    p.to(c.press_x, c.press_y).press(pc_mouse_left).to(c.release_x, c.release_y).release(pc_mouse_left);
    p.look("after").key('q').key('g');
    EXPECT_EQ(run(p.s), 0);
    editor_owned_font expected(8, 8, 1, 4);
    for (const auto& [col, row] : c.painted) expected.set_pixel(0, col, row, 1);
    EXPECT_TRUE(editor_fonts_equal(seen("after").working.f, expected.f));
}

INSTANTIATE_TEST_SUITE_P(
    ClicksAndDrags, EditorDrawingViewMargin,
    ::testing::Values(
        margin_case{"click_on_the_left_margin", 0, margin_middle, middle(3), margin_middle, middle(3), {}},
        margin_case{"click_on_the_frame", 0, 0, middle(2), 0, middle(2), {}},
        margin_case{"click_on_the_top_margin", 0, middle(4), margin_middle, middle(4), margin_middle, {}},
        margin_case{"click_on_the_right_margin", 0, frame_end - 5, middle(1), frame_end - 5, middle(1), {}},
        margin_case{"drag_from_the_margin_into_the_cells", 0, margin_middle, middle(3), middle(2), middle(3),
                    {{0, 3}, {1, 3}, {2, 3}}},
        margin_case{"line_tool_click_on_the_margin", 'j', margin_middle, middle(3), margin_middle, middle(3), {}},
        margin_case{"line_tool_press_on_the_margin", 'j', margin_middle, middle(3), middle(4), middle(3), {}},
        margin_case{"line_tool_dragged_out_to_the_margin", 'j', middle(2), middle(3), margin_middle, middle(3),
                    {{0, 3}, {1, 3}, {2, 3}}}),
    [](const ::testing::TestParamInfo<margin_case>& info) { return std::string(info.param.name); });

// ---- What the tool waits for, under the frame ------------------------------

namespace {

// The built-in font's text at line `line` below the frame, 18 characters
// (the first `chars` of them).
::testing::AssertionResult text_line_is(const kvx_frame& frame, int top, int line, std::string text,
                                        int chars = 18) {
    text.resize(18, ' ');
    kvx_frame expected;
    const int y = top + 10 * line;
    editor_draw_expected_text(&expected, 0, y, text, 15, 0);
    for (int yy = y; yy < y + 8; ++yy)
        for (int x = 0; x < 8 * chars; ++x)
            if (frame.at(x, yy) != expected.at(x, yy))
                return ::testing::AssertionFailure() << "line " << line << " is not \"" << text << "\" at " << x
                                                     << "," << yy;
    return ::testing::AssertionSuccess();
}

}  // namespace

// The tool's hint in two lines under the cell readout, gone with Esc.
TEST_F(EditorDrawingView, SaysUnderTheFrameWhatTheToolWaitsFor) {
    editor_owned_font font(8, 8, 1, 4);
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.extended(pc_scan::f3).key('j').look("line").key('a').look("select");
    p.to(middle(0), middle(0)).press(pc_mouse_left).to(middle(2), middle(1)).release(pc_mouse_left).look("selected");
    p.key(editor_key_escape).look("left").key('q');
    EXPECT_EQ(run(p.s), 0);
    const int top = frame_end + 2;
    EXPECT_TRUE(text_line_is(seen("line").frame, top, 1, "line: drag end-end"));
    EXPECT_TRUE(text_line_is(seen("line").frame, top, 2, "L=F R=B Esc leaves"));
    EXPECT_TRUE(text_line_is(seen("select").frame, top, 1, "select: drag a box"));
    EXPECT_TRUE(text_line_is(seen("selected").frame, top, 1, "drag it; ^C ^V Del"));
    EXPECT_TRUE(text_line_is(seen("selected").frame, top, 2, "Esc leaves"));
    EXPECT_TRUE(text_line_is(seen("left").frame, top, 1, ""));
    EXPECT_TRUE(text_line_is(seen("left").frame, top, 2, ""));
}

// ---- A glyph larger than the grid ---------------------------------------------

// A 60x60 glyph through a window of 34x20 cells of 4 (origin 5): Alt+arrows
// move it by half of what it shows, to the far corner, where a click paints
// the glyph's last pixel; a click on the left margin moves it back; off,
// the editor's own screen.
TEST_F(EditorDrawingView, ShowsALargeGlyphThroughAWindowTheUserMoves) {
    editor_owned_font font(60, 60, 1, 2);
    editor_start_with_font(font.f);
    constexpr int big_cell = 4, big_origin = 5, cols = 34, rows = 20;
    auto at = [](int i) { return big_origin + big_cell * i + 1; };
    editor_pointer_script p;
    p.extended(pc_scan::f3).look("on");
    p.extended(editor_scan_pan_right).extended(editor_scan_pan_right).extended(editor_scan_pan_right);
    for (int i = 0; i < 5; ++i) p.extended(editor_scan_pan_down);
    p.to(at(cols - 1), at(rows - 1)).click(pc_mouse_left).look("corner");
    p.to(2, at(5)).click(pc_mouse_left).look("back left");
    p.to(at(0), at(0)).click(pc_mouse_left).look("painted");
    p.extended(pc_scan::f3).look("off").quit_dropping_changes();
    EXPECT_EQ(run(p.s), 0);

    const int frame_right = big_origin + big_cell * (cols + 1), frame_bottom = big_origin + big_cell * (rows + 1);
    const kvx_frame& on = seen("on").frame;
    EXPECT_EQ(on.at(frame_right, 40), 15) << "the frame a margin cell beyond the window";
    EXPECT_EQ(on.at(40, frame_bottom), 15);
    EXPECT_EQ(on.at(frame_right + 1, 40), 0);
    EXPECT_TRUE(text_line_is(on, frame_bottom + 2, 1, "cols 0-33 of 60"));
    EXPECT_TRUE(text_line_is(on, frame_bottom + 2, 2, "rows 0-19 of 60"));

    const editor_snapshot& corner = seen("corner");
    EXPECT_EQ(corner.working.pixel(0, 59, 59), 1) << "the glyph's last pixel";
    EXPECT_EQ(corner.frame.at(at(cols - 1) + 1, at(rows - 1) + 1), 15) << "drawn in its cell";
    EXPECT_TRUE(text_line_is(corner.frame, frame_bottom + 2, 0, "col 59 row 59", 16)) << "clear of the arrow";
    EXPECT_TRUE(text_line_is(corner.frame, frame_bottom + 2, 1, "cols 26-59 of 60"));
    EXPECT_TRUE(text_line_is(corner.frame, frame_bottom + 2, 2, "rows 40-59 of 60"));
    EXPECT_EQ(corner.frame.at(big_origin + 5, big_origin + 5), 0) << "column 26 row 40 is background";

    const editor_snapshot& back = seen("back left");
    EXPECT_TRUE(editor_fonts_equal(back.working.f, corner.working.f)) << "the margin's click paints nothing";
    EXPECT_TRUE(text_line_is(back.frame, frame_bottom + 2, 1, "cols 9-42 of 60"));
    EXPECT_EQ(seen("painted").working.pixel(0, 9, 40), 1);

    const editor_snapshot& off = seen("off");
    EXPECT_TRUE(kvx_frames_equal("large_glyph_view_off",
                                 editor_expected_editing_screen(editor_view_of(off.working, off)), off.frame));
}

// A tool's drag out to the margin where the glyph goes on moves the window
// there, so a line can run longer than the window: from column 5 to the
// right margin (the window moves 17 columns on), back to screen column 30
// (the glyph's 47).
TEST_F(EditorDrawingView, ADragOutToTheMarginMovesTheWindowOn) {
    editor_owned_font font(60, 60, 1, 2);
    editor_start_with_font(font.f);
    auto at = [](int i) { return 5 + 4 * i + 1; };
    editor_pointer_script p;
    p.extended(pc_scan::f3).key('j').to(at(5), at(5)).press(pc_mouse_left);
    p.to(143, at(5)).look("in the margin").to(at(30), at(5)).release(pc_mouse_left).look("after");
    p.quit_dropping_changes();
    EXPECT_EQ(run(p.s), 0);
    EXPECT_TRUE(editor_fonts_equal(seen("in the margin").working.f, font.f)) << "nothing before the release";
    editor_owned_font expected(60, 60, 1, 2);
    for (int col = 5; col <= 47; ++col) expected.set_pixel(0, col, 5, 1);
    EXPECT_TRUE(editor_fonts_equal(seen("after").working.f, expected.f));
}

// ---- The sample line ---------------------------------------------------------

// " asks for the sample's text, which the line shows at the font's advances
// in its colours and the next run keeps; Return alone keeps the text.
TEST_F(EditorDrawingView, SampleLineShowsTheUsersTextFromRunToRun) {
    const editor_owned_font font = editor_owned_font::built_in(1);
    constexpr int sample_y = 200 - 4 - 2 * 8;
    auto shows = [](const kvx_frame& frame, const std::string& text, const editor_owned_font& font) {
        int x = 0;
        for (const char ch : text) {
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col)
                    if (frame.at(x + col, sample_y + row) != (font.pixel(ch, col, row) != 0 ? 15 : 0)) return false;
            x += font.f.k.kern == Monospaced ? 9 : 8;
        }
        return true;
    };
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.extended(pc_scan::f3).look("default").key('"').line("Wolf 42").look("typed");
    p.key('"').line("").look("kept");
    // A stroke on W's glyph: the sample shows it at the release.
    p.key('g').line("87").to(middle(2), middle(7)).press(pc_mouse_left).to(middle(4), middle(7));
    p.release(pc_mouse_left).look("painted").quit_dropping_changes();
    EXPECT_EQ(run(p.s), 0);
    EXPECT_TRUE(shows(seen("default").frame, "Hamburgefonts", font));
    EXPECT_TRUE(shows(seen("typed").frame, "Wolf 42", font));
    EXPECT_TRUE(shows(seen("kept").frame, "Wolf 42", font));
    const editor_snapshot& painted = seen("painted");
    ASSERT_EQ(font.pixel('W', 4, 7), 0);
    ASSERT_EQ(painted.working.pixel('W', 4, 7), 1);
    EXPECT_TRUE(shows(painted.frame, "Wolf 42", painted.working));

    editor_test_machine_reset();
    editor_reset();
    editor_start_with_font(font.f);
    headless_script next = editor_start_keys();
    next.append(editor_look("next run")).key('q');
    EXPECT_EQ(run(next), 0);
    EXPECT_TRUE(shows(seen("next run").frame, "Wolf 42", font));
}
