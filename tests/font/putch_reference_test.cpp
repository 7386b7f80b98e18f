// Putch against the plain rule (font/kvx_plain.cpp, the product's own walk
// of a running byte position and bit mask, taken by Putch under
// kvx_drawing::plain): every loop of the drawer is held to it pixel by
// pixel over widths and heights on both sides of each step it takes (8, 16,
// 32, 56, 64 pixels), both depths, both settings, and places wholly inside,
// across each edge, around the first and last byte of the frame and wholly
// outside, with guard bytes on both sides of the frame. The plain rule is
// itself held to the pixel-by-pixel reference of tests/support, which finds
// each pixel's bit from scratch. Each glyph is drawn by the plain rule, by
// the direct loops (kvx_drawing::direct) and then three times in a row
// through the glyph cache: first sight, its stores made, its stores
// replayed (the last two through the decisions Putch kept from the first).
// The cache's own cases follow: a glyph changed between two draws by a
// write into the record, two fonts in turn, a block freed and another in
// its place, an arena too small, threads, and Putstr, each against the
// plain rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "KVX_USE.h"
#include "kvx_glyph_cache.h"
#include "kvx_line_cache.h"
#include "kvx_plain.h"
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
        {"a_pixel_past_the_bottom_right_corner", pc_screen_w - w + 1, pc_screen_h - h},
        {"across_left_edge", -w / 2 - 1, 60},
        {"across_right_edge", pc_screen_w - w / 2, 60},
        {"across_top_edge", 40, -h / 2},
        {"across_bottom_edge", 40, pc_screen_h - h / 2},
        {"one_row_above_the_top_edge", 40, -1},
        {"all_but_one_row_above_the_top_edge", 40, -(h - 1)},
        {"one_row_below_the_bottom_edge", 40, pc_screen_h - h + 1},
        {"all_but_one_row_below_the_bottom_edge", 40, pc_screen_h - 1},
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

// A frame with guard bytes on both sides, the frame itself background.
std::vector<uint8_t> guarded_frame() {
    std::vector<uint8_t> f(guard + pc_frame_bytes + guard, guard_byte);
    std::memset(f.data() + guard, background, pc_frame_bytes);
    return f;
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
                // The plain rule, through Putch, held to the pixel-by-pixel
                // reference; then the direct loops and five draws through the
                // cache in a row into the same frame, cleared before each, held
                // to the plain rule: the first of a glyph copies its bytes, the
                // second makes its stores, the third replays them, and the
                // others take the decisions Putch kept from the first. Across
                // the top or bottom edge the third notes the rows inside, the
                // fourth makes their own stores and the fifth replays those.
                std::vector<uint8_t> by_position = guarded_frame();
                kvx_reference_putch(record, by_position.data() + guard, transparent, p.x, p.y, code, 0x2A0F);
                std::vector<uint8_t> expected = guarded_frame();
                font.Redirect_Output(expected.data() + guard);
                kvx_drawing_use(kvx_drawing::plain);
                font.Putch(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), static_cast<int16_t>(code), 0x2A0F);
                kvx_drawing_use(kvx_drawing::cached);
                ASSERT_TRUE(same_memory(by_position, expected)) << "the plain rule";
                const std::vector<uint8_t> blank = guarded_frame();
                std::vector<uint8_t> actual = blank;
                font.Redirect_Output(actual.data() + guard);
                for (const char* draw : {"direct", "cached, 1st", "cached, 2nd", "cached, 3rd", "cached, 4th", "cached, 5th"}) {
                    SCOPED_TRACE(draw);
                    std::copy(blank.begin(), blank.end(), actual.begin());
                    const bool direct = draw[0] == 'd';
                    if (direct) kvx_drawing_use(kvx_drawing::direct);
                    font.Putch(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), static_cast<int16_t>(code),
                               0x2A0F);
                    if (direct) kvx_drawing_use(kvx_drawing::cached);
                    ASSERT_TRUE(same_memory(expected, actual));
                }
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

// ---- the glyph cache ----------------------------------------------------------

// Draws glyph `code` of `font` at (x, y) into a fresh guarded frame and
// holds it against the plain rule over the font's record as it is now.
::testing::AssertionResult draws_as_the_rule(Lettra& font, int64_t x, int64_t y, int code) {
    std::vector<uint8_t> actual = guarded_frame(), expected = guarded_frame();
    font.Redirect_Output(actual.data() + guard);
    font.Putch(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(code), 0x2A0F);
    kvx_plain_putch(font.font, expected.data() + guard, font.transparent != 0, x, y, code, 0x2A0F);
    return same_memory(expected, actual);
}

struct glyph_shape {
    int height, width, bits;
};
// Byte-aligned and not, narrow and wide, both depths. Glyphs held in 1 to
// 3 bytes and in more: each size of the byte compare (8, 9-16, 17-32, 33-64
// and past 64: 13, 31, 32 and 33, 50, 64 and 65 bytes among them). The
// tallest boxes whose stores' places fit 16 bits (205 rows: the last row's
// last pixel at 65534) and the shortest that do not (206 rows).
constexpr glyph_shape cache_shapes[] = {{8, 8, 1},    {22, 11, 1}, {32, 16, 1}, {16, 16, 8}, {48, 48, 1}, {8, 8, 8},
                                        {48, 48, 8},  {7, 5, 1},   {9, 33, 8},  {1, 255, 1}, {3, 5, 1},
                                        {1, 3, 1},    {2, 2, 8},   {10, 10, 1}, {40, 10, 1}, {13, 40, 1},
                                        {205, 255, 1}, {205, 3, 8}, {206, 1, 1}, {206, 2, 8}};

// A font object of `count` glyphs of the shape, made as made_block makes them.
void make_font(Lettra* font, const glyph_shape& g, int count = 3) {
    KVX_Font record{};
    const std::vector<uint8_t> block = made_block(&record, g.height, g.width, g.bits, count);
    font->Create(&record);
}

