// SealedBlock: memory that one process fills and hands to another (a worker's page image or
// picture to the client) without copying it through a channel: a memory file, sealed against
// growing and shrinking before it leaves its maker, so that its receiver may keep it mapped
// whatever the maker does next (a file cut short under a mapping would stop the receiver at its
// next read). The receiver maps it read-only and checks the seals and the size itself: a block
// from a worker is outside bytes. Its bytes are words of the machine's own order: maker and
// receiver are one build on one machine.
//
// One thread at a time; a received block may be read by several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SealedBlock {
public:
    // A writable block of `bytes` (its maker's), zeroed; null with *error when none can be had.
    [[nodiscard]] static std::unique_ptr<SealedBlock> Make(std::size_t bytes, std::string* error);
    // Takes over a descriptor another process handed over: the block, mapped read-only, when it is
    // a memory file sealed against growing and shrinking that holds at most maxBytes; null with
    // *error otherwise. The descriptor is closed either way (or kept by the block).
    [[nodiscard]] static std::unique_ptr<SealedBlock> Receive(int descriptor, std::size_t maxBytes, std::string* error);
    // Made by Make and Receive only.
    struct Key {
        explicit Key() = default;
    };
    SealedBlock(Key, int descriptor, std::uint8_t* bytes, std::size_t size, bool writable)
        : descriptor_(descriptor), bytes_(bytes), size_(size), writable_(writable)
    {
    }
    // Unmaps and closes.
    ~SealedBlock();
    SealedBlock(const SealedBlock&) = delete;
    SealedBlock& operator=(const SealedBlock&) = delete;

    // The maker's bytes to fill; null for a received block.
    std::uint8_t* Data() { return writable_ ? bytes_ : nullptr; }
    const std::uint8_t* Bytes() const { return bytes_; }
    std::size_t Size() const { return size_; }
    // The maker: seals the size for good, before the descriptor is handed over. False with *error.
    [[nodiscard]] bool Seal(std::string* error);
    // The descriptor to hand over (the block keeps it).
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_ = -1;
    std::uint8_t* bytes_ = nullptr; // null for an empty block
    std::size_t size_ = 0;
    bool writable_ = false;
};

} // namespace platform
