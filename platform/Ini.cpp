/*
 * Reads, queries and edits INI text while giving back the lines no edit touches byte for byte,
 * comments and blank lines included. Parse cuts the text into lines_, each with its own line
 * ending, and Text joins them again for Save. No index of sections or keys is kept: lookups run
 * ParseLine over the stored lines each time, so an edit has only lines_ to change. Positions found
 * by FindSection and SectionEnd hold only until a line is inserted or erased. The profile
 * functions at the end load the file anew on each call, and the writing one saves only after a
 * change was made.
 */
#include "platform/Ini.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AsciiText.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/ReplaceFile.h"
#include "platform/SystemInfo.h"

namespace platform {
namespace {

constexpr std::size_t npos = std::string::npos;

// The line feed is left out here; ReadInt, which skips it too, tests for it itself.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Independent of the locale, and bytes above 127 come back unchanged.
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only meaningful when i is the start of a character, since a trail byte may lie in the lead range
// as well. That is why the scans below run from the front and step over both bytes of a pair. A
// lead byte at the very end is no pair.
bool StartsGbkPair(std::string_view s, std::size_t i)
{
    return i + 1 < s.size() && IsGbkLeadByte(static_cast<unsigned char>(s[i])) &&
           IsGbkTrailByte(static_cast<unsigned char>(s[i + 1]));
}

// Names compare without regard to ASCII case, a GBK character as a whole: its trail byte may look
// like an ASCII letter, and folding it would make two different characters equal.
bool SameName(std::string_view a, std::string_view b)
{
    // The loop reads b at a's positions, so the lengths must agree first.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (StartsGbkPair(a, i)) {
            // Testing a alone is enough: when both bytes are equal, b holds the same pair here and
            // the two stay in step.
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
                return false;
            }
            ++i;
            continue;
        }
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// Position of the first byte c that stands as a character of its own (not the trail of a GBK pair).
std::size_t FindChar(std::string_view s, char c, std::size_t from = 0)
{
    // The start position must be the beginning of a character; from the middle of a pair, the
    // trail byte could be taken for a lead byte and hide the byte after it.
    for (std::size_t i = from; i < s.size(); ++i) {
        if (StartsGbkPair(s, i)) {
            ++i;
        } else if (s[i] == c) {
            return i;
        }
    }
    return npos;
}

// Searches forward and keeps the last hit, because a search from the back could not tell a ']'
// from the second byte of a GBK pair.
std::size_t FindLastChar(std::string_view s, char c)
{
    std::size_t found = npos;
    for (std::size_t i = FindChar(s, c); i != npos; i = FindChar(s, c, i + 1)) {
        found = i;
    }
    return found;
}

enum class LineKind { Blank, Comment, Section, Key, Other };

// Both views point into the text given to ParseLine, so they are valid only while that line is
// neither changed nor moved.
struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // key value, trimmed
};

// Sorts a line by its first character after trimming, then by its separator. " Name = a=b "
// becomes a Key with name "Name" and value "a=b"; "=x" is a Key with an empty name.
ParsedLine ParseLine(std::string_view text)
{
    const std::string_view line = Trim(text);
    if (line.empty()) {
        return {LineKind::Blank, {}, {}};
    }
    // A comment mark counts only at the start of the line: in "k=1;x" the value is "1;x".
    if (line.front() == ';' || line.front() == '#') {
        return {LineKind::Comment, {}, {}};
    }
    if (line.front() == '[') {
        // The last ']' closes the name, so "[a]b] x" is the section "a]b" and what follows the
        // bracket is ignored. A header without one is Other and opens no section.
        const std::size_t close = FindLastChar(line, ']');
        if (close == npos) {
            return {LineKind::Other, {}, {}};
        }
        return {LineKind::Section, Trim(line.substr(1, close - 1)), {}};
    }
    const std::size_t eq = FindChar(line, '=');
    if (eq == npos) {
        return {LineKind::Other, {}, {}};
    }
    return {LineKind::Key, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

// A name whose last byte opens a GBK character that never comes: in a section header the closing
// ']' would be read as that character's second byte, and the section could never be found again.
bool EndsInLoneLeadByte(std::string_view s)
{
    // Pairs are skipped whole, so only a final byte standing alone is judged: C4 D6 gives false,
    // C4 D6 C4 gives true.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (StartsGbkPair(s, i)) {
            ++i;
        } else if (i + 1 == s.size()) {
            return IsGbkLeadByte(static_cast<unsigned char>(s[i]));
        }
    }
    return false;
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != npos;
}

