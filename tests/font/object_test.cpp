// The font object's other members: the built-in font against the ROM set
// at both depths, copying out and in with separate blocks, the palette sent
// to the registers, and what each does when the heap is short.
#include <gtest/gtest.h>

#include "KVX_USE.h"
#include "kvx_record.h"
#include "font_fixture.h"
#include "frame_check.h"
#include "graph_palette.h"
#include "pc_dac.h"
#include "pc_host.h"
#include "pc_memory.h"
#include "pc_rom_font.h"
#include "pc_video.h"

namespace {

// Puts a Lettra through loading, copying, drawing and palette output, and compares each result
// with one worked out here from the ROM bytes or a patterned source font. The heap budget, the
// screen and the DAC registers are shared by the whole program, so each test starts by resetting
// them and noting the heap's use before it builds an object. Refusal tests take a snapshot with
// kvx_state_of, make the call that must fail, and compare the snapshots afterwards. Leak tests let
// their objects go out of scope and then compare the block count with the one noted at the start.
class Object : public ::testing::Test {
protected:
    // The counts are a baseline, not zero: built_before_main lives through the whole run and keeps
    // its glyph block, so tests compare against these numbers.
    void SetUp() override {
        pc_memory_set_free(pc_memory_budget);
        kvx_set_screen(kvx_frame{});
        pc_dac_reset();
        blocks_at_start = pc_memory_blocks_in_use();
        bytes_at_start = pc_memory_bytes_in_use();
    }
    // Some tests end with the heap still short, and a failed ASSERT returns early, so the budget
    // is restored here and not left to the test body.
    void TearDown() override { pc_memory_set_free(pc_memory_budget); }
    uint32_t blocks_at_start = 0;
    uint32_t bytes_at_start = 0;
};

// Eight bytes a glyph, one a row, the leftmost pixel in the top bit: code 65, row 2, column 3
// reads byte 522 under mask 0x10. Callers keep code below 128, the 1024 bytes compared in this
// file.
bool rom_bit(int code, int row, int col) { return (pc_rom_font[code * 8 + row] & (0x80 >> col)) != 0; }

// Built before main, as the editor builds its two objects: whatever order
// the files' globals are set up in, it must hold the ROM set.
Lettra built_before_main(nullptr);

}  // namespace

// ---- The built-in font ----------------------------------------------------------

TEST_F(Object, BuiltInOneBitFontIsTheRomSet) {
    // A null path selects the built-in font. 8 is the depth that gives the 8-bit form; 4, 0, -1
    // and 9 must all come out as the 1-bit font, just as 1 does.
    for (int16_t bpp : {int16_t(1), int16_t(4), int16_t(0), int16_t(-1), int16_t(9)}) {
        SCOPED_TRACE(bpp);
        // A file that can't be opened leaves the object empty, so what it holds afterwards comes
        // from the Load below and not from the constructor.
        Lettra font("no such file");
        ASSERT_EQ(font.Load(nullptr, bpp, 0x0F01), 1);
        const kvx_font_state s = kvx_state_of(font);
        EXPECT_EQ(s.h.version, 1);
        EXPECT_EQ(s.h.height, 8);
        EXPECT_EQ(s.h.width, 8);
        EXPECT_EQ(s.h.bits_per_pixel, 1);
        EXPECT_EQ(s.h.character_num, 256);
        EXPECT_EQ(s.h.clear_pixel, 0);
        EXPECT_EQ(s.kern, Mono_Script);
        EXPECT_EQ(s.kern_string, nullptr);
        EXPECT_EQ(s.color_num, 0);
        EXPECT_EQ(s.color_offset, 0);
        EXPECT_EQ(s.color, nullptr);
        // 256 glyphs of 8 bytes are 2048, and the block has one byte more.
        ASSERT_EQ(s.block.size(), 2049u);
        EXPECT_EQ(std::vector<uint8_t>(s.block.begin(), s.block.begin() + 1024),
                  std::vector<uint8_t>(pc_rom_font, pc_rom_font + 1024));
        // 1024 bytes for the blank codes 128 to 255, plus the extra last byte.
        EXPECT_EQ(std::vector<uint8_t>(s.block.begin() + 1024, s.block.end()), std::vector<uint8_t>(1025, 0));
        // Exactly one block's worth: no table or palette was allocated, and the object of the
        // previous pass has given its block back.
        EXPECT_EQ(pc_memory_bytes_in_use(), bytes_at_start + 2049u);
    }
}

