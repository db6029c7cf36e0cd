// Files that only their user may touch (key files, a log that holds secrets): read through one
// descriptor, so that the file checked is the file read, and never left behind in memory the reader
// no longer holds; appended to through one descriptor too, never open to others.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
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

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file for appending, made when missing with only its user's read and write, and made so
// when it was open to others. Null with *error saying why for a link, anything but a regular file,
// another user's file, or what the system refuses (with its reason).
FileHandle OpenPrivateAppend(const std::filesystem::path& path, std::string* error);

// Overwrites the bytes in a way the compiler keeps (a key's copy that goes out of use).
void WipeBytes(void* data, std::size_t length);

} // namespace platform
