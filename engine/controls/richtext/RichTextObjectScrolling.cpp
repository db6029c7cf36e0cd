// RichTextObject: scrolling the view and keeping the caret or the end in view.

#include <algorithm>

#include "engine/controls/ScrollBarObject.h"
#include "engine/controls/richtext/RichTextObject.h"

namespace {

namespace RF = RichTextFlags;

} // namespace

// --- Scrolling ----------------------------------------------------------------------------------

void RichTextObject::ScrollTo(int v)
{
    // The view sizes are fractional members, so they are cut to whole pixels before the limits are
    // worked out. A single-line box takes v as its horizontal offset, any other box as a vertical
    // content coordinate that starts at contentTop_. With content 500 wide and a view of 200, v =
    // 400 would end at 600, so scrollX_ becomes 300.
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
    // The highlight is drawn at positions relative to the scroll offset, so it has to be drawn
    // again once the offset has changed.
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
    // Elements are bottom-aligned, so this gives the height of the whole line, not of the element:
    // lineTop 100, y 104 and height 16 give 20, and the view moves up by 60.
    const int h = t->y + t->height - t->lineTop;
    ScrollTo(std::max(scrollY_ - 3 * h, contentTop_));
}

void RichTextObject::ScrollDownLines()
{
    const int vw = static_cast<int>(viewWidth_);
    const int vh = static_cast<int>(viewHeight_);
    if (IsSingleLine()) {
        // A whole view width is added without a check here, because ScrollTo pulls an overshoot
        // back to the right end.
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
    // The lower bound of the move is the offset at which the content's last row meets the bottom
    // of the view.
    ScrollTo(std::min(scrollY_ + 3 * h, contentTop_ + contentHeight_ - vh));
}

void RichTextObject::ScrollToTop()
{
    if (scrollY_ != contentTop_) {
        scrollY_ = contentTop_;
        RequestRedraw();
    }
}

// Content smaller than the view leaves the offset as it is and asks for no redraw.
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
        // The box follows its content only while the content is lower than the screen height less
        // the box's own height. Once the view is as high as the content, the second test stops
        // further resizing.
        if (GetScreenHeight() - static_cast<int>(GetHeight()) > contentHeight_ && contentHeight_ != vh) {
            // The box grows or shrinks to its content with its top edge where it was.
            const double top = GetTop();
            const int height = contentHeight_;
            ScrollBarObject* bar = verticalBarShown_ != 0 ? GetVerticalBar() : nullptr;
            const int width = vw + (bar != nullptr ? static_cast<int>(bar->GetWidth()) : 0);
            SetSize(GetWidth(), height);
            Resize(width, height);
            // The position is set from the middle of the box, so half the new height is added to
            // the top read before SetSize: top 100 and height 60 give 130.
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
        // The line counts as out of view when it touches the bottom edge or starts above the top
        // one. It is then brought to the top of the view, as far as ScrollTo's limits allow.
        if (lineTop + caretElement_->height >= scrollY_ + vh || lineTop < scrollY_) {
            ScrollTo(lineTop);
        }
        return;
    }
    // Without a caret element the caret stands after the last element, so the content's right end
    // is used. With p = 310, a view of 200 and scrollX_ 100, the offset becomes 112, which puts p
    // at 198, just inside the view.
    const int p = caretElement_ != nullptr ? caretElement_->x + caretElement_->width : contentWidth_;
    if (p - scrollX_ >= vw) {
        scrollX_ = p - vw + 2;
    }
}
