#include "engine/controls/richtext/RichTextObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ScrollBarObject.h"
#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/controls/richtext/LinkUrl.h"
#include "engine/controls/richtext/LinkZoneObject.h"
#include "engine/controls/richtext/RichTextMarkup.h"
#include "engine/core/BlockPool.h"
#include "engine/core/EngineLog.h"
#include "engine/core/EngineText.h"
#include "engine/core/EventCodes.h"
#include "engine/core/GameCore.h"
#include "engine/core/InputState.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/SpriteObject.h"
#include "platform/AsciiText.h"
#include "platform/Clipboard.h"
#include "platform/HostWindow.h"
#include "platform/Process.h"
#include "platform/WindowInput.h"

namespace {

namespace EF = ElementFlags;
namespace RF = RichTextFlags;

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kTransparent = CanvasObject::kColourKey;
constexpr COLORREF kLinkColour = 0xFF0000; // blue
constexpr int kLinkStyle = EF::kUnderline | EF::kLink;
// Link flags of the parts: the background as the main element, the text canvas under it, the
// selection canvas over the text (owned, so it goes with the box), the caret, the scroll bars and
// the embedded objects while they are shown.
constexpr int kMainLink = 0x1BC0EB;
constexpr int kTextLink = 0x1980A3;
constexpr int kSelectionLink = 0x19C0A3;
constexpr int kCaretLink = 0x1C0A3;
constexpr int kBarLink = 0x190A3;
constexpr int kShownObjectLink = 0x1980A3;
// Object flag: the painter inverts what lies under the object's visible pixels.
constexpr int kInvertDrawing = 0x800;
constexpr unsigned kBlinkMs = 500;

const char* const kSongTi = "\xCB\xCE\xCC\xE5";            // 宋体
const char* const kHeiTi = "\xBA\xDA\xCC\xE5";             // 黑体
const char* const kYouYuan = "\xD3\xD7\xD4\xB2";           // 幼圆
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

std::uint16_t ElementSide(int v)
{
    return static_cast<std::uint16_t>(std::clamp(v, 0, RichTextObject::kMaxElementSide));
}

// A markup width or height: 0 (the image's own) for anything outside [0, the largest side].
int MarkupSide(const std::string& field)
{
    const int v = ParseInt(field);
    return v < 0 || v > RichTextObject::kMaxMarkupObjectSide ? 0 : v;
}

int ObjectWidth(BaseObject* object)
{
    if (auto* inline_ = dynamic_cast<InlineElementObject*>(object)) {
        return inline_->GetWidthInt();
    }
    return static_cast<int>(object->GetWidth());
}

int ObjectHeight(BaseObject* object)
{
    if (auto* inline_ = dynamic_cast<InlineElementObject*>(object)) {
        return inline_->GetHeightInt();
    }
    return static_cast<int>(object->GetHeight());
}

} // namespace

// --- Construction and configuration -------------------------------------------------------------

RichTextObject::RichTextObject() : pool_(std::make_unique<BlockPool>(sizeof(TextElement), kElementsPerBlock))
{
    SetFaceName(kSongTi);
}

RichTextObject::~RichTextObject()
{
    // Objects that are not in view are linked to nothing: nobody else would delete them.
    if (IsRegistered()) {
        ObjectModule* module = GetModule();
        std::vector<int> ids;
        ids.reserve(elementMap_.size());
        for (const auto& entry : elementMap_) {
            ids.push_back(entry.second);
        }
        elementMap_.clear();
        for (int id : ids) {
            module->DeleteObject(id);
        }
    }
    head_ = last_ = nullptr;
}

void RichTextObject::Create(int width, int height, int flags, int /*reserved*/)
{
    SetSize(width, height);
    CanvasObject* background = CreateCanvas(width, height, kWhite);
    CanvasObject* text = CreateCanvas(width, height, kTransparent);
    if (background == nullptr || text == nullptr) {
        return;
    }
    backgroundId_ = background->GetId();
    textId_ = text->GetId();
    text->SetZ(background->GetZ() + 0.01);
    // Only enabled objects are picked: the background takes drags and focus, the text the pointer.
    background->SetEnabled(true);
    text->SetEnabled(true);
    SetMainElement(background, kMainLink);
    background->AddChild(text, kTextLink);
    ApplyFlags(flags);
    Resize(width, height);
    AddFontFace(kSongTi);
    AddFontFace(kHeiTi);
    AddFontFace(kYouYuan);
    const int size = GetIntSetting(kFontSizeSetting);
    SetFontSize(size > 0 ? size : kDefaultFontSize);
    Clear();
}

void RichTextObject::ApplyFlags(int flags)
{
    flags_ = flags;
    SetFocusable(true);
    const int self = GetId();
    if (CanvasObject* text = GetTextCanvas()) {
        text->SubscribeTo(VELORIN_EVENT_MOUSE_MOVE, self, VELORIN_EVENT_MOUSE_MOVE, 0, 0);
    }
    SubscribeSelf(VELORIN_EVENT_FOCUS_LOST);
    SubscribeSelf(VELORIN_EVENT_WHEEL_UP);
    SubscribeSelf(VELORIN_EVENT_WHEEL_DOWN);
    if ((flags & RF::kMouseSelection) != 0) {
        if (CanvasObject* text = GetTextCanvas()) {
            for (int code :
                 {VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_UP, VELORIN_EVENT_DRAG, VELORIN_EVENT_DBLCLICK}) {
                text->SubscribeTo(code, self, code, 0, 0);
            }
            SubscribeSelf(VELORIN_EVENT_KEY_DOWN);
            if (GetSelectionCanvas() == nullptr) {
                if (CanvasObject* selection = CreateCanvas(10, 10, kTransparent)) {
                    selectionId_ = selection->GetId();
                    selection->SetZ(text->GetZ() + 0.01);
                    selection->SetTextColour(kSelectionColour, 1.0);
                    selection->Hide();
                    selection->AddFlags(kInvertDrawing);
                    selection->SetPos(text->GetX(), text->GetY());
                    text->AddChild(selection, kSelectionLink);
                }
            }
        }
        if ((flags & RF::kEditMode) != 0) {
            CreateCaret();
        }
    }
    if ((flags & RF::kScrollBar) != 0) {
        CreateScrollBars();
        UpdateScrollBars();
    } else {
        DeleteBars();
    }
    if ((flags & RF::kCreateExtra) != 0) {
        CreateExtra();
    } else if (extraPartId_ != 0) {
        if (BaseObject* extra = GetObject(extraPartId_)) {
            DeleteObject(extra, TRUE);
        }
        extraPartId_ = 0;
    }
}

void RichTextObject::SetPos(double x, double y)
{
    CompositeObject::SetPos(x, y);
    UpdateClip();
}

void RichTextObject::MoveBy(double dx, double dy)
{
    CompositeObject::MoveBy(dx, dy);
    UpdateClip();
}

void RichTextObject::ScaleBy(double sx, double sy)
{
    CompositeObject::ScaleBy(sx, sy);
    Resize(static_cast<int>(GetWidth()), static_cast<int>(GetHeight()));
}

void RichTextObject::SetDraggable(bool /*draggable*/)
{
    if (CanvasObject* background = GetBackgroundCanvas()) {
        background->SubscribeTo(VELORIN_EVENT_DRAG, GetId(), VELORIN_EVENT_DRAG_MOVE, 0, 0);
    }
}

void RichTextObject::SetMaxLines(int n)
{
    maxLines_ = std::max(n, 1);
    TrimLines();
}

int RichTextObject::AddFontFace(const char* face)
{
    faceChanged_ = true;
    return faces_.Add(face != nullptr ? face : "");
}

const char* RichTextObject::FindOrAddFace(const char* name)
{
    return faces_.FindOrAdd(name != nullptr ? name : "");
}

double RichTextObject::GetTextZ()
{
    CanvasObject* text = GetTextCanvas();
    return (text != nullptr ? text->GetZ() : GetZ()) + 0.01;
}

void RichTextObject::SetTextColour(COLORREF colour)
{
    style_.colour = colour;
    SetCaretColour(colour);
}

void RichTextObject::SetFontSize(int size)
{
    style_.fontSize = std::clamp(size, 1, 1000);
}

void RichTextObject::SetLineGap(int px)
{
    lineGap_ = -std::abs(static_cast<double>(px));
}

void RichTextObject::EnableLinks(bool enable)
{
    flags_ = enable ? (flags_ | RF::kLinksActive) : (flags_ & ~RF::kLinksActive);
}

void RichTextObject::SetTextOffset(int x, int y)
{
    textOffsetX_ = x;
    textOffsetY_ = y;
    Resize(static_cast<int>(viewWidth_), static_cast<int>(viewHeight_));
}

CanvasObject* RichTextObject::GetTextCanvas()
{
    return FindPart<CanvasObject>(*this, textId_);
}

CanvasObject* RichTextObject::GetBackgroundCanvas()
{
    return FindPart<CanvasObject>(*this, backgroundId_);
}

CanvasObject* RichTextObject::GetSelectionCanvas()
{
    return FindPart<CanvasObject>(*this, selectionId_);
}

CanvasObject* RichTextObject::GetCaretCanvas()
{
    return FindPart<CanvasObject>(*this, caretId_);
}

ScrollBarObject* RichTextObject::GetVerticalBar()
{
    return FindPart<ScrollBarObject>(*this, verticalBarId_);
}

ScrollBarObject* RichTextObject::GetHorizontalBar()
{
    return FindPart<ScrollBarObject>(*this, horizontalBarId_);
}

int RichTextObject::GapExtra(const TextElement& e) const
{
    const int h = e.y + e.height - e.lineTop;
    return lineGap_ >= 0 ? static_cast<int>(lineGap_ * h) : static_cast<int>(-lineGap_);
}

