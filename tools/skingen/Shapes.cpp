/*
 * Builds shapes as a distance function paired with an enclosing box. The basic forms compute both
 * from their measurements; the combining and moving functions take over the distance function of
 * their argument, wrap it in a new lambda and derive a new box, so a drawing is a chain of nested
 * calls evaluated point by point. The box has to follow a change of the distance: too small would
 * cut pixels off, too large stays correct.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

} // namespace

Shape RectShape(float left, float top, float right, float bottom)
{
    return RoundRect(left, top, right, bottom, 0);
}

// Measures the distance to a core rectangle smaller by the radius on all sides and takes the
// radius off again, which rounds the corners. For (0, 0, 10, 6) with radius 2 the core's
// half-sizes are 3 and 1; at the centre qx is -3 and qy is -1, so the result is -1 - 2 = -3, the
// distance to the top edge.
Shape RoundRect(float left, float top, float right, float bottom, float radius)
{
    const float cx = (left + right) / 2;
    const float cy = (top + bottom) / 2;
    // A larger radius would make hx or hy negative; a 10 x 6 box with radius 9 gets 3.
    const float r = std::min({radius, (right - left) / 2, (bottom - top) / 2});
    const float hx = (right - left) / 2 - r;
    const float hy = (bottom - top) / 2 - r;
    auto distance = [=](float x, float y) {
        const float qx = std::abs(x - cx) - hx;
        const float qy = std::abs(y - cy) - hy;
        return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    };
    return {distance, left, top, right, bottom};
}

Shape Circle(float cx, float cy, float radius)
{
    auto distance = [=](float x, float y) { return Length(x - cx, y - cy) - radius; };
    return {distance, cx - radius, cy - radius, cx + radius, cy + radius};
}

Shape Ellipse(float cx, float cy, float rx, float ry)
{
    // The implicit function divided by the length of its gradient: close enough to the true
    // distance for a one-pixel edge.
    auto distance = [=](float x, float y) {
        const float k0 = Length((x - cx) / rx, (y - cy) / ry);
        const float k1 = Length((x - cx) / (rx * rx), (y - cy) / (ry * ry));
        // At the centre both lengths are zero and the quotient would be 0 / 0, so the smaller
        // radius is given as the depth.
        if (k1 < 1e-6f) {
            return -std::min(rx, ry);
        }
        return k0 * (k0 - 1) / k1;
    };
    return {distance, cx - rx, cy - ry, cx + rx, cy + ry};
}

Shape Polygon(std::vector<PointF> points)
{
    float left = points.front().x;
    float right = left;
    float top = points.front().y;
    float bottom = top;
    for (const PointF& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // The corners move into the lambda, so the box has to be worked out before this line.
    auto distance = [points = std::move(points)](float x, float y) {
        const std::size_t n = points.size();
        float best = (x - points[0].x) * (x - points[0].x) + (y - points[0].y) * (y - points[0].y);
        float sign = 1;
        // j trails i and starts at the last corner, so the closing edge is included.
        for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            const float ex = points[j].x - points[i].x;
            const float ey = points[j].y - points[i].y;
            const float wx = x - points[i].x;
            const float wy = y - points[i].y;
            const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
            const float bx = wx - ex * t;
            const float by = wy - ey * t;
            best = std::min(best, bx * bx + by * by);
            const bool c1 = y >= points[i].y;
            const bool c2 = y < points[j].y;
            const bool c3 = ex * wy > ey * wx;
            // The level line through the point crosses this edge on the counted side; each
            // crossing flips between outside (+1) and inside (-1). One end is tested with >= and
            // the other with <, so a corner level with the point is not counted twice.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
                sign = -sign;
            }
        }
        return sign * std::sqrt(best);
    };
    return {distance, left, top, right, bottom};
}

Shape Capsule(PointF a, PointF b, float width)
{
    const float r = width / 2;
    auto distance = [=](float x, float y) {
        const float px = x - a.x;
        const float py = y - a.y;
        const float bx = b.x - a.x;
        const float by = b.y - a.y;
        const float len = bx * bx + by * by;
        // Equal ends have length zero; t = 0 avoids the division and leaves a circle.
        const float t = len > 0 ? std::clamp((px * bx + py * by) / len, 0.0f, 1.0f) : 0.0f;
        return Length(px - bx * t, py - by * t) - r;
    };
    return {distance, std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r};
}

Shape Star(float cx, float cy, float outer, float inner, int points)
{
    std::vector<PointF> corners;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate: five points give ten corners 36 degrees apart, starting at
        // -90 degrees, which is up because y grows downwards.
        const double angle = std::numbers::pi * double(i) / double(points) - std::numbers::pi / 2;
        const float r = i % 2 == 0 ? outer : inner;
        corners.push_back({cx + r * float(std::cos(angle)), cy + r * float(std::sin(angle))});
    }
    return Polygon(std::move(corners));
}

Shape Outline(Shape shape, float width)
{
    const float h = width / 2;
    auto d = std::move(shape.distance);
    // The old edge becomes the middle of the band, so the box grows by half the width.
    return {[d, h](float x, float y) { return std::abs(d(x, y)) - h; }, shape.left - h, shape.top - h, shape.right + h,
            shape.bottom + h};
}

Shape Grow(Shape shape, float amount)
{
    auto d = std::move(shape.distance);
    // Shrinking keeps the old box, which still encloses the smaller shape.
    const float m = std::max(amount, 0.0f);
    return {[d, amount](float x, float y) { return d(x, y) - amount; }, shape.left - m, shape.top - m, shape.right + m,
            shape.bottom + m};
}

Shape Union(Shape a, Shape b)
{
    auto da = std::move(a.distance);
    auto db = std::move(b.distance);
    return {[da, db](float x, float y) { return std::min(da(x, y), db(x, y)); }, std::min(a.left, b.left),
            std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Negating b's distance swaps its inside and outside; the rest lies within a, so a's box serves.
Shape Subtract(Shape a, Shape b)
{
    auto da = std::move(a.distance);
    auto db = std::move(b.distance);
    return {[da, db](float x, float y) { return std::max(da(x, y), -db(x, y)); }, a.left, a.top, a.right, a.bottom};
}

Shape Intersect(Shape a, Shape b)
{
    auto da = std::move(a.distance);
    auto db = std::move(b.distance);
    return {[da, db](float x, float y) { return std::max(da(x, y), db(x, y)); }, std::max(a.left, b.left),
            std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

Shape Translate(Shape shape, float dx, float dy)
{
    auto d = std::move(shape.distance);
    return {[d, dx, dy](float x, float y) { return d(x - dx, y - dy); }, shape.left + dx, shape.top + dy,
            shape.right + dx, shape.bottom + dy};
}

Shape Rotate(Shape shape, float cx, float cy, float degrees)
{
    const float a = degrees * std::numbers::pi_v<float> / 180;
    const float c = std::cos(a);
    const float s = std::sin(a);
    auto d = std::move(shape.distance);
    // The box of the turned box: the four corners turned.
    float left = cx;
    // Starting from the pivot may make the box larger than needed, but not too small.
    float right = cx;
    float top = cy;
    float bottom = cy;
    const PointF corners[] = {
        {shape.left, shape.top}, {shape.right, shape.top}, {shape.left, shape.bottom}, {shape.right, shape.bottom}};
    for (const PointF& p : corners) {
        const float x = cx + (p.x - cx) * c - (p.y - cy) * s;
        const float y = cy + (p.x - cx) * s + (p.y - cy) * c;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // A point of the turned shape is the original point turned back.
    return {[d, cx, cy, c, s](float x, float y) {
                const float ox = cx + (x - cx) * c + (y - cy) * s;
                const float oy = cy - (x - cx) * s + (y - cy) * c;
                return d(ox, oy);
            },
            left, top, right, bottom};
}

Shape FlipVertical(Shape shape, float cy)
{
    auto d = std::move(shape.distance);
    // Top and bottom trade places: mirrored about y = 10, a box from 2 to 5 becomes 15 to 18.
    return {[d, cy](float x, float y) { return d(x, 2 * cy - y); }, shape.left, 2 * cy - shape.bottom, shape.right,
            2 * cy - shape.top};
}
