// RichTextObject: the markup scanner and its style and object tag hooks.

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/controls/richtext/LinkZoneObject.h"
#include "engine/controls/richtext/RichTextMarkup.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/core/EngineText.h"
#include "platform/AsciiText.h"

namespace {

namespace EF = ElementFlags;
namespace RF = RichTextFlags;

constexpr COLORREF kLinkColour = 0xFF0000; // blue
constexpr int kLinkStyle = EF::kUnderline | EF::kLink;

const char* const kPictureCopyText = "[\xCD\xBC\xC6\xAC]"; // [图片]

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A character that is not a hexadecimal digit counts as 0.
int HexDigit(char c)
{
    return std::max(platform::HexDigitValue(c), 0);
}

// A markup width or height: 0 (the image's own) for anything outside [0, the largest side].
int MarkupSide(const std::string& field)
{
    const int v = ParseInt(field);
    return v < 0 || v > RichTextObject::kMaxMarkupObjectSide ? 0 : v;
}

} // namespace

// --- The markup scanner and its hooks -----------------------------------------------------------

void RichTextObject::AppendMarkup(const char* text)
{
    if (text == nullptr) {
        return;
    }
    // A hook that appends lays out the scanner's run so far first; its own scan is nested.
    if (scanDepth_ > 0 && pendingCount_ > 0) {
        LayoutPending();
    }
    ++scanDepth_;
    // A hook may call AppendMarkup again while this scan is running. The scan members are kept
    // here and put back at the end, so that the outer scan finds its own text and position.
    const char* outerText = scanText_;
    const int outerPos = scanPos_;
    const std::string_view outerRest = scanRest_;
    const std::size_t outerSkip = scanSkip_;
    ResetPending();
    scanText_ = text;
    const Style saved = style_;
    const std::string_view all(text);
    // The next '>' at or after the scan position, found once per '>' however many '<' come before.
    std::size_t nextClose = all.find('>');
    std::size_t pos = 0;
    while (pos < all.size()) {
        scanPos_ = static_cast<int>(pos);
        const char c = all[pos];
        if (c == '#') {
            ScanHash(all, pos);
            continue;
        }
        if (c == '<') {
            // A close position is searched again only once the scan has passed it. After npos no
            // '>' is left, so later '<' characters become literal without another search.
            if (nextClose != std::string_view::npos && nextClose <= pos) {
                nextClose = all.find('>', pos + 1);
            }
            if (nextClose == std::string_view::npos) {
                pos += AddCharAt(all, pos);
            } else if (nextClose == pos + 1) {
                // An empty tag drops every style change made since the call began, not just the
                // latest: after e=b and then e=i it clears both, unless the style had them at the
                // start.
                style_ = saved;
                faceChanged_ = true;
                pos += 2;
            } else {
                const std::string_view tag = all.substr(pos + 1, nextClose - pos - 1);
                // ParseStyleTag runs with the text behind the tag in scanRest_, and scanSkip_ says
                // how much of it to pass over. The skip is cut to what is left: with 4 characters
                // behind the tag, a skip of 10 becomes 4 and the scan stops exactly at the end.
                scanRest_ = all.substr(nextClose + 1);
                scanSkip_ = 0;
                const bool styled = ParseStyleTag(tag);
                const std::size_t skip = styled ? std::min(std::exchange(scanSkip_, 0), scanRest_.size()) : 0;
                scanRest_ = {};
                // Object keys are tried only when no style key was handled. If neither hook takes
                // the tag, only its '<' is added as text and the scan goes on right behind it, so
                // hash codes inside the brackets still work.
                if (styled || ParseObjectTag(tag)) {
                    pos = nextClose + 1 + skip;
                } else {
                    pos += AddCharAt(all, pos);
                }
            }
            continue;
        }
        if (c == '\r') {
            ++pos;
            continue;
        }
        pos += AddCharAt(all, pos);
    }
    LayoutPending();
    style_ = saved;
    faceChanged_ = true;
    scanText_ = outerText;
    scanPos_ = outerPos;
    scanRest_ = outerRest;
    scanSkip_ = outerSkip;
    --scanDepth_;
    if (scanDepth_ > 0) {
        ResetPending(); // the outer scan goes on with a run of its own
    }
}

