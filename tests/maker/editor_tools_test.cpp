// The editor's tools through MAIN on scripts: strokes of the mouse (fast
// drags, a press that comes with motion, a drag that leaves the paint
// square), undo and redo through a mixed session, the glyph tools on an
// asymmetric glyph at both depths, copy and paste between fonts, the
// character map's pages and picking, and a whole sheet from a picture.
#include "editor_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>

#include "editor_commands.h"
#include "editor_fixture.h"
#include "pc_memory.h"
#include "pc_mouse.h"
#include "pc_rom_font.h"
#include "pc_video.h"
#include "test_paths.h"

namespace {

// The cells of glyph c that differ between two fonts of one shape.
std::set<std::pair<int, int>> changed_cells(const editor_owned_font& a, const editor_owned_font& b, int c) {
    std::set<std::pair<int, int>> cells;
    for (int row = 0; row < a.f.h.height; ++row)
        for (int col = 0; col < a.f.h.width; ++col)
            if (a.pixel(c, col, row) != b.pixel(c, col, row)) cells.insert({col, row});
    return cells;
}

// Whether `cells` is a line without gaps from cell a to cell b: one cell
// for every step along the longer axis, each the one nearest to the ideal
// line across the shorter one.
::testing::AssertionResult is_line(const std::set<std::pair<int, int>>& cells,
                                   std::pair<int, int> a, std::pair<int, int> b) {
    const int dx = b.first - a.first, dy = b.second - a.second;
    const bool across = std::abs(dx) >= std::abs(dy);
    const int steps = across ? std::abs(dx) : std::abs(dy);
    if (int(cells.size()) != steps + 1)
        return ::testing::AssertionFailure()
               << cells.size() << " cells for a line of " << steps + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = steps == 0 ? 0.0 : double(i) / steps;
        const int major = across ? a.first + (dx > 0 ? i : -i) : a.second + (dy > 0 ? i : -i);
        const double ideal = across ? a.second + t * dy : a.first + t * dx;
        bool found = false;
        for (const auto& [col, row] : cells) {
            const int m = across ? col : row, minor = across ? row : col;
            if (m == major && std::fabs(minor - ideal) <= 0.5 + 1e-9) found = true;
        }
        if (!found) return ::testing::AssertionFailure() << "no cell near the line at step " << i;
    }
    return ::testing::AssertionSuccess();
}

class EditorTools : public EditorTest {};

}  // namespace

// ---- Strokes ------------------------------------------------------------------

struct drag_case {
    const char* name;
    int from_x, from_y, to_x, to_y;  // one motion event between them
    bool motion_with_press;          // the press and the motion read in one pass
};

class EditorStrokes : public EditorTest, public ::testing::WithParamInterface<drag_case> {};

// A 16x16 font: the grid covers 0-49. The drag's one motion paints every
// cell on the line, shown on the screen before the release although that
// pass draws nothing else; the stroke is one undo step.
TEST_P(EditorStrokes, AFastDragPaintsALineWithoutGapsAndShowsItAtOnce) {
    const drag_case& c = GetParam();
    editor_owned_font font(16, 16, 1, 4);
    editor_start_with_font(font.f);
    editor_pointer_script p;
    // A rest in the grid first, so that any cell may take paint (the cell
    // painted last starts as (0, 0)).
    p.to(4, 4).look("rest").to(c.from_x, c.from_y).look("before");
    if (c.motion_with_press) {
        p.s.press(pc_mouse_left);
    } else {
        p.press(pc_mouse_left);
    }
    p.to(c.to_x, c.to_y);
    // The mark comes when the next motion is read: the pass of the drag is
    // over, the loop has put the cursor on, and nothing has drawn since.
    p.s.move(0, 1).mark("held");
    p.y += 1;
    p.release(pc_mouse_left)
        .look("released")
        .key(editor_key_undo)
        .look("undone")
        .key('q')
        .key('g');  // G: go on without saving
    actions["before"] = [] { pc_vga_memory[50 * 320 + 150] = 77; };
    EXPECT_EQ(run(p.s), 0);

    const editor_snapshot& held = seen("held");
    const auto cells = changed_cells(font, held.working, 0);
    const auto cell = [](int x, int y) { return std::make_pair((x - 1) / 3, (y - 1) / 3); };
    EXPECT_TRUE(is_line(cells, cell(c.from_x, c.from_y), cell(c.to_x, c.to_y)));
    kvx_frame expected = editor_expected_editing_screen(editor_view_of(held.working, held));
    // With the press and the motion in one pass, no pass has drawn the
    // screen since the mark before it (a press held alone draws it whole).
    if (c.motion_with_press) expected.at(150, 50) = 77;
    EXPECT_TRUE(kvx_frames_equal(std::string("stroke_") + c.name, expected, held.frame));

    EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, font.f)) << "the stroke is one step";
}

