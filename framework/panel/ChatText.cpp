#include "framework/panel/ChatText.h"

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
