/*
 * Formats, trims, splits and encodes texts, and turns numbers into colours and titles. No helper
 * keeps state between calls. TrimSpaces and SplitBar change the caller's text in place, while the
 * others leave their input alone and return a new value. For a URL, values go through
 * PercentEncode first, because AppendUrlQuery joins the query exactly as it is given.
 */
#include "framework/core/FrameworkUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/EngineText.h"
#include "net/ZekLog.h"

namespace {

// Wealth titles from the highest threshold (100 << 18) down to 100, then "待业" and "负债".
constexpr const char* kWealthTitles[] = {
    "\xCA\xC0\xBD\xE7\xCA\xD7\xB8\xBB",         // 世界首富
    "\xB3\xAC\xBC\xB6\xB4\xF3\xB8\xBB\xBA\xC0", // 超级大富豪
    "\xB3\xAC\xBC\xB6\xB8\xBB\xBA\xC0",         // 超级富豪
    "\xB4\xF3\xB8\xBB\xBA\xC0",                 // 大富豪
    "\xB8\xBB\xBA\xC0",                         // 富豪
    "\xB6\xAD\xCA\xC2\xB3\xA4",                 // 董事长
    "\xB8\xB1\xB6\xAD\xCA\xC2\xB3\xA4",         // 副董事长
    "\xB6\xAD\xCA\xC2",                         // 董事
    "\xD7\xDC\xB2\xC3",                         // 总裁
    "\xB8\xB1\xD7\xDC\xB2\xC3",                 // 副总裁
    "\xD7\xDC\xBE\xAD\xC0\xED",                 // 总经理
    "\xB8\xB1\xD7\xDC\xBE\xAD\xC0\xED",         // 副总经理
    "\xBE\xAD\xC0\xED",                         // 经理
    "\xB8\xB1\xBE\xAD\xC0\xED",                 // 副经理
    "\xD6\xF7\xB9\xDC",                         // 主管
    "\xB8\xB1\xD6\xF7\xB9\xDC",                 // 副主管
    "\xD5\xFD\xCA\xBD\xB9\xA4",                 // 正式工
    "\xBA\xCF\xCD\xAC\xB9\xA4",                 // 合同工
    "\xC1\xD9\xCA\xB1\xB9\xA4",                 // 临时工
};
constexpr const char* kTitleNoJob = "\xB4\xFD\xD2\xB5"; // 待业
constexpr const char* kTitleDebt = "\xB8\xBA\xD5\xAE";  // 负债

} // namespace

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up a va_list, so it runs on a copy and leaves args intact for the second
    // pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    // Zero is an empty result and a negative count a formatting error; both return an empty text.
    if (n > 0) {
        // One byte more than the length, for the terminator vsnprintf writes; the assign below
        // leaves it out.
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        out.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

std::string& TrimSpaces(std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return text;
    }
    // The tail is cut first, which leaves the position in first valid for the second erase.
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
    return text;
}

int SplitBar(char* text, char** parts, int limit, char** rest)
{
    if (rest != nullptr) {
        *rest = nullptr;
    }
    if (text == nullptr || parts == nullptr || limit < 1) {
        return 0;
    }
    int count = 0;
    char* part = text;
    while (true) {
        // The part is counted before a bar is looked for, which is why an empty text still gives
        // one part.
        parts[count++] = part;
        char* bar = std::strchr(part, '|');
        if (bar == nullptr) {
            return count;
        }
        *bar = '\0';
        part = bar + 1;
        // Tested only after a bar was found, so rest tells whether text was left over: "a|b|c"
        // with limit 2 gives "a" and "b" with rest at "c", but "a|b" returns above with rest null.
        // For "a|" and limit 1, rest points at an empty text, not null.
        if (count == limit) {
            if (rest != nullptr) {
                *rest = part;
            }
            return count;
        }
    }
}

COLORREF ParseRgb(const std::string& text, COLORREF fallback)
{
    if (text.empty()) {
        return fallback;
    }
    std::string remaining = text;
    int values[3] = {};
    int read = 0;
    while (read < 3) {
        values[read++] = ParseInt(remaining);
        const std::size_t space = remaining.find(' ');
        if (space == std::string::npos) {
            break;
        }
        remaining.erase(0, space + 1);
        // Trimming skips extra spaces between numbers and ends the loop after trailing ones, so
        // "10 " counts as one number and not as 10 and 0.
        if (TrimSpaces(remaining).empty()) {
            break;
        }
    }
    // At least one number has been read here, so the index read - 1 is valid. "255 128" becomes
    // 255, 128, 128.
    for (int i = read; i < 3; ++i) {
        values[i] = values[read - 1];
    }
    return RGB(static_cast<BYTE>(values[0] & 0xFF), static_cast<BYTE>(values[1] & 0xFF),
               static_cast<BYTE>(values[2] & 0xFF));
}

std::string IntToString(std::int32_t value)
{
    return std::to_string(value);
}

int PlaySoundResource(int resourceId, unsigned flags)
{
    (void)flags;
    ZekLog("the program carries no sound resource %d", resourceId);
    return 0;
}

std::string GetWealthTitle(std::int32_t silver)
{
    if (silver < 0) {
        return kTitleDebt;
    }
    // Each title needs twice the silver of the one below it. For 1000, k = 3 is the first match,
    // since 800 <= 1000 < 1600, and picks entry 15. The largest threshold, 26214400, fits in 32
    // bits. Amounts from 0 to 99 match nothing and fall through.
    for (int k = 18; k >= 0; --k) {
        if (silver >= 100 * (std::int32_t{1} << k)) {
            return kWealthTitles[18 - k];
        }
    }
    return kTitleNoJob;
}

std::string PercentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, GBK bytes are negative and would index kHex out of range; as
        // unsigned, 0xB1 gives "%B1".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

std::string AppendUrlQuery(const std::string& url, const std::string& query)
{
    if (query.empty()) {
        return url;
    }
    return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}
