// Drawing with a font: Putch, get_width and Putstr against the whole frame,
// at both depths and both transparent settings, the glyph packing, and
// boxes that run over the edges of the frame.
#include <gtest/gtest.h>

#include <cstring>

#include "KVX_USE.h"
#include "font_fixture.h"
#include "frame_check.h"
#include "pc_memory.h"
#include "pc_video.h"

namespace {

// Ten 5x5 glyphs, none of them symmetric. Ink widths: 0 blank (5/2+1 = 3),
// 1: 4, 2: 3, 3: 5, 4: 1, 5: 2, 6: 5, 7: 4, 8: 5, 9: 3.
const std::vector<std::vector<std::string>> glyphs5 = {
    {".....", ".....", ".....", ".....", "....."},
    {"#....", "##...", "#.#..", "#..#.", "####."},
    {"..#..", ".#...", "#....", ".#...", "..#.."},
    {"#####", "#....", "###..", "#....", "#...."},
    {"#....", ".....", "#....", "#....", "....."},
    {".#...", "##...", ".#...", ".#...", "##..."},
    {"....#", "...#.", "..#..", ".#...", "#...."},
    {".##..", "#..#.", "...#.", "..#..", "###.."},
    {"#.#.#", ".#.#.", "#.#.#", ".#.#.", "#.#.#"},
    {"###..", "..#..", ".##..", "..#..", "###.."},
};
// The same shapes at 8 bits, clear pixel 7 ('.'), the ink in several values.
const std::vector<std::vector<std::string>> glyphs5_8 = {
    {".....", ".....", ".....", ".....", "....."},
    {"1....", "12...", "1.3..", "1..4.", "1234."},
    {"..A..", ".B...", "C....", ".B...", "..D.."},
    {"55555", "5....", "555..", "5....", "5...."},
    {"9....", ".....", "9....", "9....", "....."},
    {".1...", "11...", ".1...", ".1...", "11..."},
    {"....Z", "...Y.", "..X..", ".W...", "V...."},
    {".66..", "6..6.", "...6.", "..6..", "666.."},
    {"1.2.3", ".4.5.", "6.7.8", ".9.:.", ";.<.="},
    {"ooo..", "..o..", ".oo..", "..o..", "ooo.."},
};
// Not zero, so that code which takes 0 for the clear value gives a different picture.
constexpr uint8_t clear_8 = 7;

// Paints picture `glyph` at (x, y) by the frame's linear index, skipping
// what falls outside 0..63999: what Putch must do.
void paint(kvx_frame* f, const std::vector<std::string>& glyph, int bits, int64_t x, int64_t y, uint16_t color,
           bool transparent) {
    // A color word holds the ink in its low byte and the background in its high byte: 0x0C0E draws
    // 0x0E on 0x0C. Only 1-bit glyphs use it.
    const uint8_t fg = color & 0xFF, bg = color >> 8;
    for (size_t row = 0; row < glyph.size(); ++row) {
        for (size_t col = 0; col < glyph[row].size(); ++col) {
            // Nothing is clipped at the sides, only at the two ends of the frame. Column 2 of a
            // glyph at (318, 10) gives 10 * 320 + 318 + 2 = 3520, which is (0, 11); column 0 of
            // one at (-2, 10) gives 3198, which is (318, 9).
            const int64_t at = (y + int64_t(row)) * 320 + x + int64_t(col);
            // The index is signed, so a place above the frame comes out negative and is skipped
            // instead of turning into a huge offset.
            if (at < 0 || at >= 64000) continue;
            const char ch = glyph[row][col];
            if (bits == 1) {
                if (ch == '#') {
                    f->pixels[size_t(at)] = fg;
                } else if (!transparent) {
                    f->pixels[size_t(at)] = bg;
                }
            } else if (ch != '.' || !transparent) {
                // An opaque 8-bit glyph writes its '.' pixels too, as the clear value 7 and not as
                // the background half of `color`.
                f->pixels[size_t(at)] = kvx_picture_value(ch, clear_8);
            }
        }
    }
}

// A frame filled with a nonzero value makes written zeros visible, such as the background 0 of
// color 0x0009.
kvx_frame filled(uint8_t v) {
    kvx_frame f;
    f.fill(v);
    return f;
}

// Each test starts with the memory budget set again and an empty screen. The tests compare whole
// frames, so anything left over from an earlier drawing would fail them.
class Draw : public ::testing::Test {
protected:
    void SetUp() override {
        pc_memory_set_free(pc_memory_budget);
        kvx_set_screen(kvx_frame{});
    }
    // A font object holding `f`.
    static void hold(Lettra* font, kvx_test_font f) {
        KVX_Font r = f.record();
        font->Create(&r);
        // ASSERT_TRUE leaves only this function: after a bad load the test counts as failed, but
        // the caller carries on with the font as it is. Comparing the held font here tells a
        // loading error from a drawing error.
        ASSERT_TRUE(kvx_holds_font(*font, f));
    }
};

}  // namespace

