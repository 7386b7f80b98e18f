// The far heap and its budget.
#include <gtest/gtest.h>

#include "pc_memory.h"

namespace {

TEST(Memory, AllocationsCountAgainstTheBudgetAndFreeingGivesItBack) {
    uint32_t before = farcoreleft();
    void* a = farmalloc(1000);
    ASSERT_NE(a, nullptr);
    // Exactly the requested bytes are charged, with no block header or rounding.
    EXPECT_EQ(farcoreleft(), before - 1000);
    farfree(a);
    EXPECT_EQ(farcoreleft(), before);
}

TEST(Memory, AnAllocationOverTheBudgetIsNull) {
    pc_memory_set_free(5000);
    // One byte over the budget must fail without using any of it, since the full 5000 are asked
    // for next.
    EXPECT_EQ(farmalloc(5001), nullptr);
    void* a = farmalloc(5000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(farcoreleft(), 0u);
    EXPECT_EQ(farmalloc(1), nullptr);
    farfree(a);
    EXPECT_EQ(farcoreleft(), 5000u);
    // The budget is shared by the whole process, so the default is put back for later tests.
    pc_memory_set_free(pc_memory_budget);
}

TEST(Memory, ZeroBytesAndNullAreNoBlocks) {
    uint32_t blocks = pc_memory_blocks_in_use();
    EXPECT_EQ(farmalloc(0), nullptr);
    farfree(nullptr);
    EXPECT_EQ(pc_memory_blocks_in_use(), blocks);
}

TEST(Memory, BlocksAreWritableToTheirLastByte) {
    // 65536 is one more than a 16-bit size can hold.
    auto* p = static_cast<uint8_t*>(farmalloc(65536));
    ASSERT_NE(p, nullptr);
    p[0] = 1;
    p[65535] = 2;
    EXPECT_EQ(p[0] + p[65535], 3);
    farfree(p);
}

}  // namespace