int RichTextObject::LineAdvance(int c) const
{
    return lineGap_ >= 0 ? static_cast<int>(c + c * lineGap_) : static_cast<int>(c - lineGap_);
}

// --- Making elements ----------------------------------------------------------------------------

TextElement* RichTextObject::NewElement()
{
    void* block = pool_->Alloc(sizeof(TextElement));
    return new (block) TextElement{};
}

void RichTextObject::SetFaceName(std::string_view name)
{
    const std::string_view cut = GbkPrefix(name, FontFaceTable::kEntryBytes - 1);
    style_.faceName.fill('\0');
    std::memcpy(style_.faceName.data(), cut.data(), cut.size());
    faceChanged_ = true;
}

const char* RichTextObject::CurrentFace()
{
    if (faceChanged_) {
        currentFace_ = FindOrAddFace(style_.faceName.data());
        faceChanged_ = false;
    }
    return currentFace_;
}

int RichTextObject::AddCharElement(const char* p)
{
    if (p == nullptr || p[0] == '\0') {
        return 0;
    }
    return static_cast<int>(AddCharAt(std::string_view(p, p[1] == '\0' ? 1 : 2), 0));
}

std::size_t RichTextObject::AddCharAt(std::string_view text, std::size_t pos)
{
    TextElement* e = NewElement();
    const std::size_t bytes = GbkCharBytes(text, pos);
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (bytes == 2) {
        e->code = lead | (static_cast<unsigned char>(text[pos + 1]) << 8);
        e->width = ElementSide(style_.fontSize);
        e->spacing = 2 * charSpacing_;
        e->flags = style_.styleFlags | EF::kDoubleByte;
    } else {
        // A byte of 0x80 or more outside a GBK pair is shown as '?', one byte wide.
        e->code = lead >= 0x80 ? '?' : lead;
        e->width = ElementSide(style_.fontSize / 2);
        e->spacing = charSpacing_;
        e->flags = style_.styleFlags | EF::kSingleByte | (lead == '\n' ? EF::kLineBreak : 0);
    }
    e->height = ElementSide(style_.fontSize);
    e->colour = style_.colour;
    e->face = CurrentFace();
    PushPending(e);
    return bytes;
}

void RichTextObject::AddLiteral(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        if (text[pos] == '\r') {
            ++pos;
            continue;
        }
        pos += AddCharAt(text, pos);
    }
}

void RichTextObject::PushPending(TextElement* e)
{
    e->next = nullptr;
    if (pendingTail_ != nullptr) {
        pendingTail_->next = e;
    } else {
        pendingFirst_ = e;
    }
    pendingTail_ = e;
    ++pendingCount_;
}

void RichTextObject::ResetPending()
{
    scanPos_ = 0;
    pendingCount_ = 0;
    pendingFirst_ = pendingTail_ = nullptr;
}

TextElement* RichTextObject::MakeObjectElement(InlineElementObject* object)
{
    if ((GetFlags() & ObjectFlags::kTopmost) != 0) {
        object->SetTopmost();
    }
    object->SetClip(GetTextRect());
    object->SetZ(GetTextZ());
    object->Invalidate();
    TextElement* e = NewElement();
    e->flags = EF::kObject;
    e->width = ElementSide(object->GetWidthInt());
    e->height = ElementSide(object->GetHeightInt());
    e->code = object->GetId();
    e->spacing = 2 * charSpacing_;
    MapElementToObject(e, e->code);
    return e;
}

void RichTextObject::AppendElement(TextElement* e)
{
    if (e != nullptr) {
        PushPending(e);
    }
}

void RichTextObject::MapElementToObject(TextElement* e, int id)
{
    if (e != nullptr && id != 0) {
        elementMap_[e] = id;
    }
}

BaseObject* RichTextObject::ObjectForElement(TextElement* e)
{
    const auto it = elementMap_.find(e);
    return it != elementMap_.end() ? GetObject(it->second) : nullptr;
}

void RichTextObject::DeleteAllObjects()
{
    for (const auto& entry : elementMap_) {
        if (BaseObject* object = GetObject(entry.second)) {
            DeleteObject(object, TRUE);
        }
    }
    elementMap_.clear();
}

// --- Appending and clearing ---------------------------------------------------------------------

int RichTextObject::AppendText(const char* text)
{
    if (text == nullptr || text[0] == '\0') {
        return 0;
    }
    TakeInsertionPoint();
    AppendMarkup(text);
    KeepVisible();
    RequestRedraw();
    return 1;
}

void RichTextObject::TakeInsertionPoint()
{
    // Outside edit mode everything goes to the end; in it, new text replaces the selection.
    if (!InEditMode()) {
        caretElement_ = nullptr;
    } else if (HasSelection()) {
        DeleteForward();
        ClearSelection();
    }
}

void RichTextObject::AppendTextAndFree(char* text)
{
    AppendText(text);
    FreeEventBlock(ToEventParam(text));
}

void RichTextObject::AppendObject(InlineElementObject* object)
{
    if (object == nullptr) {
        return;
    }
    if (object->GetWidthInt() > static_cast<int>(viewWidth_) ||
        object->GetHeightInt() > static_cast<int>(viewHeight_)) {
        EventRecord resized;
        object->OnEvent(InitEventRecord(&resized, 0, kBoxResizedEvent, viewWidth_, viewHeight_));
    }
    TakeInsertionPoint();
    // Called from a tag hook, the scanner's run so far goes in first.
    if (scanDepth_ > 0 && pendingCount_ > 0) {
        LayoutPending();
    }
    ResetPending();
    AppendElement(MakeObjectElement(object));
    LayoutPending();
    if (scanDepth_ > 0) {
        ResetPending(); // the scan that called goes on with a run of its own
    }
    KeepVisible();
    RequestRedraw();
}

void RichTextObject::Clear()
{
    RemoveShownObjects();
    ClearSelection();
    DeleteAllObjects();
    layoutX_ = layoutY_ = 0;
    contentTop_ = scrollX_ = scrollY_ = 0;
    cacheY_ = kNoCache;
    contentHeight_ = contentWidth_ = 0;
    currentLineHeight_ = 0;
    lineCount_ = elementCount_ = 0;
    caretElement_ = head_ = last_ = nullptr;
    openLineFirst_ = viewLineFirst_ = nullptr;
    hoveredZone_ = 0;
    ResetPending();
    faces_.SetCount(2);
    faceChanged_ = true;
    if (CanvasObject* text = GetTextCanvas()) {
        text->Clear();
        text->Invalidate();
    }
    pool_->Reset();
    UpdateScrollBars();
    if (CaretShown()) {
        ShowCaretAt(nullptr);
    }
}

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
            if (nextClose != std::string_view::npos && nextClose <= pos) {
                nextClose = all.find('>', pos + 1);
            }
            if (nextClose == std::string_view::npos) {
                pos += AddCharAt(all, pos);
            } else if (nextClose == pos + 1) {
                style_ = saved;
                faceChanged_ = true;
                pos += 2;
            } else {
                const std::string_view tag = all.substr(pos + 1, nextClose - pos - 1);
                scanRest_ = all.substr(nextClose + 1);
                scanSkip_ = 0;
                const bool styled = ParseStyleTag(tag);
                const std::size_t skip = styled ? std::min(std::exchange(scanSkip_, 0), scanRest_.size()) : 0;
                scanRest_ = {};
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

void RichTextObject::ScanHash(std::string_view text, std::size_t& pos)
{
    const char n = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (n == '#' || n == '<' || n == '>' || n == '/') {
        pos += 1;
        pos += AddCharAt(text, pos);
        return;
    }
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

bool RichTextObject::ParseStyleTag(std::string_view tag)
{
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
    TextElement* first = before != nullptr ? before->next : pendingFirst_;
    if (first != nullptr) {
        first->flags |= EF::kLinkFirst;
        MapElementToObject(first, zone->GetId());
        pendingTail_->flags |= EF::kLinkLast;
    } else {
        DeleteObject(zone, FALSE);
    }
    style_.colour = savedColour;
    style_.styleFlags = savedFlags;
}

int RichTextObject::OnUrlLoad(const char*, const char*, int, const char*)
{
    return 0;
}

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
    const int frame = !animation && fields.size() > 1 ? std::max(ParseInt(fields[1]), 0) : 0;
    const int width = fields.size() == 4 ? MarkupSide(fields[2]) : 0;
    const int height = fields.size() == 4 ? MarkupSide(fields[3]) : 0;
    ImageView image;
    GetImage(&image, fields[0].c_str(), frame);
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
    e->width = ElementSide(object->GetWidthInt());
    e->height = ElementSide(object->GetHeightInt());
    e->code = object->GetId();
    e->spacing = 0;
    MapElementToObject(e, e->code);
    AppendElement(e);
    return true;
}

// --- Line breaking, trimming and re-layout ------------------------------------------------------

void RichTextObject::LayoutPending()
{
    if (pendingFirst_ == nullptr) {
        return;
    }
    TextElement* first = pendingFirst_;
    TextElement* tail = pendingTail_;
    const int count = pendingCount_;
    if (caretElement_ != nullptr && head_ != nullptr) {
        // Insertion: the text from the caret on is cut off, the run laid out in its place and the
        // cut-off text behind it. The caret stays before the same element, behind the new text.
        TextElement* caret = caretElement_;
        bool found = false;
        Detach(caret, &found);
        AppendList(first);
        if (found) {
            AppendList(caret);
        }
        return;
    }
    if (last_ != nullptr) {
        last_->next = first;
    } else {
        head_ = first;
    }
    const auto [x, y] = LayoutRun(layoutX_, layoutY_, first, count);
    layoutX_ = x;
    layoutY_ = y;
    last_ = tail;
    elementCount_ += count;
    contentHeight_ = tail->y + tail->height - contentTop_;
    TrimLines();
}

TextElement* RichTextObject::NextVisible(TextElement* e)
{
    TextElement* n = e != nullptr ? e->next : nullptr;
    while (n != nullptr && n->IsHidden()) {
        n = n->next;
    }
    return n;
}

TextElement* RichTextObject::FirstOfLine(int y)
{
    if (openLineFirst_ != nullptr && openLineFirst_->lineTop == y && !openLineFirst_->IsHidden()) {
        return openLineFirst_;
    }
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        if (!e->IsHidden() && e->lineTop == y) {
            return e;
        }
    }
    return nullptr;
}