// The order of the tests matters: escapes first, then two digits, then a letter code, then a
// five-character object code. What fits none of them is added as a plain '#'.
void RichTextObject::ScanHash(std::string_view text, std::size_t& pos)
{
    const char n = pos + 1 < text.size() ? text[pos + 1] : '\0';
    // The '#' is dropped and the character behind it added as text, so "##" shows one '#' and an
    // escaped '<' opens no tag.
    if (n == '#' || n == '<' || n == '>' || n == '/') {
        pos += 1;
        pos += AddCharAt(text, pos);
        return;
    }
    // A '#' before two digits stays text, so "#12" is shown as written and never reaches
    // ParseObjectTag.
    if (IsDigit(n) && pos + 2 < text.size() && IsDigit(text[pos + 2])) {
        pos += AddCharAt(text, pos);
        return;
    }
    if (IsAsciiLetter(n)) {
        if (ParseStyleTag(text.substr(pos, 2))) {
            pos += 2;
        } else {
            pos += AddCharAt(text, pos);
        }
        return;
    }
    if (n != '\0' && text.size() - pos >= 5 && ParseObjectTag(text.substr(pos, 5))) {
        pos += 5;
        return;
    }
    pos += AddCharAt(text, pos);
}

// Each key is tested on its own, so one tag can set several things. Where keys meet, the later
// test wins: color= overrides c=, and a known hash letter overrides both. The result tells
// AppendMarkup and ScanHash whether the tag was used.
bool RichTextObject::ParseStyleTag(std::string_view tag)
{
    // A tag with this key is consumed whole; its other keys have no effect.
    if (FindMarkupKey(tag, "notify") != std::string_view::npos) {
        return true;
    }
    bool handled = false;
    const auto has = [&](std::string_view key) { return FindMarkupKey(tag, key) != std::string_view::npos; };
    if (has("e=b")) {
        style_.styleFlags |= EF::kBold;
        handled = true;
    }
    if (has("e=u")) {
        style_.styleFlags |= EF::kUnderline;
        handled = true;
    }
    if (has("e=i")) {
        style_.styleFlags |= EF::kItalic;
        handled = true;
    }
    // The number is used as a COLORREF as it stands, with red in the low byte, so 255 is pure red
    // and not blue.
    if (const std::size_t p = FindMarkupKey(tag, "c="); p != std::string_view::npos) {
        // A colour outside 0x000000-0xFFFFFF is no colour: the key does nothing.
        const int value = MarkupNumber(tag, p + 2);
        if (value >= 0 && value <= 0xFFFFFF) {
            style_.colour = static_cast<COLORREF>(value);
            handled = true;
        }
    }
    if (const std::size_t p = FindMarkupKey(tag, "color="); p != std::string_view::npos) {
        // Six hex digits RRGGBB; a missing or foreign character counts as 0.
        int digits[6] = {};
        for (std::size_t i = 0; i < 6; ++i) {
            const std::size_t at = p + 6 + i;
            digits[i] = at < tag.size() ? HexDigit(tag[at]) : 0;
        }
        // With "color=FF8" the digits are 15, 15, 8, 0, 0, 0, which gives red 255, green 128 and
        // blue 0.
        const int red = digits[0] * 16 + digits[1];
        const int green = digits[2] * 16 + digits[3];
        const int blue = digits[4] * 16 + digits[5];
        style_.colour = RGB(red, green, blue);
        handled = true;
    }
    if (const std::size_t p = tag.find('#'); p != std::string_view::npos && p + 1 < tag.size()) {
        bool known = true;
        switch (tag[p + 1]) {
        case 'w':
        case 'W':
            style_.colour = 0xFFFFFF;
            break;
        case 'b':
        case 'B':
            style_.colour = 0xFF0000;
            break;
        case 'k':
        case 'K':
            style_.colour = 0;
            break;
        case 'r':
        case 'R':
            style_.colour = 0x0000FF;
            break;
        case 'g':
        case 'G':
            style_.colour = 0x00FF00;
            break;
        case 'y':
        case 'Y':
            style_.colour = 0x00FFFF;
            break;
        default:
            known = false;
            break;
        }
        handled = handled || known;
    }
    if (const std::size_t p = FindMarkupKey(tag, "size="); p != std::string_view::npos) {
        // A size of 0 or less would make elements without a usable height: ignored.
        const int size = MarkupNumber(tag, p + 5);
        if (size > 0) {
            style_.fontSize = std::min(size, maxFontSize_);
            handled = true;
        }
    }
    if (const std::size_t p = FindMarkupKey(tag, "face="); p != std::string_view::npos) {
        SetFaceName(MarkupValue(tag, p, 5));
        handled = true;
    }
    if (const std::size_t p = FindMarkupKey(tag, "url="); p != std::string_view::npos) {
        const std::string_view url = MarkupValue(tag, p, 4);
        AddHyperlink(url, url, {});
        handled = true;
    }
    if (const std::size_t p = FindMarkupKey(tag, "url_text="); p != std::string_view::npos) {
        // The fields are the address, the visible text and an optional hover image. With fewer
        // than two the key does nothing.
        const std::vector<std::string> fields = MarkupList(MarkupValue(tag, p, 9));
        if (fields.size() >= 2) {
            AddHyperlink(fields[0], fields[1], fields.size() > 2 ? std::string_view(fields[2]) : std::string_view());
            handled = true;
        }
    }
    if (const std::size_t p = FindMarkupKey(tag, "url_load="); p != std::string_view::npos) {
        if ((flags_ & RF::kUrlLoad) != 0) {
            const std::vector<std::string> fields = MarkupList(MarkupValue(tag, p, 9));
            if (fields.size() >= 2) {
                handled =
                    OnUrlLoad(fields[1].c_str(), fields[0].c_str(), fields.size() > 2 ? MarkupTruth(fields[2]) : 0,
                              fields.size() > 3 ? fields[3].c_str() : nullptr) != 0;
            }
        }
    }
    return handled;
}

