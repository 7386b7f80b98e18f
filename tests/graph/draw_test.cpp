// The drawing layer: every line, outline and bar case is drawn over a busy
// background and the whole frame is compared, so a pixel painted anywhere
// it should not be fails the case (and writes both pictures as PNGs).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GRAPH.h"
#include "frame_check.h"
#include "graph_fixture.h"
#include "pc_dac.h"
#include "pc_memory.h"
#include "pc_rom_font.h"
#include "pc_video.h"

namespace {

// The four primitives of one target: the screen or the double buffer.
struct surface {
    const char* name;
    // Arguments are x1, y, x2, colour, with the row between the two columns, unlike vline, which
    // takes x, y1, y2, colour. Both have the same type, so the compiler can't notice a mix-up.
    void (*hline)(int16_t, int16_t, int16_t, int16_t);
    void (*vline)(int16_t, int16_t, int16_t, int16_t);
    void (*rectangle)(int16_t, int16_t, int16_t, int16_t, int16_t);
    void (*bar)(int16_t, int16_t, int16_t, int16_t, int16_t);
};

// The initialisers follow the field order of surface. HLINE and VLINE have one signature, and
// RECTANGLE and BAR another, so two swapped entries would still compile and only show up as
// failing cases.
const surface on_screen = {"screen", HLINE, VLINE, RECTANGLE, BAR};
const surface on_double_buffer = {"double", HLINE_D, VLINE_D, RECTANGLE_D, BAR_D};

// One row of the shared table. draw makes the call under test on whichever surface it is handed,
// and expect builds the wanted picture by other means, through kvx_frame and the helpers below, so
// the routines are not checked against themselves.
struct draw_case {
    // Goes into the failure trace and, with a prefix for the target, into the name given to the
    // frame comparison, so it should differ from case to case.
    const char* name;
    std::function<void(const surface&)> draw;
    std::function<void(kvx_frame&)> expect;  // paints the expected pixels over the background
};

void set(kvx_frame& f, int x, int y, uint8_t c) { f.at(x, y) = c; }
// The end row is included here but excluded by vline, so expectations are one lower than the call:
// vline(10, 100, 185) is matched by column(f, 10, 100, 184).
void column(kvx_frame& f, int x, int y1, int y2, uint8_t c) {  // rows y1..y2 inclusive
    for (int y = y1; y <= y2; ++y) f.at(x, y) = c;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Both primitive tests walk this same list, which is what holds the screen and the
// double buffer to identical pixels; a new case is run on both.
const std::vector<draw_case>& draw_cases() {
    // Colours are passed as 16 bits but only the low byte counts: 0x10F is 271 and leaves 0x0F, or
    // 15, while -56 leaves 256 - 56 = 200. Coordinates reach the ends of the int16_t range on
    // purpose, as clipping has to hold there too: a bar from -32768 to 32767 is expected to fill
    // just the frame.
    static const std::vector<draw_case> cases = {
        // Horizontal lines: x2 is included; the row must lie in the frame.
        {"hline_single_pixel", [](const surface& s) { s.hline(10, 5, 10, 15); },
         [](kvx_frame& f) { set(f, 10, 5, 15); }},
        {"hline_reversed_draws_nothing", [](const surface& s) { s.hline(11, 5, 10, 15); },
         [](kvx_frame&) {}},
        {"hline_clipped_left", [](const surface& s) { s.hline(-5, 0, 3, 15); },
         [](kvx_frame& f) { f.hline(0, 0, 3, 15); }},
        {"hline_clipped_right_on_last_row", [](const surface& s) { s.hline(318, 199, 400, 15); },
         [](kvx_frame& f) { f.hline(318, 199, 319, 15); }},
        {"hline_ends_on_column_319", [](const surface& s) { s.hline(300, 50, 319, 15); },
         [](kvx_frame& f) { f.hline(300, 50, 319, 15); }},
        {"hline_row_200_draws_nothing", [](const surface& s) { s.hline(0, 200, 319, 15); },
         [](kvx_frame&) {}},
        {"hline_row_minus_1_draws_nothing", [](const surface& s) { s.hline(0, -1, 319, 15); },
         [](kvx_frame&) {}},
        {"hline_wholly_left_draws_nothing", [](const surface& s) { s.hline(-40, 7, -1, 15); },
         [](kvx_frame&) {}},
        {"hline_wholly_right_draws_nothing", [](const surface& s) { s.hline(320, 7, 500, 15); },
         [](kvx_frame&) {}},
        {"hline_whole_16_bit_range", [](const surface& s) { s.hline(-32768, 100, 32767, 15); },
         [](kvx_frame& f) { f.hline(0, 100, 319, 15); }},
        {"hline_only_low_byte_of_colour", [](const surface& s) { s.hline(20, 30, 25, 0x10F); },
         [](kvx_frame& f) { f.hline(20, 30, 25, 15); }},
        {"hline_negative_colour_low_byte", [](const surface& s) { s.hline(20, 30, 25, -56); },
         [](kvx_frame& f) { f.hline(20, 30, 25, 200); }},

        // Vertical lines: y2 is excluded.
        {"vline_single_pixel", [](const surface& s) { s.vline(10, 5, 6, 15); },
         [](kvx_frame& f) { set(f, 10, 5, 15); }},
        {"vline_empty_range_draws_nothing", [](const surface& s) { s.vline(10, 5, 5, 15); },
         [](kvx_frame&) {}},
        {"vline_reversed_draws_nothing", [](const surface& s) { s.vline(10, 6, 5, 15); },
         [](kvx_frame&) {}},
        {"vline_stops_one_row_early", [](const surface& s) { s.vline(10, 100, 185, 15); },
         [](kvx_frame& f) { column(f, 10, 100, 184, 15); }},
        {"vline_column_320_draws_nothing", [](const surface& s) { s.vline(320, 0, 199, 15); },
         [](kvx_frame&) {}},
        {"vline_column_minus_1_draws_nothing", [](const surface& s) { s.vline(-1, 0, 199, 15); },
         [](kvx_frame&) {}},
        {"vline_clipped_top", [](const surface& s) { s.vline(5, -3, 2, 15); },
         [](kvx_frame& f) { column(f, 5, 0, 1, 15); }},
        {"vline_clipped_bottom_on_column_319", [](const surface& s) { s.vline(319, 190, 32767, 15); },
         [](kvx_frame& f) { column(f, 319, 190, 199, 15); }},
        {"vline_ending_at_200_reaches_row_199", [](const surface& s) { s.vline(0, 198, 200, 15); },
         [](kvx_frame& f) { column(f, 0, 198, 199, 15); }},
        {"vline_wholly_below_draws_nothing", [](const surface& s) { s.vline(7, 200, 300, 15); },
         [](kvx_frame&) {}},
        {"vline_only_low_byte_of_colour", [](const surface& s) { s.vline(40, 10, 13, 0x10F); },
         [](kvx_frame& f) { column(f, 40, 10, 12, 15); }},

        // Outlines: top, bottom, left, right; the sides stop at y2 - 1.
        {"rectangle_screen_border", [](const surface& s) { s.rectangle(0, 0, 319, 199, 15); },
         [](kvx_frame& f) {
             // The sides of the call end at row 198, since they exclude y2, and the bottom line
             // supplies the corners on row 199. Together they cover rows 0 to 199, so whole
             // columns can be expected here.
             f.hline(0, 0, 319, 15);
             f.hline(0, 199, 319, 15);
             column(f, 0, 0, 199, 15);
             column(f, 319, 0, 199, 15);
         }},
        {"rectangle_single_pixel", [](const surface& s) { s.rectangle(5, 5, 5, 5, 15); },
         [](kvx_frame& f) { set(f, 5, 5, 15); }},
        {"rectangle_upside_down_has_no_sides", [](const surface& s) { s.rectangle(10, 20, 30, 10, 15); },
         [](kvx_frame& f) {
             // Both rows are still drawn, because each has x1 <= x2 and the order of the rows does
             // not matter to them. The sides would run from 20 down to 10, a reversed range, and
             // so paint nothing.
             f.hline(10, 20, 30, 15);
             f.hline(10, 10, 30, 15);
         }},
        {"rectangle_right_to_left_has_no_rows", [](const surface& s) { s.rectangle(30, 10, 10, 20, 15); },
         [](kvx_frame& f) {
             // Here the rows run from 30 back to 10 and vanish, while the sides remain. They stop
             // at row 19, and with no bottom line nothing fills row 20.
             column(f, 30, 10, 19, 15);
             column(f, 10, 10, 19, 15);
         }},
        {"rectangle_closed_outline", [](const surface& s) { s.rectangle(10, 10, 20, 15, 15); },
         [](kvx_frame& f) {
             f.hline(10, 10, 20, 15);
             f.hline(10, 15, 20, 15);
             // The call's own side covers rows 10 to 14; row 15 in this column comes from the
             // bottom line.
             column(f, 10, 10, 15, 15);
             column(f, 20, 10, 15, 15);
         }},
        {"rectangle_two_pixels_high", [](const surface& s) { s.rectangle(50, 60, 53, 61, 15); },
         [](kvx_frame& f) {
             // The sides cover only row 60, which the top line has already painted, so two rows
             // make up the whole outline.
             f.hline(50, 60, 53, 15);
             f.hline(50, 61, 53, 15);
         }},
        {"rectangle_over_top_left_corner", [](const surface& s) { s.rectangle(-5, -5, 5, 5, 15); },
         [](kvx_frame& f) {
             // The top row and the left side lie at -5 and disappear entirely; they are not moved
             // to the frame's edge. What is left is the bottom row cut to columns 0 to 5 and the
             // right side cut to start at row 0.
             f.hline(0, 5, 5, 15);
             column(f, 5, 0, 5, 15);
         }},
        {"rectangle_over_bottom_right_corner", [](const surface& s) { s.rectangle(310, 190, 330, 210, 15); },
         [](kvx_frame& f) {
             // The mirror case: the bottom row at 210 and the right side at 330 are dropped, and
             // the two remaining lines are cut at column 319 and row 199.
             f.hline(310, 190, 319, 15);
             column(f, 310, 190, 199, 15);
         }},
        {"rectangle_wholly_outside_draws_nothing", [](const surface& s) { s.rectangle(320, 200, 400, 300, 15); },
         [](kvx_frame&) {}},

        // Bars: every row and column inclusive.
        {"bar_clears_whole_frame_to_0", [](const surface& s) { s.bar(0, 0, 319, 299, 0); },
         [](kvx_frame& f) { f.fill(0); }},
        {"bar_reversed_rows_draws_nothing", [](const surface& s) { s.bar(0, 10, 319, 9, 15); },
         [](kvx_frame&) {}},
        {"bar_reversed_columns_draws_nothing", [](const surface& s) { s.bar(12, 10, 11, 20, 15); },
         [](kvx_frame&) {}},
        {"bar_small_box_inclusive", [](const surface& s) { s.bar(10, 10, 12, 11, 15); },
         [](kvx_frame& f) { f.box(10, 10, 12, 11, 15); }},
        {"bar_single_pixel", [](const surface& s) { s.bar(319, 199, 319, 199, 15); },
         [](kvx_frame& f) { set(f, 319, 199, 15); }},
        {"bar_clipped_bottom_left", [](const surface& s) { s.bar(-3, 198, 2, 205, 15); },
         [](kvx_frame& f) { f.box(0, 198, 2, 199, 15); }},
        {"bar_whole_16_bit_range", [](const surface& s) { s.bar(-32768, -32768, 32767, 32767, 15); },
         [](kvx_frame& f) { f.fill(15); }},
        {"bar_wholly_above_draws_nothing", [](const surface& s) { s.bar(0, -20, 319, -1, 15); },
         [](kvx_frame&) {}},
        {"bar_only_low_byte_of_colour", [](const surface& s) { s.bar(100, 100, 101, 101, 0x10F); },
         [](kvx_frame& f) { f.box(100, 100, 101, 101, 15); }},
    };
    return cases;
}

// Gives each test mode 0x13 and a cleared double buffer. The buffer itself is global and outlives
// a test, so later tests get the same memory, wiped again by INIT_DOUBLE_BUFFER.
class GraphDraw : public ::testing::Test {
protected:
    void SetUp() override {
        SETMODE(0x13);
        INIT_DOUBLE_BUFFER();
        // A fatal failure in SetUp makes gtest skip the test body, so the bodies may use
        // DOUBLE_BUFFER without checking it.
        ASSERT_NE(DOUBLE_BUFFER, nullptr);
    }
};

// Copies the 320 * 200 = 64000 pixels only. The buffer has one more byte, at index 64000, which
// tests that care about it must check themselves.
kvx_frame double_buffer_frame() {
    kvx_frame f;
    std::memcpy(f.pixels.data(), DOUBLE_BUFFER, 64000);
    return f;
}

// Also leaves the spare byte as it was, so it can be set before or after this call.
void set_double_buffer(const kvx_frame& f) { std::memcpy(DOUBLE_BUFFER, f.pixels.data(), 64000); }

TEST_F(GraphDraw, ScreenPrimitivesPaintExactlyTheirPixels) {
    for (const draw_case& c : draw_cases()) {
        SCOPED_TRACE(c.name);
        kvx_frame expected = graph_test_background();
        // Both targets must hold the background before the draw call, and expect may paint on the
        // local copy only after that copy has been loaded into them. Painting it earlier would put
        // the answer on the screen and hide a routine that draws nothing.
        kvx_set_screen(expected);
        set_double_buffer(expected);
        c.draw(on_screen);
        c.expect(expected);
        EXPECT_TRUE(kvx_screen_is(std::string("screen_") + c.name, expected));
        // The background is fetched anew because expected now carries the case's pixels. This
        // relies on graph_test_background giving the same picture on every call.
        EXPECT_TRUE(kvx_frames_equal(std::string("screen_") + c.name + "_double_untouched",
                                     graph_test_background(), double_buffer_frame()));
    }
}

// The double-buffer routines paint the same pixels as the screen routines
// (pixels outside the frame are skipped, never wrapped into the next row),
// and leave the screen and the spare byte alone.
TEST_F(GraphDraw, DoubleBufferPrimitivesPaintTheSamePixelsOffScreen) {
    for (const draw_case& c : draw_cases()) {
        SCOPED_TRACE(c.name);
        kvx_frame expected = graph_test_background();
        kvx_set_screen(expected);
        set_double_buffer(expected);
        // A marker just past the last pixel, renewed for each case. Row 200, column 0 would fall
        // on offset 200 * 320 = 64000, so a row check that is off by one shows up here even though
        // all 64000 pixels still match.
        DOUBLE_BUFFER[64000] = 0x5A;
        c.draw(on_double_buffer);
        c.expect(expected);
        EXPECT_TRUE(kvx_frames_equal(std::string("double_") + c.name, expected, double_buffer_frame()));
        EXPECT_TRUE(kvx_screen_is(std::string("double_") + c.name + "_screen_untouched", graph_test_background()));
        EXPECT_EQ(DOUBLE_BUFFER[64000], 0x5A);
    }
}

TEST_F(GraphDraw, ShowDoubleBufferCopiesTheFrameOnlyWhenAsked) {
    kvx_frame background = graph_test_background();
    kvx_set_screen(background);
    // SetUp left the double buffer all zero and it is not loaded with the background here, so
    // after the copy the two shapes must stand on black with nothing of the old screen left.
    BAR_D(10, 10, 50, 40, 15);
    RECTANGLE_D(100, 100, 150, 150, 200);
    EXPECT_TRUE(kvx_screen_is("before_show", background));
    SHOW_DOUBLE_BUFFER();
    kvx_frame expected;
    expected.box(10, 10, 50, 40, 15);
    expected.hline(100, 100, 150, 200);
    expected.hline(100, 150, 150, 200);
    // Rows 100 to 149 are the sides without their last row; the line at row 150 above has already
    // filled both bottom corners.
    for (int y = 100; y < 150; ++y) expected.at(100, y) = expected.at(150, y) = 200;
    EXPECT_TRUE(kvx_screen_is("after_show", expected));
}

TEST_F(GraphDraw, FreshDoubleBufferIsClearIncludingTheSpareByte) {
    // Fills all 64001 bytes with a non-zero value first, otherwise a buffer that was already clear
    // would pass without being cleared.
    std::memset(DOUBLE_BUFFER, 7, 64001);
    INIT_DOUBLE_BUFFER();  // a second call keeps the same buffer and clears it
    for (int i = 0; i < 64001; ++i) ASSERT_EQ(DOUBLE_BUFFER[i], 0) << "byte " << i;
    // Puts a busy picture on the screen, so that a copy that did nothing could not be mistaken for
    // a copy of zeros.
    kvx_set_screen(graph_test_background());
    SHOW_DOUBLE_BUFFER();
    EXPECT_TRUE(kvx_screen_is("show_fresh_double_buffer", kvx_frame{}));
}

TEST_F(GraphDraw, DoubleBufferIsMadeOnceFromTheMachinesHeap) {
    uint8_t* first = DOUBLE_BUFFER;
    // Read after SetUp has made the buffer, so the figure already includes it. A second allocation
    // would raise the count even if the pointer were put back.
    uint32_t used = pc_memory_bytes_in_use();
    INIT_DOUBLE_BUFFER();
    EXPECT_EQ(DOUBLE_BUFFER, first);
    EXPECT_EQ(pc_memory_bytes_in_use(), used);
}

// Saves the double buffer aside so that a test can run as if none were made.
class GraphNoDoubleBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        SETMODE(0x13);
        // The pointer has to be saved before it is cleared, as TearDown needs it to hand the
        // shared buffer back to the other tests.
        saved_ = DOUBLE_BUFFER;
        DOUBLE_BUFFER = nullptr;
    }
    void TearDown() override {
        // Frees only a buffer the test made itself. The saved one is still wanted by later tests,
        // and the comparison keeps it from being released if a test put it back.
        if (DOUBLE_BUFFER != nullptr && DOUBLE_BUFFER != saved_) farfree(DOUBLE_BUFFER);
        DOUBLE_BUFFER = saved_;
        // A test may have lowered the free heap, and this setting is global, so it is put back for
        // whatever runs next.
        pc_memory_set_free(pc_memory_budget);
    }
    uint8_t* saved_ = nullptr;
};

