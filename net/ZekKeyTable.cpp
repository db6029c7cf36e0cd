/*
 * Reads hexadecimal key entries into one flat byte block and wipes key bytes when they are
 * replaced or dropped. Load fetches the file text and passes it to Parse, which fills the table
 * that Entry indexes. Both empty the table first, so a failed call leaves no old keys behind.
 */
#include "net/ZekKeyTable.h"

#include <openssl/crypto.h>

#include <string_view>

#include "platform/AsciiText.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"

namespace {

// Larger than any sensible table; keeps a wrong path from reading a huge file.
constexpr std::uintmax_t kLongestKeyFile = 1024 * 1024;

} // namespace

ZekKeyTable::~ZekKeyTable()
{
    Wipe();
}

void ZekKeyTable::Wipe()
{
    // Overwritten before clear, which only sets the size to 0 and would leave the key bytes in
    // memory.
    if (!entries_.empty()) {
        OPENSSL_cleanse(entries_.data(), entries_.size());
    }
    entries_.clear();
}

const std::uint8_t* ZekKeyTable::Entry(std::size_t index) const
{
    // Entries lie back to back, so index 2 starts at byte 256. The pointer goes stale when the
    // table is loaded again or destroyed.
    return index < Count() ? entries_.data() + index * kEntryBytes : nullptr;
}

bool ZekKeyTable::Parse(const std::string& text, std::string& error)
{
    Wipe();
    // Entries are collected here and moved into the table only after the last line has passed, so
    // a bad line never leaves a partial table.
    platform::SecretBytes entries;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    bool ok = true;
    // start may equal the size, which gives one empty last line after a final newline. Without
    // that newline, start becomes size + 1 and the loop ends.
    while (ok && start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        ++lineNumber;
        const std::string_view line = platform::Trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.size() % 2 != 0 || line.size() > kEntryBytes * 2) {
            error = "line " + std::to_string(lineNumber) +
                    ": a key entry is an even number of hexadecimal digits, at most " + std::to_string(kEntryBytes * 2);
            ok = false;
            break;
        }
        const std::size_t at = entries.size();
        // Each entry adds a full 128 zeroed bytes, which keeps Count exact: the line "0A1F" gives
        // 10, 31 and 126 zeros.
        entries.resize(at + kEntryBytes, 0);
        for (std::size_t i = 0; i < line.size(); i += 2) {
            const int high = platform::HexDigitValue(line[i]);
            const int low = platform::HexDigitValue(line[i + 1]);
            if (high < 0 || low < 0) {
                error =
                    "line " + std::to_string(lineNumber) + ": a key entry holds a character that is not hexadecimal";
                ok = false;
                break;
            }
            // Two digits make one byte: "AF" is 10 * 16 + 15 = 175.
            entries[at + i / 2] = static_cast<std::uint8_t>(high * 16 + low);
        }
    }
    if (!ok) {
        // The entries read before the bad line are keys too.
        OPENSSL_cleanse(entries.data(), entries.size());
        return false;
    }
    entries_ = std::move(entries);
    return true;
}

bool ZekKeyTable::Load(const std::filesystem::path& file, std::string& error)
{
    Wipe();
    const std::string name = platform::SystemPath(file);
    std::string text;
    // Every result except kRead returns here, with the table already emptied above.
    switch (platform::ReadPrivateFile(file, kLongestKeyFile, &text)) {
    case platform::PrivateFileResult::kRead:
        break;
    case platform::PrivateFileResult::kMissing:
        error = "key file " + name + " is missing or not a file";
        return false;
    case platform::PrivateFileResult::kNotPrivate:
        error = "key file " + name + " is another user's or open to others (mode 0600 or stricter); it is refused";
        return false;
    case platform::PrivateFileResult::kTooLong:
    case platform::PrivateFileResult::kUnreadable:
        error = "key file " + name + " cannot be read or is too long";
        return false;
    }
    std::string reason;
    const bool ok = Parse(text, reason);
    // Wiped before the result is looked at, so the key text is cleared after a failed parse as
    // well.
    platform::WipeBytes(text.data(), text.size());
    if (!ok) {
        error = "key file " + name + ", " + reason;
    }
    return ok;
}
