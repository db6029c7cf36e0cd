#include "engine/scene/DirtyRectList.h"

#include <gtest/gtest.h>

#include <vector>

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

} // namespace
