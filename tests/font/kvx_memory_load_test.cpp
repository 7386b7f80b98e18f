// Load from a block of bytes in memory (a font compiled into a program):
// every block gives what the same bytes give as a file, a font whole or
// the object exactly as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "KVX_USE.h"
#include "font_fixture.h"
#include "pc_memory.h"
#include "test_paths.h"

namespace {

struct memory_case {
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<memory_case> cases() {
    std::vector<memory_case> out;
    auto add = [&](const std::string& name, std::vector<uint8_t> bytes) { out.push_back({name, std::move(bytes)}); };
    // Whole fonts: both depths, a table, a palette, bytes after the palette.
    add("one_bit_table_and_palette", kvx_pattern_font(3, 5, 1, 6, Font_Defined_Space, 3).file_bytes());
    add("eight_bit_script", kvx_pattern_font(4, 4, 8, 2, Script, 0).file_bytes());
    add("no_glyphs", kvx_pattern_font(8, 8, 1, 0, Font_Defined_Space, 0).file_bytes());
    std::vector<uint8_t> trailing = kvx_pattern_font(3, 3, 1, 4, Mono_Script, 2).file_bytes();
    trailing.insert(trailing.end(), {0xDE, 0xAD});
    add("bytes_after_the_palette", trailing);
    // Cut at every length short of whole.
    const std::vector<uint8_t> all = kvx_pattern_font(3, 5, 1, 6, Font_Defined_Space, 3).file_bytes();
    for (size_t n = 0; n < all.size(); ++n) add("cut_at_" + std::to_string(n), {all.begin(), all.begin() + long(n)});
    // Headers outside the format, with bytes enough behind them.
    auto header = [](uint8_t h, uint8_t w, uint8_t b, int16_t n) {
        std::vector<uint8_t> v{1, h, w, b, uint8_t(uint16_t(n) & 0xFF), uint8_t(uint16_t(n) >> 8), 0, Mono_Script};
        v.resize(v.size() + 32771, 0);
        return v;
    };
    add("negative_count", header(8, 8, 1, -1));
    add("block_over_32767", header(16, 16, 8, 128));
    add("size_wraps_32_bits", header(255, 255, 255, 10879));
    return out;
}

class FontMemoryLoad : public ::testing::Test {
protected:
    void SetUp() override {
        dir = kvx_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        pc_memory_set_free(pc_memory_budget);
    }
    void TearDown() override {
        pc_memory_set_free(pc_memory_budget);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

}  // namespace

TEST_F(FontMemoryLoad, EveryBlockLoadsAsTheSameBytesInAFile) {
    kvx_test_font held = kvx_pattern_font(2, 3, 8, 5, Font_Defined_Space, 2);
    for (const memory_case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/font.kvx";
        kvx_write_file(path, c.bytes);
        Lettra from_file(nullptr), from_memory(nullptr);
        KVX_Font r1 = held.record(), r2 = held.record();
        from_file.Create(&r1);
        from_memory.Create(&r2);
        const kvx_font_state before = kvx_state_of(from_memory);
        const uint32_t blocks = pc_memory_blocks_in_use();
        const int16_t file_result = from_file.Load(path.c_str(), 1, 15);
        const int16_t memory_result = from_memory.Load(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(memory_result, file_result);
        if (memory_result == 0) {
            EXPECT_TRUE(kvx_same_state(before, kvx_state_of(from_memory)));
            EXPECT_EQ(pc_memory_blocks_in_use(), blocks);
        } else {
            const kvx_font_state a = kvx_state_of(from_file), b = kvx_state_of(from_memory);
            EXPECT_EQ(std::memcmp(&a.h, &b.h, sizeof a.h), 0);
            EXPECT_EQ(a.kern, b.kern);
            EXPECT_EQ(a.table, b.table);
            EXPECT_EQ(a.block, b.block);
            EXPECT_EQ(a.color_num, b.color_num);
            EXPECT_EQ(a.color_offset, b.color_offset);
            EXPECT_EQ(a.palette, b.palette);
        }
    }
}

TEST_F(FontMemoryLoad, NullBytesAndAShortHeapLeaveTheObjectAsItWas) {
    // Blocks of 6 (table), 12 (glyphs) and 9 (palette) bytes: the heap is
    // short for the first, the second and the third in turn.
    kvx_test_font f = kvx_pattern_font(3, 5, 1, 6, Font_Defined_Space, 3);
    const std::vector<uint8_t> bytes = f.file_bytes();
    Lettra font(nullptr);
    const kvx_font_state before = kvx_state_of(font);
    EXPECT_EQ(font.Load(nullptr, size_t(100)), 0);
    EXPECT_TRUE(kvx_same_state(before, kvx_state_of(font)));
    for (uint32_t free_bytes : {0u, 5u, 17u, 26u}) {
        SCOPED_TRACE(free_bytes);
        pc_memory_set_free(free_bytes);
        EXPECT_EQ(font.Load(bytes.data(), bytes.size()), 0);
        EXPECT_TRUE(kvx_same_state(before, kvx_state_of(font)));
    }
    pc_memory_set_free(27);
    EXPECT_EQ(font.Load(bytes.data(), bytes.size()), 1);  // exactly enough
    EXPECT_TRUE(kvx_holds_font(font, f));
}
