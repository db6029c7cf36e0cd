// What the logs share: their files are the user's own (mode 0600, an older file's looser mode
// narrowed at the next line), each line lands with one write on a file opened for appending, so
// that writers sharing the file never interleave inside a line, and no line carries the lobby's
// signature. Free functions without shared state; any thread.
#pragma once

#include <cstddef>
#include <filesystem>

namespace platform {

// Appends the bytes to the file, or writes the file afresh with them when append is false, made
// with mode 0600 when missing. False when the file cannot be opened or written.
[[nodiscard]] bool WriteLogFile(const std::filesystem::path& path, const char* bytes, std::size_t length, bool append);
// Replaces, in place, the value of every "sign=" field of an address's query ("?sign=" or
// "&sign=", in any case) by a single '*'; the new length. Addresses signed for the lobby end in
// such a field, and a log is read by more eyes than the user's.
std::size_t HideSignatures(char* text, std::size_t length);

} // namespace platform
