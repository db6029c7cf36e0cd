// RichTextObject: the line breaker, the trimming of old lines, the element list's edits and the
// re-layout after a resize.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "engine/controls/ScrollBarObject.h"
#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/core/BlockPool.h"
#include "engine/scene/CanvasObject.h"

namespace {

namespace EF = ElementFlags;
namespace RF = RichTextFlags;

int ObjectWidth(BaseObject* object)
{
    // An inline element reports a whole-number size of its own; for other objects the fraction is
    // cut off.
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
        // Detach reports through found whether the caret's element was in the list.
        bool found = false;
        Detach(caret, &found);
        AppendList(first);
        // If it was not in the list, nothing was cut off and the run simply stands at the end.
        if (found) {
            AppendList(caret);
        }
        return;
    }
    // The run is linked before it is laid out, because LayoutRun compares its first element with
    // head_ and FirstOfLine searches from there.
    if (last_ != nullptr) {
        last_->next = first;
    } else {
        head_ = first;
    }
    // The result is the place where the open line ends, from which the next run continues.
    const auto [x, y] = LayoutRun(layoutX_, layoutY_, first, count);
    layoutX_ = x;
    layoutY_ = y;
    last_ = tail;
    elementCount_ += count;
    // Measured from contentTop_, not from 0, as dropped lines leave the remaining ones at their
    // old coordinates. TrimLines may add a bottom margin to it.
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
    // Elements of a line share their bottom edge. In a line at 100 with height c of 20, an element
    // 14 high gets y 106. Hidden elements are given a place too, but the ones after them do not
    // move along.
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
    // Neither the view's width nor a line break ends the line here, so cx can run far past the
    // view; contentWidth_ follows it and the box scrolls sideways.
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
    if (IsSingleLine() || first == head_) {
        // A run that starts at the head lays out the whole text again, so no entry of the line
        // index can be kept.
        ForgetLineStarts();
    } else {
        // The run goes on from the open line at y: the lines above keep their places.
        ForgetLineStartsFrom(y);
    }
    if (IsSingleLine()) {
        return LayoutSingleLine(x, y, first);
    }
    // Held in 64 bits and signed, so the sums below cannot overflow or be compared with an
    // unsigned width.
    const std::int64_t viewWidth = viewWidth_;
    // top and c are the current line's top and greatest height so far. lineStart is the x at which
    // this run's share of the line begins, and start is the first element of that share. Placing
    // waits until the line ends, since the bottom edge is not known before.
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
                // The line's old pixels no longer fit. DrawElement copies from the cache only up
                // to this limit in reading order, so putting it just above the line has the line
                // drawn anew.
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
    // Hidden elements are skipped without being counted, so count is an upper bound and the walk
    // may end at the end of the list first.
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
        // The line grows to its tallest element, which decides where the others sit when it is
        // placed.
        c = std::max(c, static_cast<int>(e->height));
        const bool lineBreak = e->IsLineBreak();
        TextElement* n = NextVisible(e);
        if ((n != nullptr && cx + n->Advance() > viewWidth) || lineBreak) {
            // The line ends after e because the next element would not fit or e is a break. In a
            // view 100 wide, 92 used and a next element of 10 ends it. endLine reads top, c and
            // lineStart by reference, so it has to run before they are reset for the next line.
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
    // The last line is still open but is placed all the same, so that it can be drawn. After a
    // final break there is nothing left to place.
    endLine(nullptr);
    openLineFirst_ = start;
    currentLineHeight_ = c;
    return {endX, top};
}

void RichTextObject::TrimLines()
{
    while (lineCount_ > maxLines_) {
        // DropFirstLine refuses when fewer than two lines are counted. Without the break the loop
        // would then not end.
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
        // Text shorter than the view has nothing to scroll, so it is shown from its top.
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
            // Cleared before the element is freed, so that last_ does not point into the pool once
            // the list is empty.
            last_ = nullptr;
        }
        FreeElement(e);
        --elementCount_;
    }
    // The remaining elements are not moved up; contentTop_ moves down to them instead. If the
    // first line is at 0 and the second at 20, contentTop_ becomes 20 and the height shrinks by
    // 20. This keeps the lines' coordinates, and so the line index and the cached picture, usable.
    const int newTop = head_ != nullptr ? head_->lineTop : layoutY_;
    contentHeight_ -= newTop - contentTop_;
    contentTop_ = newTop;
    // A view that still showed the dropped line is pushed down to the new top.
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
        // Hidden elements are counted as well, because ElementAtIndex steps over them as over the
        // others.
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
    // These may point at or behind the cut, where elements are about to be freed or laid out
    // again.
    openLineFirst_ = viewLineFirst_ = nullptr;
    ForgetLineStarts();
    if (e == head_) {
        *found = true;
        // Cutting at the head empties the list, and layout starts over at contentTop_. The null
        // result means that no element comes before the cut.
        elementCount_ = 0;
        layoutX_ = 0;
        layoutY_ = contentTop_;
        currentLineHeight_ = 0;
        head_ = last_ = nullptr;
        return nullptr;
    }
    TextElement* p = head_;
    // The list is linked forwards only, so the element before e is found by walking from the head.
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
    // The next run is laid out from where e stood, so the text in front of it stays in place.
    layoutX_ = e->x;
    layoutY_ = e->lineTop;
    // The open line is e's: it starts as high as the part of it before e.
    currentLineHeight_ = p->lineTop == e->lineTop ? p->y + p->height - p->lineTop : 0;
    last_ = p;
    // The two lists are separate from here on. The cut-off one still hangs on e, and the caller
    // has to free it or append it again.
    p->next = nullptr;
    return p;
}

