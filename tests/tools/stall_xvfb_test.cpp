// A table server that stops answering during the player's turn, in the real window: tools/run.sh
// starts the built client on a private X server, the player passes while the server is stopped
// (SIGSTOP), and the pass's request goes unanswered: the wait dialog says that the client waits,
// and at the request's time-out the client asks whether to leave or to wait on; the player types
// into the chat meanwhile, chooses to wait, and the server goes on (SIGCONT). What was typed during
// the stall is still in the chat input and goes out with Return, the chat takes more typing
// afterwards, and the force-quit box's reason field takes typing when the player closes the window
// mid-round. Then the server ends: the player stays at the table past the box that says so, and
// the table says that its link is gone. All of it with xdotool's pointer and keyboard. With
// MRVT_SCREENSHOT_DIR set the screen is written there at each step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <signal.h>

#include "tests/tools/RunScriptXvfb.h"

namespace {

// Where the parts stand in a 1280 x 1024 screen that the window fills.
constexpr RunScriptXvfb::Point kStart{623, 844};
constexpr RunScriptXvfb::Point kPass{415, 801};
constexpr RunScriptXvfb::Point kHint{496, 801};
constexpr RunScriptXvfb::Point kInput{1102, 1000};
constexpr RunScriptXvfb::Point kClose{1262, 12};
// The force-quit box's reason field, just below the table's middle, and the middle itself.
constexpr RunScriptXvfb::Point kReasonField{495, 539};
constexpr RunScriptXvfb::Point kTableMiddle{495, 520};
// The plate of the lost link's mark.
constexpr std::uint32_t kMarkFill = 0x28201C;
// The table's part of the screen.
constexpr int kTableRight = 986;
// The green of a box's OK button, and where its cancel button stands beside it.
constexpr std::uint32_t kOkGreen = 0x45A66B;
constexpr int kCancelRightOfOk = 92;

constexpr char kChatRequest[] = "recv link=1 chair=0 id=201211";
// The wait dialog's window.
constexpr int kWaitDialogWidth = 311;
constexpr int kWaitDialogHeight = 68;

// The hint button shows its blue while the player's turn lasts.
bool OwnTurn(const RunScriptXvfb::Screenshot& screen)
{
    const std::uint32_t rgb = screen.At(kHint.x, kHint.y);
    return (rgb & 0xFF) > 150 && (rgb >> 16 & 0xFF) < 120;
}

// The middle of the OK button of a box over the table (no other part of a running table has its
// green); {0, 0} when there is none.
RunScriptXvfb::Point OkButton(const RunScriptXvfb::Screenshot& screen)
{
    long sumX = 0;
    long sumY = 0;
    long n = 0;
    for (int y = 30; y < screen.height - 30; ++y) {
        for (int x = 0; x < kTableRight; ++x) {
            if (RunScriptXvfb::Near(screen.At(x, y), kOkGreen, 8)) {
                sumX += x;
                sumY += y;
                ++n;
            }
        }
    }
    if (n < 300) {
        return {0, 0};
    }
    return {static_cast<int>(sumX / n), static_cast<int>(sumY / n)};
}

// Pixels round the point that are dark in after and were light in before: typed text.
int NewInk(const RunScriptXvfb::Screenshot& before, const RunScriptXvfb::Screenshot& after, RunScriptXvfb::Point at)
{
    const auto light = [](std::uint32_t rgb) { return (rgb >> 8 & 0xFF) > 200; };
    const auto dark = [](std::uint32_t rgb) { return (rgb >> 8 & 0xFF) < 120; };
    int ink = 0;
    for (int y = at.y - 14; y <= at.y + 14; ++y) {
        for (int x = at.x - 110; x <= at.x + 110; ++x) {
            ink += light(before.At(x, y)) && dark(after.At(x, y)) ? 1 : 0;
        }
    }
    return ink;
}

// The lost link's mark on the table's middle: its dark plate.
int MarkPixels(const RunScriptXvfb::Screenshot& screen)
{
    int n = 0;
    for (int y = kTableMiddle.y - 30; y <= kTableMiddle.y + 30; ++y) {
        for (int x = kTableMiddle.x - 150; x <= kTableMiddle.x + 150; ++x) {
            n += RunScriptXvfb::Near(screen.At(x, y), kMarkFill, 6) ? 1 : 0;
        }
    }
    return n;
}

class StallXvfb : public RunScriptXvfb {
protected:
    StallXvfb() : RunScriptXvfb({1280, 1024}, "") {}
    void TearDown() override
    {
        (void)SignalTableServer(SIGCONT);
        RunScriptXvfb::TearDown();
    }

