// Codes past what a .kvx font holds, and BDF to the letter: encodings up to
// 10FFFFh (an emoji beside a font's Latin letters), glyphs outside what is
// kept skipped with a note, a block moved down with --range and --first
// (a CJK font's codes from 2121h), a Unicode block picked with --unicode,
// advances of zero and below, and refusals that name the option that helps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conv_fixture.h"
#include "test_paths.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A glyph of 4x4 whose four rows are the hex digits given, at `encoding`.
std::string glyph(long encoding, const std::string& rows, const std::string& dwidth = "DWIDTH 5 0\n") {
    std::string text = "STARTCHAR g" + std::to_string(encoding) + "\nENCODING " + std::to_string(encoding) + "\n" + dwidth +
                       "BBX 4 4 0 0\nBITMAP\n";
    for (char r : rows) text += std::string(1, r) + "0\n";
    return text + "ENDCHAR\n";
}

// A BDF font of the glyphs, under the registry given ("" for none).
std::string bdf(const std::string& registry, const std::vector<std::string>& glyphs) {
    std::string text = "STARTFONT 2.1\nFONTBOUNDINGBOX 4 4 0 0\n";
    if (!registry.empty()) {
        text += "STARTPROPERTIES 2\nCHARSET_REGISTRY \"" + registry + "\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n";
    }
    text += "CHARS " + std::to_string(glyphs.size()) + "\n";
    for (const std::string& g : glyphs) text += g;
    return text + "ENDFONT\n";
}

struct run {
    conv_run_result result;
    std::string yaff;  // the output, when it was yaff
};

// kvxconv on `input` (written as NAME in a folder of the case's own) with
// the options, to yaff.
run convert(const std::string& name, const std::string& file, const std::vector<uint8_t>& input,
            std::vector<std::string> args) {
    const std::string dir = kvx_temp_dir("ranges-" + name);
    kvx_write_file(dir + "/" + file, input);
    args.push_back(dir + "/" + file);
    args.push_back(dir + "/out.yaff");
    run r;
    r.result = conv_run_kvxconv(args);
    if (kvx_file_exists(dir + "/out.yaff")) {
        const std::vector<uint8_t> out = kvx_read_file(dir + "/out.yaff");
        r.yaff.assign(out.begin(), out.end());
    }
    return r;
}

// The yaff glyph labelled `label` ("0x20:"), its rows as they stand.
std::string rows_of(const std::string& yaff, const std::string& label) {
    const size_t at = yaff.find("\n" + label);
    if (at == std::string::npos) return "";
    size_t line = yaff.find('\n', at + 1);
    std::string rows;
    while (line != std::string::npos && line + 1 < yaff.size()) {
        const size_t end = yaff.find('\n', line + 1);
        const std::string text = yaff.substr(line + 1, end - line - 1);
        if (text.rfind("    ", 0) != 0) {
            if (!rows.empty() || text.find(':') == std::string::npos) break;
            line = end;  // more labels of the same glyph
            continue;
        }
        if (text.find(':') != std::string::npos) break;
        rows += text.substr(4) + "/";
        line = end;
    }
    return rows;
}

TEST(KvxconvBdfEncodings, AnEmojiPastTheCodePageIsSkippedWithANote) {
    const run r = convert("emoji", "emoji.bdf", bytes_of(bdf("ISO10646", {glyph(65, "9669"), glyph(128512, "F99F")})), {});
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_TRUE(has(r.result.err, "1 glyphs of characters outside CP437 dropped")) << r.result.err;
    EXPECT_EQ(rows_of(r.yaff, "0x41:"), "@..@/.@@./.@@./@..@/");
}

TEST(KvxconvBdfEncodings, AUnicodeFontOutsideTheCodePageNamesUnicode) {
    const run r = convert("cjk-unicode", "cjk.bdf", bytes_of(bdf("ISO10646", {glyph(0x4E00, "9669"), glyph(0x4E01, "F99F")})), {});
    EXPECT_EQ(r.result.status, 1);
    EXPECT_TRUE(has(r.result.err, "(the font's run U+4E00-U+4E01: --unicode U+FIRST-U+LAST")) << r.result.err;
    const run block = convert("cjk-block", "cjk.bdf", bytes_of(bdf("ISO10646", {glyph(0x4E00, "9669"), glyph(0x4E01, "F99F")})),
                              {"--unicode", "U+4E00-U+4EFF"});
    ASSERT_EQ(block.result.status, 0) << block.result.err;
    EXPECT_EQ(rows_of(block.yaff, "0x01:"), "@@@@/@..@/@..@/@@@@/");
}

