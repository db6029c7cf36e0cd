// PackFile: reads a ".qvr" resource pack from disk; MemoryPackFile (its own header) reads the same
// bytes held in memory. User-interface thread.
//
// Layout, little-endian: a 176-byte header of which only two u32 are read, the usable count at 100
// (entries that iteration and reads accept) and the table count at 104 (entries stored), then the
// table of 32-byte PackEntry records, then the resources' bytes where the entries point. No magic,
// checksum or compression. The reader checks the table and every entry against the pack's size in
// 64-bit arithmetic; an entry outside the pack, or of length 0xFFFFFFFF, is never read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NameKey.h"

constexpr std::size_t kPackHeaderBytes = 176;
constexpr std::size_t kPackEntryBytes = 32;
constexpr std::size_t kPackUsableCountAt = 100;
constexpr std::size_t kPackTableCountAt = 104;

struct PackEntry {
    NameKey key;                // of base name + category extension
    std::uint32_t offset = 0;   // of the data from the start of the pack
    std::uint32_t length = 0;   // of the data
    std::uint32_t typeHash = 0; // TypeHash of the resource file's own lower-case extension
    std::uint8_t reserved[8] = {};
};
static_assert(sizeof(PackEntry) == kPackEntryBytes);

PackEntry ReadPackEntry(const std::uint8_t* bytes); // from kPackEntryBytes bytes
void WritePackEntry(const PackEntry& entry, std::uint8_t* out);

class PackFile {
public:
    // Opens the pack ('/' becomes '\' in the kept path), reads the header and the table, closes it.
    explicit PackFile(std::string_view path);
    virtual ~PackFile() = default;
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    // Copies entry index's bytes into buffer. False past the usable entries, when capacity is below
    // the length, or when the entry lies outside the pack or cannot be read.
    [[nodiscard]] virtual bool ReadInto(std::uint32_t index, std::uint8_t* buffer, std::size_t capacity) const;
    // Entry index's bytes in a new block; nothing in the cases ReadInto refuses.
    virtual std::optional<std::vector<std::uint8_t>> ReadAlloc(std::uint32_t index) const;
    // A file pack whose header and table could be read; a memory pack with a block.
    virtual bool IsOpen() const;

    void Rewind() { index_ = 0; }
    // The entry at the iteration index (a zero entry when there is none).
    PackEntry Current() const;
    // Advances; with a type hash other than 0 it keeps advancing to the next entry of that type.
    // False when no further entry is there.
    bool Next(std::uint32_t type);

    std::uint32_t UsableCount() const { return usableCount_; }
    std::uint32_t TableCount() const { return tableCount_; }
    // Entries read: the smaller of the two counts.
    std::uint32_t EntryCount() const { return static_cast<std::uint32_t>(table_.size()); }
    const PackEntry& EntryAt(std::uint32_t index) const { return table_.at(index); }
    // The entry's bytes lie inside the pack and its length is not 0xFFFFFFFF.
    bool EntryInBounds(const PackEntry& entry) const;
    // Size of the pack in bytes (the file or the block).
    std::uint64_t PackSize() const { return size_; }
    const std::string& Path() const { return path_; }
    // Why the pack did not open; empty when it did.
    const std::string& Error() const { return error_; }

protected:
    PackFile() = default;
    // Takes the header and table from the pack's first bytes (available of them, the pack being
    // size bytes long). False, with Error set, when they do not fit.
    [[nodiscard]] bool ParseHeaderAndTable(const std::uint8_t* bytes, std::size_t available, std::uint64_t size);
    void SetError(std::string text) { error_ = std::move(text); }

private:
    std::vector<PackEntry> table_;
    std::array<std::uint8_t, kPackHeaderBytes> header_{};
    std::string path_;
    std::uint32_t index_ = 0;
    std::uint32_t usableCount_ = 0;
    std::uint32_t tableCount_ = 0;
    std::uint64_t size_ = 0;
    std::string error_;
};