// ---- Putch ------------------------------------------------------------------

TEST_F(Draw, PutchAtBothDepthsAndBothSettings) {
    struct putch_case {
        const char* name;
        int bits;
        int16_t transparent;
        int16_t x, y, code;
        uint16_t color;
    };
    // The blank glyph sets the two modes apart: opaque, it fills its 5x5 box with the background,
    // 0x20 for color 0x2021; transparent, it changes nothing. At 8 bits the opaque box is filled
    // with 7 instead. The case at (314, 194) ends at (318, 198), just inside the frame.
    const putch_case cases[] = {
        {"1bit_transparent", 1, 1, 100, 80, 1, 0x0C0E},
        {"1bit_opaque", 1, 0, 100, 80, 1, 0x0C0E},
        {"1bit_opaque_bg_zero", 1, 0, 3, 4, 7, 0x0009},
        {"1bit_any_nonzero_is_transparent", 1, -5, 17, 9, 6, 0x0C0E},
        {"1bit_checker_glyph_8", 1, 0, 0, 0, 8, 0xF00F},
        {"1bit_blank_opaque_paints_bg", 1, 0, 200, 190, 0, 0x2021},
        {"1bit_blank_transparent_paints_nothing", 1, 1, 200, 190, 0, 0x2021},
        {"8bit_transparent", 8, 1, 100, 80, 1, 0x0C0E},
        {"8bit_opaque", 8, 0, 100, 80, 2, 0x0C0E},
        {"8bit_opaque_blank_writes_clear", 8, 0, 10, 10, 0, 0},
        {"8bit_many_values", 8, 0, 314, 194, 8, 0},
        {"8bit_colour_word_ignored", 8, 1, 50, 60, 6, 0xFFFF},
    };
    for (const putch_case& c : cases) {
        SCOPED_TRACE(c.name);
        Lettra font(nullptr);
        hold(&font, kvx_pictured_font(5, 5, c.bits, c.bits == 1 ? glyphs5 : glyphs5_8, Mono_Script, clear_8));
        // Zero means opaque and any other value transparent, -5 as well as 1; the expected picture
        // follows the same rule through `!= 0`.
        font.Set_Clear(c.transparent);
        kvx_set_screen(filled(0x55));
        font.Putch(c.x, c.y, c.code, c.color);
        kvx_frame expected = filled(0x55);
        paint(&expected, (c.bits == 1 ? glyphs5 : glyphs5_8)[size_t(c.code)], c.bits, c.x, c.y, c.color, c.transparent != 0);
        EXPECT_TRUE(kvx_screen_is(std::string("putch_") + c.name, expected));
    }
}