// Adds text as a link: a zone object, tied by id to the first text element, stands for the whole
// run. FindLinkZone relies on the first and last flags set here to tell adjacent links apart.
void RichTextObject::AddHyperlink(std::string_view url, std::string_view text, std::string_view hoverImage)
{
    const COLORREF savedColour = style_.colour;
    const int savedFlags = style_.styleFlags;
    // An empty address makes no link: its text, if any, is plain text.
    if ((flags_ & RF::kLinksActive) == 0 || url.empty() || !IsRegistered()) {
        AddLiteral(text);
        return;
    }
    style_.colour = kLinkColour;
    style_.styleFlags |= kLinkStyle;
    auto owned = std::make_unique<LinkZoneObject>();
    LinkZoneObject* zone = owned.get();
    AddObject(std::move(owned));
    zone->InitZone(std::string(url).c_str(), std::string(hoverImage).c_str(), GetId());
    TextElement* before = pendingTail_;
    AddLiteral(text);
    // The first new element follows the old tail, or starts the run if it was empty. With "x"
    // pending and the text "ab", a gets kLinkFirst and b gets kLinkLast; a link of one element
    // gets both.
    TextElement* first = before != nullptr ? before->next : pendingFirst_;
    if (first != nullptr) {
        first->flags |= EF::kLinkFirst;
        MapElementToObject(first, zone->GetId());
        pendingTail_->flags |= EF::kLinkLast;
    } else {
        // Empty text adds no element, and a zone without an element could never be found under the
        // pointer, so it is removed.
        DeleteObject(zone, FALSE);
    }
    style_.colour = savedColour;
    style_.styleFlags = savedFlags;
}

