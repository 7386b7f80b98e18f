// The software cursors: every case compares the whole screen, so a put-back
// that leaves one stray pixel, or a draw that lands one pixel off, fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GRAPH.h"
#include "frame_check.h"
#include "graph_fixture.h"
#include "pc_memory.h"

namespace {

// The arrow as it should look: 'X' the outline colour, 'o' fill 15, '.' clear.
const char* const arrow_picture[11] = {
    "XX.......",  //
    "XoX......",  //
    "XooX.....",  //
    "XoooX....",  //
    "XooooX...",  //
    "XoooooX..",  //
    "XooooooX.",  //
    "XoooooooX",  //
    "XooXooXXX",  //
    "XXXXXooX.",  //
    ".....XXX.",  //
};

// The expected screen: `f` with the arrow drawn at (x, y), clipped to the frame.
void paint_arrow(kvx_frame& f, int x, int y, uint8_t outline) {
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 9; ++j) {
            char c = arrow_picture[i][j];
            int px = x + j, py = y + i;
            // A '.' leaves f as it is, and the range test keeps f.at inside the frame. With x = -4
            // the columns 0 to 3 are skipped and 4 to 8 are painted.
            if (c == '.' || px < 0 || px >= 320 || py < 0 || py >= 200) continue;
            f.at(px, py) = c == 'X' ? outline : 15;
        }
}

// The expected rectangle outline in colour 15 around the W x H box at (x, y).
void paint_outline(kvx_frame& f, int x, int y, int w, int h) {
    auto dot = [&](int px, int py) {
        if (px >= 0 && px < 320 && py >= 0 && py < 200) f.at(px, py) = 15;
    };
    // The top and bottom edges include the corners, w + 2 pixels each, and the sides add h each.
    // That makes 2w + 2h + 4 pixels, the size the rectangle's store must have.
    for (int c = x - 1; c <= x + w; ++c) {
        dot(c, y - 1);
        dot(c, y + h);
    }
    for (int r = y; r < y + h; ++r) {
        dot(x - 1, r);
        dot(x + w, r);
    }
}

// A small deterministic walk of positions, some off the screen. It never
// yields -1: a position of -1 in OMX or OMY means "nothing saved", so a
// cursor standing at -1 is never taken off (the editor's pointer stays in
// 0-320 and 0-200).
struct walker {
    uint32_t state;
    // Returns a value in lo to hi, both included, except that -1 becomes -2; a range that holds -1
    // should therefore hold -2 as well. The state wraps at 32 bits, and the low 8 bits are dropped
    // because they repeat after few steps.
    int next(int lo, int hi) {
        state = state * 1664525u + 1013904223u;
        int v = lo + int((state >> 8) % uint32_t(hi - lo + 1));
        return v == -1 ? -2 : v;
    }
};

// Runs first in a fresh process: the library's start values.
TEST(GraphCursorStart, GlobalsStartAsDocumented) {
    EXPECT_EQ(OMX, -1);
    EXPECT_EQ(OMY, -1);
    EXPECT_EQ(C_WIDTH, 10);
    EXPECT_EQ(C_HEIGHT, 10);
    EXPECT_EQ(R_BACK_BUF, nullptr);
    for (int i = 0; i < 99; ++i) EXPECT_EQ(BACK_BUF[i], 0) << i;
    // The first put-back finds nothing saved.
    SETMODE(0x13);
    kvx_frame background = graph_test_background();
    kvx_set_screen(background);
    PUT_CURSOR_BBUF(5, 5);
    EXPECT_TRUE(kvx_screen_is("first_put_back", background));
    // The position is recorded even when there was nothing to put back.
    EXPECT_EQ(OMX, 5);
    EXPECT_EQ(OMY, 5);
}

class GraphArrow : public ::testing::Test {
protected:
    void SetUp() override {
        SETMODE(0x13);
        background_ = graph_test_background();
        kvx_set_screen(background_);
        // These globals outlive a test. Without the reset, the first put-back would write the
        // block saved by an earlier test onto the new background.
        OMX = OMY = -1;
    }
    kvx_frame background_;
};