int RichTextObject::PlaceLine(TextElement* start, TextElement* stop, int x, int y, int c)
{
    int cx = x;
    for (TextElement* e = start; e != nullptr && e != stop; e = e->next) {
        e->x = cx;
        e->lineTop = y;
        if (e->IsHidden()) {
            e->y = y; // takes no room
            continue;
        }
        e->y = y + c - e->height;
        cx += e->Advance();
        contentWidth_ = std::max(contentWidth_, cx);
    }
    return cx;
}

std::pair<int, int> RichTextObject::LayoutSingleLine(int x, int y, TextElement* first)
{
    int cx = x;
    for (TextElement* e = first; e != nullptr; e = e->next) {
        e->x = cx;
        if (!e->IsHidden()) {
            e->y = std::max(0, e->lineTop + static_cast<int>(viewHeight_) - e->height - 1);
            cx += e->Advance();
        }
        e->lineTop = y;
        contentWidth_ = std::max(contentWidth_, cx);
    }
    currentLineHeight_ = static_cast<int>(viewHeight_);
    return {cx, y};
}

std::pair<int, int> RichTextObject::LayoutRun(int x, int y, TextElement* first, int count)
{
    if (first == nullptr) {
        return {x, y};
    }
    if (IsSingleLine()) {
        return LayoutSingleLine(x, y, first);
    }
    const std::int64_t viewWidth = viewWidth_;
    int top = y;
    int c = currentLineHeight_;
    int lineStart = x;
    std::int64_t cx = x;
    TextElement* start = first;
    int endX = x;
    // The line ends: a line continued from an earlier run that got taller is placed again whole,
    // so that its earlier elements sit on the new bottom too.
    const auto endLine = [&](TextElement* stop) {
        if (lineStart != 0 && c > currentLineHeight_) {
            if (TextElement* lineFirst = FirstOfLine(top)) {
                start = lineFirst;
                lineStart = 0;
                cacheValidX_ = 0;
                cacheValidY_ = top - 1;
            }
        }
        if (start != nullptr && start != stop) {
            endX = PlaceLine(start, stop, lineStart, top, c);
        } else {
            endX = lineStart;
        }
    };
    TextElement* e = first->IsHidden() ? NextVisible(first) : first;
    for (int done = 0; e != nullptr && done < count; ++done) {
        if (cx + e->Advance() > viewWidth) {
            // e starts a new line; one wider than the view stands alone below a gap of its height
            // and is left out of the fit test.
            ++lineCount_;
            top += LineAdvance(c);
            cx = 0;
            lineStart = 0;
            c = 0;
            if (e->Advance() > viewWidth) {
                top += e->height;
                e = NextVisible(e);
                continue;
            }
        }
        cx += e->Advance();
        c = std::max(c, static_cast<int>(e->height));
        const bool lineBreak = e->IsLineBreak();
        TextElement* n = NextVisible(e);
        if ((n != nullptr && cx + n->Advance() > viewWidth) || lineBreak) {
            endLine(n);
            ++lineCount_;
            top += LineAdvance(c);
            c = 0;
            lineStart = 0;
            cx = 0;
            start = n;
            endX = 0;
        }
        e = n;
    }
    endLine(nullptr);
    openLineFirst_ = start;
    currentLineHeight_ = c;
    return {endX, top};
}

void RichTextObject::TrimLines()
{
    while (lineCount_ > maxLines_) {
        if (!DropFirstLine()) {
            break;
        }
    }
    if (contentHeight_ > static_cast<int>(viewHeight_) && last_ != nullptr) {
        if (InEditMode()) {
            const int h = last_->y + last_->height - last_->lineTop;
            const int gap = lineGap_ >= 0 ? static_cast<int>(h * lineGap_) : static_cast<int>(-lineGap_);
            contentHeight_ += std::max(bottomMargin_, h + gap);
        } else {
            contentHeight_ += bottomMargin_;
        }
    } else if (contentHeight_ < static_cast<int>(viewHeight_)) {
        scrollY_ = contentTop_;
    }
}

bool RichTextObject::DropFirstLine()
{
    if (lineCount_ < 2 || head_ == nullptr) {
        return false;
    }
    // The line is every element of the first line's top, whatever their heights.
    const int top = head_->lineTop;
    while (head_ != nullptr && head_->lineTop == top) {
        TextElement* e = head_;
        head_ = e->next;
        if (e == last_) {
            last_ = nullptr;
        }
        FreeElement(e);
        --elementCount_;
    }
    const int newTop = head_ != nullptr ? head_->lineTop : layoutY_;
    contentHeight_ -= newTop - contentTop_;
    contentTop_ = newTop;
    scrollY_ = std::max(scrollY_, contentTop_);
    --lineCount_;
    return true;
}

void RichTextObject::RecountLines()
{
    lineCount_ = 0;
    contentHeight_ = 0;
    contentWidth_ = 0;
    elementCount_ = 0;
    int lineTop = head_ != nullptr ? head_->lineTop : 0;
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        ++elementCount_;
        if (e->IsHidden()) {
            continue;
        }
        if (e->lineTop != lineTop) {
            ++lineCount_;
            lineTop = e->lineTop;
            contentHeight_ = e->y + e->height - contentTop_;
        }
        contentWidth_ = std::max(contentWidth_, e->x + e->Advance());
    }
}

TextElement* RichTextObject::DetachFrom(TextElement* e)
{
    bool found = false;
    return Detach(e, &found);
}

TextElement* RichTextObject::Detach(TextElement* e, bool* found)
{
    *found = false;
    if (head_ == nullptr || e == nullptr) {
        return nullptr;
    }
    // The picture of the cache no longer matches what follows the cut.
    cacheY_ = kNoCache;
    openLineFirst_ = viewLineFirst_ = nullptr;
    if (e == head_) {
        *found = true;
        elementCount_ = 0;
        layoutX_ = 0;
        layoutY_ = contentTop_;
        currentLineHeight_ = 0;
        head_ = last_ = nullptr;
        return nullptr;
    }
    TextElement* p = head_;
    while (p->next != nullptr && p->next != e) {
        p = p->next;
    }
    if (p->next != e) {
        return nullptr;
    }
    *found = true;
    for (TextElement* t = e; t != nullptr; t = t->next) {
        --elementCount_;
    }
    layoutX_ = e->x;
    layoutY_ = e->lineTop;
    // The open line is e's: it starts as high as the part of it before e.
    currentLineHeight_ = p->lineTop == e->lineTop ? p->y + p->height - p->lineTop : 0;
    last_ = p;
    p->next = nullptr;
    return p;
}

TextElement* RichTextObject::FreeRange(TextElement* first, TextElement* end)
{
    TextElement* e = first;
    while (e != nullptr && e != end) {
        TextElement* n = e->next;
        FreeElement(e);
        e = n;
    }
    return e;
}

void RichTextObject::AppendList(TextElement* e)
{
    if (e == nullptr) {
        return;
    }
    int count = 1;
    TextElement* tail = e;
    while (tail->next != nullptr) {
        tail = tail->next;
        ++count;
    }
    if (last_ != nullptr) {
        last_->next = e;
    } else {
        head_ = e;
    }
    last_ = tail;
    const auto [x, y] = LayoutRun(layoutX_, layoutY_, e, count);
    layoutX_ = x;
    layoutY_ = y;
    elementCount_ += count;
    RecountLines();
}

void RichTextObject::DeleteRange(TextElement* first, TextElement* end)
{
    if (first == nullptr) {
        return;
    }
    if (end == first) {
        end = first->next;
    }
    bool found = false;
    TextElement* prev = Detach(first, &found);
    if (!found) {
        return;
    }
    TextElement* rest = FreeRange(first, end);
    if (rest != nullptr) {
        AppendList(rest);
    } else {
        RecountLines();
    }
    caretElement_ = prev != nullptr ? prev->next : head_;
}

void RichTextObject::DeleteElement(TextElement* e)
{
    if (e != nullptr) {
        DeleteRange(e, e->next);
    }
}

TextElement* RichTextObject::ElementAtIndex(int index)
{
    if (index < 0 || index >= elementCount_) {
        return nullptr;
    }
    TextElement* e = head_;
    for (int i = 0; e != nullptr && i < index; ++i) {
        e = e->next;
    }
    return e;
}

void RichTextObject::DeleteElementAt(int index)
{
    TextElement* e = ElementAtIndex(index);
    if (e != nullptr) {
        DeleteRange(e, e->next);
    }
}

void RichTextObject::RemoveObjectElement(int objectId, bool deleteObject)
{
    if (objectId == 0) {
        return;
    }
    TextElement* e = head_;
    while (e != nullptr && !(e->IsObject() && e->code == objectId)) {
        e = e->next;
    }
    if (e == nullptr) {
        return;
    }
    if (!deleteObject) {
        // The object survives: it leaves the text, and the text canvas no longer owns it.
        e->code = 0;
        elementMap_.erase(e);
        if (CanvasObject* text = GetTextCanvas()) {
            text->RemoveChild(objectId);
        }
        shownObjects_.erase(std::remove(shownObjects_.begin(), shownObjects_.end(), objectId), shownObjects_.end());
    }
    DeleteRange(e, e->next);
}