// A value in matching quotes, as the profile functions hand it out.
std::string_view Unquote(std::string_view value)
{
    // At least two bytes are needed, or a single quote mark would match itself. One pair is
    // removed at most, and a value of two quote marks becomes empty.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// atoi's reading: leading white space, an optional sign, the digits up to the first other byte.
int ReadInt(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (IsBlank(s[i]) || s[i] == '\n')) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // The cap is one above INT_MAX so that INT_MIN can still be reached by negation:
        // "-99999999999" gives -2147483648, and the same digits without the sign give 2147483647.
        // Capping after each digit also keeps the 64-bit product from overflowing. Without digits
        // the result is 0.
        if (value > static_cast<std::int64_t>(INT_MAX) + 1) {
            value = static_cast<std::int64_t>(INT_MAX) + 1; // saturates; further digits change nothing
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

// The file a write should replace: the target of a link, so the link stays a link.
std::filesystem::path WriteTarget(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        // For a link whose target does not exist canonical fails, and the link's own path is
        // returned below.
        std::filesystem::path target = std::filesystem::canonical(path, ec);
        if (!ec) {
            return target;
        }
    }
    return path;
}

} // namespace

// An empty path or a missing file counts as an empty file and succeeds, which lets a first write
// create it. A directory or a file that cannot be opened gives false, with the object left empty.
bool IniFile::Load(const std::string& path)
{
    lines_.clear();
    newline_ = "\n";
    if (path.empty()) {
        return true;
    }
    const std::filesystem::path native = NativePath(path);
    std::error_code ec;
    const auto status = std::filesystem::status(native, ec);
    // Tested before ec, because a missing file may set ec as well and would then be reported as
    // unreadable.
    if (status.type() == std::filesystem::file_type::not_found) {
        return true;
    }
    if (ec || std::filesystem::is_directory(status)) {
        return false;
    }
    std::ifstream in(native, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return false;
    }
    Parse(text);
    return true;
}

// "a=1\r\nb=2" gives two lines, "a=1" ending in "\r\n" and "b=2" with no ending, and newline_
// becomes "\r\n". Text without any line feed leaves newline_ at "\n".
void IniFile::Parse(std::string_view text)
{
    lines_.clear();
    newline_ = "\n";
    bool sawEnd = false;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        Line line;
        if (lf == npos) {
            // The last line keeps an empty ending, so Text adds no line break the file did not
            // have.
            line.text = std::string(text);
            text = {};
        } else {
            const bool crlf = lf > 0 && text[lf - 1] == '\r';
            line.text = std::string(text.substr(0, crlf ? lf - 1 : lf));
            line.end = crlf ? "\r\n" : "\n";
            text.remove_prefix(lf + 1);
            if (!sawEnd) {
                // Lines this object adds end as the file's first line does.
                newline_ = line.end;
                sawEnd = true;
            }
        }
        lines_.push_back(std::move(line));
    }
}

bool IniFile::Save(const std::string& path) const
{
    return ReplaceFile(WriteTarget(NativePath(path)), Text());
}

std::string IniFile::Text() const
{
    std::string text;
    for (const Line& line : lines_) {
        text += line.text;
        text += line.end;
    }
    return text;
}

// Returns the first header of that name. A later section of the same name is therefore not seen by
// Get, Set, EraseKey or Keys; EraseSection reaches it by searching again.
std::size_t IniFile::FindSection(std::string_view section) const
{
    section = Trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const ParsedLine parsed = ParseLine(lines_[i].text);
        if (parsed.kind == LineKind::Section && SameName(parsed.name, section)) {
            return i;
        }
    }
    return npos;
}

// One past the section's last line: the next header, or lines_.size(). The header must be a found
// one, as npos + 1 wraps to 0.
std::size_t IniFile::SectionEnd(std::size_t header) const
{
    std::size_t i = header + 1;
    while (i < lines_.size() && ParseLine(lines_[i].text).kind != LineKind::Section) {
        ++i;
    }
    return i;
}

void IniFile::InsertLine(std::size_t at, std::string text)
{
    // The line before may be the file's last and lack a line break; without one, "a=1" and a new
    // "b=2" would be written as "a=1b=2".
    if (at > 0 && lines_[at - 1].end.empty()) {
        lines_[at - 1].end = newline_;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), newline_});
}

