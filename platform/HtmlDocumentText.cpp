/*
 * Resolves a page's reference by cutting and joining strings. References with a scheme are settled
 * first, without the base; the others need an http or https base, of which they keep a shorter or
 * longer front part. Dot segments stay as written.
 */
#include <string>
#include <string_view>

#include "platform/AsciiText.h"
#include "platform/HtmlDocument.h"

namespace platform {

namespace {

// The text before the first colon must have the form of a scheme: "http:" passes, while "a/b:c"
// fails at the slash and stays a relative path.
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
    // The query goes before the last slash is sought, since it may hold slashes itself:
    // "/d/p.html?q=/x" must give "/d/".
    path = path.substr(0, path.find_first_of("?#"));
    path = path.substr(0, path.rfind('/') + 1);
    if (path.empty()) {
        // Not `path = "/"`: out of the page layout's file, GCC 12 takes that for an overlapping copy.
        path.push_back('/');
    }
    return origin + path + trimmed;
}

} // namespace platform
