/*
 * Checks the rectangle functions against tables and worked values. Each rectangle is half-open:
 * left and top belong to it, right and bottom do not, and one without positive width and height is
 * empty. IntersectRect and UnionRect share one table runner, which feeds them every pair in both
 * orders; an empty result is all zeros with a false return. Further tests cover writing the result
 * over an input, points on the edges, and moving and resizing.
 */
#include <gtest/gtest.h>

#include "platform/Rect.h"

namespace {

std::string Show(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

struct PairCase {
    const char* what;
    RECT a;
    RECT b;
    bool result;
    RECT expected;
};

// Runs op over each pair both ways round: the same answer and the same rectangle either way.
template <std::size_t N> void ExpectPairs(bool (*op)(RECT*, const RECT&, const RECT&), const PairCase (&cases)[N])
{
    for (const PairCase& c : cases) {
        // Starts with values other than zero, so an op that returns false without clearing out is
        // caught.
        RECT out{1, 2, 3, 4};
        const bool result = op(&out, c.a, c.b);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(out, c.expected) << c.what << ": expected " << Show(c.expected) << ", got " << Show(out);
        RECT swapped{};
        op(&swapped, c.b, c.a);
        EXPECT_EQ(swapped, c.expected) << c.what << " (swapped)";
    }
}

TEST(RectTest, IntersectFollowsTheEmptyRules)
{
    // Left and top take the larger value, right and bottom the smaller: the overlap case gives 5,
    // 5, 10, 10. The inverted box gives left 30 and right 20, hence empty.
    const PairCase cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
        {"contained", {0, 0, 100, 100}, {10, 20, 30, 40}, true, {10, 20, 30, 40}},
        {"edges touch: the right edge is outside", {0, 0, 10, 10}, {10, 0, 20, 10}, false, {}},
        {"bottom edge touches", {0, 0, 10, 10}, {0, 10, 10, 20}, false, {}},
        {"disjoint", {0, 0, 5, 5}, {50, 50, 60, 60}, false, {}},
        {"inverted inside a big one", {0, 0, 100, 100}, {30, 30, 20, 20}, false, {}},
        {"zero width inside a big one", {0, 0, 100, 100}, {30, 10, 30, 50}, false, {}},
        {"both inverted over each other", {10, 10, 0, 0}, {8, 8, 2, 2}, false, {}},
        {"negative coordinates", {-20, -20, -5, -5}, {-10, -30, 0, -10}, true, {-10, -20, -5, -10}},
    };
    ExpectPairs(IntersectRect, cases);
}

TEST(RectTest, UnionLeavesEmptyRectanglesOut)
{
    // If the zero-width box counted, the left edge would move from 10 to -500.
    const PairCase cases[] = {
        {"two boxes", {0, 0, 10, 10}, {20, 5, 30, 40}, true, {0, 0, 30, 40}},
        {"far empty one does not stretch", {10, 10, 20, 20}, {-500, -500, -500, 900}, true, {10, 10, 20, 20}},
        {"inverted one does not stretch", {10, 10, 20, 20}, {100, 100, 50, 50}, true, {10, 10, 20, 20}},
        {"both empty", {5, 5, 5, 9}, {7, 7, 1, 1}, false, {}},
        {"identical", {1, 2, 3, 4}, {1, 2, 3, 4}, true, {1, 2, 3, 4}},
    };
    ExpectPairs(UnionRect, cases);
}

// Callers write IntersectRect(&a, &a, &b) to clip in place, as they do on Windows.
TEST(RectTest, ResultMayBeOneOfTheInputs)
{
    // Clearing or storing the result before both inputs are read would spoil the input it shares
    // storage with.
    RECT a{0, 0, 10, 10};
    const RECT b{5, 5, 20, 20};
    ASSERT_TRUE(IntersectRect(&a, a, b));
    EXPECT_EQ(a, (RECT{5, 5, 10, 10}));

    RECT u{0, 0, 10, 10};
    ASSERT_TRUE(UnionRect(&u, u, b));
    EXPECT_EQ(u, (RECT{0, 0, 20, 20}));

    RECT c{0, 0, 10, 10};
    const RECT far{50, 50, 60, 60};
    EXPECT_FALSE(IntersectRect(&c, far, c));
    EXPECT_EQ(c, RECT{});
}

TEST(RectTest, PointInRectTakesLeftAndTopEdgesOnly)
{
    struct Case {
        RECT r;
        POINT p;
        bool inside;
    };
    // Ten wide means points 0 to 9: 9 is inside and 10 outside.
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 0}, true},   {{0, 0, 10, 10}, {9, 9}, true},   {{0, 0, 10, 10}, {10, 5}, false},
        {{0, 0, 10, 10}, {5, 10}, false}, {{0, 0, 10, 10}, {-1, 5}, false}, {{0, 0, 10, 10}, {5, -1}, false},
        {{10, 10, 0, 0}, {5, 5}, false},  {{5, 5, 5, 5}, {5, 5}, false},    {{-10, -10, -2, -2}, {-10, -3}, true},
        {{0, 0, 1, 1}, {0, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PtInRect(c.r, c.p), c.inside) << Show(c.r) << " point " << c.p.x << "," << c.p.y;
    }
}

TEST(RectTest, EmptinessAndSize)
{
    EXPECT_TRUE(IsRectEmpty(RECT{}));
    EXPECT_TRUE(IsRectEmpty(RECT{0, 0, 0, 10}));
    EXPECT_TRUE(IsRectEmpty(RECT{0, 0, 10, 0}));
    EXPECT_TRUE(IsRectEmpty(RECT{10, 0, 0, 10}));
    EXPECT_FALSE(IsRectEmpty(RECT{0, 0, 1, 1}));

    RECT r{};
    SetRect(&r, 1, 2, 11, 22);
    OffsetRect(&r, -1, 3);
    EXPECT_EQ(r, (RECT{0, 5, 10, 25}));
    // A negative amount shrinks: {0, 5, 10, 25} loses one at top and bottom and gains two left and
    // right, giving {-2, 6, 12, 24}, so 14 by 18.
    InflateRect(&r, 2, -1);
    EXPECT_EQ(r, (RECT{-2, 6, 12, 24}));
    EXPECT_EQ(RectWidth(r), 14);
    EXPECT_EQ(RectHeight(r), 18);
    SetRectEmpty(&r);
    EXPECT_TRUE(EqualRect(r, RECT{}));
}

} // namespace
