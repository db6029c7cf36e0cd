/*
 * Builds the box from stacked canvases and keeps its content as chained elements taken from a
 * pool. Characters and embedded objects first become elements on a pending run, which
 * LayoutPending then takes into the lines. Create comes before all other use: it makes the
 * canvases, applies the flags and ends in Clear, which sets the empty state. Parts and embedded
 * objects are held as ids and looked up at each use, so callers test for null. Clear resets the
 * pool, so any pointer to an element has to be dropped there too.
 */
#include "engine/controls/richtext/RichTextObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ScrollBarObject.h"
#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/controls/richtext/RichTextMarkup.h"
#include "engine/core/BlockPool.h"
#include "engine/core/EventCodes.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"

namespace {

namespace EF = ElementFlags;
namespace RF = RichTextFlags;

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kTransparent = CanvasObject::kColourKey;

// Link flags of the parts: the background as the main element, the text canvas under it, the
// selection canvas over the text (owned, so it goes with the box), the caret, the scroll bars and
// the embedded objects while they are shown.
constexpr int kMainLink = 0x1BC0EB;
constexpr int kTextLink = 0x1980A3;
constexpr int kSelectionLink = 0x19C0A3;

// Object flag: the painter inverts what lies under the object's visible pixels.
constexpr int kInvertDrawing = 0x800;

const char* const kHeiTi = "\xBA\xDA\xCC\xE5";   // 黑体
const char* const kYouYuan = "\xD3\xD7\xD4\xB2"; // 幼圆

} // namespace

// --- Construction and configuration -------------------------------------------------------------

RichTextObject::RichTextObject() : pool_(std::make_unique<BlockPool>(sizeof(TextElement), kElementsPerBlock))
{
    // Sets only the style's face; the table gets its counted names in Create.
    SetFaceName(kSongTi);
}

RichTextObject::~RichTextObject()
{
    // Objects that are not in view are linked to nothing: nobody else would delete them.
    if (IsRegistered()) {
        ObjectModule* module = GetModule();
        // The ids are copied and the map is emptied before the first deletion, so nothing a
        // deletion sets off can change the map under the loop.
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
    // The layers lie 0.01 apart: the text at the background's z + 0.01, the selection and the
    // embedded objects at + 0.02.
    text->SetZ(background->GetZ() + 0.01);
    // Only enabled objects are picked: the background takes drags and focus, the text the pointer.
    background->SetEnabled(true);
    text->SetEnabled(true);
    SetMainElement(background, kMainLink);
    background->AddChild(text, kTextLink);
    // The flags come before Resize, so the scroll bars and the selection canvas they ask for exist
    // by the time the sizes are set.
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
            // Flags can be applied again; a selection canvas made earlier is then kept.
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
        // Edit mode counts only together with kMouseSelection: without that flag no caret is made
        // here.
        if ((flags & RF::kEditMode) != 0) {
            CreateCaret();
        }
    }
    if ((flags & RF::kScrollBar) != 0) {
        CreateScrollBars();
        UpdateScrollBars();
    } else {
        // Bars made under earlier flags go when the new flags leave them out.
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
    // Embedded objects are clipped to the text rectangle, which moves with the box, so the clip
    // has to be renewed after each move.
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
    // The base scales first; Resize then gets the new sides cut to whole pixels, 150.9 becoming
    // 150.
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
    // At least one line is always allowed: 0 or a negative n counts as 1.
    maxLines_ = std::max(n, 1);
    TrimLines();
}

int RichTextObject::AddFontFace(const char* face)
{
    // A counted name goes into the slot where an uncounted face may lie, so the cached face
    // pointer must be looked up again.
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
    // The sign tells the kind of gap: below zero it is a fixed number of pixels, otherwise a share
    // of the line height. Both 5 and -5 are stored as -5.
    lineGap_ = -std::abs(static_cast<double>(px));
    ForgetLineStarts(); // every element's gap changes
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
    // The height is taken from the line's top to the element's bottom. With y 105, height 12 and
    // lineTop 100 it is 17; a lineGap_ of 0.5 then adds 8, one of -3 adds 3.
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
    // Clear takes the memory back by resetting the pool, without running destructors, so
    // TextElement must not own anything.
    return new (block) TextElement{};
}

void RichTextObject::SetFaceName(std::string_view name)
{
    // Cut to the table's own limit, so that the style's name and the table's entry compare equal.
    const std::string_view cut = GbkPrefix(name, FontFaceTable::kEntryBytes - 1);
    style_.faceName.fill('\0');
    std::memcpy(style_.faceName.data(), cut.data(), cut.size());
    faceChanged_ = true;
}

const char* RichTextObject::CurrentFace()
{
    // The table is searched once after a change of face, not for each character. A null from a
    // full table is kept in the same way.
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
    // The view stops before a NUL, and the result is the number of bytes the caller has to step
    // over.
    return static_cast<int>(AddCharAt(std::string_view(p, p[1] == '\0' ? 1 : 2), 0));
}

// pos must lie inside text, since the byte there is read untested; AddLiteral and AddCharElement
// see to that.
std::size_t RichTextObject::AddCharAt(std::string_view text, std::size_t pos)
{
    TextElement* e = NewElement();
    const std::size_t bytes = GbkCharBytes(text, pos);
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (bytes == 2) {
        // The first byte goes into the low half: the pair B0 B4 becomes 0xB4B0.
        e->code = lead | (static_cast<unsigned char>(text[pos + 1]) << 8);
        e->width = TextElement::ClampSide(style_.fontSize);
        // A pair takes the room of two single bytes: at size 12 and spacing 1 it is 12 wide plus
        // 2, a single byte 6 plus 1.
        e->spacing = 2 * charSpacing_;
        e->flags = style_.styleFlags | EF::kDoubleByte;
    } else {
        // A byte of 0x80 or more outside a GBK pair is shown as '?', one byte wide.
        e->code = lead >= 0x80 ? '?' : lead;
        e->width = TextElement::ClampSide(style_.fontSize / 2);
        e->spacing = charSpacing_;
        e->flags = style_.styleFlags | EF::kSingleByte | (lead == '\n' ? EF::kLineBreak : 0);
    }
    e->height = TextElement::ClampSide(style_.fontSize);
    e->colour = style_.colour;
    e->face = CurrentFace();
    PushPending(e);
    return bytes;
}

void RichTextObject::AddLiteral(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        // Carriage returns are dropped, so "\r\n" makes one line break and not an extra character.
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
    // Only the pointers are dropped, nothing is freed. A run that is to stay in the text must have
    // gone through LayoutPending before.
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
    e->width = TextElement::ClampSide(object->GetWidthInt());
    e->height = TextElement::ClampSide(object->GetHeightInt());
    // For an object element the code is the object's id, not a character, so kObject has to be
    // tested before the code is read.
    e->code = object->GetId();
    e->spacing = 2 * charSpacing_;
    // The map is how the box finds the object again, also to delete it while it is out of view and
    // linked to nothing.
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
    // Null stands for both cases: an element without an object, and an object deleted since.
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
    // Empty text returns before the insertion point is taken, so appending nothing leaves a
    // selection in place.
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
        // The selection marks what is to be deleted, so it is cleared only afterwards.
        DeleteForward();
        ClearSelection();
    }
}

