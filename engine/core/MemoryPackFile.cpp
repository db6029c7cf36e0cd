/*
 * Serves the entries of a pack directly from a caller's memory block: the constructor parses the
 * table, and both reads check the index and the entry's bounds before they copy anything.
 */
#include "engine/core/MemoryPackFile.h"

#include <cstring>

MemoryPackFile::MemoryPackFile(const std::uint8_t* block, std::size_t length)
{
    if (block == nullptr) {
        SetError("no block");
        return;
    }
    if (ParseHeaderAndTable(block, length, length)) {
        // Set only once the table has parsed, so IsOpen also stands for a usable table and a
        // refused block is never read.
        block_ = block;
    }
}

bool MemoryPackFile::IsOpen() const
{
    return block_ != nullptr;
}

bool MemoryPackFile::ReadInto(std::uint32_t index, std::uint8_t* buffer, std::size_t capacity) const
{
    if (!IsOpen() || index >= EntryCount() || buffer == nullptr) {
        return false;
    }
    const PackEntry& entry = EntryAt(index);
    if (capacity < entry.length || !EntryInBounds(entry)) {
        return false;
    }
    std::memcpy(buffer, block_ + entry.offset, entry.length);
    return true;
}

std::optional<std::vector<std::uint8_t>> MemoryPackFile::ReadAlloc(std::uint32_t index) const
{
    if (!IsOpen() || index >= EntryCount() || !EntryInBounds(EntryAt(index))) {
        return std::nullopt;
    }
    const PackEntry& entry = EntryAt(index);
    return std::vector<std::uint8_t>(block_ + entry.offset, block_ + entry.offset + entry.length);
}