INSTANTIATE_TEST_SUITE_P(Drags, EditorStrokes,
                         ::testing::Values(drag_case{"across", 4, 4, 46, 4, false},
                                           drag_case{"diagonal", 4, 4, 31, 31, false},
                                           drag_case{"steep", 4, 4, 10, 46, false},
                                           drag_case{"shallow_backwards", 46, 40, 1, 25, false},
                                           drag_case{"press_comes_with_motion", 4, 4, 40, 10, true},
                                           drag_case{"from_the_frame_corner", 0, 0, 25, 13, true}),
                         [](const ::testing::TestParamInfo<drag_case>& info) {
                             return std::string(info.param.name);
                         });

struct leave_case {
    const char* name;
    int x, y;  // where the release happens, outside the paint square
    uint16_t button;
    // What a click of its own does there afterwards.
    uint16_t fore, back;
    int16_t c_char;
    bool quits;
};

class EditorStrokeLeaves : public EditorTest, public ::testing::WithParamInterface<leave_case> {};

// A press from the grid that is released over the picker or the button
// column picks no colour and presses no button; the next click there does.
TEST_P(EditorStrokeLeaves, TheReleaseOutsideThePaintSquareDoesNothing) {
    const leave_case& c = GetParam();
    editor_owned_font font(8, 8, 1, 4);
    std::fill(font.glyphs.begin(), font.glyphs.end(), c.button == pc_mouse_left ? 0x00 : 0xFF);
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.to(4, 4).look("rest").press(c.button).to(10, 4).look("painted");
    p.to(100, 60).to(c.x, c.y).look("left");
    p.release(c.button).look("released");
    p.click(c.button);
    if (c.quits) p.key('g');                            // the stroke painted: go on without saving
    if (!c.quits) p.look("clicked").key('q').key('g');  // G: go on without saving
    EXPECT_EQ(run(p.s), 0);
    const editor_snapshot& released = seen("released");
    EXPECT_EQ(released.done, 0);
    EXPECT_EQ(released.fore, 15);
    EXPECT_EQ(released.back, 0);
    EXPECT_EQ(released.c_char, 0);
    EXPECT_FALSE(editor_fonts_equal(seen("painted").working.f, font.f)) << "the stroke painted";
    EXPECT_TRUE(editor_fonts_equal(released.working.f, seen("left").working.f))
        << "nothing is painted once the square is left";
    EXPECT_EQ(released.curs_x, c.x) << "the cursor follows the mouse";
    if (c.quits) {
        EXPECT_EQ(DONE, 1);
        return;
    }
    const editor_snapshot& clicked = seen("clicked");
    EXPECT_EQ(clicked.fore, c.fore);
    EXPECT_EQ(clicked.back, c.back);
    EXPECT_EQ(clicked.c_char, c.c_char);
}

INSTANTIATE_TEST_SUITE_P(
    Places, EditorStrokeLeaves,
    ::testing::Values(leave_case{"picker_left", 160, 20, pc_mouse_left, 3 * 16 + 2, 0, 0, false},
                      leave_case{"picker_right", 200, 70, pc_mouse_right, 15, 13 * 16 + 10, 0,
                                 false},
                      leave_case{"quit_button", 260, 75, pc_mouse_left, 15, 0, 0, true},
                      leave_case{"next_character_button", 260, 15, pc_mouse_left, 15, 0, 1, false},
                      leave_case{"below_the_square", 60, 170, pc_mouse_left, 15, 0, 0, false}),
    [](const ::testing::TestParamInfo<leave_case>& info) { return std::string(info.param.name); });

// ---- Undo and redo ------------------------------------------------------------------

