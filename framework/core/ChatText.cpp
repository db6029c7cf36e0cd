#include "framework/core/ChatText.h"

#include "platform/Gbk.h"

namespace {

// Two double-byte characters start at pos: an emoticon code after its '#'.
bool StartsEmoticonCode(std::string_view text, std::size_t pos)
{
    for (int i = 0; i < 2; ++i, pos += 2) {
        if (pos + 1 >= text.size() || !platform::IsGbkLeadByte(static_cast<unsigned char>(text[pos])) ||
            !platform::IsGbkTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string ChatLiteral(std::string_view text)
{
    // The three bytes lie below every GBK trail byte, so no double-byte character is split.
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '#' || c == '<' || c == '>') {
            out.push_back('#');
        }
        out.push_back(c);
    }
    return out;
}

std::string ChatPlayerText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '<' || c == '>') {
            out.push_back('#');
        } else if (c == '#' && !StartsEmoticonCode(text, pos + 1)) {
            out.push_back('#');
        }
        out.push_back(c);
    }
    return out;
}
