// The controls in the real host window on a private X server: SDL's mouse events go through the
// window's event pump, its window messages and the input module to an image button with its
// tooltip, a scroll bar and a message box; the cursor, the capture and the confinement are what the window shows, and
// the picture read back is what the controls drew.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/MessageBoxObject.h"
#include "engine/controls/ScrollBarObject.h"
#include "engine/controls/TextButtonObject.h"
#include "engine/controls/TooltipObject.h"
#include "engine/core/EventCodes.h"
#include "engine/core/ResourceModule.h"
#include "engine/scene/CVelorinWnd.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "engine/scene/SceneMessageBoxes.h"
#include "platform/Cursor.h"
#include "platform/sdl/SdlHostWindow.h"
#include "tests/engine/controls/ControlScene.h"
#include "tests/support/LiveEngineTest.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/SdlEventScript.h"

namespace {

using testsupport::SdlEventScript;
using Button = SdlEventScript::Button;
using Change = SdlEventScript::Change;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kCommand = 80000601;
constexpr int kOkCode = 80000602;
constexpr int kCancelCode = 80000603;
// The button skin's frames: normal, hover, pressed, disabled (0xRRGGBB).
constexpr std::array<std::uint32_t, 4> kFrames = {0x204060, 0x40A040, 0xC04040, 0x808080};

// What reached the receiver: the codes, and the numbers of each scroll event.
struct Seen {
    std::vector<int> codes;
    std::vector<std::array<double, 3>> scrolls;
};

// The scene: a button at (40, 30) with a tooltip, a vertical scroll bar at (290, 120) whose track runs from
// y 20 to y 220, a confining panel at (40, 200), and a message box in the middle of the window.
class LiveControls : public RectObject {
public:
    explicit LiveControls(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}

    int OnCreate() override
    {
        auto receiver = std::make_unique<ProbeObject>(log_);
        receiver_ = receiver.get();
        AddObject(std::move(receiver));
        receiver_->SetHook([seen = seen_](ProbeObject& self, EventRecord& record) {
            seen->codes.push_back(record.code);
            if (record.code == VELORIN_EVENT_SCROLL) {
                const double* n = EventParamAs<const double>(record.param1);
                seen->scrolls.push_back({n[0], n[1], n[2]});
            }
            return self.BaseObject::OnEvent(&record);
        });

        const testimages::Bytes skin =
            ControlScene::SkinFile(40, 20, std::vector<std::uint32_t>(kFrames.begin(), kFrames.end()));
        GetResourceModule()->RegisterMemory("LiveButton.gif", skin.data(), static_cast<std::uint32_t>(skin.size()));
        ImageView image;
        GetImage(&image, "LiveButton", 0);
        auto button = std::make_unique<ButtonObject>();
        button_ = button.get();
        AddObject(std::move(button));
        const EventRecord notify{receiver_->GetId(), kCommand, 0, 0};
        button_->Create(&image, &notify, 0, 4);
        button_->SetUseHandCursor(1);
        button_->SetPos(40, 30);
        button_->Show();
        button_->Invalidate();
        auto tip = std::make_unique<TooltipObject>();
        TooltipObject* tipObject = tip.get();
        AddObject(std::move(tip));
        tipObject->AttachTo(button_, "tip", 120);

        auto bar = std::make_unique<ScrollBarObject>();
        bar_ = bar.get();
        AddObject(std::move(bar));
        bar_->Create(receiver_->GetId(), 16, 200, ScrollBarObject::kVertical, 0);
        bar_->SetPos(290, 120);
        bar_->SetScroll(0, 50, 400, -1.0);
        bar_->Show();
        bar_->Invalidate();

        panel_ = CreateCanvas(40, 30, RGB(0, 0, 200));
        panel_->SetPos(40, 200);
        panel_->SetClipRect(20, 185, 60, 215);
        panel_->AddFlags(ObjectFlags::kConfineCursor);
        panel_->SetDraggable(true);
        panel_->Show();
        panel_->Invalidate();

        const EventRecord ok{receiver_->GetId(), kOkCode, 0, 0};
        const EventRecord cancel{receiver_->GetId(), kCancelCode, 0, 0};
        ShowMessageBox("Hello", &ok, &cancel, 0);
        return 0;
    }

    ButtonObject* button_ = nullptr;
    ScrollBarObject* bar_ = nullptr;
    CanvasObject* panel_ = nullptr;

private:
    std::shared_ptr<Seen> seen_;
    std::shared_ptr<ProbeLog> log_ = std::make_shared<ProbeLog>();
    ProbeObject* receiver_ = nullptr;
};

class ControlsLiveTest : public testsupport::LiveEngineTest {
protected:
    void SetUp() override
    {
        LiveEngineTest::SetUp();
        if (IsSkipped() || HasFailure()) {
            return;
        }
        MessageBoxObject::InstallSceneServices();
        auto root = std::make_unique<LiveControls>(seen_);
        root_ = root.get();
        ASSERT_TRUE(StartLive("controls", kWidth, kHeight, std::move(root)));
        script_->MouseMove(5, 5); // away from every control
        Run(600);                 // the message box has faded in
    }
    void TearDown() override
    {
        LiveEngineTest::TearDown();
        SetSceneMessageBoxMakers({});
    }

    std::uint32_t ScreenAt(int x, int y)
    {
        const std::vector<std::uint32_t> pixels = Screen();
        return pixels.size() == static_cast<std::size_t>(kWidth * kHeight) ? pixels[y * kWidth + x] & 0xFFFFFFu : 0;
    }
    std::size_t Count(int code) const
    {
        std::size_t n = 0;
        for (const int c : seen_->codes) {
            n += c == code ? 1 : 0;
        }
        return n;
    }
    void ClickAt(int x, int y)
    {
        script_->MouseMove(x, y);
        script_->Press(Button::Left, x, y);
        script_->Release(Button::Left, x, y);
        Run(100);
    }

