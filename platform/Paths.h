// Paths. The system writes paths in GBK with backslashes ("skins\\skin.ini"); NativePath turns
// such a path into the path the file API takes: a copy with '/' for '\\' and UTF-8 for GBK.
// The program folder is the executable's folder; the user's folders follow the XDG rules.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The system's path (GBK, backslashes or slashes) as a path for the file API.
std::filesystem::path NativePath(std::string_view systemPath);
// A path from the file API as the system writes it: GBK, with the native separators kept.
std::string SystemPath(const std::filesystem::path& native);

// The executable's folder as a system path ending in '/'. Tests may point it elsewhere.
std::string ProgramFolder();
void SetProgramFolderForTesting(const std::filesystem::path& folder); // empty restores the real one
// The executable's file name (GBK, without its folder).
std::string ProgramFileName();
// The executable's file as the file API names it (the system's own, not converted: a '\\' in it is a
// character of a name); empty when the system does not say.
std::filesystem::path ExecutablePath();

// The user's folders for this program ($XDG_*_HOME or its default, then "mrvt"). Not created.
std::filesystem::path UserConfigFolder();
std::filesystem::path UserDataFolder();
// The user's data home itself ($XDG_DATA_HOME or ~/.local/share), which the desktop shares between
// programs (MIME types, desktop entries). Not created.
std::filesystem::path UserDataHome();
std::filesystem::path UserCacheFolder();
std::filesystem::path UserStateFolder();
// $XDG_RUNTIME_DIR/mrvt, made with mode 0700 when missing. When XDG_RUNTIME_DIR is unset or not
// absolute, the same below a fallback folder made afresh, $TMPDIR (or /tmp)/mrvt-runtime-XXXXXX
// with mode 0700 and a warning on standard error, the same one for the rest of the process and
// removed (with what it holds) when the process that made it exits; only PublishRuntimeFolder names
// it in XDG_RUNTIME_DIR. Nothing when a folder is owned by another user or open to others (mode
// looser than 0700).
std::optional<std::filesystem::path> UserRuntimeFolder();
// When XDG_RUNTIME_DIR is unset or not absolute, makes the fallback folder and names it there for
// the rest of the process and the programs it starts. It writes the environment, which no other
// thread may be reading: a program's main calls it before it starts any thread. False when the
// fallback was needed and could not be made.
bool PublishRuntimeFolder();

// Makes the folder and its parents when missing; true when it exists afterwards.
[[nodiscard]] bool EnsureFolder(const std::filesystem::path& folder);

} // namespace platform
