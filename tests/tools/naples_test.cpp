// The shipped font and its source: the yaff reader on good and bad text,
// naples.kvx as the build made it, glyph by glyph against its source, and
// .kvx fonts built from yaff as the build builds naples.kvx (kvxconv).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "KVX_USE.h"
#include "frame_check.h"
#include "pc_memory.h"
#include "test_paths.h"
#include "yaff_format.h"

// One text mixes the forms the reader must accept: a comment, a property over several lines, three
// labels on one glyph, a row ending in CR LF, rows indented by a tab, and a dash for an empty
// glyph.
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
        "U+00C5:\n"
        "    .@.\r\n"
        "    @.@\n"
        "    kvx-advance: 4\n"
        "66:\n"
        "\t@@.\n"
        "\t@@@\n"
        "0x20:\n"
        "    -\n";
    conv_yaff_font f;
    std::string error;
    ASSERT_TRUE(conv_yaff_parse(text, &f, &error)) << error;
    EXPECT_EQ(f.property("name"), "Tiny");
    EXPECT_EQ(f.property("notice"), "first line\nsecond line");
    EXPECT_EQ(f.property("missing", "x"), "x");
    ASSERT_EQ(f.glyphs.size(), 3u);
    // Code labels, whether numbers or quoted characters, gather in codes in the order written,
    // while the U+ label goes to chars.
    EXPECT_EQ(f.glyphs[0].codes, (std::vector<int>{0x41, 'a'}));
    EXPECT_EQ(f.glyphs[0].chars, std::vector<uint32_t>{0xC5});
    EXPECT_EQ(f.glyphs[0].rows, (std::vector<std::string>{".@.", "@.@"}));
    EXPECT_EQ(f.glyphs[0].width, 3);
    EXPECT_EQ(f.glyphs[0].height, 2);
    // ink takes the column first, then the row: (1, 0) is the middle of ".@." and (1, 1) the gap
    // in "@.@".
    EXPECT_TRUE(f.glyphs[0].ink(1, 0));
    EXPECT_FALSE(f.glyphs[0].ink(1, 1));
    EXPECT_EQ(f.glyphs[0].properties.size(), 1u);
    // Lines count from 1, comments and blank lines included, and the glyph keeps the line of its
    // first label, 0x41.
    EXPECT_EQ(f.glyphs[0].line, 8);
    EXPECT_EQ(f.glyphs[1].codes, std::vector<int>{66});
    EXPECT_TRUE(f.glyphs[1].chars.empty());
    EXPECT_EQ(f.glyphs[2].codes, std::vector<int>{0x20});
    // The dash stands for no rows at all, so the glyph exists with height 0.
    EXPECT_EQ(f.glyphs[2].height, 0);
}

// Each text breaks one rule, and the error must start with the line to blame. A label left without
// rows at the end of the text is blamed on the label's own line. The value 110000 in hex is one
// past the last Unicode code point.
TEST(YaffReader, RefusesWhatItCannotRead) {
    struct bad_text {
        const char* name;
        const char* text;
        const char* error_starts;
    };
    const bad_text cases[] = {
        {"row_before_label", "name: x\n    @@\n", "line 2:"},
        {"uneven_rows", "0x41:\n    @@\n    @\n", "line 3:"},
        {"bad_pixel", "0x41:\n    @x\n", "line 2:"},
        {"label_with_value", "0x41: @@\n", "line 1:"},
        {"property_after_glyph", "0x41:\n    @\nname: late\n", "line 3:"},
        {"character_too_large", "u+110000:\n    @\n", "line 1:"},
        {"character_not_hex", "u+00g1:\n    @\n", "line 1:"},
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
        conv_yaff_font f;
        // A property put in before the parse shows whether a failed parse touches its output.
        f.properties.emplace_back("kept", "yes");
        std::string error;
        EXPECT_FALSE(conv_yaff_parse(c.text, &f, &error));
        EXPECT_EQ(error.rfind(c.error_starts, 0), 0u) << error;
        EXPECT_EQ(f.property("kept"), "yes");  // the output is left alone
    }
}

