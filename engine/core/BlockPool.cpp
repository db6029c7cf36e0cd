/*
 * Hands out small pieces of memory from larger blocks and keeps the free pieces of each block in a
 * linked list stored inside the block itself. Alloc searches the blocks in order through TakeFrom
 * and adds a larger block when none fits; Free finds the owning block by address and puts the
 * piece at the front of its list. List links are offsets from the start of the block, not
 * pointers. The pool's own byte counts and the two process-wide counters must change together in
 * every operation, since the destructor and Reset work out the bytes in use from them.
 */
#include "engine/core/BlockPool.h"

#include <algorithm>
#include <cstring>

std::uint32_t BlockPoolBytesReserved = 0;
std::uint32_t BlockPoolBytesInUse = 0;

namespace {

// Chunk header: {usable size with kInUse set while handed out, offset of the next free chunk}.
constexpr std::uint32_t kInUse = 0x80000000u;

struct ChunkHeader {
    std::uint32_t size;
    std::uint32_t next;
};

ChunkHeader ReadHeader(const std::byte* at)
{
    ChunkHeader header;
    std::memcpy(&header.size, at, 4);
    std::memcpy(&header.next, at + 4, 4);
    return header;
}

void WriteHeader(std::byte* at, ChunkHeader header)
{
    std::memcpy(at, &header.size, 4);
    std::memcpy(at + 4, &header.next, 4);
}

std::uint32_t RoundUp8(std::uint32_t n)
{
    // Sizes go up to the next multiple of 8, with 8 as the least: 0 gives 8 and 13 gives 16.
    return std::max<std::uint32_t>(8, (n + 7) & ~7u);
}

} // namespace

BlockPool::BlockPool(std::uint32_t itemSize, std::uint32_t itemsPerBlock)
    : nextBlockSize_(std::max<std::uint32_t>(1, itemsPerBlock) * (RoundUp8(itemSize) + kChunkHeader))
{
    AddBlock(nextBlockSize_);
}

BlockPool::~BlockPool()
{
    // What the pool still has handed out is its total less its free bytes; it must leave the
    // shared counter before the blocks go.
    BlockPoolBytesInUse -= bytesInBlocks_ - bytesFree_;
    BlockPoolBytesReserved -= bytesInBlocks_;
}

void BlockPool::AddBlock(std::uint32_t size)
{
    Block block;
    block.size = size;
    block.space = std::make_unique<std::byte[]>(size);
    ResetBlock(block);
    blocks_.push_back(std::move(block));
    bytesInBlocks_ += size;
    // The whole size counts as free, headers included, because TakeFrom later subtracts only the n
    // bytes it hands out.
    bytesFree_ += size;
    BlockPoolBytesReserved += size;
}

void BlockPool::ResetBlock(Block& block)
{
    WriteHeader(block.space.get(), ChunkHeader{block.size - kChunkHeader, kNone});
    block.freeHead = 0;
}

void* BlockPool::TakeFrom(Block& block, std::uint32_t n)
{
    std::byte* space = block.space.get();
    std::uint32_t prev = kNone;
    for (std::uint32_t at = block.freeHead; at != kNone;) {
        const ChunkHeader chunk = ReadHeader(space + at);
        if (chunk.size < n) {
            prev = at;
            at = chunk.next;
            continue;
        }
        std::uint32_t replacement = chunk.next;
        // The rest needs room for a header of its own. A chunk of 792 with n = 16 leaves a free
        // chunk at offset 24 from its header with 792 - 16 - 8 = 768 usable bytes.
        if (chunk.size >= n + kChunkHeader) {
            // Split: the front n bytes go out, the rest stays free in the chunk's place.
            const std::uint32_t rest = at + kChunkHeader + n;
            WriteHeader(space + rest, ChunkHeader{chunk.size - n - kChunkHeader, chunk.next});
            replacement = rest;
        }
        // An unsplit chunk larger than n counts as n bytes; its slack waits for Reset.
        if (prev == kNone) {
            block.freeHead = replacement;
        } else {
            ChunkHeader before = ReadHeader(space + prev);
            before.next = replacement;
            WriteHeader(space + prev, before);
        }
        // The header stores n, which Free reads back, so the counters are raised by exactly what
        // was taken off here.
        WriteHeader(space + at, ChunkHeader{n | kInUse, kNone});
        bytesFree_ -= n;
        BlockPoolBytesInUse += n;
        return space + at + kChunkHeader;
    }
    return nullptr;
}

void* BlockPool::Alloc(std::uint32_t n)
{
    n = RoundUp8(n);
    for (Block& block : blocks_) {
        if (void* p = TakeFrom(block, n)) {
            return p;
        }
    }
    // The new block has room for the request and its header, so the TakeFrom below succeeds. With
    // a next size of 800 and n = 2000, the block gets 2008 bytes and the next size becomes 1600.
    AddBlock(std::max(nextBlockSize_, n + kChunkHeader));
    nextBlockSize_ *= 2;
    return TakeFrom(blocks_.back(), n);
}

BlockPool::Block* BlockPool::BlockOf(const void* p)
{
    const auto* byte = static_cast<const std::byte*>(p);
    for (Block& block : blocks_) {
        const std::byte* start = block.space.get();
        if (byte >= start && byte < start + block.size) {
            return &block;
        }
    }
    return nullptr;
}

bool BlockPool::Owns(const void* p) const
{
    return const_cast<BlockPool*>(this)->BlockOf(p) != nullptr;
}

void BlockPool::Free(void* p)
{
    Block* block = p == nullptr ? nullptr : BlockOf(p);
    if (block == nullptr) {
        return;
    }
    const auto offset = static_cast<std::uint32_t>(static_cast<std::byte*>(p) - block->space.get());
    // Without this test, a pointer into the first header would make the subtraction below wrap
    // around.
    if (offset < kChunkHeader) {
        return;
    }
    const std::uint32_t at = offset - kChunkHeader;
    ChunkHeader chunk = ReadHeader(block->space.get() + at);
    if ((chunk.size & kInUse) == 0) {
        return; // freed already, or not a chunk start
    }
    const std::uint32_t size = chunk.size & ~kInUse;
    // The size is written back without the in-use bit, which is what makes a second Free of the
    // same pointer return early.
    WriteHeader(block->space.get() + at, ChunkHeader{size, block->freeHead});
    block->freeHead = at;
    bytesFree_ += size;
    BlockPoolBytesInUse -= size;
}

void BlockPool::Reset()
{
    // Every chunk handed out before becomes invalid here. The blocks are kept, so the reserved
    // counter does not change.
    BlockPoolBytesInUse -= bytesInBlocks_ - bytesFree_;
    for (Block& block : blocks_) {
        ResetBlock(block);
    }
    bytesFree_ = bytesInBlocks_;
}
