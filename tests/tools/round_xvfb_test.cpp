// A whole round in the real window: tools/run.sh starts the built client on a private X server
// against the table server's four robots, and the player's part is real pointer clicks (xdotool):
// start, then a card, the hint and the throw button on every turn. The round must reach its result,
// and after the deal each other seat shows how many cards it holds below its hand. With
// MRVT_SCREENSHOT_DIR set the screen is written there (X window dumps) after the deal, mid-round
// and at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "tests/tools/RunScriptXvfb.h"

namespace {

// Where the buttons stand in a 1280 x 800 screen that the window fills.
constexpr RunScriptXvfb::Point kStart{622, 620};
constexpr RunScriptXvfb::Point kHint{495, 577};
constexpr RunScriptXvfb::Point kThrow{575, 577};
// The middle of the own row, which holds a card while the hand has any (the row is centred).
constexpr RunScriptXvfb::Point kMiddleCard{496, 700};
// Just below each other seat's hand, where its cards-left counter ("20张") stands: the left seat,
// the top left, the top right and the right seat.
constexpr RunScriptXvfb::Point kCounters[] = {{73, 447}, {331, 139}, {659, 139}, {918, 447}};

// The counters' white glyphs in a box round the point (the table there is green).
int WhitePixelsNear(const RunScriptXvfb::Screenshot& screen, RunScriptXvfb::Point at)
{
    int white = 0;
    for (int y = at.y - 6; y <= at.y + 6; ++y) {
        for (int x = at.x - 30; x <= at.x + 30; ++x) {
            const std::uint32_t rgb = screen.At(x, y);
            white += (rgb >> 16 & 0xFF) >= 0xF0 && (rgb >> 8 & 0xFF) >= 0xF0 && (rgb & 0xFF) >= 0xF0 ? 1 : 0;
        }
    }
    return white;
}

class RoundXvfb : public RunScriptXvfb {
protected:
    RoundXvfb() : RunScriptXvfb({1280, 800}, "") {}
};

TEST_F(RoundXvfb, APlayerPlaysAWholeRoundByClicks)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("accepted link=1"); }, 120)) << RunOutput();
    ASSERT_TRUE(StartRound(kStart)) << ServerLog();
    ASSERT_TRUE(WaitFor([&] { return Logged("recv link=1 chair=0 id=19840344"); }, 120))
        << "the client asks for the hand list when play starts\n"
        << ServerLog();
    Picture("dealt-hand");
    const Screenshot dealt = Screen();
    for (const Point& at : kCounters) {
        EXPECT_GE(WhitePixelsNear(dealt, at), 20)
            << "no cards-left counter below the hand near (" << at.x << ", " << at.y << ")";
    }
    // A card raised and thrown leads; on a following turn the hint raises what beats the standing
    // throw instead (or passes when nothing does) and the throw button throws it.
    const bool ended = PlayRoundByClicks(kMiddleCard, kHint, kThrow, [&](int clicks) {
        if (clicks == 10) {
            Picture("trick");
        }
    });
    ASSERT_TRUE(ended) << ServerLog();
    EXPECT_TRUE(Logged("recv link=1 chair=0 id=221080")) << "the client threw\n" << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Picture("round-end");
}

} // namespace