TEST(KvxconvBdfEncodings, CodesPastUnicodeAreSkippedWithANote) {
    const run r = convert("past-unicode", "far.bdf", bytes_of(bdf("", {glyph(65, "9669"), glyph(0x200000, "F99F")})), {});
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_TRUE(has(r.result.err, "2097152 dropped")) << r.result.err;
}

TEST(KvxconvBdfEncodings, AdvancesOfZeroAreNotedAndBelowZeroRefused) {
    const run zero = convert("dwidth-zero", "zero.bdf",
                             bytes_of(bdf("", {glyph(65, "9669"), glyph(66, "6996", "DWIDTH 0 0\n")})), {});
    ASSERT_EQ(zero.result.status, 0) << zero.result.err;
    EXPECT_TRUE(has(zero.result.err, "glyphs 66 advance 0")) << zero.result.err;
    EXPECT_TRUE(has(zero.yaff, "kvx-advance: 0")) << zero.yaff;
    const run negative = convert("dwidth-negative", "negative.bdf",
                                 bytes_of(bdf("", {glyph(65, "9669"), glyph(66, "6996", "DWIDTH -3 0\n")})), {});
    EXPECT_EQ(negative.result.status, 1);
    EXPECT_TRUE(has(negative.result.err, "glyph 66 advances to the left (DWIDTH -3)")) << negative.result.err;
}

// A font of codes from 2121h, as CJK fonts are, brought down to 32.
TEST(KvxconvCodeRanges, RangeAndFirstMoveABlockDown) {
    const std::vector<uint8_t> font = bytes_of(bdf("", {glyph(0x2121, "8421"), glyph(0x2122, "1248"), glyph(0x2180, "FFFF")}));
    const run moved = convert("cjk", "cjk.bdf", font, {"--range", "0x2121-0x217E", "--first", "32"});
    ASSERT_EQ(moved.result.status, 0) << moved.result.err;
    EXPECT_EQ(rows_of(moved.yaff, "0x20:"), "@.../.@../..@./...@/");
    EXPECT_EQ(rows_of(moved.yaff, "0x21:"), "...@/..@./.@../@.../");
    EXPECT_EQ(rows_of(moved.yaff, "0x22:"), "");  // 2180h lies past the range
    EXPECT_TRUE(has(moved.result.err, "8576")) << moved.result.err;
    // Without them the codes are no .kvx font's, and the message says how to move them.
    const run unmoved = convert("cjk-unmoved", "cjk.bdf", bytes_of(bdf("", {glyph(40000, "8421")})), {});
    EXPECT_EQ(unmoved.result.status, 1);
    EXPECT_TRUE(has(unmoved.result.err, "--range FIRST-LAST --first 0")) << unmoved.result.err;
}

TEST(KvxconvCodeRanges, RangeAndFirstMoveACellFontDown) {
    std::vector<uint8_t> rom(256 * 4, 0);
    for (int row = 0; row < 4; ++row) rom[size_t(65 * 4 + row)] = uint8_t(0x80 >> row);  // 'A' a diagonal
    const run moved = convert("rom", "font.rom", rom, {"--range", "64-95", "--first", "0"});
    ASSERT_EQ(moved.result.status, 0) << moved.result.err;
    EXPECT_EQ(rows_of(moved.yaff, "0x01:"), "@......./.@....../..@...../...@..../");
}

TEST(KvxconvCodeRanges, NoGlyphsLeftSaysWhichCodesTheFontHas) {
    const run r = convert("glyphs-128", "high.bdf", bytes_of(bdf("", {glyph(200, "8421"), glyph(201, "1248")})),
                          {"--glyphs", "128"});
    EXPECT_EQ(r.result.status, 1);
    EXPECT_TRUE(has(r.result.err, "the font's encodings run 200-201")) << r.result.err;
    EXPECT_FALSE(has(r.result.err, "no glyphs with encodings 0-32766")) << r.result.err;
}

// A PSF2 of 4x4 glyphs with its Unicode table: each glyph one character.
std::vector<uint8_t> unicode_psf(const std::vector<std::pair<uint32_t, uint8_t>>& glyphs) {
    std::vector<uint8_t> b = {0x72, 0xB5, 0x4A, 0x86};
    for (uint32_t v : {0u, 32u, 1u, uint32_t(glyphs.size()), 4u, 4u, 4u}) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    }
    for (const auto& g : glyphs) b.insert(b.end(), 4, g.second);
    for (const auto& g : glyphs) {
        const uint32_t c = g.first;  // UTF-8 of characters up to U+FFFF
        if (c < 0x80) {
            b.push_back(uint8_t(c));
        } else if (c < 0x800) {
            b.push_back(uint8_t(0xC0 | (c >> 6)));
            b.push_back(uint8_t(0x80 | (c & 0x3F)));
        } else {
            b.push_back(uint8_t(0xE0 | (c >> 12)));
            b.push_back(uint8_t(0x80 | ((c >> 6) & 0x3F)));
            b.push_back(uint8_t(0x80 | (c & 0x3F)));
        }
        b.push_back(0xFF);
    }
    return b;
}

