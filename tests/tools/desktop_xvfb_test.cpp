// The client's window as the desktop sees it: tools/run.sh starts the built client on a private X
// server, and the X server is asked what the window tells a window manager and a task bar.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/types.h>

#include "framework/core/FrameworkResourceNames.h"
#include "platform/ImageDecode.h"
#include "platform/Paths.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestNeeds.h"
#include "tests/tools/RunScriptXvfb.h"

namespace {

using Frame = RunScriptXvfb::Frame;
using testsupport::ReadTestFile;

// The numbers of a window's 32-bit property, as xprop prints them ("NAME = 1, 2, 3"); empty when
// the window has no such property.
std::vector<std::uint32_t> CardinalsOf(const std::string& xprop)
{
    std::vector<std::uint32_t> numbers;
    const std::size_t equals = xprop.find(" = ");
    if (equals == std::string::npos) {
        return numbers;
    }
    std::istringstream list(xprop.substr(equals + 3));
    std::string number;
    while (std::getline(list, number, ',')) {
        numbers.push_back(static_cast<std::uint32_t>(std::strtoul(number.c_str(), nullptr, 10)));
    }
    return numbers;
}

class DesktopXvfb : public RunScriptXvfb {
protected:
    DesktopXvfb() : RunScriptXvfb({1280, 1024}, "") {}

    std::vector<std::uint32_t> Property(const Frame& window, const std::string& name) const
    {
        return CardinalsOf(OnDisplay("xprop -notype -id " + std::to_string(window.window) + " 32c " + name));
    }
    // The window's title as the window manager shows it (UTF-8, in the quotes xprop prints): in a
    // locale that is not UTF-8, as where the tests run with no LANG, xprop prints it as escapes.
    std::string Title(const Frame& window) const
    {
        return OnDisplay("LC_ALL=C.UTF-8 xprop -notype -id " + std::to_string(window.window) + " _NET_WM_NAME");
    }
};

// The task bar and the window switcher show the game's icon for the window, the picture the skin
// draws for it; without it they showed a generic one.
TEST_F(DesktopXvfb, TheMainWindowCarriesTheGamesIcon)
{
    MRVT_NEEDS_PROGRAMS("xprop");
    const std::string file = ReadTestFile(platform::NativePath(ProgramFolder().string() + "/" + kWindowIconFile));
    platform::DecodedImage picture;
    std::string why;
    ASSERT_TRUE(platform::DecodeImage(file.data(), file.size(), platform::ImageFileType::Png, &picture, &why))
        << "the window's icon file: " << why;
    const std::vector<std::uint32_t> pixels = platform::ToArgb(picture);

    StartGame();
    Frame window;
    ASSERT_TRUE(WaitFor([&] { return ClientWindow(&window); }, 20)) << RunOutput();
    std::vector<std::uint32_t> icon;
    EXPECT_TRUE(WaitFor(
        [&] {
            icon = Property(window, "_NET_WM_ICON");
            return !icon.empty();
        },
        10))
        << "the window has no icon";
    ASSERT_GE(icon.size(), 2u);
    EXPECT_EQ(icon[0], static_cast<std::uint32_t>(picture.width));
    EXPECT_EQ(icon[1], static_cast<std::uint32_t>(picture.height));
    ASSERT_EQ(icon.size(), 2 + pixels.size()) << "one icon of the file's size";
    int differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        differing += icon[2 + i] != pixels[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "pixels of the window's icon that are not the file's";
}

// A replay file opened from the desktop, as a file manager opens it (GLib's default opener of its
// type), starts the client on it: each start of the client makes it the opener. Before, a fresh
// account's desktop knew no opener, nor that the file was a replay.
TEST_F(DesktopXvfb, AReplayOpenedFromTheDesktopOpensInTheClient)
{
    MRVT_NEEDS_PROGRAMS("gio", "xprop");
    StartGame();
    Frame main;
    ASSERT_TRUE(WaitFor([&] { return ClientWindow(&main); }, 20)) << RunOutput();
    const std::string home = Home().string();
    // The start's updaters of the desktop's databases run on by themselves.
    EXPECT_TRUE(WaitFor(
        [&] {
            return std::filesystem::exists(Home() / ".local/share/mime/mime.cache") &&
                   std::filesystem::exists(Home() / ".local/share/applications/mimeinfo.cache");
        },
        10))
        << "the desktop's databases were not made";
    testsupport::WriteTestFile(Home() / "round 1.lqrep", std::string_view("no replay, only text"));
    // The opener's output goes to a file: the client it starts keeps it open while it runs.
    const std::string said = home + "/gio.out";
    OnDisplay("env -i PATH=/usr/bin:/bin HOME='" + home + "' DISPLAY=\"$DISPLAY\" SDL_AUDIODRIVER=dummy gio open '" +
              home + "/round 1.lqrep' >'" + said + "' 2>&1");
    // The client refuses the file on a board of its replay window: the window is what tells.
    Frame replay;
    const bool shown = WaitFor(
        [&] {
            for (const Frame& window : ClientWindows()) {
                if (Title(window).find("\xE5\x9B\x9E\xE6\x94\xBE") != std::string::npos) { // 回放
                    replay = window;
                    return true;
                }
            }
            return false;
        },
        20);
    EXPECT_TRUE(shown) << "no replay window; the desktop said: " << ReadTestFile(said);
    if (!shown) {
        return;
    }
    const std::vector<std::uint32_t> pid = Property(replay, "_NET_WM_PID");
    ASSERT_EQ(pid.size(), 1u) << "the replay window names no process";
    kill(static_cast<pid_t>(pid[0]), SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return ClientWindows().size() == 1; }, 10)) << "the replay client did not end";
}