// A session of every kind of step: a stroke, tools, a paste, a font test's
// width editor, the built-in font at 8 bits, a painted click, a new font
// and a stroke on it. Undo walks back through every state byte for byte
// (F and FONT together: the fixture checks them equal at every mark) and
// shows the character each step changed; redo walks forward again.
TEST_F(EditorTools, UndoAndRedoWalkAMixedSessionByteForByte) {
    editor_pointer_script p;
    p.to(4, 4).look("s0");
    p.press(pc_mouse_left).to(22, 10).release(pc_mouse_left).look("s1");  // a stroke on 0
    p.key('+').key('i').look("s2");                                       // invert 1
    p.key(editor_key_copy).key('+').key(editor_key_paste).look("s3");     // 1 pasted into 2
    p.extended(editor_scan_shift_right).look("s4");                       // shift 2
    p.key('d').key('g').line("8").line("4").look("s5");  // built-in, 8 bits, advances
    p.key('+').key('+').key('+').key(']').to(7, 7).click(pc_mouse_left).look("s6");  // colour 16 on
                                                                                     // 3
    p.key('t').line("ABC").key('>').key('>').key('+').key('<').key(13).look(
        "s7");            // widths of 3 and 4
    p.key('n').key('g');  // G: go on without saving
    for (const char* answer : {"3", "4", "1", "20", "0", "1", "0", "0"}) p.line(answer);
    p.look("s8");
    p.press(pc_mouse_left).to(1, 1).release(pc_mouse_left).look("s9");  // a stroke on the new font
    for (int i = 8; i >= 0; --i) p.key(editor_key_undo).look("u" + std::to_string(i));
    p.key(editor_key_undo).look("u_more");
    for (int i = 1; i <= 9; ++i) p.key(editor_key_redo).look("r" + std::to_string(i));
    p.key(editor_key_redo).look("r_more").key('q').key('g');  // G: go on without saving
    EXPECT_EQ(run(p.s), 0);

    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(editor_fonts_equal(seen("s" + std::to_string(i)).working.f,
                                        seen("s" + std::to_string(i + 1)).working.f))
            << "every step changes the font";
        EXPECT_TRUE(editor_fonts_equal(seen("u" + std::to_string(i)).working.f,
                                       seen("s" + std::to_string(i)).working.f));
        EXPECT_TRUE(editor_fonts_equal(seen("r" + std::to_string(i + 1)).working.f,
                                       seen("s" + std::to_string(i + 1)).working.f));
    }
    EXPECT_TRUE(editor_fonts_equal(seen("u_more").working.f, seen("s0").working.f)) << "nothing before s0";
    EXPECT_TRUE(editor_fonts_equal(seen("r_more").working.f, seen("s9").working.f)) << "nothing after s9";

    // The character each undo and redo shows: the one the step changed.
    const std::pair<const char*, int> shown[] = {
        {"u0", 0}, {"u1", 1}, {"u2", 2}, {"u3", 2}, {"u5", 3}, {"u6", 3}, {"r1", 0},
        {"r2", 1}, {"r3", 2}, {"r4", 2}, {"r6", 3}, {"r7", 3}, {"r9", 0},
    };
    for (const auto& [mark, c] : shown) EXPECT_EQ(seen(mark).c_char, c) << mark;
    EXPECT_EQ(seen("s9").video_mode, 0x13);
    const editor_snapshot& u4 = seen("u4");
    EXPECT_TRUE(kvx_frames_equal("undo_of_the_default_font",
                                 editor_expected_editing_screen(editor_view_of(u4.working, u4)), u4.frame))
        << "the screen shows the font undone";
}

// ---- Glyph tools -------------------------------------------------------------

// A 4x3 glyph, as rows: at 1 bit '#' is ink; at 8 bits each letter is its
// own colour, F the foreground (15) and B the background (0).
struct tool_case {
    const char* name;
    int depth;
    int key, scan;  // the ordinary code, or 0 and the scan code
    std::vector<std::string> before, after;
};

uint8_t value_of(char c) {
    switch (c) {
        case '#':
            return 1;
        case '.':
            return 0;
        case 'F':
            return 15;
        case 'B':
            return 0;
        default:
            return static_cast<uint8_t>(40 + (c - 'a'));
    }
}

editor_owned_font font_with_glyph_1(int depth, const std::vector<std::string>& rows) {
    editor_owned_font font(3, 4, static_cast<uint8_t>(depth), 3);
    // The neighbours hold ink too, so that a tool that reaches them shows.
    for (auto& b : font.glyphs) b = depth == 8 ? 77 : 0xA5;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) font.set_pixel(1, col, row, value_of(rows[row][col]));
    return font;
}

class EditorGlyphTools : public EditorTest, public ::testing::WithParamInterface<tool_case> {};

TEST_P(EditorGlyphTools, ChangesTheCurrentGlyphAloneInOneStep) {
    const tool_case& c = GetParam();
    const editor_owned_font font = font_with_glyph_1(c.depth, c.before);
    editor_start_with_font(font.f);
    C_CHAR = 1;
    editor_pointer_script p;
    if (c.key != 0) {
        p.key(static_cast<uint8_t>(c.key));
    } else {
        p.extended(static_cast<uint8_t>(c.scan));
    }
    p.look("after").key(editor_key_undo).look("undone").key('q').key('g');  // G: go on without
                                                                            // saving
    EXPECT_EQ(run(p.s), 0);
    const editor_owned_font expected = font_with_glyph_1(c.depth, c.after);
    const editor_snapshot& after = seen("after");
    EXPECT_TRUE(editor_fonts_equal(after.working.f, expected.f));
    EXPECT_TRUE(kvx_frames_equal(std::string("tool_") + c.name,
                                 editor_expected_editing_screen(editor_view_of(expected, after)), after.frame));
    EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, font.f));
    EXPECT_EQ(seen("undone").c_char, 1);
}

