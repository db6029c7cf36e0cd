/*
 * Collects the addresses of the pictures that markup may name, in one forward pass over the text
 * and without building a tree. Scan::Markup steps from one '<' to the next and hands attribute
 * values and style text on; what looks like a picture reference is kept unresolved in a set. Names
 * resolves the set afterwards, so Markup has to run first. A reference may be kept in several
 * spellings and tried against two bases, so the result can hold addresses that the page never asks
 * for.
 */
#include "platform/HtmlPictureNames.h"

#include <cstdint>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/HtmlDocument.h"

namespace platform {

namespace {

// Separates tag names and attributes. It counts the form feed, which IsResolveBlank leaves out.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The blanks ResolveHtmlUrl takes off a reference's ends.
bool IsResolveBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Picks the UTF-8 length by the code's size and puts six bits in each byte after the first: U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::uint32_t code, std::string& out)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = 0xFFFD; // as the markup's parser reads a reference to no character
    }
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// An attribute's value with its character references read as the markup's parser reads them: the
// numeric ones and the named ones addresses hold; any other is left as written.
std::string DecodeReferences(std::string_view value)
{
    // The semicolon is part of each name and the match is case-sensitive, so "&lt=1" in an
    // address's query stays as it is.
    static constexpr struct {
        std::string_view name;
        std::string_view text;
    } kNamed[] = {{"amp;", "&"}, {"lt;", "<"}, {"gt;", ">"}, {"quot;", "\""}, {"apos;", "'"}, {"nbsp;", "\u00A0"}};
    std::string out;
    out.reserve(value.size());
    // Decoded text is not read again: "&amp;lt;" gives "&lt;" and not "<".
    for (std::size_t at = 0; at < value.size();) {
        if (value[at] != '&') {
            out += value[at++];
            continue;
        }
        const std::string_view rest = value.substr(at + 1);
        if (!rest.empty() && rest[0] == '#') {
            const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
            // Index in rest of the first digit, after "#" or "#x"; when the loop ends it is the
            // index just past the last digit.
            std::size_t digits = hex ? 2 : 1;
            std::uint32_t code = 0;
            bool any = false;
            for (; digits < rest.size(); ++digits) {
                const int digit = hex ? HexDigitValue(rest[digits])
                                      : (rest[digits] >= '0' && rest[digits] <= '9' ? rest[digits] - '0' : -1);
                if (digit < 0) {
                    break;
                }
                any = true;
                // Once past 0x10FFFF the value stops growing, so a long row of digits cannot
                // overflow 32 bits: the largest step is 0x10FFFF x 16 + 15. The remaining digits
                // are still consumed, and AppendUtf8 turns the result into U+FFFD.
                code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            }
            if (any) {
                AppendUtf8(code, out);
                // Skips the '&', the part up to digits and a semicolon if there is one: for
                // "&#65;x" digits ends at 3, so at moves by 1 + 3 + 1 = 5 to the "x". Without the
                // semicolon it moves by 4.
                at += 1 + digits + (digits < rest.size() && rest[digits] == ';' ? 1 : 0);
                continue;
            }
        }
        bool named = false;
        for (const auto& entity : kNamed) {
            if (rest.substr(0, entity.name.size()) == entity.name) {
                out += entity.text;
                at += 1 + entity.name.size();
                named = true;
                break;
            }
        }
        if (!named) {
            // Copies just the '&'; the characters after it go through the loop as ordinary text.
            out += value[at++];
        }
    }
    return out;
}

// The markup's text inside a raw-text element (its content is no markup), by the element's name.
bool IsRawText(std::string_view tag)
{
    for (const std::string_view raw :
         {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext"}) {
        if (tag == raw) {
            return true;
        }
    }
    return false;
}

// Holds the state of one pass: the references found so far and the base as base elements have
// moved it. References are resolved only at the end, so a base element also applies to pictures
// that come before it.
class Scan {
public:
    explicit Scan(const std::string& base) : original_(base), base_(base) {}

    void Markup(std::string_view html)
    {
        std::size_t at = 0;
        while ((at = html.find('<', at)) != std::string_view::npos) {
            const std::string_view rest = html.substr(at);
            if (rest.substr(0, 4) == "<!--") {
                // Comments are tested before the other "<!" forms, because those end at the first
                // '>', which a comment may contain.
                at = CommentEnd(html, at + 4);
            } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?' || rest[1] == '/')) {
                const std::size_t close = html.find('>', at + 2);
                at = close == std::string_view::npos ? html.size() : close + 1;
            } else if (rest.size() > 1 && IsLetter(rest[1])) {
                at = StartTag(html, at + 1);
            } else {
                ++at;
            }
        }
    }

    std::set<std::string> Names() const
    {
        std::vector<std::string> bases{original_};
        if (base_ != original_) {
            bases.push_back(base_);
        }
        std::set<std::string> names;
        for (const std::string& reference : references_) {
            for (const std::string& base : bases) {
                std::string url = ResolveHtmlUrl(base, reference);
                // The length is checked again here because resolving puts the base's part in front
                // of a reference that was within the limit.
                if (!url.empty() && url.size() <= kMaxHtmlPictureAddressBytes) {
                    names.insert(std::move(url));
                }
            }
        }
        return names;
    }

private:
    // Where a comment that opens before at ends: "-->", "--!>", or at once for "<!-->" and "<!--->".
    static std::size_t CommentEnd(std::string_view html, std::size_t at)
    {
        const std::string_view rest = html.substr(at);
        if (rest.substr(0, 1) == ">" || rest.substr(0, 2) == "->") {
            return at + (rest[0] == '>' ? 1 : 2);
        }
        const std::size_t plain = html.find("-->", at);
        const std::size_t bang = html.find("--!>", at);
        if (plain == std::string_view::npos && bang == std::string_view::npos) {
            return html.size();
        }
        // npos is the largest value of its type, so when one of the two endings is absent the
        // comparison picks the other.
        return plain <= bang ? plain + 3 : bang + 4;
    }

    // Reads the start tag whose name begins at at; where the markup goes on after it (and after the
    // content of a raw-text element).
    std::size_t StartTag(std::string_view html, std::size_t at)
    {
        const std::size_t nameStart = at;
        while (at < html.size() && !IsBlank(html[at]) && html[at] != '/' && html[at] != '>') {
            ++at;
        }
        const std::string tag = AsciiLowered(html.substr(nameStart, at - nameStart));
        bool hrefSeen = false;
        while (at < html.size()) {
            // A slash counts as a separator here, so the one in "<img/>" does not become an
            // attribute.
            while (at < html.size() && (IsBlank(html[at]) || html[at] == '/')) {
                ++at;
            }
            if (at >= html.size() || html[at] == '>') {
                ++at;
                break;
            }
            // The first character is taken whatever it is, even a stray '=', so that each round
            // moves forward and the loop ends.
            const std::size_t attributeStart = at++;
            while (at < html.size() && !IsBlank(html[at]) && html[at] != '/' && html[at] != '>' && html[at] != '=') {
                ++at;
            }
            const std::string attribute = AsciiLowered(html.substr(attributeStart, at - attributeStart));
            while (at < html.size() && IsBlank(html[at])) {
                ++at;
            }
            std::string_view value;
            if (at < html.size() && html[at] == '=') {
                ++at;
                while (at < html.size() && IsBlank(html[at])) {
                    ++at;
                }
                if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
                    // A quoted value may hold blanks and '>', so only the same quote character
                    // ends it; without one it runs to the end of the markup.
                    const std::size_t close = html.find(html[at], at + 1);
                    const std::size_t end = close == std::string_view::npos ? html.size() : close;
                    value = html.substr(at + 1, end - at - 1);
                    at = end == html.size() ? end : end + 1;
                } else {
                    const std::size_t valueStart = at;
                    // A slash does not end an unquoted value, unlike a name: src=a/b.png is read
                    // whole.
                    while (at < html.size() && !IsBlank(html[at]) && html[at] != '>') {
                        ++at;
                    }
                    value = html.substr(valueStart, at - valueStart);
                }
            }
            Attribute(tag, attribute, value, &hrefSeen);
        }
        // The content of a raw-text element is skipped, so an "<img" inside a script is not taken
        // for a picture; only a style element's content is searched.
        if (!IsRawText(tag)) {
            return at;
        }
        const std::size_t end = RawTextEnd(html, at, tag);
        if (tag == "style") {
            Css(html.substr(at, end - at));
        }
        return end;
    }

