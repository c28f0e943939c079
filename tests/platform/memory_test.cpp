#include <gtest/gtest.h>

#include "platform/memory.h"

namespace memory = platform::memory;

TEST(Memory, BlocksAreCountedInMultiplesOfEight) {
    memory::reset();
    EXPECT_EQ(memory::largest_free_block(), 650000u);
    void* a = memory::allocate(1);
    void* b = memory::allocate(256);
    void* c = memory::allocate(257);
    EXPECT_EQ(memory::largest_free_block(), 650000u - 8 - 256 - 264);
    memory::release(a, 1);
    memory::release(b, 256);
    memory::release(c, 257);
    EXPECT_EQ(memory::largest_free_block(), 650000u);
}

TEST(Memory, ARequestLargerThanTheRestFails) {
    memory::reset(1000);
    EXPECT_NE(memory::allocate(1000), nullptr);
    EXPECT_EQ(memory::allocate(1), nullptr);
    EXPECT_EQ(memory::largest_free_block(), 0u);
    memory::reset();
}

TEST(Memory, OffsetsNameBlocks) {
    memory::reset();
    void* a = memory::allocate(16);
    void* b = memory::allocate(16);
    EXPECT_EQ(memory::block_at(memory::offset_of(b)), b);
    EXPECT_EQ(memory::offset_of(b) - memory::offset_of(a), 16u);
    memory::reset();
}
