#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/memory.h"

namespace memory = platform::memory;

TEST(Memory, BlocksAreCountedInMultiplesOfEight) {
    memory::reset();
    EXPECT_EQ(memory::largest_free_block(), 650000u);
    memory::allocate(1);
    memory::allocate(256);
    memory::allocate(257);
    EXPECT_EQ(memory::largest_free_block(), 650000u - 8 - 256 - 264);
    memory::release_to(0);
    EXPECT_EQ(memory::largest_free_block(), 650000u);
}

TEST(Memory, ARequestLargerThanTheRestFails) {
    memory::reset(1000);
    EXPECT_NE(memory::allocate(1000), nullptr);
    EXPECT_EQ(memory::allocate(1), nullptr);
    EXPECT_EQ(memory::largest_free_block(), 0u);
    memory::reset();
}

TEST(Memory, EveryBlockOfAFullHeapIsFoundAgainFromItsOffset) {
    // The line table keeps 4-byte offsets, not pointers: every block must come back
    // whole from its offset, with no other block's bytes in it.
    memory::reset();
    struct Block {
        void* pointer;
        std::size_t offset, size;
        unsigned char tag;
    };
    std::vector<Block> blocks;
    for (std::size_t i = 0;; ++i) {
        const std::size_t size = 1 + i * 37 % 256;
        void* pointer = memory::allocate(size);
        if (pointer == nullptr) break;
        const auto tag = static_cast<unsigned char>(i % 251 + 1);
        std::memset(pointer, tag, size);
        blocks.push_back({pointer, memory::offset_of(pointer), size, tag});
    }
    EXPECT_LT(memory::largest_free_block(), 256u);
    for (const Block& block : blocks) {
        ASSERT_EQ(memory::block_at(block.offset), block.pointer);
        EXPECT_LE(block.offset + block.size, memory::heap_size);
        const auto* bytes = static_cast<const unsigned char*>(memory::block_at(block.offset));
        for (std::size_t i = 0; i < block.size; ++i) ASSERT_EQ(bytes[i], block.tag) << block.offset << "+" << i;
    }
    memory::release_to(0);
    EXPECT_EQ(memory::largest_free_block(), memory::heap_size);
    memory::reset();
}

// The line store writes a line where its block will be before it allocates it, and gives
// all its blocks back with one call: everything above the mark is free again, and what
// lies below the mark must stay as it was.
TEST(Memory, BlocksSinceAMarkGoBackTogetherAndTheNextBlockIsKnownAhead) {
    memory::reset();
    auto* before = static_cast<unsigned char*>(memory::allocate(10));
    std::memset(before, 'b', 10);
    const std::size_t mark = memory::mark();
    void* next = memory::next_block();
    EXPECT_EQ(memory::allocate(1), next);
    next = memory::next_block();
    EXPECT_EQ(memory::allocate(300), next);
    memory::release_to(mark);
    ASSERT_EQ(memory::largest_free_block(), 650000u - 16);
    std::memset(memory::allocate(memory::largest_free_block()), 'a', 650000u - 16);
    EXPECT_EQ(memory::largest_free_block(), 0u);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(before[i], 'b') << "a block below the mark was handed out again";
    memory::reset();
}