// Every glyph of each font, drawn side by side: the glyph packing holds
// for each code (and each 1-bit glyph 1..9 starts mid-byte or on a byte).
TEST_F(Draw, EveryGlyphOfBothDepths) {
    for (int bits : {1, 8}) {
        SCOPED_TRACE(bits);
        const auto& pics = bits == 1 ? glyphs5 : glyphs5_8;
        Lettra font(nullptr);
        hold(&font, kvx_pictured_font(5, 5, bits, pics, Mono_Script, clear_8));
        font.Set_Clear(0);
        kvx_set_screen(kvx_frame{});
        kvx_frame expected;
        for (int16_t c = 0; c < 10; ++c) {
            // The glyphs are 5 wide and start 7 apart, each one row lower than the last, so their
            // opaque boxes never touch; code 9 starts at (64, 12). A glyph read from the wrong
            // place in the block therefore shows in its own box.
            font.Putch(int16_t(7 * c + 1), int16_t(3 + c), c, 0x030B);
            paint(&expected, pics[size_t(c)], bits, 7 * c + 1, 3 + c, 0x030B, false);
        }
        EXPECT_TRUE(kvx_screen_is("every_glyph_" + std::to_string(bits), expected));
    }
}

// The 5x5 examples of the packing: glyph 1 begins in byte 3 under mask 40h,
// glyph 8 in byte 25 under 80h. Each case sets one bit of the block and
// expects exactly one pixel of one glyph, whichever glyph is drawn.
TEST_F(Draw, FiveByFivePackingCases) {
    struct bit_case {
        const char* name;
        size_t byte;
        uint8_t mask;
        int glyph, col, row;
    };
    // The bit number is 25 * glyph + 5 * row + col, counted from the top bit of byte 0, with no
    // padding between rows or glyphs. Glyph 3, row 4, column 3 is 75 + 20 + 3 = 98, which is byte
    // 12 and the third bit from the top, 20h.
    const bit_case cases[] = {
        {"glyph1_first_pixel_byte3_mask40", 3, 0x40, 1, 0, 0},
        {"glyph0_last_pixel_byte3_mask80", 3, 0x80, 0, 4, 4},
        {"glyph8_first_pixel_byte25_mask80", 25, 0x80, 8, 0, 0},
        {"glyph7_last_pixel_byte24_mask01", 24, 0x01, 7, 4, 4},
        {"glyph2_row1_byte6_mask01", 6, 0x01, 2, 0, 1},
        {"glyph3_row4_col3_byte12_mask20", 12, 0x20, 3, 3, 4},
    };
    for (const bit_case& c : cases) {
        SCOPED_TRACE(c.name);
        kvx_test_font f = kvx_pictured_font(5, 5, 1, glyphs5);
        // The pictures serve only to size the block; their bits are wiped before the one bit is
        // set.
        std::fill(f.block.begin(), f.block.end(), 0);
        f.block[c.byte] = c.mask;
        Lettra font(nullptr);
        hold(&font, f);
        kvx_set_screen(kvx_frame{});
        // All ten glyphs are drawn, so a bit that is also read as part of a neighbouring glyph
        // gives a second pixel.
        for (int16_t g = 0; g < 10; ++g) font.Putch(int16_t(10 * g), 20, g, 4);
        kvx_frame expected;
        expected.at(10 * c.glyph + c.col, 20 + c.row) = 4;
        EXPECT_TRUE(kvx_screen_is(std::string("packing_") + c.name, expected));
        // The glyph that owns the bit is as wide as its inked column plus one; the nine others are
        // blank and give 5/2 + 1 = 3.
        for (int16_t g = 0; g < 10; ++g) EXPECT_EQ(font.get_width(g), g == c.glyph ? c.col + 1 : 3) << g;
    }
}