// A glyph changed by a write straight into the record's block between two
// draws: each draw after a change shows the change, whether the stores were
// made already or not, in every form and at the edges.
TEST(GlyphCache, FollowsWritesIntoTheBlock) {
    pc_memory_set_free(pc_memory_budget);
    for (const glyph_shape& g : cache_shapes) {
        Lettra font(nullptr);
        make_font(&font, g);
        for (bool transparent : {true, false}) {
            font.Set_Clear(transparent ? 1 : 0);
            SCOPED_TRACE(std::to_string(g.width) + "x" + std::to_string(g.height) + " " + std::to_string(g.bits) +
                         (transparent ? " bit, transparent" : " bit, opaque"));
            std::mt19937 rng(7);
            for (int step = 0; step < 24; ++step) {
                const int code = step % 3, col = int(rng() % unsigned(g.width)), row = int(rng() % unsigned(g.height));
                // Draws before the change: 0, 1 or 2 (no stores, stores made, stores replayed).
                for (int i = 0; i < step % 4; ++i) ASSERT_TRUE(draws_as_the_rule(font, 3, 5, code));
                const uint8_t was = kvx_pixel_get(font.font, code, col, row);
                const uint8_t now = g.bits == 1 ? uint8_t(was ^ 1) : was == clear_value ? uint8_t(200) : clear_value;
                kvx_pixel_set(&font.font, code, col, row, now);
                SCOPED_TRACE("pixel " + std::to_string(col) + "," + std::to_string(row) + " of glyph " +
                             std::to_string(code) + ", step " + std::to_string(step));
                ASSERT_TRUE(draws_as_the_rule(font, 3, 5, code));
                ASSERT_TRUE(draws_as_the_rule(font, 3, 5, code));
                ASSERT_TRUE(draws_as_the_rule(font, 300, -g.height / 2, code));
                ASSERT_TRUE(draws_as_the_rule(font, 3, 5, code));
            }
            // A whole block rewritten (as Create does into blocks of the same size).
            KVX_Font other{};
            const std::vector<uint8_t> block = made_block(&other, g.height, g.width, g.bits, 3);
            other.h.clear_pixel = font.font.h.clear_pixel;
            std::memcpy(font.font.character, block.data(), block.size());
            for (int code = 0; code < 3; ++code) ASSERT_TRUE(draws_as_the_rule(font, 3, 5, code));
        }
    }
}

// A glyph drawn again and again across the top and bottom edges: the
// stores of its rows inside, kept for its last clip from its second draw
// with the same rows, through other rows, the other edge, a write into its
// bytes and a whole draw between, each draw against the rule.
TEST(GlyphCache, RowsInsideKeptForTheLastClip) {
    pc_memory_set_free(pc_memory_budget);
    for (const glyph_shape& g : cache_shapes) {
        Lettra font(nullptr);
        make_font(&font, g);
        const int h = g.height;
        for (bool transparent : {true, false}) {
            font.Set_Clear(transparent ? 1 : 0);
            SCOPED_TRACE(std::to_string(g.width) + "x" + std::to_string(h) + " " + std::to_string(g.bits) +
                         (transparent ? " bit, transparent" : " bit, opaque"));
            struct step {
                int y, draws;
                bool write;  // a pixel of the glyph's last row changed first
            };
            const step steps[] = {{-h / 2, 4, false},          {-1, 3, false},        {pc_screen_h - h / 2, 3, false},
                                  {pc_screen_h - h / 2, 3, true}, {5, 2, false},      {-h / 2, 3, false},
                                  {-(h - 1), 3, true},           {pc_screen_h - 1, 3, false}};
            for (const step& st : steps) {
                if (st.write) {
                    const uint8_t was = kvx_pixel_get(font.font, 1, 0, h - 1);
                    kvx_pixel_set(&font.font, 1, 0, h - 1, g.bits == 1 ? uint8_t(was ^ 1) : was == clear_value ? uint8_t(9) : clear_value);
                }
                for (int i = 0; i < st.draws; ++i) {
                    SCOPED_TRACE("y " + std::to_string(st.y) + ", draw " + std::to_string(i));
                    ASSERT_TRUE(draws_as_the_rule(font, 0, st.y, 1));
                }
            }
        }
    }
}

// A transparent glyph's fills replayed list after list, the 1-byte ones two
// a step: no, an odd and an even number of lone pixels, with and without
// runs after them, and lists left empty between full ones.
TEST(GlyphCache, LonePixelsAndRunsOfEachSize) {
    pc_memory_set_free(pc_memory_budget);
    struct glyph_case {
        const char* name;
        int lone;                 // single pixels, one a row from the top
        std::vector<int> runs;    // runs from column 0, one a row from row 8
    };
    const glyph_case cases[] = {
        {"blank", 0, {}},
        {"one lone pixel", 1, {}},
        {"two lone pixels", 2, {}},
        {"three lone pixels and runs of 2, 4 and 8", 3, {2, 4, 8}},
        {"runs only", 0, {2, 3, 5, 8, 16}},
        {"four lone pixels and 8-byte runs only", 4, {8, 16}},
        {"five lone pixels and 4-byte runs only", 5, {4, 6}},
        {"seven lone pixels and a 2-byte run", 7, {2}},
    };
    const int count = static_cast<int>(std::size(cases));
    Lettra font(nullptr);
    make_font(&font, {16, 16, 1}, count);
    font.Set_Clear(1);
    for (int code = 0; code < count; ++code) {
        const glyph_case& g = cases[code];
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 16; ++col) kvx_pixel_set(&font.font, code, col, row, 0);
        for (int i = 0; i < g.lone; ++i) kvx_pixel_set(&font.font, code, (5 * i) % 16, i, 1);
        for (size_t i = 0; i < g.runs.size(); ++i)
            for (int col = 0; col < g.runs[i]; ++col) kvx_pixel_set(&font.font, code, col, 8 + int(i), 1);
    }
    for (int code = 0; code < count; ++code) {
        SCOPED_TRACE(cases[code].name);
        // First sight, stores made, stores replayed, replayed again elsewhere.
        for (int draw = 0; draw < 3; ++draw) ASSERT_TRUE(draws_as_the_rule(font, 3, 5, code));
        ASSERT_TRUE(draws_as_the_rule(font, 301, 180, code));
    }
}