// naples.kvx, as the build made it from data/fonts/naples.yaff: a 1-bit
// proportional font of codes 0-127, 12 to 16 rows high, each glyph the
// picture in the source.
TEST(Naples, TheBuiltFileHoldsItsSourceGlyphByGlyph) {
    conv_yaff_font source;
    std::string error;
    ASSERT_TRUE(conv_yaff_read_file(kvx_source_path("data/fonts/naples.yaff"), &source, &error)) << error;
    Lettra naples(kvx_share_path("naples.kvx").c_str());
    ASSERT_NE(naples.font.character, nullptr) << "naples.kvx missing or refused";
    const KVX_Font_Header& h = naples.font.h;
    EXPECT_EQ(h.bits_per_pixel, 1);
    EXPECT_GE(h.height, 12);
    EXPECT_LE(h.height, 16);
    EXPECT_EQ(h.character_num, 128);
    EXPECT_EQ(naples.font.k.kern, Normal_Space);
    EXPECT_EQ(naples.font.palette.color_num, 0);

    // The table holds pointers into source.glyphs, so source must stay unchanged while it is in
    // use. A glyph with several codes is entered under each, and at() throws for a code of 128 or
    // more.
    std::vector<const conv_yaff_glyph*> by_code(128, nullptr);
    for (const conv_yaff_glyph& g : source.glyphs) {
        for (int code : g.codes) by_code.at(size_t(code)) = &g;
    }
    naples.Set_Clear(0);
    for (int code = 0; code < 128; ++code) {
        SCOPED_TRACE(code);
        // Every code from 0 to 127 needs a glyph in the source, even if it is blank; the pointer
        // is followed on the next line.
        ASSERT_NE(by_code[size_t(code)], nullptr);
        const conv_yaff_glyph& g = *by_code[size_t(code)];
        // The screen is emptied for each code, so ink left by the glyph before cannot hide or
        // cause a difference.
        kvx_set_screen(kvx_frame{});
        naples.Putch(20, 30, int16_t(code), 0x0209);
        kvx_frame expected;
        // The whole cell is expected in colour 2, the high byte of 0x0209, even where the source
        // glyph is smaller than the cell. Ink then goes over it in colour 9, the low byte.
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
        ASSERT_TRUE(kvx_screen_is("naples_" + std::to_string(code), expected));
        // Codes 33 to 126 must show ink; the space, the control codes and 127 may be blank.
        if (code > 32 && code < 127) {
            EXPECT_TRUE(any_ink) << "printable glyph without ink";
        }
    }
    // Proportional: the narrow and the wide measure differently.
    EXPECT_LT(naples.get_width('i'), naples.get_width('m'));
}

// ---- Fonts built from yaff -------------------------------------------------------