TEST_F(GraphNoDoubleBuffer, RoutinesDoNothingBeforeTheBufferIsMade) {
    kvx_frame background = graph_test_background();
    kvx_set_screen(background);
    PLOT_PIXEL_FAST_D(10, 10, 15);
    // With no buffer there is nothing to read, and the reader answers 0, the same value it gives
    // for a pixel outside the frame.
    EXPECT_EQ(GET_PIXEL_D(10, 10), 0);
    HLINE_D(0, 0, 319, 15);
    VLINE_D(0, 0, 200, 15);
    RECTANGLE_D(0, 0, 319, 199, 15);
    BAR_D(0, 0, 319, 199, 15);
    // Must not copy from the null pointer; the background comparison below proves the screen was
    // left as it was.
    SHOW_DOUBLE_BUFFER();
    EXPECT_EQ(DOUBLE_BUFFER, nullptr);
    EXPECT_TRUE(kvx_screen_is("no_double_buffer", background));
}

TEST_F(GraphNoDoubleBuffer, FailedAllocationLeavesItNullAndHarmless) {
    // The buffer needs 64001 bytes, the 64000 pixels and the spare byte, so this is the largest
    // amount that must still fail.
    pc_memory_set_free(64000);  // one byte short
    INIT_DOUBLE_BUFFER();
    EXPECT_EQ(DOUBLE_BUFFER, nullptr);
    kvx_frame background = graph_test_background();
    kvx_set_screen(background);
    BAR_D(0, 0, 319, 199, 15);
    PLOT_PIXEL_FAST_D(1, 1, 15);
    SHOW_DOUBLE_BUFFER();
    EXPECT_TRUE(kvx_screen_is("failed_double_buffer", background));

    pc_memory_set_free(64001);  // exactly enough: a later call may still make it
    INIT_DOUBLE_BUFFER();
    ASSERT_NE(DOUBLE_BUFFER, nullptr);
    // Nothing is left over, so the request was for exactly 64001 bytes and the failed attempt
    // before it kept nothing.
    EXPECT_EQ(farcoreleft(), 0u);
}

