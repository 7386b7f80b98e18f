// U, the shape of the whole font, through MAIN: rows and columns added and
// removed at each side with every pixel kept in place, at both depths; the
// glyph count grown (blank glyphs) and cut (only after the question); the
// format's limit refused with the font kept; each change one undo step
// back to the byte.
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "pc_status.h"

namespace {

class EditorFontShape : public EditorTest {};

// A font with a pattern that differs in every glyph, row and column.
editor_owned_font patterned(uint8_t height, uint8_t width, uint8_t bpp, int16_t count, uint8_t clear = 0) {
    editor_owned_font f(height, width, bpp, count);
    f.f.h.clear_pixel = clear;
    for (int c = 0; c < count; ++c)
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                f.set_pixel(c, col, row, bpp == 1 ? (c + 2 * row + 3 * col) % 3 == 0 : (c * 7 + row * 5 + col) % 200 + 20);
    return f;
}

// The font as U should leave it: `was` with its pixels moved by (left, top),
// `count` glyphs, blank (0 or the clear pixel) where nothing came.
editor_owned_font reshaped(const editor_owned_font& was, int top, int bottom, int left, int right, int count,
                           uint8_t kern = Mono_Script) {
    editor_owned_font f(static_cast<uint8_t>(was.f.h.height + top + bottom),
                        static_cast<uint8_t>(was.f.h.width + left + right), was.f.h.bits_per_pixel,
                        static_cast<int16_t>(count), kern);
    f.f.h.clear_pixel = was.f.h.clear_pixel;
    const int blank = was.f.h.bits_per_pixel == 8 ? was.f.h.clear_pixel : 0;
    for (int c = 0; c < count; ++c)
        for (int row = 0; row < f.f.h.height; ++row)
            for (int col = 0; col < f.f.h.width; ++col) {
                const int r = row - top, k = col - left;
                const bool inside = c < was.f.h.character_num && r >= 0 && r < was.f.h.height && k >= 0 &&
                                    k < was.f.h.width;
                f.set_pixel(c, col, row, inside ? was.pixel(c, k, r) : blank);
            }
    return f;
}

}  // namespace

TEST_F(EditorFontShape, RowsColumnsAndGlyphsChangeWithPixelsInPlaceAndUndoBackToTheByte) {
    struct shape_case {
        const char* name;
        editor_owned_font font;
        std::vector<std::string> answers;  // top, bottom, left, right, count ("" keeps)
        int top, bottom, left, right, count;
        bool cut_asked;
    };
    const shape_case cases[] = {
        {"1 bit: a row on top, a column right, two glyphs more", patterned(7, 5, 1, 10),
         {"1", "", "", "1", "12", ""}, 1, 0, 0, 1, 12, false},
        {"1 bit: the top row and the right column removed", patterned(7, 5, 1, 10),
         {"-1", "0", "0", "-1", "", ""}, -1, 0, 0, -1, 10, false},
        {"8 bits: two columns left, a row below, clear pixel 7", patterned(6, 4, 8, 5, 7),
         {"0", "1", "2", "0", "", ""}, 0, 1, 2, 0, 5, false},
        {"8 bits: glyphs cut after the question", patterned(6, 4, 8, 5, 7),
         {"", "", "", "", "3", ""}, 0, 0, 0, 0, 3, true},
    };
    for (const shape_case& c : cases) {
        SCOPED_TRACE(c.name);
        editor_test_reset();
        marks.clear();
        editor_start_with_font(c.font.f);
        std::string status;
        actions["changed"] = [&status] { status = pc_status_text(); };
        headless_script s = editor_start_keys();
        s.key('u');
        for (const std::string& a : c.answers) s.line(a);
        if (c.cut_asked) s.key('y');
        s.append(editor_look("changed")).key(26).append(editor_look("undone"));
        s.append(editor_quit_dropping_changes());
        EXPECT_EQ(run(s), 0);
        EXPECT_TRUE(editor_fonts_equal(seen("changed").working.f,
                                       reshaped(c.font, c.top, c.bottom, c.left, c.right, c.count).f));
        EXPECT_NE(status.find("The font is now"), std::string::npos) << status;
        EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, c.font.f));
    }
}