namespace {

// Builds `source` text into a .kvx file with kvxconv, as the build builds
// naples.kvx, in a fresh folder; its exit status, and the bytes it wrote
// (empty when it wrote nothing).
int build_font(const std::string& name, const std::string& source, std::vector<uint8_t>* out) {
    const std::string dir = kvx_temp_dir("yaff-build-" + name);
    {
        // Binary mode keeps the text byte for byte as the test gave it.
        std::FILE* f = std::fopen((dir + "/in.yaff").c_str(), "wb");
        std::fwrite(source.data(), 1, source.size(), f);
        std::fclose(f);
    }
    const std::string command = std::string("'") + KVXCONV_PROGRAM + "' '" + dir + "/in.yaff' '" + dir + "/out.kvx' 2>/dev/null";
    const int status = std::system(command.c_str());
    // Cleared before the file is opened, so when kvxconv wrote nothing the caller sees an empty
    // vector and not old bytes.
    out->clear();
    if (std::FILE* f = std::fopen((dir + "/out.kvx").c_str(), "rb")) {
        // ch is an int so that the byte FFh stays distinct from EOF.
        int ch;
        while ((ch = std::fgetc(f)) != EOF) out->push_back(uint8_t(ch));
        std::fclose(f);
    }
    // A shell ended by a signal gives -1, and a crash of kvxconv that the shell reports comes back
    // as 128 plus the signal number. Neither equals the 1 that a refusal must return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(YaffBuild, WritesTheFontItsSourceDescribes) {
    // Two 3x2 glyphs, codes 1 and 2 ('A' would make 66 glyphs); code 0 blank.
    const std::string source =
        "spacing: proportional\n"
        "0x01:\n"
        "    @..\n"
        "    .@@\n"
        "2:\n"
        "    @@@\n"
        "    ...\n";
    std::vector<uint8_t> out;
    // The expected bytes run: version 1, height 2, width 3, 1 bit per pixel, the glyph count 3 as
    // two bytes with the low one first, clear pixel 0, spacing, the glyph bits, and two zeros for
    // an empty palette. Three glyphs of 6 pixels make 18 bits, hence 3 bytes.
    ASSERT_EQ(build_font("plain", source, &out), 0);
    // Pixels 6-11 are glyph 1 (100 011), 12-17 glyph 2 (111 000):
    // 0000 0010 | 0011 1110 | 00 -> 02h 3Eh 00h.
    const std::vector<uint8_t> expected = {1, 2, 3, 1, 3, 0, 0, Normal_Space, 0x02, 0x3E, 0x00, 0, 0};
    EXPECT_EQ(out, expected);
}

TEST(YaffBuild, OptionFourTakesTheGivenAdvances) {
    const std::string source =
        "kvx-spacing: 4\n"
        "kvx-version: 9\n"
        "0x00:\n"
        "    @.\n"
        "    kvx-advance: 7\n"
        "0x02:\n"
        "    .@\n";
    std::vector<uint8_t> out;
    ASSERT_EQ(build_font("kern4", source, &out), 0);
    // Advances: 7 given; code 1 has no glyph: 0, as a .kvx font written out
    // had it; code 2 ink width 2 + 1.
    const std::vector<uint8_t> expected = {9, 1, 2, 1, 3, 0, 0, 4, 7, 0, 3, 0x84, 0, 0};
    EXPECT_EQ(out, expected);
}

// The source names no spacing, which is why the expected byte is Script, where the "proportional"
// source above gives Normal_Space. The narrower glyph is padded with paper on its right.
TEST(YaffBuild, GlyphsOfTwoSizesShareOneCell) {
    std::vector<uint8_t> out;
    ASSERT_EQ(build_font("two_sizes", "0x01:\n    @@\n0x02:\n    @@@\n", &out), 0);
    // A 3x1 cell: code 0 blank, 1 "@@.", 2 "@@@" (000 110 111 -> 1Bh 80h),
    // advancing by their ink widths (option 2).
    const std::vector<uint8_t> expected = {1, 1, 3, 1, 3, 0, 0, Script, 0x1B, 0x80, 0, 0};
    EXPECT_EQ(out, expected);
}

TEST(YaffBuild, RefusesSourcesItCannotBuild) {
    struct bad_source {
        const char* name;
        const char* text;
    };
    // "0x01" and "1" are two spellings of the same code. Version 256 and advance 300 do not fit
    // the single byte each has in the file. Code 7FFEh still gives a valid count of 32767 glyphs,
    // but at 16x2 pixels their bits come to 131068 bytes.
    const bad_source cases[] = {
        {"code_given_twice", "0x01:\n    @\n1:\n    @\n"},
        {"code_beyond_the_format", "0x8000:\n    @\n"},
        {"spacing_out_of_range", "kvx-spacing: 5\n0x01:\n    @\n"},
        {"version_out_of_range", "kvx-version: 256\n0x01:\n    @\n"},
        {"advance_out_of_range", "kvx-spacing: 4\n0x01:\n    @\n    kvx-advance: 300\n"},
        {"no_glyphs", "name: empty\n"},
        {"only_blank_glyphs", "0x01:\n    -\n"},
        {"block_too_large", "0x7FFE:\n    @@@@@@@@@@@@@@@@\n    @@@@@@@@@@@@@@@@\n"},
        {"not_yaff", "0x01:\n    @@\n    ##\n"},
    };
    for (const bad_source& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out;
        // The status must be exactly 1, so a crash does not pass for a refusal.
        EXPECT_EQ(build_font(c.name, c.text, &out), 1);
        EXPECT_TRUE(out.empty()) << "a refused source left a file";
    }
}
