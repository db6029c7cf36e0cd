/*
 * Checks the geometry of objects given by centre, size and angle: their bounds, comparison, point
 * rotation and overlap with a rectangle. The overlap tests build on the others, because a rotated
 * object is tested through its bounds turned about the centre. Coordinates are whole client pixels
 * with y growing downwards, so cutting or rounding decides many of the expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/RotatedRect.h"
#include "platform/Rect.h"

namespace {

ObjectState State(double x, double y, double width, double height, double angle)
{
    ObjectState state;
    state.x = x;
    state.y = y;
    state.width = width;
    state.height = height;
    state.angle = angle;
    return state;
}

TEST(RotatedRectTest, BoundsOfUprightAndRotatedStates)
{
    struct Case {
        ObjectState state;
        RECT bounds;
    };
    // Upright edges drop their fraction: width 11 about 50 gives 44.5 and 55.5, so 44 and 55. With
    // any angle shown here half the diagonal is used on both axes: 7.07 about 50 gives 42 to 57,
    // even at -90. An object without width collapses to its centre, and values too large for a
    // RECT are held at its limit.
    const Case cases[] = {
        {State(50, 50, 10, 10, 0), {45, 45, 55, 55}},     {State(50, 50, 11, 10, 0), {44, 45, 55, 55}},
        {State(50.7, 50.7, 10, 10, 0), {45, 45, 55, 55}}, {State(-50, -50, 10, 10, 0), {-55, -55, -45, -45}},
        {State(50, 50, 10, 10, 45), {42, 42, 57, 57}},    {State(50, 50, 10, 10, -90), {42, 42, 57, 57}},
        {State(50, 50, 0, 10, 30), {50, 50, 50, 50}},     {State(1e300, 0, 10, 10, 0), {2147483647, -5, 2147483647, 5}},
    };
    for (const Case& c : cases) {
        RECT out{1, 2, 3, 4};
        EXPECT_EQ(&out, GetStateBounds(&out, &c.state));
        EXPECT_EQ(c.bounds, out) << "state " << c.state.x << "," << c.state.y << " " << c.state.width << "x"
                                 << c.state.height << " at " << c.state.angle << ": got " << out.left << "," << out.top
                                 << "," << out.right << "," << out.bottom;
    }
}

TEST(RotatedRectTest, SameGeometryIgnoresAlphaLayerAndFlags)
{
    const ObjectState a = State(1, 2, 3, 4, 5);
    ObjectState b = a;
    b.alpha = 0.5;
    b.layer = 7;
    b.z = 3;
    b.flags = 0x1;
    EXPECT_EQ(1, IsSameGeometry(&a, &b));
    for (double ObjectState::*field :
         {&ObjectState::x, &ObjectState::y, &ObjectState::width, &ObjectState::height, &ObjectState::angle}) {
        // Only one field changes at a time, by a quarter pixel or degree, so a comparison on whole
        // numbers would miss it.
        ObjectState c = a;
        c.*field += 0.25;
        EXPECT_EQ(0, IsSameGeometry(&a, &c));
    }
}

TEST(RotatedRectTest, RotatePointTurnsCounterClockwiseOnScreenAndBack)
{
    EXPECT_EQ((POINT{50, 40}), RotatePoint(60, 50, 50, 50, 90, 1)) << "right of the centre turns upwards";
    EXPECT_EQ((POINT{60, 50}), RotatePoint(50, 40, 50, 50, 90, 0));
    // 50 - 7.07 = 42.93 becomes 43, so points are rounded, unlike the bounds, which are cut.
    EXPECT_EQ((POINT{57, 43}), RotatePoint(60, 50, 50, 50, 45, 1)) << "7.07 rounds to 7";
    EXPECT_EQ((POINT{13, 7}), RotatePoint(13, 7, 0, 0, 0, 1));
    for (int angle : {17, 45, 133, -60}) {
        const POINT there = RotatePoint(30, 0, 0, 0, angle, 1);
        const POINT back = RotatePoint(there.x, there.y, 0, 0, angle, 0);
        // The point in between was rounded to whole pixels, so the way back may be off by one.
        EXPECT_NEAR(30, back.x, 1) << angle;
        EXPECT_NEAR(0, back.y, 1) << angle;
    }
}

TEST(RotatedRectTest, CrossAndDot)
{
    EXPECT_EQ(10.0, Cross(0, 0, 5, 0, 1, 2));
    EXPECT_EQ(-10.0, Cross(0, 0, 5, 0, 1, -2));
    EXPECT_EQ(5.0, Dot(0, 0, 5, 0, 1, 2));
}

TEST(RotatedRectTest, UprightStateTouchesOverlappingRectsOnly)
{
    const ObjectState state = State(50, 50, 10, 10, 0);
    struct Case {
        RECT rect;
        int touches;
    };
    // The bounds are 45 to 55 with the right and bottom edges outside, so rectangles that start at
    // 55 or end at 45 do not touch.
    const Case cases[] = {
        {{0, 0, 100, 100}, 1}, {{54, 54, 60, 60}, 1}, {{55, 45, 60, 55}, 0}, {{30, 30, 45, 45}, 0}, {{0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.touches, StateIntersectsRect(&c.rect, &state))
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
}

TEST(RotatedRectTest, RotatedStateByCrossingCentreOrInnerRect)
{
    // A 100 x 100 object turned 45 degrees: its bounds square is turned into a diamond of
    // half-diagonal 100 about (200, 200).
    const ObjectState state = State(200, 200, 100, 100, 45);
    struct Case {
        RECT rect;
        int touches;
        const char* why;
    };
    const Case cases[] = {
        {{290, 190, 320, 210}, 1, "crosses the right corner"},
        {{190, 190, 210, 210}, 1, "holds the centre"},
        {{205, 205, 215, 215}, 1, "lies wholly inside, away from the centre"},
        {{400, 400, 410, 410}, 0, "far away"},
        {{0, 0, 40, 40}, 0, "in the bounds' corner region but outside the object"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.touches, StateIntersectsRect(&c.rect, &state)) << c.why;
    }
}

TEST(RotatedRectTest, EdgesOnOneLineCountAsMeeting)
{
    // At 90 degrees the turned bounds are a square again; a rect that shares the line of one of its
    // edges from outside touches it, one pixel further it does not.
    const ObjectState state = State(50, 50, 20, 20, 90);
    RECT bounds;
    GetStateBounds(&bounds, &state);
    const POINT a = RotatePoint(bounds.left, bounds.top, 50, 50, 90, 1);
    const POINT b = RotatePoint(bounds.left, bounds.bottom, 50, 50, 90, 1);
    const LONG edgeY = a.y;
    ASSERT_EQ(a.y, b.y) << "the turned left edge is horizontal";
    const LONG lo = std::min(a.x, b.x);
    const LONG hi = std::max(a.x, b.x);
    // Here the bounds are 35 to 64, and their left edge turns into the line y = 65 from x 35 to
    // 64. That is below the centre, so outside is +1 and the rectangle becomes 37, 65, 62, 75.
    const LONG outside = edgeY > 50 ? 1 : -1;
    RECT sharing = outside > 0 ? RECT{lo + 2, edgeY, hi - 2, edgeY + 10} : RECT{lo + 2, edgeY - 10, hi - 2, edgeY};
    EXPECT_EQ(1, StateIntersectsRect(&sharing, &state));
    OffsetRect(&sharing, 0, outside);
    EXPECT_EQ(0, StateIntersectsRect(&sharing, &state));
}

} // namespace