// Fonts drawn in turn, as the editor draws its own font and the built-in one
// on one screen; a font deleted and another made in its place (the block
// may come back at the same address); a clear pixel changed in the record.
TEST(GlyphCache, FontsInTurnAndBlocksReplaced) {
    pc_memory_set_free(pc_memory_budget);
    Lettra builtin(nullptr), own(nullptr), wide(nullptr);
    make_font(&own, {8, 8, 1});
    make_font(&wide, {16, 16, 8});
    for (int round = 0; round < 4; ++round) {
        for (int code : {int{'A'}, int{'B'}, 0}) {
            ASSERT_TRUE(draws_as_the_rule(builtin, 10, 10, code));
            ASSERT_TRUE(draws_as_the_rule(own, 10, 10, code % 3));
            ASSERT_TRUE(draws_as_the_rule(wide, 10, 10, code % 3));
        }
    }
    for (int round = 0; round < 3; ++round) {
        own.Delete();
        make_font(&own, {8, 8, 1});
        for (int k = 0; k < 3; ++k) own.font.character[k * 8] ^= uint8_t(0x81 + round);  // other bytes each round
        for (int code = 0; code < 3; ++code) ASSERT_TRUE(draws_as_the_rule(own, 10, 10, code));
        for (int code = 0; code < 3; ++code) ASSERT_TRUE(draws_as_the_rule(own, 10, 10, code));
    }
    for (uint8_t clear : {uint8_t{clear_value}, uint8_t{0}, uint8_t{200}}) {
        wide.font.h.clear_pixel = clear;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(draws_as_the_rule(wide, 10, 10, 1));
    }
}