TEST_F(Object, AnObjectBuiltBeforeMainHoldsTheRomSet) {
    // ASSERT and not EXPECT, because the next check reads through this pointer.
    ASSERT_NE(built_before_main.font.character, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(built_before_main.font.character, built_before_main.font.character + 1024),
              std::vector<uint8_t>(pc_rom_font, pc_rom_font + 1024));
    EXPECT_EQ(built_before_main.video_buffer, pc_vga_memory);
}

// In the colour 0x0F01 the low byte, 1, is the ink and the high byte, 15, is the ground.
TEST_F(Object, BuiltInEightBitFontColoursTheRomSet) {
    Lettra font(nullptr);
    ASSERT_EQ(font.Load(nullptr, 8, 0x0F01), 1);
    const kvx_font_state s = kvx_state_of(font);
    EXPECT_EQ(s.h.bits_per_pixel, 8);
    EXPECT_EQ(s.h.clear_pixel, 0);
    EXPECT_EQ(s.kern, Mono_Script);
    // 256 glyphs of 64 one-byte pixels are 16384, plus the one extra byte.
    ASSERT_EQ(s.block.size(), 16385u);
    for (int g = 0; g < 128; ++g) {
        for (int r = 0; r < 8; ++r) {
            for (int x = 0; x < 8; ++x) {
                ASSERT_EQ(s.block[size_t(g * 64 + r * 8 + x)], rom_bit(g, r, x) ? 1 : 15) << g << " " << r << " " << x;
            }
        }
    }
    // Codes 128 to 255 are filled with 0, not with the ground colour 15, so under transparency
    // they vanish even when the ground is drawn.
    EXPECT_EQ(std::vector<uint8_t>(s.block.begin() + 8192, s.block.end()), std::vector<uint8_t>(8193, 0));
}

// All 256 codes drawn in a 32 x 8 grid at both depths: codes 0-127 are the
// ROM glyphs, 128-255 blank (1 bit: background; 8 bits: pixel 0).
TEST_F(Object, BuiltInFontDrawsTheRomSetAtBothDepths) {
    // build_color matters at 8 bits, where Load stores it in the pixels; draw_color matters at 1
    // bit, where Putch applies it. Each case gives the colour that must be ignored a value that
    // differs from the result expected.
    struct builtin_case {
        const char* name;
        int16_t bpp;
        uint16_t build_color, draw_color;
        int16_t transparent;
    };
    const builtin_case cases[] = {
        {"one_bit_opaque", 1, 0, 0x040E, 0},
        {"one_bit_transparent", 1, 0, 0x040E, 1},
        {"eight_bit_opaque", 8, 0x0203, 0xFFFF, 0},
        {"eight_bit_transparent_drops_zero", 8, 0x0203, 0, 1},
        {"eight_bit_background_zero_is_clear", 8, 0x0009, 0, 1},
    };
    for (const builtin_case& c : cases) {
        SCOPED_TRACE(c.name);
        Lettra font(nullptr);
        ASSERT_EQ(font.Load(nullptr, c.bpp, c.build_color), 1);
        font.Set_Clear(c.transparent);
        kvx_frame before;
        // A value no case draws, so a pixel left alone can be told from one written as 0.
        before.fill(0x55);
        kvx_set_screen(before);
        for (int code = 0; code < 256; ++code) {
            // Cells are 9 by 10 pixels for an 8 by 8 glyph, so a write outside a glyph lands in a
            // gap and shows. Code 255 lands at (283, 78), still wholly inside the frame.
            font.Putch(int16_t(4 + (code % 32) * 9), int16_t(8 + (code / 32) * 10), int16_t(code), c.draw_color);
        }
        kvx_frame expected = before;
        for (int code = 0; code < 256; ++code) {
            for (int r = 0; r < 8; ++r) {
                for (int x = 0; x < 8; ++x) {
                    const bool ink = code < 128 && rom_bit(code, r, x);
                    int v;
                    if (c.bpp == 8) {
                        // With build_color 0x0203, ink is 3 and ground is 2, neither of them the
                        // clear pixel 0, so transparency drops just the blank codes. With 0x0009
                        // the ground is 0 and drops out too.
                        v = code >= 128 ? 0 : ink ? (c.build_color & 0xFF) : (c.build_color >> 8);
                        if (c.transparent && v == 0) continue;
                    } else {
                        if (!ink && c.transparent) continue;
                        v = ink ? (c.draw_color & 0xFF) : (c.draw_color >> 8);
                    }
                    expected.at(4 + (code % 32) * 9 + x, 8 + (code / 32) * 10 + r) = uint8_t(v);
                }
            }
        }
        EXPECT_TRUE(kvx_screen_is(std::string("builtin_") + c.name, expected));
    }
}

