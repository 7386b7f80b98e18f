// Palette effects: the fades watched pass by pass through the host's frame
// tick, and the flame checked column by column and then as a whole frame.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "GRAPH.h"
#include "frame_check.h"
#include "graph_fixture.h"
#include "headless_host.h"
#include "pc_dac.h"
#include "pc_host.h"
#include "pc_video.h"

namespace {

using palette = std::array<RGB_color_typ, 256>;

// A host that records the DAC at every frame tick.
std::vector<palette> ticks;
void record_tick() { ticks.push_back(kvx_dac_now()); }
void no_pump(int) {}
const pc_host recording_host = {no_pump, record_tick, nullptr};

class GraphFade : public ::testing::Test {
protected:
    // ticks is shared by all tests in this file, so it is emptied before the recording host is
    // installed.
    void SetUp() override {
        SETMODE(0x13);
        ticks.clear();
        pc_set_host(&recording_host);
    }
    // Takes the recording host out again, so frame ticks in later tests no longer add to ticks.
    void TearDown() override { pc_set_host(nullptr); }
};

palette filled(RGB_color_typ c) {
    palette p;
    p.fill(c);
    return p;
}

palette default_palette() {
    palette p;
    for (int i = 0; i < 256; ++i) {
        pc_dac_entry e = pc_dac_default(i);
        p[i] = {e.red, e.green, e.blue};
    }
    return p;
}

// Expected component after a number of downward steps, stopping at 0: from 10 it is 7 after 3
// passes and 0 after 12. The comparison comes before the subtraction so the result can't wrap to a
// large byte.
uint8_t down(uint8_t v, int passes) { return uint8_t(v > passes ? v - passes : 0); }
// Expected component on the way up, stopping at the target: from 0 towards 5 it is 3 after 3
// passes and 5 from the fifth on. A value already at or above its target is returned unchanged, so
// 50 with target 20 stays 50.
uint8_t up_to(uint8_t v, uint8_t target, int passes) {
    return v >= target ? v : uint8_t(target - v > passes ? v + passes : target);
}

TEST_F(GraphFade, FadeOutReachesBlackOneStepPerPassFromAnyPalette) {
    struct start {
        const char* name;
        palette colors;
    };
    const start starts[] = {
        {"all_white_63", filled({63, 63, 63})},
        {"bios_default", default_palette()},
        {"distinct_components", graph_test_palette(4)},
        {"already_black", filled({0, 0, 0})},
        {"one_component_each", filled({63, 0, 1})},
    };
    for (const start& s : starts) {
        SCOPED_TRACE(s.name);
        ticks.clear();
        graph_test_set_dac(s.colors);
        FADE_OUT();
        ASSERT_EQ(ticks.size(), 64u);  // each pass handed to the host
        for (int pass = 1; pass <= 64; ++pass) {
            palette want;
            for (int i = 0; i < 256; ++i)
                want[i] = {down(s.colors[i].red, pass), down(s.colors[i].green, pass), down(s.colors[i].blue, pass)};
            ASSERT_EQ(ticks[pass - 1], want) << "after pass " << pass;
        }
        EXPECT_EQ(kvx_dac_now(), filled({0, 0, 0}));
    }
}

TEST_F(GraphFade, FadeOutThenFadeInEndsExactlyAtThePicturesPalette) {
    pcx_picture_typ image = {};
    palette target = graph_test_palette(7);
    target[0] = {63, 63, 63};
    target[1] = {0, 0, 0};
    target[2] = {63, 0, 63};
    for (int i = 0; i < 256; ++i) image.palette[i] = target[i];
    graph_test_set_dac(default_palette());
    kvx_frame screen = graph_test_background();
    kvx_set_screen(screen);

    FADE_OUT();
    ticks.clear();
    FADE_IN(&image);
    ASSERT_EQ(ticks.size(), 64u);
    for (int pass = 1; pass <= 64; ++pass) {
        palette want;
        for (int i = 0; i < 256; ++i)
            want[i] = {up_to(0, target[i].red, pass), up_to(0, target[i].green, pass), up_to(0, target[i].blue, pass)};
        ASSERT_EQ(ticks[pass - 1], want) << "after pass " << pass;
    }
    EXPECT_EQ(kvx_dac_now(), target);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(image.palette[i], target[i]);
    EXPECT_TRUE(kvx_screen_is("fade_leaves_pixels", screen));
}

TEST_F(GraphFade, FadeInNeverDarkensARegister) {
    pcx_picture_typ image = {};
    palette start = filled({10, 10, 10});
    palette target = filled({40, 40, 40});
    start[5] = {50, 60, 63};  // brighter than its target in every component
    target[5] = {20, 30, 63};
    start[6] = {50, 10, 40};  // red above, green below, blue equal
    target[6] = {20, 30, 40};
    for (int i = 0; i < 256; ++i) image.palette[i] = target[i];
    graph_test_set_dac(start);
    FADE_IN(&image);
    palette dac = kvx_dac_now();
    EXPECT_EQ(dac[5], (RGB_color_typ{50, 60, 63}));
    EXPECT_EQ(dac[6], (RGB_color_typ{50, 30, 40}));
    EXPECT_EQ(dac[7], (RGB_color_typ{40, 40, 40}));
}

TEST_F(GraphFade, FadeInWithoutAPictureDoesNothing) {
    palette start = graph_test_palette(2);
    graph_test_set_dac(start);
    FADE_IN(nullptr);
    EXPECT_EQ(kvx_dac_now(), start);
}

TEST(GraphRandom, SeededSequencesRepeatAndStayInRange) {
    graph_seed_random(1234);
    std::vector<int16_t> first;
    bool low = false, high = false;
    for (int i = 0; i < 10000; ++i) {
        int16_t v = graph_random();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        // The two flags show that the numbers spread over the range: in 10000 draws at least one
        // must be below 1000 and one above 31767.
        low |= v < 1000;
        high |= v > 31767;
        first.push_back(v);
    }
    EXPECT_TRUE(low && high);
    graph_seed_random(1234);
    for (int16_t v : first) ASSERT_EQ(graph_random(), v);
    // A neighbouring seed must give a different sequence; comparing 20 values makes a chance match
    // very unlikely.
    graph_seed_random(1235);
    std::vector<int16_t> other;
    for (int i = 0; i < 20; ++i) other.push_back(graph_random());
    EXPECT_NE(other, std::vector<int16_t>(first.begin(), first.begin() + 20));
}

TEST(GraphFlamePalette, SetWritesTheFireColoursAndOptionallyTheRest) {
    SETMODE(0x13);
    const palette before = graph_test_palette(3);
    const palette rest = graph_test_palette(30);
    graph_test_set_dac(before);
    SET_FLAME_PALETTE(nullptr);
    palette want = before;
    for (int i = 0; i < 48; ++i) want[i] = FLAME_PALETTE[i];
    EXPECT_EQ(kvx_dac_now(), want);
    SET_FLAME_PALETTE(rest.data());
    for (int i = 48; i < 256; ++i) want[i] = rest[i];
    EXPECT_EQ(kvx_dac_now(), want);
    // The fire runs from black through red and yellow and back to black.
    EXPECT_EQ(FLAME_PALETTE[0], (RGB_color_typ{0, 0, 0}));
    EXPECT_EQ(FLAME_PALETTE[15], (RGB_color_typ{63, 0, 0}));
    EXPECT_EQ(FLAME_PALETTE[31], (RGB_color_typ{63, 63, 0}));
    EXPECT_EQ(FLAME_PALETTE[36], (RGB_color_typ{63, 63, 38}));
    EXPECT_EQ(FLAME_PALETTE[47], (RGB_color_typ{0, 0, 0}));
}

// What the generator hands the flame for a seed, drawn in the documented
// order: per lead its climb then its column, then each column's first colour.
struct flame_draws {
    int lead_accel[8], lead_p[8];
    int color[320];
};

// Scales a draw of 0 to 32767 down to 0 to n - 1: for n = 40 the largest draw gives 32767 * 40 /
// 32768 = 39. Each call uses up one number, so the order of calls is part of the result.
int r(int n) { return int(graph_random()) * n / 32768; }

// Seeds the generator and replays the draws. Climbs fall in 10 to 19, and lead i falls in columns
// 40 * i to 40 * i + 39, so the leads are always in rising order and no two share a column. It
// leaves the generator advanced, so a caller must seed again before running the flame.
flame_draws draws_for(uint32_t seed) {
    flame_draws d{};
    graph_seed_random(seed);
    for (int i = 0; i < 8; ++i) {
        d.lead_accel[i] = r(10) + 10;
        d.lead_p[i] = r(40) + 40 * i;
    }
    for (int& c : d.color) c = r(15);
    return d;
}

// What each column is by the layout of leads: a lead, a column of a ramp
// falling from lead `lead` at distance `m`, or a valley column at 1.
struct column_kind {
    enum { lead_column, ramp_column, valley_column } kind = valley_column;
    // Valley columns keep lead at -1, which must be tested before it is used as an index.
    int lead = -1, m = 0;
};

std::array<column_kind, 320> layout(const flame_draws& d) {
    std::array<column_kind, 320> k{};
    // Marks distances 1 to d_max - 1, walking left or right by step. With d_max at 0 or 1 the loop
    // does not run, which covers leads that are next to each other.
    auto ramp = [&](int lead, int from, int step, int d_max) {
        for (int m = 1; m <= d_max - 1; ++m) k[from + step * m] = {column_kind::ramp_column, lead, m};
    };
    // The first lead's outer ramp ends at column 1, so column 0 stays a valley unless the lead
    // itself stands there.
    if (d.lead_p[0] != 0) ramp(0, d.lead_p[0], -1, d.lead_p[0]);
    for (int c = 0; c < 7; ++c) {
        // Each lead gets half the gap. For leads at 20 and 60 this is 20, so the ramps fill 21 to
        // 39 and 59 to 41, and column 40 is left as a valley. An odd gap leaves two valley
        // columns.
        int d_max = (d.lead_p[c + 1] - d.lead_p[c]) / 2;
        ramp(c, d.lead_p[c], +1, d_max);
        ramp(c + 1, d.lead_p[c + 1], -1, d_max);
    }
    // On this side the ramp reaches the edge: a lead at 300 gives 20, so distances 1 to 19 fill
    // columns 301 to 319 with no valley.
    if (d.lead_p[7] != 319) ramp(7, d.lead_p[7], +1, 320 - d.lead_p[7]);
    for (int i = 0; i < 8; ++i) k[d.lead_p[i]] = {column_kind::lead_column, i, 0};
    return k;
}

// A background the fire's colours (0-47) never take.
kvx_frame flame_background() {
    kvx_frame f;
    // Values run from 48 to 247, which fits a byte, so any screen value below 48 can only have
    // come from the fire.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) f.at(x, y) = uint8_t(48 + (x * 3 + y * 7) % 200);
    return f;
}

// Column x as the flame leaves it with climb a and first colour c0: bands of
// a rows from the bottom, one palette index further each, for 20 frames or
// until the top, clipped at row 0.
void paint_column(kvx_frame& f, int x, int a, int c0) {
    // np is the top row of the current band, and op the top of the one before. With climb 15 and
    // colour 3, rows 199 to 185 get 3 and rows 184 to 170 get 4; the fourteenth band would reach
    // row -10 and is cut to rows 4 to 0.
    int np = 200, color = c0;
    for (int frame = 0; frame < 20 && np > 0; ++frame) {
        int op = np;
        np -= a;
        for (int row = op - 1; row >= np && row >= 0; --row) f.at(x, row) = uint8_t(color);
        color = color == 47 ? 0 : color + 1;
    }
}

// Finds a seed whose leads satisfy `want`.
template <typename Want>
uint32_t seed_where(Want want) {
    // Starts at 1 so that 0 can mean that no seed was found. Only the lead draws are replayed, in
    // the same order as in draws_for, so want must not look at color, which is still zero.
    for (uint32_t seed = 1; seed < 2000000; ++seed) {
        graph_seed_random(seed);
        flame_draws d{};
        for (int i = 0; i < 8; ++i) {
            d.lead_accel[i] = r(10) + 10;
            d.lead_p[i] = r(40) + 40 * i;
        }
        if (want(d)) return seed;
    }
    return 0;
}

class GraphFlame : public ::testing::TestWithParam<uint32_t> {};

TEST_P(GraphFlame, BurnsEachColumnByItsClimbAndTouchesNothingElse) {
    const uint32_t seed = GetParam();
    ASSERT_NE(seed, 0u) << "no seed found for this layout";
    SETMODE(0x13);
    headless_install(headless_script{});
    const flame_draws d = draws_for(seed);
    const auto kinds = layout(d);
    const palette before = graph_test_palette(int(seed % 64));
    graph_test_set_dac(before);
    const kvx_frame background = flame_background();
    kvx_set_screen(background);

    graph_seed_random(seed);
    FLAME_OUT();
    EXPECT_EQ(headless_frame_ticks(), 20u);

    palette want = before;
    for (int i = 0; i < 48; ++i) want[i] = FLAME_PALETTE[i];
    EXPECT_EQ(kvx_dac_now(), want);

    // Each column's climb is the height of its first band.
    const kvx_frame screen = kvx_screen_frame();
    std::array<int, 320> climb{};
    for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(screen.at(x, 199), d.color[x]) << "column " << x << " starts with its drawn colour";
        int a = 0;
        while (a < 200 && screen.at(x, 199 - a) == d.color[x]) ++a;
        climb[x] = a;
    }
    for (int x = 0; x < 320; ++x) {
        const column_kind& k = kinds[x];
        const int lead_a = k.lead >= 0 ? d.lead_accel[k.lead] : 0;
        switch (k.kind) {
            case column_kind::lead_column:
                EXPECT_EQ(climb[x], lead_a) << "lead column " << x;
                break;
            case column_kind::ramp_column: {
                EXPECT_GE(climb[x], 2) << "ramp column " << x;
                EXPECT_LE(climb[x], lead_a) << "ramp column " << x;
                // Falling (or level) away from its lead.
                int nearer = x + (x > d.lead_p[k.lead] ? -1 : 1);
                EXPECT_LE(climb[x], climb[nearer]) << "ramp column " << x;
                break;
            }
            case column_kind::valley_column:
                EXPECT_EQ(climb[x], 1) << "valley column " << x;
                break;
        }
    }
    // Leads and fast columns burn to the top; valleys only rows 180-199.
    for (int x = 0; x < 320; ++x) {
        if (climb[x] >= 10) {
            for (int y = 0; y < 200; ++y) ASSERT_LT(screen.at(x, y), 48) << x << "," << y;
        }
        if (climb[x] == 1) {
            for (int y = 0; y < 180; ++y) ASSERT_EQ(screen.at(x, y), background.at(x, y)) << x << "," << y;
            for (int y = 180; y < 200; ++y) ASSERT_LT(screen.at(x, y), 48) << x << "," << y;
        }
    }
    // And the whole frame is exactly those bands over the old picture.
    kvx_frame expected = background;
    for (int x = 0; x < 320; ++x) paint_column(expected, x, climb[x], d.color[x]);
    EXPECT_TRUE(kvx_screen_is("flame_seed_" + std::to_string(seed), expected));
}

// Besides the fixed seeds, three are searched for when gtest generates the parameters, before any
// test runs. They bring out the edge layouts: a lead in column 0, a lead in column 319, and two
// leads side by side.
INSTANTIATE_TEST_SUITE_P(GraphSeeds, GraphFlame,
                         ::testing::Values(1u, 2u, 3u, 42u, 1000u, 65535u, 123456789u,
                                           seed_where([](const flame_draws& d) { return d.lead_p[0] == 0; }),
                                           seed_where([](const flame_draws& d) { return d.lead_p[7] == 319; }),
                                           seed_where([](const flame_draws& d) {
                                               // A gap of 1 needs, for example, leads at 39 and 40;
                                               // half of it is 0, so neither lead has a ramp on
                                               // that side.
                                               for (int c = 0; c < 7; ++c)
                                                   if (d.lead_p[c + 1] - d.lead_p[c] == 1) return true;
                                               return false;
                                           })));

}  // namespace