// Every bit position of the 5x5 block, one at a time.
TEST_F(Draw, EveryBitOfAFiveByFiveBlock) {
    // The 250 bits take 32 bytes; the last six bits of the block belong to no glyph and are not
    // tried.
    for (int p = 0; p < 10 * 25; ++p) {
        kvx_test_font f = kvx_pictured_font(5, 5, 1, glyphs5);
        std::fill(f.block.begin(), f.block.end(), 0);
        f.block[size_t(p / 8)] = static_cast<uint8_t>(0x80 >> (p % 8));
        Lettra font(nullptr);
        hold(&font, f);
        kvx_set_screen(kvx_frame{});
        for (int16_t g = 0; g < 10; ++g) font.Putch(int16_t(10 * g), 20, g, 4);
        kvx_frame expected;
        // This turns the packing round: bit 98 is glyph 3, column 98 % 5 = 3, row 23 / 5 = 4, so
        // the pixel is (33, 24). `p % 5` is enough for the column because 25 is a multiple of 5.
        expected.at(10 * (p / 25) + p % 5, 20 + (p % 25) / 5) = 4;
        // Fatal, so an error in the packing stops at the first bad bit instead of reporting up to
        // 250 of them.
        ASSERT_TRUE(kvx_screen_is("every_bit_" + std::to_string(p), expected));
    }
}

TEST_F(Draw, CodesWithoutAGlyphAndDepthsNotDrawnDrawNothing) {
    Lettra font(nullptr);
    hold(&font, kvx_pictured_font(5, 5, 1, glyphs5));
    // Opaque is the stricter setting here: even a blank box would leave its background on the 0x55
    // screen.
    font.Set_Clear(0);
    kvx_set_screen(filled(0x55));
    // 10 is the first code past the ten glyphs; the others go on to both limits of int16_t, so a
    // check of the upper end alone is not enough.
    for (int16_t c : {int16_t(10), int16_t(11), int16_t(255), int16_t(-1), int16_t(-32768), int16_t(32767)}) {
        font.Putch(50, 50, c, 0x0102);
    }
    for (int bits : {0, 2, 4, 255}) {
        kvx_test_font odd = kvx_pattern_font(5, 5, bits, 10, Mono_Script, 0);
        Lettra other(nullptr);
        // A font of such a depth still loads, as hold() checks; it is the drawing that passes over
        // it, in Putstr as well as in Putch.
        hold(&other, odd);
        other.Set_Clear(0);
        for (int16_t c = 0; c < 10; ++c) other.Putch(int16_t(6 * c), 0, c, 0x0102);
        other.Putstr(0, 100, "\x01\x02\x03", 0x0102);
    }
    EXPECT_TRUE(kvx_screen_is("nothing_drawn", filled(0x55)));
}

TEST_F(Draw, AnObjectWithoutAFontDrawsNothing) {
    Lettra font("no such font.kvx");
    font.Set_Clear(0);
    kvx_set_screen(filled(0x55));
    font.Putch(0, 0, 0, 0x0102);
    font.Putch(10, 10, 65, 0x0102);
    font.Putstr(0, 0, "Hello World!", 15);
    // The same result as for a blank glyph in a cell of width zero: 0/2 + 1 = 1.
    EXPECT_EQ(font.get_width('A'), 1);
    EXPECT_TRUE(kvx_screen_is("no_font", filled(0x55)));
}

TEST_F(Draw, RedirectedOutputLeavesTheScreenAlone) {
    Lettra font(nullptr);
    hold(&font, kvx_pictured_font(5, 5, 1, glyphs5));
    kvx_frame target;
    // From here on the font writes to `target`, which is laid out like the screen with 320 bytes
    // to a row.
    font.Redirect_Output(target.pixels.data());
    font.Putstr(2, 3, "\x03\x01", 6);
    EXPECT_TRUE(kvx_screen_is("redirect_screen", kvx_frame{}));
    kvx_frame expected;
    paint(&expected, glyphs5[3], 1, 2, 3, 6, true);
    // Glyph 3 is five wide both as a cell and in ink, so the next glyph starts at 2 + 5 = 7.
    paint(&expected, glyphs5[1], 1, 7, 3, 6, true);
    EXPECT_TRUE(kvx_frames_equal("redirect_target", expected, target));
}

// ---- Boxes over the edges -----------------------------------------------------