void RichTextObject::AppendTextAndFree(char* text)
{
    AppendText(text);
    // The block is freed whether or not anything was appended. It must be an event block, and the
    // caller may not use it afterwards.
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
        // Called directly and not queued: an object larger than the view can still change its size
        // before MakeObjectElement measures it.
        object->OnEvent(InitEventRecord(&resized, 0, kBoxResizedEvent, viewWidth_, viewHeight_));
    }
    TakeInsertionPoint();
    // Called from a tag hook, the scanner's run so far goes in first.
    if (scanDepth_ > 0 && pendingCount_ > 0) {
        LayoutPending();
    }
    // The object gets a run of its own; elements laid out just above would otherwise go in a
    // second time.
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
    // Shown objects are taken out first, while the elements and the map that lead to them still
    // exist.
    RemoveShownObjects();
    ClearSelection();
    DeleteAllObjects();
    layoutX_ = layoutY_ = 0;
    contentTop_ = scrollX_ = scrollY_ = 0;
    cacheY_ = kNoCache;
    contentHeight_ = contentWidth_ = 0;
    currentLineHeight_ = 0;
    lineCount_ = elementCount_ = 0;
    // These pointers lead into the pool, so they go to null before it is reset below.
    caretElement_ = head_ = last_ = nullptr;
    openLineFirst_ = viewLineFirst_ = nullptr;
    ForgetLineStarts();
    hoveredZone_ = 0;
    ResetPending();
    // Two faces stay counted. Names after them become scratch that the next lookup may overwrite,
    // which is why the cached face is marked as changed.
    faces_.SetCount(2);
    faceChanged_ = true;
    if (CanvasObject* text = GetTextCanvas()) {
        text->Clear();
        text->Invalidate();
    }
    // This comes after the map, the line pointers and the pending run have let go of their
    // elements; from here on the old blocks may be handed out again.
    pool_->Reset();
    UpdateScrollBars();
    if (CaretShown()) {
        // Null, because an empty box has no element at which the caret could stand.
        ShowCaretAt(nullptr);
    }
}
