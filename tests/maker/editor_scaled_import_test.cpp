// A glyph taken from a picture scaled to the cell, through MAIN: F, then R
// and a rectangle dragged over the picture (or W, the whole picture), into
// glyph 0 of an 8x8 font. A small picture made here: a white square of
// 40 x 40 at (100, 50), beside it one of dark grey index 200 at (200, 50),
// the rest black. Each case is one step that one undo takes back.
#include <string>
#include <vector>

#include "editor_commands.h"
#include "editor_fixture.h"
#include "pc_mouse.h"
#include "test_paths.h"

namespace {

constexpr uint8_t white = 15, grey = 200;

// A 320x200 PCX of 256 colours: each pixel a byte, those of 192 and up as
// runs of one; the palette after it (0-255 a component).
void write_picture(const std::string& path) {
    std::vector<uint8_t> bytes(128, 0);
    bytes[0] = 10, bytes[1] = 5, bytes[2] = 1, bytes[3] = 8;
    bytes[8] = 319 & 0xFF, bytes[9] = 319 >> 8, bytes[10] = 199, bytes[65] = 1, bytes[66] = 320 & 0xFF, bytes[67] = 1;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool in_rows = y >= 50 && y < 90;
            const uint8_t v = in_rows && x >= 100 && x < 140 ? white : in_rows && x >= 200 && x < 240 ? grey : 0;
            if (v >= 192) bytes.push_back(0xC1);
            bytes.push_back(v);
        }
    }
    bytes.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
        const uint8_t level = i == white ? 255 : i == grey ? 64 : 0;
        for (int k = 0; k < 3; ++k) bytes.push_back(level);
    }
    kvx_write_file(path, bytes);
}

struct scale_case {
    const char* name;
    int depth;
    char key;               // 'r' a rectangle, 'w' the whole picture
    int x0, y0, x1, y1;     // the rectangle's corners, pressed and released
    const char* rows[8];    // the glyph after: '#' ink (1 bit) or white, '+' grey, '.' 0
};

const scale_case cases[] = {
    // The square alone fills the cell.
    {"square_to_the_cell", 1, 'r', 100, 50, 139, 89,
     {"########", "########", "########", "########", "########", "########", "########", "########"}},
    // Dragged up from the lower right corner: the same rectangle.
    {"dragged_backwards", 1, 'r', 139, 89, 100, 50,
     {"########", "########", "########", "########", "########", "########", "########", "########"}},
    // 60 x 60 around it: each glyph pixel the mean of 7 or 8 picture pixels
    // a side, ink when half of them or more are white: the edges' parts
    // hold 5 of 8 (or of 7) white columns or rows, the corners' 25 of 64,
    // 25 of 56 and, at the lower right, 25 of 49.
    {"area_around_the_square", 1, 'r', 90, 40, 149, 99,
     {"........", "..####..", ".######.", ".######.", ".######.", ".######.", "..#####.", "........"}},
    // 4 x 4 with the square's corner in its lower right quarter: each
    // picture pixel 2 x 2 glyph pixels.
    {"enlarged_nearest", 1, 'r', 98, 48, 101, 51,
     {"........", "........", "........", "........", "....####", "....####", "....####", "....####"}},
    // The whole picture, cells of 40 x 25: the square covers half of two
    // cells of row 2 (half is ink), 30 in a hundred of two of row 3.
    {"whole_picture", 1, 'w', 0, 0, 0, 0,
     {"........", "........", "..##....", "........", "........", "........", "........", "........"}},
    // Dark grey is not ink at 1 bit.
    {"dark_is_paper", 1, 'r', 200, 50, 239, 89,
     {"........", "........", "........", "........", "........", "........", "........", "........"}},
    // 8 bits: the index found most often in each part, cells of 17.5
    // columns across white, black and grey.
    {"indexes_most_often_found", 8, 'r', 100, 50, 239, 89,
     {"##....++", "##....++", "##....++", "##....++", "##....++", "##....++", "##....++", "##....++"}},
    // The whole picture: white and black tie in row 2's cells (the lower
    // index wins), the grey square fills one cell of row 2 and 15 of 25
    // rows of row 3's.
    {"whole_picture_8_bits", 8, 'w', 0, 0, 0, 0,
     {"........", "........", ".....+..", ".....+..", "........", "........", "........", "........"}},
};

class EditorScaledImport : public EditorTest, public ::testing::WithParamInterface<scale_case> {};

}  // namespace

TEST_P(EditorScaledImport, TakesTheRectangleScaledToTheCell) {
    const scale_case& c = GetParam();
    const std::string picture = kvx_temp_dir(std::string("scaled-") + c.name) + "/picture.pcx";
    write_picture(picture);
    editor_owned_font font(8, 8, static_cast<uint8_t>(c.depth), 4);
    for (int col = 0; col < 8; ++col) font.set_pixel(0, col, col, c.depth == 8 ? 7 : 1);  // a diagonal before
    editor_start_with_font(font.f);
    editor_pointer_script p;
    p.key('f').line(picture).to(10, 10).key(static_cast<uint8_t>(c.key));
    if (c.key == 'r') p.to(c.x0, c.y0).press(pc_mouse_left).to(c.x1, c.y1).release(pc_mouse_left);
    p.look("taken").key(editor_key_undo).look("undone").key('q').key('g');  // G: go on without saving
    EXPECT_EQ(run(p.s), 0);
    // The glyph as the rows show it; the others as they were.
    const editor_owned_font& taken = seen("taken").working;
    std::string want, got;
    editor_owned_font expected = font;
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            const char at = c.rows[row][col];
            expected.set_pixel(0, col, row, at == '.' ? 0 : c.depth == 1 ? 1 : at == '#' ? white : grey);
            const int v = taken.pixel(0, col, row);
            got += v == 0 ? '.' : v == 1 || v == white ? '#' : v == grey ? '+' : '?';
        }
        want += std::string(c.rows[row]) + "\n";
        got += "\n";
    }
    EXPECT_EQ(got, want);
    EXPECT_TRUE(editor_fonts_equal(taken.f, expected.f));
    EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, font.f)) << "one step";
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorScaledImport, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<scale_case>& info) { return std::string(info.param.name); });

// Esc on the picture while the rectangle is awaited takes nothing.
class EditorScaledImportEsc : public EditorTest {};

TEST_F(EditorScaledImportEsc, EscInsteadOfTheRectangleTakesNothing) {
    const std::string picture = kvx_temp_dir("scaled-esc") + "/picture.pcx";
    write_picture(picture);
    editor_pointer_script p;
    p.key('f').line(picture).key('r').to(100, 50).key(27).look("left").key('q');
    EXPECT_EQ(run(p.s), 0);
    EXPECT_TRUE(editor_fonts_equal(seen("left").working.f, editor_owned_font::built_in(1).f));
}