const std::vector<std::string> one_bit_glyph = {"##..", "#...", "..##"};
const std::vector<std::string> eight_bit_glyph = {"FBab", "cFde", "BfgF"};

INSTANTIATE_TEST_SUITE_P(
    BothDepths, EditorGlyphTools,
    ::testing::Values(
        tool_case{"clear_1bit", 1, 0, editor_scan_clear, one_bit_glyph, {"....", "....", "...."}},
        tool_case{"clear_8bit", 8, 0, editor_scan_clear, eight_bit_glyph, {"BBBB", "BBBB", "BBBB"}},
        tool_case{"invert_1bit", 1, 'i', 0, one_bit_glyph, {"..##", ".###", "##.."}},
        tool_case{"invert_8bit", 8, 'I', 0, eight_bit_glyph, {"BFab", "cBde", "FfgB"}},
        tool_case{"shift_left_1bit",
                  1,
                  0,
                  editor_scan_shift_left,
                  one_bit_glyph,
                  {"#..#", "...#", ".##."}},
        tool_case{"shift_left_8bit",
                  8,
                  0,
                  editor_scan_shift_left,
                  eight_bit_glyph,
                  {"BabF", "Fdec", "fgFB"}},
        tool_case{"shift_right_1bit",
                  1,
                  0,
                  editor_scan_shift_right,
                  one_bit_glyph,
                  {".##.", ".#..", "#..#"}},
        tool_case{"shift_right_8bit",
                  8,
                  0,
                  editor_scan_shift_right,
                  eight_bit_glyph,
                  {"bFBa", "ecFd", "FBfg"}},
        tool_case{
            "shift_up_1bit", 1, 0, editor_scan_shift_up, one_bit_glyph, {"#...", "..##", "##.."}},
        tool_case{
            "shift_up_8bit", 8, 0, editor_scan_shift_up, eight_bit_glyph, {"cFde", "BfgF", "FBab"}},
        tool_case{"shift_down_1bit",
                  1,
                  0,
                  editor_scan_shift_down,
                  one_bit_glyph,
                  {"..##", "##..", "#..."}},
        tool_case{"shift_down_8bit",
                  8,
                  0,
                  editor_scan_shift_down,
                  eight_bit_glyph,
                  {"BfgF", "FBab", "cFde"}},
        tool_case{"mirror_left_right_1bit", 1, 'm', 0, one_bit_glyph, {"..##", "...#", "##.."}},
        tool_case{"mirror_left_right_8bit", 8, 'M', 0, eight_bit_glyph, {"baBF", "edFc", "FgfB"}},
        tool_case{"mirror_top_bottom_1bit", 1, 'w', 0, one_bit_glyph, {"..##", "#...", "##.."}},
        tool_case{"mirror_top_bottom_8bit", 8, 'W', 0, eight_bit_glyph, {"BfgF", "cFde", "FBab"}}),
    [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); });

// Copy and paste between fonts: what does not fit is cut, what is missing
// is background; between depths ink is the foreground colour.
struct paste_case {
    const char* name;
    int from_depth;
    std::vector<std::string> copied;   // glyph 1 of a 4x3 font
    std::vector<std::string> answers;  // "N" answers for the font pasted into
    std::vector<std::string> pasted;   // glyph 0 of that font afterwards
};

class EditorPaste : public EditorTest, public ::testing::WithParamInterface<paste_case> {};

TEST_P(EditorPaste, AGlyphGoesIntoAnotherFont) {
    const paste_case& c = GetParam();
    const editor_owned_font font = font_with_glyph_1(c.from_depth, c.copied);
    editor_start_with_font(font.f);
    C_CHAR = 1;
    editor_pointer_script p;
    p.key(editor_key_copy).key('n');
    for (const std::string& a : c.answers) p.line(a);
    p.look("new").key(editor_key_paste).look("pasted").key('q').key('g');  // G: go on without
                                                                           // saving
    EXPECT_EQ(run(p.s), 0);
    editor_owned_font expected = seen("new").working;
    for (size_t row = 0; row < c.pasted.size(); ++row)
        for (size_t col = 0; col < c.pasted[row].size(); ++col)
            expected.set_pixel(0, int(col), int(row), value_of(c.pasted[row][col]));
    EXPECT_TRUE(editor_fonts_equal(seen("pasted").working.f, expected.f));
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, EditorPaste,
    ::testing::Values(
        // 2 high, 6 wide: the bottom row is cut, two columns of background come in.
        paste_case{"wider_and_lower",
                   1,
                   one_bit_glyph,
                   {"2", "6", "1", "5", "0", "1", "0", "0"},
                   {"##....", "#....."}},
        paste_case{"narrower_and_taller",
                   8,
                   eight_bit_glyph,
                   {"4", "2", "8", "5", "0", "1", "0", "0"},
                   {"FB", "cF", "Bf", "BB"}},
        paste_case{"one_bit_into_eight",
                   1,
                   one_bit_glyph,
                   {"3", "4", "8", "5", "0", "1", "0", "0"},
                   {"FFBB", "FBBB", "BBFF"}},
        paste_case{"eight_bits_into_one",
                   8,
                   eight_bit_glyph,
                   {"3", "4", "1", "5", "0", "1", "0", "0"},
                   {"#.##", "####", ".###"}}),
    [](const ::testing::TestParamInfo<paste_case>& info) { return std::string(info.param.name); });

