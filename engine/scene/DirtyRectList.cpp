#include "engine/scene/DirtyRectList.h"

#include <algorithm>

namespace {

// The union of two non-empty rectangles (every stored one is, and so is any that met the view).
RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace

void DirtyRectList::Add(const RECT& r, const RECT& view)
{
    RECT inView;
    if (!IntersectRect(&inView, r, view)) {
        return;
    }
    Grow(r);
    for (RECT& d : rects_) {
        const RECT u = Union(r, d);
        if (u == r) {
            d = r;
            return;
        }
        if (u == d) {
            return;
        }
        const bool sameColumn = r.left == d.left && r.right == d.right;
        const bool sameRow = r.top == d.top && r.bottom == d.bottom;
        if (sameColumn || sameRow) {
            d = u;
            return;
        }
    }
    rects_.push_back(r);
}

void DirtyRectList::Clear()
{
    rects_.clear();
    bounds_ = RECT{};
}

void DirtyRectList::Grow(const RECT& r)
{
    RECT grown;
    UnionRect(&grown, bounds_, r);
    bounds_ = grown;
}