void RichTextObject::HideElement(int index)
{
    TextElement* e = ElementAtIndex(index);
    if (e == nullptr) {
        return;
    }
    e->flags |= EF::kHidden;
    cacheY_ = kNoCache;
    if (e->IsObject()) {
        if (auto* object = dynamic_cast<InlineElementObject*>(GetObject(e->code))) {
            object->HideElement();
        }
    }
}

void RichTextObject::UnhideElement(int index)
{
    TextElement* e = ElementAtIndex(index);
    if (e != nullptr) {
        e->flags &= ~EF::kHidden;
        cacheY_ = kNoCache;
    }
}

void RichTextObject::UnhideAll()
{
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        e->flags &= ~EF::kHidden;
    }
    cacheY_ = kNoCache;
}

void RichTextObject::FreeElement(TextElement* e)
{
    if (e == nullptr) {
        return;
    }
    // Nothing the box keeps may name e once it is back in the pool.
    if (caretElement_ == e) {
        caretElement_ = e->next;
    }
    if (selectionFirst_ == e || selectionEnd_ == e) {
        ClearSelection();
    }
    if (pendingFirst_ == e || pendingTail_ == e) {
        ResetPending();
    }
    if (openLineFirst_ == e) {
        openLineFirst_ = nullptr;
    }
    if (viewLineFirst_ == e) {
        viewLineFirst_ = nullptr;
    }
    const auto mapped = elementMap_.find(e);
    if (mapped != elementMap_.end()) {
        const int id = mapped->second;
        elementMap_.erase(mapped);
        if (hoveredZone_ == id) {
            hoveredZone_ = 0;
        }
        shownObjects_.erase(std::remove(shownObjects_.begin(), shownObjects_.end(), id), shownObjects_.end());
        if (BaseObject* object = GetObject(id)) {
            DeleteObject(object, TRUE);
        }
    }
    pool_->Free(e);
}

void RichTextObject::RelayoutObjects()
{
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        if (!e->IsObject()) {
            continue;
        }
        BaseObject* object = GetObject(e->code);
        if (object == nullptr || e->code == 0) {
            continue;
        }
        EventRecord resized;
        object->OnEvent(InitEventRecord(&resized, e->code, kBoxResizedEvent, viewWidth_, viewHeight_));
        e->width = ElementSide(ObjectWidth(object));
        e->height = ElementSide(ObjectHeight(object));
    }
}

void RichTextObject::Resize(int width, int height)
{
    CanvasObject* text = GetTextCanvas();
    if (text == nullptr || width < 1 || height < 1) {
        return;
    }
    const double cx = GetX();
    const double cy = GetY();
    ScrollBarObject* vertical = GetVerticalBar();
    ScrollBarObject* horizontal = GetHorizontalBar();
    const bool barred = (flags_ & RF::kScrollBar) != 0;
    if (barred && verticalBarShown_ != 0 && vertical != nullptr) {
        const int bw = static_cast<int>(vertical->GetWidth());
        viewWidth_ = static_cast<unsigned>(std::max(width - bw, 1));
        viewHeight_ = static_cast<unsigned>(height);
        text->SetPos(cx + textOffsetX_ - bw / 2, cy + textOffsetY_);
        vertical->SetPos(text->GetX() + static_cast<int>(viewWidth_) / 2 + bw / 2, text->GetY());
        vertical->SetSize(bw, height);
    } else if (barred && horizontalBarShown_ != 0 && horizontal != nullptr) {
        const int bh = static_cast<int>(horizontal->GetHeight());
        viewWidth_ = static_cast<unsigned>(width);
        viewHeight_ = static_cast<unsigned>(std::max(height - bh, 1));
        text->SetPos(cx, cy - bh / 2);
        horizontal->SetPos(text->GetX(), text->GetY() + static_cast<int>(viewHeight_) / 2 + bh / 2);
        horizontal->SetSize(width, bh);
    } else {
        viewWidth_ = static_cast<unsigned>(width);
        viewHeight_ = static_cast<unsigned>(height);
        text->SetPos(cx + textOffsetX_, cy + textOffsetY_);
    }
    const int vw = static_cast<int>(viewWidth_);
    const int vh = static_cast<int>(viewHeight_);
    text->Resample(vw, vh);
    text->SetSize(vw, vh);
    text->Clear();
    if (CanvasObject* selection = GetSelectionCanvas()) {
        selection->SetPos(text->GetX(), text->GetY());
        selection->Resample(vw, vh);
        selection->SetSize(vw, vh);
        selection->Clear();
    }
    RelayoutObjects();
    UpdateClip();
    pixelCache_.assign(static_cast<std::size_t>(vw) * static_cast<std::size_t>(vh), 0);
    cacheY_ = kNoCache;
    if (head_ != nullptr) {
        TextElement* top = ElementAtY(scrollY_);
        layoutX_ = 0;
        layoutY_ = contentTop_;
        lineCount_ = 0;
        currentLineHeight_ = 0;
        openLineFirst_ = viewLineFirst_ = nullptr;
        const auto [x, y] = LayoutRun(0, contentTop_, head_, elementCount_);
        layoutX_ = x;
        layoutY_ = y;
        if (top != nullptr) {
            scrollY_ = top->y;
        }
        contentHeight_ = last_->y + last_->height - contentTop_;
        contentWidth_ = IsSingleLine() ? std::max(contentWidth_, last_->x + last_->width) : vw;
        TrimLines();
        KeepVisible();
    } else {
        contentWidth_ = contentHeight_ = 0;
        scrollY_ = contentTop_;
    }
    UpdateClip();
    Redraw(false);
}

RECT RichTextObject::GetTextRect()
{
    CanvasObject* text = GetTextCanvas();
    const int x = text != nullptr ? static_cast<int>(text->GetX()) : static_cast<int>(GetX());
    const int y = text != nullptr ? static_cast<int>(text->GetY()) : static_cast<int>(GetY());
    const int halfW = static_cast<int>((viewWidth_ + 1) / 2);
    const int halfH = static_cast<int>((viewHeight_ + 1) / 2);
    return RECT{x - halfW, y - halfH, x + halfW, y + halfH};
}

void RichTextObject::UpdateClip()
{
    CanvasObject* text = GetTextCanvas();
    if (text == nullptr) {
        return;
    }
    const RECT clip = GetTextRect();
    text->SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
    ClipShownObjects(clip);
}

void RichTextObject::ClipShownObjects(const RECT& clip)
{
    for (int id : shownObjects_) {
        BaseObject* object = GetObject(id);
        if (auto* inline_ = dynamic_cast<InlineElementObject*>(object)) {
            inline_->SetClip(clip);
        } else if (object != nullptr) {
            object->SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
        }
    }
}

TextElement* RichTextObject::ElementAtY(int y)
{
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        if (!e->IsHidden() && e->y + e->height > y) {
            return e;
        }
    }
    return nullptr;
}

// --- Drawing and scroll bars --------------------------------------------------------------------

void RichTextObject::RequestRedraw()
{
    if (redrawPending_ != 0) {
        return;
    }
    if ((flags_ & RF::kRedrawAtOnce) != 0) {
        Redraw(true);
        return;
    }
    redrawPending_ = 1;
    EventRecord due;
    if (AddDelayTask(kRedrawDelayMs, InitEventRecord(&due, GetId(), kRedrawDue, 0, 0)) == 0) {
        redrawPending_ = 0;
    }
}

int RichTextObject::OnTaskEnded(EventRecord* record)
{
    if (record != nullptr && record->code == kRedrawDue) {
        redrawPending_ = 0;
    }
    return CompositeObject::OnTaskEnded(record);
}

void RichTextObject::Redraw(bool useCache)
{
    redrawPending_ = 0;
    ++redrawCount_;
    if (InEditMode() || scrollX_ != 0) {
        // Characters change in place in edit mode; a sideways scroll moves every glyph.
        useCache = false;
    }
    lastRedrawTime_ = GetTime();
    if (CaretShown()) {
        ShowCaretAt(caretElement_);
    }
    CanvasObject* text = GetTextCanvas();
    if (text == nullptr) {
        return;
    }
    const int vw = static_cast<int>(viewWidth_);
    const int vh = static_cast<int>(viewHeight_);
    DWORD* pixels = text->GetPixels();
    const std::size_t area = static_cast<std::size_t>(text->GetCanvasWidth()) * text->GetCanvasHeight();
    bool cached = false;
    if (useCache && pixels != nullptr && cacheY_ != kNoCache && std::abs(scrollY_ - cacheY_) < vh &&
        area == pixelCache_.size()) {
        std::memcpy(pixelCache_.data(), pixels, area * sizeof(DWORD));
        cached = true;
    }
    RemoveShownObjects();
    // The first element in view, searched from the line the last redraw began with when that line
    // lies above the view: lines only go down the list.
    TextElement* from = viewLineFirst_ != nullptr && viewLineFirst_->lineTop <= scrollY_ ? viewLineFirst_ : head_;
    TextElement* e = nullptr;
    TextElement* lineFirst = nullptr;
    for (TextElement* t = from; t != nullptr; t = t->next) {
        if (lineFirst == nullptr || t->lineTop != lineFirst->lineTop) {
            lineFirst = t;
        }
        if (!t->IsHidden() && t->y + t->height > scrollY_) {
            e = t;
            break;
        }
    }
    viewLineFirst_ = lineFirst;
    if (e == nullptr) {
        cacheY_ = kNoCache;
        text->Invalidate();
        UpdateScrollBars();
        return;
    }
    int lastX = 0;
    int lastY = 0;
    for (; e != nullptr && e->y < scrollY_ + vh; e = e->next) {
        if (e->x + e->width >= scrollX_ && e->x < scrollX_ + vw) {
            DrawElement(e, cached, *text);
        }
        lastX = e->x;
        lastY = e->y;
    }
    cacheValidX_ = lastX;
    cacheValidY_ = lastY;
    text->Invalidate();
    Invalidate();
    cacheY_ = scrollY_;
    if (HasSelection()) {
        UpdateSelection();
    }
    UpdateScrollBars();
}

