// Putch against the plain reference drawer: every loop of the drawer is
// held to the rule pixel by pixel over widths and heights on both sides of
// each step it takes (8, 16, 32, 56, 64 pixels), both depths, both settings, and
// places wholly inside, across each edge, around the first and last byte of
// the frame and wholly outside, with guard bytes on both sides of the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "KVX_USE.h"
#include "kvx_record.h"
#include "pc_memory.h"
#include "pc_video.h"
#include "reference_draw.h"

namespace {

constexpr int widths[] = {1, 3, 5, 7, 8, 9, 11, 12, 15, 16, 17, 24, 32, 33, 48, 56, 57, 64, 255};
constexpr int heights[] = {1, 7, 8, 9, 16, 22, 32, 48};
constexpr uint8_t clear_value = 7;

// A font of `count` glyphs of h x w x bits whose rows are of four kinds, so
// that every loop meets empty and full steps, long runs and lone pixels:
// blank, all ink, ink at random, and runs of random lengths. 8-bit ink runs
// through every value but the clear one.
std::vector<uint8_t> made_block(KVX_Font* f, int h, int w, int bits, int count) {
    f->h = {1, static_cast<uint8_t>(h), static_cast<uint8_t>(w), static_cast<uint8_t>(bits),
            static_cast<int16_t>(count), clear_value};
    f->k.kern = Mono_Script;
    std::vector<uint8_t> block(size_t(kvx_glyph_block_bytes(f->h)), 0xA5);  // the bits after the last pixel too
    f->character = block.data();
    std::mt19937 rng(static_cast<uint32_t>(h * 1000003 + w * 1009 + bits));
    const auto ink_value = [&] {
        const uint8_t v = static_cast<uint8_t>(rng());
        return v == clear_value ? uint8_t{0} : v;
    };
    for (int c = 0; c < count; ++c) {
        for (int row = 0; row < h; ++row) {
            const unsigned kind = rng() % 4;
            bool in_run = false;
            for (int col = 0; col < w; ++col) {
                if (kind == 3 && rng() % 5 == 0) in_run = !in_run;
                const bool ink = kind == 1 || (kind == 2 && rng() % 2 == 0) || (kind == 3 && in_run);
                kvx_pixel_set(f, c, col, row, bits == 8 ? (ink ? ink_value() : clear_value) : ink ? 1 : 0);
            }
        }
    }
    return block;
}

struct place {
    const char* name;
    int64_t x, y;
};

std::vector<place> places_for(int w, int h) {
    return {
        {"inside", 3, 5},
        {"top_left_corner", 0, 0},
        {"bottom_right_corner", pc_screen_w - w, pc_screen_h - h},
        {"across_left_edge", -w / 2 - 1, 60},
        {"across_right_edge", pc_screen_w - w / 2, 60},
        {"across_top_edge", 40, -h / 2},
        {"across_bottom_edge", 40, pc_screen_h - h / 2},
        {"straddles_index_0", -w / 2, 0},
        {"straddles_index_0_from_above", pc_screen_w - w / 2, -1},
        {"top_left_corner_outside", -w / 2, -h / 2},
        {"straddles_index_63999", pc_screen_w - w / 2, pc_screen_h - 1},
        {"bottom_right_corner_outside", pc_screen_w - w / 2, pc_screen_h - h / 2},
        {"just_above", 300, -h},
        {"wholly_above", 40, -h - 1},
        {"wholly_below", 40, pc_screen_h},
        {"far_off", 32767, 32767},
        {"far_off_negative", -32768, -32768},
    };
}

struct shape {
    int width, bits;
};

class PutchReference : public ::testing::TestWithParam<shape> {};

constexpr size_t guard = 4096;
constexpr uint8_t guard_byte = 0xEE, background = 0x55;

// Where two memories of the same size first differ, as a failure.
::testing::AssertionResult same_memory(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual) {
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != actual[i]) {
            const int64_t at = int64_t(i) - int64_t(guard);
            return ::testing::AssertionFailure()
                   << "first difference at frame index " << at << " (x " << (at % pc_screen_w) << ", y "
                   << (at / pc_screen_w) << "): expected " << int(expected[i]) << ", got " << int(actual[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_P(PutchReference, SameFrameAsTheRule) {
    const shape s = GetParam();
    pc_memory_set_free(pc_memory_budget);
    for (int h : heights) {
        // Three glyphs (two of the widest 8-bit ones, for the format's limit):
        // in a 1-bit font of odd h * w, glyphs 1 and 2 start inside a byte,
        // and the last glyph ends at the block's end.
        const int count = s.bits == 8 && int64_t{h} * s.width * 3 > kvx_max_block - 1 ? 2 : 3;
        KVX_Font record{};
        const std::vector<uint8_t> block = made_block(&record, h, s.width, s.bits, count);
        Lettra font(nullptr);
        font.Create(&record);
        ASSERT_TRUE(kvx_record_equal(font.font, record));
        for (bool transparent : {true, false}) {
            font.Set_Clear(transparent ? 1 : 0);
            int code = 0;
            for (const place& p : places_for(s.width, h)) {
                SCOPED_TRACE(std::string(p.name) + ", height " + std::to_string(h) +
                             (transparent ? ", transparent" : ", opaque") + ", code " + std::to_string(code));
                std::vector<uint8_t> actual(guard + pc_frame_bytes + guard, guard_byte);
                std::memset(actual.data() + guard, background, pc_frame_bytes);
                std::vector<uint8_t> expected = actual;
                font.Redirect_Output(actual.data() + guard);
                font.Putch(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), static_cast<int16_t>(code), 0x2A0F);
                kvx_reference_putch(record, expected.data() + guard, transparent, p.x, p.y, code, 0x2A0F);
                ASSERT_TRUE(same_memory(expected, actual));
                code = (code + 1) % count;
            }
        }
    }
}

std::vector<shape> all_shapes() {
    std::vector<shape> shapes;
    for (int bits : {1, 8})
        for (int w : widths) shapes.push_back({w, bits});
    return shapes;
}

INSTANTIATE_TEST_SUITE_P(Shapes, PutchReference, ::testing::ValuesIn(all_shapes()),
                         [](const ::testing::TestParamInfo<shape>& info) {
                             return "w" + std::to_string(info.param.width) + "_" +
                                    std::to_string(info.param.bits) + "bit";
                         });

}  // namespace