struct point {
    int x, y;
};

TEST_F(GraphDraw, PixelsReadBackWhatWasPlotted) {
    // The four corners, where the offset arithmetic is at its limits, and two inner points. All
    // are different, so no later plot overwrites an earlier one.
    const point inside[] = {{0, 0}, {319, 0}, {0, 199}, {319, 199}, {160, 100}, {1, 198}};
    kvx_frame expected = graph_test_background();
    kvx_set_screen(expected);
    set_double_buffer(expected);
    // Steps by 2 so the screen gets even values and the double buffer the odd ones after them: 200
    // and 201, then 202 and 203, up to 210 and 211. A reader that used the wrong target would
    // return a different number.
    uint8_t v = 200;
    for (point p : inside) {
        PLOT_PIXEL_FAST(p.x, p.y, v);
        PLOT_PIXEL_FAST_D(p.x, p.y, uint8_t(v + 1));
        EXPECT_EQ(GET_PIXEL(p.x, p.y), v) << p.x << "," << p.y;
        EXPECT_EQ(GET_PIXEL_D(p.x, p.y), uint8_t(v + 1)) << p.x << "," << p.y;
        expected.at(p.x, p.y) = v;
        v += 2;
    }
    EXPECT_TRUE(kvx_screen_is("plotted_pixels", expected));
    // The screen reader reads the screen, not the double buffer.
    DOUBLE_BUFFER[0] = 9;
    // Both buffers are written directly, past the plot routines, so the readers are checked on
    // their own and not only against their matching writers.
    VIDEO_BUFFER[0] = 8;
    EXPECT_EQ(GET_PIXEL(0, 0), 8);
    EXPECT_EQ(GET_PIXEL_D(0, 0), 9);
}