void RichTextObject::DrawElement(TextElement* e, bool useCache, CanvasObject& text)
{
    if (e->Has(EF::kNeverDrawn | EF::kHidden)) {
        return;
    }
    if (e->IsObject()) {
        PlaceObject(e, text);
        return;
    }
    if (e->IsLineBreak()) {
        return;
    }
    const int vh = static_cast<int>(viewHeight_);
    if (useCache && e->x <= cacheValidX_ && e->y <= cacheValidY_ && cacheY_ <= e->y &&
        e->y + e->height < cacheY_ + vh && scrollY_ <= e->y && e->y + e->height < scrollY_ + vh) {
        CopyFromCache(*e, text);
        return;
    }
    text.SetItalic(e->Has(EF::kItalic) ? 1 : 0);
    text.SetFont(e->height, e->Has(EF::kBold) ? 700 : 400, e->face != nullptr ? e->face : faces_.Entry(0));
    text.SetUnderline(e->Has(EF::kUnderline) ? 1 : 0);
    text.SetTextColour(e->colour, 1.0);
    char glyph[3];
    if ((flags_ & RF::kMasked) != 0) {
        glyph[0] = '*';
        glyph[1] = e->Bytes() == 2 ? '*' : '\0';
        glyph[2] = '\0';
    } else {
        e->Text(glyph);
    }
    text.DrawText(e->x - scrollX_, e->y - scrollY_, glyph);
}

void RichTextObject::CopyFromCache(const TextElement& e, CanvasObject& text)
{
    DWORD* pixels = text.GetPixels();
    const int width = text.GetCanvasWidth();
    const int height = text.GetCanvasHeight();
    if (pixels == nullptr || e.x < 0 || e.x >= width) {
        return;
    }
    const int columns = std::min<int>(e.width, width - e.x);
    for (int row = 0; row < e.height; ++row) {
        const int from = e.y - cacheY_ + row;
        const int to = e.y - scrollY_ + row;
        if (from < 0 || from >= height || to < 0 || to >= height) {
            continue;
        }
        std::memcpy(pixels + static_cast<std::size_t>(to) * width + e.x,
                    pixelCache_.data() + static_cast<std::size_t>(from) * width + e.x,
                    static_cast<std::size_t>(columns) * sizeof(DWORD));
    }
}

void RichTextObject::PlaceObject(TextElement* e, CanvasObject& text)
{
    BaseObject* object = e->code != 0 ? GetObject(e->code) : nullptr;
    if (object == nullptr) {
        return;
    }
    const RECT clip = GetTextRect();
    auto* inline_ = dynamic_cast<InlineElementObject*>(object);
    if (inline_ != nullptr) {
        inline_->SetClip(clip);
    } else {
        object->SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
    }
    if (IsShown() != 0) {
        if (inline_ != nullptr) {
            inline_->ShowElement(static_cast<int>(lastRedrawTime_));
        } else {
            object->Show();
        }
    }
    object->SetZ(text.GetZ() + 0.001);
    object->SetPos(TextLeft() + e->x - scrollX_ + (e->width + 1) / 2,
                   TextTop() + e->y - scrollY_ + (e->height + 1) / 2);
    object->Invalidate();
    text.AddChild(object, kShownObjectLink);
    shownObjects_.push_back(e->code);
}

void RichTextObject::RemoveShownObjects()
{
    CanvasObject* text = GetTextCanvas();
    if (text != nullptr) {
        text->Clear();
    }
    for (int id : shownObjects_) {
        BaseObject* object = GetObject(id);
        if (object == nullptr) {
            continue;
        }
        if (auto* inline_ = dynamic_cast<InlineElementObject*>(object)) {
            inline_->HideElement();
        } else {
            object->Hide();
        }
        if (text != nullptr) {
            text->RemoveChild(id);
        }
    }
    shownObjects_.clear();
    if (text != nullptr) {
        text->Invalidate();
    }
}

int RichTextObject::GetLineStep()
{
    CanvasObject* text = GetTextCanvas();
    if (text == nullptr) {
        return 0;
    }
    TextStyle style;
    text->GetTextStyle(&style);
    return style.size;
}

ScrollBarObject* RichTextObject::MakeBar(bool vertical)
{
    const int first = vertical ? kVerticalSkinSettings : kHorizontalSkinSettings;
    const auto skin = [&](int offset) {
        ImageView view;
        if (const char* name = GetStringSetting(first + offset)) {
            GetImage(&view, name, 0);
        }
        return view;
    };
    auto owned = std::make_unique<ScrollBarObject>();
    ScrollBarObject* bar = owned.get();
    AddObject(std::move(owned));
    if (!bar->IsRegistered()) {
        return nullptr;
    }
    const ImageView track = skin(0);
    if (vertical) {
        bar->Create(GetId(), track.width, 100, ScrollBarObject::kVertical, 0);
    } else {
        bar->Create(GetId(), 100, track.height, ScrollBarObject::kHorizontal, 0);
    }
    if (CanvasObject* background = GetBackgroundCanvas()) {
        background->AddChild(bar, kBarLink);
    }
    bar->SetTrackSkin(track);
    bar->SetThumbSkin(skin(1));
    bar->SetGripImage(skin(2));
    if (vertical) {
        bar->AddUpArrow(skin(3));
        bar->AddDownArrow(skin(4));
    } else {
        bar->AddLeftArrow(skin(3));
        bar->AddRightArrow(skin(4));
    }
    bar->Hide();
    return bar;
}

void RichTextObject::CreateScrollBars()
{
    if (IsSingleLine()) {
        if (GetHorizontalBar() == nullptr) {
            ScrollBarObject* bar = MakeBar(false);
            horizontalBarId_ = PartId(bar);
            horizontalBarShown_ = 0;
        }
        return;
    }
    if (GetVerticalBar() == nullptr) {
        ScrollBarObject* bar = MakeBar(true);
        verticalBarId_ = PartId(bar);
        verticalBarShown_ = 0;
    }
}

void RichTextObject::DeleteBars()
{
    for (int* id : {&verticalBarId_, &horizontalBarId_}) {
        if (BaseObject* bar = GetObject(*id)) {
            DeleteObject(bar, TRUE);
        }
        *id = 0;
    }
    verticalBarShown_ = horizontalBarShown_ = 0;
}

void RichTextObject::UpdateScrollBars()
{
    if ((flags_ & RF::kScrollBar) == 0) {
        return;
    }
    if (ScrollBarObject* bar = GetVerticalBar()) {
        UpdateBar(bar, true);
    }
    if (ScrollBarObject* bar = GetHorizontalBar()) {
        UpdateBar(bar, false);
    }
}

void RichTextObject::UpdateBar(ScrollBarObject* bar, bool vertical)
{
    const int content = vertical ? contentHeight_ : contentWidth_;
    const int view = static_cast<int>(vertical ? viewHeight_ : viewWidth_);
    int& shown = vertical ? verticalBarShown_ : horizontalBarShown_;
    const int thickness = static_cast<int>(vertical ? bar->GetWidth() : bar->GetHeight());
    const int barId = bar->GetId();
    if (content > view && shown == 0) {
        if (CanvasObject* background = GetBackgroundCanvas()) {
            bar->SetZ(background->GetZ() + 0.2);
        }
        shown = 1;
        bar->Show();
        bar->Invalidate();
        Resize(static_cast<int>(viewWidth_), static_cast<int>(viewHeight_));
    } else if (content <= view && shown != 0) {
        shown = 0;
        bar->Hide();
        bar->Invalidate();
        if (vertical) {
            Resize(static_cast<int>(viewWidth_) + thickness, static_cast<int>(viewHeight_));
        } else {
            Resize(static_cast<int>(viewWidth_), static_cast<int>(viewHeight_) + thickness);
        }
    } else if (shown == 0 && bar->IsShown() != 0) {
        // Shown along with the box, though there is nothing to scroll.
        bar->Hide();
        bar->Invalidate();
    }
    // The resize may have redrawn and replaced the bar's numbers already; these are the latest.
    if (GetObject(barId) != bar) {
        return;
    }
    const int step = GetLineStep();
    if (vertical) {
        bar->SetScroll(scrollY_ - contentTop_, std::min(static_cast<int>(viewHeight_), contentHeight_), contentHeight_,
                       step);
    } else {
        bar->SetScroll(scrollX_, std::min(static_cast<int>(viewWidth_), contentWidth_), contentWidth_, step);
    }
}

void RichTextObject::RedrawBackground()
{
    CanvasObject* background = GetBackgroundCanvas();
    if (background == nullptr) {
        return;
    }
    background->Clear();
    if ((flags_ & RF::kBackgroundImage) != 0) {
        ImageView image;
        GetImage(&image, backgroundImageName_.c_str(), 0);
        if (image.record != nullptr) {
            background->DrawImage(&image, 0, 0, 0, 0, 0, 0, 1.0);
        }
    }
    background->Invalidate();
}

void RichTextObject::SetBackgroundColour(COLORREF colour)
{
    flags_ = (flags_ & ~RF::kBackgroundImage) | RF::kBackgroundColour;
    if (CanvasObject* background = GetBackgroundCanvas()) {
        background->SetBackground(colour);
    }
    RedrawBackground();
}

void RichTextObject::SetBackgroundImage(const char* name)
{
    if (CanvasObject* background = GetBackgroundCanvas()) {
        background->SetBackground(kTransparent);
    }
    flags_ = (flags_ | RF::kBackgroundImage) & ~RF::kBackgroundColour;
    backgroundImageName_ = name != nullptr ? name : "";
    RedrawBackground();
}

