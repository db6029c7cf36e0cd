// Ini files with the rules of the Windows profile functions: section and key names compare
// case-insensitively (ASCII), a missing file or key gives the caller's default, integers are read
// as atoi reads them, the file and the section are made on the first write, every other line
// (comments, unknown keys, blank lines) is kept as it was, and values are GBK bytes left untouched.
// Writes replace the file atomically (a temporary file renamed over it). Paths are GBK and may use
// backslashes (see Paths.h). Not thread-safe for one file across threads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One ini file held in memory, its lines kept as read.
class IniFile {
public:
    IniFile() = default;

    // Reads the file; a missing file gives an empty one and true, an unreadable one false.
    bool Load(const std::string& path);
    // Parses text as the file's content.
    void Parse(std::string_view text);
    // Writes the lines to path through a temporary file and a rename.
    bool Save(const std::string& path) const;
    std::string Text() const;

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Sets the value, adding the key at the end of its section and the section at the end of the file.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    bool EraseKey(std::string_view section, std::string_view key);
    bool EraseSection(std::string_view section);
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;

private:
    std::vector<std::string> lines_;
};

}  // namespace platform

// The Windows profile functions on top of IniFile. Each call reads the file anew.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::string& path);
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, const std::string& path);
// Writes one value (a null value deletes the key; a null key deletes the section).
bool WritePrivateProfileString(std::string_view section, const char* key, const char* value, const std::string& path);
