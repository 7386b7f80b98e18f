// The ROM 8x8 set: its rows and bit order.
#include <gtest/gtest.h>

#include "pc_rom_font.h"

namespace {

bool blank(int code) {
    for (int r = 0; r < 8; ++r) {
        if (pc_rom_font[code * 8 + r] != 0) return false;
    }
    return true;
}

TEST(RomFont, BlankWhereNothingIsDrawnAndInkEverywhereElse) {
    EXPECT_TRUE(blank(0));
    EXPECT_TRUE(blank(' '));
    for (int c = 1; c < 128; ++c) {
        if (c != 32) {
            EXPECT_FALSE(blank(c)) << "code " << c;
        }
    }
}

TEST(RomFont, PrintableGlyphsLeaveTheirLastColumnEmpty) {
    for (int c = 33; c < 127; ++c) {
        for (int r = 0; r < 8; ++r) EXPECT_EQ(pc_rom_font[c * 8 + r] & 0x01, 0) << "code " << c;
    }
}

TEST(RomFont, TheLeftmostPixelIsTheTopBit) {
    // 'L' has its stem on the left and its foot on the bottom ink row.
    const uint8_t* glyph_l = pc_rom_font + 'L' * 8;
    for (int r = 0; r < 6; ++r) EXPECT_TRUE(glyph_l[r] & 0x80) << "row " << r;
    EXPECT_EQ(glyph_l[0] & 0x0F, 0);
    // '7' is not its own mirror image, so a swapped bit order would show.
    const uint8_t* seven = pc_rom_font + '7' * 8;
    bool mirrored = true;
    for (int r = 0; r < 8; ++r) {
        uint8_t m = 0;
        for (int b = 0; b < 7; ++b) {
            if (seven[r] & (0x80 >> b)) m |= static_cast<uint8_t>(0x80 >> (6 - b));
        }
        mirrored = mirrored && m == seven[r];
    }
    EXPECT_FALSE(mirrored);
}

}  // namespace
