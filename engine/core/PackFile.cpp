/*
 * Decodes a pack's header and entry table into memory and later fetches single resources by table
 * index. The constructor reads both parts and hands them to ParseHeaderAndTable, which fills
 * table_ and size_; iteration, bounds checks and reads then work from those two. The kept path
 * doubles as the open state, so a failure in the constructor clears it and leaves the reason in
 * error_. No stream outlives a call: ReadInto opens the file again for its read.
 */
#include "engine/core/PackFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/ByteOrder.h"
#include "platform/Paths.h"

using platform::LoadLe32;
using platform::StoreLe32;

// Fields are decoded one by one at fixed offsets, so the result does not depend on the machine's
// byte order: key hashes at 0, 4 and 8, offset at 12, length at 16, type at 20, reserved bytes
// from 24 to 32.
PackEntry ReadPackEntry(const std::uint8_t* bytes)
{
    PackEntry e;
    e.key.rsHash = LoadLe32(bytes);
    e.key.jsHash = LoadLe32(bytes + 4);
    e.key.hash31 = LoadLe32(bytes + 8);
    e.offset = LoadLe32(bytes + 12);
    e.length = LoadLe32(bytes + 16);
    e.typeHash = LoadLe32(bytes + 20);
    std::memcpy(e.reserved, bytes + 24, sizeof e.reserved);
    return e;
}

// Uses the same offsets as ReadPackEntry, so the two must change together; out needs room for
// kPackEntryBytes.
void WritePackEntry(const PackEntry& e, std::uint8_t* out)
{
    StoreLe32(out, e.key.rsHash);
    StoreLe32(out + 4, e.key.jsHash);
    StoreLe32(out + 8, e.key.hash31);
    StoreLe32(out + 12, e.offset);
    StoreLe32(out + 16, e.length);
    StoreLe32(out + 20, e.typeHash);
    std::memcpy(out + 24, e.reserved, sizeof e.reserved);
}

PackFile::PackFile(std::string_view path) : path_(path)
{
    std::replace(path_.begin(), path_.end(), '/', '\\');
    const std::filesystem::path native = platform::NativePath(path_);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec)) {
        SetError("not a readable file");
        path_.clear();
        return;
    }
    const std::uintmax_t size = std::filesystem::file_size(native, ec);
    std::ifstream in(native, std::ios::binary);
    // ec still holds the result of file_size here, so a failed size query refuses the pack as
    // well.
    if (ec || !in) {
        SetError("cannot be opened");
        path_.clear();
        return;
    }
    std::vector<std::uint8_t> head(kPackHeaderBytes);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const std::size_t gotHead = static_cast<std::size_t>(in.gcount());
    if (gotHead == kPackHeaderBytes) {
        // If the counts claim 10 entries, the table takes 320 bytes; a 400-byte file has 224 after
        // its header, so 224 are read and the table, which would end at 496, is refused.
        const std::uint64_t entries =
            std::min(LoadLe32(head.data() + kPackUsableCountAt), LoadLe32(head.data() + kPackTableCountAt));
        // Read no more of the table than the file holds; ParseHeaderAndTable refuses a short table.
        const std::uint64_t tableBytes = std::min<std::uint64_t>(entries * kPackEntryBytes, size - kPackHeaderBytes);
        head.resize(kPackHeaderBytes + tableBytes);
        in.read(reinterpret_cast<char*>(head.data() + kPackHeaderBytes), static_cast<std::streamsize>(tableBytes));
        // Shrunk to what really arrived, because head.size() is what ParseHeaderAndTable takes as
        // available.
        head.resize(kPackHeaderBytes + static_cast<std::size_t>(in.gcount()));
    } else {
        head.resize(gotHead);
    }
    if (!ParseHeaderAndTable(head.data(), head.size(), size)) {
        path_.clear();
    }
}

bool PackFile::ParseHeaderAndTable(const std::uint8_t* bytes, std::size_t available, std::uint64_t size)
{
    size_ = size;
    if (available < kPackHeaderBytes || size < kPackHeaderBytes) {
        SetError("shorter than the 176-byte pack header");
        return false;
    }
    std::memcpy(header_.data(), bytes, kPackHeaderBytes);
    usableCount_ = LoadLe32(bytes + kPackUsableCountAt);
    tableCount_ = LoadLe32(bytes + kPackTableCountAt);
    const std::uint64_t entries = std::min(usableCount_, tableCount_);
    const std::uint64_t tableEnd = kPackHeaderBytes + entries * kPackEntryBytes;
    // Tested before reserve, so a huge count in the header cannot ask for memory that the pack
    // does not back.
    if (tableEnd > size || tableEnd > available) {
        SetError("its table of " + std::to_string(entries) + " entries runs past the end of the " +
                 std::to_string(size) + "-byte pack");
        return false;
    }
    table_.reserve(static_cast<std::size_t>(entries));
    for (std::uint64_t i = 0; i < entries; ++i) {
        table_.push_back(ReadPackEntry(bytes + kPackHeaderBytes + i * kPackEntryBytes));
    }
    return true;
}

bool PackFile::EntryInBounds(const PackEntry& entry) const
{
    // The sum needs 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32 bits and
    // pass.
    return entry.length != 0xFFFFFFFFu && std::uint64_t{entry.offset} + entry.length <= size_;
}

PackEntry PackFile::Current() const
{
    return index_ < table_.size() ? table_[index_] : PackEntry{};
}

// Steps before it compares, so entry 0 is never matched here; look at Current first after a
// Rewind.
bool PackFile::Next(std::uint32_t type)
{
    // On the last entry or an empty table index_ stays put, whereas a typed search that runs out
    // below leaves it at table_.size(), where Current gives a zero entry.
    if (std::uint64_t{index_} + 1 >= table_.size()) {
        return false;
    }
    ++index_;
    if (type == 0) {
        return true;
    }
    for (; index_ < table_.size(); ++index_) {
        if (table_[index_].typeHash == type) {
            return true;
        }
    }
    return false;
}

bool PackFile::IsOpen() const
{
    return !path_.empty();
}

bool PackFile::ReadInto(std::uint32_t index, std::uint8_t* buffer, std::size_t capacity) const
{
    if (!IsOpen() || index >= table_.size() || buffer == nullptr) {
        return false;
    }
    const PackEntry& entry = table_[index];
    if (capacity < entry.length || !EntryInBounds(entry)) {
        return false;
    }
    std::ifstream in(platform::NativePath(path_), std::ios::binary);
    if (!in.seekg(entry.offset)) {
        return false;
    }
    in.read(reinterpret_cast<char*>(buffer), entry.length);
    // A short read gives false, though part of buffer may already be overwritten.
    return static_cast<std::uint64_t>(in.gcount()) == entry.length;
}

std::optional<std::vector<std::uint8_t>> PackFile::ReadAlloc(std::uint32_t index) const
{
    if (!IsOpen() || index >= table_.size() || !EntryInBounds(table_[index])) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(table_[index].length);
    // An empty vector may have a null data(), which ReadInto refuses; a zero-length entry still
    // counts as read and gives an empty block.
    if (!ReadInto(index, bytes.data(), bytes.size()) && !bytes.empty()) {
        return std::nullopt;
    }
    return bytes;
}
