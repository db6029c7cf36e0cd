// ListScrollBar: the side panel's scroll bar, used by the user list and the advert bar's score
// history. It is the engine's scroll bar (a track with a thumb of the page's share, skinned by
// state, a grip and two optional arrows; drags and track presses go to the owner as
// VELORIN_EVENT_SCROLL with {position, page, total}, the arrows send their step codes to the owner)
// under the operations the panel's lists call, with one difference: a horizontal bar's thumb takes
// its skin's height across the bar, as a vertical one takes the width.
//
// A page that covers the whole content gives a thumb as long as the track and position 0, also
// when the page is longer than the content.
// User-interface thread.
#pragma once

#include "engine/controls/ScrollBarObject.h"

class ListScrollBar : public ScrollBarObject {
public:
    ListScrollBar() = default;
    ~ListScrollBar() override = default;

    // Create (owner, width, height, vertical flag, reserved) is the engine's.
    virtual void SetGrip(ImageView image) { SetGripImage(image); }
    // Vertical bars only.
    virtual void CreateUpButton(ImageView image) { AddUpArrow(image); }
    virtual void CreateDownButton(ImageView image) { AddDownArrow(image); }
    // Horizontal bars only.
    virtual void CreateLeftButton(ImageView image) { AddLeftArrow(image); }
    virtual void CreateRightButton(ImageView image) { AddRightArrow(image); }
    // Frames 0, 1, 2: normal, hover, pressed. Across the bar the thumb takes the skin's width
    // (vertical) or height (horizontal).
    void SetThumbSkin(ImageView skin) override;
    // The track and the arrows, along the bar.
    virtual int GetLength() { return GetFullLength(); }
    // Stores the numbers and lays the thumb out; a step of 0 or less keeps the step.
    virtual void SetRange(double position, double page, double total, double step)
    {
        SetScroll(position, page, total, step);
    }
    virtual void NotifyOwner() { NotifyScroll(); }
    virtual void Redraw() { Refresh(); }
    virtual void SetMinThumbLength(double length) { SetMinThumb(length); }
    // total - page and the position, truncated.
    virtual int GetMaxPosition();
    virtual int GetPosition();
};
