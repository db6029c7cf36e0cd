// Replacing a file's bytes so that a reader, or the disk after a crash, sees either the old file or
// the new one, never a part of it: the bytes go to a fresh file beside it, reach the disk (fsync),
// and only then does the name move over to them. A new file is written the same way, and its name
// is taken only where nobody holds it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A regular file of the same owner keeps its permission bits (never setuid, setgid or sticky); a new
// file, and one that replaces a link or another's file, gets those the umask leaves. False, with the
// old file untouched, no temporary file left and *error (when given) saying what failed and the
// system's reason, when anything fails.
[[nodiscard]] bool ReplaceFile(const std::filesystem::path& target, std::string_view data,
                               std::string* error = nullptr);

// Writes a new file in folder named stem + extension, or stem-2 + extension, stem-3 ... when the
// name is taken, never replacing a file, also not one that another writer makes at the same moment.
// The path written, or empty with *error (when given) saying what failed and the system's reason;
// nothing is left behind then. The file gets the permissions the umask leaves.
[[nodiscard]] std::filesystem::path WriteNewFile(const std::filesystem::path& folder, const std::string& stem,
                                                 const std::string& extension, std::string_view data,
                                                 std::string* error = nullptr);

} // namespace platform