TEST_F(GraphArrow, ShapesMatchTheirPictures) {
    PUT_CURSOR_BUF(100, 50);
    kvx_frame expected = background_;
    paint_arrow(expected, 100, 50, 255);
    EXPECT_TRUE(kvx_screen_is("arrow_shape", expected));

    kvx_set_screen(background_);
    // The combined call first takes off whatever OMX and OMY point at, so they are reset together
    // with the screen.
    OMX = OMY = -1;
    PUT_CURSOR_ABUFFED(100, 50);
    expected = background_;
    paint_arrow(expected, 100, 50, 31);
    EXPECT_TRUE(kvx_screen_is("arrow2_shape", expected));
}

TEST_F(GraphArrow, TransparentBytesKeepTheScreen) {
    PUT_CURSOR_BUF(0, 0);
    // The arrow's first row is "XX.......", so the pixel at offset 8 is clear and the one at
    // offset 0 is outline.
    EXPECT_EQ(VIDEO_BUFFER[8], background_.at(8, 0));
    EXPECT_EQ(VIDEO_BUFFER[0], 255);
    // What was saved is the screen under the whole block, transparent bytes too.
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 9; ++j) EXPECT_EQ(BACK_BUF[i * 9 + j], background_.at(j, i)) << i << "," << j;
}

TEST_F(GraphArrow, TakenOffItLeavesTheScreenAsItWas) {
    // The order is that of a real move: the first call records (10, 10), the second saves the
    // screen there and draws, and the third puts the saved block back at the recorded place before
    // recording (20, 20).
    PUT_CURSOR_BBUF(10, 10);
    PUT_CURSOR_BUF(10, 10);
    PUT_CURSOR_BBUF(20, 20);
    EXPECT_TRUE(kvx_screen_is("arrow_taken_off", background_));
    EXPECT_EQ(OMX, 20);
    EXPECT_EQ(OMY, 20);
}

TEST_F(GraphArrow, NothingIsPutBackWhileEitherPositionIsMinusOne) {
    struct held {
        int16_t omx, omy;
    };
    for (held h : {held{-1, 50}, held{50, -1}, held{-1, -1}}) {
        // The store is filled with 15 so that an unwanted put-back would show as a solid block on
        // the background.
        std::memset(BACK_BUF, 15, sizeof BACK_BUF);
        OMX = h.omx;
        OMY = h.omy;
        PUT_CURSOR_BBUF(60, 60);
        EXPECT_TRUE(kvx_screen_is("no_put_back", background_)) << h.omx << "," << h.omy;
        EXPECT_EQ(OMX, 60);
        EXPECT_EQ(OMY, 60);
    }
}

// At each position: drawn clipped to the frame, the bytes of off-frame pixels
// kept, and the put-back restoring the screen exactly.
TEST_F(GraphArrow, ClippedAtEveryEdge) {
    struct placed {
        const char* name;
        int16_t x, y;
    };
    // The arrow is 9 wide and 11 high, so it just fits at (311, 189): 311 + 9 = 320 and 189 + 11 =
    // 200. At x = 315 only columns 0 to 4 are on the screen, at x = -4 only columns 4 to 8.
    const placed cases[] = {
        {"right_edge_columns_0_to_4", 315, 100}, {"bottom_right_fits_exactly", 311, 189},
        {"one_past_bottom_right", 312, 190},     {"left_edge", -4, 60},
        {"top_edge", 40, -6},                    {"bottom_edge", 70, 195},
        {"top_left_corner", -3, -3},             {"at_320_200_nothing", 320, 200},
        {"at_320_0_nothing", 320, 0},            {"at_0_200_nothing", 0, 200},
        {"far_off_nothing", -200, 32000},
    };
    for (const placed& p : cases) {
        SCOPED_TRACE(p.name);
        kvx_set_screen(background_);
        // A marker value, so that bytes the draw does not save can be told from bytes it does.
        // Those of off-frame pixels must still hold 0xAB afterwards.
        std::memset(BACK_BUF, 0xAB, sizeof BACK_BUF);
        OMX = OMY = -1;
        // Called first only to record the position; the put-back after the checks then knows where
        // the arrow stands.
        PUT_CURSOR_BBUF(p.x, p.y);
        PUT_CURSOR_BUF(p.x, p.y);
        kvx_frame expected = background_;
        paint_arrow(expected, p.x, p.y, 255);
        EXPECT_TRUE(kvx_screen_is(std::string("arrow_") + p.name, expected));
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 9; ++j) {
                int x = p.x + j, y = p.y + i;
                bool inside = x >= 0 && x < 320 && y >= 0 && y < 200;
                EXPECT_EQ(BACK_BUF[i * 9 + j], inside ? background_.at(x, y) : 0xAB) << i << "," << j;
            }
        PUT_CURSOR_BBUF(150, 100);
        EXPECT_TRUE(kvx_screen_is(std::string("arrow_put_back_") + p.name, background_));
    }
}