// Putch keeps the decisions it made for the last font it drew (by the
// header, the block, the target and the setting) and takes them again for
// the next glyph of the same font. Each case changes one of those between
// two draws into the same target, after the glyph's stores are made and
// replayed: every draw after the change follows it.
TEST(GlyphCache, FollowsTheFontsFieldsBetweenDraws) {
    pc_memory_set_free(pc_memory_budget);
    struct change {
        const char* name;
        glyph_shape shape;
        bool transparent;
        void (*apply)(Lettra& font, Lettra& other, std::vector<uint8_t>& second_frame);
    };
    // Each font has 24 glyphs: room in its block for fewer, bigger ones.
    const change changes[] = {
        {"narrower", {8, 8, 1}, true, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.width = 5; }},
        {"wider", {8, 8, 1}, true, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.width = 16; }},
        {"shorter", {16, 16, 8}, true, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.height = 9; }},
        {"taller", {8, 8, 1}, true, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.height = 16; }},
        {"taller_than_the_frame", {8, 8, 8}, true,
         [](Lettra& f, Lettra&, std::vector<uint8_t>&) {
             f.font.h.height = 220;
             f.font.h.width = 1;
         }},
        {"1_bit_to_8", {8, 8, 1}, true,
         [](Lettra& f, Lettra&, std::vector<uint8_t>&) {
             f.font.h.bits_per_pixel = 8;
             f.font.h.character_num = 3;
         }},
        {"8_bit_to_1", {8, 8, 8}, true, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.bits_per_pixel = 1; }},
        {"depth_not_drawn", {8, 8, 1}, true, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.bits_per_pixel = 2; }},
        {"transparent_to_opaque", {8, 8, 1}, true, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.Set_Clear(0); }},
        {"opaque_to_transparent", {22, 11, 1}, false, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.Set_Clear(1); }},
        {"other_target", {8, 8, 1}, true,
         [](Lettra& f, Lettra&, std::vector<uint8_t>& second) { f.Redirect_Output(second.data() + guard); }},
        {"no_target", {16, 16, 8}, true, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.Redirect_Output(nullptr); }},
        {"other_block", {8, 8, 1}, true,
         [](Lettra& f, Lettra& other, std::vector<uint8_t>&) { std::swap(f.font.character, other.font.character); }},
        {"fewer_glyphs", {8, 8, 1}, true, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.character_num = 1; }},
        {"no_glyphs", {16, 16, 8}, true, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.character_num = 0; }},
        {"clear_pixel", {16, 16, 8}, true, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.clear_pixel = 0; }},
        {"opaque_clear_pixel", {22, 11, 1}, false,
         [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.clear_pixel = 0; }},
        // Opaque rows of whole bytes and opaque 8-bit rows are drawn without
        // the cache; Putch draws the first inside the frame from the kept
        // decisions alone.
        {"opaque_narrower", {8, 8, 1}, false, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.width = 5; }},
        {"opaque_wider", {8, 8, 1}, false, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.width = 16; }},
        {"opaque_taller", {8, 8, 1}, false, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.height = 16; }},
        {"opaque_1_bit_to_8", {8, 8, 1}, false,
         [](Lettra& f, Lettra&, std::vector<uint8_t>&) {
             f.font.h.bits_per_pixel = 8;
             f.font.h.character_num = 3;
         }},
        {"opaque_bytes_to_transparent", {16, 16, 1}, false, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.Set_Clear(1); }},
        {"opaque_other_block", {8, 8, 1}, false,
         [](Lettra& f, Lettra& other, std::vector<uint8_t>&) { std::swap(f.font.character, other.font.character); }},
        {"opaque_other_target", {16, 16, 1}, false,
         [](Lettra& f, Lettra&, std::vector<uint8_t>& second) { f.Redirect_Output(second.data() + guard); }},
        {"opaque_fewer_glyphs", {8, 8, 1}, false, [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.character_num = 1; }},
        {"opaque_cache_turned_off", {8, 8, 1}, false,
         [](Lettra&, Lettra&, std::vector<uint8_t>&) { kvx_glyph_cache_turn_off(true); }},
        {"opaque_8_bit_to_1", {16, 16, 8}, false,
         [](Lettra& f, Lettra&, std::vector<uint8_t>&) { f.font.h.bits_per_pixel = 1; }},
        {"cache_turned_off", {16, 16, 8}, true, [](Lettra&, Lettra&, std::vector<uint8_t>&) { kvx_glyph_cache_turn_off(true); }},
        {"the_direct_loops_chosen", {8, 8, 1}, true,
         [](Lettra&, Lettra&, std::vector<uint8_t>&) { kvx_drawing_use(kvx_drawing::direct); }},
        {"the_plain_rule_chosen", {8, 8, 1}, true,
         [](Lettra&, Lettra&, std::vector<uint8_t>&) { kvx_drawing_use(kvx_drawing::plain); }},
        {"opaque_the_plain_rule_chosen", {8, 8, 1}, false,
         [](Lettra&, Lettra&, std::vector<uint8_t>&) { kvx_drawing_use(kvx_drawing::plain); }},
        {"opaque_8_bit_the_plain_rule_chosen", {16, 16, 8}, false,
         [](Lettra&, Lettra&, std::vector<uint8_t>&) { kvx_drawing_use(kvx_drawing::plain); }},
    };
    // Each case with this thread's cache made, and with none made yet (the
    // forms drawn without it keep their decisions all the same).
    for (const bool no_cache_yet : {false, true}) {
        for (const change& ch : changes) {
            SCOPED_TRACE(std::string(ch.name) + (no_cache_yet ? ", no cache made yet" : ""));
            if (no_cache_yet) kvx_glyph_cache_drop();
            Lettra font(nullptr), other(nullptr);
            make_font(&font, ch.shape, 24);
            make_font(&other, {ch.shape.height, ch.shape.width, 1}, 24);
            for (int i = 0; i < 64; ++i) other.font.character[i] ^= 0x5A;  // other bytes than font's
            font.Set_Clear(ch.transparent ? 1 : 0);
            std::vector<uint8_t> actual = guarded_frame(), second = guarded_frame();
            font.Redirect_Output(actual.data() + guard);
            // Draws glyph 1 three times into the target as it stands, each from a
            // cleared frame, and holds every frame against the rule.
            const auto draws_right = [&](const char* when) -> ::testing::AssertionResult {
                for (int i = 0; i < 3; ++i) {
                    std::vector<uint8_t> expected = guarded_frame(), expected_second = guarded_frame();
                    std::memset(actual.data() + guard, background, pc_frame_bytes);
                    std::memset(second.data() + guard, background, pc_frame_bytes);
                    font.Putch(10, 20, 1, 0x2A0F);
                    if (font.video_buffer != nullptr) {
                        std::vector<uint8_t>& into = font.video_buffer == actual.data() + guard ? expected : expected_second;
                        kvx_plain_putch(font.font, into.data() + guard, font.transparent != 0, 10, 20, 1, 0x2A0F);
                    }
                    auto a = same_memory(expected, actual), b = same_memory(expected_second, second);
                    if (!a) return a << " in the first frame, " << when << ", draw " << i;
                    if (!b) return b << " in the second frame, " << when << ", draw " << i;
                }
                return ::testing::AssertionSuccess();
            };
            ASSERT_TRUE(draws_right("before the change"));
            ch.apply(font, other, second);
            EXPECT_TRUE(draws_right("after the change"));
            if (std::string(ch.name).find("other_block") != std::string::npos) std::swap(font.font.character, other.font.character);
            kvx_drawing_use(kvx_drawing::cached);
        }
    }
}

// A small arena (a share of 256 bytes): glyphs whose bytes or stores are
// too big for a share are always drawn by the direct loops, and the small
// ones fill it again and again, so it empties and fills while they are
// drawn, both when a glyph is first seen and when its stores are made.
TEST(GlyphCache, ArenaTooSmallAndFull) {
    pc_memory_set_free(pc_memory_budget);
    kvx_glyph_cache_drop();
    kvx_glyph_cache_arena_bytes(4096);
    Lettra builtin(nullptr), big(nullptr), dense(nullptr), many(nullptr);
    make_font(&big, {48, 48, 1});     // 288 bytes a glyph
    make_font(&dense, {24, 24, 1});   // 72 bytes, stores for its random rows past 256
    make_font(&many, {16, 16, 8}, 40);  // 256 bytes a glyph, 40 of them
    for (bool transparent : {true, false}) {
        for (Lettra* f : {&builtin, &big, &dense, &many}) f->Set_Clear(transparent ? 1 : 0);
        for (int round = 0; round < 3; ++round) {
            for (int code = 0; code < 256; ++code) {
                // Twice: the second draw makes the stores, which fill the arena.
                ASSERT_TRUE(draws_as_the_rule(builtin, (code * 9) % 320, -3 + code % 200, code));
                ASSERT_TRUE(draws_as_the_rule(builtin, (code * 7) % 320, 100, code));
                if (code % 16 == 0) {
                    ASSERT_TRUE(draws_as_the_rule(big, code, 60, code % 3));
                    // Twice in a row, so that its stores are tried before the
                    // arena empties again.
                    ASSERT_TRUE(draws_as_the_rule(dense, code, 60, code % 3));
                    ASSERT_TRUE(draws_as_the_rule(dense, code, 60, code % 3));
                }
                if (code < 40) {
                    ASSERT_TRUE(draws_as_the_rule(many, code, 60, code));
                }
            }
        }
    }
    kvx_glyph_cache_drop();
    kvx_glyph_cache_arena_bytes(0);
}

