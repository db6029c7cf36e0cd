// MemoryPackFile: a ".qvr" pack held in memory, of a known length. It copies the header and table;
// reads copy from the block, which must outlive the reads (LoadPackMemory copies every entry and
// lets the block go). User-interface thread.
#pragma once

#include "engine/core/PackFile.h"

class MemoryPackFile : public PackFile {
public:
    MemoryPackFile(const std::uint8_t* block, std::size_t length);
    ~MemoryPackFile() override = default;

    [[nodiscard]] bool ReadInto(std::uint32_t index, std::uint8_t* buffer, std::size_t capacity) const override;
    std::optional<std::vector<std::uint8_t>> ReadAlloc(std::uint32_t index) const override;
    bool IsOpen() const override;

    const std::uint8_t* Block() const { return block_; }

private:
    const std::uint8_t* block_ = nullptr; // not owned
};