TEST_F(GraphDraw, PixelsOutsideTheFrameAreSkippedAndReadAsZero) {
    // Several of these would land on real pixels if only the offset y * 320 + x were checked:
    // (320, 0) is offset 320, the start of row 1, and (-1, 199) is 63679, the end of row 198. Each
    // coordinate therefore needs its own range check. (0, 200) would hit the spare byte.
    const point outside[] = {{-1, 0},   {320, 0},   {0, -1},      {0, 200},     {320, 199},
                             {-1, 199}, {319, 200}, {-32768, 0}, {32767, 32767}, {100, -32768}};
    kvx_frame background = graph_test_background();
    kvx_set_screen(background);
    set_double_buffer(background);
    DOUBLE_BUFFER[64000] = 0x5A;
    for (point p : outside) {
        PLOT_PIXEL_FAST(p.x, p.y, 15);
        PLOT_PIXEL_FAST_D(p.x, p.y, 15);
        EXPECT_EQ(GET_PIXEL(p.x, p.y), 0) << p.x << "," << p.y;
        EXPECT_EQ(GET_PIXEL_D(p.x, p.y), 0) << p.x << "," << p.y;
    }
    EXPECT_TRUE(kvx_screen_is("pixels_outside_screen", background));
    EXPECT_TRUE(kvx_frames_equal("pixels_outside_double", background, double_buffer_frame()));
    EXPECT_EQ(DOUBLE_BUFFER[64000], 0x5A);
}

