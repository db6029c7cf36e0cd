// Chat in the real window: tools/run.sh starts the built client on a private X server, and the
// player types into the side panel's input with the keyboard (xdotool) and sends the line with
// Return, then another with the send button, then a phrase of the quick-chat menu opened by its
// arrow. Each reaches the table server as a chat request, and the server's echo stands as a new
// line at the foot of the chat. With MRVT_SCREENSHOT_DIR set the screen is written there after
// each step. Lines typed a pause apart while the server is stopped (SIGSTOP) all reach the table
// once it goes on (SIGCONT), and each stands in the chat.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <signal.h>

#include "tests/tools/RunScriptXvfb.h"

namespace {

// Where the parts stand in a 1280 x 800 screen that the window fills.
constexpr RunScriptXvfb::Point kInput{1090, 776};
constexpr RunScriptXvfb::Point kQuickChat{1196, 776};
constexpr RunScriptXvfb::Point kSend{1240, 776};
constexpr int kMenuColumn = 1100;
constexpr std::uint32_t kMenuColour = 0x12742E;

constexpr char kChatRequest[] = "recv link=1 chair=0 id=201211";
constexpr char kChatEcho[] = "send id=211200";
// The client lets a line out two seconds after the last.
constexpr auto kChatInterval = std::chrono::milliseconds(2300);
// The rows of one line in the chat.
constexpr int kChatLineHeight = 17;

// The top row of the quick-chat menu in its column, 0 when it is not open.
int MenuTop(const RunScriptXvfb::Screenshot& screen)
{
    int top = 0;
    for (int y = kInput.y - 12; y > RunScriptXvfb::kChatTop; --y) {
        if (RunScriptXvfb::Near(screen.At(kMenuColumn, y), kMenuColour, 12)) {
            top = y;
        }
    }
    return top;
}

class ChatXvfb : public RunScriptXvfb {
protected:
    ChatXvfb() : RunScriptXvfb({1280, 800}, "") {}

    void TearDown() override
    {
        (void)SignalTableServer(SIGCONT);
        RunScriptXvfb::TearDown();
    }

    int ChatRequests() const { return TimesLogged(kChatRequest); }

    // After a send: the server got request number `request`, and a line stands below `before`.
    void ExpectSent(int request, int before, const std::string& how)
    {
        EXPECT_TRUE(WaitFor([&] { return ChatRequests() >= request; }, 20)) << how << " sends no chat request\n"
                                                                            << ServerLog();
        EXPECT_TRUE(WaitFor([&] { return LastChatRow(Screen()) > before; }, 20))
            << how << ": no new line in the chat below row " << before;
    }
};

TEST_F(ChatXvfb, ALineGoesOutByReturnBySendAndFromTheQuickChatMenu)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("accepted link=1"); }, 120)) << RunOutput();
    int before = SettledChat();

    Click(kInput);
    Type("hello by return");
    Key("Return");
    ExpectSent(1, before, "Return");
    Picture("chat-return");

    std::this_thread::sleep_for(kChatInterval);
    before = SettledChat();
    Click(kInput);
    Type("hello by send");
    Click(kSend);
    ExpectSent(2, before, "the send button");
    Picture("chat-send");

    std::this_thread::sleep_for(kChatInterval);
    before = SettledChat();
    Click(kQuickChat);
    int top = 0;
    ASSERT_TRUE(WaitFor([&] { return (top = MenuTop(Screen())) > 0; }, 10)) << "the quick-chat menu does not open";
    Picture("chat-quick-menu");
    // Its first phrase, in the menu's top row of items.
    Click({kMenuColumn, top + 10});
    ExpectSent(3, before, "a quick-chat phrase");
    EXPECT_TRUE(WaitFor([&] { return MenuTop(Screen()) == 0; }, 10)) << "the menu stays open after the choice";
    Picture("chat-quick-phrase");
}

TEST_F(ChatXvfb, LinesTypedWhileTheServerStallsAllReachTheTable)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("entered link=1"); }, 120)) << RunOutput();
    const int before = SettledChat();
    const int echoes = TimesLogged(kChatEcho);

    ASSERT_TRUE(SignalTableServer(SIGSTOP));
    const char* lines[] = {"first in the stall", "second in the stall", "third in the stall"};
    for (const char* line : lines) {
        Click(kInput);
        Type(line);
        Key("Return");
        std::this_thread::sleep_for(kChatInterval);
    }
    Picture("chat-stalled");
    ASSERT_TRUE(SignalTableServer(SIGCONT));
    EXPECT_TRUE(WaitFor([&] { return TimesLogged(kChatEcho) >= echoes + 3; }, 20))
        << "the lines typed during the stall did not all come back from the table\n"
        << ServerLog();
    EXPECT_FALSE(Logged("dropped link=1 chat line")) << ServerLog();
    int rows = 0;
    EXPECT_TRUE(WaitFor([&] { return (rows = LastChatRow(Screen())) > before + 5 * kChatLineHeight / 2; }, 20))
        << "three lines stand below row " << before << ": the last text row is " << rows;
    Picture("chat-after-stall");
}

} // namespace
