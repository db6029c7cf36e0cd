// RichTextObject: the box's events, hit tests, mouse selection and the clipboard.

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/controls/richtext/LinkZoneObject.h"
#include "engine/controls/richtext/RichTextMarkup.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/scene/CanvasObject.h"
#include "platform/Clipboard.h"
#include "platform/WindowInput.h"

namespace {

namespace EF = ElementFlags;
namespace RF = RichTextFlags;

} // namespace

// --- Pointer, selection and clipboard -----------------------------------------------------------

int RichTextObject::OnEvent(EventRecord* record)
{
    // A null record goes to the base class before param2 is read from it.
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
        // The event counts from the start of the content, while ScrollTo expects a content
        // coordinate, so contentTop_ is added: 0 means the very top.
        if (const double* numbers = EventParamAs<const double>(record->param1)) {
            ScrollTo(contentTop_ + static_cast<int>(numbers[0]));
        }
        return 0;
    case VELORIN_EVENT_TEXT:
    case kAppendTextEvent:
        // The call takes over the text and frees it, so param1 is zeroed to keep the record from
        // carrying a dangling pointer.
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
        // The address comes either with the event or from the queue; each event without one opens
        // a single queued entry.
        if (const char* url = EventParamAs<const char>(record->param1)) {
            OpenUrl(url);
        } else if (!queuedUrls_.empty()) {
            // The string is moved out before pop_front destroys its slot, and the queue is already
            // shortened when OpenUrl runs.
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
    // With the text canvas at 100 and scrollX_ at 50, window x 130 becomes content x 80. Hit tests
    // and the selection points all use content coordinates.
    p->x = p->x - TextLeft() + scrollX_;
    p->y = p->y - TextTop() + scrollY_;
}

TextElement* RichTextObject::HitWalkStart(int y)
{
    // No element before an indexed line's first reaches down to its top, so none of them can be
    // under a point at or below it: the point is looked for from its own line, not the whole history.
    CompleteLineStarts();
    // The search finds the first line whose top lies below y and steps back one. For tops 0, 20
    // and 40, y = 25 finds 40 and starts at the line at 20. A point above the first indexed line
    // starts at the head.
    const std::span<const LineStart> lines = IndexedLines();
    const auto after =
        std::upper_bound(lines.begin(), lines.end(), y, [](int v, const LineStart& line) { return v < line.top; });
    return after == lines.begin() ? head_ : std::prev(after)->first;
}

TextElement* RichTextObject::ElementAt(int x, int y)
{
    for (TextElement* e = HitWalkStart(y); e != nullptr; e = e->next) {
        if (e->lineTop > y) {
            break; // lines only go down the list: nothing further can be under the point
        }
        if (e->IsHidden()) {
            continue;
        }
        // Both ranges leave out their far edge, so a point on the border of two neighbours belongs
        // to the right one alone.
        if (e->x <= x && x < e->x + e->Advance() && e->lineTop <= y && y < e->y + e->height + GapExtra(*e)) {
            return e;
        }
    }
    return nullptr;
}

// Returns the element the caret would stand before; null means after the last one. The middle of
// an element decides: at x 100 with width 10, a point at 104 gives the element itself and one at
// 105 gives the next.
TextElement* RichTextObject::CaretHit(int x, int y)
{
    const bool multiLine = !IsSingleLine();
    for (TextElement* e = HitWalkStart(y); e != nullptr; e = e->next) {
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

// Finds the moving end of a mouse selection. It differs from CaretHit beyond the text of a line:
// it returns the first element of the next line, so the range takes in the line up to and
// including its break.
TextElement* RichTextObject::SelectionHit(int x, int y)
{
    for (TextElement* e = HitWalkStart(y); e != nullptr; e = e->next) {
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
    // Elements of one line share lineTop and stand next to each other in the list, so the first
    // different value ends the line.
    for (TextElement* t = e->next; t != nullptr && t->lineTop == e->lineTop; t = t->next) {
        end = t;
    }
    return end;
}

// The list has no backward links, so this walks from the head and costs time in proportion to the
// text. Null as the argument stands for the end of the text and gives last_; the head has no
// predecessor and gives null.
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
        // This must come before mouseSelecting_ is set below, because ClearSelection resets that
        // flag.
        if (HasSelection()) {
            ClearSelection();
        }
        ShowCaretAt(CaretHit(p.x, p.y));
        mouseSelecting_ = 1;
        // The points are kept in content coordinates, so the anchor stays on its text while a drag
        // scrolls the view.
        anchorX_ = endX_ = p.x;
        anchorY_ = endY_ = p.y;
    }
}

void RichTextObject::OnButtonUp(int, int)
{
    // Only the dragging ends here. The range stays highlighted, and CopySelection accepts it now
    // that the flag is zero.
    mouseSelecting_ = 0;
}

void RichTextObject::OnDragSelect(int x, int y)
{
    if ((flags_ & RF::kMouseSelection) == 0 || mouseSelecting_ == 0) {
        return;
    }
    // A pointer above or below the text is moved to the first or last pixel of the area. Those are
    // the edge positions that the tests below look for to scroll, so dragging outside keeps the
    // view moving.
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
    // After a scroll the same content point is no longer at the edge, so p.y is set again from the
    // new scrollY_ in both branches.
    if (p.y == scrollY_) {
        ScrollUpLines();
        p.y = scrollY_;
    } else if (p.y + 1 == scrollY_ + vh) {
        ScrollDownLines();
        p.y = scrollY_ + vh - 1;
    }
    // Half the font size is the width of a one-byte character: size 16 moves the view by 8 pixels
    // for each drag event.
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
    // The two ends may come in either order, so the list is walked and whichever is met first
    // becomes the start. If the anchor is the fifth element and the pointer is at the second, b is
    // met first and the range runs from b to a. When both are the same element, the range is
    // empty.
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

// The range includes first and stops before end; a null end reaches to the last element. ScrollTo
// calls this with the stored range just to draw it at the new offset. The range is recorded even
// when there is no canvas to show it on.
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
        // The right and bottom values are the last pixels inside the element: x 10 with an advance
        // of 8 covers 10 to 17, so neighbouring rectangles do not overlap.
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
    // Both ends are dropped together with the drag flag, so a caller that wants to go on selecting
    // has to set mouseSelecting_ again.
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
    // UpdateSelection does nothing while this flag is zero, so it is raised for the call and
    // lowered at the end, which also lets the result be copied.
    mouseSelecting_ = 1;
    if (e->Has(EF::kDoubleByte)) {
        // One double-byte character is a word of its own.
        TextElement* e2 = CaretHit(anchorX_, anchorY_);
        // The anchor is the point of the last button press. A press on the left half puts the
        // anchor before the character, so the other end must be the next element; a press on the
        // right half puts it after, so the end is the character itself. Either way the range
        // covers the character.
        if (e2 == e) {
            e = e->next;
        }
        if (e != nullptr) {
            endX_ = e->x;
            endY_ = e->y;
        } else if (e2 != nullptr) {
            // The character is the last element, so the end is placed at its right edge, where
            // SelectionHit finds nothing and returns null, the end of the text.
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
    // An object's code is its id, which may happen to equal the code of a space, so objects are
    // ruled out before the comparison.
    const auto delimiter = [](const TextElement* e) { return e->IsLineBreak() || (!e->IsObject() && e->code == ' '); };
    TextElement* wordStart = nullptr;
    bool passed = false;
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        // The word under the point ends at the first delimiter after it. In "say hello you" with
        // the point on "hello", the range starts at "h" and stops before the second space. A point
        // on a space never sets passed, so nothing is selected.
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
    // The last word has no delimiter after it to close it in the loop, so it is selected up to the
    // end of the list.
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
    // GetKeyState returns a negative value while the key is held down. Copying waits until no
    // mouse selection is running.
    if (mouseSelecting_ == 0 && key == 'C' && GetKeyState(VK_CONTROL) < 0) {
        CopySelection();
    }
}

void RichTextObject::CopySelection()
{
    // Masked text must not reach the clipboard, and a range that is still being dragged is not
    // final.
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
            // An object has no character bytes; its id is looked up, and an object of another type
            // adds nothing to the text.
            if (auto* object = dynamic_cast<InlineElementObject*>(GetObject(e->code))) {
                text += object->GetCopyText();
            }
            continue;
        }
        // Room for two bytes and the closing NUL, the most that Text writes.
        char bytes[3];
        e->Text(bytes);
        text += bytes;
    }
    // A clipboard that refuses the copy keeps what it held; the user sees nothing pasted and copies again.
    (void)platform::SetClipboardText(text);
}

void RichTextObject::PasteClipboard()
{
    const std::optional<std::string> pasted = platform::GetClipboardText();
    if (!pasted || pasted->empty()) {
        return;
    }
    std::string text = *pasted;
    if (IsSingleLine()) {
        // A single-line box cannot hold breaks, so they are removed and the parts join: "a\r\nb"
        // becomes "ab".
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    }
    // Pasted text is someone else's: it goes in as it stands, tags and codes included.
    const std::string literal = EscapeMarkup(text);
    if (!literal.empty()) {
        AppendText(literal.c_str());
    }
}