TEST(KvxconvUnicodeBlock, PicksTheBlocksGlyphsAndKeepsTheirCharacters) {
    const std::vector<uint8_t> font = unicode_psf({{'A', 0x10}, {0x410, 0x80}, {0x411, 0x40}, {0x44F, 0x20}});
    const run block = convert("cyrillic", "cyr.psf", font, {"--unicode", "U+0410-U+044F"});
    ASSERT_EQ(block.result.status, 0) << block.result.err;
    EXPECT_EQ(rows_of(block.yaff, "0x00:"), "@.../@.../@.../@.../");
    EXPECT_EQ(rows_of(block.yaff, "0x3f:"), "..@./..@./..@./..@./");
    EXPECT_TRUE(has(block.yaff, "u+0411")) << block.yaff;
    EXPECT_FALSE(has(block.yaff, "u+0041")) << block.yaff;
    const run placed = convert("cyrillic-first", "cyr.psf", font, {"--unicode", "U+0410-U+044F", "--first", "128"});
    ASSERT_EQ(placed.result.status, 0) << placed.result.err;
    EXPECT_EQ(rows_of(placed.yaff, "0x80:"), "@.../@.../@.../@.../");
    EXPECT_TRUE(has(placed.yaff, "u+0410")) << placed.yaff;
}

TEST(KvxconvUnicodeBlock, RefusalsNameWhatHelps) {
    struct refusal {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const std::vector<uint8_t> psf = unicode_psf({{0x410, 0x80}});
    std::vector<uint8_t> rom(256 * 4, 0x18);
    for (const refusal& c : {refusal{"too_many", {"--unicode", "U+0400-U+0500"}, 2, "at most 256"},
                             refusal{"past_the_codes", {"--unicode", "U+0400-U+04FF", "--first", "32"}, 2, "at most 224"},
                             refusal{"with_codepage", {"--unicode", "U+0400-U+04FF", "--codepage", "CP866"}, 2, "--codepage"},
                             refusal{"not_a_block", {"--unicode", "0400-04FF"}, 2, "U+FIRST-U+LAST"}}) {
        SCOPED_TRACE(c.name);
        const run r = convert(std::string("refusal-") + c.name, "cyr.psf", psf, c.args);
        EXPECT_EQ(r.result.status, c.status) << r.result.err;
        EXPECT_TRUE(has(r.result.err, c.says)) << r.result.err;
    }
    const run codes = convert("refusal-codes", "font.rom", rom, {"--unicode", "U+0400-U+04FF"});
    EXPECT_EQ(codes.result.status, 1);
    EXPECT_TRUE(has(codes.result.err, "give --range")) << codes.result.err;
}

TEST(KvxconvCodeRanges, TheGlyphBlockRefusalNamesTheOptions) {
    std::vector<uint8_t> b = {0x72, 0xB5, 0x4A, 0x86};
    for (uint32_t v : {0u, 32u, 0u, 1024u, 64u, 32u, 16u}) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    }
    b.resize(b.size() + 1024 * 64, 0x55);
    const run r = convert("block", "big.psf", b, {"--codepage", "none"});
    EXPECT_EQ(r.result.status, 1);
    EXPECT_TRUE(has(r.result.err, "give --glyphs N or --range FIRST-LAST to keep at most 511")) << r.result.err;
}

// A font of its own advances (option 4) whose codes between its glyphs
// have none: through yaff and back, each of those codes still advances 0.
TEST(KvxconvYaffAdvances, CodesWithoutAGlyphAdvanceZeroThereAndBack) {
    const std::string dir = kvx_temp_dir("ranges-yaff-advances");
    kvx_write_file(dir + "/font.bdf", bytes_of(bdf("", {glyph(65, "9669"), glyph(67, "8448", "DWIDTH 7 0\n")})));
    ASSERT_EQ(conv_run_kvxconv({dir + "/font.bdf", dir + "/font.kvx"}).status, 0);
    ASSERT_EQ(conv_run_kvxconv({dir + "/font.kvx", dir + "/font.yaff"}).status, 0);
    ASSERT_EQ(conv_run_kvxconv({dir + "/font.yaff", dir + "/back.kvx"}).status, 0);
    const conv_run_result before = conv_run_kvxconv({"--info", dir + "/font.kvx"});
    const conv_run_result after = conv_run_kvxconv({"--info", dir + "/back.kvx"});
    ASSERT_TRUE(has(before.out, "spacing: 4")) << before.out;
    EXPECT_EQ(after.out.substr(after.out.find("version:")), before.out.substr(before.out.find("version:")));
}

}  // namespace
