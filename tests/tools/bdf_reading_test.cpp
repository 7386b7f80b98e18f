// The BDF reader walks the file's bytes itself and leaves the rows of
// glyphs it drops unread: every spelling of one font that the X tools
// accept (line ends, spaces, case of the hex digits, padding columns,
// comments, alternative encodings, glyphs past 255 with rows that are
// never looked at) reads as the plain spelling does, pixel for pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdf_format.h"

namespace {

// Turns a refused file into a count of -1, so callers test the count and print the reason left in
// error.
conv_font read_bdf(const std::string& text, std::string* error) {
    conv_options options;
    conv_font font;
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    if (!conv_bdf_read(bytes, &options, &font, error)) font.count = -1;
    return font;
}

// Must stay above the texts built from it, because globals in one source file are initialised in
// order of definition. The ascent of 5 and descent of 1 give the 6 rows checked further down.
const std::string head_text = "STARTFONT 2.1\nFONT -x-y-Medium-R-Normal--6-60-75-75-P-40-ISO10646-1\nSIZE 6 75 75\n"
                         "FONTBOUNDINGBOX 5 6 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 5\nFONT_DESCENT 1\nENDPROPERTIES\n"
                         "CHARS 2\n";

// Glyph 65, 5 wide with a left bearing of 1, and glyph 66, 3 wide.
const std::string plain_text = head_text +
                          "STARTCHAR A\nENCODING 65\nSWIDTH 666 0\nDWIDTH 6 0\nBBX 4 5 1 0\nBITMAP\n60\n90\nF0\n90\n90\n"
                          "ENDCHAR\n"
                          "STARTCHAR B\nENCODING 66\nDWIDTH 4 0\nBBX 3 6 0 -1\nBITMAP\nC0\nA0\nC0\nA0\nC0\n20\nENDCHAR\n"
                          "ENDFONT\n";

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text. Replacing a line feed by carriage return and
    // line feed would otherwise find its own line feed again and never end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
struct spelling {
    const char* name;
    std::string text;
};

// Two glyphs the reader has to drop, one for its code 9731 and one for having no code. Their rows
// are not hex, and the first is 300 wide, a width refused in a glyph that is kept, so reading
// either as a normal glyph would show up as an error or a different font.
const std::string dropped_text =
    "STARTCHAR far\nENCODING 9731\nBBX 300 2 0 0\nBITMAP\nnot hex at all\nZZ\nENDCHAR\n"
    "STARTCHAR unnamed\nENCODING -1\nBBX 8 1 0 0\nBITMAP\nQQ\nENDCHAR\n";

// Each entry edits the plain text by search and replace. A search string that no longer matches
// leaves the text as it was and the case passes without testing anything, so change these strings
// together with the plain text.
const spelling spellings[] = {
    {"crlf_line_ends", replace_all(plain_text, "\n", "\r\n")},
    {"tabs_and_runs_of_spaces", replace_all(replace_all(plain_text, "BBX 4 5 1 0", "\tBBX  4\t5 1   0 "), "ENCODING 66", "  ENCODING\t66")},
    {"lower_case_hex_and_padding_columns",
     replace_all(replace_all(plain_text, "\nF0\n", "\nf000\n"), "\nA0\n", "\na0  \n")},
    {"no_line_end_after_endfont", plain_text.substr(0, plain_text.size() - 1)},
    {"comments_naming_keywords", replace_all(plain_text, "STARTCHAR B\n", "COMMENT ENDFONT\nSTARTCHAR B\nCOMMENT ENDCHAR\n")},
    {"alternative_encoding", replace_all(plain_text, "ENCODING 66", "ENCODING -1 66")},
    {"encoding_after_the_bitmap",
     replace_all(plain_text, "ENCODING 66\nDWIDTH 4 0\nBBX 3 6 0 -1\nBITMAP\nC0\nA0\nC0\nA0\nC0\n20\n",
                 "DWIDTH 4 0\nBBX 3 6 0 -1\nBITMAP\nC0\nA0\nC0\nA0\nC0\n20\nENCODING 66\n")},
    {"dropped_glyphs_with_rows_never_read", replace_all(plain_text, "STARTCHAR B\n", dropped_text + "STARTCHAR B\n")},
    {"the_same_code_dropped_past_255_twice", replace_all(plain_text, "ENDFONT\n", dropped_text + dropped_text + "ENDFONT\n")},
};

class BdfSpelling : public ::testing::TestWithParam<spelling> {};

TEST_P(BdfSpelling, ReadsAsThePlainSpelling) {
    std::string error;
    const conv_font plain = read_bdf(plain_text, &error);
    // Codes 0 to 66 make 67 glyphs. Fixing the number here also keeps two failed reads, both -1,
    // from counting as equal.
    ASSERT_EQ(plain.count, 67) << error;
    const conv_font f = read_bdf(GetParam().text, &error);
    ASSERT_EQ(f.count, plain.count) << error;
    EXPECT_EQ(f.width, plain.width);
    EXPECT_EQ(f.height, plain.height);
    EXPECT_EQ(f.spacing, plain.spacing);
    EXPECT_EQ(f.advances, plain.advances);
    EXPECT_EQ(f.pixels, plain.pixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, BdfSpelling, ::testing::ValuesIn(spellings),
                         [](const auto& info) { return std::string(info.param.name); });

// Compares the plain spelling with hand-drawn pictures. The spelling cases compare only against
// that reading, so a mistake common to all of them is caught here.
TEST(BdfPlainSpelling, HoldsTheGlyphsAsDrawn) {
    std::string error;
    const conv_font f = read_bdf(plain_text, &error);
    ASSERT_EQ(f.count, 67) << error;
    ASSERT_EQ(f.width, 5);
    ASSERT_EQ(f.height, 6);
    // Each hex digit is four pixels, leftmost first: 60 is 0110, drawn as .@@. for the top of A.
    // The last row is blank because A stands on the baseline, while B starts one row below it and
    // fills all six.
    const char* const a[] = {".@@..", "@..@.", "@@@@.", "@..@.", "@..@.", "....."};
    const char* const b[] = {"@@...", "@.@..", "@@...", "@.@..", "@@...", "..@.."};
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 5; ++col) {
            // Glyph A sits one column right of the pen, its bottom on the baseline.
            EXPECT_EQ(f.ink(65, col, row), col >= 1 && a[row][col - 1] == '@') << "A " << col << "," << row;
            EXPECT_EQ(f.ink(66, col, row), b[row][col] == '@') << "B " << col << "," << row;
        }
    }
    std::vector<int> advances;
    ASSERT_TRUE(conv_advances(f, &advances, &error)) << error;
    // Advances follow DWIDTH, 6 and 4, and not the bitmap widths of 4 and 3.
    EXPECT_EQ(advances[65], 6);
    EXPECT_EQ(advances[66], 4);
}