// More fonts drawn in turn than the cache keeps tables for, so that each
// takes the table of the one drawn least recently, again and again; and a
// font of more glyphs than a table holds, whose codes past it are drawn
// without the cache, while its bytes change.
TEST(GlyphCache, MoreFontsThanTablesAndCodesPastATable) {
    pc_memory_set_free(pc_memory_budget);
    std::vector<std::unique_ptr<Lettra>> fonts;
    for (int i = 0; i < kvx_glyph_cache::fonts + 4; ++i) {
        fonts.push_back(std::make_unique<Lettra>(nullptr));
        make_font(fonts.back().get(), {8, 8 + 8 * (i % 2), 1});
        fonts.back()->Set_Clear(1);
    }
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < fonts.size(); ++i) {
            fonts[i]->font.character[round % 3] ^= uint8_t(i + 1);  // other bytes each round
            for (int draw = 0; draw < 3; ++draw)
                for (int code = 0; code < 3; ++code) ASSERT_TRUE(draws_as_the_rule(*fonts[i], 10 * code, 10, code));
        }
    }
    Lettra many(nullptr);
    make_font(&many, {8, 8, 1}, kvx_glyph_cache::codes + 44);
    many.Set_Clear(1);
    for (int code = kvx_glyph_cache::codes - 4; code < kvx_glyph_cache::codes + 44; code += 3) {
        for (int draw = 0; draw < 3; ++draw) ASSERT_TRUE(draws_as_the_rule(many, 40, 40, code));
        many.font.character[code * 8 + 3] ^= 0x3C;
        ASSERT_TRUE(draws_as_the_rule(many, 40, 40, code));
    }
}

// Working sets the cache cannot hold, each draw against the plain rule:
// 40 fonts drawn in turn, one glyph of each (the tables stay with the
// fonts that have them, the others are drawn without the cache), then two
// of them alone (the tables are handed on again); and 256 glyphs in turn
// through a small arena, which fills with stores made again and again, so
// that no stores are made for a while, with glyphs written between draws
// while none are made and after.
TEST(GlyphCache, WorkingSetsLargerThanTheCache) {
    pc_memory_set_free(pc_memory_budget);
    kvx_glyph_cache_drop();
    std::vector<std::unique_ptr<Lettra>> fonts;
    for (int i = 0; i < 40; ++i) {
        fonts.push_back(std::make_unique<Lettra>(nullptr));
        make_font(fonts.back().get(), {8, i % 3 == 0 ? 11 : 8, 1}, 4);
        fonts.back()->Set_Clear(i % 4 == 3 ? 0 : 1);
    }
    for (int round = 0; round < 12; ++round) {
        for (size_t i = 0; i < fonts.size(); ++i) {
            if (round % 4 == 3) fonts[i]->font.character[i % 8] ^= 0x18;  // other bytes now and then
            SCOPED_TRACE("round " + std::to_string(round) + ", font " + std::to_string(i));
            ASSERT_TRUE(draws_as_the_rule(*fonts[i], int64_t(10 * i), 10 + round, round % 4));
        }
    }
    for (int draw = 0; draw < 200; ++draw) {
        Lettra& f = *fonts[size_t(20 + draw % 2)];
        if (draw % 50 == 7) f.font.character[1] ^= 0x42;
        ASSERT_TRUE(draws_as_the_rule(f, 30, 30, draw % 4)) << "draw " << draw;
    }
    kvx_glyph_cache_drop();
    kvx_glyph_cache_arena_bytes(4096);
    Lettra many(nullptr);
    make_font(&many, {8, 8, 1}, 256);
    for (bool transparent : {true, false}) {
        many.Set_Clear(transparent ? 1 : 0);
        for (int round = 0; round < 24; ++round) {
            if (round % 5 == 2) many.font.character[round * 8 + 2] ^= 0x66;
            for (int code = 0; code < 256; ++code) {
                SCOPED_TRACE("round " + std::to_string(round) + ", code " + std::to_string(code));
                ASSERT_TRUE(draws_as_the_rule(many, (code * 9) % 312, 40 + code % 100, code));
            }
        }
    }
    kvx_glyph_cache_drop();
    kvx_glyph_cache_arena_bytes(0);
}

// Each thread has its own cache: two threads drawing the same glyphs at
// once (each through its own object, into its own frame) both draw right.
TEST(GlyphCache, ThreadsDrawAtOnce) {
    pc_memory_set_free(pc_memory_budget);
    Lettra fonts[2] = {Lettra(nullptr), Lettra(nullptr)};
    for (Lettra& f : fonts) make_font(&f, {16, 16, 8});
    std::vector<uint8_t> actual[2] = {guarded_frame(), guarded_frame()};
    std::vector<uint8_t> expected[2] = {guarded_frame(), guarded_frame()};
    for (int k = 0; k < 2; ++k) fonts[k].Redirect_Output(actual[k].data() + guard);
    const auto place_of = [](int i, int k) { return std::pair<int, int>((i * 37 + k) % 320, i % 190); };
    const auto draw = [&](int k) {
        for (int i = 0; i < 300; ++i) {
            const auto [x, y] = place_of(i, k);
            for (int twice = 0; twice < 2; ++twice)
                fonts[k].Putch(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(i % 3), 0x2A0F);
        }
    };
    std::thread a(draw, 0), b(draw, 1);
    a.join();
    b.join();
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 300; ++i) {
            const auto [x, y] = place_of(i, k);
            kvx_plain_putch(fonts[k].font, expected[k].data() + guard, true, x, y, i % 3, 0x2A0F);
        }
        EXPECT_TRUE(same_memory(expected[k], actual[k]));
    }
}

