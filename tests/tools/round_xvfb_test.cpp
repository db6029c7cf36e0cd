// A whole round in the real window: tools/run.sh starts the built client on a private X server
// against the table server's four robots, and the player's part is real pointer clicks (xdotool):
// start, then a card, the hint and the throw button on every turn. The round must reach its result. With
// MRVT_SCREENSHOT_DIR set the screen is written there (X window dumps) after the deal, mid-round
// and at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/tools/RunScriptXvfb.h"

namespace {

// Where the buttons stand in a 1280 x 800 screen that the window fills.
constexpr RunScriptXvfb::Point kStart{622, 620};
constexpr RunScriptXvfb::Point kHint{495, 577};
constexpr RunScriptXvfb::Point kThrow{575, 577};
// The middle of the own row, which holds a card while the hand has any (the row is centred).
constexpr RunScriptXvfb::Point kMiddleCard{496, 700};

class RoundXvfb : public RunScriptXvfb {
protected:
    RoundXvfb() : RunScriptXvfb({1280, 800}, "") {}
};

TEST_F(RoundXvfb, APlayerPlaysAWholeRoundByClicks)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("accepted link=1"); }, 120)) << RunOutput();
    // Start is pressed until the round begins (the window may still be drawing its first picture).
    ASSERT_TRUE(WaitFor(
        [&] {
            Click(kStart);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            return Logged("send id=211040");
        },
        120))
        << ServerLog();
    ASSERT_TRUE(WaitFor([&] { return Logged("recv link=1 chair=0 id=19840344"); }, 120))
        << "the client asks for the hand list when play starts\n"
        << ServerLog();
    Picture("dealt-hand");
    // A card raised and thrown leads; on a following turn the hint raises what beats the standing
    // throw instead (or passes when nothing does) and the throw button throws it.
    int clicks = 0;
    const bool ended = WaitFor(
        [&] {
            Click(kMiddleCard);
            Click(kHint);
            Click(kThrow);
            if (++clicks == 10) {
                Picture("trick");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            return Logged("send id=211080");
        },
        600);
    ASSERT_TRUE(ended) << ServerLog();
    EXPECT_TRUE(Logged("recv link=1 chair=0 id=221080")) << "the client threw\n" << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Picture("round-end");
}

} // namespace
