/*
 * Collects named blocks of bytes and lays them out as one pack: header, entry table, then the data
 * back to back in the order added. Add keeps keys unique; Build only reads the list, so it can be
 * repeated after further adds.
 */
#include "engine/core/PackBuilder.h"

#include <cstring>
#include <limits>

#include "platform/ByteOrder.h"

bool PackBuilder::Add(std::string_view keyName, std::uint32_t typeHash, std::vector<std::uint8_t> bytes,
                      std::string* clash)
{
    const NameKey key = MakeNameKey(keyName);
    for (const Item& item : items_) {
        // Keys are compared, not names, so two different names whose three hashes all agree clash
        // too.
        if (item.key == key) {
            if (clash != nullptr) {
                *clash = item.name;
            }
            return false;
        }
    }
    items_.push_back(Item{std::string(keyName), key, typeHash, std::move(bytes)});
    return true;
}

std::optional<std::vector<std::uint8_t>> PackBuilder::Build() const
{
    // Summed in 64 bits, so that a pack too large for the entries' 32-bit offsets is refused
    // before anything is narrowed.
    std::uint64_t size = kPackHeaderBytes + std::uint64_t{items_.size()} * kPackEntryBytes;
    for (const Item& item : items_) {
        size += item.bytes.size();
    }
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> pack(size);
    const auto count = static_cast<std::uint32_t>(items_.size());
    platform::StoreLe32(pack.data() + kPackUsableCountAt, count);
    platform::StoreLe32(pack.data() + kPackTableCountAt, count);
    std::uint64_t offset = kPackHeaderBytes + std::uint64_t{count} * kPackEntryBytes;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Item& item = items_[i];
        PackEntry entry;
        entry.key = item.key;
        entry.offset = static_cast<std::uint32_t>(offset);
        entry.length = static_cast<std::uint32_t>(item.bytes.size());
        entry.typeHash = item.typeHash;
        WritePackEntry(entry, pack.data() + kPackHeaderBytes + std::size_t{i} * kPackEntryBytes);
        if (!item.bytes.empty()) {
            std::memcpy(pack.data() + offset, item.bytes.data(), item.bytes.size());
        }
        // With a table ending at T, items of 5 and 3 bytes start at T and T + 5.
        offset += item.bytes.size();
    }
    return pack;
}
