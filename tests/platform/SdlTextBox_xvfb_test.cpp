#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "platform/WindowDisplay.h"
#include "platform/WindowInput.h"
#include "platform/sdl/SdlHostWindow.h"
#include "platform/sdl/SdlTextBox.h"
#include "tests/support/SdlEventScript.h"
#include "tests/support/XvfbWindowTest.h"

namespace {

using platform::SdlTextBox;

constexpr const char* kOk = "\xC8\xB7\xB6\xA8";     // 确定
constexpr const char* kCancel = "\xC8\xA1\xCF\xFB"; // 取消

constexpr UINT kProbe = WM_APP + 7;
constexpr UINT kTickTimer = 3;
constexpr int kTicksBeforeAnswer = 5;

// The program's own window while the box is up: its timer ticks, its posted message arrives, and
// from the fifth tick on it answers the box with the box's own keys.
class LoopWindow : public platform::Window {
public:
    ~LoopWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbe) {
            probed = true;
        } else if (message == WM_LBUTTONDOWN) {
            ++clicks;
        } else if (message == WM_TIMER && wParam == kTickTimer) {
            ++ticks;
            if (ticks >= kTicksBeforeAnswer && !answered) {
                answered = PressReturnOnTheBox();
            }
        }
        return platform::Window::WindowProc(message, wParam, lParam);
    }

    bool probed = false;
    int clicks = 0;
    int ticks = 0;
    bool answered = false;
    std::string caption;

private:
    // The box is the SDL window with the caption: its Return key, as the user presses it.
    bool PressReturnOnTheBox() const
    {
        for (std::uint32_t id = 1; id < 1000; ++id) {
            SDL_Window* window = SDL_GetWindowFromID(id);
            if (window != nullptr && caption == SDL_GetWindowTitle(window)) {
                testsupport::SdlEventScript box(id);
                return box.Tap("Return");
            }
        }
        return false;
    }
};

// A box that waits on its own, as it did, never sees the timer: after a while the test answers it
// from outside so that the failure shows instead of a hang. The box is the next window SDL makes.
class Rescue {
public:
    explicit Rescue(std::uint32_t boxId)
        : thread_([this, boxId] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(15), [this] { return stop_; })) {
                  SDL_Event e{};
                  e.type = SDL_KEYDOWN;
                  e.key.windowID = boxId;
                  e.key.keysym.sym = SDLK_ESCAPE;
                  SDL_PushEvent(&e);
              }
          })
    {
    }
    ~Rescue()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool stop_ = false;
    std::thread thread_;
};

// The id SDL gives the next window it makes.
std::uint32_t NextWindowId()
{
    SDL_Window* probe = SDL_CreateWindow("probe", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
    const std::uint32_t id = probe != nullptr ? SDL_GetWindowID(probe) + 1 : 0;
    SDL_DestroyWindow(probe);
    return id;
}

class SdlTextBoxLive : public testsupport::XvfbWindowTest {
protected:
    void SetUp() override
    {
        XvfbWindowTest::SetUp();
        if (IsSkipped() || HasFailure()) {
            return;
        }
        platform::ResetWindowInput();
        platform::SelectDisplayBackend(platform::DisplayBackend::Sdl);
        ASSERT_TRUE(window_.Create());
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        platform::SelectDisplayBackend(platform::DisplayBackend::Null);
        platform::ResetWindowInput();
    }

    LoopWindow window_;
};

// While a box waits, the program goes on: its timers tick, its posted messages arrive, with the
// program's window open and at the start before any; the box's answer comes as the user gives it,
// and the pointer on the program's window is held from it meanwhile.
TEST_F(SdlTextBoxLive, TheProgramsLoopIsServedWhileABoxWaits)
{
    for (const bool withWindow : {true, false}) {
        SCOPED_TRACE(withWindow ? "over the program's window" : "before any window");
        std::unique_ptr<platform::HostWindow> host;
        if (withWindow) {
            std::string error;
            host = platform::HostWindow::Open(window_.GetSafeHwnd(), {"main", 100, 80, false}, &error);
            ASSERT_NE(host, nullptr) << error;
            platform::PumpUntilIdle();
            // A click on the program's window while the box is up: held, never a message.
            testsupport::SdlEventScript main(static_cast<platform::SdlHostWindow&>(*host).WindowId());
            main.Press(testsupport::SdlEventScript::Button::Left, 10, 10);
        }
        window_.caption = withWindow ? "box over the window" : "box at the start";
        window_.ticks = 0;
        window_.probed = false;
        window_.clicks = 0;
        window_.answered = false;
        SetTimer(window_.GetSafeHwnd(), kTickTimer, 20);
        PostMessage(window_.GetSafeHwnd(), kProbe, 0, 0);
        int answer = -2;
        {
            const Rescue rescue(NextWindowId());
            answer = SdlTextBox::Run({"\xC4\xDA\xC8\xDD", window_.caption, {kOk, kCancel}, 0, 1}); // 内容
        }
        KillTimer(window_.GetSafeHwnd(), kTickTimer);
        EXPECT_EQ(answer, 0) << "the box was not answered with its Return key";
        EXPECT_GE(window_.ticks, kTicksBeforeAnswer) << "the timers stood still while the box waited";
        EXPECT_TRUE(window_.probed) << "a posted message waited for the box to end";
        platform::PumpUntilIdle();
        EXPECT_EQ(window_.clicks, 0) << "a click on the program's window got past the box";
        host.reset();
        platform::PumpUntilIdle();
    }
}

// The program ends while a box is up: the box goes as its escape button, and the loop that waits
// for the quit still gets it.
TEST_F(SdlTextBoxLive, AQuitWhileABoxWaitsEndsTheBoxAndReachesTheLoop)
{
    PostQuitMessage(7);
    const Rescue rescue(NextWindowId());
    EXPECT_EQ(SdlTextBox::Run({"\xC4\xDA\xC8\xDD", "box at the end", {kOk, kCancel}, 0, 1}), 1); // 内容
    MSG msg{};
    EXPECT_FALSE(GetMessage(&msg));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
}

} // namespace