// Drawn into a frame with guard bytes on both sides: nothing outside the
// 64000 bytes may change, and inside, the box runs on linearly.
TEST_F(Draw, BoxesOverTheEdgesOfTheFrame) {
    struct edge_case {
        const char* name;
        int16_t x, y;
    };
    // At (318, 199) the first pixel is 63998, so two pixels of the top row fit and the rest is
    // dropped. At (-3, 0) three pixels of the top row fall before the frame, but the glyph's
    // second row starts at (317, 0). At (330, -1) the index is -320 + 330 = 10, so the glyph
    // appears whole from (10, 0).
    const edge_case cases[] = {
        {"right_edge_runs_on_to_next_row", 318, 10},
        {"left_of_screen_shows_one_row_up", -2, 10},
        {"partly_off_the_top", 40, -2},
        {"partly_off_the_bottom", 40, 197},
        {"before_the_first_byte", -3, 0},
        {"after_the_last_byte", 318, 199},
        {"last_pixel_is_63999", 315, 195},
        {"wholly_above", 40, -5},
        {"wholly_below", 40, 200},
        {"far_off", 32767, 32767},
        {"far_off_negative", -32768, -32768},
        {"wraps_to_top_left_from_above", 330, -1},
    };
    // Longer than the frame itself, so a write that misses by up to 218 rows still lands in memory
    // that the test owns and counts.
    constexpr size_t guard = 70000;
    for (int bits : {1, 8}) {
        const auto& pics = bits == 1 ? glyphs5 : glyphs5_8;
        for (int16_t transparent : {int16_t(0), int16_t(1)}) {
            for (const edge_case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " bits " + std::to_string(bits) + " transparent " +
                             std::to_string(transparent));
                std::vector<uint8_t> memory(guard + 64000 + guard, 0xEE);
                std::fill(memory.begin() + guard, memory.begin() + guard + 64000, 0x55);
                Lettra font(nullptr);
                hold(&font, kvx_pictured_font(5, 5, bits, pics, Mono_Script, clear_8));
                font.Set_Clear(transparent);
                font.Redirect_Output(memory.data() + guard);
                // Two glyphs go to the same place. Transparent, the second lets the first show
                // through its gaps; opaque, it replaces the whole box. The expected frame must be
                // painted in the same order.
                font.Putch(c.x, c.y, 8, 0x0102);
                font.Putch(c.x, c.y, 1, 0x0304);
                kvx_frame expected = filled(0x55);
                paint(&expected, pics[8], bits, c.x, c.y, 0x0102, transparent != 0);
                paint(&expected, pics[1], bits, c.x, c.y, 0x0304, transparent != 0);
                kvx_frame actual;
                std::memcpy(actual.pixels.data(), memory.data() + guard, 64000);
                EXPECT_TRUE(kvx_frames_equal(std::string("edge_") + c.name, expected, actual));
                // A full count means that not one guard byte was changed. std::count returns a
                // signed number, hence the cast.
                EXPECT_EQ(std::count(memory.begin(), memory.begin() + guard, 0xEE), long(guard));
                EXPECT_EQ(std::count(memory.end() - guard, memory.end(), 0xEE), long(guard));
            }
        }
    }
}

// The right-edge run-on spelled out pixel by pixel: glyph 3 of the 5x5 font
// ("#####" on top) at x = 318 puts its top row at (318, 0), (319, 0) and
// (0, 1) to (2, 1).
TEST_F(Draw, RightEdgeRunOnByHand) {
    Lettra font(nullptr);
    // Shape 3 is the only glyph of this font, so it is drawn as code 0.
    hold(&font, kvx_pictured_font(5, 5, 1, {glyphs5[3]}));
    font.Putch(318, 0, 0, 9);
    kvx_frame expected;
    // These places are written out instead of coming from paint(), so an error shared by paint()
    // and Putch would show here.
    for (auto [x, y] : {std::pair{318, 0}, {319, 0}, {0, 1}, {1, 1}, {2, 1},  // #####
                        {318, 1},                                           // #....
                        {318, 2}, {319, 2}, {0, 3},                         // ###..
                        {318, 3}, {318, 4}}) {                              // #.... #....
        expected.at(x, y) = 9;
    }
    EXPECT_TRUE(kvx_screen_is("right_edge_by_hand", expected));
}

