// A match room in the real window: tools/run.sh --match starts the built client in match mode on a
// private X server against the table server's match of robots; a click signs up, the countdown
// runs to the start, the client plays its round on auto-play (a click on 托管) and the match ends
// for it with the result dialog. The table server gets a start 5 seconds after the sign-up and one
// round, so the end is sure. With MRVT_SCREENSHOT_DIR set the screen is written there at the
// sign-up, during the countdown, in the round and with the result dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/tools/RunScriptXvfb.h"

namespace {

// Where the buttons stand in a 1280 x 1024 screen that the window fills.
constexpr RunScriptXvfb::Point kSignUp{495, 589};
constexpr RunScriptXvfb::Point kAutoPlay{914, 1002};

class MatchXvfb : public RunScriptXvfb {
protected:
    MatchXvfb() : RunScriptXvfb({1280, 1024}, "--robot-delay 300 --match-start 5 --match-rounds 1 --seed 3") {}
};

TEST_F(MatchXvfb, SignUpCountdownRoundAndTheResultDialog)
{
    StartGame("--match");
    ASSERT_TRUE(WaitFor([&] { return Logged("into the match (code 210521)"); }, 120)) << RunOutput() << ServerLog();
    // The button is pressed until the sign-up is taken (the window may still be drawing).
    ASSERT_TRUE(WaitFor(
        [&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            Picture("match-sign-up");
            Click(kSignUp);
            return Logged("match: user 1001 signed up");
        },
        60))
        << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Picture("match-countdown");
    ASSERT_TRUE(WaitFor([&] { return Logged("match: round 1 of 1"); }, 60)) << ServerLog();
    ASSERT_TRUE(WaitFor([&] { return Logged("send id=211040"); }, 60)) << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Picture("match-round");
    // Auto-play plays the player's turns; the click is repeated until the round is over.
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!Logged("recv link=1 chair=0 id=229510")) {
                Click(kAutoPlay);
            }
            std::this_thread::sleep_for(std::chrono::seconds(2));
            return Logged("match: ends for user 1001");
        },
        240))
        << ServerLog();
    EXPECT_TRUE(Logged("send id=211191")) << "the result record went out\n" << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Picture("match-result");
}

} // namespace