// The editor's loop: take the arrow off at the old place, draw, put it on at
// the new place; any number of moves leave the picture with one arrow.
TEST_F(GraphArrow, ManyMovesLeaveOnlyTheCurrentArrow) {
    // The seed is fixed, so a failing step comes back at the same position on the next run.
    walker w{7};
    for (int step = 0; step < 300; ++step) {
        int16_t x = int16_t(w.next(-12, 320)), y = int16_t(w.next(-14, 200));
        // OMX still holds the x of the step before, because the put-back comes later. The test for
        // OMX >= 0 also keeps x off -1: from -2 the next column would be the value that means
        // nothing saved.
        if (step % 7 == 3 && OMX >= 0) x = int16_t(OMX + 1);  // overlapping moves
        PUT_CURSOR_BBUF(x, y);
        PUT_CURSOR_BUF(x, y);
        kvx_frame expected = background_;
        paint_arrow(expected, x, y, 255);
        ASSERT_TRUE(kvx_screen_is("arrow_walk", expected)) << "step " << step << " at " << x << "," << y;
    }
    // Takes off the last arrow, so the bare background must be left.
    PUT_CURSOR_BBUF(0, 0);
    EXPECT_TRUE(kvx_screen_is("arrow_walk_end", background_));
}

TEST_F(GraphArrow, CombinedCallMovesTheSecondArrow) {
    walker w{11};
    for (int step = 0; step < 100; ++step) {
        int16_t x = int16_t(w.next(-10, 320)), y = int16_t(w.next(-12, 200));
        // One call does the work of the put-back and the draw, and records the new position
        // itself.
        PUT_CURSOR_ABUFFED(x, y);
        kvx_frame expected = background_;
        paint_arrow(expected, x, y, 31);
        ASSERT_TRUE(kvx_screen_is("arrow2_walk", expected)) << "step " << step;
        EXPECT_EQ(OMX, x);
        EXPECT_EQ(OMY, y);
    }
    // The plain put-back takes the second arrow off too, since both arrows use the same saved
    // block and position.
    PUT_CURSOR_BBUF(0, 0);
    EXPECT_TRUE(kvx_screen_is("arrow2_walk_end", background_));
}

class GraphRectangleCursor : public ::testing::Test {
protected:
    void SetUp() override {
        SETMODE(0x13);
        background_ = graph_test_background();
        kvx_set_screen(background_);
        // Counted before the test makes a store, so that TearDown can tell whether one was left
        // allocated.
        blocks_ = pc_memory_blocks_in_use();
    }
    void TearDown() override {
        // This also runs after tests that have already destroyed their store, so a second call
        // must do no harm. The memory budget is restored because a test may have stopped while it
        // was lowered.
        DESTROY_RECTANGLE_CURSOR();
        pc_memory_set_free(pc_memory_budget);
        EXPECT_EQ(pc_memory_blocks_in_use(), blocks_);
    }
    kvx_frame background_;
    uint32_t blocks_ = 0;
};