// The first matching key wins and its value keeps its quotes. "k=" gives an empty string, which
// callers can tell from the nullopt of a missing key.
std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const
{
    const std::size_t header = FindSection(section);
    if (header == npos) {
        return std::nullopt;
    }
    key = Trim(key);
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const ParsedLine parsed = ParseLine(lines_[i].text);
        if (parsed.kind == LineKind::Key && SameName(parsed.name, key)) {
            return std::string(parsed.value);
        }
    }
    return std::nullopt;
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value)
{
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || HasLineBreak(section) || FindChar(section, ']') != npos || EndsInLoneLeadByte(section)) {
        return false;
    }
    // The new line must read back as the same key: "a=b" would come back as key "a", and a leading
    // '[', ';' or '#' would make it a header or a comment.
    if (key.empty() || HasLineBreak(key) || FindChar(key, '=') != npos || key.front() == '[' || key.front() == ';' ||
        key.front() == '#' || EndsInLoneLeadByte(key)) {
        return false;
    }
    // A break inside the value would turn its remainder into a line of its own, possibly a header
    // or another key.
    if (HasLineBreak(value)) {
        return false;
    }
    const std::size_t header = FindSection(section);
    if (header == npos) {
        // lines_.size() is taken anew for each insertion, so the key lands below the header just
        // added.
        InsertLine(lines_.size(), "[" + std::string(section) + "]");
        InsertLine(lines_.size(), std::string(key) + "=" + std::string(value));
        return true;
    }
    const std::size_t end = SectionEnd(header);
    // Starts at the header, so a section with no filled line gets the key directly below it. With
    // the header at 0, "a=1" at 1, a blank at 2 and the next header at 3, it ends as 1 and the key
    // is inserted at 2.
    std::size_t lastFilled = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        const ParsedLine parsed = ParseLine(lines_[i].text);
        if (parsed.kind == LineKind::Key && SameName(parsed.name, key)) {
            // The key keeps the spelling the file gave it.
            lines_[i].text = std::string(parsed.name) + "=" + std::string(value);
            return true;
        }
        if (parsed.kind != LineKind::Blank) {
            lastFilled = i;
        }
    }
    // After the section's last line that is not blank, so the blank lines before the next section stay.
    InsertLine(lastFilled + 1, std::string(key) + "=" + std::string(value));
    return true;
}

// Removes every line with that key, not just the first, but only within the first section of that
// name. False means nothing matched.
bool IniFile::EraseKey(std::string_view section, std::string_view key)
{
    const std::size_t header = FindSection(section);
    if (header == npos) {
        return false;
    }
    key = Trim(key);
    bool erased = false;
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end;) {
        const ParsedLine parsed = ParseLine(lines_[i].text);
        if (parsed.kind == LineKind::Key && SameName(parsed.name, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            // The following lines have moved up by one, so the end moves too, while i stays to
            // look at the line now in its place.
            --end;
            erased = true;
        } else {
            ++i;
        }
    }
    return erased;
}

bool IniFile::EraseSection(std::string_view section)
{
    bool erased = false;
    // Each pass searches from the front again because the erasure shifted the positions. The whole
    // stretch up to the next header goes, comments and blank lines included.
    for (std::size_t header = FindSection(section); header != npos; header = FindSection(section)) {
        const std::size_t end = SectionEnd(header);
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(end));
        erased = true;
    }
    return erased;
}

// Names come in file order, each once, in the spelling of its first header.
std::vector<std::string> IniFile::Sections() const
{
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        const ParsedLine parsed = ParseLine(line.text);
        if (parsed.kind != LineKind::Section) {
            continue;
        }
        bool known = false;
        for (const std::string& name : names) {
            known = known || SameName(name, parsed.name);
        }
        if (!known) {
            names.emplace_back(parsed.name);
        }
    }
    return names;
}

// A key that stands twice in the section is listed twice.
std::vector<std::string> IniFile::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    const std::size_t header = FindSection(section);
    if (header == npos) {
        return keys;
    }
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const ParsedLine parsed = ParseLine(lines_[i].text);
        if (parsed.kind == LineKind::Key) {
            keys.emplace_back(parsed.name);
        }
    }
    return keys;
}

} // namespace platform

namespace {

// The key's raw value in the file at path; nothing when the file cannot be read or lacks the key.
std::optional<std::string> ReadProfileValue(std::string_view section, std::string_view key, const std::string& path)
{
    platform::IniFile file;
    if (!file.Load(path)) {
        return std::nullopt;
    }
    return file.Get(section, key);
}

} // namespace

// A key that is present but empty gives an empty string, not the default. Quotes are taken off the
// file's value only; the default loses just its trailing spaces and tabs.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::string& path)
{
    const std::optional<std::string> value = ReadProfileValue(section, key, path);
    if (value) {
        return std::string(platform::Unquote(*value));
    }
    while (!defaultValue.empty() && (defaultValue.back() == ' ' || defaultValue.back() == '\t')) {
        defaultValue.remove_suffix(1);
    }
    return std::string(defaultValue);
}

// The default stands in only for a missing key or unreadable file. A value that is there is read
// as far as its digits go: "12ab" gives 12 and "abc" gives 0.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, const std::string& path)
{
    const std::optional<std::string> value = ReadProfileValue(section, key, path);
    if (!value) {
        return defaultValue;
    }
    return platform::ReadInt(platform::Unquote(*value));
}

// A null key erases the sections of that name, whatever value holds; a null value erases the key.
bool WritePrivateProfileString(std::string_view section, const char* key, const char* value, const std::string& path)
{
    platform::IniFile file;
    // An unreadable file is never replaced by one that holds only the new value.
    if (!file.Load(path)) {
        return false;
    }
    if (key == nullptr) {
        // Having nothing to erase counts as success and leaves the file unwritten; otherwise the
        // result is that of the save.
        return !file.EraseSection(section) || file.Save(path);
    }
    if (value == nullptr) {
        return !file.EraseKey(section, key) || file.Save(path);
    }
    // A name or value that Set refuses ends here, before the file is written.
    return file.Set(section, key, value) && file.Save(path);
}
