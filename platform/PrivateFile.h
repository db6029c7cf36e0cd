// Files that only their user may touch (key files): read through one descriptor, so that the file
// checked is the file read, and never left behind in memory the reader no longer holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

enum class PrivateFileResult {
    kRead,
    kMissing,    // missing, or not a regular file
    kNotPrivate, // another user's, or open to others' reading or writing (mode & 077)
    kTooLong,    // longer than the reader takes
    kUnreadable,
};

// Reads the whole file into *bytes when it is a regular file of this user that nobody else may read
// or write and at most maxBytes long; the checks are made on the opened descriptor. On any other
// result *bytes is empty.
PrivateFileResult ReadPrivateFile(const std::filesystem::path& path, std::size_t maxBytes, std::string* bytes);

// Overwrites the bytes in a way the compiler keeps (a key's copy that goes out of use).
void WipeBytes(void* data, std::size_t length);

} // namespace platform
