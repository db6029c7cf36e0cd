// The dirty rectangles of the next frame, in world coordinates.
//
// The merge is deliberately cheap: a new rectangle is compared once with each stored one in order and
// is absorbed by the first that contains it, that it contains, or that shares its column (left and
// right) or its row (top and bottom); otherwise it is appended. A rectangle that grew by a merge is not
// compared again, so the list may hold overlapping rectangles; the painter clamps each to its buffers.
// Overlaps answers for one object's bounds through an index of the rectangles by horizontal band,
// made on the first question after a change, so that a frame compares each object only with the
// rectangles near it.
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
    // Whether r shares at least one pixel with a stored rectangle.
    bool Overlaps(const RECT& r) const;

private:
    void Grow(const RECT& r);
    void BuildBands() const;
    std::size_t BandOf(LONG y) const;

    std::vector<RECT> rects_;
    RECT bounds_{};
    // The band index: band b covers rows [bounds_.top + b * bandHeight_, + bandHeight_) and lists
    // the rectangles that reach into it, as bandMembers_[bandStart_[b] .. bandStart_[b + 1]).
    mutable bool bandsValid_ = false;
    mutable long long bandHeight_ = 1;
    mutable std::vector<std::size_t> bandStart_;
    mutable std::vector<RECT> bandMembers_;
};
