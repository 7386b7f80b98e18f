// The shape tools through MAIN on scripts: a key picks the tool, a press on
// one grid cell and its release on another carry it out; at 1 and 8 bits,
// with either button, each use one undo step. Esc leaves the tool, and the
// status says what the tool waits for.
#include <string>
#include <vector>

#include "editor_commands.h"
#include "editor_fixture.h"
#include "editor_tools.h"
#include "pc_mouse.h"
#include "pc_status.h"

namespace {

// A 5x4 glyph 1 of three, as rows: at 1 bit '#' is ink; at 8 bits F is the
// foreground (15), B the background (0), a to e colours 40 to 44. The other
// two glyphs are all `others`, or glyph 2 holds `next`.
editor_owned_font font_of(int depth, const std::vector<std::string>& rows, char others,
                          const std::vector<std::string>& next = {}) {
    auto value = [](char c) -> int {
        if (c == '#') return 1;
        if (c == '.' || c == 'B') return 0;
        if (c == 'F') return 15;
        return 40 + (c - 'a');
    };
    editor_owned_font font(4, 5, static_cast<uint8_t>(depth), 3);
    for (int g = 0; g < 3; ++g)
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 5; ++col)
                font.set_pixel(g, col, row,
                               value(g == 1 ? rows[row][col] : g == 2 && !next.empty() ? next[row][col] : others));
    return font;
}

// The screen position of the middle of grid cell (col, row).
int middle(int i) { return 3 * i + 2; }

// The editing screen during a drag: the grid (frame and cells) of `grid`,
// the rest of the screen as `font` draws it.
kvx_frame expected_while_dragged(const editor_owned_font& grid, const editor_owned_font& font,
                                 const editor_snapshot& seen) {
    kvx_frame frame = editor_expected_editing_screen(editor_view_of(font, seen));
    const kvx_frame shown = editor_expected_editing_screen(editor_view_of(grid, seen));
    for (int y = 0; y <= 3 * grid.f.h.height + 1; ++y)
        for (int x = 0; x <= 3 * grid.f.h.width + 1; ++x) frame.at(x, y) = shown.at(x, y);
    return frame;
}

struct shape_case {
    const char* name;
    int depth;
    char key;
    std::vector<std::string> before;
    int from_col, from_row, to_col, to_row;
    uint16_t button;
    std::vector<std::string> after;
    char others_before, others_after;
};

class EditorShapeTools : public EditorTest, public ::testing::WithParamInterface<shape_case> {};

}  // namespace

TEST_P(EditorShapeTools, ChangeTheGlyphInOneStep) {
    const shape_case& c = GetParam();
    const editor_owned_font font = font_of(c.depth, c.before, c.others_before);
    editor_start_with_font(font.f);
    C_CHAR = 1;
    editor_pointer_script p;
    p.key(static_cast<uint8_t>(c.key)).look("picked");
    p.to(middle(c.from_col), middle(c.from_row)).press(c.button);
    p.to(middle(c.to_col), middle(c.to_row)).look("dragged").release(c.button).look("after");
    p.key(editor_key_undo).look("undone").key('q').key('g');  // G: go on without saving
    std::string hint;
    actions["picked"] = [&hint] { hint = pc_status_text(); };
    EXPECT_EQ(run(p.s), 0);
    EXPECT_NE(hint.find("Esc leaves"), std::string::npos) << hint;
    const editor_owned_font expected = font_of(c.depth, c.after, c.others_after);
    const editor_snapshot& after = seen("after");
    EXPECT_TRUE(editor_fonts_equal(after.working.f, expected.f));
    EXPECT_TRUE(kvx_frames_equal(std::string("shape_") + c.name,
                                 editor_expected_editing_screen(editor_view_of(expected, after)), after.frame));
    EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, font.f)) << "one undo step";

    // While the press is held the grid shows what the release will leave
    // (a line or a box; fill and replace wait for the release), the font
    // and the preview row as they were.
    const editor_snapshot& dragged = seen("dragged");
    EXPECT_TRUE(editor_fonts_equal(dragged.working.f, font.f)) << "nothing in the font before the release";
    const bool shown = std::string("jJbBkK").find(c.key) != std::string::npos;
    EXPECT_TRUE(kvx_frames_equal(std::string("shape_dragged_") + c.name,
                                 expected_while_dragged(shown ? expected : font, font, dragged), dragged.frame));
}