void RichTextObject::ResizeBackground(int width, int height)
{
    if (CanvasObject* background = GetBackgroundCanvas()) {
        background->Resample(width, height);
        background->SetSize(width, height);
    }
    RedrawBackground();
}

void RichTextObject::DrawBackgroundImage(ImageView image, int x, int y, int w, int h)
{
    if (CanvasObject* background = GetBackgroundCanvas()) {
        background->DrawImage(&image, x, y, w, h, 0, 0, 1.0);
        background->Invalidate();
    }
}

// --- Pointer, selection and clipboard -----------------------------------------------------------

int RichTextObject::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return CompositeObject::OnEvent(record);
    }
    const auto* input = EventParamAs<const InputState>(record->param2);
    switch (record->code) {
    case VELORIN_EVENT_MOUSE_MOVE:
        if (input != nullptr) {
            OnMouseMove(input->x, input->y);
        }
        return 1;
    case VELORIN_EVENT_LBUTTON_DOWN:
        if (input != nullptr) {
            OnButtonDown(input->x, input->y);
        }
        return 1;
    case VELORIN_EVENT_LBUTTON_UP:
        if (input != nullptr) {
            OnButtonUp(input->x, input->y);
        }
        return 1;
    case VELORIN_EVENT_DRAG:
        if ((flags_ & RF::kMouseSelection) != 0 && input != nullptr) {
            OnDragSelect(input->x, input->y);
        }
        return 1;
    case VELORIN_EVENT_DBLCLICK:
        if (input != nullptr) {
            OnDoubleClick(input->x, input->y);
        }
        return 1;
    case VELORIN_EVENT_WHEEL_UP:
    case VELORIN_EVENT_STEP_UP:
        ScrollUp();
        return 1;
    case VELORIN_EVENT_WHEEL_DOWN:
    case VELORIN_EVENT_STEP_DOWN:
        ScrollDown();
        return 1;
    case VELORIN_EVENT_KEY_DOWN:
        if (input != nullptr) {
            OnKey(static_cast<int>(input->keyDown), static_cast<int>(input->keyFlags));
        }
        return 1;
    case VELORIN_EVENT_FOCUS_LOST:
        OnFocusLost();
        return 1;
    case VELORIN_EVENT_SCROLL:
        if (const double* numbers = EventParamAs<const double>(record->param1)) {
            ScrollTo(contentTop_ + static_cast<int>(numbers[0]));
        }
        return 0;
    case VELORIN_EVENT_TEXT:
    case kAppendTextEvent:
        AppendTextAndFree(EventParamAs<char>(record->param1));
        record->param1 = 0;
        return 1;
    case kRedrawDue:
        Redraw(true);
        return 1;
    case kCopySelectionEvent:
        CopySelection();
        return 1;
    case kPointEvent:
        if (const auto* point = EventParamAs<const POINT>(record->param2)) {
            OnPointEvent(point->x, point->y);
        }
        return 1;
    case kClearEvent:
        Clear();
        return 1;
    case kOpenUrlRunEvent:
        OpenUrlRunAt(EventParamAs<const TextElement>(record->param1));
        return 0;
    case kOpenUrlEvent:
        if (const char* url = EventParamAs<const char>(record->param1)) {
            OpenUrl(url);
        } else if (!queuedUrls_.empty()) {
            const std::string url = std::move(queuedUrls_.front());
            queuedUrls_.pop_front();
            OpenUrl(url.c_str());
        }
        return 0;
    default:
        return CompositeObject::OnEvent(record);
    }
}

int RichTextObject::TextLeft()
{
    CanvasObject* text = GetTextCanvas();
    return text != nullptr ? static_cast<int>(text->GetLeft()) : 0;
}

int RichTextObject::TextTop()
{
    CanvasObject* text = GetTextCanvas();
    return text != nullptr ? static_cast<int>(text->GetTop()) : 0;
}

void RichTextObject::WindowToContent(POINT* p)
{
    if (p == nullptr) {
        return;
    }
    p->x = p->x - TextLeft() + scrollX_;
    p->y = p->y - TextTop() + scrollY_;
}

TextElement* RichTextObject::ElementAt(int x, int y)
{
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        if (e->IsHidden()) {
            continue;
        }
        if (e->x <= x && x < e->x + e->Advance() && e->lineTop <= y && y < e->y + e->height + GapExtra(*e)) {
            return e;
        }
    }
    return nullptr;
}

TextElement* RichTextObject::CaretHit(int x, int y)
{
    const bool multiLine = !IsSingleLine();
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        if (e->IsHidden()) {
            continue;
        }
        const int bottom = e->y + e->height + GapExtra(*e);
        if (e->lineTop <= y && y < bottom) {
            if (e->x <= x && x < e->x + e->width / 2) {
                return e;
            }
            if (e->x + e->width / 2 <= x && x < e->x + e->Advance()) {
                return e->next;
            }
        }
        // Right of a line's text: the caret goes to the line's end, before its break.
        if (multiLine && e->IsLineBreak() && bottom > y) {
            return e;
        }
    }
    return nullptr;
}

TextElement* RichTextObject::SelectionHit(int x, int y)
{
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        if (e->IsHidden()) {
            continue;
        }
        if (e->lineTop <= y && y < e->y + e->height + GapExtra(*e)) {
            if (e->x <= x && x < e->x + e->width / 2) {
                return e;
            }
            if (e->x + e->width / 2 <= x && x < e->x + e->Advance()) {
                return e->next;
            }
        }
        if (e->next != nullptr && e->next->lineTop > y) {
            return e->next;
        }
    }
    return nullptr;
}

TextElement* RichTextObject::LineEnd(TextElement* e)
{
    if (e == nullptr) {
        return nullptr;
    }
    TextElement* end = e;
    for (TextElement* t = e->next; t != nullptr && t->lineTop == e->lineTop; t = t->next) {
        end = t;
    }
    return end;
}

TextElement* RichTextObject::ElementBefore(TextElement* e)
{
    if (e == nullptr) {
        return last_;
    }
    for (TextElement* t = head_; t != nullptr; t = t->next) {
        if (t->next == e) {
            return t;
        }
    }
    return nullptr;
}

void RichTextObject::OnButtonDown(int x, int y)
{
    SetFocus(GetId());
    POINT p{x, y};
    WindowToContent(&p);
    // A link opens where the pointer shows the hand: on the element under it.
    if (TextElement* under = ElementAt(p.x, p.y)) {
        if (under->Has(EF::kUrlText)) {
            OpenUrlRunAt(under);
        }
        if (under->Has(EF::kLink)) {
            if (LinkZoneObject* zone = FindLinkZone(under)) {
                zone->OnZoneClick(p.x, p.y);
            }
        }
    }
    if ((flags_ & RF::kMouseSelection) != 0) {
        if (HasSelection()) {
            ClearSelection();
        }
        ShowCaretAt(CaretHit(p.x, p.y));
        mouseSelecting_ = 1;
        anchorX_ = endX_ = p.x;
        anchorY_ = endY_ = p.y;
    }
}

void RichTextObject::OnButtonUp(int, int)
{
    mouseSelecting_ = 0;
}

void RichTextObject::OnDragSelect(int x, int y)
{
    if ((flags_ & RF::kMouseSelection) == 0 || mouseSelecting_ == 0) {
        return;
    }
    const RECT area = GetTextRect();
    if (y < area.top) {
        x = area.left;
        y = area.top;
    } else if (y >= area.bottom) {
        x = area.right - 1;
        y = area.bottom - 1;
    }
    x = std::clamp(x, static_cast<int>(area.left), static_cast<int>(area.right) - 1);
    POINT p{x, y};
    WindowToContent(&p);
    const int vw = static_cast<int>(viewWidth_);
    const int vh = static_cast<int>(viewHeight_);
    if (p.y == scrollY_) {
        ScrollUpLines();
        p.y = scrollY_;
    } else if (p.y + 1 == scrollY_ + vh) {
        ScrollDownLines();
        p.y = scrollY_ + vh - 1;
    }
    const int step = style_.fontSize / 2;
    if (p.x == scrollX_ && scrollX_ > 0) {
        scrollX_ = std::max(0, scrollX_ - step);
        RequestRedraw();
    } else if (p.x + 1 == scrollX_ + vw && scrollX_ + vw < contentWidth_) {
        scrollX_ = std::min(scrollX_ + step, contentWidth_ - vw);
        RequestRedraw();
    }
    endX_ = p.x;
    endY_ = p.y;
    UpdateSelection();
}

void RichTextObject::UpdateSelection()
{
    if (mouseSelecting_ == 0) {
        return;
    }
    TextElement* a = CaretHit(anchorX_, anchorY_);
    TextElement* b = SelectionHit(endX_, endY_);
    // A null end stands after every element.
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        if (e == a) {
            SelectRange(a, b);
            return;
        }
        if (e == b) {
            SelectRange(b, a);
            return;
        }
    }
}

void RichTextObject::SelectRange(TextElement* first, TextElement* end)
{
    if (first == nullptr) {
        return;
    }
    HideCaret();
    selectionFirst_ = first;
    selectionEnd_ = end;
    CanvasObject* selection = GetSelectionCanvas();
    if (selection == nullptr) {
        return;
    }
    selection->Show();
    selection->Clear();
    for (TextElement* e = first; e != nullptr && e != end; e = e->next) {
        if (e->IsHidden()) {
            continue;
        }
        selection->DrawRect(e->x - scrollX_, e->lineTop - scrollY_, e->x + e->Advance() - scrollX_ - 1,
                            e->y + e->height + GapExtra(*e) - scrollY_ - 1, true);
    }
    selection->Invalidate();
}

void RichTextObject::ClearSelection()
{
    if (CanvasObject* selection = GetSelectionCanvas()) {
        selection->Hide();
        selection->Clear();
        selection->Invalidate();
    }
    selectionFirst_ = selectionEnd_ = nullptr;
    mouseSelecting_ = 0;
}

