// The shipped font and its source: the yaff reader on good and bad text,
// and naples.kvx as the build made it, glyph by glyph against its source.
#include <gtest/gtest.h>

#include "KVX_USE.h"
#include "frame_check.h"
#include "pc_memory.h"
#include "test_paths.h"
#include "yaff_reader.h"

// The text mixes what the reader has to accept: a comment, a property continued on indented lines,
// two labels for one glyph, a CRLF line end, tab indentation, hexadecimal, decimal and quoted
// codes, and a lone dash for a glyph without rows.
TEST(YaffReader, ReadsPropertiesLabelsRowsAndGlyphProperties) {
    const std::string text =
        "# a comment\n"
        "name: Tiny\n"
        "spacing: proportional\n"
        "notice:\n"
        "    first line\n"
        "    second line\n"
        "\n"
        "0x41:\n"
        "'a':\n"
        "    .@.\r\n"
        "    @.@\n"
        "    kvx-advance: 4\n"
        "66:\n"
        "\t@@.\n"
        "\t@@@\n"
        "0x20:\n"
        "    -\n";
    yaff_font f;
    std::string error;
    ASSERT_TRUE(yaff_parse(text, &f, &error)) << error;
    EXPECT_EQ(f.property("name"), "Tiny");
    EXPECT_EQ(f.property("notice"), "first line\nsecond line");
    EXPECT_EQ(f.property("missing", "x"), "x");
    ASSERT_EQ(f.glyphs.size(), 3u);
    EXPECT_EQ(f.glyphs[0].codes, (std::vector<int>{0x41, 'a'}));
    EXPECT_EQ(f.glyphs[0].rows, (std::vector<std::string>{".@.", "@.@"}));
    EXPECT_EQ(f.glyphs[0].width, 3);
    EXPECT_EQ(f.glyphs[0].height, 2);
    // ink takes the column first, then the row: column 1 is '@' in ".@." and '.' in "@.@".
    EXPECT_TRUE(f.glyphs[0].ink(1, 0));
    EXPECT_FALSE(f.glyphs[0].ink(1, 1));
    EXPECT_EQ(f.glyphs[0].properties.size(), 1u);
    EXPECT_EQ(f.glyphs[0].line, 8);
    EXPECT_EQ(f.glyphs[1].codes, std::vector<int>{66});
    EXPECT_EQ(f.glyphs[2].codes, std::vector<int>{0x20});
    EXPECT_EQ(f.glyphs[2].height, 0);
}

TEST(YaffReader, RefusesWhatItCannotRead) {
    struct bad_text {
        const char* name;
        const char* text;
        const char* error_starts;
    };
    // Each error must name the line at which reading fails. For uneven_rows that is the row of the
    // wrong length, for label_without_rows the label left with nothing under it. 0x110000 is one
    // past the last Unicode code point.
    const bad_text cases[] = {
        {"row_before_label", "name: x\n    @@\n", "line 2:"},
        {"uneven_rows", "0x41:\n    @@\n    @\n", "line 3:"},
        {"bad_pixel", "0x41:\n    @x\n", "line 2:"},
        {"label_with_value", "0x41: @@\n", "line 1:"},
        {"property_after_glyph", "0x41:\n    @\nname: late\n", "line 3:"},
        {"unicode_label", "u+0041:\n    @\n", "line 1:"},
        {"tag_label", "\"A\":\n    @\n", "line 1:"},
        {"label_without_rows", "0x41:\n    @\n0x42:\n", "line 3:"},
        {"dash_with_rows", "0x41:\n    -\n    @\n", "line 3:"},
        {"no_colon", "hello\n", "line 1:"},
        {"code_too_large", "0x110000:\n    @\n", "line 1:"},
        {"glyph_property_before_rows", "0x41:\n    kvx-advance: 3\n", "line 2:"},
        {"row_after_glyph_property", "0x41:\n    @\n    kvx-advance: 3\n    @\n", "line 4:"},
    };
    for (const bad_text& c : cases) {
        SCOPED_TRACE(c.name);
        yaff_font f;
        // A property put in beforehand shows whether a failed parse has touched the output.
        f.properties.emplace_back("kept", "yes");
        std::string error;
        EXPECT_FALSE(yaff_parse(c.text, &f, &error));
        // rfind with position 0 can match only at the start, so this tests the prefix and leaves
        // the rest of the message free.
        EXPECT_EQ(error.rfind(c.error_starts, 0), 0u) << error;
        EXPECT_EQ(f.property("kept"), "yes");  // the output is left alone
    }
}

// naples.kvx, as the build made it from data/fonts/naples.yaff: a 1-bit
// proportional font of codes 0-127, 12 to 16 rows high, each glyph the
// picture in the source.
TEST(Naples, TheBuiltFileHoldsItsSourceGlyphByGlyph) {
    yaff_font source;
    std::string error;
    ASSERT_TRUE(yaff_read_file(KVX_SOURCE_PATH("data/fonts/naples.yaff"), &source, &error)) << error;
    Lettra naples(KVX_SHARE_PATH("naples.kvx").c_str());
    // The header and the glyphs are used from here on, so the test stops if the font did not load.
    ASSERT_NE(naples.font.character, nullptr) << "naples.kvx missing or refused";
    const KVX_Font_Header& h = naples.font.h;
    EXPECT_EQ(h.bits_per_pixel, 1);
    EXPECT_GE(h.height, 12);
    EXPECT_LE(h.height, 16);
    EXPECT_EQ(h.character_num, 128);
    EXPECT_EQ(naples.font.k.kern, Normal_Space);
    EXPECT_EQ(naples.font.palette.color_num, 0);

    std::vector<const yaff_glyph*> by_code(128, nullptr);
    for (const yaff_glyph& g : source.glyphs) {
        // A glyph with several labels is entered under each of its codes. at() throws on a code
        // outside 0-127, so such a source glyph fails the test instead of writing past the table.
        for (int code : g.codes) by_code.at(size_t(code)) = &g;
    }
    naples.Set_Clear(0);
    for (int code = 0; code < 128; ++code) {
        SCOPED_TRACE(code);
        ASSERT_NE(by_code[size_t(code)], nullptr);
        const yaff_glyph& g = *by_code[size_t(code)];
        // The screen is blanked for each code, so nothing left by the glyph before can hide a
        // wrong pixel.
        KVX_SET_SCREEN(kvx_frame{});
        naples.Putch(20, 30, int16_t(code), 0x0209);
        kvx_frame expected;
        // The whole cell of the font's width and height is expected in 2, the high byte of 0x0209,
        // even where the source glyph is smaller. The corners are inclusive, hence the - 1. Ink
        // then goes over it in 9, the low byte.
        expected.box(20, 30, 20 + h.width - 1, 30 + h.height - 1, 2);
        bool any_ink = false;
        for (int row = 0; row < g.height; ++row) {
            for (int col = 0; col < g.width; ++col) {
                if (g.ink(col, row)) {
                    expected.at(20 + col, 30 + row) = 9;
                    any_ink = true;
                }
            }
        }
        ASSERT_TRUE(KVX_SCREEN_IS("naples_" + std::to_string(code), expected));
        // The space, the control codes and 127 may be blank. For the others, a source glyph
        // without ink would match an equally empty drawing, so the comparison alone would not
        // notice it.
        if (code > 32 && code < 127) {
            EXPECT_TRUE(any_ink) << "printable glyph without ink";
        }
    }
    // Proportional: the narrow and the wide measure differently.
    EXPECT_LT(naples.get_width('i'), naples.get_width('m'));
}
