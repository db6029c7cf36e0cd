/*
 * Passes a link only after three checks in turn: length and first character, scheme, then every
 * byte.
 */
#include "engine/controls/richtext/LinkUrl.h"

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        // Only the text is folded to lower case, so the prefix must be given in lower case.
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsOpenableUrl(std::string_view url)
{
    if (url.empty() || url.size() > kMaxLinkUrlBytes || url.front() == '-') {
        return false;
    }
    const std::size_t scheme = StartsWithNoCase(url, "https://") ? 8 : (StartsWithNoCase(url, "http://") ? 7 : 0);
    if (scheme == 0 || url.size() == scheme) {
        return false;
    }
    for (char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F) {
            return false;
        }
    }
    return true;
}