// The ink width by the rule: one past the rightmost column holding ink,
// width / 2 + 1 for a blank glyph.
int reference_ink_width(const KVX_Font& f, int c) {
    int widest = -1;
    for (int row = 0; row < f.h.height; ++row)
        for (int col = 0; col < f.h.width; ++col) {
            const uint8_t v = kvx_pixel_get(f, c, col, row);
            if (f.h.bits_per_pixel == 1 ? v != 0 : v != f.h.clear_pixel) widest = col > widest ? col : widest;
        }
    return widest >= 0 ? widest + 1 : f.h.width / 2 + 1;
}

// Putstr by the rule: each glyph by the reference drawer, the pen moved by
// the spacing option (kvx_reference_putch draws nothing for a code without
// a glyph).
void reference_putstr(const KVX_Font& f, uint8_t* frame, bool transparent, int64_t x, int64_t y,
                      const uint8_t* text, uint16_t color) {
    for (const uint8_t* c = text; *c != 0; ++c) {
        kvx_reference_putch(f, frame, transparent, x, y, *c, color);
        const bool glyph = *c < f.h.character_num;
        const int ink = glyph ? reference_ink_width(f, *c) : f.h.width / 2 + 1;
        switch (f.k.kern) {
            case Monospaced: x += f.h.width + 1; break;
            case Mono_Script: x += f.h.width; break;
            case Script: x += ink; break;
            case Normal_Space: x += ink + 1; break;
            case Font_Defined_Space: x += glyph && f.k.kern_string != nullptr ? f.k.kern_string[*c] : 0; break;
            default: break;
        }
    }
}

// The plain rule's get_width and Putstr, taken through the object under
// kvx_drawing::plain, against the pixel-by-pixel reference: every spacing
// option (option 4 from a table of its own, and a value past 4 that draws
// every glyph at x), codes without a glyph, both settings, a string across
// the frame's last byte. Then the same string by the fast loops and the
// caches, held against the plain rule.
TEST(PlainRule, WidthAndPutstrAsByPosition) {
    pc_memory_set_free(pc_memory_budget);
    for (const glyph_shape& g : cache_shapes) {
        Lettra font(nullptr);
        make_font(&font, g, int64_t{g.height} * g.width * g.bits * 6 / 8 < kvx_max_block ? 6 : 5);
        ASSERT_EQ(font.font.h.height, g.height);
        // Glyph 4 blank, glyph 5 with ink in column 0 at least.
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                kvx_pixel_set(&font.font, 4, col, row, g.bits == 8 ? clear_value : 0);
        kvx_pixel_set(&font.font, 5, 0, 0, 1);
        uint8_t table[6] = {3, 0, 7, 1, 255, 2};
        font.font.k.kern_string = table;
        SCOPED_TRACE(std::to_string(g.width) + "x" + std::to_string(g.height) + " " + std::to_string(g.bits));
        kvx_drawing_use(kvx_drawing::plain);
        for (int code = -1; code <= 7; ++code) {
            const bool glyph = code >= 0 && code < font.font.h.character_num;
            EXPECT_EQ(font.get_width(static_cast<int16_t>(code)),
                      glyph ? reference_ink_width(font.font, code) : font.font.h.width / 2 + 1)
                << code;
        }
        kvx_drawing_use(kvx_drawing::cached);
        const uint8_t text[] = {1, 4, 2, 9, 5, 0, 3, 255, 1, 0};  // 9, 255: no glyph
        for (const uint8_t kern : {0, 1, 2, 3, 4, 7}) {
            font.font.k.kern = kern;
            for (bool transparent : {true, false}) {
                font.Set_Clear(transparent ? 1 : 0);
                for (const place& p : {place{"inside", 3, 5}, place{"across_the_last_byte", 250, pc_screen_h - 1}}) {
                    SCOPED_TRACE(std::string(p.name) + ", option " + std::to_string(kern) +
                                 (transparent ? ", transparent" : ", opaque"));
                    std::vector<uint8_t> by_position = guarded_frame(), plain = guarded_frame();
                    reference_putstr(font.font, by_position.data() + guard, transparent, p.x, p.y, text, 0x2A0F);
                    font.Redirect_Output(plain.data() + guard);
                    kvx_drawing_use(kvx_drawing::plain);
                    font.Putstr(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), text, 0x2A0F);
                    kvx_drawing_use(kvx_drawing::cached);
                    ASSERT_TRUE(same_memory(by_position, plain)) << "the plain rule";
                    for (int draw = 0; draw < 3; ++draw) {
                        std::vector<uint8_t> actual = guarded_frame();
                        font.Redirect_Output(actual.data() + guard);
                        font.Putstr(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), text, 0x2A0F);
                        ASSERT_TRUE(same_memory(plain, actual)) << "draw " << draw;
                    }
                }
            }
        }
        font.font.k.kern_string = nullptr;  // ours, not the object's
        font.font.k.kern = Mono_Script;
    }
}

