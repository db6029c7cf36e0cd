// Replacing a file's bytes so that a reader, or the disk after a crash, sees either the old file or
// the new one, never a part of it: the bytes go to a fresh file beside it, reach the disk (fsync),
// and only then does the name move over to them.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// An existing file keeps its permissions, a new one gets those the umask leaves. False, with the
// old file untouched and no temporary file left, when anything fails.
[[nodiscard]] bool ReplaceFile(const std::filesystem::path& target, std::string_view data);

} // namespace platform
