// The engine sleeps while nothing is due; a player must see the same table as with the engine
// ticking every 5 ms. The same dealt round (the table server's seed) is played to the first moment
// the table stands still, once with MRVT_ENGINE_ALWAYS_TICK=1 and once without, in the real window:
// the two screens must be the same but for the turn clock's digits, and the deal must take about
// as long. With MRVT_SCREENSHOT_DIR set both screens are left there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/tools/RunScriptXvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

// Where the start button stands in a 1280 x 800 screen that the window fills.
constexpr RunScriptXvfb::Point kStart{622, 620};
// A turn clock's digits change a few hundred pixels a second; a card or a board drawn wrong is
// thousands.
constexpr int kClockPixels = 2500;

int Differing(const RunScriptXvfb::Screenshot& a, const RunScriptXvfb::Screenshot& b)
{
    if (a.width != b.width || a.height != b.height) {
        return a.width * a.height + b.width * b.height;
    }
    int differing = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        differing += a.rgb[i] != b.rgb[i] ? 1 : 0;
    }
    return differing;
}

class EngineSleepXvfb : public RunScriptXvfb {
protected:
    // The robots move at once, so that the table comes to rest on the player's first decision.
    EngineSleepXvfb() : RunScriptXvfb({1280, 800}, "--seed 11 --robot-delay 0") {}

    struct Rest {
        Screenshot screen;
        double dealSeconds = 0; // from the round's start to the client's hand list request
    };

    // Starts the game, starts a round and waits for the table to stand still (two screens a second
    // apart alike but for a clock); the screen then and how long the deal took.
    Rest PlayToRest(const std::string& environment)
    {
        Rest rest;
        StartGame("", environment);
        EXPECT_TRUE(WaitFor([&] { return Logged("accepted link=1"); }, 120)) << RunOutput();
        // The room notice comes from the web server whenever its transfer ends; a round started
        // before it arrived would put its line among the round's in the chat, in another place in
        // each run.
        EXPECT_TRUE(WaitFor([&] { return WebLog().find("GET /notify/game/7.txt") != std::string::npos; }, 120))
            << WebLog();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_TRUE(StartRound(kStart)) << ServerLog();
        const Clock::time_point started = Clock::now();
        EXPECT_TRUE(WaitFor([&] { return Logged("recv link=1 chair=0 id=19840344"); }, 120)) << ServerLog();
        rest.dealSeconds = std::chrono::duration<double>(Clock::now() - started).count();
        // The pointer away from every button, so that no hover differs.
        MoveTo({5, 5});
        Screenshot before = Screen();
        for (int look = 0; look < 60; ++look) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            Screenshot now = Screen();
            if (Differing(before, now) <= kClockPixels) {
                rest.screen = std::move(now);
                Picture(environment.empty() ? "table-at-rest-sleeping" : "table-at-rest-ticking");
                break;
            }
            before = std::move(now);
        }
        EXPECT_FALSE(rest.screen.rgb.empty()) << "the table never stood still";
        StopGame();
        return rest;
    }
};

TEST_F(EngineSleepXvfb, TheTableLooksAndMovesAsWithTheTickAlwaysOn)
{
    const Rest ticking = PlayToRest("MRVT_ENGINE_ALWAYS_TICK=1");
    const Rest sleeping = PlayToRest("");
    ASSERT_FALSE(ticking.screen.rgb.empty());
    ASSERT_FALSE(sleeping.screen.rgb.empty());
    EXPECT_LE(Differing(ticking.screen, sleeping.screen), kClockPixels)
        << "the table at rest differs from the one the always ticking engine showed";
    EXPECT_LT(std::abs(ticking.dealSeconds - sleeping.dealSeconds), 3.0)
        << "the deal took " << sleeping.dealSeconds << " s, against " << ticking.dealSeconds << " s";
}

} // namespace