// A cut answered N, and a font past the format's glyph block of 32767
// bytes or its 255 columns: nothing changes, and the status says why.
TEST_F(EditorFontShape, ACutSaidNoAndTheFormatsLimitsLeaveTheFont) {
    const editor_owned_font font = patterned(8, 8, 1, 64);
    struct refused_case {
        std::vector<std::string> answers;
        bool cut_asked;
        const char* said;  // in the status, "" for nothing
    };
    const refused_case cases[] = {
        {{"", "", "", "", "10", ""}, true, ""},
        {{"", "", "", "", "32767", ""}, false, "a .kvx font holds at most 32767"},
        {{"", "", "", "250", "", ""}, false, "at most 255 rows and 255 columns"},
        {{"-8", "", "", "", "", ""}, false, "at least one row"},
        {{"", "", "", "", "", "5"}, false, "the spacing options are 0 to 4"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.answers[4] + c.answers[3] + c.answers[5]);
        editor_test_reset();
        marks.clear();
        editor_start_with_font(font.f);
        std::string status;
        actions["left"] = [&status] { status = pc_status_text(); };
        headless_script s = editor_start_keys();
        s.key('u');
        for (const std::string& a : c.answers) s.line(a);
        s.key(c.cut_asked ? 'n' : ' ');
        s.append(editor_look("left")).key('q');
        EXPECT_EQ(run(s), 0);
        EXPECT_TRUE(editor_fonts_equal(seen("left").working.f, font.f));
        if (c.said[0] != '\0') {
            EXPECT_NE(status.find(c.said), std::string::npos) << status;
        }
    }
}

namespace {

// What a range command should leave: `f` with `change` applied to glyphs
// first..last by a plain per-pixel rule.
using pixel_rule = int (*)(const editor_owned_font& was, int c, int col, int row);
editor_owned_font with_rule(const editor_owned_font& was, int first, int last, pixel_rule rule) {
    editor_owned_font f = was;
    for (int c = first; c <= last; ++c)
        for (int row = 0; row < was.f.h.height; ++row)
            for (int col = 0; col < was.f.h.width; ++col) f.set_pixel(c, col, row, rule(was, c, col, row));
    return f;
}
int shifted_down(const editor_owned_font& w, int c, int col, int row) {
    return w.pixel(c, col, (row + w.f.h.height - 1) % w.f.h.height);
}
int mirrored(const editor_owned_font& w, int c, int col, int row) { return w.pixel(c, w.f.h.width - 1 - col, row); }
int cleared(const editor_owned_font&, int, int, int) { return 0; }
int copied_from_0(const editor_owned_font& w, int c, int col, int row) { return w.pixel(c - 50, col, row); }
int moved_from_0(const editor_owned_font& w, int c, int col, int row) { return c < 2 ? 0 : w.pixel(c - 2, col, row); }

}  // namespace

// Z on a range: each tool, a copy and an overlapping move, one undo step
// back to the byte; a range past the font's glyphs leaves it as it was.
TEST_F(EditorFontShape, ARangeOfCharactersTakesAToolOrMovesInOneStep) {
    const editor_owned_font font = patterned(7, 5, 1, 100);
    struct range_case {
        const char* name;
        std::vector<std::string> lines;  // from, to
        std::vector<uint8_t> keys;       // the tool
        std::string to;                  // K and V: where to
        editor_owned_font expected;
        const char* said;
    };
    const range_case cases[] = {
        {"A-Z shifted down", {"65", "90"}, {0, 0x50}, "", with_rule(font, 65, 90, shifted_down), "Shifted down characters 65-90"},
        {"a range mirrored", {"12", "10"}, {'m'}, "", with_rule(font, 10, 12, mirrored), "Mirrored left-right characters 10-12"},
        {"one cleared", {"3", ""}, {0, 0x53}, "", with_rule(font, 3, 3, cleared), "Cleared character 3"},
        {"copied", {"0", "4"}, {'k'}, "50", with_rule(font, 50, 54, copied_from_0), "Copied characters 0-4 to 50"},
        {"moved over itself", {"0", "4"}, {'v'}, "2", with_rule(font, 0, 6, moved_from_0), "Moved characters 0-4 to 2"},
        {"past the end", {"90", "120"}, {' '}, "", font, "the font has characters 0-99"},
        {"copied past the end", {"0", "4"}, {'k'}, "97", font, "are not all in the font"},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(c.name);
        editor_test_reset();
        marks.clear();
        editor_start_with_font(font.f);
        std::string status;
        actions["done"] = [&status] { status = pc_status_text(); };
        headless_script s = editor_start_keys();
        s.key('z');
        for (const std::string& l : c.lines) s.line(l);
        s.keys(c.keys);
        if (!c.to.empty()) s.line(c.to).key(' ');  // the key only a refusal waits for
        s.append(editor_look("done")).key(26).append(editor_look("undone"));
        s.append(editor_quit_dropping_changes());
        EXPECT_EQ(run(s), 0);
        EXPECT_TRUE(editor_fonts_equal(seen("done").working.f, c.expected.f));
        EXPECT_NE(status.find(c.said), std::string::npos) << status;
        EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, font.f));
    }
}

