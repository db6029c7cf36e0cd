// RichTextObject: the caret, its moves, and deleting at it.

#include <algorithm>

#include "engine/controls/richtext/RichTextObject.h"
#include "engine/core/GameCore.h"
#include "engine/scene/CanvasObject.h"
#include "platform/HostWindow.h"

namespace {

namespace RF = RichTextFlags;

// The caret's link flags.
constexpr int kCaretLink = 0x1C0A3;
constexpr unsigned kBlinkMs = 500;

} // namespace

// --- Caret --------------------------------------------------------------------------------------

void RichTextObject::CreateCaret()
{
    // A caret already there is kept, so calling this twice makes no second one. If the canvas
    // cannot be made, caretId_ stays as it was and the caret methods below do nothing on screen.
    if (GetCaretCanvas() != nullptr) {
        return;
    }
    CanvasObject* caret = CreateCanvas(1, 10, 0);
    if (caret == nullptr) {
        return;
    }
    caretId_ = caret->GetId();
    CanvasObject* holder = GetSelectionCanvas();
    // The caret hangs on the selection canvas when there is one and on the text canvas otherwise,
    // a hundredth above it in z. With neither it takes the box's own z and gets no parent.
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
    // Stored before the canvas is looked up, so the place in the text is kept even when there is
    // no caret canvas to move. Null stands for the end of the text.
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
        // The caret reaches from the top of the line to the bottom of e, not just over e itself.
        // With a line top of 20 and e at y 26, 14 high, it is 20 tall.
        h = e->y + e->height - e->lineTop;
    } else if (last_ != nullptr) {
        // With the caret at the end, a trailing line break puts it at the left of the empty line
        // below. A single-line box has no such line, so there it stays behind the last element.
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
        // An empty text has no element to take a height from.
        h = IsSingleLine() ? static_cast<int>(viewHeight_) : style_.fontSize;
    }
    h = std::max(h, 1);
    caret->Resample(1, h);
    caret->SetSize(1, h);
    caret->Clear();
    caret->Show();
    // A canvas is placed by its centre. For h of 15 the centre lies 8 below ty, as h / 2 rounds
    // down to 7.
    caret->SetPos(tx + 1, ty + h - h / 2);
    caret->Invalidate();
    // Redraw calls this method again whenever the caret is shown, so the running blink is ended
    // first; otherwise one more blink task would pile up with each call.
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
    // The blink ends before the canvas is hidden. caretElement_ is left alone here, so the place
    // in the text outlives the hiding.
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
    // Null is the end of the text, and it also makes LayoutPending append new text instead of
    // inserting it at the old caret.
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
    // The target is stored before ClearSelection, since the callers pass the selection's own ends.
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
    // In an empty text both pointers are null, so the same test ends the move there too.
    if (!CaretShown() || caretElement_ == head_) {
        return;
    }
    TextElement* before = ElementBefore(caretElement_);
    if (before == nullptr) {
        return;
    }
    caretElement_ = before;
    if (before->x < scrollX_) {
        // The caret is not shown here: the redraw puts it at caretElement_ once the scroll has
        // changed.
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
        // Scrolls just far enough to bring e in. With a view 100 wide and e at x 120, 8 wide,
        // scrollX_ becomes 27 and the left edge of e, where the caret stands, is 93 into the view.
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
    // Unlike a move to the left or right, the move goes on from the collapsed caret.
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
        // Steps up a pixel at a time until another element answers, which crosses the gap between
        // lines whatever its size. From a line top of 24, with the line above ending at 20, y
        // stops at 19.
        while (y > contentTop_ && ElementAtY(y) == here) {
            --y;
        }
    }
    TextElement* t = CaretHit(x, y);
    if (t == nullptr) {
        // Nothing was hit at x, as when the line above is shorter, so the caret goes to that
        // line's end.
        t = LineEnd(ElementAtY(y));
    }
    if (t == nullptr) {
        return;
    }
    if (t->lineTop < scrollY_) {
        ScrollUpLines();
    }
    // If the scroll has not brought the line into view, the caret stays where it was.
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
    // Finds the start of the next line by its different top. Without one, t stays null and the
    // caret goes to the end of the text.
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
    // DeleteRange leaves caretElement_ on the element behind the deleted text, which is where the
    // caret is shown below.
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
    // A selection is deleted in place of the element at the caret, not along with it.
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
                // Scrolls back by the width about to go, down to 0 at the least. It is read here
                // because DeleteRange frees the element.
                scrollX_ = std::max(0, scrollX_ - before->width);
            }
            DeleteRange(before, before->next);
        }
    }
    RecountLines();
    RequestRedraw();
}
