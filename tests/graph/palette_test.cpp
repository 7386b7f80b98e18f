// The palette registers, checked against the DAC's own state.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "GRAPH.h"
#include "graph_fixture.h"
#include "pc_dac.h"
#include "pc_host.h"
#include "pc_video.h"

namespace {

class GraphPalette : public ::testing::Test {
protected:
    void SetUp() override { SETMODE(0x13); }
};

TEST_F(GraphPalette, EveryRegisterTakesAndGivesBackDistinctComponents) {
    // Every level 0-63 in every component, each register different.
    for (int salt = 0; salt < 64; salt += 9) {
        auto pal = graph_test_palette(salt);
        for (int i = 0; i < 256; ++i) SET_PALETTE_REGISTER(int16_t(i), &pal[i]);
        EXPECT_EQ(kvx_dac_now(), pal) << "salt " << salt;
        for (int i = 0; i < 256; ++i) {
            RGB_color_typ got = {99, 99, 99};
            GET_PALETTE_REGISTER(int16_t(i), &got);
            ASSERT_EQ(got, pal[i]) << "register " << i;
        }
    }
}

TEST_F(GraphPalette, OnlyTheLowEightBitsOfTheRegisterNumberCount) {
    struct numbered {
        int16_t index;
        int reg;
    };
    const numbered cases[] = {{256, 0}, {257, 1}, {511, 255}, {-1, 255}, {-256, 0}};
    for (numbered n : cases) {
        SETMODE(0x13);
        auto before = kvx_dac_now();
        RGB_color_typ c = {7, 21, 42};
        SET_PALETTE_REGISTER(n.index, &c);
        auto expected = before;
        expected[n.reg] = c;
        EXPECT_EQ(kvx_dac_now(), expected) << "index " << n.index;
        RGB_color_typ got = {};
        GET_PALETTE_REGISTER(n.index, &got);
        EXPECT_EQ(got, c) << "index " << n.index;
    }
}

// Each access sets the mask and the index itself, so a DAC left half-way
// through another access (or with another mask) does not shift the colours.
TEST_F(GraphPalette, AccessesDoNotRelyOnTheDacsLeftoverState) {
    RGB_color_typ c = {10, 20, 30};
    outportb(pc_dac_port_mask, 0x0F);
    outportb(pc_dac_port_write_index, 77);
    outportb(pc_dac_port_data, 63);  // one component of an unfinished write
    SET_PALETTE_REGISTER(20, &c);
    EXPECT_EQ(pc_dac_pixel_mask(), 0xFF);
    pc_dac_entry e = pc_dac_register(20);
    EXPECT_EQ((RGB_color_typ{e.red, e.green, e.blue}), c);

    outportb(pc_dac_port_mask, 0x0F);
    outportb(pc_dac_port_read_index, 3);
    (void)inportb(pc_dac_port_data);  // one component of an unfinished read
    RGB_color_typ got = {};
    GET_PALETTE_REGISTER(20, &got);
    EXPECT_EQ(got, c);
    EXPECT_EQ(pc_dac_pixel_mask(), 0xFF);
}

TEST_F(GraphPalette, SectionsTakeEntryIForRegisterI) {
    struct section_case {
        const char* name;
        int16_t start, count;
        int first, last;  // registers written, inclusive; first > last: none
    };
    const section_case cases[] = {
        {"upper_208", 48, 208, 48, 255},
        {"lower_48", 0, 48, 0, 47},
        {"one_register", 100, 1, 100, 100},
        {"count_0_writes_nothing", 10, 0, 1, 0},
        {"negative_count_writes_nothing", 10, -5, 1, 0},
        {"all_256", 0, 256, 0, 255},
    };
    const auto source = graph_test_palette(5);
    for (const section_case& c : cases) {
        SCOPED_TRACE(c.name);
        SETMODE(0x13);
        auto expected = kvx_dac_now();
        SET_PALETTE_SECTION(c.start, c.count, source.data());
        for (int i = c.first; i <= c.last; ++i) expected[i] = source[i];
        EXPECT_EQ(kvx_dac_now(), expected);
    }
}

// The section reads only the entries of its own registers: an array that
// ends at entry 47 is enough for registers 0-47 (a sanitizer build catches
// a read past it).
TEST_F(GraphPalette, SectionReadsOnlyItsOwnEntries) {
    auto full = graph_test_palette(3);
    auto q = std::make_unique<RGB_color_typ[]>(48);
    for (int i = 0; i < 48; ++i) q[i] = full[i];
    auto expected = kvx_dac_now();
    SET_PALETTE_SECTION(0, 48, q.get());
    for (int i = 0; i < 48; ++i) expected[i] = full[i];
    EXPECT_EQ(kvx_dac_now(), expected);
}

TEST_F(GraphPalette, SaveAndRestoreRoundTrip) {
    const auto original = graph_test_palette(11);
    graph_test_set_dac(original);
    std::array<RGB_color_typ, 256> saved{};
    SAVE_PALETTE(saved.data());
    EXPECT_EQ(saved, original);
    SETMODE(0x03);  // a text dialog resets the registers
    SETMODE(0x13);
    EXPECT_NE(kvx_dac_now(), original);
    RESTORE_PALETTE(saved.data());
    EXPECT_EQ(kvx_dac_now(), original);
    EXPECT_EQ(pc_dac_pixel_mask(), 0xFF);
}

TEST_F(GraphPalette, ClearMakesEveryRegisterBlack) {
    graph_test_set_dac(graph_test_palette(1));
    outportb(pc_dac_port_mask, 0x3C);
    CLEAR_PALETTE();
    std::array<RGB_color_typ, 256> black{};
    EXPECT_EQ(kvx_dac_now(), black);
    EXPECT_EQ(pc_dac_pixel_mask(), 0xFF);
}

}  // namespace