void RichTextObject::OnDoubleClick(int x, int y)
{
    if ((flags_ & RF::kMouseSelection) == 0) {
        return;
    }
    POINT p{x, y};
    WindowToContent(&p);
    if (mouseSelecting_ != 0) {
        ClearSelection();
    }
    TextElement* e = ElementAt(p.x, p.y);
    if (e == nullptr) {
        return;
    }
    mouseSelecting_ = 1;
    if (e->Has(EF::kDoubleByte)) {
        // One double-byte character is a word of its own.
        TextElement* e2 = CaretHit(anchorX_, anchorY_);
        if (e2 == e) {
            e = e->next;
        }
        if (e != nullptr) {
            endX_ = e->x;
            endY_ = e->y;
        } else if (e2 != nullptr) {
            endX_ = e2->x + e2->Advance();
            endY_ = e2->y;
        }
        UpdateSelection();
    } else {
        SelectWordAt(p.x, p.y);
    }
    mouseSelecting_ = 0;
}

void RichTextObject::SelectWordAt(int x, int y)
{
    TextElement* target = ElementAt(x, y);
    if (target == nullptr) {
        return;
    }
    const auto delimiter = [](const TextElement* e) { return e->IsLineBreak() || (!e->IsObject() && e->code == ' '); };
    TextElement* wordStart = nullptr;
    bool passed = false;
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        if (delimiter(e)) {
            if (passed) {
                SelectRange(wordStart, e);
                return;
            }
            wordStart = nullptr;
            continue;
        }
        if (wordStart == nullptr) {
            wordStart = e;
            anchorX_ = e->x;
            anchorY_ = e->y;
        }
        endX_ = e->x + e->Advance();
        endY_ = e->y;
        passed = passed || e == target;
    }
    if (passed) {
        SelectRange(wordStart, nullptr);
    }
}

void RichTextObject::SelectAll()
{
    if (head_ != nullptr) {
        SelectRange(head_, nullptr);
    }
}

void RichTextObject::OnKey(int key, int)
{
    if (mouseSelecting_ == 0 && key == 'C' && GetKeyState(VK_CONTROL) < 0) {
        CopySelection();
    }
}

void RichTextObject::CopySelection()
{
    if ((flags_ & RF::kMasked) != 0 || mouseSelecting_ != 0 || !HasSelection()) {
        return;
    }
    // What is highlighted is what is copied.
    std::string text;
    for (TextElement* e = selectionFirst_; e != nullptr && e != selectionEnd_; e = e->next) {
        if (e->IsHidden()) {
            continue;
        }
        if (e->IsObject()) {
            if (auto* object = dynamic_cast<InlineElementObject*>(GetObject(e->code))) {
                text += object->GetCopyText();
            }
            continue;
        }
        char bytes[3];
        e->Text(bytes);
        text += bytes;
    }
    platform::SetClipboardText(text);
}

void RichTextObject::PasteClipboard()
{
    const std::optional<std::string> pasted = platform::GetClipboardText();
    if (!pasted || pasted->empty()) {
        return;
    }
    std::string text = *pasted;
    if (IsSingleLine()) {
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    }
    // Pasted text is someone else's: it goes in as it stands, tags and codes included.
    const std::string literal = EscapeMarkup(text);
    if (!literal.empty()) {
        AppendText(literal.c_str());
    }
}

// --- Links --------------------------------------------------------------------------------------

void RichTextObject::OnMouseMove(int x, int y)
{
    POINT p{x, y};
    WindowToContent(&p);
    TextElement* e = ElementAt(p.x, p.y);
    if (e == nullptr) {
        SetArrowCursor();
    } else if (e->Has(EF::kUrlText)) {
        SetHandCursor();
    } else if (e->Has(EF::kLink)) {
        LinkZoneObject* zone = FindLinkZone(e);
        if (zone == nullptr) {
            return;
        }
        LinkZoneObject* old = HoveredZone();
        if (zone != old) {
            if (old != nullptr) {
                old->OnZoneLeave(p.x, p.y);
            }
            zone->OnZoneEnter(p.x, p.y);
        }
        zone->SetHandCursor();
        hoveredZone_ = zone->GetId();
        return;
    } else {
        SetArrowCursor();
    }
    LeaveHoveredZone(p.x, p.y);
}

LinkZoneObject* RichTextObject::HoveredZone()
{
    return FindPart<LinkZoneObject>(*this, hoveredZone_);
}

void RichTextObject::LeaveHoveredZone(int x, int y)
{
    if (LinkZoneObject* old = HoveredZone()) {
        old->OnZoneLeave(x, y);
    }
    hoveredZone_ = 0;
}

LinkZoneObject* RichTextObject::FindLinkZone(TextElement* e)
{
    // The first element of e's own link: a link whose first element was deleted has no zone, and
    // never borrows the zone of a link before it.
    TextElement* first = nullptr;
    for (TextElement* t = head_; t != nullptr; t = t->next) {
        if (!t->Has(EF::kLink)) {
            first = nullptr;
        } else if (t->Has(EF::kLinkFirst)) {
            first = t;
        }
        if (t == e) {
            return first != nullptr ? dynamic_cast<LinkZoneObject*>(ObjectForElement(first)) : nullptr;
        }
        if (t->Has(EF::kLinkLast)) {
            first = nullptr;
        }
    }
    return nullptr;
}

void RichTextObject::OpenUrl(const char* url)
{
    if (url == nullptr || !IsOpenableUrl(url)) {
        return;
    }
    // The address may come from another player: it stays out of the log.
    if (!platform::OpenUrl(url)) {
        WriteDailyLog("a link of the rich text box could not be opened");
    }
}

void RichTextObject::OpenUrlRunAt(const TextElement* e)
{
    std::string run;
    bool passed = false;
    for (TextElement* t = head_;; t = t->next) {
        if (t != nullptr && t->Has(EF::kUrlText)) {
            char bytes[3];
            t->Text(bytes);
            run += bytes;
            passed = passed || t == e;
            continue;
        }
        if (passed) {
            OpenUrl(run.c_str());
            return;
        }
        if (t == nullptr) {
            return;
        }
        run.clear();
    }
}

void RichTextObject::QueueUrl(std::string url)
{
    queuedUrls_.push_back(std::move(url));
    EventRecord open;
    if (PostEvent(InitEventRecord(&open, GetId(), kOpenUrlEvent, 0, 0)) == 0) {
        queuedUrls_.pop_back();
    }
}

void RichTextObject::OnPointEvent(int, int) {}

void RichTextObject::SetHandCursor()
{
    RequestHandCursor(*this);
}

void RichTextObject::SetArrowCursor()
{
    RequestArrowCursor(*this);
}

// --- Caret --------------------------------------------------------------------------------------

void RichTextObject::CreateCaret()
{
    if (GetCaretCanvas() != nullptr) {
        return;
    }
    CanvasObject* caret = CreateCanvas(1, 10, 0);
    if (caret == nullptr) {
        return;
    }
    caretId_ = caret->GetId();
    CanvasObject* holder = GetSelectionCanvas();
    if (holder == nullptr) {
        holder = GetTextCanvas();
    }
    caret->SetZ((holder != nullptr ? holder->GetZ() : GetZ()) + 0.01);
    const RECT clip = GetTextRect();
    caret->SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
    caret->Hide();
    if (holder != nullptr) {
        holder->AddChild(caret, kCaretLink);
    }
}

bool RichTextObject::CaretShown()
{
    CanvasObject* caret = GetCaretCanvas();
    return caret != nullptr && caret->IsShown() != 0;
}

void RichTextObject::ShowCaretAt(TextElement* e)
{
    caretElement_ = e;
    CanvasObject* caret = GetCaretCanvas();
    if (caret == nullptr) {
        return;
    }
    int tx = TextLeft();
    int ty = TextTop();
    int h = 0;
    if (e != nullptr) {
        tx += e->x - scrollX_;
        ty += e->lineTop - scrollY_;
        h = e->y + e->height - e->lineTop;
    } else if (last_ != nullptr) {
        if (!last_->IsLineBreak() || IsSingleLine()) {
            tx += last_->x + last_->width - scrollX_;
            ty += last_->lineTop - scrollY_;
        } else {
            tx += 1;
            ty += last_->lineTop + last_->height - scrollY_;
        }
        h = last_->y + last_->height - last_->lineTop;
    } else {
        tx += 1;
        h = IsSingleLine() ? static_cast<int>(viewHeight_) : style_.fontSize;
    }
    h = std::max(h, 1);
    caret->Resample(1, h);
    caret->SetSize(1, h);
    caret->Clear();
    caret->Show();
    caret->SetPos(tx + 1, ty + h - h / 2);
    caret->Invalidate();
    EndObjectTasks(caret->GetId());
    AddBlinkTask(caret, 1.0, -1, kBlinkMs, 1.0, 0.0, nullptr);
    SetIme(tx, ty, h);
}

void RichTextObject::SetIme(int left, int top, int height)
{
    GameCore* core = GetCore();
    platform::HostWindow* host = core != nullptr ? platform::FindHostWindow(core->GetHostWindow()) : nullptr;
    if (host == nullptr) {
        return;
    }
    // Engine points are relative to the view; the window's are the view's plus its top-left.
    RECT view{};
    GetViewRect(&view);
    const int x = left + view.left;
    const int y = top + view.top;
    host->SetTextInputRect(RECT{x, y, x + 1, y + height});
}

void RichTextObject::HideCaret()
{
    CanvasObject* caret = GetCaretCanvas();
    if (caret == nullptr) {
        return;
    }
    EndObjectTasks(caret->GetId());
    caret->Hide();
    caret->Invalidate();
}

