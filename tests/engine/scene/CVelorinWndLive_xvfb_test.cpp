// The engine in its host window on a private X server: real SDL events go through the window's
// event pump, its window messages and the input module to the objects, and the picture in the
// window is read back, Chinese text included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventCodes.h"
#include "engine/core/InputModule.h"
#include "engine/core/InputState.h"
#include "engine/core/ModuleIds.h"
#include "engine/scene/CVelorinWnd.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/RectObject.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/WindowDisplay.h"
#include "platform/WindowInput.h"
#include "platform/sdl/SdlHostWindow.h"
#include "tests/support/LiveEngineTest.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/SdlEventScript.h"
#include "tests/support/TestImageFiles.h"

namespace {

using testsupport::SdlEventScript;
using Button = SdlEventScript::Button;
using Change = SdlEventScript::Change;

// The window stays clear of the pointer, which the server keeps at its centre (160, 120).
constexpr int kWidth = 150;
constexpr int kHeight = 110;
constexpr COLORREF kButtonColour = RGB(200, 30, 30);
constexpr std::uint32_t kButtonArgb = 0xFFC81E1Eu;
const char* const kSongTi = "\xCB\xCE\xCC\xE5";  // 宋体
const char* const kPaoXing = "\xC5\xD7\xD0\xC7"; // 抛星
const char* const kYouXi = "\xD3\xCE\xCF\xB7";   // 游戏

// What the objects of the scene got: events by code, and the text and key of the input state that
// rode along (it is only valid while the event is delivered).
struct Seen {
    std::vector<int> codes;
    std::vector<std::string> texts;
    std::vector<std::uint32_t> keys;
};

// The root of the live scene: a red button canvas, two white labels with Chinese text, and a
// receiver that the button's input subscriptions and the listener's reach.
class LiveRoot : public RectObject {
public:
    explicit LiveRoot(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}

    int OnCreate() override
    {
        auto receiver = std::make_unique<ProbeObject>(log_);
        receiver_ = receiver.get();
        AddObject(std::move(receiver));
        receiver_->SetHook([seen = seen_](ProbeObject& self, EventRecord& record) {
            seen->codes.push_back(record.code);
            if (const auto* state = EventParamAs<InputState>(record.param2)) {
                if (record.code == VELORIN_EVENT_CHAR) {
                    seen->texts.emplace_back(state->text);
                } else if (record.code == VELORIN_EVENT_KEY_DOWN) {
                    seen->keys.push_back(state->keyDown);
                }
            }
            return self.BaseObject::OnEvent(&record);
        });

        button_ = Place(CreateCanvas(60, 30, kButtonColour), 40, 30);
        for (int code : {VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_MOUSE_LEAVE, VELORIN_EVENT_LBUTTON_DOWN,
                         VELORIN_EVENT_LBUTTON_UP, VELORIN_EVENT_CLICK, VELORIN_EVENT_RCLICK}) {
            button_->SubscribeTo(code, receiver_->GetId(), code, 0, 0);
        }
        left_ = Label(kPaoXing, 40);
        right_ = Label(kYouXi, 110);

        SetInputListener(receiver_->GetId());
        for (int code : {VELORIN_EVENT_KEY_DOWN, VELORIN_EVENT_CHAR, VELORIN_EVENT_WHEEL_UP}) {
            receiver_->SubscribeSelf(code);
        }
        return 0;
    }
    void Layout() override { ++layouts; }

    CanvasObject* button_ = nullptr;
    CanvasObject* left_ = nullptr;
    CanvasObject* right_ = nullptr;
    int layouts = 0;

private:
    CanvasObject* Place(CanvasObject* canvas, int x, int y)
    {
        canvas->SetPos(x, y);
        canvas->Show();
        canvas->Invalidate();
        return canvas;
    }
    CanvasObject* Label(const char* text, int x)
    {
        CanvasObject* label = Place(CreateCanvas(70, 24, RGB(255, 255, 255)), x, 80);
        label->SetFont(16, 400, kSongTi);
        label->SetTextColour(RGB(0, 0, 0), 1.0);
        label->DrawText(3, 4, text);
        label->Invalidate();
        return label;
    }

    std::shared_ptr<Seen> seen_;
    std::shared_ptr<ProbeLog> log_ = std::make_shared<ProbeLog>();
    ProbeObject* receiver_ = nullptr;
};

class CVelorinWndLiveTest : public testsupport::LiveEngineTest {
protected:
    void SetUp() override
    {
        LiveEngineTest::SetUp();
        if (IsSkipped() || HasFailure()) {
            return;
        }
        auto root = std::make_unique<LiveRoot>(seen_);
        root_ = root.get();
        // 抽星
        ASSERT_TRUE(StartLive("\xB3\xE9\xD0\xC7", kWidth, kHeight, std::move(root)));
        Run(50);
    }

    static std::uint32_t At(const std::vector<std::uint32_t>& screen, int x, int y) { return screen[y * kWidth + x]; }
    // The dark pixels of a rectangle of the screen, row by row, as a mask.
    static std::vector<bool> Ink(const std::vector<std::uint32_t>& screen, RECT r)
    {
        std::vector<bool> ink;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = At(screen, x, y);
                ink.push_back(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128);
            }
        }
        return ink;
    }
    std::size_t Count(int code) const
    {
        std::size_t n = 0;
        for (int c : seen_->codes) {
            n += c == code ? 1 : 0;
        }
        return n;
    }

    std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
    LiveRoot* root_ = nullptr;
};