TEST_F(EditorTools, PasteWithNothingCopiedChangesNothing) {
    editor_pointer_script p;
    p.key(editor_key_paste)
        .look("after")
        .key(editor_key_undo)
        .look("undone")
        .key('q')
        .key('g');  // G: go on without saving
    EXPECT_EQ(run(p.s), 0);
    const editor_owned_font built_in = editor_owned_font::built_in(1);
    EXPECT_TRUE(editor_fonts_equal(seen("after").working.f, built_in.f));
    EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, built_in.f));
}

// ---- Character map -------------------------------------------------------------

namespace {

// 60 glyphs of 40x40: 28 to a page (7 across, 4 down, 42 pixels apart), so
// three pages. Glyph c has a top row of c + 1 pixels and a mark in the
// bottom row at column c % 40, so that no two look alike.
editor_owned_font map_font() {
    editor_owned_font font(40, 40, 1, 60);
    for (int c = 0; c < 60; ++c) {
        for (int col = 0; col <= c && col < 40; ++col) font.set_pixel(c, col, 0, 1);
        font.set_pixel(c, c % 40, 39, 1);
        font.set_pixel(c, 0, c / 10 + 2, 1);
    }
    return font;
}

// The map's page as the user should see it.
kvx_frame expected_map(const editor_owned_font& font, int selected, const editor_snapshot& seen) {
    kvx_frame f;
    const int w = font.f.h.width, h = font.f.h.height, per_page = 28,
              first = selected / per_page * per_page;
    for (int i = 0; i < per_page && first + i < font.f.h.character_num; ++i) {
        const int x = (i % 7) * (w + 2), y = (i / 7) * (h + 2);
        bool blank = true;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                f.at(x + 1 + col, y + 1 + row) =
                    font.pixel(first + i, col, row) ? seen.fore : seen.back;
                blank = blank && font.pixel(first + i, col, row) == 0;
            }
        if (blank) f.at(x + 1 + w / 2, y + 1 + h / 2) = 8;  // an empty character's dot
        if (first + i == selected) {
            f.hline(x, y, x + w + 1, 15);
            f.hline(x, y + h + 1, x + w + 1, 15);
            f.box(x, y, x, y + h + 1, 15);
            f.box(x + w + 1, y, x + w + 1, y + h + 1, 15);
        }
    }
    f.box(0, 192, 319, 199, 0);
    const int last = std::min(first + per_page, int(font.f.h.character_num)) - 1;
    const std::string shown = selected >= 32 && selected < 127 ? std::string(" '") + char(selected) + "'" : "";
    const std::string status = "#" + std::to_string(selected) + shown + "  codes " + std::to_string(first) + "-" +
                               std::to_string(last) + "  page " + std::to_string(first / per_page + 1) + "/3";
    editor_draw_expected_text(&f, 0, 192, status, 15, 0);
    editor_draw_expected_arrow(&f, seen.curs_x, seen.curs_y);
    return f;
}

}  // namespace