struct broken {
    const char* name;
    std::string text;
    const char* says;
};

// Each entry spoils one thing in the plain text and names a part of the expected message. The
// first cuts A off after three of its five rows; the third gives B the code 65 that A already has;
// the last uses a number too large for 64 bits.
const broken broken_cases[] = {
    {"ends_inside_a_bitmap", plain_text.substr(0, plain_text.find("90\n90\nENDCHAR")), "ends inside a BITMAP"},
    {"kept_raster_wider_than_a_cell", replace_all(plain_text, "BBX 3 6 0 -1", "BBX 300 6 0 -1"), "255 a side"},
    {"encoding_given_twice", replace_all(plain_text, "ENCODING 66", "ENCODING 65"), "given twice"},
    {"encoding_without_a_number", replace_all(plain_text, "ENCODING 66", "ENCODING sixty-six"), "ENCODING needs a number"},
    {"bbx_number_out_of_range", replace_all(plain_text, "BBX 3 6 0 -1", "BBX 3 6 0 -99999999999999999999"), "BBX needs"},
};

class BdfBroken : public ::testing::TestWithParam<broken> {};

TEST_P(BdfBroken, IsRefusedWithTheReason) {
    std::string error;
    const conv_font f = read_bdf(GetParam().text, &error);
    // The count is -1 only when the reader itself reported failure, so an error text beside a font
    // that was still accepted does not pass.
    EXPECT_EQ(f.count, -1);
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BdfBroken, ::testing::ValuesIn(broken_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
