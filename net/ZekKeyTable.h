// ZekKeyTable: the framework's table of codec keys, read from a key file that a setting names; no key
// is built into the program. Loaded once on the user-interface thread, read-only afterwards.
//
// The file is text: one entry per line as hexadecimal digits (at most 256 = 128 bytes; a shorter
// entry is zero-filled to 128 bytes), blank lines and lines starting with '#' skipped, the entry's
// index being its position among the other entries. A file of another user, or one that others may
// read or write, is refused. Errors name the file and the line, never a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/SecretText.h"

class ZekKeyTable {
public:
    static constexpr std::size_t kEntryBytes = 128;

    ZekKeyTable() = default;
    ~ZekKeyTable();
    ZekKeyTable(const ZekKeyTable&) = delete;
    ZekKeyTable& operator=(const ZekKeyTable&) = delete;

    // Replaces the table with the file's entries. False, with the table emptied and the reason in
    // error, when the file is missing, unreadable, not private, or holds a malformed line.
    [[nodiscard]] bool Load(const std::filesystem::path& file, std::string& error);
    // Reads entries from text as a key file holds them (no permission check).
    [[nodiscard]] bool Parse(const std::string& text, std::string& error);

    std::size_t Count() const { return entries_.size() / kEntryBytes; }
    // The 128 bytes of entry index, or null when there is no such entry.
    const std::uint8_t* Entry(std::size_t index) const;

private:
    void Wipe();

    // Wiped wherever its memory goes back, the copies a growing table leaves behind too.
    platform::SecretBytes entries_;
};