// The spacing option through U: option 4 with the advances kept as the
// glyphs were spaced (grown with a column) or taken from the ink (the font
// core's own measure, plus one), and back to an option without a table.
TEST_F(EditorFontShape, TheSpacingOptionKeepsTheAdvancesOrTakesThemFromTheInk) {
    const editor_owned_font font = patterned(7, 5, 1, 20);  // option 1: each advances its width
    editor_owned_font kept = reshaped(font, 0, 0, 0, 1, 20, Font_Defined_Space);
    for (int g = 0; g < 20; ++g) kept.advances[size_t(g)] = 6;
    editor_owned_font inked = reshaped(font, 0, 0, 0, 0, 20, Font_Defined_Space);
    {
        editor_owned_font copy = inked;
        Lettra measure(nullptr);
        measure.Create(&copy.f);
        for (int g = 0; g < 20; ++g) inked.advances[size_t(g)] = uint8_t(measure.get_width(int16_t(g)) + 1);
    }
    struct spacing_case {
        const char* name;
        editor_owned_font start;
        std::vector<std::string> answers;
        uint8_t advances_key;  // K or I, 0 for no question
        editor_owned_font expected;
    };
    const spacing_case cases[] = {
        {"to 4, kept, a column more", font, {"", "", "", "1", "", "4"}, 'k', kept},
        {"to 4, from the ink", font, {"", "", "", "", "", "4"}, 'i', inked},
        {"from 4 to 2", inked, {"", "", "", "", "", "2"}, 0, reshaped(font, 0, 0, 0, 0, 20, Script)},
    };
    for (const spacing_case& c : cases) {
        SCOPED_TRACE(c.name);
        editor_test_reset();
        marks.clear();
        editor_start_with_font(c.start.f);
        headless_script s = editor_start_keys();
        s.key('u');
        for (const std::string& a : c.answers) s.line(a);
        if (c.advances_key != 0) s.key(c.advances_key);
        s.append(editor_look("changed")).key(26).append(editor_look("undone"));
        s.append(editor_quit_dropping_changes());
        EXPECT_EQ(run(s), 0);
        EXPECT_TRUE(editor_fonts_equal(seen("changed").working.f, c.expected.f));
        EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, c.start.f));
    }
}

// * doubles the whole font: every pixel 2 x 2 at both depths, option 4's
// advances doubled, one undo step back to the byte; a font whose double
// leaves the format stays as it was.
TEST_F(EditorFontShape, StarScalesTheFontByTwo) {
    editor_owned_font table(4, 3, 1, 6, Font_Defined_Space);
    for (int c = 0; c < 6; ++c)
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col) table.set_pixel(c, col, row, (c + row * 2 + col) % 3 == 0);
    for (int c = 0; c < 6; ++c) table.advances[size_t(c)] = uint8_t(2 + c % 3);
    struct scale_case {
        const char* name;
        editor_owned_font font;
        bool fits;
    };
    const scale_case cases[] = {
        {"1 bit with advances", table, true},
        {"8 bits", patterned(6, 5, 8, 10, 7), true},
        {"8 bits, 8x8 x 256: twice leaves the format", patterned(8, 8, 8, 256), false},
    };
    for (const scale_case& c : cases) {
        SCOPED_TRACE(c.name);
        editor_test_reset();
        marks.clear();
        editor_start_with_font(c.font.f);
        std::string status;
        actions["scaled"] = [&status] { status = pc_status_text(); };
        headless_script s = editor_start_keys();
        s.key('*');
        if (!c.fits) s.key(' ');  // the refusal's key
        s.append(editor_look("scaled")).key(26).append(editor_look("undone"));
        s.append(editor_quit_dropping_changes());
        EXPECT_EQ(run(s), 0);
        if (c.fits) {
            const KVX_Font_Header& h = c.font.f.h;
            editor_owned_font expected(uint8_t(2 * h.height), uint8_t(2 * h.width), h.bits_per_pixel, h.character_num,
                                       c.font.f.k.kern);
            expected.f.h.clear_pixel = h.clear_pixel;
            for (int g = 0; g < h.character_num; ++g)
                for (int row = 0; row < 2 * h.height; ++row)
                    for (int col = 0; col < 2 * h.width; ++col)
                        expected.set_pixel(g, col, row, c.font.pixel(g, col / 2, row / 2));
            for (size_t g = 0; g < expected.advances.size(); ++g) expected.advances[g] = uint8_t(2 * c.font.advances[g]);
            EXPECT_TRUE(editor_fonts_equal(seen("scaled").working.f, expected.f));
            EXPECT_NE(status.find("every pixel doubled"), std::string::npos) << status;
        } else {
            EXPECT_TRUE(editor_fonts_equal(seen("scaled").working.f, c.font.f));
            EXPECT_NE(status.find("a .kvx font holds at most 32767"), std::string::npos) << status;
        }
        EXPECT_TRUE(editor_fonts_equal(seen("undone").working.f, c.font.f));
    }
}