    int ChatRequests() const { return TimesLogged(kChatRequest); }
};

TEST_F(StallXvfb, ASilentServerAsksTheKeyboardStaysWithTheTableAndALostLinkIsShown)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("accepted link=1"); }, 120)) << RunOutput();
    ASSERT_TRUE(StartRound(kStart)) << ServerLog();
    ASSERT_TRUE(WaitFor([&] { return OwnTurn(Screen()); }, 120)) << "the player's turn never came";

    // The server stops during the turn: the pass's request waits in vain, which the wait dialog
    // says before long (the window stands still meanwhile), and then the client asks.
    ASSERT_TRUE(SignalTableServer(SIGSTOP));
    Click(kPass);
    const auto waitDialogShown = [&] {
        for (const Frame& window : ClientWindows()) {
            if (window.width == kWaitDialogWidth && window.height == kWaitDialogHeight) {
                return true;
            }
        }
        return false;
    };
    bool asked = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (waitDialogShown()) {
                return true;
            }
            asked = OkButton(Screen()).x != 0;
            return asked;
        },
        30))
        << "neither the wait dialog nor a question";
    EXPECT_FALSE(asked) << "nothing said that the client waited for the server until it asked";
    Picture("stall-waiting-for-answer");
    // Where the question's OK button stands once the box stands still.
    RunScriptXvfb::Point ok{0, 0};
    ASSERT_TRUE(WaitFor(
        [&] {
            const RunScriptXvfb::Point seen = OkButton(Screen());
            const bool still = seen.x != 0 && seen.x == ok.x && seen.y == ok.y;
            ok = seen;
            return still;
        },
        30))
        << "no question about the silent server";
    Picture("stall-question");

    // Typed into the chat while the server is silent, then the player waits on.
    Click(kInput);
    Type("ab");
    Click({ok.x + kCancelRightOfOk, ok.y});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Picture("stall-waiting");
    EXPECT_EQ(OkButton(Screen()).x, 0) << "the question went with the answer";
    const int chatsBefore = ChatRequests();

    ASSERT_TRUE(SignalTableServer(SIGCONT));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Picture("stall-over");
    Click(kInput);
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return ChatRequests() > chatsBefore; }, 10))
        << "the line typed during the stall was lost\n"
        << ServerLog();
    // The chat lets a line out two seconds after the last.
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    Type("cd");
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return ChatRequests() > chatsBefore + 1; }, 10))
        << "the chat takes no typing after the stall\n"
        << ServerLog();

    // Closing the window mid-round asks for the reason of a forced quit, in a field that takes typing.
    Click(kClose);
    RunScriptXvfb::Point quitOk{0, 0};
    ASSERT_TRUE(WaitFor(
        [&] {
            quitOk = OkButton(Screen());
            return quitOk.x != 0;
        },
        20))
        << "no force-quit box";
    Click(kReasonField);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Screenshot before = Screen();
    Type("xyxy");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Screenshot after = Screen();
    Picture("stall-force-quit");
    EXPECT_GE(NewInk(before, after, kReasonField), 30) << "the reason field took no typing";

    // The server gone: after the box that says so the player stays with 取消, and the table says
    // that its link is gone.
    Click({quitOk.x + kCancelRightOfOk, quitOk.y});
    ASSERT_TRUE(SignalTableServer(SIGKILL));
    RunScriptXvfb::Point lost{0, 0};
    ASSERT_TRUE(WaitFor(
        [&] {
            const RunScriptXvfb::Point seen = OkButton(Screen());
            const bool still = seen.x != 0 && seen.x == lost.x && seen.y == lost.y;
            lost = seen;
            return still;
        },
        30))
        << "no box for the lost link";
    Picture("link-lost-box");
    Click({lost.x + kCancelRightOfOk, lost.y});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Picture("link-lost-table");
    const Screenshot table = Screen();
    EXPECT_EQ(OkButton(table).x, 0) << "the box went with its cancel";
    EXPECT_GE(MarkPixels(table), 3000) << "the dead table does not say that its link is gone";
}

} // namespace
