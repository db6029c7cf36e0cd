/*
 * Checks the info box by reading back pixels: each skin is a flat colour of its own, so the colour
 * at a point tells which picture was drawn there. The fixture registers the skins and places the
 * root, then a test fills a GameInfo or MatchInfo, shows it and looks at the canvas. Both show
 * calls work on one canvas, so the size given by the first call still holds at the second.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cardgame/CardResourceNames.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "game/CMrVtInfoBox.h"
#include "game/GameResourceNames.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

// A canvas pixel (a COLORREF, blue in the low byte) as 0xRRGGBB, the form the skins are given in.
std::uint32_t Rgb(std::uint32_t colorref)
{
    // Swaps the outer bytes and keeps the middle one: 0x000008 becomes 0x080000. The grey skins
    // read the same either way, but the card corners, coloured in one outer byte, would not match
    // without it.
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

class InfoBoxTest : public ::testing::Test {
protected:
    InfoBoxTest()
    {
        scene.AddSkin(kStrBaseScore, 60, 16, {0x111111});
        scene.AddSkin(kStrFen, 12, 12, {0x121212});
        scene.AddSkin(kDigitBaseScore, 8, 12, std::vector<std::uint32_t>(10, 0xEEEEEE));
        scene.AddSkin(kBitSoloPlay, 50, 16, {0x222222});
        scene.AddSkin(kGuardCardLabel, 50, 16, {0x333333});
        scene.AddSkin(kStrSoloPlay, 50, 16, {0x444444});
        std::vector<std::uint32_t> corners;
        for (int i = 0; i < 54; ++i) {
            // Frame i gets i + 1 in the top colour byte, so no frame is black and the byte names
            // the frame: frame 7 is 0x080000.
            corners.push_back(0x010000u * static_cast<std::uint32_t>(i + 1));
        }
        scene.AddSkin(kCardCorner, 16, 16, corners);
        scene.AddSkin(kMatchInfoBox, 240, 110, {0x555555});
        scene.Root().SetRect(RECT{50, 40, 850, 640});
    }
    std::uint32_t At(int x, int y) { return Rgb(box.GetBox()->GetPixel(x, y)); }

    ControlScene scene{900, 700};
    // Built from the scene's root, so it must stay declared after the scene.
    CMrVtInfoBox box{scene.Root()};
};

TEST_F(InfoBoxTest, BeforePlayOnlyTheBaseScoreThenTheModesLine)
{
    CMrVtInfoBox::GameInfo info;
    info.baseScore = 20;
    info.mode = 2;
    // 61 mod 54 is 7, a valid corner frame; the unreduced id would lie past the 54 frames.
    info.guardCardId = 54 + 7;
    box.ShowGameInfoBox(info);
    CanvasObject* canvas = box.GetBox();
    ASSERT_NE(canvas, nullptr);
    EXPECT_DOUBLE_EQ(canvas->GetLeft(), 50);
    EXPECT_DOUBLE_EQ(canvas->GetTop(), 40);
    EXPECT_DOUBLE_EQ(canvas->GetWidth(), 200);
    EXPECT_DOUBLE_EQ(canvas->GetZ(), 100);
    EXPECT_TRUE(canvas->IsShown());
    EXPECT_DOUBLE_EQ(canvas->GetAlpha(), 0) << "faded in from nothing";
    EXPECT_EQ(At(12, 12), 0x111111u);
    EXPECT_NE(At(12, 32), 0x333333u) << "play has not begun";

    info.status = 0x100 | 0x1;
    box.ShowGameInfoBox(info);
    EXPECT_EQ(box.GetBox(), canvas);
    EXPECT_EQ(At(12, 32), 0x333333u) << "老花";
    EXPECT_EQ(At(82, 32), 0x080000u) << "the guard card's corner, id mod 54";
    EXPECT_NE(At(12, 52), 0x444444u);
    scene.AdvanceMs(1000);
    EXPECT_DOUBLE_EQ(canvas->GetAlpha(), 1.0);
}

TEST_F(InfoBoxTest, ASoloShowsItsWordAndARevealedHiddenSoloItsSecondLine)
{
    CMrVtInfoBox::GameInfo info;
    info.status = 0x100;
    info.mode = 3;
    box.ShowGameInfoBox(info);
    EXPECT_EQ(At(12, 32), 0x222222u);
    info.mode = 4;
    info.guardRevealed = true;
    box.ShowGameInfoBox(info);
    EXPECT_EQ(At(12, 32), 0x333333u);
    EXPECT_EQ(At(12, 52), 0x444444u);
}

TEST_F(InfoBoxTest, TheMatchBoxSharesTheCanvasOfTheGameBox)
{
    box.ShowGameInfoBox({});
    CanvasObject* canvas = box.GetBox();
    CMrVtInfoBox::MatchInfo match;
    match.replay = true;
    box.ShowMatchInfoBox(match);
    EXPECT_EQ(box.GetBox(), canvas);
    EXPECT_DOUBLE_EQ(canvas->GetWidth(), 200) << "made by the game box, at its size";
    EXPECT_DOUBLE_EQ(canvas->GetAlpha(), 1.0) << "a replay shows it at once";
    // The canvas pointer is still read after this call, so hiding must keep the object alive.
    box.Hide();
    EXPECT_FALSE(canvas->IsShown());
}

// With no game box before it the canvas is 240 wide instead of 200, and a default MatchInfo starts
// it at alpha 0.
TEST(InfoBoxFirst, TheMatchBoxFirstTakesItsBackgroundsSize)
{
    ControlScene scene{900, 700};
    scene.AddSkin(kMatchInfoBox, 240, 110, {0x555555});
    CMrVtInfoBox box{scene.Root()};
    box.ShowMatchInfoBox({});
    ASSERT_NE(box.GetBox(), nullptr);
    EXPECT_DOUBLE_EQ(box.GetBox()->GetWidth(), 240);
    EXPECT_DOUBLE_EQ(box.GetBox()->GetAlpha(), 0);
}

} // namespace