TextElement* RichTextObject::FreeRange(TextElement* first, TextElement* end)
{
    TextElement* e = first;
    while (e != nullptr && e != end) {
        // Read before the element goes back to the pool.
        TextElement* n = e->next;
        FreeElement(e);
        e = n;
    }
    // Returns the first element that was kept, or null if the range ran to the end of the list.
    // The end itself is not freed.
    return e;
}

void RichTextObject::AppendList(TextElement* e)
{
    if (e == nullptr) {
        return;
    }
    int count = 1;
    TextElement* tail = e;
    // The list must end in null, for its last element becomes last_.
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
    // Works the totals out afresh from the list, so the sums built up during layout are replaced.
    RecountLines();
}

void RichTextObject::DeleteRange(TextElement* first, TextElement* end)
{
    if (first == nullptr) {
        return;
    }
    // An end equal to the first deletes that one element; otherwise the end is the first element
    // kept.
    if (end == first) {
        end = first->next;
    }
    bool found = false;
    // Null is returned both for a cut at the head and for an element that is not in the list, so
    // found is needed to tell them apart.
    TextElement* prev = Detach(first, &found);
    if (!found) {
        return;
    }
    TextElement* rest = FreeRange(first, end);
    if (rest != nullptr) {
        // The text behind the range is laid out again from where the range began, which closes the
        // hole.
        AppendList(rest);
    } else {
        RecountLines();
    }
    // The caret goes to the element behind the deleted range, wherever it stood before. If nothing
    // follows it becomes null, the end of the text.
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
    // The index counts hidden elements too.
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
        // Without its map entry the element no longer leads to the object, so FreeElement below
        // leaves the object alive. With deleteObject set the entry stays, and freeing the element
        // deletes the object.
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
    // The element stays in the list and keeps its index. Nothing is laid out again here, so its
    // room closes at the next layout that covers it.
    e->flags |= EF::kHidden;
    cacheY_ = kNoCache;
    ForgetLineStarts();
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
        ForgetLineStarts();
    }
}

void RichTextObject::UnhideAll()
{
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        e->flags &= ~EF::kHidden;
    }
    cacheY_ = kNoCache;
    // The line index leaves hidden elements out, so a change of that flag makes it stale.
    ForgetLineStarts();
}

