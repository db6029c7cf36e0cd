/*
 * Checks how a pool sizes its blocks, hands out and takes back chunks, and keeps its counters. The
 * expected sizes follow one rule: a chunk costs its item size plus 8 bytes, and the first block
 * holds the item count given to the constructor. The in-use and reserved counters are globals, so
 * the tests compare them with a value read beforehand, not with zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/BlockPool.h"

namespace {

TEST(BlockPoolTest, BlocksServeTheirItemsThenTheNextDoubles)
{
    BlockPool pool(16, 64);
    EXPECT_EQ(1u, pool.BlockCount());
    // 64 items of 16 + 8 bytes make 64 * 24 = 1536.
    EXPECT_EQ(1536u, pool.BytesInBlocks());
    std::set<void*> seen;
    for (int i = 0; i < 64; ++i) {
        void* p = pool.Alloc(16);
        ASSERT_TRUE(seen.insert(p).second);
    }
    EXPECT_EQ(1u, pool.BlockCount()) << "exactly 64 items fit the first block";
    pool.Alloc(16);
    EXPECT_EQ(2u, pool.BlockCount());
    EXPECT_EQ(3072u, pool.BytesInBlocks()) << "the second block has 1536 bytes";
    // Item 65 opened the second block, which still has room for 63. The last of these 64 is item
    // 129 and opens the third.
    for (int i = 0; i < 64; ++i) {
        pool.Alloc(16);
    }
    EXPECT_EQ(3u, pool.BlockCount());
    EXPECT_EQ(3072u + 3072u, pool.BytesInBlocks()) << "the third has 3072";
}

TEST(BlockPoolTest, ChunksDoNotOverlapAndKeepTheirBytes)
{
    BlockPool pool(24, 4);
    std::vector<unsigned char*> chunks;
    for (int i = 0; i < 20; ++i) {
        auto* p = static_cast<unsigned char*>(pool.Alloc(24));
        ASSERT_EQ(0u, reinterpret_cast<std::uintptr_t>(p) % 8) << "records keep their alignment";
        std::memset(p, i, 24);
        chunks.push_back(p);
    }
    // Whatever the pool writes into a freed even chunk must not spill into the odd chunks beside
    // it.
    for (int i = 0; i < 20; i += 2) {
        pool.Free(chunks[i]);
    }
    for (int i = 1; i < 20; i += 2) {
        for (int k = 0; k < 24; ++k) {
            ASSERT_EQ(i, chunks[i][k]) << "chunk " << i;
        }
    }
    // Freed chunks are reused before a new block is opened.
    const std::uint32_t blocks = pool.BlockCount();
    for (int i = 0; i < 10; ++i) {
        pool.Alloc(24);
    }
    EXPECT_EQ(blocks, pool.BlockCount());
}

TEST(BlockPoolTest, ForeignNullAndRepeatedFreesAreIgnored)
{
    BlockPool pool(16, 8);
    void* p = pool.Alloc(16);
    int outside = 0;
    // Read after the Alloc, so it includes the 16 bytes of p. The 8 extra bytes of a chunk do not
    // count as in use.
    const std::uint32_t used = BlockPoolBytesInUse;
    pool.Free(nullptr);
    pool.Free(&outside);
    EXPECT_EQ(used, BlockPoolBytesInUse);
    pool.Free(p);
    EXPECT_EQ(used - 16, BlockPoolBytesInUse);
    pool.Free(p);
    EXPECT_EQ(used - 16, BlockPoolBytesInUse) << "a second free of one chunk changes nothing";
    // If p had entered the free list twice, both calls would return the same address.
    void* a = pool.Alloc(16);
    void* b = pool.Alloc(16);
    EXPECT_NE(a, b) << "the free list was not corrupted by the double free";
}

TEST(BlockPoolTest, CountersFollowAllocFreeResetAndDestruction)
{
    const std::uint32_t reserved = BlockPoolBytesReserved;
    const std::uint32_t inUse = BlockPoolBytesInUse;
    {
        BlockPool pool(32, 2);
        EXPECT_EQ(reserved + 80, BlockPoolBytesReserved);
        void* p = pool.Alloc(32);
        pool.Alloc(32);
        EXPECT_EQ(inUse + 64, BlockPoolBytesInUse);
        EXPECT_EQ(80u - 64u, pool.BytesFree());
        pool.Free(p);
        EXPECT_EQ(inUse + 32, BlockPoolBytesInUse);
        pool.Alloc(200); // larger than any block: a block of n + 8 bytes
        EXPECT_EQ(2u, pool.BlockCount());
        EXPECT_EQ(80u + 208u, pool.BytesInBlocks());
        pool.Reset();
        EXPECT_EQ(inUse, BlockPoolBytesInUse);
        EXPECT_EQ(pool.BytesInBlocks(), pool.BytesFree());
        // Leaves a chunk live at the end of the scope: the destructor must take its bytes off the
        // global counter too.
        pool.Alloc(8);
    }
    EXPECT_EQ(reserved, BlockPoolBytesReserved);
    EXPECT_EQ(inUse, BlockPoolBytesInUse);
}

TEST(BlockPoolTest, ResetMakesEveryBlockOneFreeChunkAgain)
{
    BlockPool pool(16, 2);
    std::set<void*> first;
    for (int i = 0; i < 2; ++i) {
        first.insert(pool.Alloc(16));
    }
    pool.Reset();
    // Sets ignore order, so the two chunks may come back in either order.
    std::set<void*> again;
    for (int i = 0; i < 2; ++i) {
        again.insert(pool.Alloc(16));
    }
    EXPECT_EQ(first, again);
    EXPECT_EQ(1u, pool.BlockCount());
}

} // namespace