    void Attribute(const std::string& tag, const std::string& attribute, std::string_view value, bool* hrefSeen)
    {
        const std::string decoded = DecodeReferences(value);
        // The background attribute counts on every element, src only on img and image.
        if (((tag == "img" || tag == "image") && attribute == "src") || attribute == "background") {
            // A reference the markup's parser reads otherwise than here still finds its picture.
            Reference(decoded);
            Reference(value);
        } else if (attribute == "style") {
            // Takes the decoded value, since quotes inside a style attribute may be written as
            // "&quot;". A style element's content is raw text and goes to Css without decoding.
            Css(decoded);
        } else if (tag == "base" && attribute == "href" && !*hrefSeen) {
            // Each base element moves the address the page's references resolve against.
            *hrefSeen = true;
            const std::string moved = ResolveHtmlUrl(base_, decoded);
            // A base address that resolves to nothing leaves the earlier base in force. Only the
            // first href of a tag is looked at, even when it turns out unusable.
            if (!moved.empty()) {
                base_ = moved;
            }
        }
    }

    // Where the content of the raw-text element ends: at its end tag, in any case, or the markup's end.
    static std::size_t RawTextEnd(std::string_view html, std::size_t at, const std::string& tag)
    {
        if (tag == "plaintext") {
            return html.size();
        }
        for (; (at = html.find("</", at)) != std::string_view::npos; at += 2) {
            if (EqualsIgnoringAsciiCase(html.substr(at + 2, tag.size()), tag)) {
                // Points at the "</" itself, so that Markup goes on by reading it as an end tag.
                return at;
            }
        }
        return html.size();
    }

