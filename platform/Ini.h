// Ini files with the rules of the Windows profile functions: section and key names compare
// case-insensitively (ASCII), a missing file or key gives the caller's default, integers are read
// as atoi reads them, the file and the section are made on the first write, every other line
// (comments, unknown keys, blank lines) is kept as it was, and values are GBK bytes left untouched.
// Writes replace the file atomically (a temporary file renamed over it), keeping the file's line
// ends (CR LF or LF). Paths are GBK and may use backslashes (see Paths.h). Not thread-safe for one
// file across threads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One ini file held in memory, its lines kept as read.
class IniFile {
public:
    IniFile() = default;

    // Reads the file; a missing file (or an empty path) gives an empty one and true, an unreadable
    // one false.
    [[nodiscard]] bool Load(const std::string& path);
    // Parses text as the file's content.
    void Parse(std::string_view text);
    // Writes the lines to path through a temporary file and a rename; a link is followed and its
    // target replaced, and an existing file keeps its permissions.
    [[nodiscard]] bool Save(const std::string& path) const;
    std::string Text() const;

    // The value of the first such key in the first such section, blanks around it trimmed (quotes
    // are kept; the profile functions take them off).
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Sets the value, adding the key at the end of its section and the section at the end of the file.
    // False, with nothing changed, for names or values the file could not hold as given: a line break
    // anywhere, an empty section or key, ']' in a section, '=' in a key, a key that would read back
    // as a comment or a section, or a section or key that ends in the first byte of a GBK character.
    [[nodiscard]] bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Erases every such key of the first such section; false when there was none.
    bool EraseKey(std::string_view section, std::string_view key);
    // Erases every such section with its lines; false when there was none.
    bool EraseSection(std::string_view section);
    // Section names in file order, each once.
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;

private:
    struct Line {
        std::string text; // without its line end
        std::string end;  // "\r\n", "\n" or empty for a last line without one
    };

    // Index of the header line of the first such section, or npos.
    std::size_t FindSection(std::string_view section) const;
    // One past the last line of the section whose header is at index header.
    std::size_t SectionEnd(std::size_t header) const;
    void InsertLine(std::size_t at, std::string text);

    std::vector<Line> lines_;
    std::string newline_ = "\n"; // the line end of lines this object adds
};

} // namespace platform

// The Windows profile functions on top of IniFile. Each call reads the file anew. A value in matching
// single or double quotes comes without them; trailing blanks of the default are dropped.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::string& path);
// The default only when the key is missing; a present value is read as atoi reads it ("abc" and an
// empty value give 0), limited to the range of int.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, const std::string& path);
// Writes one value (a null value deletes the key; a null key deletes the section). False when the file
// could not be read or written, or IniFile::Set refuses the names or the value; the file is then
// left as it was.
[[nodiscard]] bool WritePrivateProfileString(std::string_view section, const char* key, const char* value,
                                             const std::string& path);
