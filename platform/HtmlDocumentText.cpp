#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "platform/AsciiText.h"
#include "platform/HtmlDocument.h"

namespace platform {

namespace {

// Tags that never hold other elements.
const std::set<std::string>& VoidTags()
{
    static const std::set<std::string> tags = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                               "input", "link", "meta", "param", "source", "track", "wbr"};
    return tags;
}

bool HasScheme(const std::string& link)
{
    const std::size_t colon = link.find(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = link[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

bool HtmlDocument::TooDeep(std::string_view html)
{
    int depth = 0;
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
        if (at + 1 >= html.size()) {
            break;
        }
        if (html[at + 1] == '/') {
            depth = std::max(depth - 1, 0);
            continue;
        }
        if (html.compare(at + 1, 3, "!--") == 0) {
            const std::size_t end = html.find("-->", at + 4);
            if (end == std::string_view::npos) {
                break;
            }
            at = end;
            continue;
        }
        std::size_t end = at + 1;
        while (end < html.size() && ((html[end] >= 'a' && html[end] <= 'z') || (html[end] >= 'A' && html[end] <= 'Z') ||
                                     (html[end] >= '0' && html[end] <= '9'))) {
            ++end;
        }
        if (end == at + 1) {
            continue; // "<!DOCTYPE", "<?", a stray '<'
        }
        const std::string name = AsciiLowered(html.substr(at + 1, end - at - 1));
        const std::size_t close = html.find('>', end);
        const bool selfClosed = close != std::string_view::npos && close > 0 && html[close - 1] == '/';
        if (VoidTags().count(name) != 0 || selfClosed) {
            continue;
        }
        if (++depth > kMaxHtmlDepth) {
            return true;
        }
    }
    return false;
}

std::string ResolveHtmlUrl(const std::string& base, const std::string& link)
{
    std::string trimmed = link;
    while (!trimmed.empty() &&
           (trimmed.front() == ' ' || trimmed.front() == '\t' || trimmed.front() == '\n' || trimmed.front() == '\r')) {
        trimmed.erase(trimmed.begin());
    }
    while (!trimmed.empty() &&
           (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.back() == '\n' || trimmed.back() == '\r')) {
        trimmed.pop_back();
    }
    if (HasScheme(trimmed)) {
        const std::string lowered = AsciiLowered(trimmed.substr(0, trimmed.find(':') + 1));
        return lowered == "file:" || lowered == "data:" ? std::string() : trimmed;
    }
    if (!StartsWithIgnoringAsciiCase(base, "http://") && !StartsWithIgnoringAsciiCase(base, "https://")) {
        return {};
    }
    const std::size_t schemeEnd = base.find("://") + 3;
    const std::size_t pathStart = base.find_first_of("/?#", schemeEnd);
    const std::string origin = base.substr(0, pathStart);
    if (trimmed.rfind("//", 0) == 0) {
        return base.substr(0, schemeEnd - 2) + trimmed;
    }
    if (trimmed.empty()) {
        return base;
    }
    if (trimmed.front() == '/') {
        return origin + trimmed;
    }
    if (trimmed.front() == '#' || trimmed.front() == '?') {
        const std::size_t cut = base.find_first_of(trimmed.front() == '#' ? "#" : "?#", schemeEnd);
        return base.substr(0, cut == std::string::npos ? base.size() : cut) + trimmed;
    }
    std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    path = path.substr(0, path.rfind('/') + 1);
    if (path.empty()) {
        // Not `path = "/"`: out of the page layout's file, GCC 12 takes that for an overlapping copy.
        path.push_back('/');
    }
    return origin + path + trimmed;
}

} // namespace platform