    // Each url() of the style text, as written and without the blanks and quotes round it.
    void Css(std::string_view css)
    {
        for (std::size_t at = 0; at + 4 <= css.size();) {
            if (!EqualsIgnoringAsciiCase(css.substr(at, 4), "url(")) {
                ++at;
                continue;
            }
            const std::size_t close = css.find(')', at + 4);
            if (close == std::string_view::npos) {
                // With no ')' ahead, no later url() can be complete either, so the search stops.
                return;
            }
            const std::string_view inner = css.substr(at + 4, close - at - 4);
            // For "URL( 'a.png' )" the text between the brackets is kept first, quotes included,
            // and then a.png without them.
            Reference(inner);
            std::string_view unquoted = Trim(inner);
            if (!unquoted.empty() && (unquoted.front() == '"' || unquoted.front() == '\'')) {
                unquoted.remove_prefix(1);
            }
            if (!unquoted.empty() && (unquoted.back() == '"' || unquoted.back() == '\'')) {
                unquoted.remove_suffix(1);
            }
            Reference(unquoted);
            at = close + 1;
        }
    }

    // Kept without the blanks that ResolveHtmlUrl leaves out itself, so that it resolves the same,
    // and without every blank, as the renderer takes an element's reference.
    void Reference(std::string_view reference)
    {
        std::string_view trimmed = reference;
        while (!trimmed.empty() && IsResolveBlank(trimmed.front())) {
            trimmed.remove_prefix(1);
        }
        while (!trimmed.empty() && IsResolveBlank(trimmed.back())) {
            trimmed.remove_suffix(1);
        }
        for (const std::string_view kept : {trimmed, Trim(trimmed)}) {
            // Both limits drop silently: an overlong reference is left out, and once the set is
            // full new ones are ignored while the scan goes on. As Names may try two bases, its
            // result can hold up to twice kMaxHtmlPictureNames addresses.
            if (kept.size() <= kMaxHtmlPictureAddressBytes && references_.size() < kMaxHtmlPictureNames) {
                references_.emplace(kept);
            }
        }
    }

    // Stays as given, while base_ moves; Names compares the two to see whether a second base is
    // needed.
    const std::string original_;
    std::string base_;
    std::set<std::string> references_;
};

} // namespace

std::set<std::string> HtmlPictureNames(std::string_view html, const std::string& base)
{
    // A fresh Scan for each call, so nothing carries over from one page to the next.
    Scan scan(base);
    scan.Markup(html);
    return scan.Names();
}

} // namespace platform