const std::vector<std::string> dots = {".....", ".#...", ".....", "...#."};
const std::vector<std::string> ring = {".....", ".###.", ".#.#.", ".###."};
const std::vector<std::string> full = {"#####", "#####", "#####", "#####"};
const std::vector<std::string> colour_ring = {"BBBBB", "BaaaB", "BaBaB", "BaaaB"};
constexpr uint16_t left = pc_mouse_left, right = pc_mouse_right;

INSTANTIATE_TEST_SUITE_P(
    BothDepths, EditorShapeTools,
    ::testing::Values(
        shape_case{"line_1bit", 1, 'j', dots, 0, 0, 4, 3, left, {"#....", ".#...", "..##.", "...##"}, '#', '#'},
        shape_case{"line_right_1bit", 1, 'J', full, 4, 0, 0, 0, right, {".....", "#####", "#####", "#####"}, '#', '#'},
        shape_case{"line_8bit", 8, 'j', colour_ring, 0, 3, 4, 0, left, {"BBBBF", "BaFFB", "BFBaB", "FaaaB"}, 'a', 'a'},
        shape_case{"box_1bit", 1, 'b', dots, 3, 2, 1, 0, left, {".###.", ".#.#.", ".###.", "...#."}, '#', '#'},
        shape_case{"box_8bit", 8, 'B', colour_ring, 0, 0, 4, 3, left, {"FFFFF", "FaaaF", "FaBaF", "FFFFF"}, 'a', 'a'},
        shape_case{"filled_box_right_1bit", 1, 'k', full, 1, 1, 3, 2, right, {"#####", "#...#", "#...#", "#####"}, '#', '#'},
        shape_case{"filled_box_8bit", 8, 'K', colour_ring, 2, 3, 3, 1, left, {"BBBBB", "BaFFB", "BaFFB", "BaFFB"}, 'a', 'a'},
        shape_case{"fill_1bit", 1, 'e', ring, 0, 0, 0, 0, left, {"#####", "#####", "##.##", "#####"}, '#', '#'},
        shape_case{"fill_inside_1bit", 1, 'e', ring, 2, 2, 2, 2, left, {".....", ".###.", ".###.", ".###."}, '.', '.'},
        shape_case{"fill_8bit", 8, 'E', colour_ring, 2, 2, 2, 2, left, {"BBBBB", "BaaaB", "BaFaB", "BaaaB"}, 'a', 'a'},
        shape_case{"fill_right_8bit", 8, 'e', colour_ring, 1, 1, 1, 1, right, {"BBBBB", "BBBBB", "BBBBB", "BBBBB"}, 'a', 'a'},
        shape_case{"replace_in_glyph_1bit", 1, 'v', ring, 0, 0, 0, 0, left, full, '.', '.'},
        shape_case{"replace_in_glyph_8bit", 8, 'V', colour_ring, 1, 3, 1, 3, left, {"BBBBB", "BFFFB", "BFBFB", "BFFFB"}, 'a', 'a'},
        shape_case{"replace_in_font_1bit", 1, 'y', ring, 1, 1, 1, 1, right, {".....", ".....", ".....", "....."}, '#', '.'},
        shape_case{"replace_in_font_8bit", 8, 'Y', colour_ring, 1, 1, 1, 1, left, {"BBBBB", "BFFFB", "BFBFB", "BFFFB"}, 'a', 'F'}),
    [](const ::testing::TestParamInfo<shape_case>& info) { return std::string(info.param.name); });

// Esc leaves the tool and its hint: the next press paints as a stroke does.
TEST_F(EditorShapeTools, EscLeavesTheToolAndThePressPaintsAgain) {
    const editor_owned_font font = font_of(1, dots, '.');
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.key('j').key(editor_key_escape).look("left");
    p.to(middle(0), middle(0)).press(left).to(middle(2), middle(0)).release(left).look("stroke");
    p.key('q').key('g');
    std::string hint;
    actions["left"] = [&hint] { hint = pc_status_text(); };
    EXPECT_EQ(run(p.s), 0);
    EXPECT_EQ(hint.find("line"), std::string::npos) << hint;
    const editor_snapshot& stroke = seen("stroke");
    for (int col = 0; col < 3; ++col) EXPECT_EQ(stroke.working.pixel(0, col, 0), 1) << col;
}

// ---- The selection ------------------------------------------------------------

enum class area_action { drag, clear, copy_to_next };

struct selection_case {
    const char* name;
    int depth;
    std::vector<std::string> before;
    char others;
    int from_col, from_row, to_col, to_row;  // the selection's drag
    area_action action;
    uint16_t button;                         // drag: the button and where it goes
    int drag_col, drag_row, drop_col, drop_row;
    std::vector<std::string> after, next_after;  // glyphs 1 and 2 after
};