// ---- get_width ------------------------------------------------------------------

TEST_F(Draw, GetWidthMeasuresTheInk) {
    struct width_case {
        const char* name;
        kvx_test_font font;
        int16_t code;
        int16_t width;
    };
    // The width runs from column 0 to the rightmost ink of any row, so "......#." over "##......"
    // gives 6 + 1 = 7. A blank glyph, a code without a glyph and a depth that isn't drawn all give
    // half the cell width, rounded down, plus one: 8 gives 5, 7 gives 4, 0 gives 1, and the 9-wide
    // font of depth 2 gives 5.
    const width_case cases[] = {
        {"blank_8_wide", kvx_pictured_font(1, 8, 1, {{"........"}}), 0, 5},
        {"blank_7_wide", kvx_pictured_font(1, 7, 1, {{"......."}}), 0, 4},
        {"blank_0_wide", kvx_pictured_font(3, 0, 1, {{"", "", ""}}), 0, 1},
        {"ink_in_column_0_only", kvx_pictured_font(2, 8, 1, {{"#.......", "#......."}}), 0, 1},
        {"ink_reaching_column_6", kvx_pictured_font(2, 8, 1, {{"......#.", "##......"}}), 0, 7},
        {"ink_in_last_column", kvx_pictured_font(2, 8, 1, {{"........", ".......#"}}), 0, 8},
        {"eight_bit_clear_is_no_ink", kvx_pictured_font(2, 6, 8, {{"......", "...1.."}}, 1, clear_8), 0, 4},
        {"eight_bit_zero_is_ink_when_clear_is_7", [] {
             kvx_test_font f = kvx_pictured_font(1, 6, 8, {{"......"}}, 1, clear_8);
             // Column 4 gets a zero among sevens. As ink it makes the width 5; taken for clear it
             // would give the blank result, 6/2 + 1 = 4.
             f.block[4] = 0;
             return f;
         }(), 0, 5},
        {"eight_bit_blank", kvx_pictured_font(2, 6, 8, {{"......", "......"}}, 1, clear_8), 0, 4},
        {"code_past_the_glyphs", kvx_pictured_font(1, 8, 1, {{"########"}}), 1, 5},
        {"negative_code", kvx_pictured_font(1, 8, 1, {{"########"}}), -1, 5},
        {"depth_2", kvx_pattern_font(3, 9, 2, 4, 1, 0), 1, 5},
        {"widest_255", [] {
             kvx_test_font f = kvx_pattern_font(1, 255, 1, 1, 1, 0);
             // With the pattern wiped, one bit in the last column decides the result, and 255 is
             // more than a signed byte can hold.
             std::fill(f.block.begin(), f.block.end(), 0);
             f.block[31] = 0x02;  // column 254 is bit 254: byte 31, mask 02h
             return f;
         }(), 0, 255},
    };
    for (const width_case& c : cases) {
        SCOPED_TRACE(c.name);
        Lettra font(nullptr);
        hold(&font, c.font);
        font.Set_Clear(0);  // transparent plays no part
        EXPECT_EQ(font.get_width(c.code), c.width);
        font.Set_Clear(1);
        EXPECT_EQ(font.get_width(c.code), c.width);
    }
    Lettra five(nullptr);
    hold(&five, kvx_pictured_font(5, 5, 1, glyphs5));
    // Glyphs 0 and 2 both give 3, the first by the rule for blanks and the second from ink in
    // column 2.
    const int16_t widths[10] = {3, 4, 3, 5, 1, 2, 5, 4, 5, 3};
    for (int16_t c = 0; c < 10; ++c) EXPECT_EQ(five.get_width(c), widths[c]) << c;
}

// ---- Putstr -----------------------------------------------------------------------