TEST_F(Object, BuiltInFontWithAShortHeapKeepsTheFontHeld) {
    kvx_test_font f = kvx_pattern_font(3, 3, 1, 4, Font_Defined_Space, 2);
    Lettra font(nullptr);
    KVX_Font r = f.record();
    font.Create(&r);
    const kvx_font_state before = kvx_state_of(font);
    // One byte short of the 2049 the 1-bit font needs; 16384 below is one short of the 8-bit
    // font's 16385. The held font must survive, so Load can't release it before the new block is
    // obtained.
    pc_memory_set_free(2048);
    EXPECT_EQ(font.Load(nullptr, 1, 15), 0);
    EXPECT_TRUE(kvx_same_state(before, kvx_state_of(font)));
    pc_memory_set_free(16384);
    EXPECT_EQ(font.Load(nullptr, 8, 15), 0);
    EXPECT_TRUE(kvx_same_state(before, kvx_state_of(font)));
    // A global object built while the heap is short is simply empty.
    pc_memory_set_free(100);
    Lettra empty(nullptr);
    EXPECT_EQ(empty.font.character, nullptr);
    empty.Putstr(0, 0, "A", 15);
    EXPECT_TRUE(kvx_screen_is("builtin_short_heap", kvx_frame{}));
}

// ---- Retrieve and Create ------------------------------------------------------------

TEST_F(Object, RetrieveThenCreateRebuildsTheFontByteForByte) {
    struct copy_case {
        const char* name;
        kvx_test_font font;
    };
    // The last case has a depth and a kern option that get no special handling: Create and
    // Retrieve must carry them through unchanged, not refuse them.
    const copy_case cases[] = {
        {"builtin_shape", kvx_pattern_font(8, 8, 1, 256, Mono_Script, 0)},
        {"eight_bit_kern4_with_palette", kvx_pattern_font(5, 4, 8, 30, Font_Defined_Space, 16)},
        {"kern4_without_glyphs", kvx_pattern_font(6, 6, 1, 0, Font_Defined_Space, 0)},
        {"depth_2_kern_9", kvx_pattern_font(3, 3, 2, 5, 9, 1)},
    };
    for (const copy_case& c : cases) {
        SCOPED_TRACE(c.name);
        kvx_test_font source = c.font;
        Lettra a(nullptr);
        KVX_Font r = source.record();
        a.Create(&r);
        ASSERT_TRUE(kvx_holds_font(a, source));
        // Create copied: the object's blocks are its own.
        EXPECT_NE(a.font.character, r.character);

        // Zeroed first because Retrieve leaves kern_string alone unless the option is 4; the null
        // check below depends on it.
        KVX_Font out{};
        a.Retrieve(&out);
        EXPECT_NE(out.character, a.font.character);
        // Without a table both pointers may be null, and the inequality would then fail for no
        // reason.
        if (source.kern == 4 && !source.table.empty()) {
            EXPECT_NE(out.k.kern_string, a.font.k.kern_string);
        }
        if (!source.palette.empty()) {
            EXPECT_NE(out.palette.color, a.font.palette.color);
        }
        if (source.kern != 4) {
            EXPECT_EQ(out.k.kern_string, nullptr);
        }

        Lettra b(nullptr);
        b.Create(&out);
        EXPECT_TRUE(kvx_holds_font(b, source));
        // Each frees its own: the record's blocks going leaves both objects whole.
        const kvx_font_state a_state = kvx_state_of(a);
        // If b had kept the record's pointers instead of copying, its blocks would go here and the
        // checks below would fail.
        kvx_record_free(&out);
        EXPECT_TRUE(kvx_holds_font(a, source));
        EXPECT_TRUE(kvx_holds_font(b, source));
        EXPECT_TRUE(kvx_same_state(a_state, kvx_state_of(a)));
    }
    // Both objects and the record are gone by now, so any block still counted was leaked by one of
    // the passes.
    EXPECT_EQ(pc_memory_blocks_in_use(), blocks_at_start);
}