int RichTextObject::OnUrlLoad(const char*, const char*, int, const char*)
{
    // Returning 0 marks the url_load= tag as not handled, so AppendMarkup offers it to
    // ParseObjectTag next.
    return 0;
}

// The first key found decides, in the order z=, m=, url_btn=. False means that the tag is not
// consumed and its opening character is shown as text.
bool RichTextObject::ParseObjectTag(std::string_view tag)
{
    if (const std::size_t p = FindMarkupKey(tag, "z="); p != std::string_view::npos) {
        return AddPictureTag(MarkupValue(tag, p, 2), false);
    }
    if (const std::size_t p = FindMarkupKey(tag, "m="); p != std::string_view::npos) {
        return AddPictureTag(MarkupValue(tag, p, 2), true);
    }
    if (const std::size_t p = FindMarkupKey(tag, "url_btn="); p != std::string_view::npos) {
        return AddButtonTag(MarkupValue(tag, p, 8));
    }
    return false;
}

bool RichTextObject::AddPictureTag(std::string_view value, bool animation)
{
    const std::vector<std::string> fields = MarkupList(value);
    if (fields.empty()) {
        return false;
    }
    // Only a picture reads its frame field, and a negative frame becomes 0. Sizes count only with
    // exactly four fields: name, 2, 40, 30 asks for frame 2 at 40 by 30, while three fields leave
    // the image's own size.
    const int frame = !animation && fields.size() > 1 ? std::max(ParseInt(fields[1]), 0) : 0;
    const int width = fields.size() == 4 ? MarkupSide(fields[2]) : 0;
    const int height = fields.size() == 4 ? MarkupSide(fields[3]) : 0;
    ImageView image;
    GetImage(&image, fields[0].c_str(), frame);
    // A name without an image still returns true, so the tag vanishes instead of showing as raw
    // text.
    if (image.record == nullptr || !IsRegistered()) {
        return true;
    }
    auto owned = std::make_unique<InlineElementObject>();
    InlineElementObject* object = owned.get();
    AddObject(std::move(owned));
    if (animation) {
        object->CreateAnimation(fields[0].c_str(), width, height);
    } else {
        object->CreatePicture(image, width, height);
    }
    // An animation embedded by markup copies as a picture too.
    object->SetCopyText(kPictureCopyText);
    AppendElement(MakeObjectElement(object));
    return true;
}

bool RichTextObject::AddButtonTag(std::string_view value)
{
    // With links switched off the button tag is not consumed, unlike the case of a missing image
    // below, which swallows it.
    if ((flags_ & RF::kLinksActive) == 0) {
        return false;
    }
    const std::vector<std::string> fields = MarkupList(value);
    if (fields.size() < 2) {
        return false;
    }
    ImageView image;
    GetImage(&image, fields[1].c_str(), 0);
    if (image.record == nullptr || !IsRegistered()) {
        return true;
    }
    auto owned = std::make_unique<InlineElementObject>();
    InlineElementObject* object = owned.get();
    AddObject(std::move(owned));
    const int width = fields.size() == 4 ? MarkupSide(fields[2]) : 0;
    const int height = fields.size() == 4 ? MarkupSide(fields[3]) : 0;
    object->CreateButton(fields[1].c_str(), GetId(), width, height);
    object->SetUrl(fields[0].c_str());
    object->SetCopyText(fields[0].c_str());
    object->SetClip(GetTextRect());
    object->SetZ(GetTextZ());
    TextElement* e = NewElement();
    e->flags = EF::kObject | EF::kImageButton;
    // The sizes are read from the finished button, so CreateButton has to come before the element
    // is filled in.
    e->width = TextElement::ClampSide(object->GetWidthInt());
    e->height = TextElement::ClampSide(object->GetHeightInt());
    e->code = object->GetId();
    e->spacing = 0;
    MapElementToObject(e, e->code);
    AppendElement(e);
    return true;
}