// "\x01\x02\x03" from (10, 50) under each option; the x of each glyph is
// spelled out. Ink widths 4, 3, 5; the table gives 0, 9 and 2.
TEST_F(Draw, PutstrSpacingOptions) {
    struct spacing_case {
        const char* name;
        uint8_t kern;
        int bits;
        int16_t transparent;
        std::vector<int> xs;
    };
    // Each x is the one before plus the advance of the glyph just drawn. For Normal_Space that
    // makes 10, 10 + 4 + 1 = 15 and 15 + 3 + 1 = 19; for the table it makes 10, 10 + 0 = 10 and 10
    // + 9 = 19. The advance of the third glyph never shows. A kern value above 4 advances by
    // nothing, so the glyphs land on top of each other.
    const spacing_case cases[] = {
        {"monospaced_width_plus_1", Monospaced, 1, 1, {10, 16, 22}},
        {"mono_script_width", Mono_Script, 1, 1, {10, 15, 20}},
        {"script_ink_width", Script, 1, 1, {10, 14, 17}},
        {"normal_space_ink_width_plus_1", Normal_Space, 1, 1, {10, 15, 19}},
        {"font_defined_table", Font_Defined_Space, 1, 1, {10, 10, 19}},
        {"above_4_draws_all_at_x", 5, 1, 1, {10, 10, 10}},
        {"255_draws_all_at_x", 255, 1, 0, {10, 10, 10}},
        {"monospaced_opaque", Monospaced, 1, 0, {10, 16, 22}},
        {"script_opaque_overlaps", Script, 1, 0, {10, 14, 17}},
        {"eight_bit_monospaced", Monospaced, 8, 1, {10, 16, 22}},
        {"eight_bit_normal_space_opaque", Normal_Space, 8, 0, {10, 15, 19}},
        {"eight_bit_table", Font_Defined_Space, 8, 1, {10, 10, 19}},
    };
    for (const spacing_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& pics = c.bits == 1 ? glyphs5 : glyphs5_8;
        kvx_test_font f = kvx_pictured_font(5, 5, c.bits, pics, c.kern, clear_8);
        // Entries for codes outside the string are 40, so reading one entry too early would push
        // the second glyph to x = 50.
        if (c.kern == Font_Defined_Space) f.table = {40, 0, 9, 2, 40, 40, 40, 40, 40, 40};
        Lettra font(nullptr);
        hold(&font, f);
        font.Set_Clear(c.transparent);
        kvx_set_screen(filled(0x55));
        font.Putstr(10, 50, "\x01\x02\x03", 0x0A0B);
        kvx_frame expected = filled(0x55);
        // Painted left to right, as Putstr draws. With opaque Script spacing the order matters:
        // the second box starts at 14, the last column of the first, and overwrites it.
        for (size_t i = 0; i < 3; ++i) paint(&expected, pics[i + 1], c.bits, c.xs[i], 50, 0x0A0B, c.transparent != 0);
        EXPECT_TRUE(kvx_screen_is(std::string("putstr_") + c.name, expected));
    }
}