TEST_F(EditorTools, TheCharacterMapPagesAndPicks) {
    const editor_owned_font font = map_font();
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.key('c').look("first");
    p.extended(0x51).look("page_2");                // Page Down: 28
    p.extended(0x4D).extended(0x50).look("moved");  // Right, Down: 36
    p.key(13).look("gone");                         // Return
    p.key('C').extended(0x4F).look("last");         // End: 59, page 3
    p.key(27).look("back");                         // Esc: C_CHAR stays 36
    p.key('c')
        .extended(0x47)
        .to(2 * 42 + 20, 42 + 20)
        .look("hovered");                                      // Home, then the mouse on 9
    p.click(pc_mouse_left).look("clicked").key('q').key('g');  // G: go on without saving
    EXPECT_EQ(run(p.s), 0);

    for (const auto& [mark, selected] : std::vector<std::pair<std::string, int>>{
             {"first", 0}, {"page_2", 28}, {"moved", 36}, {"last", 59}, {"hovered", 9}}) {
        SCOPED_TRACE(mark);
        const editor_snapshot& s = seen(mark);
        EXPECT_EQ(s.c_char, mark == "first" || mark == "page_2" || mark == "moved" ? 0 : 36)
            << "the map changes C_CHAR only on leaving";
        EXPECT_TRUE(kvx_frames_equal("map_" + mark, expected_map(font, selected, s), s.frame));
    }
    EXPECT_EQ(seen("gone").c_char, 36);
    EXPECT_EQ(seen("back").c_char, 36);
    const editor_snapshot& clicked = seen("clicked");
    EXPECT_EQ(clicked.c_char, 9);
    EXPECT_TRUE(kvx_frames_equal("map_clicked_back",
                                 editor_expected_editing_screen(editor_view_of(font, clicked)), clicked.frame))
        << "the editing screen again, whole";
}

TEST_F(EditorTools, TheCharacterMapOfAFontWithoutCharactersGoesBack) {
    editor_owned_font font(8, 8, 1, 0);
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.key('c').look("map").key(13).key(27).look("back").key('q').key(
        'g');  // G: go on without saving
    EXPECT_EQ(run(p.s), 0);
    kvx_frame expected;
    editor_draw_expected_text(&expected, 0, 192, "No characters  Esc: back", 15, 0);
    editor_draw_expected_arrow(&expected, 0, 0);
    EXPECT_TRUE(kvx_frames_equal("map_empty", expected, seen("map").frame));
    EXPECT_EQ(seen("back").c_char, 0);
}

// ---- A whole sheet from a picture ------------------------------------------------

namespace {

// A 320x200 PCX file whose pixel (x, y) is pixel(x, y), every pixel a run of one.
void write_picture(const std::string& path, const std::function<uint8_t(int, int)>& pixel) {
    std::vector<uint8_t> b(128, 0);
    b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8, b[8] = 319 & 0xFF, b[9] = 319 >> 8, b[10] = 199;
    b[65] = 1, b[66] = 320 & 0xFF, b[67] = 320 >> 8;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            b.push_back(0xC1);
            b.push_back(pixel(x, y));
        }
    }
    b.push_back(12);
    b.resize(b.size() + 768, 0);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Colours 1-251 with a 0 in every fifth place, so 1-bit glyphs get clear bits too.
uint8_t sheet_pixel(int x, int y) {
    const int v = x * 7 + y * 13;
    return static_cast<uint8_t>(v % 5 == 0 ? 0 : v % 251 + 1);
}

}  // namespace

struct sheet_case {
    const char* name;
    int depth;
    int16_t character_num, first;  // the font's characters; C_CHAR at the import
    int x, y;                      // where the capture box is placed
    const char* gap_answer;        // the answers to the questions: gap, cells across, characters
    const char* across_answer;
    const char* count_answer;
    int gap_pixels;    // the gap it gives
    int across, down;  // cells in a row and rows taken (the last row may be short)
    int taken;
};

class EditorSheetImport : public EditorTest, public ::testing::WithParamInterface<sheet_case> {};

