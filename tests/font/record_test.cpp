// The font record's helpers: the size of each block, whether a record is
// inside the format and whole, equality, freeing, and single pixels at the
// packing positions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kvx_record.h"
#include "pc_memory.h"

namespace {

// Height comes before width here. The arguments are narrowed to the field types, so height, width
// and bits must lie in 0-255 and count must fit int16_t. A count of -1 survives its cast, which
// lets a test ask for a header outside the format.
KVX_Font_Header header(int height, int width, int bits, int count) {
    return {1, static_cast<uint8_t>(height), static_cast<uint8_t>(width), static_cast<uint8_t>(bits),
            static_cast<int16_t>(count), 0};
}

struct size_case {
    const char* name;
    KVX_Font_Header h;
    int64_t block;
    bool storable;
};

// The expected block is height * width * bits * count / 8, rounded down, plus one byte: 5 * 5 * 1
// * 96 is 2400 bits, so 300 + 1 = 301. A block may be stored up to 32767 bytes, so 127 glyphs of
// 16x16 at 8 bits pass with 32513 and 128 fail with 32769. A count of -1 gives -8 + 1 = -7.
const size_case size_cases[] = {
    {"built_in_1bit", header(8, 8, 1, 256), 2049, true},
    {"built_in_8bit", header(8, 8, 8, 256), 16385, true},
    {"rows_inside_bytes_5x5", header(5, 5, 1, 96), 301, true},
    {"no_glyphs", header(16, 16, 8, 0), 1, true},
    {"zero_width", header(16, 0, 1, 200), 1, true},
    {"largest_8bit_16x16", header(16, 16, 8, 127), 32513, true},
    {"one_glyph_too_many", header(16, 16, 8, 128), 32769, false},
    {"exactly_the_limit", header(1, 1, 8, 32766), 32767, true},
    {"negative_count", header(8, 8, 1, -1), -7, false},
    // 255 * 255 * 255 * 32767 bits does not fit 32 bits.
    {"past_32_bits", header(255, 255, 255, 32767), int64_t{255} * 255 * 255 * 32767 / 8 + 1, false},
};

TEST(Record, GlyphBlockFollowsTheSizeRule) {
    for (const size_case& t : size_cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(kvx_glyph_block_bytes(t.h), t.block);
        EXPECT_EQ(kvx_header_storable(t.h), t.storable);
    }
}

TEST(Record, TableAndPaletteSizes) {
    KVX_Font f{};
    f.h = header(8, 8, 1, 96);
    // Of the kinds 0 to 5 only Font_Defined_Space asks for a table, one byte for each of the 96
    // glyphs.
    for (uint8_t kern = 0; kern <= 5; ++kern) {
        f.k.kern = kern;
        EXPECT_EQ(kvx_kern_block_bytes(f), kern == Font_Defined_Space ? 96 : 0) << int(kern);
    }
    f.h.character_num = -5;  // outside the format: no table to size
    EXPECT_EQ(kvx_kern_block_bytes(f), 0);
    for (int n : {0, 1, 255}) {
        f.palette.color_num = static_cast<uint8_t>(n);
        EXPECT_EQ(kvx_palette_block_bytes(f.palette), 3 * n);
    }
}

// A record whose blocks are vectors owned by the test.
struct held_font {
    std::vector<uint8_t> table, block;
    std::vector<RGB_color_typ> colors;
    KVX_Font f{};
    // The header and the kern kind go into f first because the size helpers read them from there.
    // The count must not be negative: a block size such as -7 would turn into a huge size_t in
    // assign.
    held_font(KVX_Font_Header h, uint8_t kern, uint8_t color_num) {
        f.h = h;
        f.k.kern = kern;
        f.palette.color_num = color_num;
        f.palette.color_offset = 16;
        table.assign(size_t(kvx_kern_block_bytes(f)), 3);
        block.assign(size_t(kvx_glyph_block_bytes(h)), 0);
        // 37 is odd, so any 256 bytes in a row differ from each other (11, 48, 85 and so on) and a
        // comparison at the wrong offset does not match by chance.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 37 + 11);
        colors.assign(color_num, RGB_color_typ{1, 2, 3});
        // The pointers are taken once the vectors have their final size, since assign may move the
        // storage. The vectors keep ownership: a copied held_font would still point at the first
        // one's blocks, and this record must not go to kvx_record_free.
        f.k.kern_string = table.empty() ? nullptr : table.data();
        f.character = block.data();
        f.palette.color = colors.empty() ? nullptr : colors.data();
    }
};

TEST(Record, WholeWhenEveryBlockTheHeaderAsksForIsThere) {
    struct whole_case {
        const char* name;
        uint8_t kern, color_num;
        void (*spoil)(KVX_Font*);
        bool whole;
    };
    const whole_case cases[] = {
        {"plain", Mono_Script, 0, [](KVX_Font*) {}, true},
        {"table_and_palette", Font_Defined_Space, 4, [](KVX_Font*) {}, true},
        {"no_glyph_block", Mono_Script, 0, [](KVX_Font* f) { f->character = nullptr; }, false},
        {"table_missing", Font_Defined_Space, 0, [](KVX_Font* f) { f->k.kern_string = nullptr; }, false},
        {"palette_missing", Mono_Script, 2, [](KVX_Font* f) { f->palette.color = nullptr; }, false},
        {"outside_the_format", Mono_Script, 0, [](KVX_Font* f) { f->h.character_num = -1; }, false},
    };
    for (const whole_case& t : cases) {
        SCOPED_TRACE(t.name);
        held_font held(header(8, 8, 1, 10), t.kern, t.color_num);
        // The record is spoiled only after it is built. With a count of -1 the constructor could
        // not size its vectors, and here the blocks are present, so the header alone makes the
        // record fail.
        t.spoil(&held.f);
        EXPECT_EQ(kvx_record_whole(held.f), t.whole);
    }
}

TEST(Record, EqualComparesFieldsAndEveryBlock) {
    struct equal_case {
        const char* name;
        void (*change)(held_font*);
        bool equal;
    };
    const equal_case cases[] = {
        {"same", [](held_font*) {}, true},
        {"version", [](held_font* b) { b->f.h.version = 2; }, false},
        {"clear_pixel", [](held_font* b) { b->f.h.clear_pixel = 9; }, false},
        {"kern", [](held_font* b) { b->f.k.kern = Script; b->f.k.kern_string = nullptr; }, false},
        {"color_offset", [](held_font* b) { b->f.palette.color_offset = 17; }, false},
        {"last_glyph_byte", [](held_font* b) { b->block.back() ^= 1; }, false},
        {"an_advance", [](held_font* b) { b->table[5] = 0; }, false},
        {"a_palette_entry", [](held_font* b) { b->colors[1].blue = 9; }, false},
        {"glyph_block_missing", [](held_font* b) { b->f.character = nullptr; }, false},
    };
    for (const equal_case& t : cases) {
        SCOPED_TRACE(t.name);
        // Both records come from the same arguments, so the change is their only difference. The
        // glyph block is 300 bits in 38 bytes, which leaves the low four bits of the last byte
        // unused; last_glyph_byte flips one of those, so equality covers whole bytes and not just
        // pixels.
        held_font a(header(5, 5, 1, 12), Font_Defined_Space, 3);
        held_font b(header(5, 5, 1, 12), Font_Defined_Space, 3);
        t.change(&b);
        EXPECT_EQ(kvx_record_equal(a.f, b.f), t.equal);
        // The swapped call matters for a block that is null on one side only: either argument may
        // be the one without it.
        EXPECT_EQ(kvx_record_equal(b.f, a.f), t.equal);
    }
    // The size rule gives a zeroed header one byte, yet both glyph pointers are null. Null on both
    // sides counts as equal.
    KVX_Font empty_a{}, empty_b{};
    EXPECT_TRUE(kvx_record_equal(empty_a, empty_b));
}

TEST(Record, FreeReleasesTheThreeBlocksAndNullsThem) {
    pc_memory_set_free(pc_memory_budget);
    // The count is compared with its starting value, so blocks held from elsewhere in the process
    // do not matter.
    const uint32_t blocks_at_start = pc_memory_blocks_in_use();
    KVX_Font f{};
    f.h = header(8, 8, 1, 4);
    f.k.kern = Font_Defined_Space;
    f.k.kern_string = static_cast<uint8_t*>(farmalloc(4));
    // 8 * 8 * 4 / 8 + 1 = 33, the size the header asks for.
    f.character = static_cast<uint8_t*>(farmalloc(33));
    f.palette.color_num = 1;
    f.palette.color = static_cast<RGB_color_typ*>(farmalloc(3));
    ASSERT_EQ(pc_memory_blocks_in_use(), blocks_at_start + 3);
    kvx_record_free(&f);
    EXPECT_EQ(pc_memory_blocks_in_use(), blocks_at_start);
    EXPECT_EQ(f.k.kern_string, nullptr);
    EXPECT_EQ(f.character, nullptr);
    EXPECT_EQ(f.palette.color, nullptr);
    EXPECT_EQ(f.h.character_num, 4);  // the fields stay
    kvx_record_free(&f);              // again: nothing left to free
    kvx_record_free(nullptr);
}

// Pixels at the packing positions: in a 5x5 1-bit font glyph 1 begins in
// byte 3 under 40h and glyph 8 in byte 25 under 80h.
TEST(Record, PixelsLieAtTheirPackingPositions) {
    struct pixel_case {
        const char* name;
        int bits, code, col, row;
        size_t byte;
        uint8_t mask;  // 0: the whole byte (8 bits)
    };
    // A pixel's index is code * 25 + row * 5 + col, with no padding between rows or glyphs. At 1
    // bit it counts bits from the high end of each byte: glyph 7's last pixel is 7 * 25 + 24 =
    // 199, so byte 24 under 01h. At 8 bits it is the byte itself: 2 * 25 + 2 * 5 + 3 = 63.
    const pixel_case cases[] = {
        {"glyph_1_of_5x5", 1, 1, 0, 0, 3, 0x40},
        {"glyph_8_of_5x5", 1, 8, 0, 0, 25, 0x80},
        {"last_pixel_of_glyph_7", 1, 7, 4, 4, 24, 0x01},
        {"row_across_a_byte", 1, 0, 2, 1, 0, 0x01},
        {"8bit_row_2_col_3", 8, 2, 3, 2, 63, 0},
    };
    for (const pixel_case& t : cases) {
        SCOPED_TRACE(t.name);
        held_font held(header(5, 5, t.bits, 10), Mono_Script, 0);
        // The fill pattern is cleared so that comparing the whole block shows a write to any other
        // byte.
        std::fill(held.block.begin(), held.block.end(), 0);
        kvx_pixel_set(&held.f, t.code, t.col, t.row, 200);
        std::vector<uint8_t> expected(held.block.size(), 0);
        expected[t.byte] = t.mask != 0 ? t.mask : 200;
        EXPECT_EQ(held.block, expected);
        // A 1-bit font keeps only ink or no ink, so the 200 written above reads back as 1.
        EXPECT_EQ(kvx_pixel_get(held.f, t.code, t.col, t.row), t.mask != 0 ? 1 : 200);
        kvx_pixel_set(&held.f, t.code, t.col, t.row, 0);
        EXPECT_EQ(held.block, std::vector<uint8_t>(held.block.size(), 0));
    }
}

TEST(Record, NoPixelOutsideTheFont) {
    held_font held(header(5, 5, 1, 10), Mono_Script, 0);
    // With each bit set, a missing range check would show: column 5 of row 0 would land on column
    // 0 of row 1, read as 1 and be cleared by the set.
    std::fill(held.block.begin(), held.block.end(), 0xFF);
    const std::vector<uint8_t> before = held.block;
    struct place {
        int code, col, row;
    };
    for (place p : {place{-1, 0, 0}, place{10, 0, 0}, place{0, 5, 0}, place{0, 0, 5}, place{0, -1, 0},
                    place{0, 0, -1}}) {
        EXPECT_EQ(kvx_pixel_get(held.f, p.code, p.col, p.row), 0);
        kvx_pixel_set(&held.f, p.code, p.col, p.row, 0);
    }
    EXPECT_EQ(held.block, before);
    held.f.h.bits_per_pixel = 4;  // sized, but no pixel rule to read it by
    EXPECT_EQ(kvx_pixel_get(held.f, 0, 0, 0), 0);
    held.f.character = nullptr;
    EXPECT_EQ(kvx_pixel_get(held.f, 0, 0, 0), 0);
    kvx_pixel_set(&held.f, 0, 0, 0, 1);
}

}  // namespace