void RichTextObject::FreeElement(TextElement* e)
{
    if (e == nullptr) {
        return;
    }
    // Nothing the box keeps may name e once it is back in the pool.
    if (caretElement_ == e) {
        // The caret steps on to the following element. When DropFirstLine takes away the caret's
        // line, this carries the caret along to the next one.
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
    // Has to run while e still holds its line top, by which its entry is searched.
    ForgetLineStartOf(e);
    const auto mapped = elementMap_.find(e);
    if (mapped != elementMap_.end()) {
        // Copied out first, since erasing the entry ends the iterator's life.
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
    ForgetLineStarts(); // the objects' elements change size in place
    for (TextElement* e = head_; e != nullptr; e = e->next) {
        if (!e->IsObject()) {
            continue;
        }
        BaseObject* object = GetObject(e->code);
        if (object == nullptr || e->code == 0) {
            continue;
        }
        EventRecord resized;
        // The object is told the new view size first, because it may change its own size in
        // answer; only then is the size read. Positions are left to the layout that follows in
        // Resize.
        object->OnEvent(InitEventRecord(&resized, e->code, kBoxResizedEvent, viewWidth_, viewHeight_));
        e->width = TextElement::ClampSide(ObjectWidth(object));
        e->height = TextElement::ClampSide(ObjectHeight(object));
    }
}

void RichTextObject::Resize(int width, int height)
{
    CanvasObject* text = GetTextCanvas();
    if (text == nullptr || width < 1 || height < 1) {
        // A size below 1 changes nothing at all.
        return;
    }
    const double cx = GetX();
    const double cy = GetY();
    ScrollBarObject* vertical = GetVerticalBar();
    ScrollBarObject* horizontal = GetHorizontalBar();
    const bool barred = (flags_ & RF::kScrollBar) != 0;
    if (barred && verticalBarShown_ != 0 && vertical != nullptr) {
        const int bw = static_cast<int>(vertical->GetWidth());
        // The bar's room is taken out of the given width. With 200 and a bar 16 wide, the view is
        // 184, the text moves 8 to the left, and the bar's centre lies 100 right of the text's
        // centre, so the two just touch.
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
    text->ResizeCleared(vw, vh);
    text->SetSize(vw, vh);
    if (CanvasObject* selection = GetSelectionCanvas()) {
        selection->SetPos(text->GetX(), text->GetY());
        selection->ResizeCleared(vw, vh);
        selection->SetSize(vw, vh);
    }
    RelayoutObjects();
    UpdateClip();
    // Sized to the new canvas, since Redraw uses the cache only if the areas match.
    pixelCache_.assign(static_cast<std::size_t>(vw) * static_cast<std::size_t>(vh), 0);
    cacheY_ = kNoCache;
    if (head_ != nullptr) {
        // The element at the top of the view is noted before the layout moves it, so that the same
        // text can be brought back to the top afterwards.
        TextElement* top = ElementAtY(scrollY_);
        layoutX_ = 0;
        layoutY_ = contentTop_;
        lineCount_ = 0;
        currentLineHeight_ = 0;
        openLineFirst_ = viewLineFirst_ = nullptr;
        // Lays the whole list out again from the first line, which is why the line count and the
        // open line were reset above.
        const auto [x, y] = LayoutRun(0, contentTop_, head_, elementCount_);
        layoutX_ = x;
        layoutY_ = y;
        if (top != nullptr) {
            // If the top element moves from 300 to 360 in a narrower view, the scroll follows it
            // to 360. TrimLines comes later, as it may free that element.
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
    // The redraw may show or hide a bar and so come back to this method with the bar's flag
    // already changed.
    Redraw(false);
}

RECT RichTextObject::GetTextRect()
{
    CanvasObject* text = GetTextCanvas();
    const int x = text != nullptr ? static_cast<int>(text->GetX()) : static_cast<int>(GetX());
    const int y = text != nullptr ? static_cast<int>(text->GetY()) : static_cast<int>(GetY());
    // The position is the centre, and half sizes are rounded up so that an odd size is not cut
    // short. A width of 101 gives 51 on each side.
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
        // The cast of a null object gives null, so an id whose object is gone falls through both
        // branches.
        if (auto* inline_ = dynamic_cast<InlineElementObject*>(object)) {
            inline_->SetClip(clip);
        } else if (object != nullptr) {
            object->SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
        }
    }
}

TextElement* RichTextObject::ElementAtY(int y)
{
    // No element before the line HitWalkStart gives ends below that line's top, nor below y.
    for (TextElement* e = HitWalkStart(y); e != nullptr; e = e->next) {
        // Finds the first visible element that ends below y. A y in the gap between two lines
        // therefore gives the lower line, and one below the whole text gives null.
        if (!e->IsHidden() && e->y + e->height > y) {
            return e;
        }
    }
    return nullptr;
}

// --- The hit tests' line index --------------------------------------------------------------------

void RichTextObject::CompleteLineStarts()
{
    if (lineStartsComplete_) {
        return;
    }
    // What the elements before e reach: the lowest line top, and the lowest bottom with its gap.
    // Going on from the last entry's line, its top bounds both (nothing before its first reaches
    // below it), and its first is not entered again.
    TextElement* e = head_;
    int lowestTop = std::numeric_limits<int>::min();
    std::int64_t lowestReach = std::numeric_limits<std::int64_t>::min();
    if (!IndexedLines().empty()) {
        e = lineStarts_.back().first;
        lowestTop = lineStarts_.back().top;
        lowestReach = lineStarts_.back().top;
    }
    for (; e != nullptr; e = e->next) {
        if (!e->IsHidden()) {
            // A line is entered only if nothing before it reaches past its top, so a search may
            // start at its first element without missing an earlier one. If the text above ends at
            // 20 with a gap of 4, a line at 24 is entered and one at 20 is not.
            if (e->lineTop > lowestTop && lowestReach <= e->lineTop) {
                lineStarts_.push_back(LineStart{e->lineTop, e});
            }
            const std::int64_t bottom = std::int64_t{e->y} + e->height;
            // The bottom counts with and without the gap, so a negative gap would not make an
            // element seem to end earlier than it does.
            lowestReach = std::max({lowestReach, bottom, bottom + GapExtra(*e)});
        }
        // Hidden elements raise this too, so a line that opens with one gets no entry.
        lowestTop = std::max(lowestTop, e->lineTop);
    }
    lineStartsComplete_ = true;
}

void RichTextObject::ForgetLineStartsFrom(int top)
{
    // Tops rise through the index, so taking entries off the back is enough. From tops 0, 20, 40
    // and 60, a call with 40 leaves 0 and 20. The test looks at the live part, as dropped entries
    // may still stand at the front.
    while (!IndexedLines().empty() && lineStarts_.back().top >= top) {
        lineStarts_.pop_back();
    }
    lineStartsComplete_ = false;
}

void RichTextObject::ForgetLineStarts()
{
    lineStarts_.clear();
    lineStartsFront_ = 0;
    lineStartsComplete_ = false;
}

void RichTextObject::ForgetLineStartOf(const TextElement* e)
{
    const std::span<const LineStart> lines = IndexedLines();
    if (lines.empty()) {
        return;
    }
    // An entry's first keeps the top it was entered with until its line is laid out again, and
    // laying a line out again forgets its entry first.
    const auto at = std::lower_bound(lines.begin(), lines.end(), e->lineTop,
                                     [](const LineStart& line, int v) { return line.top < v; });
    // An element that does not open an indexed line has no entry to forget.
    if (at == lines.end() || at->first != e) {
        return;
    }
    if (at != lines.begin()) {
        // A line in the middle has lost its first element, so the index is built again at the next
        // need.
        ForgetLineStarts();
        return;
    }
    // The oldest line is dropped: the others stand as they are.
    ++lineStartsFront_;
    constexpr std::size_t kBatch = 256;
    // Dropped entries are counted and removed in batches, as erasing at the front shifts the rest.
    // With 600 entries, 256 dropped ones still wait, and 300 are removed.
    if (lineStartsFront_ >= kBatch && lineStartsFront_ * 2 >= lineStarts_.size()) {
        lineStarts_.erase(lineStarts_.begin(), lineStarts_.begin() + static_cast<std::ptrdiff_t>(lineStartsFront_));
        lineStartsFront_ = 0;
    }
}

std::span<const RichTextObject::LineStart> RichTextObject::IndexedLines() const
{
    // The part behind the dropped entries. The span holds only until lineStarts_ changes, so it is
    // asked for anew after a change.
    return std::span(lineStarts_).subspan(lineStartsFront_);
}
