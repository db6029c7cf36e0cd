/*
 * Rectangle arithmetic on RECT values. IntersectRect and UnionRect both take IsRectEmpty's word
 * for what is empty, and they finish reading their inputs before they write *out, so out may point
 * at either input.
 */
#include "platform/Rect.h"

#include <algorithm>

void SetRect(RECT* r, LONG left, LONG top, LONG right, LONG bottom)
{
    *r = RECT{left, top, right, bottom};
}

void SetRectEmpty(RECT* r)
{
    *r = RECT{};
}

bool IsRectEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

bool IntersectRect(RECT* out, const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that only touch do not meet: (0,0,10,10) and (10,0,20,10) give left 10 and right
    // 10, which is empty.
    if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(r)) {
        *out = RECT{};
        return false;
    }
    *out = r;
    return true;
}

bool UnionRect(RECT* out, const RECT& a, const RECT& b)
{
    const bool emptyA = IsRectEmpty(a);
    const bool emptyB = IsRectEmpty(b);
    if (emptyA && emptyB) {
        *out = RECT{};
        return false;
    }
    // An empty input is left out rather than merged, or (0,0,0,0) would stretch the result to the
    // origin.
    if (emptyA) {
        *out = b;
        return true;
    }
    if (emptyB) {
        *out = a;
        return true;
    }
    *out = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
    return true;
}

bool PtInRect(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void OffsetRect(RECT* r, LONG dx, LONG dy)
{
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

void InflateRect(RECT* r, LONG dx, LONG dy)
{
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
}

bool EqualRect(const RECT& a, const RECT& b)
{
    return a == b;
}