// Putstr through the cache against the reference drawer glyph by glyph,
// the string running across the right edge and over the frame's last byte,
// spaced by the width and by the ink width (which Putstr takes from the
// cache's entry), with a glyph's ink widened and narrowed between draws.
TEST(GlyphCache, PutstrAsGlyphByGlyph) {
    pc_memory_set_free(pc_memory_budget);
    for (const glyph_shape& g : cache_shapes) {
        Lettra font(nullptr);
        make_font(&font, g);
        const uint8_t text[] = {1, 2, 2, 1, 1, 2, 5, 1, 2, 0};  // 5: no glyph
        for (uint8_t kern : {Mono_Script, Script, Normal_Space}) {
            font.font.k.kern = kern;
            for (bool transparent : {true, false}) {
                font.Set_Clear(transparent ? 1 : 0);
                for (const place& p : {place{"inside", 3, 5}, place{"across_the_last_byte", 250, pc_screen_h - 1},
                                       place{"across_the_top", 200, -g.height / 2},
                                       place{"the_first_glyph_inside_the_second_past_the_end", pc_screen_w - 12,
                                             pc_screen_h - g.height}}) {
                    SCOPED_TRACE(std::string(p.name) + " " + std::to_string(g.width) + "x" +
                                 std::to_string(g.height) + " " + std::to_string(g.bits) + ", option " +
                                 std::to_string(kern));
                    for (int draw = 0; draw < 4; ++draw) {
                        if (draw == 3) {  // glyph 1's last column: ink, or back to ground
                            const uint8_t v = kvx_pixel_get(font.font, 1, g.width - 1, 0);
                            const uint8_t other = g.bits == 1 ? uint8_t(v ^ 1) : v == clear_value ? uint8_t(9) : clear_value;
                            kvx_pixel_set(&font.font, 1, g.width - 1, 0, other);
                        }
                        std::vector<uint8_t> actual = guarded_frame(), expected = guarded_frame();
                        font.Redirect_Output(actual.data() + guard);
                        font.Putstr(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), text, 0x2A0F);
                        kvx_plain_putstr(font.font, expected.data() + guard, transparent, p.x, p.y, text, 0x2A0F);
                        ASSERT_TRUE(same_memory(expected, actual)) << "draw " << draw;
                    }
                }
            }
        }
    }
}

// ---- the line cache ---------------------------------------------------------

// A line of a font held against the rule, drawn six times: first sight,
// its entry made, replayed, replayed at another place, and twice after a
// change between draws (the first of those finds the entry stale, the
// second may make it again). Each change is one the line cache must see;
// "none" replays the entry at the last two draws too.
struct line_change {
    const char* name;
    void (*apply)(Lettra& font, uint8_t* text, uint16_t& color, std::vector<uint8_t>& other_block);
};

const line_change line_changes[] = {
    {"none", [](Lettra&, uint8_t*, uint16_t&, std::vector<uint8_t>&) {}},
    {"a_pixel_of_a_glyph_of_the_line",
     [](Lettra& f, uint8_t* text, uint16_t&, std::vector<uint8_t>&) {
         kvx_pixel_set(&f.font, text[0], 0, 0, kvx_pixel_get(f.font, text[0], 0, 0) ^ 1);
     }},
    {"the_last_pixel_of_a_glyph_of_the_line",  // its ink width too
     [](Lettra& f, uint8_t* text, uint16_t&, std::vector<uint8_t>&) {
         const int w = f.font.h.width - 1, h = f.font.h.height - 1;
         kvx_pixel_set(&f.font, text[1], w, h, kvx_pixel_get(f.font, text[1], w, h) ^ 1);
     }},
    {"a_pixel_of_a_glyph_between_those_of_the_line",  // the line has codes 1 and 3
     [](Lettra& f, uint8_t*, uint16_t&, std::vector<uint8_t>&) {
         kvx_pixel_set(&f.font, 2, 1, 1, kvx_pixel_get(f.font, 2, 1, 1) ^ 1);
     }},
    {"the_string_written_over", [](Lettra&, uint8_t* text, uint16_t&, std::vector<uint8_t>&) { text[2] = 1; }},
    {"the_strings_last_byte_written_over", [](Lettra&, uint8_t* text, uint16_t&, std::vector<uint8_t>&) { text[3] = 3; }},
    {"fewer_glyphs", [](Lettra& f, uint8_t*, uint16_t&, std::vector<uint8_t>&) { f.font.h.character_num = 3; }},
    {"another_spacing_option", [](Lettra& f, uint8_t*, uint16_t&, std::vector<uint8_t>&) { f.font.k.kern = Script; }},
    {"spaced_by_the_font", [](Lettra& f, uint8_t*, uint16_t&, std::vector<uint8_t>&) {
         f.font.k.kern = Font_Defined_Space;  // kern_string: the object's, a byte a code
     }},
    {"narrower", [](Lettra& f, uint8_t*, uint16_t&, std::vector<uint8_t>&) { --f.font.h.width; }},
    {"shorter", [](Lettra& f, uint8_t*, uint16_t&, std::vector<uint8_t>&) { --f.font.h.height; }},
    {"another_colour", [](Lettra&, uint8_t*, uint16_t& color, std::vector<uint8_t>&) { color = 0x2A3C; }},
    {"opaque", [](Lettra& f, uint8_t*, uint16_t&, std::vector<uint8_t>&) { f.Set_Clear(0); }},
    {"another_block_of_the_same_bytes",
     [](Lettra& f, uint8_t*, uint16_t&, std::vector<uint8_t>& other) {
         other.assign(f.font.character, f.font.character + kvx_glyph_block_bytes(f.font.h));
         f.font.character = other.data();
     }},
    {"another_block_of_other_bytes",
     [](Lettra& f, uint8_t*, uint16_t&, std::vector<uint8_t>& other) {
         other.assign(f.font.character, f.font.character + kvx_glyph_block_bytes(f.font.h));
         for (uint8_t& b : other) b = static_cast<uint8_t>(b * 5 + 1);
         f.font.character = other.data();
     }},
    {"the_cache_dropped", [](Lettra&, uint8_t*, uint16_t&, std::vector<uint8_t>&) { kvx_glyph_cache_drop(); }},
};

