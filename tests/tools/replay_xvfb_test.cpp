// A replay named on the command line plays in the real window: the round that the game's replay
// test records live against the table server is kept as a file, the built client opens it on a
// private X server, and pointer clicks (xdotool) on the replay panel play it and seek to its middle
// and its end. Each click must change the screen. With MRVT_SCREENSHOT_DIR set the deal, a trick and
// the result are written there (X window dumps).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/Paths.h"
#include "tests/support/ProcessGroup.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestNeeds.h"
#include "tests/support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quote(const std::string& text)
{
    if (text.find('\'') != std::string::npos) {
        throw std::invalid_argument("quote in a test path");
    }
    return "'" + text + "'";
}

// Where the panel's parts stand in a 1280 x 800 screen that the window fills: the panel lies in the
// middle of the table.
struct Point {
    int x;
    int y;
};
constexpr Point kPlay{315, 409};
constexpr Point kSliderMiddle{500, 409};
constexpr Point kSliderEnd{575, 409};

class RoundXvfbReplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        MRVT_NEEDS_PROGRAMS("Xvfb", "xdotool", "xwd");
        built = platform::NativePath(platform::ProgramFolder());
        replay = top.Path() / "round.lqrep";
        const std::string record =
            "MRVT_REPLAY_KEEP=" + Quote(replay.string()) + " " + Quote((built / "game_threads_tests").string()) +
            " --gtest_filter=ReplayRound.TheRecordedRoundPlaysBackToTheLiveTableAndSeeksToItsMiddle"
            " >" +
            Quote((top.Path() / "record.out").string()) + " 2>&1";
        ASSERT_EQ(std::system(record.c_str()), 0) << Slurp(top.Path() / "record.out");
        ASSERT_TRUE(fs::exists(replay));
        std::string error;
        ASSERT_TRUE(xvfb.Start(1280, 800, &error)) << error;
        display = xvfb.Display();
    }
    void TearDown() override
    {
        EXPECT_TRUE(client.Stop()) << "a process of the client outlived the end of its group";
        xvfb.Stop();
    }

    // The client as a user opens a replay file, from a clean environment.
    void StartClient()
    {
        const std::string command = "exec env -i PATH=\"$PATH\" HOME=" + Quote(top.Path().string()) +
                                    " DISPLAY=" + display + " SDL_AUDIODRIVER=dummy " +
                                    Quote((built / "mrvt").string()) + " " + Quote(replay.string()) + " >" +
                                    Quote((top.Path() / "mrvt.out").string()) + " 2>&1";
        std::string error;
        ASSERT_TRUE(client.Start(command, &error)) << error;
    }
    template <class Done> static bool WaitFor(Done done, int seconds)
    {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return done();
    }
    void Click(Point at)
    {
        const std::string command = "DISPLAY=" + display + " xdotool mousemove " + std::to_string(at.x) + " " +
                                    std::to_string(at.y) + " click 1 >/dev/null 2>&1";
        (void)std::system(command.c_str());
    }
    // The screen now, as an X window dump.
    std::string Screen()
    {
        const fs::path dump = top.Path() / "screen.xwd";
        (void)std::system(("xwd -root -display " + display + " -out " + Quote(dump.string())).c_str());
        return Slurp(dump);
    }
    void Picture(const std::string& name, const std::string& screen)
    {
        const char* folder = std::getenv("MRVT_SCREENSHOT_DIR");
        if (folder == nullptr) {
            return;
        }
        fs::create_directories(folder);
        std::ofstream(fs::path(folder) / name, std::ios::binary) << screen;
    }
    // One click, then the screen once it differs from before; before when it did not change.
    std::string ClickAndWaitForChange(Point at, const std::string& before)
    {
        Click(at);
        std::string now;
        const bool changed = WaitFor(
            [&] {
                now = Screen();
                return !now.empty() && now != before;
            },
            60);
        EXPECT_TRUE(changed) << Slurp(top.Path() / "mrvt.out");
        return now;
    }
    // The screen once two dumps two seconds apart are the same.
    std::string SteadyScreen()
    {
        std::string screen;
        EXPECT_TRUE(WaitFor(
            [&] {
                screen = Screen();
                std::this_thread::sleep_for(std::chrono::seconds(2));
                return !screen.empty() && screen == Screen();
            },
            60));
        return screen;
    }

    testsupport::TempFolder top{"mrvt-replay-window-"};
    testsupport::XvfbServer xvfb;
    testsupport::ProcessGroup client;
    fs::path built;
    fs::path replay;
    std::string display;
};

TEST_F(RoundXvfbReplay, AReplayFilePlaysByClicksOnThePanel)
{
    StartClient();
    // The panel stands in the middle of the table before anything plays.
    const std::string opened = SteadyScreen();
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