// 5x4 glyphs: cells left to right, then down, each at the pitch, as far as
// the picture's edge, the cells asked for in a row, the characters asked
// for or the font's last character; one undo step.
TEST_P(EditorSheetImport, TakesTheFollowingCellsForTheFollowingCharacters) {
    const sheet_case& c = GetParam();
    const std::string path = kvx_temp_dir(std::string("sheet_") + c.name) + "/sheet.pcx";
    write_picture(path, sheet_pixel);
    editor_owned_font font(4, 5, static_cast<uint8_t>(c.depth), c.character_num);
    for (auto& b : font.glyphs) b = 0x5A;
    editor_start_with_font(font.f);
    C_CHAR = c.first;
    editor_pointer_script p;
    p.key('f')
        .line(path)
        .to(c.x, c.y)
        .key('a')
        .line("")  // the cell: the font's size
        .line(c.gap_answer)
        .line(c.across_answer)
        .line(c.count_answer)
        .look("taken");
    p.key(editor_key_undo).look("undone").key('q').key('g');  // G: go on without saving
    EXPECT_EQ(run(p.s), 0);

    editor_owned_font expected = font;
    for (int k = 0; k < c.taken; ++k) {
        const int x0 = c.x + (k % c.across) * (5 + c.gap_pixels),
                  y0 = c.y + (k / c.across) * (4 + c.gap_pixels);
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 5; ++col) {
                const uint8_t v = sheet_pixel(x0 + col, y0 + row);
                expected.set_pixel(c.first + k, col, row, c.depth == 8 ? v : v != 0);
            }
        }
    }
    EXPECT_LE(c.taken, c.across * c.down);
    const editor_snapshot& taken = seen("taken");
    EXPECT_TRUE(editor_fonts_equal(taken.working.f, expected.f));
    EXPECT_EQ(taken.c_char, c.first);
    EXPECT_EQ(taken.video_mode, 0x13);
    EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, font.f)) << "the sheet is one step";
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, EditorSheetImport,
    ::testing::Values(
        // Ends at the font's last character, in the first row.
        sheet_case{"font_end_8bit", 8, 20, 2, 10, 10, "", "", "", 0, 62, 1, 18},
        // Three cells across (300, 306, 312; 318 would cross the edge), two
        // rows (190, 195; 200 would): six characters of twenty.
        sheet_case{"picture_corner_gap_1", 8, 20, 2, 300, 190, "1", "", "", 1, 3, 2, 6},
        // Gap 3 over 1-bit glyphs: rows of 40 cells, the font's end in the third row.
        sheet_case{"rows_1bit_gap_3", 1, 100, 0, 0, 0, "3", "", "", 3, 40, 3, 100},
        sheet_case{"no_numbers_are_the_defaults", 1, 100, 7, 1, 2, "wide", "many", "all", 0, 63, 2,
                   93},
        // Rows of 4 cells, 10 characters: two whole rows and two cells of a third.
        sheet_case{"four_across_ten_characters", 8, 20, 3, 50, 20, "2", "4", "10", 2, 4, 3, 10},
        // More characters asked for than the font has left: to its end.
        sheet_case{"count_past_the_font_end", 1, 30, 25, 0, 0, "0", "2", "99", 0, 2, 3, 5},
        // Only whole cells: a box that reaches past the picture's edge takes nothing.
        sheet_case{"box_past_the_edge_takes_nothing", 8, 20, 4, 318, 50, "0", "", "", 0, 1, 1, 0}),
    [](const ::testing::TestParamInfo<sheet_case>& info) { return std::string(info.param.name); });

class EditorShippedSheet : public EditorTest, public ::testing::WithParamInterface<int> {};

// The shipped sheet's 128 glyphs of 8x8 at a pitch of 9 (grid lines
// between) into an 8x12 font: with the cell and gap given, each glyph
// comes whole, without the grid line and the next glyph's top rows under
// it, and its last four rows stay background.
TEST_P(EditorShippedSheet, ImportsIntoAnEightByTwelveFontWithoutItsGridLines) {
    const int depth = GetParam();
    editor_owned_font font(12, 8, static_cast<uint8_t>(depth), 128);
    for (auto& b : font.glyphs) b = 0x5A;
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.key('f').line(kvx_share_path("kvxfont.pcx")).to(1, 1).key('a');
    p.line("8x8").line("1").line("32").line("").look("taken");
    p.key('q').key('g');  // G: go on without saving
    EXPECT_EQ(run(p.s), 0);
    editor_owned_font expected = font;
    for (int k = 0; k < 128; ++k) {
        for (int row = 0; row < 12; ++row) {
            for (int col = 0; col < 8; ++col) {
                const bool ink = row < 8 && ((pc_rom_font[k * 8 + row] >> (7 - col)) & 1) != 0;
                expected.set_pixel(k, col, row, ink ? (depth == 8 ? 15 : 1) : 0);
            }
        }
    }
    EXPECT_TRUE(editor_fonts_equal(seen("taken").working.f, expected.f));
}

INSTANTIATE_TEST_SUITE_P(BothDepths, EditorShippedSheet, ::testing::Values(1, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "bit";
                         });

// ---- The history's reach and its failures ------------------------------------------

// 300 steps (an invert of each character, on round past the last) all come
// back, then forward again.
TEST_F(EditorTools, ThreeHundredStepsUndoAndRedo) {
    editor_pointer_script p;
    for (int i = 0; i < 300; ++i) p.key('i').key('+');
    p.look("done");
    for (int i = 0; i < 300; ++i) p.key(editor_key_undo);
    p.look("undone");
    for (int i = 0; i < 300; ++i) p.key(editor_key_redo);
    p.look("redone").key('q').key('g');  // G: go on without saving
    EXPECT_EQ(run(p.s), 0);
    EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, editor_owned_font::built_in(1).f));
    EXPECT_EQ(seen("undone").c_char, 0);
    EXPECT_TRUE(editor_fonts_equal(seen("redone").working.f, seen("done").working.f));
    EXPECT_EQ(seen("redone").c_char, 299 % 256) << "the character of the last step";
}

