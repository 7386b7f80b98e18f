// The guides beside a .kvx font (NAME.kvx.guides) through kvxconv: read
// with the font, written as each format holds them, read back from it and
// written beside the .kvx made from it; what the file's lines say; the
// options that give them; and no guides file changing nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conv_fixture.h"
#include "kvx_guides.h"
#include "test_paths.h"

namespace {

// What a guides file's text gives.
struct parse_case {
    const char* name;
    const char* text;
    int baseline, capitals;
};
const parse_case parse_cases[] = {
    {"both", "baseline 9\ncapitals 2\n", 9, 2},
    {"comments_blank_lines_and_crlf", "# guides\r\n\r\ncapitals 3\r\nbaseline 10\r\n", 10, 3},
    {"other_words_passed_over", "spacing 4\nbaseline 7\nmean-line 4\n", 7, -1},
    {"no_row", "baseline -1\ncapitals 255\n", -1, -1},
    {"not_a_number", "baseline nine\ncapitals 2x\n", -1, -1},
    {"words_after_the_number", "baseline 9 rows\ncapitals 2\n", -1, 2},
    {"last_line_without_its_end", "capitals 1\nbaseline 6", 6, 1},
    {"empty", "", -1, -1},
};

class KvxGuidesText : public ::testing::TestWithParam<parse_case> {};

TEST_P(KvxGuidesText, GivesTheRowsItsLinesName) {
    const parse_case& c = GetParam();
    const kvx_guides g = kvx_guides_parse(c.text);
    EXPECT_EQ(g.baseline, c.baseline);
    EXPECT_EQ(g.capitals, c.capitals);
    // What is written reads back as it was.
    EXPECT_TRUE(kvx_guides_parse(kvx_guides_text(g)) == g);
}

INSTANTIATE_TEST_SUITE_P(Cases, KvxGuidesText, ::testing::ValuesIn(parse_cases),
                         [](const ::testing::TestParamInfo<parse_case>& info) { return std::string(info.param.name); });

// An 8x12 font of 1 bit, with the guides beside it when given.
std::string font_with_guides(const std::string& dir, const kvx_guides& g) {
    const std::string path = dir + "/font.kvx";
    conv_pattern_font(8, 12, 1, 96, Mono_Script, 812).save(path);
    if (kvx_guides_any(g)) {
        EXPECT_TRUE(kvx_guides_write(path, g));
    }
    return path;
}

kvx_guides guides_beside(const std::string& kvx) {
    kvx_guides g;
    kvx_guides_read(kvx, &g);
    return g;
}

// A format there and back: the lines of the file made that say the guides,
// and the guides beside the .kvx read back from it.
struct trip_case {
    const char* format;  // the file ending
    kvx_guides given;
    std::vector<const char*> lines;  // each in the file made
    kvx_guides back;
};
const trip_case trip_cases[] = {
    {"bdf", {9, 2}, {"\nFONT_ASCENT 10\n", "\nFONT_DESCENT 2\n", "\nCAP_HEIGHT 8\n", "\nBBX 8 12 0 -2\n"}, {9, 2}},
    {"bdf", {11, -1}, {"\nFONT_DESCENT 0\n", "\nBBX 8 12 0 0\n"}, {11, -1}},
    {"yaff", {9, 2}, {"\nascent: 10\n", "\ndescent: 2\n", "\nshift-up: -2\n", "\ncap-height: 8\n"}, {9, 2}},
    {"yaff", {5, 0}, {"\ndescent: 6\n", "\nshift-up: -6\n", "\ncap-height: 6\n"}, {5, 0}},
    // BMFont holds the baseline alone.
    {"fnt", {9, 2}, {" base=10 "}, {9, -1}},
    {"fnt", {3, -1}, {" base=4 "}, {3, -1}},
    // PCF, as FreeType reads it, keeps both too.
    {"pcf", {8, 1}, {}, {8, 1}},
};

class KvxconvGuides : public ::testing::TestWithParam<trip_case> {};

TEST_P(KvxconvGuides, GoThroughTheFormatAndBackBesideTheKvx) {
    const trip_case& c = GetParam();
    const std::string dir = kvx_temp_dir(std::string("guides-") + c.format + "-" + std::to_string(c.given.baseline));
    const std::string original = font_with_guides(dir, c.given);
    const std::string middle = dir + "/font." + c.format, back = dir + "/back.kvx";
    const conv_run_result there = conv_run_kvxconv({original, middle});
    ASSERT_EQ(there.status, 0) << there.err;
    const std::string text = kvx_read_text(middle);
    for (const char* line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line;
    const conv_run_result again = conv_run_kvxconv({middle, back});
    ASSERT_EQ(again.status, 0) << again.err;
    const kvx_guides got = guides_beside(back);
    EXPECT_EQ(got.baseline, c.back.baseline);
    EXPECT_EQ(got.capitals, c.back.capitals);
    // The glyphs stay where they were in the cell.
    Lettra a(original.c_str()), b(back.c_str());
    EXPECT_TRUE(conv_same_font(a, b, false));
}

INSTANTIATE_TEST_SUITE_P(Formats, KvxconvGuides, ::testing::ValuesIn(trip_cases),
                         [](const ::testing::TestParamInfo<trip_case>& info) {
                             return std::string(info.param.format) + "_baseline_" +
                                    std::to_string(info.param.given.baseline);
                         });

// A guides file that names no guide leaves every output as it is without
// one, and a .kvx made from a font of no guides gets none beside it (one
// left there from before goes).
TEST(KvxconvGuidesNone, ChangeNothing) {
    const std::string dir = kvx_temp_dir("guides-none");
    const std::string bare = font_with_guides(dir, {});
    for (const char* format : {"bdf", "yaff", "fnt"}) {
        const std::string plain = dir + "/plain." + format;
        ASSERT_EQ(conv_run_kvxconv({bare, plain}).status, 0);
        const std::string other = dir + "/other.kvx";
        conv_pattern_font(8, 12, 1, 96, Mono_Script, 812).save(other);
        kvx_write_text(kvx_guides_name(other), "# nothing here\nmean-line 4\n");
        const std::string with = dir + "/with." + format;
        ASSERT_EQ(conv_run_kvxconv({other, with}).status, 0);
        std::string a = kvx_read_text(plain), b = kvx_read_text(with);
        if (std::string(format) == "fnt") {
            // The face and the page are named after the file; the rest is
            // the same.
            for (std::string* s : {&a, &b}) *s = s->substr(s->find("\ncommon "));
            for (std::string* s : {&a, &b}) s->erase(s->find("\npage "), s->find("\nchars ") - s->find("\npage "));
        }
        EXPECT_TRUE(a == b) << format;
        EXPECT_EQ(a.find("CAP_HEIGHT"), std::string::npos);
        EXPECT_EQ(a.find("cap-height"), std::string::npos);
    }
    const std::string out = dir + "/out.kvx";
    kvx_write_text(kvx_guides_name(out), "baseline 3\n");
    ASSERT_EQ(conv_run_kvxconv({bare, out}).status, 0);
    EXPECT_FALSE(kvx_file_exists(kvx_guides_name(out))) << "a guides file of another font is not left beside it";
    ASSERT_EQ(conv_run_kvxconv({bare, dir + "/out2.kvx"}).status, 0);
    EXPECT_FALSE(kvx_file_exists(kvx_guides_name(dir + "/out2.kvx")));
}

// --baseline and --capitals give or move the guides; rows outside the
// cell, capitals under the baseline and a second baseline are refused.
struct option_case {
    const char* name;
    kvx_guides beside;
    std::vector<std::string> args;
    int status;
    kvx_guides written;  // beside the output, when made
};
const option_case option_cases[] = {
    {"given", {}, {"--baseline", "9", "--capitals", "2"}, 0, {9, 2}},
    {"over_the_file", {9, 2}, {"--baseline", "10"}, 0, {10, 2}},
    {"capitals_alone_over_the_file", {9, 2}, {"--capitals=4"}, 0, {9, 4}},
    {"baseline_outside", {}, {"--baseline", "12"}, 2, {}},
    {"capitals_under_the_baseline", {}, {"--baseline", "5", "--capitals", "6"}, 2, {}},
    {"two_baselines", {}, {"--baseline", "5", "--descent", "2"}, 2, {}},
    {"no_number", {}, {"--capitals", "top"}, 2, {}},
};

class KvxconvGuideOptions : public ::testing::TestWithParam<option_case> {};

TEST_P(KvxconvGuideOptions, GiveTheGuides) {
    const option_case& c = GetParam();
    const std::string dir = kvx_temp_dir(std::string("guide-options-") + c.name);
    const std::string in = font_with_guides(dir, c.beside), out = dir + "/out.kvx";
    std::vector<std::string> args = c.args;
    args.push_back(in);
    args.push_back(out);
    const conv_run_result r = conv_run_kvxconv(args);
    ASSERT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
        EXPECT_FALSE(kvx_file_exists(out));
        return;
    }
    const kvx_guides got = guides_beside(out);
    EXPECT_EQ(got.baseline, c.written.baseline);
    EXPECT_EQ(got.capitals, c.written.capitals);
    const conv_run_result info = conv_run_kvxconv({"--info", out});
    EXPECT_NE(info.out.find("guides: baseline " + std::to_string(c.written.baseline)), std::string::npos) << info.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, KvxconvGuideOptions, ::testing::ValuesIn(option_cases),
                         [](const ::testing::TestParamInfo<option_case>& info) { return std::string(info.param.name); });

}  // namespace
