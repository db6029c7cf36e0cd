// A pool of variable-size chunks carved from a chain of blocks, for the engine's small records.
// A chunk has an 8-byte header {usable size, next free chunk}; a new block holds one free chunk of
// its size - 8. First fit; freed chunks are pushed back unmerged until Reset. Chunk sizes are
// rounded up to 8 bytes so that the records keep their alignment.
// User-interface thread (the two process-wide counters are not locked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Bytes of all blocks of all pools, and bytes handed out and not freed; the statistics read them.
extern std::uint32_t BlockPoolBytesReserved;
extern std::uint32_t BlockPoolBytesInUse;

class BlockPool {
public:
    static constexpr std::uint32_t kChunkHeader = 8;

    // The first block, of itemsPerBlock x (itemSize + 8) bytes, is made at once.
    BlockPool(std::uint32_t itemSize, std::uint32_t itemsPerBlock);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // n bytes, never null; opens a new block when none has room.
    void* Alloc(std::uint32_t n);
    // Returns a chunk; a pointer the pool did not hand out (or null, or one freed already) is ignored.
    void Free(void* p);
    // Every block back to one free chunk.
    void Reset();
    // True when p lies in one of the pool's blocks.
    bool Owns(const void* p) const;

    std::uint32_t BytesInBlocks() const { return bytesInBlocks_; }
    std::uint32_t BytesFree() const { return bytesFree_; }
    std::uint32_t NextBlockSize() const { return nextBlockSize_; }
    std::uint32_t BlockCount() const { return static_cast<std::uint32_t>(blocks_.size()); }

private:
    struct Block {
        std::uint32_t size = 0;
        std::uint32_t freeHead = 0; // offset of the first free chunk's header; kNone = none
        std::unique_ptr<std::byte[]> space;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    void AddBlock(std::uint32_t size);
    void ResetBlock(Block& block);
    void* TakeFrom(Block& block, std::uint32_t n);
    Block* BlockOf(const void* p);

    std::uint32_t bytesInBlocks_ = 0;
    std::uint32_t bytesFree_ = 0;
    std::uint32_t nextBlockSize_ = 0;
    std::vector<Block> blocks_;
};
