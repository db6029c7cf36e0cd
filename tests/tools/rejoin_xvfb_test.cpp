// A client that comes back into a running round, in the real window: tools/run.sh starts the built
// client on a private X server against the table server's robots, the player starts a round, the
// client is killed and started again at once, and it enters the running round again. Its table
// shows every player as a fresh entry does: each other seat's board names its robot and the user
// list holds all five players. With MRVT_SCREENSHOT_DIR set the screen is written there before the
// kill and after the return.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <regex>
#include <string>
#include <thread>

#include <sys/types.h>

#include "tests/tools/RunScriptXvfb.h"

namespace {

// Where the parts stand in a 1280 x 1024 screen that the window fills: the start button, the name
// fields of the two boards at the top, and the name column of the user list's five rows.
constexpr RunScriptXvfb::Point kStart{623, 844};
constexpr RunScriptXvfb::Point kTopBoardNames[] = {{332, 46}, {660, 46}};
constexpr int kUserNameLeft = 1028;
constexpr int kUserNameRight = 1090;
constexpr int kUserRows[] = {267, 299, 331, 363, 395};

// The pixels of text (bright on the board's dark ground) in a box round the point.
int BrightNear(const RunScriptXvfb::Screenshot& screen, RunScriptXvfb::Point at)
{
    int bright = 0;
    for (int y = at.y - 8; y <= at.y + 8; ++y) {
        for (int x = at.x - 40; x <= at.x + 40; ++x) {
            const std::uint32_t rgb = screen.At(x, y);
            bright += (rgb >> 16 & 0xFF) >= 0xC0 && (rgb >> 8 & 0xFF) >= 0xA0 ? 1 : 0;
        }
    }
    return bright;
}

// The pixels of text (dark on the list's light rows) in a row's name column.
int DarkInRow(const RunScriptXvfb::Screenshot& screen, int y)
{
    int dark = 0;
    for (int row = y - 6; row <= y + 6; ++row) {
        for (int x = kUserNameLeft; x <= kUserNameRight; ++x) {
            const std::uint32_t rgb = screen.At(x, row);
            dark += (rgb >> 16 & 0xFF) < 0x60 && (rgb >> 8 & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60 ? 1 : 0;
        }
    }
    return dark;
}

class RejoinXvfb : public RunScriptXvfb {
protected:
    RejoinXvfb() : RunScriptXvfb({1280, 1024}, "--robot-delay 1000") { lobbyRuns = 2; }

    pid_t ClientPid() const
    {
        std::smatch pid;
        const std::string output = RunOutput();
        return std::regex_search(output, pid, std::regex("client-started pid=([0-9]+)")) ? std::stoi(pid[1]) : -1;
    }
};

TEST_F(RejoinXvfb, AClientBackInARunningRoundShowsEveryPlayer)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("entered link=1 user=1001 chair=0"); }, 120)) << RunOutput();
    ASSERT_TRUE(StartRound(kStart)) << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Picture("rejoin-before");
    const pid_t client = ClientPid();
    ASSERT_GT(client, 0) << RunOutput();
    ASSERT_EQ(kill(client, SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return Logged("entered link=2 user=1001 chair=0 during a round"); }, 120))
        << "the client started again comes back into the round\n"
        << ServerLog() << RunOutput();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    Picture("rejoin-after");
    const Screenshot screen = Screen();
    for (const Point& at : kTopBoardNames) {
        EXPECT_GE(BrightNear(screen, at), 20) << "no name on the board at (" << at.x << ", " << at.y << ")";
    }
    for (const int y : kUserRows) {
        EXPECT_GE(DarkInRow(screen, y), 15) << "no player in the user list's row at y " << y;
    }
}

} // namespace
