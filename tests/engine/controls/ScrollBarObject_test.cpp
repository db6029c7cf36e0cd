/*
 * Checks a scroll bar's geometry, its mouse handling, its skins and the lifetime of its parts,
 * inside a ControlScene with scripted input. The fixture makes a vertical bar whose listener is a
 * probe; a hook on that probe copies the value, page and total of each scroll event into scrolled.
 * Tests set the numbers with SetScroll, act with the mouse, let NextUpdate deliver the events and
 * then compare scrolled with the bar's own state. Two relations recur: the thumb's length is the
 * page's share of the track, and its offset is the value's share of the room the thumb leaves.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ScrollBarObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

using Numbers = std::array<double, 3>; // value, page, total

// A vertical bar 16 x 200 at (100, 150): its track runs from y 50 to y 250. The listener keeps
// the numbers of every scroll event it gets (they are only valid during the call).
class ScrollBarTest : public ::testing::Test {
protected:
    ScrollBarTest()
    {
        listener = scene.AddProbe();
        listener->SetHook([this](ProbeObject& self, EventRecord& record) {
            if (record.code == VELORIN_EVENT_SCROLL) {
                // param1 carries a pointer to three doubles in the order value, page, total; they
                // are copied out here because the pointer must not outlive the call.
                const double* n = EventParamAs<const double>(record.param1);
                scrolled.push_back({n[0], n[1], n[2]});
            }
            // The qualified name calls the base handler directly, without virtual dispatch, so the
            // event still gets its ordinary treatment after being recorded.
            return self.BaseObject::OnEvent(&record);
        });
        // The listener has to exist first, since Make reads its id.
        bar = Make(ScrollBarObject::kVertical, 16, 200, 100, 150);
    }

    // The position is the bar's centre: 200 high at y 150 gives y 50 to 250. Bars made here all
    // report to the one listener, so their events mix in scrolled.
    ScrollBarObject* Make(int orientation, int w, int h, double x, double y)
    {
        ScrollBarObject* made = scene.Add<ScrollBarObject>();
        made->Create(listener->GetId(), w, h, orientation, 0);
        made->SetPos(x, y);
        made->Show();
        made->Invalidate();
        return made;
    }
    CanvasObject* Thumb() { return bar->GetThumb(); }
    // A press on the bar at y and its release, delivered.
    void PressAt(int y)
    {
        // x 100 is the centre of the fixture's own bar, so this helper does not suit a bar placed
        // elsewhere.
        scene.User().Move(100, y);
        scene.User().Click(100, y);
        scene.NextUpdate();
    }

    ControlScene scene;
    ProbeObject* listener = nullptr;
    ScrollBarObject* bar = nullptr;
    // Grows over the whole test unless a test clears it.
    std::vector<Numbers> scrolled;
};

TEST_F(ScrollBarTest, TheThumbTakesThePagesShareOfTheTrackAndItsPlaceFollowsTheValue)
{
    struct Case {
        std::string name;
        int trackLength; // the track is centred on y 150
        double value, page, total;
        double thumbLength;
        double offset; // of the thumb's top from the track's top
        double storedValue;
    };
    // With a track of 200, a page of 50 in 400 gives a thumb of 200 x 50 / 400 = 25, leaving 175
    // to move in; value 175 of the scrollable 350 then lies at 87.5. A page of 1 in 10000 would
    // give 0.01 on a track of 100, so the minimum of 15 applies, unless the track itself is
    // shorter. When the thumb fills the track the value is forced to 0 and the one-pixel gap at
    // the start disappears.
    const std::vector<Case> cases = {
        {"value 0 keeps one pixel off the start", 200, 0, 50, 400, 25, 1, 0},
        {"the last value touches the end", 200, 350, 50, 400, 25, 175, 350},
        {"halfway", 200, 175, 50, 400, 25, 87.5, 175},
        {"a tiny page gives the shortest thumb", 100, 0, 1, 10000, 15, 1, 0},
        {"a page of the whole content fills the track", 200, 0, 400, 400, 200, 0, 0},
        {"a page beyond the content fills the track at value 0", 200, 120, 500, 400, 200, 0, 0},
        {"a track shorter than the shortest thumb is filled at value 0", 10, 3, 1, 10000, 10, 0, 0},
    };
    for (const Case& c : cases) {
        // The size comes before the numbers, so that SetScroll works out the thumb from this
        // case's track.
        bar->SetSize(16, c.trackLength);
        bar->SetScroll(c.value, c.page, c.total, -1.0);
        ASSERT_DOUBLE_EQ(bar->GetTrack()->GetHeight(), c.trackLength) << c.name;
        const double trackTop = 150 - c.trackLength / 2.0;
        EXPECT_EQ(bar->GetThumbLength(), static_cast<int>(c.thumbLength)) << c.name;
        EXPECT_DOUBLE_EQ(Thumb()->GetHeight(), c.thumbLength) << c.name;
        EXPECT_EQ(Thumb()->GetCanvasHeight(), static_cast<int>(c.thumbLength)) << c.name;
        EXPECT_DOUBLE_EQ(Thumb()->GetTop() - trackTop, c.offset) << c.name;
        EXPECT_DOUBLE_EQ(bar->GetValue(), c.storedValue) << c.name;
        EXPECT_EQ(Thumb()->GetX(), 100) << c.name;
    }
}

TEST_F(ScrollBarTest, ATotalOfZeroOnlyStoresTheNumbersAndAPositiveStepIsKept)
{
    bar->SetScroll(0, 50, 400, 10);
    const double top = Thumb()->GetTop();
    bar->SetScroll(7, 3, 0, 20);
    EXPECT_EQ(bar->GetValue(), 7);
    EXPECT_EQ(bar->GetPage(), 3);
    EXPECT_EQ(bar->GetTotal(), 0);
    EXPECT_EQ(bar->GetStep(), 10) << "the step is not taken either";
    EXPECT_EQ(Thumb()->GetTop(), top);
    // A step of -1 leaves the stored one alone, which is why the other tests can pass -1.0 when
    // the step does not matter; a positive step replaces it.
    bar->SetScroll(0, 50, 400, -1);
    EXPECT_EQ(bar->GetStep(), 10);
    bar->SetScroll(0, 50, 400, 4);
    EXPECT_EQ(bar->GetStep(), 4);
}

TEST_F(ScrollBarTest, APressOnTheTrackJumpsToThePointsShareOfTheWholeContent)
{
    struct Case {
        std::string name;
        double page, total;
        int y;
        double value;
    };
    // A press at y 150 is 100 pixels into the track: 100 x 400 / 200 = 200. At y 230 the share is
    // 180 / 200, giving 360, which is more than 400 - 50 and so becomes 350.
    const std::vector<Case> cases = {
        {"the middle", 50, 400, 150, 200},
        {"at 90 per cent: held to total - page", 50, 400, 230, 350},
        {"a fraction is cut", 50, 333, 101, 84}, // trunc(51 x 333 / 200) = 84
    };
    for (const Case& c : cases) {
        // Value 0 parks the thumb at the top of the track, clear of the points pressed, so that
        // the press meets the track and not the thumb.
        bar->SetScroll(0, c.page, c.total, -1.0);
        scrolled.clear();
        PressAt(c.y);
        ASSERT_EQ(scrolled.size(), 1u) << c.name;
        EXPECT_EQ(scrolled[0], (Numbers{c.value, c.page, c.total})) << c.name;
        EXPECT_EQ(bar->GetValue(), c.value) << c.name;
    }
}

TEST_F(ScrollBarTest, DraggingTheThumbMovesTheValueByTheScrollableShareOfTheMovement)
{
    bar->SetScroll(100, 50, 400, -1.0); // the thumb's top lies 50 pixels into the track, at y 100
    ASSERT_DOUBLE_EQ(Thumb()->GetTop(), 100);
    ScriptedInput& user = scene.User();
    // The thumb covers y 100 to 125, so a press at 110 takes hold of it.
    user.Move(100, 110);
    user.LeftDown(100, 110);
    user.Move(100, 120); // 10 down: (50 + 10) x 350 / 175
    scene.NextUpdate();
    ASSERT_EQ(scrolled.size(), 1u);
    EXPECT_EQ(scrolled[0], (Numbers{120, 50, 400}));
    EXPECT_DOUBLE_EQ(Thumb()->GetTop(), 110);

    user.Move(100, 300); // off the track: ignored
    scene.NextUpdate();
    EXPECT_EQ(scrolled.size(), 1u);
    EXPECT_EQ(bar->GetValue(), 120);
    // Back on the track, 51 up: (110 - 51 - 50) x 2. Off it again, then 40 down from there:
    // (59 + 40 - 50) x 2. Far down, held at total - page; far up, held at 0.
    for (const int y : {249, 20, 60, 240, 50}) {
        // Movement is measured from the previous mouse point even if that one was ignored: 249
        // counts from 300, not from 120. The point at 20 lies off the track and sends nothing, so
        // these five moves add four events.
        user.Move(100, y);
    }
    scene.NextUpdate();
    std::vector<double> values;
    for (const Numbers& n : scrolled) {
        values.push_back(n[0]);
    }
    EXPECT_EQ(values, (std::vector<double>{120, 18, 98, 350, 0}));
    // Value 0 again keeps one pixel off the track's start at y 50.
    EXPECT_DOUBLE_EQ(Thumb()->GetTop(), 51);
    user.LeftUp(100, 50);
    scene.NextUpdate();
}

TEST_F(ScrollBarTest, AThumbThatFillsTheTrackDragsToZeroWithoutDividingByNothing)
{
    // Page equals total, so both the scrollable range and the room left for the thumb are 0, and
    // the drag's ratio would be 0 / 0. The movement is still reported, with value 0.
    bar->SetScroll(0, 400, 400, -1.0);
    scene.User().Move(100, 150);
    scene.User().LeftDown(100, 150);
    scene.User().Move(100, 170);
    scene.NextUpdate();
    ASSERT_EQ(scrolled.size(), 1u);
    EXPECT_EQ(scrolled[0], (Numbers{0, 400, 400}));
    EXPECT_EQ(bar->GetThumbLength(), 200);
}

TEST_F(ScrollBarTest, TheThumbShowsItsSkinFrameByStateAndWithoutSkinsBothPartsAreFlatAndFramed)
{
    CanvasObject* track = bar->GetTrack();
    bar->SetScroll(0, 50, 400, -1.0);
    EXPECT_EQ(track->GetPixel(0, 0), 0u);
    // GetPixel gives a COLORREF, with red in the lowest byte: 0x808040 is red 0x40, green 0x80,
    // blue 0x80.
    EXPECT_EQ(track->GetPixel(8, 100), 0x808040u);
    EXPECT_EQ(Thumb()->GetPixel(0, 0), 0u);
    EXPECT_EQ(Thumb()->GetPixel(8, 12), 0x808080u);

    // Skin colours are written with red in the highest byte, one per frame, so 0x112233 comes back
    // from the canvas as RGB(0x11, 0x22, 0x33).
    scene.AddSkin("ThumbSkin", 12, 10, {0x112233, 0x445566, 0x778899});
    scene.AddSkin("TrackSkin", 14, 10, {0x0000AA});
    bar->SetThumbSkin(scene.Image("ThumbSkin"));
    bar->SetTrackSkin(scene.Image("TrackSkin"));
    // The thumb's canvas takes the width of one frame, 12, instead of the bar's 16.
    EXPECT_EQ(Thumb()->GetCanvasWidth(), 12);
    // The skins are drawn sliced: their caps at both ends (here their halves), stretched between.
    EXPECT_EQ(track->GetPixel(8, 2), RGB(0, 0, 0xAA));
    EXPECT_EQ(track->GetPixel(8, 197), RGB(0, 0, 0xAA));
    const auto thumbColour = [&] { return Thumb()->GetPixel(6, 2); };
    EXPECT_EQ(thumbColour(), RGB(0x11, 0x22, 0x33));
    ScriptedInput& user = scene.User();
    // At value 0 the thumb covers y 51 to 76, so y 60 is on it. Hovering shows frame 1, pressing
    // frame 2; the release returns to frame 1 because the mouse is still there, and leaving gives
    // frame 0. Each step builds on the state the one before left.
    const std::vector<std::pair<std::function<void()>, COLORREF>> steps = {
        {[&] { user.Move(100, 60); }, RGB(0x44, 0x55, 0x66)},
        {[&] { user.LeftDown(100, 60); }, RGB(0x77, 0x88, 0x99)},
        {[&] { user.LeftUp(100, 60); }, RGB(0x44, 0x55, 0x66)},
        {[&] { user.Move(200, 60); }, RGB(0x11, 0x22, 0x33)},
    };
    for (const auto& [act, colour] : steps) {
        act();
        scene.NextUpdate();
        EXPECT_EQ(thumbColour(), colour);
    }

    // Pressed asks for frame 2, and 2 modulo 2 frames is 0.
    scene.AddSkin("TwoFrames", 12, 10, {0x010203, 0x040506});
    bar->SetThumbSkin(scene.Image("TwoFrames"));
    user.Move(100, 60);
    user.LeftDown(100, 60);
    scene.NextUpdate();
    EXPECT_EQ(thumbColour(), RGB(1, 2, 3)) << "pressed on a skin of two frames wraps to frame 0";
    user.LeftUp(100, 60);
    scene.NextUpdate();
}

TEST_F(ScrollBarTest, ArrowsSitAtTheEndsOfTheTrackAndSendTheirStepsStraightToTheListener)
{
    scene.AddSkin("ArrowUp", 16, 16, {0x00FF00});
    scene.AddSkin("ArrowDown", 16, 16, {0x0000FF});
    bar->SetScroll(100, 50, 400, -1.0);
    bar->AddUpArrow(scene.Image("ArrowUp"));
    bar->AddDownArrow(scene.Image("ArrowDown"));
    bar->AddLeftArrow(scene.Image("ArrowUp")); // not on a vertical bar
    // With two arrows of 16 the track keeps 200 - 32 = 168; had the left arrow counted too, less
    // would remain. The arrows' centres lie 8 pixels inside the ends, at 50 + 8 = 58 and 250 - 8 =
    // 242.
    bar->SetSize(16, 200);
    EXPECT_DOUBLE_EQ(bar->GetTrack()->GetHeight(), 168);
    EXPECT_EQ(bar->GetFullLength(), 200);
    ButtonObject* up = bar->GetFirstArrow();
    ButtonObject* down = bar->GetSecondArrow();
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(up->GetY(), 58);
    EXPECT_EQ(down->GetY(), 242);
    EXPECT_EQ(up->GetX(), 100);

    for (const int y : {58, 242}) {
        scene.User().Move(100, y);
        scene.User().Click(100, y);
        scene.NextUpdate();
    }
    std::vector<int> codes;
    // Every event the listener got is compared, so a scroll event sent along with a step would
    // fail the test.
    for (const auto& entry : scene.Log().Of(ProbeLog::Kind::Event, listener->GetId())) {
        codes.push_back(entry.record.code);
        EXPECT_EQ(entry.record.param1, 0);
        EXPECT_EQ(entry.record.param2, 0);
    }
    EXPECT_EQ(codes, (std::vector<int>{VELORIN_EVENT_STEP_UP, VELORIN_EVENT_STEP_DOWN}));
    EXPECT_EQ(bar->GetValue(), 100) << "the listener scrolls, not the bar";

    // Two arrows need 32 pixels, more than the 30 offered, so the track keeps its former length.
    bar->SetSize(16, 30); // the arrows leave no room: nothing changes
    EXPECT_DOUBLE_EQ(bar->GetTrack()->GetHeight(), 168);
}

TEST_F(ScrollBarTest, AHorizontalBarRunsAlongItsWidthWithItsLeftAndRightArrows)
{
    ScrollBarObject* across = Make(ScrollBarObject::kHorizontal, 200, 16, 200, 250);
    scene.AddSkin("ArrowLeft", 10, 16, {0x00FF00});
    across->AddLeftArrow(scene.Image("ArrowLeft"));
    across->AddRightArrow(scene.Image("ArrowLeft"));
    across->AddUpArrow(scene.Image("ArrowLeft"));
    // The bar spans x 100 to 300 and each arrow takes 10, so the track runs from 110 to 290. The
    // up arrow is ignored, as the left one is on a vertical bar.
    across->SetSize(200, 16);
    across->SetScroll(350, 50, 400, -1.0);
    EXPECT_DOUBLE_EQ(across->GetTrack()->GetWidth(), 180);
    EXPECT_DOUBLE_EQ(across->GetThumb()->GetWidth(), 180.0 * 50 / 400);
    EXPECT_DOUBLE_EQ(across->GetThumb()->GetRight(), 290);
    EXPECT_EQ(across->GetThumb()->GetY(), 250);
    EXPECT_EQ(across->GetFirstArrow()->GetX(), 105);
    EXPECT_EQ(across->GetSecondArrow()->GetX(), 295);
    scene.User().Move(200, 250);
    scene.User().Click(200, 250); // the middle of the track
    scene.NextUpdate();
    // Nothing was cleared after SetScroll, so a single record also shows that setting the numbers
    // from code sends no scroll event. The press lies 90 pixels into 180, half of 400.
    ASSERT_EQ(scrolled.size(), 1u);
    EXPECT_EQ(scrolled[0], (Numbers{200, 50, 400}));
}

TEST_F(ScrollBarTest, TheGripRidesOnTheThumbAndEveryPartGoesWithTheBar)
{
    scene.AddSkin("Grip", 8, 4, {0xFFFFFF});
    scene.AddSkin("ArrowUp", 16, 16, {0x00FF00});
    bar->AddUpArrow(scene.Image("ArrowUp"));
    bar->SetScroll(0, 50, 400, -1.0);
    bar->SetGripImage(scene.Image("Grip"));
    SpriteObject* grip = bar->GetGrip();
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->IsShown(), 1);
    // The grip needs the higher z to be drawn over the thumb it rides on.
    EXPECT_GT(grip->GetZ(), Thumb()->GetZ());
    bar->SetScroll(350, 50, 400, -1.0);
    EXPECT_EQ(grip->GetY(), Thumb()->GetY());
    bar->SetGripImage(scene.Image("ArrowUp")); // the same grip, another picture
    EXPECT_EQ(bar->GetGrip(), grip);
    EXPECT_EQ(grip->GetWidth(), 16);
    bar->Hide();
    EXPECT_EQ(grip->IsShown(), 0);

    // The ids are read while the bar is alive; its part pointers must not be used after the
    // deletion. The arrow's body is listed separately, as it is an object of its own.
    const std::vector<int> parts = {bar->GetTrack()->GetId(), Thumb()->GetId(), grip->GetId(),
                                    bar->GetFirstArrow()->GetId(), bar->GetFirstArrow()->GetBody()->GetId()};
    scene.Objects().DeleteObject(bar->GetId());
    for (const int id : parts) {
        EXPECT_EQ(scene.Objects().GetObject(id), nullptr) << "part " << id << " outlived the bar";
    }
}

} // namespace