    std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
    LiveControls* root_ = nullptr;
};

TEST_F(ControlsLiveTest, TheButtonShowsItsFramesAsksForTheHandAndSendsItsRecordOnTheClick)
{
    EXPECT_EQ(ScreenAt(40, 30), kFrames[0]);
    script_->MouseMove(40, 30);
    Run(100);
    EXPECT_EQ(ScreenAt(40, 30), kFrames[1]);
    EXPECT_EQ(platform::SdlHostWindow::ShownCursor(), LoadCursor(IDC_HAND));
    script_->Press(Button::Left, 40, 30);
    Run(100);
    EXPECT_EQ(ScreenAt(40, 30), kFrames[2]);
    EXPECT_EQ(Count(kCommand), 0u);
    script_->Release(Button::Left, 40, 30);
    Run(100);
    EXPECT_EQ(Count(kCommand), 1u);
    EXPECT_EQ(ScreenAt(40, 30), kFrames[1]);
    script_->MouseMove(5, 5);
    Run(100);
    EXPECT_EQ(ScreenAt(40, 30), kFrames[0]);
    EXPECT_EQ(platform::SdlHostWindow::ShownCursor(), LoadCursor(IDC_ARROW));
}

TEST_F(ControlsLiveTest, DraggingTheThumbScrollsAndTheWindowHoldsThePointerWhileTheButtonIsDown)
{
    // The thumb is 25 long, its top one pixel below the track's: y 21 to 46.
    EXPECT_EQ(ScreenAt(290, 40), 0x808080u);
    script_->MouseMove(290, 30);
    script_->Press(Button::Left, 290, 30);
    script_->MouseMove(290, 50); // 20 down: (1 + 20) x 350 / 175
    Run(100);
    EXPECT_TRUE(platform::SdlHostWindow::IsCapturing());
    script_->MouseMove(290, 300); // below the window, off the track: ignored
    script_->Release(Button::Left, 290, 300);
    Run(100);
    EXPECT_FALSE(platform::SdlHostWindow::IsCapturing());
    ASSERT_EQ(seen_->scrolls.size(), 1u);
    EXPECT_EQ(seen_->scrolls[0], (std::array<double, 3>{42, 50, 400}));
    EXPECT_EQ(root_->bar_->GetValue(), 42);
    EXPECT_EQ(ScreenAt(290, 60), 0x808080u) << "the thumb now runs from y 41 to 66";
    EXPECT_EQ(ScreenAt(290, 30), 0x408080u) << "the bare track where it was";

    ClickAt(290, 200); // a press on the track at 90 per cent: held to 350
    ASSERT_EQ(seen_->scrolls.size(), 2u);
    EXPECT_EQ(seen_->scrolls[1][0], 350);
}

TEST_F(ControlsLiveTest, TheMessageBoxPostsTheChoiceAndFadesAway)
{
    // 200 x 85 in the middle: its background from x 60 to 260 and y 77 to 162, its OK at (110, 142).
    EXPECT_EQ(ScreenAt(65, 100), 0x008000u);
    ClickAt(110, 142);
    EXPECT_EQ(Count(kOkCode), 1u);
    EXPECT_EQ(Count(kCancelCode), 0u);
    Run(500);
    EXPECT_EQ(ScreenAt(65, 100), 0u) << "nothing is left where the box was";
}

TEST_F(ControlsLiveTest, AConfiningPanelHoldsThePointerUntilTheWindowLosesTheFocus)
{
    script_->MouseMove(40, 200);
    script_->Press(Button::Left, 40, 200);
    Run(100);
    RECT clip{};
    ASSERT_TRUE(Sdl().GetConfinement(&clip));
    EXPECT_EQ(clip.left, 20);
    EXPECT_EQ(clip.bottom, 215);
    script_->Window(Change::FocusLost);
    Run(100);
    EXPECT_FALSE(Sdl().GetConfinement(&clip)) << "the pointer is free again";
    script_->Release(Button::Left, 40, 200);
    Run(100);
    EXPECT_FALSE(Sdl().GetConfinement(&clip));
}

// The tip stands above the button, its left edge on the button's centre line and its bottom on the
// button's top (y 20): its white shows at (42, 18) while the pointer rests on the button. A press
// takes it away, so that what the button opens above itself is not under it, until the pointer
// comes onto the button again.
TEST_F(ControlsLiveTest, TheButtonsTooltipShowsOnThePointerAndGoesWithAPress)
{
    constexpr std::uint32_t kTipWhite = 0xFFFFFF;
    EXPECT_NE(ScreenAt(42, 18), kTipWhite);
    script_->MouseMove(40, 30);
    Run(300);
    EXPECT_EQ(ScreenAt(42, 18), kTipWhite) << "no tip over the button";
    script_->Press(Button::Left, 40, 30);
    Run(100);
    EXPECT_NE(ScreenAt(42, 18), kTipWhite) << "the tip stayed over what the press opens";
    script_->Release(Button::Left, 40, 30);
    script_->MouseMove(41, 31);
    Run(300);
    EXPECT_NE(ScreenAt(42, 18), kTipWhite) << "the tip came back without the pointer leaving";
    script_->MouseMove(5, 5);
    Run(100);
    script_->MouseMove(40, 30);
    Run(300);
    EXPECT_EQ(ScreenAt(42, 18), kTipWhite) << "the tip did not come back with the pointer";
}

} // namespace
