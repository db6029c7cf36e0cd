// A client whose X server goes away: it saves what it keeps and ends with status 1 and a line that
// says why, instead of Xlib's exit(), whose destructors re-entered the dead connection (the client
// crashed, or spun at full processor time with no one to end it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/HostWindow.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "platform/WindowDisplay.h"
#include "tests/support/TestNeeds.h"
#include "tests/support/XvfbServer.h"

namespace {

constexpr UINT kGiveUpTimer = 1;
constexpr UINT kGiveUpMs = 120000;

class PlainWindow : public platform::Window {
public:
    ~PlainWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM /*lParam*/) override
    {
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(GetSafeHwnd(), &ps);
            painted = true;
        } else if (message == WM_TIMER && wParam == kGiveUpTimer) {
            gaveUp = true;
        }
        return 0;
    }
    bool painted = false;
    bool gaveUp = false;
};

// Runs in the death test's own process: a window on a private server, then the server ends.
void OpenAWindowAndLoseTheServer()
{
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    testsupport::XvfbServer server;
    std::string error;
    if (!server.Start(320, 240, &error)) {
        std::fprintf(stderr, "no X server: %s\n", error.c_str());
        std::exit(2);
    }
    platform::SelectDisplayBackend(platform::DisplayBackend::Sdl);
    platform::SetDisplayLostHook([] { std::fputs("settings saved\n", stderr); });
    PlainWindow window;
    if (!window.Create()) {
        std::exit(3);
    }
    auto host = platform::HostWindow::Open(window.GetSafeHwnd(), {"x", 100, 80, false}, &error);
    if (host == nullptr) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        std::exit(4);
    }
    SetTimer(window.GetSafeHwnd(), kGiveUpTimer, kGiveUpMs);
    MSG msg;
    while (!window.painted && !window.gaveUp && GetMessage(&msg)) {
        DispatchMessage(msg);
    }
    server.Stop();
    while (!window.gaveUp && GetMessage(&msg)) {
        DispatchMessage(msg);
    }
    std::exit(5); // the loss went unnoticed
}

TEST(SdlDisplayLoss, TheClientSavesWhatItKeepsAndEndsWithStatusOne)
{
    {
        testsupport::XvfbServer probe;
        std::string error;
        if (!probe.Start(64, 64, &error)) {
            MRVT_LACKING("an X server (Xvfb): " + error);
        }
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OpenAWindowAndLoseTheServer(), ::testing::ExitedWithCode(1),
                "settings saved.*the connection to the X display was lost");
}

} // namespace
