// A replay named on the command line plays in the real window: the round that the game's replay
// test records live against the table server is kept as a file, the built client opens it on a
// private X server, and pointer clicks (xdotool) on the replay panel play it and seek to its middle
// and its end. Each click must change the screen; the window's title names the game and the replay.
// With MRVT_SCREENSHOT_DIR set the deal, a trick and the result are written there (X window dumps).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/Paths.h"
#include "tests/support/TestNeeds.h"
#include "tests/tools/PollFor.h"
#include "tests/tools/ReplayWindow.h"

namespace {

namespace fs = std::filesystem;
using Point = ReplayWindow::Point;

// Where the panel's parts stand in a 1280 x 800 screen that the window fills: the panel lies across
// the middle of the table, between the top seats' thrown cards and the side seats'.
constexpr Point kPlay{315, 320};
constexpr Point kSliderMiddle{500, 320};
constexpr Point kSliderEnd{575, 320};

class RoundXvfbReplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        MRVT_NEEDS_PROGRAMS("Xvfb", "xdotool", "xwd");
        built = platform::NativePath(platform::ProgramFolder());
        replay = window.Folder() / "round.lqrep";
        const std::string record =
            "MRVT_REPLAY_KEEP=" + ReplayWindow::Quote(replay.string()) + " " +
            ReplayWindow::Quote((built / "game_threads_tests").string()) +
            " --gtest_filter=ReplayRound.TheRecordedRoundPlaysBackToTheLiveTableAndSeeksToItsMiddle"
            " >" +
            ReplayWindow::Quote((window.Folder() / "record.out").string()) + " 2>&1";
        ASSERT_EQ(std::system(record.c_str()), 0) << ReplayWindow::Slurp(window.Folder() / "record.out");
        ASSERT_TRUE(fs::exists(replay));
        std::string error;
        ASSERT_TRUE(window.Start(&error)) << error;
    }
    void TearDown() override { EXPECT_TRUE(window.Stop()) << "a process of the client outlived the end of its group"; }

    // The client as a user opens a replay file, from a clean environment.
    void StartClient()
    {
        std::string error;
        ASSERT_TRUE(window.StartClient(built / "mrvt", replay, &error)) << error;
    }
    void Picture(const std::string& name, const std::string& screen) { ReplayWindow::Keep(name, screen); }
    // One click, then the screen once it differs from before; before when it did not change.
    std::string ClickAndWaitForChange(Point at, const std::string& before)
    {
        window.Click(at);
        std::string now;
        const bool changed = PollFor(
            [&] {
                now = window.Screen();
                return !now.empty() && now != before;
            },
            60);
        EXPECT_TRUE(changed) << window.ClientOutput();
        return now;
    }
    std::string Screen() { return window.Screen(); }
    std::string SteadyScreen() { return window.SteadyScreen(); }

    ReplayWindow window;
    fs::path built;
    fs::path replay;
};

TEST_F(RoundXvfbReplay, AReplayFilePlaysByClicksOnThePanel)
{
    StartClient();
    // The panel stands in the middle of the table before anything plays.
    const std::string opened = SteadyScreen();
    // The window is the game's, and says it shows a replay.
    EXPECT_NE(window.WindowNames().find("\xe6\x8a\x9b\xe6\x98\x9f \xe5\x9b\x9e\xe6\x94\xbe"),
              std::string::npos) // 抛星 回放
        << window.WindowNames();
    ClickAndWaitForChange(kPlay, opened);
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const std::string dealt = Screen();
    Picture("replay-deal.xwd", dealt);
    const std::string trick = ClickAndWaitForChange(kSliderMiddle, dealt);
    Picture("replay-trick.xwd", trick);
    (void)ClickAndWaitForChange(kSliderEnd, trick);
    // The last steps play at their pace and the result stays.
    std::this_thread::sleep_for(std::chrono::seconds(15));
    Picture("replay-result.xwd", SteadyScreen());
}

} // namespace
