#include "engine/scene/DirtyRectList.h"

void DirtyRectList::Add(const RECT& r, const RECT& view)
{
    RECT inView;
    if (!IntersectRect(&inView, r, view)) {
        return;
    }
    Grow(r);
    for (RECT& d : rects_) {
        RECT u;
        if (!UnionRect(&u, r, d)) {
            continue;
        }
        if (EqualRect(u, r)) {
            d = r;
            return;
        }
        if (EqualRect(u, d)) {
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