// The window draws its own title bar and frame: it asks the window manager for none (a title bar
// of the desktop's stood above the client's own, and the window, fitted to the work area, reached
// past it by the frame), and the client's own title bar moves it: pressed and dragged, the window
// follows the pointer all the way (it lost part of every move before).
TEST_F(DesktopXvfb, TheWindowHasNoFrameOfTheDesktopAndItsOwnTitleBarMovesIt)
{
    MRVT_NEEDS_PROGRAMS("xprop");
    // SDL writes the hints only on a display that knows their name, as every window manager makes
    // it known; a property of the root window makes it known here.
    OnDisplay("xprop -root -format _MOTIF_WM_HINTS 32c -set _MOTIF_WM_HINTS 0");
    StartGame();
    Frame window;
    ASSERT_TRUE(WaitFor([&] { return ClientWindow(&window) && window.width == 1280; }, 20)) << RunOutput();
    // The Motif hints a window manager reads: flags, functions, decorations, ...; flag 2 says the
    // decorations are given, and none are asked for.
    const std::vector<std::uint32_t> hints = Property(window, "_MOTIF_WM_HINTS");
    ASSERT_GE(hints.size(), 3u) << "the window gives the window manager no decorations";
    EXPECT_NE(hints[0] & 2u, 0u);
    EXPECT_EQ(hints[2], 0u) << "the window asks for the window manager's frame";

    // The title bar's fit button gives the window its default size, away from the screen's edges.
    Click({1280 - 24 - 12 - 4, 13});
    Frame restored;
    ASSERT_TRUE(WaitFor([&] { return ClientWindow(&restored) && restored.width < 1280; }, 10));
    const int fromX = restored.x + 300;
    const int fromY = restored.y + 10;
    std::string drag = "xdotool mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) + " mousedown 1";
    for (int step = 1; step <= 10; ++step) {
        drag += " sleep 0.05 mousemove " + std::to_string(fromX + 10 * step) + " " + std::to_string(fromY + 8 * step);
    }
    OnDisplay(drag + " sleep 0.3 mouseup 1");
    Frame moved;
    EXPECT_TRUE(
        WaitFor([&] { return ClientWindow(&moved) && moved.x == restored.x + 100 && moved.y == restored.y + 80; }, 10))
        << "the window went from " << restored.x << "," << restored.y << " to " << moved.x << "," << moved.y
        << " while the pointer moved by 100,80";
}

} // namespace
