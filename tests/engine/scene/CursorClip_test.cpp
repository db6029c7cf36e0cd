// An object with a clip rectangle and the confining flag holds the pointer inside that rectangle
// while the left button is held on it, and always lets go: on the release, when the host window
// loses the focus, and when the object is deleted before the release came.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/EventCodes.h"
#include "engine/core/InputModule.h"
#include "engine/scene/CVelorinWnd.h"
#include "engine/scene/RectObject.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/WindowDisplay.h"
#include "platform/WindowInput.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempProgramFolder.h"

namespace {

constexpr int kConfining = ObjectFlags::kClip | ObjectFlags::kConfineCursor;

bool PointerFree()
{
    RECT clip;
    GetClipCursor(&clip);
    return EqualRect(clip, platform::kVirtualScreen) != 0;
}

// A 40 x 40 draggable probe at (100, 100) that confines the pointer to (80, 80)-(120, 120).
ProbeObject* AddConfining(SceneHarness& scene)
{
    ProbeObject* probe = scene.AddProbe(100, 100, 40, 40);
    probe->SetClipRect(80, 80, 120, 120);
    probe->AddFlags(kConfining);
    probe->SetDraggable(true);
    return probe;
}

class CursorClipTest : public ::testing::Test {
protected:
    CursorClipTest() { input = scene.Engine().Load(std::make_unique<InputModule>()); }
    ~CursorClipTest() override { ClipCursor(nullptr); }

    SceneHarness scene;
    InputModule* input = nullptr;
};

TEST_F(CursorClipTest, TheReleaseLetsThePointerGo)
{
    AddConfining(scene);
    input->OnMouseMove(100, 100, 0);
    input->OnLButtonDown(100, 100, MK_LBUTTON);
    scene.NextUpdate();
    RECT clip;
    GetClipCursor(&clip);
    EXPECT_EQ(clip.right - clip.left, 40);
    input->OnLButtonUp(100, 100, 0);
    scene.NextUpdate();
    EXPECT_TRUE(PointerFree());
}

TEST_F(CursorClipTest, AnObjectDeletedWhileTheButtonIsHeldLetsThePointerGo)
{
    ProbeObject* probe = AddConfining(scene);
    input->OnMouseMove(100, 100, 0);
    input->OnLButtonDown(100, 100, MK_LBUTTON);
    scene.NextUpdate();
    ASSERT_FALSE(PointerFree());
    scene.Objects().DeleteObject(probe->GetId());
    EXPECT_TRUE(PointerFree());
    input->OnLButtonUp(100, 100, 0);
    scene.NextUpdate();
    EXPECT_TRUE(PointerFree());
}

TEST_F(CursorClipTest, ALossOfFocusThatReachesTheObjectLetsThePointerGo)
{
    // Subscribed to the press only: no release would ever come to it.
    ProbeObject* probe = scene.AddProbe(100, 100, 40, 40);
    probe->SetClipRect(80, 80, 120, 120);
    probe->AddFlags(kConfining);
    probe->SubscribeSelf(VELORIN_EVENT_LBUTTON_DOWN);
    probe->SubscribeSelf(VELORIN_EVENT_INPUT_LOST);
    input->OnMouseMove(100, 100, 0);
    input->OnLButtonDown(100, 100, MK_LBUTTON);
    scene.NextUpdate();
    ASSERT_FALSE(PointerFree());
    input->OnKillFocus();
    scene.NextUpdate();
    EXPECT_TRUE(PointerFree());
}

TEST_F(CursorClipTest, ASecondPressBeforeTheReleaseStillRestoresTheFirstConfinement)
{
    AddConfining(scene);
    input->OnMouseMove(100, 100, 0);
    input->OnLButtonDown(100, 100, MK_LBUTTON);
    input->OnLButtonDblClk(100, 100, MK_LBUTTON);
    scene.NextUpdate();
    input->OnLButtonUp(100, 100, 0);
    scene.NextUpdate();
    EXPECT_TRUE(PointerFree());
}

TEST(CursorClipHostTest, TheHostWindowLetsThePointerGoWhenItLosesTheFocus)
{
    platform::ResetWindowInput();
    TempProgramFolder folder;
    platform::ManualClock clock;
    CVelorinWnd window;
    ASSERT_TRUE(window.Create("clip", 0, 0, RECT{0, 0, 200, 200}, nullptr));
    ASSERT_NE(window.StartEngine(std::make_unique<RectObject>(), nullptr), 0u);
    const RECT inside{10, 10, 50, 50};
    ClipCursor(&inside);
    SendMessage(window.GetSafeHwnd(), WM_KILLFOCUS, 0, 0);
    EXPECT_TRUE(PointerFree());
    window.Destroy();
    platform::ResetWindowInput();
}

} // namespace
