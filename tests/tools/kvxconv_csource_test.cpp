// C source out, proved by compiling it: this file includes the headers
// kvxconv wrote at build time for naples (1 bit, ink-width spacing) and an
// 8-bit copy of it with an advance table and a palette, loads each font
// from its array and draws the same frames as from the .kvx file.
#include <gtest/gtest.h>

#include <string>

#include "KVX_USE.h"
#include "conv_fixture.h"
#include "naples8_bytes.h"
#include "naples8_layout.h"
#include "naples_bytes.h"
#include "naples_layout.h"
#include "test_paths.h"

namespace {

struct compiled_font {
    const char* name;
    const char* file;  // the .kvx file the header was written from
    const unsigned char* bytes;
    size_t size;
};

// A record lent from the arrays of a --layout header.
#define LAYOUT_RECORD(n)                                                                                \
    KVX_Font {                                                                                          \
        KVX_Font_Header{n##_version, n##_height, n##_width, n##_bits_per_pixel, n##_character_num,       \
                        n##_clear_pixel},                                                               \
            KVX_Font_Kern{n##_kern, int(n##_kern) == int(Font_Defined_Space) ? const_cast<uint8_t*>(n##_advances)  \
                                                                   : nullptr},                          \
            const_cast<uint8_t*>(n##_glyphs),                                                           \
            KVX_Font_Trailer {                                                                          \
            n##_color_num, n##_color_offset,                                                            \
                n##_color_num != 0 ? reinterpret_cast<RGB_color_typ*>(const_cast<uint8_t*>(n##_palette)) \
                                   : nullptr                                                            \
        }                                                                                               \
    }

class KvxconvCompiledFont : public ::testing::TestWithParam<compiled_font> {};

}  // namespace

TEST_P(KvxconvCompiledFont, TheArrayDrawsWhatTheFileDraws) {
    const compiled_font& c = GetParam();
    Lettra from_file(nullptr), from_array(nullptr);
    ASSERT_EQ(from_file.Load(c.file, 1, 15), 1) << c.file;
    ASSERT_EQ(from_array.Load(c.bytes, c.size), 1);
    EXPECT_TRUE(conv_same_font(from_file, from_array));
    EXPECT_TRUE(conv_same_frames(std::string(c.name) + "-putch", conv_putch_frames(from_file), conv_putch_frames(from_array)));
    EXPECT_TRUE(conv_same_frames(std::string(c.name) + "-putstr", conv_putstr_frames(from_file), conv_putstr_frames(from_array)));
    // Cut short by one byte, the array is refused and the font held stays.
    EXPECT_EQ(from_array.Load(c.bytes, c.size - 1), 0);
    EXPECT_TRUE(conv_same_font(from_file, from_array));
}

INSTANTIATE_TEST_SUITE_P(
    Headers, KvxconvCompiledFont,
    ::testing::Values(compiled_font{"naples", KVX_NAPLES_FILE, naples_bytes, naples_bytes_size},
                      compiled_font{"naples8", KVX_NAPLES8_FILE, naples8_bytes, naples8_bytes_size}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KvxconvCompiledLayout, TheRecordFromTheArraysDrawsWhatTheFileDraws) {
    struct layout_case {
        const char* name;
        const char* file;
        KVX_Font record;
    };
    const layout_case cases[] = {{"naples", KVX_NAPLES_FILE, LAYOUT_RECORD(naples_layout)},
                                 {"naples8", KVX_NAPLES8_FILE, LAYOUT_RECORD(naples8_layout)}};
    for (layout_case c : cases) {
        SCOPED_TRACE(c.name);
        Lettra from_file(nullptr), from_record(nullptr);
        ASSERT_EQ(from_file.Load(c.file, 1, 15), 1) << c.file;
        from_record.Create(&c.record);
        EXPECT_TRUE(conv_same_font(from_file, from_record));
        EXPECT_TRUE(conv_same_frames(std::string(c.name) + "-layout", conv_putstr_frames(from_file), conv_putstr_frames(from_record)));
    }
}

TEST(KvxconvCompiledLayout, TheEightBitCopyHasATableAndAPalette) {
    // What the second header is there to cover.
    EXPECT_EQ(int(naples8_layout_bits_per_pixel), 8);
    EXPECT_EQ(int(naples8_layout_kern), int(Font_Defined_Space));
    EXPECT_GT(int(naples8_layout_color_num), 0);
}

TEST(KvxconvCSource, NamesComeFromTheFileOrAreRefusedWhenNoIdentifier) {
    const std::string dir = kvx_temp_dir("csource-names");
    const conv_run_result named = conv_run_kvxconv({KVX_NAPLES_FILE, dir + "/9 lives.font.h"});
    ASSERT_EQ(named.status, 0) << named.err;
    const std::vector<uint8_t> h = kvx_read_file(dir + "/9 lives.font.h");
    EXPECT_NE(std::string(h.begin(), h.end()).find("static const unsigned char font_9_lives["), std::string::npos);
    for (const char* bad : {"two words", "9lives", "naïve"}) {
        SCOPED_TRACE(bad);
        const conv_run_result r = conv_run_kvxconv({"--name", bad, KVX_NAPLES_FILE, dir + "/bad.h"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("not a C identifier"), std::string::npos) << r.err;
        EXPECT_FALSE(kvx_file_exists(dir + "/bad.h"));
    }
}