class EditorSelection : public EditorTest, public ::testing::WithParamInterface<selection_case> {};

// A selection made by a drag, then moved, copied, cleared or pasted into
// the next glyph: that is one undo step.
TEST_P(EditorSelection, MovesCopiesClearsAndPastesInOneStep) {
    const selection_case& c = GetParam();
    const editor_owned_font font = font_of(c.depth, c.before, c.others);
    editor_start_with_font(font.f);
    C_CHAR = 1;
    editor_pointer_script p;
    p.key('a').to(middle(c.from_col), middle(c.from_row)).press(left);
    p.to(middle(c.to_col), middle(c.to_row)).release(left).look("selected");
    switch (c.action) {
        case area_action::drag:
            p.to(middle(c.drag_col), middle(c.drag_row)).press(c.button);
            p.to(middle(c.drop_col), middle(c.drop_row)).look("dragged").release(c.button);
            break;
        case area_action::clear: p.extended(editor_scan_clear); break;
        case area_action::copy_to_next: p.key(editor_key_copy).key('+').key(editor_key_paste); break;
    }
    p.look("after").key(editor_key_undo).look("undone").key('q').key('g');  // G: go on without saving
    std::string hint;
    actions["selected"] = [&hint] { hint = pc_status_text(); };
    EXPECT_EQ(run(p.s), 0);
    EXPECT_NE(hint.find("selection"), std::string::npos) << hint;
    EXPECT_TRUE(editor_fonts_equal(seen("selected").working.f, font.f)) << "selecting changes nothing";
    const editor_owned_font expected = font_of(c.depth, c.after, c.others, c.next_after);
    EXPECT_TRUE(editor_fonts_equal(seen("after").working.f, expected.f));
    EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, font.f)) << "one undo step";
    if (c.action != area_action::drag) return;
    // During the drag: the moved cells on the grid, the font as it was.
    const editor_snapshot& dragged = seen("dragged");
    EXPECT_TRUE(editor_fonts_equal(dragged.working.f, font.f)) << "nothing in the font before the release";
    // Each cell's middle pixel (clear of the dashed outline on the edge
    // pixels), where the arrow does not cover it.
    kvx_frame arrow;
    arrow.fill(7);
    editor_draw_expected_arrow(&arrow, dragged.curs_x, dragged.curs_y);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            if (arrow.at(middle(col), middle(row)) != 7) continue;
            const int v = expected.pixel(1, col, row);
            EXPECT_EQ(dragged.frame.at(middle(col), middle(row)), c.depth == 8 ? v : v != 0 ? 15 : 0)
                << col << "," << row;
        }
    }
}

const std::vector<std::string> corner = {"##...", "#....", ".....", "....."};
const std::vector<std::string> colour_corner = {"abBBB", "cdBBB", "BBBBB", "BBBBB"};

INSTANTIATE_TEST_SUITE_P(
    BothDepths, EditorSelection,
    ::testing::Values(
        selection_case{"move_1bit", 1, corner, '.', 0, 0, 1, 1, area_action::drag, left, 0, 0, 2, 2,
                       {".....", ".....", "..##.", "..#.."}, {}},
        selection_case{"move_8bit_backwards_selected", 8, colour_corner, 'B', 1, 1, 0, 0, area_action::drag, left,
                       1, 0, 2, 1, {"BBBBB", "BabBB", "BcdBB", "BBBBB"}, {}},
        selection_case{"copy_right_cut_at_the_edge_8bit", 8, colour_corner, 'B', 0, 0, 1, 1, area_action::drag,
                       right, 0, 0, 4, 3, {"abBBB", "cdBBB", "BBBBB", "BBBBa"}, {}},
        selection_case{"clear_1bit", 1, full, '#', 1, 1, 3, 2, area_action::clear, left, 0, 0, 0, 0,
                       {"#####", "#...#", "#...#", "#####"}, {}},
        selection_case{"paste_into_the_next_glyph_8bit", 8, colour_corner, 'B', 0, 0, 1, 1,
                       area_action::copy_to_next, left, 0, 0, 0, 0, colour_corner, colour_corner},
        selection_case{"paste_into_the_next_glyph_1bit", 1, corner, '.', 1, 0, 0, 1, area_action::copy_to_next,
                       left, 0, 0, 0, 0, corner, corner}),
    [](const ::testing::TestParamInfo<selection_case>& info) { return std::string(info.param.name); });
