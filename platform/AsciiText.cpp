/*
 * Converts and compares text byte by byte with fixed ASCII ranges, so no result depends on the
 * process locale. Both comparisons rest on AsciiLower, and the prefix test reuses the equality
 * test.
 */
#include "platform/AsciiText.h"

namespace platform {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        // Letters continue after the ten digits: 'c' is 2 past 'a' and gives 12.
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

void AppendHex(const std::uint8_t* bytes, std::size_t count, std::string& text)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    if (bytes == nullptr) {
        return;
    }
    text.reserve(text.size() + count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // The high half comes first, so 0x3F becomes "3f".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
}

// The result is a view into the caller's characters, so it is valid only as long as they are; text
// made up of blanks gives an empty view.
std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLowered(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered) {
        c = AsciiLower(c);
    }
    return lowered;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // Unequal lengths settle it at once, and the loop can then index both texts by one counter.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    // The size test goes first so that a text shorter than the prefix fails without a comparison;
    // an empty prefix matches any text.
    return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

} // namespace platform
