/*
 * Decides whether an object turned about its centre meets a screen rectangle. An unrotated object
 * is settled by a plain overlap of its bounds. For any other angle the bounding square's corners
 * are turned, the edges of the two shapes are tested pair by pair, and two containment checks
 * cover the case where no edges meet. The functions keep no state, and results that leave the int
 * range are clamped by Trunc.
 */
#include "engine/render/RotatedRect.h"

#include <climits>
#include <cmath>

#include "platform/Rect.h"

namespace {

constexpr double kPi = 3.14159;
constexpr double kCollinear = 1e-7;

// Truncation toward zero that stays defined for values outside the int range and for NaN.
int Trunc(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (v <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double v)
{
    return v > 0 ? Trunc(v + 0.5) : Trunc(v - 0.5);
}

int Sign(double v)
{
    if (std::fabs(v) < kCollinear) {
        return 0;
    }
    return v > 0 ? 1 : -1;
}

// p lies on the segment a-b, given that it is collinear with it.
bool Between(POINT p, POINT a, POINT b)
{
    // Seen from p, the directions to a and b are opposite when p lies between them, so the dot
    // product is negative; it is zero when p is an end point.
    return Sign(Dot(p.x, p.y, a.x, a.y, b.x, b.y)) <= 0;
}

double CrossOf(POINT a, POINT b, POINT p)
{
    return Cross(a.x, a.y, b.x, b.y, p.x, p.y);
}

bool SegmentsMeet(POINT r0, POINT r1, POINT q0, POINT q1)
{
    const int s1 = Sign(CrossOf(r0, r1, q0));
    const int s2 = Sign(CrossOf(r0, r1, q1));
    const int s3 = Sign(CrossOf(q0, q1, r0));
    const int s4 = Sign(CrossOf(q0, q1, r1));
    // A proper crossing has each segment's ends on opposite sides of the other. The return below
    // adds touching and collinear segments, where some end point lies on the other segment.
    if (s1 * s2 < 0 && s3 * s4 < 0) {
        return true;
    }
    return (s1 == 0 && Between(q0, r0, r1)) || (s2 == 0 && Between(q1, r0, r1)) || (s3 == 0 && Between(r0, q0, q1)) ||
           (s4 == 0 && Between(r1, q0, q1));
}

} // namespace

RECT* GetStateBounds(RECT* out, const ObjectState* state)
{
    if (state->angle == 0.0) {
        // The half size rounds up, in 64 bits so that adding 1 cannot overflow. Width 5 at x 10
        // gives half 3, left 7 and right 12.
        const long long halfWidth = (static_cast<long long>(Trunc(state->width)) + 1) / 2;
        const long long halfHeight = (static_cast<long long>(Trunc(state->height)) + 1) / 2;
        out->left = Trunc(state->x - static_cast<double>(halfWidth));
        out->top = Trunc(state->y - static_cast<double>(halfHeight));
        out->right = Trunc(state->width + out->left);
        out->bottom = Trunc(state->height + out->top);
        return out;
    }
    // An object without area keeps r at 0, so its bounds are empty. A 6 x 8 object has r = 5.
    double r = 0.0;
    if (state->width > 0 && state->height > 0) {
        r = std::sqrt((state->width / 2) * (state->width / 2) + (state->height / 2) * (state->height / 2));
    }
    out->left = Trunc(state->x - r);
    out->top = Trunc(state->y - r);
    out->right = Trunc(state->x + r);
    out->bottom = Trunc(state->y + r);
    return out;
}

int IsSameGeometry(const ObjectState* a, const ObjectState* b)
{
    return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height && a->angle == b->angle ? 1
                                                                                                                  : 0;
}

POINT RotatePoint(int x, int y, int centreX, int centreY, double angle, int direction)
{
    if (angle == 0.0) {
        return POINT{x, y};
    }
    const double radians = angle * kPi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double dx = static_cast<double>(x) - centreX;
    // y is flipped so that the formulas work with y upwards. Direction 1 is then counterclockwise
    // on the screen: (10, 0) about (0, 0) by 90 goes to (0, -10).
    const double dy = static_cast<double>(centreY) - y;
    double fx = 0;
    double fy = 0;
    if (direction == 1) {
        fx = c * dx - s * dy;
        fy = c * dy + s * dx;
    } else {
        fx = c * dx + s * dy;
        fy = c * dy - s * dx;
    }
    // Rounding the offset absorbs the error of the short kPi; truncating 9.9999 would lose a
    // pixel.
    return POINT{Trunc(static_cast<double>(centreX) + Round(fx)), Trunc(static_cast<double>(centreY) - Round(fy))};
}

double Cross(double ax, double ay, double bx, double by, double px, double py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

double Dot(double ax, double ay, double bx, double by, double px, double py)
{
    return (bx - ax) * (px - ax) + (by - ay) * (py - ay);
}

int StateIntersectsRect(const RECT* rect, const ObjectState* state)
{
    RECT bounds;
    GetStateBounds(&bounds, state);
    if (state->angle == 0.0) {
        RECT overlap;
        return IntersectRect(&overlap, bounds, *rect) ? 1 : 0;
    }
    const POINT centre{Trunc(state->x), Trunc(state->y)};
    // The corners run round the square, so neighbours, and the last with the first, form its
    // edges.
    const POINT boxCorners[4] = {{bounds.left, bounds.top},
                                 {bounds.left, bounds.bottom},
                                 {bounds.right, bounds.bottom},
                                 {bounds.right, bounds.top}};
    POINT q[4];
    for (int i = 0; i < 4; ++i) {
        q[i] = RotatePoint(boxCorners[i].x, boxCorners[i].y, centre.x, centre.y, state->angle, 1);
    }
    const POINT r[4] = {
        {rect->left, rect->top}, {rect->left, rect->bottom}, {rect->right, rect->bottom}, {rect->right, rect->top}};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (SegmentsMeet(r[i], r[(i + 1) % 4], q[j], q[(j + 1) % 4])) {
                return 1;
            }
        }
    }
    // With no edges meeting, the shapes are apart or one holds the other, so one point of each is
    // enough. The rectangle's middle is turned back so that it can be tested against the unrotated
    // bounds.
    if (PtInRect(*rect, centre)) {
        return 1;
    }
    const long long midX = (static_cast<long long>(rect->left) + rect->right + 1) / 2;
    const long long midY = (static_cast<long long>(rect->top) + rect->bottom + 1) / 2;
    const POINT mid = RotatePoint(static_cast<int>(midX), static_cast<int>(midY), centre.x, centre.y, state->angle, 0);
    return PtInRect(bounds, mid) ? 1 : 0;
}