TEST_F(Object, RetrieveWritesKernStringOnlyWithOption4) {
    Lettra font(nullptr);
    KVX_Font out{};
    uint8_t marker = 0;
    out.k.kern_string = &marker;  // not the object's to touch under option 1
    font.Retrieve(&out);
    EXPECT_EQ(out.k.kern_string, &marker);
    EXPECT_EQ(out.h.character_num, 256);
    EXPECT_EQ(out.palette.color, nullptr);
    // The caller owns what Retrieve allocated. That is the glyph block alone: the table pointer is
    // still the local marker and the palette is null.
    farfree(out.character);
}

TEST_F(Object, CreateOfItsOwnRecordIsACopy) {
    kvx_test_font f = kvx_pattern_font(4, 4, 8, 6, Font_Defined_Space, 3);
    Lettra font(nullptr);
    KVX_Font r = f.record();
    font.Create(&r);
    // The source pointers are the object's own blocks, so the copy has to be finished before the
    // old blocks are released.
    font.Create(&font.font);
    EXPECT_TRUE(kvx_holds_font(font, f));
    // Table, glyphs and palette of the new copy; the three old blocks must be gone.
    EXPECT_EQ(pc_memory_blocks_in_use(), blocks_at_start + 3);
}

TEST_F(Object, CreateRefusesRecordsOutsideTheFormat) {
    struct refused_case {
        const char* name;
        kvx_test_font font;
        bool drop_block, drop_table, drop_palette;
    };
    // The header is altered after the font is made, so the blocks are real and the count alone is
    // wrong.
    kvx_test_font negative = kvx_pattern_font(2, 2, 1, 3, 1, 0);
    negative.h.character_num = -3;
    // The header now claims 255 * 255 * 100 = 6502500 bytes over a block made for 100 one-pixel
    // glyphs, so Create has to refuse by the header before it copies anything.
    kvx_test_font huge = kvx_pattern_font(1, 1, 8, 100, 1, 0);
    huge.h.height = 255;
    huge.h.width = 255;
    const refused_case cases[] = {
        {"negative_count", negative, false, false, false},
        {"block_over_32767", huge, false, false, false},
        {"no_glyph_block", kvx_pattern_font(2, 2, 1, 3, 1, 0), true, false, false},
        {"kern4_without_table", kvx_pattern_font(2, 2, 1, 3, 4, 0), false, true, false},
        {"colours_without_palette", kvx_pattern_font(2, 2, 1, 3, 1, 4), false, false, true},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        kvx_test_font f = c.font;
        KVX_Font r = f.record();
        if (c.drop_block) r.character = nullptr;
        if (c.drop_table) r.k.kern_string = nullptr;
        if (c.drop_palette) r.palette.color = nullptr;
        Lettra font(nullptr);
        const kvx_font_state before = kvx_state_of(font);
        font.Create(&r);
        EXPECT_TRUE(kvx_same_state(before, kvx_state_of(font)));
    }
    Lettra font(nullptr);
    const kvx_font_state before = kvx_state_of(font);
    // A null record is ignored by both calls.
    font.Create(nullptr);
    font.Retrieve(nullptr);
    EXPECT_TRUE(kvx_same_state(before, kvx_state_of(font)));
}

// Create and Retrieve with a short heap: for each of the three blocks in
// turn, nothing changes (the object or the record), and nothing leaks.
TEST_F(Object, CreateAndRetrieveWithAShortHeapChangeNothing) {
    kvx_test_font f = kvx_pattern_font(3, 5, 1, 6, Font_Defined_Space, 3);  // blocks of 6, 12, 9
    // The needs add up to 6, 18 and 27 bytes. With 0 or 5 free the first block fails, with 17 the
    // second and with 26 the third, so the later cases must also give back the blocks already
    // obtained.
    for (uint32_t free_bytes : {0u, 5u, 17u, 26u}) {
        SCOPED_TRACE(free_bytes);
        Lettra font(nullptr);
        const kvx_font_state before = kvx_state_of(font);
        const uint32_t blocks = pc_memory_blocks_in_use();
        KVX_Font r = f.record();
        // Shortened after the object is built, since its constructor needs 2049 bytes for the
        // built-in font.
        pc_memory_set_free(free_bytes);
        font.Create(&r);
        EXPECT_TRUE(kvx_same_state(before, kvx_state_of(font)));
        EXPECT_EQ(pc_memory_blocks_in_use(), blocks);

        pc_memory_set_free(pc_memory_budget);
        font.Create(&r);
        ASSERT_TRUE(kvx_holds_font(font, f));
        KVX_Font out{};
        // A marker unlike the font's own height: it shows whether Retrieve wrote the header before
        // it had all its blocks.
        out.h.height = 99;
        pc_memory_set_free(free_bytes);
        font.Retrieve(&out);
        EXPECT_EQ(out.h.height, 99);
        EXPECT_EQ(out.character, nullptr);
        EXPECT_EQ(out.k.kern_string, nullptr);
        EXPECT_EQ(out.palette.color, nullptr);
        // The next pass builds a new object, which needs room for the built-in font again.
        pc_memory_set_free(pc_memory_budget);
    }
    EXPECT_EQ(pc_memory_blocks_in_use(), blocks_at_start);
}