void RichTextObject::SetCaretColour(COLORREF colour)
{
    if (CanvasObject* caret = GetCaretCanvas()) {
        caret->SetBackground(colour);
        caret->Clear();
    }
}

void RichTextObject::OnFocusLost()
{
    caretElement_ = nullptr;
    HideCaret();
    if ((flags_ & RF::kHideOnFocusLoss) != 0) {
        Hide();
        Invalidate();
    }
}

bool RichTextObject::CollapseSelection(TextElement* to)
{
    if (!HasSelection()) {
        return false;
    }
    caretElement_ = to;
    ClearSelection();
    ShowCaretAt(caretElement_);
    return true;
}

void RichTextObject::CaretLeft()
{
    // A selection collapses to its start without moving further.
    if (mouseSelecting_ != 0 || CollapseSelection(selectionFirst_)) {
        return;
    }
    if (!CaretShown() || caretElement_ == head_) {
        return;
    }
    TextElement* before = ElementBefore(caretElement_);
    if (before == nullptr) {
        return;
    }
    caretElement_ = before;
    if (before->x < scrollX_) {
        scrollX_ = before->x;
        RequestRedraw();
    } else if (before->y < scrollY_) {
        ScrollUpLines();
    } else {
        ShowCaretAt(caretElement_);
    }
}

void RichTextObject::CaretRight()
{
    // A selection collapses to its end without moving further.
    if (mouseSelecting_ != 0 || CollapseSelection(selectionEnd_)) {
        return;
    }
    if (!CaretShown() || caretElement_ == nullptr) {
        return;
    }
    caretElement_ = caretElement_->next;
    TextElement* e = caretElement_;
    if (e == nullptr) {
        ScrollToEnd();
        ShowCaretAt(nullptr);
        return;
    }
    const int vw = static_cast<int>(viewWidth_);
    const int vh = static_cast<int>(viewHeight_);
    if (!IsSingleLine()) {
        if (scrollY_ + vh < e->y + e->height) {
            ScrollDownLines();
        } else {
            ShowCaretAt(e);
        }
    } else if (scrollX_ + vw < e->x + e->width + 2) {
        scrollX_ = e->x + e->width - vw - 1;
        RequestRedraw();
    } else {
        ShowCaretAt(e);
    }
}

void RichTextObject::CaretUp()
{
    if (head_ == nullptr || mouseSelecting_ != 0) {
        return;
    }
    CollapseSelection(selectionFirst_);
    if (!CaretShown()) {
        return;
    }
    // After a trailing line break the caret stands on the empty line below it: up is the line of
    // the break. Anywhere else up is the line above the caret's, the end of the text included.
    int x = 0;
    int y = 0;
    if (caretElement_ == nullptr && last_->IsLineBreak()) {
        y = last_->lineTop;
    } else {
        const int lineTop = caretElement_ != nullptr ? caretElement_->lineTop : last_->lineTop;
        if (lineTop == contentTop_) {
            return;
        }
        x = caretElement_ != nullptr ? caretElement_->x : last_->x + last_->width;
        y = lineTop;
        TextElement* here = ElementAtY(y);
        while (y > contentTop_ && ElementAtY(y) == here) {
            --y;
        }
    }
    TextElement* t = CaretHit(x, y);
    if (t == nullptr) {
        t = LineEnd(ElementAtY(y));
    }
    if (t == nullptr) {
        return;
    }
    if (t->lineTop < scrollY_) {
        ScrollUpLines();
    }
    if (t->lineTop >= scrollY_) {
        ShowCaretAt(t);
    }
}

void RichTextObject::CaretDown()
{
    if (head_ == nullptr || mouseSelecting_ != 0) {
        return;
    }
    CollapseSelection(selectionEnd_);
    if (!CaretShown() || caretElement_ == nullptr) {
        return;
    }
    TextElement* n = caretElement_->next;
    while (n != nullptr && n->lineTop == caretElement_->lineTop) {
        n = n->next;
    }
    TextElement* t = nullptr;
    if (n != nullptr) {
        t = CaretHit(caretElement_->x, n->lineTop);
        if (t == nullptr) {
            t = LineEnd(ElementAtY(n->lineTop));
            if (t == nullptr) {
                return;
            }
            // Past the end of a last line without a break: the caret goes after its last character.
            if (t == last_ && !t->IsLineBreak()) {
                t = nullptr;
            }
        }
    }
    if (t == nullptr) {
        ScrollToEnd();
    } else if (t->y + t->height >= scrollY_ + static_cast<int>(viewHeight_)) {
        ScrollDownLines();
    }
    ShowCaretAt(t);
}

// --- Deleting at the caret ----------------------------------------------------------------------

bool RichTextObject::DeleteSelection()
{
    if (!HasSelection()) {
        return false;
    }
    DeleteRange(selectionFirst_, selectionEnd_);
    ClearSelection();
    ShowCaretAt(caretElement_);
    return true;
}

void RichTextObject::DeleteForward()
{
    if (head_ == nullptr) {
        return;
    }
    if (!DeleteSelection() && CaretShown() && caretElement_ != nullptr) {
        DeleteRange(caretElement_, caretElement_->next);
    }
    RecountLines();
    RequestRedraw();
}

void RichTextObject::DeleteBackward()
{
    if (head_ == nullptr) {
        return;
    }
    if (!DeleteSelection() && CaretShown() && caretElement_ != head_) {
        TextElement* before = ElementBefore(caretElement_);
        if (before != nullptr) {
            if (scrollX_ > 0) {
                scrollX_ = std::max(0, scrollX_ - before->width);
            }
            DeleteRange(before, before->next);
        }
    }
    RecountLines();
    RequestRedraw();
}

// --- Scrolling ----------------------------------------------------------------------------------

void RichTextObject::ScrollTo(int v)
{
    const int vw = static_cast<int>(viewWidth_);
    const int vh = static_cast<int>(viewHeight_);
    if (IsSingleLine()) {
        scrollX_ = v;
        if (v < 0 || contentWidth_ < vw) {
            scrollX_ = 0;
        } else if (scrollX_ + vw > contentWidth_) {
            scrollX_ = contentWidth_ - vw;
        }
    } else {
        scrollY_ = v;
        if (v < contentTop_ || contentHeight_ < vh) {
            scrollY_ = contentTop_;
        } else if (scrollY_ + vh >= contentTop_ + contentHeight_) {
            scrollY_ = contentTop_ + contentHeight_ - vh;
        }
    }
    RequestRedraw();
    if (HasSelection()) {
        SelectRange(selectionFirst_, selectionEnd_);
    }
}

void RichTextObject::ScrollUpLines()
{
    if (IsSingleLine()) {
        if (scrollX_ > 0) {
            ScrollTo(scrollX_ - static_cast<int>(viewWidth_));
        }
        return;
    }
    if (scrollY_ <= contentTop_) {
        return;
    }
    TextElement* t = ElementAtY(scrollY_);
    if (t == nullptr) {
        return;
    }
    const int h = t->y + t->height - t->lineTop;
    ScrollTo(std::max(scrollY_ - 3 * h, contentTop_));
}

void RichTextObject::ScrollDownLines()
{
    const int vw = static_cast<int>(viewWidth_);
    const int vh = static_cast<int>(viewHeight_);
    if (IsSingleLine()) {
        if (contentWidth_ >= vw) {
            ScrollTo(scrollX_ + vw);
        }
        return;
    }
    if (contentHeight_ < vh) {
        return;
    }
    TextElement* t = ElementAtY(scrollY_);
    if (t == nullptr) {
        return;
    }
    const int h = t->y + t->height - t->lineTop;
    ScrollTo(std::min(scrollY_ + 3 * h, contentTop_ + contentHeight_ - vh));
}

void RichTextObject::ScrollToTop()
{
    if (scrollY_ != contentTop_) {
        scrollY_ = contentTop_;
        RequestRedraw();
    }
}

void RichTextObject::ScrollToEnd()
{
    const int vw = static_cast<int>(viewWidth_);
    const int vh = static_cast<int>(viewHeight_);
    if (IsSingleLine()) {
        if (contentWidth_ < vw) {
            return;
        }
        scrollX_ = contentWidth_ - vw;
    } else {
        if (contentHeight_ < vh) {
            return;
        }
        scrollY_ = contentTop_ + contentHeight_ - vh;
    }
    RequestRedraw();
}

void RichTextObject::KeepVisible()
{
    const int vw = static_cast<int>(viewWidth_);
    const int vh = static_cast<int>(viewHeight_);
    if ((flags_ & RF::kFollowHeight) != 0 && contentHeight_ >= 1) {
        if (GetScreenHeight() - static_cast<int>(GetHeight()) > contentHeight_ && contentHeight_ != vh) {
            // The box grows or shrinks to its content with its top edge where it was.
            const double top = GetTop();
            const int height = contentHeight_;
            ScrollBarObject* bar = verticalBarShown_ != 0 ? GetVerticalBar() : nullptr;
            const int width = vw + (bar != nullptr ? static_cast<int>(bar->GetWidth()) : 0);
            SetSize(GetWidth(), height);
            Resize(width, height);
            SetPos(GetX(), top + height / 2.0);
            Invalidate();
            return;
        }
    }
    if ((flags_ & RF::kKeepVisible) == 0) {
        return;
    }
    if (!IsSingleLine()) {
        if (caretElement_ == nullptr) {
            ScrollToEnd();
            return;
        }
        const int lineTop = caretElement_->lineTop;
        if (lineTop + caretElement_->height >= scrollY_ + vh || lineTop < scrollY_) {
            ScrollTo(lineTop);
        }
        return;
    }
    const int p = caretElement_ != nullptr ? caretElement_->x + caretElement_->width : contentWidth_;
    if (p - scrollX_ >= vw) {
        scrollX_ = p - vw + 2;
    }
}