TEST(GraphDrawGlobals, PointersNameTheMachinesMemory) {
    EXPECT_EQ(VIDEO_BUFFER, pc_vga_memory);
    // The two pointers have different types, so both are cast to void* to compare the addresses
    // alone.
    EXPECT_EQ(static_cast<void*>(VIDEO_BUFFER_W), static_cast<void*>(pc_vga_memory));
    EXPECT_EQ(ROM_FONT, pc_rom_font);
}

TEST(GraphDrawGlobals, SetModeClearsTheScreenAndResetsThePalette) {
    SETMODE(0x13);
    // Dirties the pixels and one palette register first, so the checks after the mode changes can
    // tell a reset from a state that was right to begin with.
    std::memset(pc_vga_memory, 33, 64000);
    RGB_color_typ c = {1, 2, 3};
    SET_PALETTE_REGISTER(4, &c);
    SETMODE(0x03);
    EXPECT_EQ(pc_video_mode(), 0x03);
    SETMODE(0x13);
    EXPECT_EQ(pc_video_mode(), 0x13);
    EXPECT_TRUE(kvx_screen_is("after_setmode", kvx_frame{}));
    RGB_color_typ now;
    GET_PALETTE_REGISTER(4, &now);
    pc_dac_entry def = pc_dac_default(4);
    EXPECT_EQ(now, (RGB_color_typ{def.red, def.green, def.blue}));
}

}  // namespace
