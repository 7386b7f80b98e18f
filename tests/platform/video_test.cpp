// The BIOS mode set and its two side effects.
#include <gtest/gtest.h>

#include "pc_console.h"
#include "pc_dac.h"
#include "pc_host.h"
#include "pc_video.h"

namespace {

// Puts non-default values into the frame, a text cell, a DAC register and the pixel mask, so the
// checks after a mode set cannot pass on state that was clean already.
void scribble() {
    for (int i = 0; i < pc_frame_bytes; i += 7) pc_vga_memory[i] = static_cast<uint8_t>(i);
    pc_text_screen[3][4] = {'x', 0x1F};
    // The index port selects register 200, and the three data writes below fill its red, green and
    // blue in turn.
    outportb(pc_dac_port_write_index, 200);
    for (int i = 0; i < 3; ++i) outportb(pc_dac_port_data, 1);
    outportb(pc_dac_port_mask, 0x0F);
}

void expect_default_dac() {
    EXPECT_EQ(pc_dac_pixel_mask(), 0xFF);
    for (int i = 0; i < 256; ++i) {
        pc_dac_entry e = pc_dac_register(i), d = pc_dac_default(i);
        EXPECT_TRUE(e.red == d.red && e.green == d.green && e.blue == d.blue) << "register " << i;
    }
}

TEST(ModeSet, Mode13hClearsTheFrameAndReloadsTheDac) {
    scribble();
    bios_set_video_mode(0x13);
    EXPECT_EQ(pc_video_mode(), 0x13);
    // ASSERT stops at the first stale byte; EXPECT could report thousands of them.
    for (int i = 0; i < pc_frame_bytes; ++i) ASSERT_EQ(pc_vga_memory[i], 0) << "byte " << i;
    expect_default_dac();
}

TEST(ModeSet, Mode03hClearsTheTextScreenHomesTheCursorAndReloadsTheDac) {
    scribble();
    // Cursor and attribute must differ from 0, 0 and 0x07 beforehand, or the last checks would
    // prove nothing.
    gotoxy(10, 10);
    textattr(0x4E);
    bios_set_video_mode(0x03);
    EXPECT_EQ(pc_video_mode(), 0x03);
    for (int r = 0; r < pc_text_rows; ++r) {
        for (int c = 0; c < pc_text_cols; ++c) {
            ASSERT_EQ(pc_text_screen[r][c].ch, ' ');
            ASSERT_EQ(pc_text_screen[r][c].attr, 0x07);
        }
    }
    EXPECT_EQ(pc_video_cursor()->col, 0);
    EXPECT_EQ(pc_video_cursor()->row, 0);
    EXPECT_EQ(pc_console_attr(), 0x07);
    expect_default_dac();
}

}  // namespace