TEST_F(GraphRectangleCursor, InitAllocatesOneClearedByteForEachOutlinePixel) {
    uint32_t used = pc_memory_bytes_in_use();
    // Any position but -1 will do: it shows that the init call itself resets both.
    OMX = OMY = 7;
    INIT_RECTANGLE_CURSOR(8, 16);
    ASSERT_NE(R_BACK_BUF, nullptr);
    // 2 * (8 + 2) for the top and bottom edges with their corners, plus 2 * 16 for the sides,
    // makes 52.
    EXPECT_EQ(pc_memory_bytes_in_use() - used, 52u);
    for (int i = 0; i < 52; ++i) EXPECT_EQ(R_BACK_BUF[i], 0) << i;
    EXPECT_EQ(C_WIDTH, 8);
    EXPECT_EQ(C_HEIGHT, 16);
    EXPECT_EQ(OMX, -1);
    EXPECT_EQ(OMY, -1);
    EXPECT_TRUE(kvx_screen_is("rect_init_draws_nothing", background_));
}

TEST_F(GraphRectangleCursor, StoreHoldsTheOutlinePixelsInItsLayout) {
    const int w = 8, h = 5, x = 30, y = 40;
    INIT_RECTANGLE_CURSOR(w, h);
    RECTANGLE_ABUFFED(x, y);
    // The store begins with the top edge, followed by the bottom edge, then the sides as left and
    // right pairs going down. For 8x5 that is bytes 0-9, 10-19 and 20-29. The values are compared
    // with the background because the outline now covers those pixels on the screen.
    for (int c = x - 1; c <= x + w; ++c) {
        EXPECT_EQ(R_BACK_BUF[c - x + 1], background_.at(c, y - 1)) << "top " << c;
        EXPECT_EQ(R_BACK_BUF[c - x + w + 3], background_.at(c, y + h)) << "bottom " << c;
    }
    for (int k = 0; k < h; ++k) {
        EXPECT_EQ(R_BACK_BUF[2 * w + 4 + 2 * k], background_.at(x - 1, y + k)) << "left " << k;
        EXPECT_EQ(R_BACK_BUF[2 * w + 5 + 2 * k], background_.at(x + w, y + k)) << "right " << k;
    }
    kvx_frame expected = background_;
    paint_outline(expected, x, y, w, h);
    EXPECT_TRUE(kvx_screen_is("rect_layout", expected));
    EXPECT_EQ(OMX, x);
    EXPECT_EQ(OMY, y);
}

