// The DAC behind its ports, as the hardware behaves.
#include <gtest/gtest.h>

#include "pc_dac.h"
#include "pc_host.h"

namespace {

// The three data bytes go to one port, so only their order tells the components apart: red, then
// green, then blue.
void write_register(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    outportb(pc_dac_port_write_index, index);
    outportb(pc_dac_port_data, r);
    outportb(pc_dac_port_data, g);
    outportb(pc_dac_port_data, b);
}

class Dac : public ::testing::Test {
protected:
    // The registers and the mask outlive a test, so each one starts from the reset state.
    void SetUp() override { pc_dac_reset(); }
};

TEST_F(Dac, WriteThenReadGivesTheComponentsInOrder) {
    write_register(17, 1, 2, 3);
    outportb(pc_dac_port_read_index, 17);
    EXPECT_EQ(inportb(pc_dac_port_data), 1);
    EXPECT_EQ(inportb(pc_dac_port_data), 2);
    EXPECT_EQ(inportb(pc_dac_port_data), 3);
}

TEST_F(Dac, IndexMovesOnAfterEveryThirdByteAndWrapsAt255) {
    // Nine bytes fill three registers: 10, 11, 12 go to 254, the next three to 255, the last three
    // to 0.
    outportb(pc_dac_port_write_index, 254);
    const uint8_t bytes[] = {10, 11, 12, 20, 21, 22, 30, 31, 32};
    for (uint8_t b : bytes) outportb(pc_dac_port_data, b);
    EXPECT_EQ(pc_dac_register(254).blue, 12);
    EXPECT_EQ(pc_dac_register(255).red, 20);
    EXPECT_EQ(pc_dac_register(0).green, 31);

    // Reading moves on and wraps by the same rule: register 255 first, then 0.
    outportb(pc_dac_port_read_index, 255);
    for (uint8_t expected : {20, 21, 22, 30, 31, 32}) EXPECT_EQ(inportb(pc_dac_port_data), expected);
}

TEST_F(Dac, KeepsOnlyTheLowSixBitsOfEachComponent) {
    // The high bits are dropped, not clamped: 0x40 becomes 0, where clamping would give 63.
    write_register(5, 0xFF, 0x40, 0x3F);
    pc_dac_entry e = pc_dac_register(5);
    EXPECT_EQ(e.red, 63);
    EXPECT_EQ(e.green, 0);
    EXPECT_EQ(e.blue, 63);
}

TEST_F(Dac, NewIndexRestartsAtRed) {
    outportb(pc_dac_port_write_index, 9);
    outportb(pc_dac_port_data, 7);  // red only, then a new index
    // If the count of components carried on from the lone 7, register 9 would end up as 7, 1, 2.
    write_register(9, 1, 2, 3);
    pc_dac_entry e = pc_dac_register(9);
    EXPECT_EQ(e.red, 1);
    EXPECT_EQ(e.green, 2);
    EXPECT_EQ(e.blue, 3);
}

TEST_F(Dac, PixelMaskPortAndResetDefaults) {
    outportb(pc_dac_port_mask, 0x0F);
    EXPECT_EQ(inportb(pc_dac_port_mask), 0x0F);
    // The mask and a register both differ from their defaults here, so the checks after the reset
    // can't pass by chance.
    write_register(1, 5, 5, 5);
    pc_dac_reset();
    EXPECT_EQ(pc_dac_pixel_mask(), 0xFF);
    // Entry 1 of the default table is blue (0, 0, 42), 6 brown (42, 21, 0).
    EXPECT_EQ(pc_dac_register(1).blue, 42);
    EXPECT_EQ(pc_dac_register(6).green, 21);
}

TEST(DacDefaultTable, MatchesTheHardwareFacts) {
    // The sixteen greys and black from 248 on.
    const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // The greys are entries 16 to 31.
    for (int i = 0; i < 16; ++i) {
        pc_dac_entry e = pc_dac_default(16 + i);
        EXPECT_EQ(e.red, greys[i]);
        EXPECT_EQ(e.green, greys[i]);
        EXPECT_EQ(e.blue, greys[i]);
    }
    for (int i = 248; i < 256; ++i) {
        pc_dac_entry e = pc_dac_default(i);
        EXPECT_EQ(e.red + e.green + e.blue, 0) << i;
    }
    pc_dac_entry brown = pc_dac_default(6);
    EXPECT_EQ(brown.red, 42);
    EXPECT_EQ(brown.green, 21);
    EXPECT_EQ(brown.blue, 0);
}

}  // namespace