TEST_F(CVelorinWndLiveTest, PointerAndButtonsReachTheObjectUnderThePointer)
{
    script_->MouseMove(120, 10); // over nothing
    script_->MouseMove(40, 30);  // onto the button
    script_->Press(Button::Left, 40, 30);
    script_->Release(Button::Left, 41, 31);
    script_->Press(Button::Right, 41, 31);
    script_->Release(Button::Right, 41, 31);
    script_->MouseMove(120, 10);
    Run(300);
    const std::vector<int> expected = {VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_LBUTTON_DOWN,
                                       VELORIN_EVENT_LBUTTON_UP,  VELORIN_EVENT_CLICK,
                                       VELORIN_EVENT_RCLICK,      VELORIN_EVENT_MOUSE_LEAVE};
    EXPECT_EQ(seen_->codes, expected);
    EXPECT_EQ(GetFocus(), window_->GetSafeHwnd()) << "a left press takes the keyboard focus";
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_TRUE(Sdl().IsPointerInside());
}

TEST_F(CVelorinWndLiveTest, KeysAndChineseTextReachTheListener)
{
    script_->Tap("Return");
    script_->Text("\xE4\xB8\xAD\xE6\x96\x87"
                  "a"); // 中文a, as the input method commits it
    script_->Wheel(1, 20, 20);
    Run(300);
    EXPECT_EQ(seen_->keys, (std::vector<std::uint32_t>{VK_RETURN}));
    // 中 文
    EXPECT_EQ(seen_->texts, (std::vector<std::string>{"\xD6\xD0", "\xCE\xC4", "a"}));
    EXPECT_EQ(Count(VELORIN_EVENT_WHEEL_UP), 1u);
}

TEST_F(CVelorinWndLiveTest, TheWindowShowsTheSceneWithItsChineseText)
{
    const std::vector<std::uint32_t> screen = Screen();
    ASSERT_EQ(screen.size(), static_cast<std::size_t>(kWidth * kHeight));
    if (const char* folder = std::getenv("MRVT_SCREENSHOT_DIR")) {
        const testimages::Bytes png = testimages::EncodePngRgba({kWidth, kHeight, screen});
        std::ofstream(std::filesystem::path(folder) / "host_window.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    EXPECT_EQ(At(screen, 40, 30), kButtonArgb);
    EXPECT_EQ(At(screen, 11, 16), kButtonArgb);
    EXPECT_EQ(At(screen, 5, 5), 0xFF000000u) << "the window's own background: nothing drawn there";
    // Each label holds two characters of 16 pixels from (3, 4) of its canvas: ink there and
    // nowhere else, and different ink for different characters (not one box for every glyph).
    const RECT leftText{5 + 3, 68 + 4, 5 + 3 + 32, 68 + 4 + 16};
    const RECT rightText{75 + 3, 68 + 4, 75 + 3 + 32, 68 + 4 + 16};
    const std::vector<bool> left = Ink(screen, leftText);
    const std::vector<bool> right = Ink(screen, rightText);
    const auto inked = [](const std::vector<bool>& mask) { return std::count(mask.begin(), mask.end(), true); };
    EXPECT_GT(inked(left), 40);
    EXPECT_GT(inked(right), 40);
    EXPECT_NE(left, right);
    EXPECT_EQ(inked(Ink(screen, RECT{5, 68, 75, 72})), 0) << "no ink above the text";
    EXPECT_EQ(inked(Ink(screen, RECT{5 + 3 + 33, 68, 75, 92})), 0) << "no ink after the two characters";
}

TEST_F(CVelorinWndLiveTest, AMinimisedWindowPaintsNothingUntilItIsRestored)
{
    script_->Window(Change::Minimised);
    Run(50);
    EXPECT_TRUE(IsIconic(window_->GetSafeHwnd()));
    root_->button_->SetBackground(RGB(20, 200, 20));
    root_->button_->Clear();
    root_->button_->Invalidate();
    Run(100);
    EXPECT_EQ(At(Screen(), 40, 30), kButtonArgb) << "painted while minimised";
    const int layouts = root_->layouts;
    script_->Window(Change::Restored);
    Run(100);
    EXPECT_FALSE(IsIconic(window_->GetSafeHwnd()));
    EXPECT_EQ(root_->layouts, layouts) << "a restore to the same size does not lay the view out again";
    EXPECT_EQ(At(Screen(), 40, 30), 0xFF14C814u);
    EXPECT_EQ(window_->GetClientWidth(), kWidth);
}

TEST_F(CVelorinWndLiveTest, ClosingTheWindowEndsTheEngine)
{
    const HWND hwnd = window_->GetSafeHwnd();
    script_->Window(Change::Close);
    Run(20);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(window_->GetCore().ModuleCount(), 0u);
    EXPECT_EQ(window_->GetRootObject(), nullptr);
    EXPECT_EQ(platform::NextTimerDue(), -1);
}

} // namespace
