// Keyboard codes and mouse counts as the programs read them.
#include <gtest/gtest.h>

#include "headless_host.h"
#include "pc_host.h"
#include "pc_keyboard.h"
#include "pc_mouse.h"

namespace {

TEST(Keyboard, AnExtendedKeyIsTwoCodesEachByItsOwnGetch) {
    pc_key_clear();
    headless_options options;
    options.throw_on_exhausted = true;
    headless_install(headless_script().extended(pc_scan::f1).key('a'), options);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(getch(), 0x3B);
    EXPECT_EQ(getch(), 'a');
}

TEST(Keyboard, KbhitTakesNothing) {
    pc_key_clear();
    pc_key_push('z');
    pc_set_host(nullptr);  // no host: polls answer at once
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(getch(), 'z');
}

// The first waiting key of a set is taken from among the others, which stay
// in their order; an extended key's scan code is never taken for a character.
TEST(Keyboard, TakingTheFirstKeyOfASetLeavesTheOthersInOrder) {
    pc_key_clear();
    pc_key_push('x');
    pc_key_push_extended(0x41);  // F7: its scan code is the code of 'A'
    pc_key_push('+');
    EXPECT_EQ(pc_key_take_first_of("aA"), -1);
    pc_key_push('a');
    pc_key_push('A');
    EXPECT_EQ(pc_key_take_first_of("aA"), 'a');
    const int rest[] = {'x', 0, 0x41, '+', 'A'};
    ASSERT_EQ(pc_key_count(), 5);
    for (int code : rest) EXPECT_EQ(pc_key_take(), code);
    EXPECT_EQ(pc_key_take_first_of("aA"), -1);  // nothing waits
}

TEST(Mouse, EachReadOfTheMotionCountersZeroesThem) {
    pc_mouse_reset();
    pc_set_host(nullptr);  // no host: polls answer at once
    pc_mouse_add_motion(5, -3);
    pc_mouse_add_motion(2, 1);
    int16_t dx = 0, dy = 0;
    mouse_read_motion_counters(&dx, &dy);
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, -2);
    mouse_read_motion_counters(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST(Mouse, CountsSaturateAtTheSixteenBitRange) {
    pc_mouse_reset();
    pc_set_host(nullptr);  // no host: polls answer at once
    pc_mouse_add_motion(30000, -30000);
    pc_mouse_add_motion(30000, -30000);
    int16_t dx = 0, dy = 0;
    mouse_read_motion_counters(&dx, &dy);
    EXPECT_EQ(dx, 32767);
    EXPECT_EQ(dy, -32768);
}

TEST(Mouse, ButtonWordBits) {
    pc_mouse_reset();
    pc_set_host(nullptr);  // no host: polls answer at once
    pc_mouse_set_buttons(pc_mouse_left | pc_mouse_middle);
    EXPECT_FALSE(pc_mouse_buttons_seen());
    EXPECT_EQ(mouse_get_button_status(), 5);
    EXPECT_TRUE(pc_mouse_buttons_seen());
}

}  // namespace
