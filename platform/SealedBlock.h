// SealedBlock: memory that one process makes and another fills (a page image or a picture that a
// worker draws for the client), handed over as a memory file rather than copied through a channel.
// Its maker hands the descriptor over and, once the filler has answered, seals it: the bytes the
// answer holds are taken into the maker's own memory, read-only, and the file is let go, so that
// whatever its filler does with the descriptor or a mapping it kept, not a byte the maker checked
// can change any more. A sealed block from a worker is still outside bytes: its reader checks its
// size against what it was asked for. Its bytes are words of the machine's own order: maker and
// filler are one build on one machine.
//
// One thread at a time; a sealed block may be read by several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SealedBlock {
public:
    // A zeroed block of `bytes` that may be sealed: mapped for writing here when mapHere (the maker
    // fills it itself), else only a descriptor to hand over. Null with *error when none can be had.
    [[nodiscard]] static std::unique_ptr<SealedBlock> Make(std::size_t bytes, std::string* error, bool mapHere = true);
    // The filler's side: the descriptor of a block another process made, not mapped yet. The
    // descriptor is the block's (closed on failure). Null with *error.
    [[nodiscard]] static std::unique_ptr<SealedBlock> Take(int descriptor, std::string* error);
    // Made by the factories only.
    struct Key {
        explicit Key() = default;
    };
    SealedBlock(Key, int descriptor, std::size_t size) : descriptor_(descriptor), size_(size) {}
    // Unmaps and closes.
    ~SealedBlock();
    SealedBlock(const SealedBlock&) = delete;
    SealedBlock& operator=(const SealedBlock&) = delete;

    // The maker's, once the filling is done: keeps the first `used` bytes (at most Size()) in memory
    // of its own, read-only, and lets the memory file go. False with *error when they cannot be had
    // (no memory, a file cut short); the block is then of no use.
    [[nodiscard]] bool Seal(std::size_t used, std::string* error);
    // Maps the block's first `bytes` (at most Size()) for writing, in place of any mapping it had.
    // False with *error.
    [[nodiscard]] bool MapForWriting(std::size_t bytes, std::string* error);
    // The filler's, when it is done: its mapping goes. The descriptor stays.
    void Unmap();

    // The bytes to fill while the block is mapped for writing (the mapped ones); null otherwise.
    std::uint8_t* Data() { return writable_ ? bytes_ : nullptr; }
    // The bytes mapped, read-only; null for an empty or unmapped block.
    const std::uint8_t* Bytes() const { return bytes_; }
    // The block's bytes (all of them mapped once it is sealed).
    std::size_t Size() const { return size_; }
    // The descriptor to hand over (the block keeps it until it is sealed); -1 once sealed.
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_ = -1;
    std::size_t size_ = 0;
    std::uint8_t* bytes_ = nullptr; // the mapping, null for none
    std::size_t mapped_ = 0;
    bool writable_ = false;
};

} // namespace platform
