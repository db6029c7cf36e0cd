#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/scene/DirtyRectList.h"

namespace {

struct DirtyStep {
    RECT add;
    std::vector<RECT> expected; // the whole list afterwards
};

TEST(DirtyRectListTest, MergesOnlyByContainmentSameColumnOrSameRowAndDropsWhatMissesTheView)
{
    const RECT view{0, 0, 800, 600};
    const std::vector<DirtyStep> steps = {
        {{0, 0, 10, 10}, {{0, 0, 10, 10}}},
        {{0, 5, 10, 20}, {{0, 0, 10, 20}}},                         // same left and right: merged
        {{2, 2, 4, 4}, {{0, 0, 10, 20}}},                           // inside: nothing changes
        {{20, 0, 30, 10}, {{0, 0, 10, 20}, {20, 0, 30, 10}}},       // same top, other bottom: appended
        {{900, 0, 950, 10}, {{0, 0, 10, 20}, {20, 0, 30, 10}}},     // outside the view: dropped
        {{-5, -5, 40, 40}, {{-5, -5, 40, 40}, {20, 0, 30, 10}}},    // contains the first: replaces it only
        {{20, 100, 30, 110}, {{-5, -5, 40, 40}, {20, 0, 30, 110}}}, // same column though apart: merged
        {{700, 590, 900, 700}, {{-5, -5, 40, 40}, {20, 0, 30, 110}, {700, 590, 900, 700}}}, // kept unclipped
    };
    DirtyRectList list;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        list.Add(steps[i].add, view);
        EXPECT_EQ(list.Rects(), steps[i].expected) << "after step " << i;
    }
    EXPECT_EQ(list.Bounds(), (RECT{-5, -5, 900, 700}));
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(DirtyRectListTest, OverlapsAgreesWithAComparisonAgainstEveryRectangle)
{
    const RECT view{-1000, -1000, 3000, 3000};
    std::mt19937 random(7);
    auto coordinate = [&](int span) { return static_cast<LONG>(random() % span) - 1000; };
    // Mostly small sizes, so that edges fall on every row of a band; now and then a large one.
    auto size = [&] { return static_cast<LONG>(random() % 8 == 0 ? 1 + random() % 1400 : random() % 12); };
    for (int round = 0; round < 200; ++round) {
        DirtyRectList list;
        const int count = 1 + static_cast<int>(random() % 400);
        for (int i = 0; i < count; ++i) {
            const LONG left = coordinate(4000);
            const LONG top = coordinate(4000);
            list.Add(RECT{left, top, left + 1 + size(), top + 1 + size()}, view);
        }
        // Some questions before a change and some after it, so the index must be made again; the
        // change is one rectangle over half the view.
        for (int question = 0; question < 400; ++question) {
            if (question == 200) {
                list.Add(RECT{-1000, -1000, 3000, 1000}, view);
            }
            const LONG left = coordinate(4200);
            const LONG top = coordinate(4200);
            const RECT r{left, top, left + size(), top + size()};
            const auto& rects = list.Rects();
            const bool expected = std::any_of(rects.begin(), rects.end(), [&](const RECT& d) {
                RECT meet;
                return IntersectRect(&meet, r, d) != FALSE;
            });
            ASSERT_EQ(list.Overlaps(r), expected) << "round " << round << ", question " << question;
        }
    }
    DirtyRectList empty;
    EXPECT_FALSE(empty.Overlaps(RECT{0, 0, 10, 10}));
}

} // namespace
