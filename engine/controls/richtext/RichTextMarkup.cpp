/*
 * Walks GBK text by whole characters and takes markup tags apart. GbkCharBytes is the step by
 * which both the cutting and the escaping advance. For tags, the position from FindMarkupKey goes
 * into MarkupValue, whose result can be split or read as a number.
 */
#include "engine/controls/richtext/RichTextMarkup.h"

#include "engine/core/EngineText.h"
#include "platform/Gbk.h"

std::size_t GbkCharBytes(std::string_view text, std::size_t pos)
{
    if (pos >= text.size()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[pos]);
    // The length is tested before the second byte is read, so a lead byte at the very end counts
    // as one.
    if (platform::IsGbkLeadByte(lead) && pos + 1 < text.size() &&
        platform::IsGbkTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
        return 2;
    }
    return 1;
}

std::string_view GbkPrefix(std::string_view text, std::size_t limit)
{
    std::size_t end = 0;
    while (end < text.size() && text[end] != '\0') {
        const std::size_t bytes = GbkCharBytes(text, end);
        // With limit 31, fifteen pairs fill 30 bytes and a sixteenth would reach 32, so the cut
        // falls at 30.
        if (end + bytes > limit || (bytes == 2 && text[end + 1] == '\0')) {
            break;
        }
        end += bytes;
    }
    return text.substr(0, end);
}

std::string EscapeMarkup(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t bytes = GbkCharBytes(text, pos);
        const char c = text[pos];
        if (bytes == 2) {
            // A pair needs no escape: its trail byte is at least 0x40, above '#', '<' and '>'.
            out.append(text.substr(pos, 2));
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            out.push_back('?');
        } else {
            if (c == '#' || c == '<' || c == '>') {
                out.push_back('#');
            }
            out.push_back(c);
        }
        pos += bytes;
    }
    return out;
}

std::size_t FindMarkupKey(std::string_view tag, std::string_view key)
{
    return tag.find(key);
}

std::string_view MarkupValue(std::string_view tag, std::size_t keyPos, std::size_t keyLength)
{
    // An npos from FindMarkupKey ends here as an empty value; subtracting instead of adding keeps
    // the test from overflowing.
    if (keyPos >= tag.size() || keyLength > tag.size() - keyPos) {
        return {};
    }
    const std::size_t start = keyPos + keyLength;
    const std::size_t end = tag.find(';', start);
    // In "w=40;h=20" with key "w=" at 0, start is 2 and end is 4, which gives "40".
    return tag.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

int MarkupNumber(std::string_view tag, std::size_t pos)
{
    return pos < tag.size() ? ParseInt(tag.substr(pos)) : 0;
}

std::vector<std::string> MarkupList(std::string_view value)
{
    std::vector<std::string> fields;
    SplitText(value, fields);
    return fields;
}

int MarkupTruth(std::string_view field)
{
    if (field == "TRUE") {
        return 1;
    }
    if (field == "FALSE") {
        return 0;
    }
    return ParseInt(field);
}
