// The host core's view rules: where the picture lies in a window, the first
// window size, and how pointer motion becomes mouse counts.
#include <gtest/gtest.h>

#include "pc_view.h"

namespace {

struct fit_case {
    const char* name;
    int width, height;  // the window's drawable area
    int kx, ky, x, y;   // the picture in it
};
// googletest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const fit_case& c, std::ostream* os) { *os << c.name; }

// The spare space is halved on each axis. At 1000x700 three columns a pixel would fit, but 3x4
// needs 800 rows, so 2x2 gives 640x400 at (360 / 2, 300 / 2) = (180, 150). At 1920x999 a single
// missing row rules out 4x5, and the 199 rows left over by 3x4 round down to 99. A window below
// 320x200 keeps 1x1 at (0, 0), not at a negative offset.
const fit_case fit_cases[] = {
    {"smaller_than_the_picture", 300, 150, 1, 1, 0, 0},
    {"exactly_1x", 320, 200, 1, 1, 0, 0},
    {"2x2_letterboxed", 1000, 700, 2, 2, 180, 150},
    {"3x4_needs_960x800", 960, 800, 3, 4, 0, 0},
    {"wide_but_short_stays_3x4", 1920, 999, 3, 4, 480, 99},
    {"first_size_4x5", 1280, 1000, 4, 5, 0, 0},
    {"exact_4_3_at_5x6", 1600, 1200, 5, 6, 0, 0},
    {"full_hd_screen", 1920, 1080, 4, 5, 320, 40},
    {"4k_screen", 3840, 2160, 8, 10, 640, 80},
};

class Fit : public ::testing::TestWithParam<fit_case> {};

TEST_P(Fit, PlacesThePicture) {
    const fit_case& c = GetParam();
    const pc_view v = pc_view_fit(c.width, c.height);
    EXPECT_EQ(v.kx, c.kx);
    EXPECT_EQ(v.ky, c.ky);
    EXPECT_EQ(v.x, c.x);
    EXPECT_EQ(v.y, c.y);
    EXPECT_EQ(v.w, 320 * c.kx);
    EXPECT_EQ(v.h, 200 * c.ky);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Fit, ::testing::ValuesIn(fit_cases),
                         [](const ::testing::TestParamInfo<fit_case>& info) {
                             // googletest takes only letters, digits and underscores here, and
                             // each name once per suite, which binds the names in the table.
                             return std::string(info.param.name);
                         });

TEST(Fit, RowsFactorIsTheNearestToTheCrtAspect) {
    // ky / kx as near 1.2 as whole numbers get.
    const int expected[] = {0, 1, 2, 4, 5, 6, 7, 8, 10, 11, 12};
    // expected[0] only pads the table so that kx can index it. For kx 2 the ideal is 2.4, hence 2;
    // for kx 3 it is 3.6, hence 4.
    for (int kx = 1; kx <= 10; ++kx) EXPECT_EQ(pc_view_rows_factor(kx), expected[kx]) << "kx " << kx;
}

struct first_size_case {
    const char* name;
    int desktop_w, desktop_h;  // usable area, frame already taken off
    int w, h;
};
void PrintTo(const first_size_case& c, std::ostream* os) { *os << c.name; }

// A desktop beyond 1280x1000 does not raise the first size, and an unknown one gets it in full.
// With 989 rows 4x5 is 11 rows too tall, so the window drops to 960x800; below 320x200 it shrinks
// no further.
const first_size_case first_size_cases[] = {
    {"unknown_desktop", 0, 0, 1280, 1000},
    {"large_desktop_stops_at_4x5", 3824, 2096, 1280, 1000},
    {"desktop_just_fits_4x5", 1280, 1000, 1280, 1000},
    {"full_hd_desktop", 1904, 1016, 1280, 1000},
    {"full_hd_desktop_with_a_panel", 1904, 989, 960, 800},
    {"small_desktop", 1008, 704, 640, 400},
    {"tiny_desktop", 300, 180, 320, 200},
};

class FirstSize : public ::testing::TestWithParam<first_size_case> {};

TEST_P(FirstSize, FitsTheDesktop) {
    const first_size_case& c = GetParam();
    const pc_view v = pc_view_first_size(c.desktop_w, c.desktop_h);
    EXPECT_EQ(v.w, c.w);
    EXPECT_EQ(v.h, c.h);
}

INSTANTIATE_TEST_SUITE_P(Desktops, FirstSize, ::testing::ValuesIn(first_size_cases),
                         [](const ::testing::TestParamInfo<first_size_case>& info) {
                             return std::string(info.param.name);
                         });

struct motion_case {
    const char* name;
    double view_w, view_h;
    std::vector<std::pair<int, int>> moves;   // pointer motion, in window units
    std::vector<std::pair<int, int>> counts;  // what each move reports
};
void PrintTo(const motion_case& c, std::ostream* os) { *os << c.name; }

// Each axis has its own scale: 1280 / 320 = 4 units a column, 1000 / 200 = 5 a row. At 960 high a
// row is 4.8 units, so 24 gives 5, 12 gives 2.5 reported as 2, and the next 12 joins the kept half
// to give 3. Negative halves round toward zero: -0.5 reports 0, then the sum reports -1.
const motion_case motion_cases[] = {
    {"one_count_per_block_of_4x5", 1280, 1000, {{8, 10}, {-4, -5}}, {{2, 2}, {-1, -1}}},
    {"fractions_are_kept", 1280, 1000, {{3, 4}, {1, 1}, {3, 4}, {1, 1}}, {{0, 0}, {1, 1}, {0, 0}, {1, 1}}},
    {"back_and_forth_loses_nothing", 1280, 1000, {{3, 3}, {-3, -3}, {4, 5}}, {{0, 0}, {0, 0}, {1, 1}}},
    {"negative_fractions_are_kept", 640, 400, {{-1, -1}, {-1, -1}}, {{0, 0}, {-1, -1}}},
    {"uneven_rows_of_4_8", 1280, 960, {{0, 24}, {0, 12}, {0, 12}}, {{0, 5}, {0, 2}, {0, 3}}},
    {"picture_at_1x", 320, 200, {{7, -9}}, {{7, -9}}},
    {"no_picture_no_counts", 0, 0, {{50, 50}}, {{0, 0}}},
};

class Motion : public ::testing::TestWithParam<motion_case> {};

TEST_P(Motion, BecomesPicturePixels) {
    const motion_case& c = GetParam();
    // One state serves the whole case, since it carries the fractions from move to move; a new one
    // inside the loop would lose them.
    pc_motion m;
    ASSERT_EQ(c.moves.size(), c.counts.size());
    for (size_t i = 0; i < c.moves.size(); ++i) {
        // No case expects 99, so a call that leaves an output unwritten fails, the one without a
        // picture included.
        int dx = 99, dy = 99;
        pc_motion_counts(&m, c.moves[i].first, c.moves[i].second, c.view_w, c.view_h, &dx, &dy);
        EXPECT_EQ(std::make_pair(dx, dy), c.counts[i]) << "move " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, Motion, ::testing::ValuesIn(motion_cases),
                         [](const ::testing::TestParamInfo<motion_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