// A font that fits twice only once the copies it replaces are given up, as
// a new font is taken: undo and redo give them up first and go through.
TEST_F(EditorTools, AnUndoThatFitsOnlyInTheOldFontsRoomGoesThrough) {
    editor_pointer_script p;
    p.key('n');
    for (const char* answer : {"8", "8", "8", "64", "0", "1", "0", "0"}) p.line(answer);
    p.look("new").key(editor_key_undo).look("undone").key(editor_key_redo).look("redone");
    p.key('q').key('g');  // G: go on without saving
    uint32_t free_before = 0;
    actions["new"] = [&] {
        free_before = farcoreleft();
        pc_memory_set_free(100);  // the built-in font's block (2049 bytes) fits only in the 8-bit font's room
    };
    actions["redone"] = [&] { pc_memory_set_free(free_before); };
    EXPECT_EQ(run(p.s), 0);
    EXPECT_EQ(seen("undone").video_mode, 0x13) << "no message";
    EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, editor_owned_font::built_in(1).f));
    EXPECT_TRUE(editor_fonts_equal(seen("redone").working.f, seen("new").working.f));
}

// Undoing a new font needs room for the font before it: without, a message
// and nothing changes; with room again the undo goes through.
TEST_F(EditorTools, AnUndoWithoutRoomSaysSoAndChangesNothing) {
    editor_pointer_script p;
    p.key('n');
    for (const char* answer : {"3", "4", "1", "20", "0", "1", "0", "0"}) p.line(answer);
    p.look("new").key(editor_key_undo);
    p.s.mark("message").key(' ');
    p.look("refused").key(editor_key_undo).look("undone").key('q').key('g');  // G: go on without
                                                                              // saving
    uint32_t free_before = 0;
    actions["new"] = [&] {
        free_before = farcoreleft();
        pc_memory_set_free(1000);  // the built-in font's block is 2049 bytes
    };
    actions["refused"] = [&] { pc_memory_set_free(free_before); };
    EXPECT_EQ(run(p.s), 0);
    EXPECT_EQ(seen("message").video_mode, 0x03);
    EXPECT_TRUE(editor_fonts_equal(seen("refused").working.f, seen("new").working.f));
    EXPECT_EQ(seen("refused").video_mode, 0x13);
    EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, editor_owned_font::built_in(1).f));
}

// Undoing a stroke gives back the stroke and leaves the colours alone: the
// colour keys' change, which the save took into the font, stays.
TEST_F(EditorTools, UndoingAStrokeKeepsTheColoursChangedSince) {
    const std::string path = kvx_temp_dir("undo_colours") + "/coloured.kvx";
    editor_pointer_script p;
    p.key('n');
    for (const char* answer : {"8", "8", "1", "10", "0", "1", "4", "16"}) p.line(answer);
    p.look("new");
    p.to(4, 4).press(pc_mouse_left).to(10, 4).release(pc_mouse_left).look("stroke");
    p.key(']').key('7').key('7').key('7').key('s').line(path).look("saved");
    p.key(editor_key_undo).look("undone").key('q').key('g');  // the undo is not saved: go on
    EXPECT_EQ(run(p.s), 0);
    const editor_snapshot& saved = seen("saved");
    const editor_snapshot& undone = seen("undone");
    ASSERT_EQ(undone.working.f.palette.color_num, 4);
    EXPECT_EQ(saved.dac[16].red, pc_dac_default(16).red + 3);
    EXPECT_EQ(undone.dac[16].red, saved.dac[16].red) << "the register keeps its new red";
    EXPECT_EQ(undone.working.f.palette.color[0].red, saved.dac[16].red) << "and so does the font";
    EXPECT_EQ(undone.working.glyphs, seen("new").working.glyphs) << "the stroke is undone";
}

// A tool used while the button is held splits the stroke: the part before
// it, the tool and the part after are three steps.
TEST_F(EditorTools, AToolInTheMiddleOfAStrokeIsAStepBetweenItsTwoParts) {
    editor_pointer_script p;
    p.to(4, 4).look("start").press(pc_mouse_left).to(10, 4).look("first_part");
    p.key('i').look("inverted").to(4, 4).look("second_part").release(pc_mouse_left);  // back over
                                                                                      // the first
    p.key(editor_key_undo)
        .look("u1")
        .key(editor_key_undo)
        .look("u2")
        .key(editor_key_undo)
        .look("u3")
        .key('q');
    EXPECT_EQ(run(p.s), 0);
    EXPECT_TRUE(editor_fonts_equal(seen("u1").working.f, seen("inverted").working.f));
    EXPECT_TRUE(editor_fonts_equal(seen("u2").working.f, seen("first_part").working.f));
    EXPECT_TRUE(editor_fonts_equal(seen("u3").working.f, seen("start").working.f));
    EXPECT_FALSE(editor_fonts_equal(seen("second_part").working.f, seen("inverted").working.f));
}
