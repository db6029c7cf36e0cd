// Paths relative to the program's folder, whole-file reading and writing, file-name splitting,
// existence tests and creation of a folder path. Paths are GBK system paths with '\' or '/'
// between levels; they become file-API paths only through platform::NativePath. No path is ever
// cut to fit a buffer: a path longer than kMaxPathBytes fails instead.
// User-interface thread (nothing here keeps state, so any thread may call it).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

constexpr std::size_t kMaxPathBytes = 4095;

// The program's folder, ending in a separator.
std::string GetModuleDir();
// Program folder + name; empty when the result would be longer than kMaxPathBytes.
std::string MakeModulePath(std::string_view name);

// The whole regular file; std::string keeps it NUL-terminated. Nothing for an empty path, a
// missing or unreadable file, a folder or other non-regular file, or a short read; an open
// failure is written to the daily log.
[[nodiscard]] std::optional<std::string> ReadWholeFile(std::string_view path);
// Writes the bytes to a temporary file beside the target and renames it over the target, so a
// failed write leaves the old file whole. 1 on success, 0 on failure; a zero-length write leaves
// an empty file and reports 0, as nothing was written.
[[nodiscard]] int WriteWholeFile(std::string_view path, const void* data, std::size_t length);

// ".png" for "D:\res\Button.PNG": the extension with its dot, lower-cased; empty when none.
std::string GetFileExt(std::string_view path);
// "Button" for "D:\res\Button.PNG".
std::string GetFileBaseName(std::string_view path);
// "Button.png" for "D:\res\Button.PNG".
std::string GetFileNameWithExt(std::string_view path);

// True when a file or folder of that name exists; '*' and '?' in the last level match any run
// of bytes and any one byte.
bool FileExists(std::string_view path);
bool ModuleFileExists(std::string_view name);

// Makes every missing level of a folder path (only '\' separates levels; doubled ones count as
// one; the first level is taken as existing). With create false it only checks. 1 when every
// level exists at the end; a level that cannot be made shows "Build   Directory<level>   Fail!".
int CreateDirectoryPath(std::string_view path, bool create);

// Shows "<what> 由于以下错误而失败: <system text>" for the calling thread's last error.
void ShowLastErrorBox(const char* what);
