// A whole round in the real window: tools/run.sh starts the built client on a private X server
// against the table server's four robots, and the player's part is real pointer clicks (xdotool):
// start, then a card, the hint and the throw button on every turn. The round must reach its result. With
// MRVT_SCREENSHOT_DIR set the screen is written there (X window dumps) after the deal, mid-round
// and at the end.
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
#include "tests/support/TempFolder.h"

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

bool Have(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Where the buttons stand in a 1280 x 800 screen that the window fills.
struct Point {
    int x;
    int y;
};
constexpr Point kStart{622, 620};
constexpr Point kHint{495, 577};
constexpr Point kThrow{575, 577};
// The middle of the own row, which holds a card while the hand has any (the row is centred).
constexpr Point kMiddleCard{496, 700};

class RoundXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Have("Xvfb") || !Have("xdotool")) {
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        }
        const fs::path built = platform::NativePath(platform::ProgramFolder());
        fs::create_directories(bin());
        for (const char* tool : {"tableserver", "mrvt"}) {
            fs::create_symlink(built / tool, bin() / tool);
        }
        // Built programs beside a lobby that ends on its own, so that the client ends with it.
        std::ofstream(bin() / "lobbystub") << "#!/usr/bin/env bash\nexec " << Quote((built / "lobbystub").string())
                                           << " --exit-after 400000 \"$@\"\n";
        fs::permissions(bin() / "lobbystub", fs::perms::owner_all);
        fs::create_directories(top.Path() / "runtime");
        fs::permissions(top.Path() / "runtime", fs::perms::owner_all);
        StartDisplay();
    }
    void TearDown() override
    {
        Stop(top.Path() / "run.pid");
        Stop(top.Path() / "xvfb.pid");
    }

    // A private X server on a free display number, which it reports itself.
    void StartDisplay()
    {
        const fs::path number = top.Path() / "display";
        const std::string command = "setsid Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp >" +
                                    Quote(number.string()) + " 2>/dev/null & echo $! >" +
                                    Quote((top.Path() / "xvfb.pid").string());
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(WaitFor([&] { return Slurp(number).find('\n') != std::string::npos; }, 60)) << "no display";
        display = ":" + Slurp(number).substr(0, Slurp(number).find('\n'));
    }
    // run.sh in the background, as a user starts it, on the private display.
    void StartGame()
    {
        const fs::path script = fs::path(MRVT_SOURCE_DIR) / "tools/run.sh";
        const std::string command =
            "env -i PATH=\"$PATH\" HOME=" + Quote(top.Path().string()) + " DISPLAY=" + display +
            " SDL_AUDIODRIVER=dummy MRVT_RUN_BIN=" + Quote(bin().string()) +
            " XDG_RUNTIME_DIR=" + Quote((top.Path() / "runtime").string()) + " setsid bash " +
            Quote(script.string()) + " >" + Quote((top.Path() / "run.out").string()) + " 2>&1 & echo $! >" +
            Quote((top.Path() / "run.pid").string());
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void Stop(const fs::path& pidFile)
    {
        const std::string pid = Slurp(pidFile);
        if (pid.empty()) {
            return;
        }
        // Each was started in a session of its own: its whole group goes.
        (void)std::system(("kill -TERM -- -" + pid.substr(0, pid.find('\n')) + " 2>/dev/null").c_str());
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
    void Picture(const std::string& name)
    {
        const char* folder = std::getenv("MRVT_SCREENSHOT_DIR");
        if (folder == nullptr || !Have("xwd")) {
            return;
        }
        fs::create_directories(folder);
        (void)std::system(("xwd -root -display " + display + " -out " + Quote((fs::path(folder) / name).string()))
                              .c_str());
    }
    std::string ServerLog() const { return Slurp(top.Path() / ".local/state/mrvt/tableserver.log"); }
    bool Logged(const std::string& text) const { return ServerLog().find(text) != std::string::npos; }
    fs::path bin() const { return top.Path() / "bin"; }

    testsupport::TempFolder top{"mrvt-round-"};
    std::string display;
};

TEST_F(RoundXvfb, APlayerPlaysAWholeRoundByClicks)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("accepted link=1"); }, 120)) << Slurp(top.Path() / "run.out");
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
    Picture("dealt-hand.xwd");
    // A card raised and thrown leads; on a following turn the hint raises what beats the standing
    // throw instead (or passes when nothing does) and the throw button throws it.
    int clicks = 0;
    const bool ended = WaitFor(
        [&] {
            Click(kMiddleCard);
            Click(kHint);
            Click(kThrow);
            if (++clicks == 10) {
                Picture("trick.xwd");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            return Logged("send id=211080");
        },
        240);
    ASSERT_TRUE(ended) << ServerLog();
    EXPECT_TRUE(Logged("recv link=1 chair=0 id=221080")) << "the client threw\n" << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Picture("round-end.xwd");
}

} // namespace
