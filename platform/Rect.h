// Rectangle functions with the Windows rules: a rectangle whose right <= left or bottom <= top is
// empty; the right and bottom edges are outside; empty rectangles take no part in a union.
#pragma once

#include "platform/WinTypes.h"

void SetRect(RECT* r, LONG left, LONG top, LONG right, LONG bottom);
void SetRectEmpty(RECT* r);
bool IsRectEmpty(const RECT& r);
// Fills *out with the intersection; an empty result becomes (0,0,0,0) and returns false.
bool IntersectRect(RECT* out, const RECT& a, const RECT& b);
// Fills *out with the bounding rectangle of the non-empty inputs; both empty gives (0,0,0,0) and false.
bool UnionRect(RECT* out, const RECT& a, const RECT& b);
// True when the point lies inside: left <= x < right and top <= y < bottom.
bool PtInRect(const RECT& r, POINT p);
void OffsetRect(RECT* r, LONG dx, LONG dy);
void InflateRect(RECT* r, LONG dx, LONG dy);
bool EqualRect(const RECT& a, const RECT& b);
inline LONG RectWidth(const RECT& r)
{
    return r.right - r.left;
}
inline LONG RectHeight(const RECT& r)
{
    return r.bottom - r.top;
}
