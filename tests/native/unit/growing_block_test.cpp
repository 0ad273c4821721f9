// The one growing block under the sanitizers: doubling from the first size, a typed array that
// begins in the caller's buffer and leaves it for the heap whole, and the shrink to fit.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>

#include "base/growing_block.h"

TEST(NativeGrowingBlock, GrowsKeepsEveryElementAndShrinksToFit)
{
    int *block = nullptr;
    size_t count = 0, capacity = 0;
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(AppendElement(&block, &count, &capacity, i, 64));
    EXPECT_EQ(count, 1000u);
    EXPECT_EQ(capacity, 1024u); // 64 doubled four times
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(block[i], i);
    ShrinkElements((void **)&block, count, sizeof(int)); // a read past the kept ones is reported
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(block[i], i);
    ShrinkElements((void **)&block, 0, sizeof(int));
    EXPECT_EQ(block, nullptr);
    void *empty = nullptr;
    ShrinkElements(&empty, 5, 8); // nothing to shrink
    EXPECT_EQ(empty, nullptr);

    // a size that would overflow is refused, the block left as it was
    void *huge = nullptr;
    size_t room = 0;
    EXPECT_FALSE(ReserveElements(&huge, &room, SIZE_MAX / 4, 8, 16));
    EXPECT_EQ(huge, nullptr);
    EXPECT_EQ(room, 0u);

    // begun in a buffer of four, it leaves for the heap at the fifth with the four in it
    uint32_t buffer[4];
    GrowingArray<uint32_t> array;
    array.StartIn(buffer, 4);
    for (uint32_t i = 0; i < 4; ++i)
        ASSERT_TRUE(array.Add(i * 7, 16));
    EXPECT_EQ(array.items, buffer);
    for (uint32_t i = 4; i < 40; ++i)
        ASSERT_TRUE(array.Add(i * 7, 16));
    EXPECT_NE(array.items, buffer);
    EXPECT_TRUE(array.onHeap);
    ASSERT_EQ(array.count, 40u);
    for (uint32_t i = 0; i < 40; ++i)
        ASSERT_EQ(array.items[i], i * 7);
    array.Release(); // frees the heap block (the sanitizer reports a leak otherwise)
    EXPECT_EQ(array.items, nullptr);
}
