// What the logs share: their files are the user's own (mode 0600, an older file's looser mode
// narrowed at the next line), each line lands with one write on a file opened for appending, so
// that writers sharing the file never interleave inside a line, no line carries the lobby's
// signature, and their text, the program's GBK, lands as UTF-8, as this system's tools read it.
// A line that cannot be written (a full disk, a folder gone) is lost, but not silently: the first
// loss is told once on standard error, and the next line that can be written is preceded by a line
// that says how many were lost and why. Any thread; the count of lost lines is the one state, and
// it is trivially destructible, so that the logs keep working while the process ends.
#pragma once

#include <cstddef>
#include <filesystem>

namespace platform {

// What a failed write means: the line is lost, or the caller tries another place for it.
enum class LogFailure { kLost, kTriedElsewhere };

// Appends the text (GBK, written as UTF-8) to the file, or writes the file afresh with it when
// append is false, made with mode 0600 when missing. False when the file cannot be opened or
// written; a lost line is counted and told as above.
[[nodiscard]] bool WriteLogFile(const std::filesystem::path& path, const char* bytes, std::size_t length, bool append,
                                LogFailure failure = LogFailure::kLost);
// Replaces, in place, the value of every "sign=" field of an address's query ("?sign=" or
// "&sign=", in any case) by a single '*'; the new length. Addresses signed for the lobby end in
// such a field, and a log is read by more eyes than the user's.
std::size_t HideSignatures(char* text, std::size_t length);

} // namespace platform