TEST_F(Object, RetrieveFromAnEmptyObjectWritesNothing) {
    Lettra font("no such file");
    KVX_Font out{};
    out.h.width = 42;
    font.Retrieve(&out);
    EXPECT_EQ(out.h.width, 42);
    EXPECT_EQ(out.character, nullptr);
}

// ---- Load_Palette -------------------------------------------------------------------

TEST_F(Object, LoadPaletteWritesItsRangeOfRegisters) {
    struct palette_case {
        const char* name;
        int colors;
        uint8_t offset;
    };
    // In the case of 255 colours from 200, entries 0 to 55 fill registers 200 to 255 and entries
    // 56 to 254 fill 0 to 198, so register 199 alone keeps its default.
    const palette_case cases[] = {
        {"sixteen_from_32", 16, 32},
        {"ten_from_250_wraps_to_0", 10, 250},
        {"one_at_255", 1, 255},
        {"255_from_1", 255, 1},
        {"255_from_200_wraps", 255, 200},
        {"none", 0, 77},
    };
    for (const palette_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registers written by the previous case would otherwise fail the comparison with the
        // defaults.
        pc_dac_reset();
        kvx_test_font f = kvx_pattern_font(1, 1, 1, 1, 1, c.colors);
        f.color_offset = c.offset;
        Lettra font(nullptr);
        KVX_Font r = f.record();
        font.Create(&r);
        font.Load_Palette();
        for (int reg = 0; reg < 256; ++reg) {
            // The palette entry that falls on this register, wrapping at 256. With offset 250,
            // register 3 gives (3 - 250 + 256) % 256 = 9, the last of ten entries; register 4
            // gives 10, past the end, and must keep its default.
            const int entry = (reg - c.offset + 256) % 256;
            const pc_dac_entry got = pc_dac_register(reg);
            const pc_dac_entry want = entry < c.colors
                                          ? pc_dac_entry{f.palette[size_t(entry)].red, f.palette[size_t(entry)].green,
                                                         f.palette[size_t(entry)].blue}
                                          : pc_dac_default(reg);
            ASSERT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue)
                << "register " << reg;
        }
    }
}

TEST_F(Object, LoadPaletteOfTheDocumentedExample) {
    // color_offset 250, color_num 10: entries 6 to 9 reach registers 0 to 3.
    kvx_test_font f = kvx_pattern_font(1, 1, 1, 1, 1, 10);
    f.color_offset = 250;
    // The channels are 10 apart and rise by one an entry, so swapped channels or a shifted entry
    // give a wrong number.
    for (size_t i = 0; i < 10; ++i) f.palette[i] = {uint8_t(i), uint8_t(10 + i), uint8_t(20 + i)};
    Lettra font(nullptr);
    KVX_Font r = f.record();
    font.Create(&r);
    font.Load_Palette();
    for (int reg = 0; reg < 4; ++reg) {
        EXPECT_EQ(pc_dac_register(reg).red, 6 + reg);
        EXPECT_EQ(pc_dac_register(reg).green, 16 + reg);
        EXPECT_EQ(pc_dac_register(reg).blue, 26 + reg);
    }
    // The ends of the part before the wrap: entry 0 at register 250 and entry 5, blue 20 + 5, at
    // 255. Register 4, checked next, is the first one past the wrapped part.
    EXPECT_EQ(pc_dac_register(250).red, 0);
    EXPECT_EQ(pc_dac_register(255).blue, 25);
    EXPECT_EQ(pc_dac_register(4).red, pc_dac_default(4).red);
}
