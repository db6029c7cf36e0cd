// The dirty rectangles of the next frame, in world coordinates.
//
// The merge is deliberately cheap: a new rectangle is compared once with each stored one in order and
// is absorbed by the first that contains it, that it contains, or that shares its column (left and
// right) or its row (top and bottom); otherwise it is appended. A rectangle that grew by a merge is not
// compared again, so the list may hold overlapping rectangles; the painter clamps each to its buffers.
// User-interface thread; the object module holds its lock around every change.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Rect.h"

class DirtyRectList {
public:
    // Records r unless it misses the view. r is stored as given, not clipped to the view.
    void Add(const RECT& r, const RECT& view);
    void Clear();

    bool IsEmpty() const { return rects_.empty(); }
    std::size_t Count() const { return rects_.size(); }
    const std::vector<RECT>& Rects() const { return rects_; }
    // The bounding rectangle of every stored rectangle; (0,0,0,0) when none is stored.
    const RECT& Bounds() const { return bounds_; }

private:
    void Grow(const RECT& r);

    std::vector<RECT> rects_;
    RECT bounds_{};
};
