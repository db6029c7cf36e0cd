/*
 * Checks a tooltip's size, its place beside a button and its fade. The pointer entering or leaving
 * the button leads to a request that reaches the tip a step later, so the tests move the pointer
 * and then run updates before they look. Once shown, the tip raises its alpha in timed steps, run
 * as a task of the object module; hiding ends them. Size and placement are tested by direct calls,
 * without a pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/TooltipObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

// A 40 x 20 button with a tooltip on a 400 x 300 screen.
class TooltipTest : public ::testing::Test {
protected:
    TooltipTest() { scene.AddSkin("Btn", 40, 20, {0x808080}); }

    // The position is the centre, so the 40 x 20 button's top edge lies 10 above y: at y 150 it is
    // 140, where the tip's bottom edge goes.
    ButtonObject* MakeButton(double x, double y)
    {
        ButtonObject* button = scene.Add<ButtonObject>();
        const ImageView image = scene.Image("Btn");
        button->Create(&image, nullptr, 0, 0);
        button->SetPos(x, y);
        button->Show();
        button->Invalidate();
        return button;
    }
    TooltipObject* Attach(ButtonObject* button, const char* text, int maxWidth = 120)
    {
        TooltipObject* tip = scene.Add<TooltipObject>();
        tip->AttachTo(button, text, maxWidth);
        return tip;
    }
    // The tooltip's alpha after each object-module update of the next ms.
    std::vector<double> Alphas(TooltipObject* tip, int updates)
    {
        std::vector<double> alphas;
        for (int i = 0; i < updates; ++i) {
            scene.NextUpdate();
            // A hidden tip is recorded as -1, outside the range of real alphas, so that it cannot
            // pass for a step of the fade.
            alphas.push_back(tip->IsShown() != 0 ? tip->GetAlpha() : -1.0);
        }
        return alphas;
    }

    ControlScene scene;
};

TEST_F(TooltipTest, TheFaceIsAsWideAsItsTextUpToTheLimitAndGrowsInHeightWhenItWraps)
{
    // The face is the text plus a margin of 3 on each side: "abcd" is 4 x 6 + 6 = 30 wide and 12 +
    // 6 = 18 high. Thirty letters would need 180 pixels, so at the limit of 120 they wrap into two
    // lines and give 126 x 30. Twenty letters are exactly 120 and stay on one line.
    struct Case {
        std::string name;
        std::string text;
        int maxWidth;
        int width, height;
    };
    // Stub glyphs at size 12: 6 pixels a byte, lines 12 high.
    const std::vector<Case> cases = {
        {"short", "abcd", 120, 4 * 12 / 2 + 6, 12 + 6},
        // 提示
        {"two Chinese characters count their four bytes", "\xCC\xE1\xCA\xBE", 120, 4 * 12 / 2 + 6, 12 + 6},
        {"long: the limit, two lines", std::string(30, 'a'), 120, 120 + 6, 2 * 12 + 6},
        {"exactly at the limit: the limit", std::string(20, 'a'), 120, 120 + 6, 12 + 6},
    };
    for (const Case& c : cases) {
        // A new tip for each case, so that no size is left over from the text before.
        TooltipObject* tip = scene.Add<TooltipObject>();
        tip->SetText(c.text.c_str(), c.maxWidth);
        CanvasObject* face = tip->GetFace();
        EXPECT_EQ(face->GetCanvasWidth(), c.width) << c.name;
        EXPECT_EQ(face->GetCanvasHeight(), c.height) << c.name;
        EXPECT_EQ(tip->GetWidth(), c.width) << c.name;
        EXPECT_EQ(face->GetPixel(0, 0), 0xE7BFC8u) << c.name;
        EXPECT_EQ(face->GetPixel(1, 1), 0xFFFFFFu) << c.name;
        EXPECT_EQ(face->GetPixel(3, 3), 0u) << c.name << ": the text starts at the margin, in black";
    }
}

TEST_F(TooltipTest, EnteringFadesTheTipInAboveTheObjectAndLeavingHidesItAtOnce)
{
    ButtonObject* button = MakeButton(200, 150);
    TooltipObject* tip = Attach(button, "abcd");
    EXPECT_EQ(tip->IsShown(), 0);
    scene.User().Move(200, 150);
    scene.NextUpdate(); // the enter reaches the button and its show request is posted
    // The fade steps every 30 ms (at the object module's 10 ms updates) from 0 by 0.2 up to 1,
    // in about 150 ms.
    const std::vector<double> fade = Alphas(tip, 16);
    std::vector<double> steps;
    for (double a : fade) {
        // The alpha holds its value over several updates between two steps, so repeats are
        // dropped: 0.2, 0.2, 0.2, 0.4 becomes 0.2, 0.4.
        if (steps.empty() || a != steps.back()) {
            steps.push_back(a);
        }
    }
    // Stops here when nothing was recorded, because back() and front() on an empty vector are
    // undefined.
    ASSERT_FALSE(steps.empty());
    EXPECT_NEAR(steps.back(), 1.0, 1e-9);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_NEAR(steps[i] - steps[i - 1], 0.2, 1e-9);
    }
    EXPECT_EQ(steps.size(), 5u) << "0.2, 0.4, 0.6, 0.8, 1.0";
    EXPECT_NEAR(steps.front(), 0.2, 1e-9);
    // Its left edge on the button's centre line, its bottom on the button's top edge.
    EXPECT_EQ(tip->GetLeft(), 200);
    EXPECT_EQ(tip->GetBottom(), 140);

    scene.User().Move(300, 250);
    // Two updates leave room for the leave to reach the button and for the hide to reach the tip.
    scene.NextUpdate();
    scene.NextUpdate();
    EXPECT_EQ(tip->IsShown(), 0);
}

TEST_F(TooltipTest, LeavingDuringTheFadeHidesAndEnteringAgainStartsFromZero)
{
    ButtonObject* button = MakeButton(200, 150);
    TooltipObject* tip = Attach(button, "abcd");
    scene.User().Move(200, 150);
    scene.NextUpdate();
    scene.AdvanceMs(40); // partly faded in
    // Both checks make sure the fade really is under way; otherwise the leave below would not
    // interrupt anything.
    ASSERT_EQ(tip->IsShown(), 1);
    ASSERT_LT(tip->GetAlpha(), 1.0);
    scene.User().Move(300, 250);
    scene.NextUpdate();
    scene.NextUpdate();
    EXPECT_EQ(tip->IsShown(), 0);
    const double hiddenAt = tip->GetAlpha();
    // Longer than the whole fade of about 150 ms, so a fade still running would have changed the
    // alpha by now.
    scene.AdvanceMs(200);
    EXPECT_EQ(tip->GetAlpha(), hiddenAt) << "the fade ended with the hide";

    scene.User().Move(200, 150);
    scene.NextUpdate();
    scene.NextUpdate();
    EXPECT_EQ(tip->IsShown(), 1);
    EXPECT_LT(tip->GetAlpha(), 0.5) << "from 0 again";
}

TEST_F(TooltipTest, AShowRequestWhileShownKeepsTheAlphaAndRunsOneFade)
{
    ButtonObject* button = MakeButton(200, 150);
    TooltipObject* tip = Attach(button, "abcd");
    scene.User().Move(200, 150);
    scene.NextUpdate();
    scene.AdvanceMs(40);
    const double before = tip->GetAlpha();
    ASSERT_GT(before, 0.0);
    ASSERT_LT(before, 1.0);
    // A missed leave: the button is entered again while its tip shows.
    const EventRecord again{tip->GetId(), VELORIN_EVENT_SHOW_REQUEST, button->GetId(), 0};
    // Sends the request straight to the tip, without a pointer movement, to get the second one
    // while the first fade is still running.
    scene.Root().SendEvent(&again);
    EXPECT_EQ(tip->GetAlpha(), before);
    double last = before;
    for (int i = 0; i < 20; ++i) {
        scene.NextUpdate();
        // The alpha may rest between steps but must not fall; a fade begun again from 0 would show
        // up here.
        EXPECT_GE(tip->GetAlpha(), last);
        last = tip->GetAlpha();
        // The fade is the only task in this scene, so a count of 2 would mean that a second one
        // runs beside it.
        EXPECT_LE(scene.Objects().GetTaskCount(), 1u);
    }
    EXPECT_NEAR(last, 1.0, 1e-9);
}

TEST_F(TooltipTest, TheTipStaysOnTheScreenBesideObjectsAtItsEdges)
{
    // The tip normally has its left edge at the button's x and its bottom at the button's top. At
    // (20, 10) its top would be -18 and is held to 0. At x 390 it would end at 420, so it is moved
    // left to 370 to 400. At y 150 the top is 140 - 18 = 122.
    struct Case {
        std::string name;
        double x, y;
        double left, top, right;
    };
    // The tip of "abcd" is 30 x 18.
    const std::vector<Case> cases = {
        {"top left: pushed down and right", 20, 10, 20, 0, 50},
        {"right edge: ends at the screen's right edge", 390, 150, 370, 122, 400},
        {"left of the screen: its left edge at 0", -10, 150, 0, 122, 30},
    };
    for (const Case& c : cases) {
        ButtonObject* button = MakeButton(c.x, c.y);
        TooltipObject* tip = Attach(button, "abcd");
        tip->PlaceNear(button);
        EXPECT_EQ(tip->GetLeft(), c.left) << c.name;
        EXPECT_EQ(tip->GetTop(), c.top) << c.name;
        EXPECT_EQ(tip->GetRight(), c.right) << c.name;
    }
}

TEST_F(TooltipTest, NoObjectNoTipAndAnObjectGoneBeforeItsRequestShowsNothing)
{
    TooltipObject* loose = scene.Add<TooltipObject>();
    loose->AttachTo(nullptr, "abcd", 120);
    // The text would have made the face 30 wide, so 10 shows that AttachTo stopped before setting
    // it.
    EXPECT_EQ(loose->GetFace()->GetCanvasWidth(), 10) << "not even the text is set";

    ButtonObject* button = MakeButton(200, 150);
    TooltipObject* tip = Attach(button, "abcd");
    scene.User().Move(200, 150); // the show request is on its way
    // Deleted before any update, while the enter is still pending, so the tip must cope with a
    // button that no longer exists.
    scene.Objects().DeleteObject(button->GetId());
    scene.NextUpdate();
    // Long enough for several fade steps, had a fade been started.
    scene.AdvanceMs(100);
    EXPECT_EQ(tip->IsShown(), 0);
}

} // namespace
