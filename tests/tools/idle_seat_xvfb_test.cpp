// A player who sits at the table in the real window for more than a minute without pressing 开始:
// tools/run.sh starts the built client on a private X server in a silver room against the table
// server, and the seat stays as it was: no round starts without the player, the chat toolbar's lock
// still moves silver into the safe box (1000 两 stores what lies above it), and 开始 then starts the
// round. With MRVT_SCREENSHOT_DIR set the screen is written there at each step.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/tools/RunScriptXvfb.h"

namespace {

// Where the parts stand in a 1280 x 1024 screen that the window fills: the lock of the chat
// toolbar and the menu's 1000 两 above it, the OK of the message that tells what was moved, and 开始.
constexpr RunScriptXvfb::Point kLock{1157, 974};
constexpr RunScriptXvfb::Point kThousand{1162, 862};
constexpr RunScriptXvfb::Point kMessageOk{640, 562};
constexpr RunScriptXvfb::Point kStart{623, 844};

class IdleSeatXvfb : public RunScriptXvfb {
protected:
    IdleSeatXvfb() : RunScriptXvfb({1280, 1024}, "") {}
};

TEST_F(IdleSeatXvfb, AMinuteWithoutStartLeavesTheSeatToThePlayerAndItsSilverStillMoves)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("entered link=1 user=1001 chair=0"); }, 120)) << RunOutput();
    Picture("idle-seat-entered");
    std::this_thread::sleep_for(std::chrono::seconds(75));
    Picture("idle-seat-after-a-minute");
    EXPECT_FALSE(Logged("send id=211040")) << "a round started without the player\n" << ServerLog();
    EXPECT_FALSE(Logged("round 1 starts")) << ServerLog();

    Click(kLock);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Click(kThousand);
    EXPECT_TRUE(WaitFor([&] { return Logged("silver chair=0 stored 9000"); }, 30))
        << "the seat's silver does not move after the wait\n"
        << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Click(kMessageOk);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(StartRound(kStart)) << "开始 does not start the round\n" << ServerLog();
    EXPECT_EQ(TimesLogged("recv link=1 chair=0 id=201160"), 1) << ServerLog();
    Picture("idle-seat-started");
}

} // namespace
