// The drawing view (F3) through MAIN: the zoomed grid of a small font with
// its lines, margin, cell readout and checker, painting through its larger
// cells, the default screen pixel for pixel once it is off again, and the
// choice kept in the user's settings from one run to the next.
#include <string>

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