// Dragged over the picture through overlapping and distant moves, partly
// off the screen, the rectangle leaves nothing behind but its one outline.
TEST_F(GraphRectangleCursor, DraggedManyTimesLeavesOnlyTheCurrentOutline) {
    struct size {
        int16_t w, h;
    };
    for (size s : {size{10, 10}, size{8, 16}, size{16, 8}, size{1, 1}, size{1, 30}, size{40, 2}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // The size before ended with a destroy, which leaves its outline on the screen, so the
        // background is drawn afresh.
        kvx_set_screen(background_);
        INIT_RECTANGLE_CURSOR(s.w, s.h);
        // Each size gets its own seed, such as 1010 for 10x10 and 816 for 8x16, and so its own
        // walk.
        walker wk{uint32_t(s.w * 100 + s.h)};
        int16_t x = 100, y = 100;
        for (int step = 0; step < 200; ++step) {
            switch (step % 4) {
                case 0:  // one pixel, the outlines overlapping
                    x = int16_t(x + (wk.next(0, 1) == 0 ? 1 : -1));
                    y = int16_t(y + wk.next(0, 1));
                    break;
                case 1:  // a short drag
                    x = int16_t(x + wk.next(-5, 5));
                    y = int16_t(y + wk.next(-5, 5));
                    break;
                default:  // anywhere the pointer reaches, edges included
                    x = int16_t(wk.next(-2, 320));
                    y = int16_t(wk.next(-2, 200));
                    break;
            }
            // The walker does not return -1, but adding a step to x or y can still reach it. An
            // outline drawn there would count as nothing saved and stay on the screen at the next
            // move.
            if (x == -1) x = -2;
            if (y == -1) y = -2;
            RECTANGLE_ABUFFED(x, y);
            kvx_frame expected = background_;
            paint_outline(expected, x, y, s.w, s.h);
            ASSERT_TRUE(kvx_screen_is("rect_drag", expected)) << "step " << step << " at " << x << "," << y;
        }
        RECTANGLE_ABUFFED(250, 150);  // far away
        kvx_frame expected = background_;
        paint_outline(expected, 250, 150, s.w, s.h);
        EXPECT_TRUE(kvx_screen_is("rect_drag_far", expected));
        DESTROY_RECTANGLE_CURSOR();
    }
}

TEST_F(GraphRectangleCursor, ClippedAtEveryEdge) {
    struct placed {
        const char* name;
        int16_t x, y;
    };
    // The outline lies one pixel outside the box. At (0, 0) its top and left are at -1 and hidden;
    // at (310, 190) its right and bottom are at 320 and 200 and hidden. At (320, 200) only the
    // corner pixel (319, 199) is left.
    const placed cases[] = {
        {"top_left_shows_bottom_and_right_only", 0, 0},
        {"left_edge", -3, 50},
        {"top_edge", 50, -4},
        {"right_edge", 315, 80},
        {"bottom_edge", 120, 195},
        {"box_ends_on_last_pixel", 310, 190},
        {"at_320_200_only_its_corner", 320, 200},
        {"wholly_off_screen", 400, 300},
    };
    INIT_RECTANGLE_CURSOR(10, 10);
    for (const placed& p : cases) {
        SCOPED_TRACE(p.name);
        // The screen is not reset between cases, so each call must also take off the clipped
        // outline of the case before.
        RECTANGLE_ABUFFED(p.x, p.y);
        kvx_frame expected = background_;
        paint_outline(expected, p.x, p.y, 10, 10);
        EXPECT_TRUE(kvx_screen_is(std::string("rect_") + p.name, expected));
    }
    RECTANGLE_ABUFFED(100, 100);
    kvx_frame expected = background_;
    paint_outline(expected, 100, 100, 10, 10);
    EXPECT_TRUE(kvx_screen_is("rect_back_in_the_middle", expected));
}

TEST_F(GraphRectangleCursor, AtTopLeftOnlyBottomEdgeAndRightSideShow) {
    // The expected pixels are written out by hand here, a check that does not depend on
    // paint_outline.
    INIT_RECTANGLE_CURSOR(8, 16);
    RECTANGLE_ABUFFED(0, 0);
    kvx_frame expected = background_;
    expected.hline(0, 16, 8, 15);                      // row H, columns 0 .. W
    for (int r = 0; r < 16; ++r) expected.at(8, r) = 15;  // column W, rows 0 .. H-1
    EXPECT_TRUE(kvx_screen_is("rect_top_left", expected));
}

TEST_F(GraphRectangleCursor, DestroyReleasesTheStoreAndLeavesTheOutline) {
    uint32_t used = pc_memory_bytes_in_use();
    INIT_RECTANGLE_CURSOR(10, 10);
    RECTANGLE_ABUFFED(50, 50);
    DESTROY_RECTANGLE_CURSOR();
    EXPECT_EQ(pc_memory_bytes_in_use(), used);
    EXPECT_EQ(R_BACK_BUF, nullptr);
    // Only the store goes. The position and size globals keep their values, so R_BACK_BUF is what
    // tells whether a cursor exists.
    EXPECT_EQ(OMX, 50);
    EXPECT_EQ(C_WIDTH, 10);
    kvx_frame expected = background_;
    paint_outline(expected, 50, 50, 10, 10);
    EXPECT_TRUE(kvx_screen_is("rect_destroyed", expected));
    RECTANGLE_ABUFFED(80, 80);  // no store: nothing drawn, nothing put back
    EXPECT_TRUE(kvx_screen_is("rect_after_destroy", expected));
}

TEST_F(GraphRectangleCursor, WithoutAStoreNothingIsDrawnOrSaved) {
    struct sized {
        const char* name;
        int16_t w, h;
        uint32_t free_bytes;
    };
    // The sizes are refused as such, not because the sum fails: -3 by 10 would still give 2 * -3 +
    // 2 * 10 + 4 = 18 bytes. The first case is one byte short of the 44 that 10x10 needs.
    const sized cases[] = {
        {"allocation_fails", 10, 10, 43},  // 44 needed
        {"zero_width", 0, 10, pc_memory_budget},
        {"zero_height", 10, 0, pc_memory_budget},
        {"negative_width", -3, 10, pc_memory_budget},
        {"negative_both", -5, -5, pc_memory_budget},
    };
    for (const sized& c : cases) {
        SCOPED_TRACE(c.name);
        pc_memory_set_free(c.free_bytes);
        uint32_t used = pc_memory_bytes_in_use();
        INIT_RECTANGLE_CURSOR(c.w, c.h);
        EXPECT_EQ(R_BACK_BUF, nullptr);
        EXPECT_EQ(pc_memory_bytes_in_use(), used);
        RECTANGLE_ABUFFED(50, 50);
        // A second move, because the first has nothing earlier to put back even with a store.
        RECTANGLE_ABUFFED(0, 0);
        EXPECT_TRUE(kvx_screen_is(std::string("rect_no_store_") + c.name, background_));
        // Restored within the loop, so the shortage of one case does not decide the next.
        pc_memory_set_free(pc_memory_budget);
    }
}

// The store is indexed by the size it was made for, so changing the size
// globals afterwards cannot take the routines outside it.
TEST_F(GraphRectangleCursor, SizeGlobalsChangedLaterDoNotOverrunTheStore) {
    INIT_RECTANGLE_CURSOR(6, 4);
    // The store for 6x4 has 24 bytes, while 200x150 would take 704. The outline must still be
    // drawn and put back as 6x4.
    C_WIDTH = 200;
    C_HEIGHT = 150;
    RECTANGLE_ABUFFED(20, 20);
    RECTANGLE_ABUFFED(22, 21);
    kvx_frame expected = background_;
    paint_outline(expected, 22, 21, 6, 4);
    EXPECT_TRUE(kvx_screen_is("rect_size_changed", expected));
}

TEST_F(GraphRectangleCursor, HugeBoxesNeedNoWrapAround) {
    // The largest int16_t sides need 2 * 32767 + 2 * 32767 + 4 = 131072 bytes, more than a 16-bit
    // size can hold.
    INIT_RECTANGLE_CURSOR(32767, 32767);
    ASSERT_NE(R_BACK_BUF, nullptr);
    // The right and bottom edges fall at 10 + 32767 = 32777, past int16_t. Wrapped, that would be
    // negative; either way only the top and left edges at 9 may show.
    RECTANGLE_ABUFFED(10, 10);
    kvx_frame expected = background_;
    paint_outline(expected, 10, 10, 32767, 32767);
    EXPECT_TRUE(kvx_screen_is("rect_huge", expected));
    // From -32768 the far edges reach -32768 + 32767 = -1, just off the screen, so only the
    // put-back of the earlier outline is visible.
    RECTANGLE_ABUFFED(-32768, -32768);
    EXPECT_TRUE(kvx_screen_is("rect_huge_moved_off", background_));
}

TEST_F(GraphRectangleCursor, InitAgainGivesTheOldStoreBack) {
    uint32_t used = pc_memory_bytes_in_use();
    INIT_RECTANGLE_CURSOR(10, 10);
    INIT_RECTANGLE_CURSOR(20, 5);
    // Only the second store, 54 bytes, may remain; with the first one's 44 still held the
    // difference would be 98.
    EXPECT_EQ(pc_memory_bytes_in_use() - used, 2u * 20 + 2u * 5 + 4);
}

}  // namespace