TEST_F(Draw, PutstrOddStrings) {
    struct string_case {
        const char* name;
        uint8_t kern;
        const char* text;
        std::vector<std::pair<int, int>> glyphs;  // code, x
    };
    // Code 0x10 is past the 14 glyphs, so it draws nothing but still moves x by the blank advance:
    // 10 + 5 + 4 = 19 for Normal_Space, 10 + 4 + 3 = 17 for Script and 10 + 6 + 6 = 22 for
    // Monospaced. With the table it adds nothing, so glyph 1 follows glyph 3 at 10 + 2 = 12. \xFF
    // has no glyph either, whether it is read as 255 or as -1.
    const string_case cases[] = {
        {"empty_string", Normal_Space, "", {}},
        {"code_past_the_glyphs_advances_blank_option_3", Normal_Space, "\x01\x10\x02", {{1, 10}, {2, 19}}},
        {"code_past_the_glyphs_advances_blank_option_2", Script, "\x01\xFF\x02", {{1, 10}, {2, 17}}},
        {"code_past_the_glyphs_option_0", Monospaced, "\x01\x10\x02", {{1, 10}, {2, 22}}},
        {"code_past_the_table_advances_0", Font_Defined_Space, "\x03\x10\x01", {{3, 10}, {1, 12}}},
        {"line_breaks_are_glyph_codes", Mono_Script, "\x01\x0A\x0D", {{1, 10}}},
        {"blank_glyph_option_3", Normal_Space, "\x05\x01", {{5, 10}, {1, 14}}},
    };
    for (const string_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Codes 0-13: the ten shapes, then four more blanks (10 and 13 blank).
        std::vector<std::vector<std::string>> pics = glyphs5;
        for (int i = 0; i < 4; ++i) pics.push_back(glyphs5[0]);
        pics[5] = glyphs5[0];  // code 5 blank: option 3 advances 5/2 + 1 + 1 = 4
        kvx_test_font f = kvx_pictured_font(5, 5, 1, pics, c.kern);
        // One entry for each of the 14 glyphs, so code 0x10 lies past the end of the table as
        // well.
        if (c.kern == Font_Defined_Space) f.table = {0, 7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        Lettra font(nullptr);
        hold(&font, f);
        kvx_set_screen(kvx_frame{});
        font.Putstr(10, 50, c.text, 12);
        kvx_frame expected;
        for (auto [code, x] : c.glyphs) paint(&expected, pics[size_t(code)], 1, x, 50, 12, true);
        EXPECT_TRUE(kvx_screen_is(std::string("putstr_") + c.name, expected));
    }
}

// A blank glyph of an 8-wide font under option 2 advances 5.
TEST_F(Draw, PutstrBlankGlyphOfAnEightWideFont) {
    // A zero ends a C string, so code 0 can't appear in the text; the blank under test is code 1.
    const std::vector<std::vector<std::string>> pics = {
        {"........"}, {"........"}, {"#......#"}};
    Lettra font(nullptr);
    hold(&font, kvx_pictured_font(1, 8, 1, pics, Script));
    font.Putstr(0, 0, "\x02\x01\x02", 3);
    kvx_frame expected;
    expected.at(0, 0) = expected.at(7, 0) = 3;   // first glyph, advance 8
    expected.at(13, 0) = expected.at(20, 0) = 3;  // after the blank's 5
    EXPECT_TRUE(kvx_screen_is("putstr_blank_8_wide", expected));
}

// A long string runs past x = 319 and on down the frame, row after row;
// nothing outside the frame is written.
TEST_F(Draw, PutstrPastTheRightEdge) {
    std::vector<uint8_t> memory(64000 + 2 * 4096, 0xEE);
    Lettra font(nullptr);
    hold(&font, kvx_pictured_font(5, 5, 1, glyphs5, Monospaced));
    font.Redirect_Output(memory.data() + 4096);
    // The last glyph starts at 150 * 320 + 11994 = 59994, in row 187, and its lowest row ends at
    // 61278, so the text stops short of the frame's end.
    std::string text(2000, '\x08');  // 2000 glyphs 6 apart: x up to 11994
    font.Putstr(0, 150, text.c_str(), 1);
    kvx_frame expected;
    // Each time the text wraps it sits one row lower, while the glyphs are five rows high, so
    // later glyphs overlap earlier ones. The expected frame only adds ink, which relies on the
    // font drawing transparent without a call to Set_Clear.
    for (int i = 0; i < 2000; ++i) paint(&expected, glyphs5[8], 1, 6 * i, 150, 1, true);
    kvx_frame actual;
    // Untouched bytes still hold 0xEE and are read as 0, to match the empty frame that `expected`
    // starts from.
    for (size_t i = 0; i < 64000; ++i) actual.pixels[i] = memory[4096 + i] == 0xEE ? 0 : memory[4096 + i];
    EXPECT_TRUE(kvx_frames_equal("putstr_run_on", expected, actual));
    EXPECT_EQ(std::count(memory.begin(), memory.begin() + 4096, 0xEE), 4096);
    EXPECT_EQ(std::count(memory.end() - 4096, memory.end(), 0xEE), 4096);
}