// Each case runs with the line cache's hashes as they are and with every
// line hashed alike, so that the compare alone must tell the changed line
// from the kept one.
TEST(LineCache, PutstrAsTheRuleThroughEveryChange) {
    pc_memory_set_free(pc_memory_budget);
    for (bool alike : {false, true}) {
        kvx_line_cache_hash_alike(alike);
        // Glyphs of 8 bytes, of 31 across byte boundaries, of 64, of 5 bits
        // short of a byte, and of more than 64 (never kept, drawn right).
        constexpr glyph_shape shapes[] = {{8, 8, 1}, {22, 11, 1}, {32, 16, 1}, {7, 5, 1}, {48, 48, 1}};
        for (const glyph_shape& g : shapes) {
            for (uint8_t kern : {Monospaced, Mono_Script, Script, Normal_Space}) {
                for (const place& p : {place{"inside", 3, 5}, place{"across_the_right_edge", 300, 40},
                                       place{"across_the_last_byte", 250, pc_screen_h - 1}}) {
                    for (const line_change& change : line_changes) {
                        SCOPED_TRACE(std::string(change.name) + (alike ? ", hashed alike, " : ", ") + p.name + ", " +
                                     std::to_string(g.width) + "x" + std::to_string(g.height) + ", option " +
                                     std::to_string(kern));
                        kvx_glyph_cache_drop();
                        Lettra font(nullptr);
                        make_font(&font, g, 4);
                        uint8_t* const own_block = font.font.character;
                        font.font.k.kern = kern;
                        font.Set_Clear(1);
                        uint8_t text[] = {1, 3, 3, 1, 0, 3, 1, 0, 0};
                        uint16_t color = 0x2A0F;
                        std::vector<uint8_t> other_block;
                        for (int draw = 0; draw < 6; ++draw) {
                            if (draw == 4) change.apply(font, text, color, other_block);
                            const int64_t x = draw == 3 ? p.x + 17 : p.x, y = draw == 3 ? p.y - 3 : p.y;
                            std::vector<uint8_t> actual = guarded_frame(), expected = guarded_frame();
                            font.Redirect_Output(actual.data() + guard);
                            font.Putstr(static_cast<int16_t>(x), static_cast<int16_t>(y), text, color);
                            kvx_plain_putstr(font.font, expected.data() + guard, font.transparent != 0, x, y, text,
                                             color);
                            ASSERT_TRUE(same_memory(expected, actual)) << "draw " << draw;
                        }
                        font.font.character = own_block;  // the object frees its own
                    }
                }
            }
        }
    }
    kvx_line_cache_hash_alike(false);
}

// A line whose last box ends on the frame's last byte is drawn from its
// entry; one whose last box ends a byte further is drawn glyph by glyph,
// its last pixel cut off. Its glyphs are all ink, so a replay of the
// second would show in the guard bytes.
TEST(LineCache, ALineEndingOnTheFramesLastByteAndOnePast) {
    pc_memory_set_free(pc_memory_budget);
    kvx_glyph_cache_drop();
    Lettra font(nullptr);
    make_font(&font, {8, 8, 1}, 2);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) kvx_pixel_set(&font.font, 1, col, row, 1);
    font.font.k.kern = Mono_Script;  // each glyph 8 on from the last
    font.Set_Clear(1);
    const uint8_t text[] = {1, 1, 0};
    for (const int64_t last_column : {int64_t{pc_screen_w - 1}, int64_t{pc_screen_w}}) {
        SCOPED_TRACE("the last box's last column " + std::to_string(last_column));
        const int64_t x = last_column - 15, y = pc_screen_h - 8;
        std::vector<uint8_t> actual = guarded_frame(), expected = guarded_frame();
        font.Redirect_Output(actual.data() + guard);
        for (int draw = 0; draw < 3; ++draw) {  // first sight, its entry made, replayed
            font.Putstr(static_cast<int16_t>(x), static_cast<int16_t>(y), text, 0x2A0F);
            kvx_plain_putstr(font.font, expected.data() + guard, true, x, y, text, 0x2A0F);
            ASSERT_TRUE(same_memory(expected, actual)) << "draw " << draw;
        }
    }
}

// More lines than the slots hold, drawn in turn until the arena has filled
// and emptied more than once, each draw held against the rule; then lines
// of 255 glyphs and of 256 (never kept).
TEST(LineCache, ManyLinesAFullArenaAndTheLongest) {
    pc_memory_set_free(pc_memory_budget);
    kvx_glyph_cache_drop();
    Lettra font(nullptr);
    make_font(&font, {16, 16, 1}, 96);
    font.Set_Clear(1);
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> lines(400);
    for (auto& line : lines) {
        line.resize(20 + rng() % 20);
        for (uint8_t& c : line) c = static_cast<uint8_t>(1 + rng() % 95);
        line.push_back(0);
    }
    std::vector<uint8_t> actual = guarded_frame(), expected = guarded_frame();
    font.Redirect_Output(actual.data() + guard);
    for (int pass = 0; pass < 4; ++pass) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const int16_t y = static_cast<int16_t>(i % 180);
            font.Putstr(0, y, lines[i].data(), 0x2A0F);
            kvx_plain_putstr(font.font, expected.data() + guard, true, 0, y, lines[i].data(), 0x2A0F);
        }
        ASSERT_TRUE(same_memory(expected, actual)) << "pass " << pass;
    }
    for (size_t len : {size_t{255}, size_t{256}}) {
        std::vector<uint8_t> line(len, 0);
        for (uint8_t& c : line) c = static_cast<uint8_t>(1 + rng() % 95);
        line.push_back(0);
        for (int draw = 0; draw < 3; ++draw) {
            font.Putstr(0, 0, line.data(), 0x2A0F);
            kvx_plain_putstr(font.font, expected.data() + guard, true, 0, 0, line.data(), 0x2A0F);
            ASSERT_TRUE(same_memory(expected, actual)) << len << " glyphs, draw " << draw;
        }
    }
}

}  // namespace
