/*
 * Scans GBK text byte by byte, treating a byte with the high bit set as the start of a two-byte
 * character, and parses numbers, quotes and comma lists. Both split functions share one walker and
 * append to the caller's list without clearing it.
 */
#include "engine/core/EngineText.h"

#include <climits>

void LowerCaseAscii(char* text)
{
    for (char* p = text; *p != '\0'; ++p) {
        if ((static_cast<unsigned char>(*p) & 0x80) != 0) {
            // A lead byte right before the terminator has no trail byte; stepping over it would
            // carry the loop past the NUL.
            if (p[1] == '\0') {
                return;
            }
            ++p;
            continue;
        }
        if (*p >= 'A' && *p <= 'Z') {
            *p = static_cast<char>(*p + 32);
        }
    }
}

void LowerCaseAscii(std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0x80) != 0) {
            // The trail byte can have the code of a letter A-Z, and changing it would turn the
            // character into another one.
            ++i;
            continue;
        }
        if (text[i] >= 'A' && text[i] <= 'Z') {
            text[i] = static_cast<char>(text[i] + 32);
        }
    }
}

std::size_t GbkPrefixLength(std::string_view text, std::size_t limit)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t step = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
        // Stops before a character that would not fit whole: for "A" plus one double-byte
        // character, limit 2 gives 1 and limit 3 gives 3.
        if (i + step > limit) {
            break;
        }
        i += step;
    }
    return i;
}

int ParseInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate in 64 bits and saturate, so a long run of digits cannot overflow.
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capped at 2147483648, one above INT_MAX, so that negating it gives exactly INT_MIN. A
        // positive value at the cap is brought down to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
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

std::string UnquoteText(std::string_view text)
{
    const std::size_t first = text.find('"');
    const std::size_t last = text.rfind('"');
    // Covers both no quote and a single one, where the two searches meet at the same place.
    if (first == std::string_view::npos || first == last) {
        return std::string(text);
    }
    return std::string(text.substr(first + 1, last - first - 1));
}

namespace {
template <class Add> void ForEachPart(std::string_view text, Add add)
{
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string_view::npos; start = comma + 1) {
        add(text.substr(start, comma - start));
    }
    // After a trailing comma start equals the size, so no empty last part is added; empty text
    // gives no part at all.
    if (start < text.size()) {
        add(text.substr(start));
    }
}
} // namespace

std::size_t SplitText(std::string_view text, std::vector<std::string>& list)
{
    ForEachPart(text, [&](std::string_view part) { list.emplace_back(part); });
    return list.size();
}

std::size_t SplitParams(std::string_view text, std::vector<ParamValue>& list)
{
    ForEachPart(text, [&](std::string_view part) { list.emplace_back(std::string(part), ParamValue::kSplitKind, 0); });
    return list.size();
}
