#include "tests/tools/ReplayWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "tests/tools/PollFor.h"

namespace fs = std::filesystem;

std::string ReplayWindow::Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReplayWindow::Quote(const std::string& text)
{
    if (text.find('\'') != std::string::npos) {
        throw std::invalid_argument("quote in a test path");
    }
    return "'" + text + "'";
}

bool ReplayWindow::Start(std::string* error)
{
    return xvfb_.Start(1280, 800, error);
}

bool ReplayWindow::Stop()
{
    const bool ended = client_.Stop();
    xvfb_.Stop();
    return ended;
}

bool ReplayWindow::StartClient(const fs::path& program, const fs::path& replay, std::string* error)
{
    const std::string command = "exec env -i PATH=\"$PATH\" HOME=" + Quote(top_.Path().string()) +
                                " DISPLAY=" + xvfb_.Display() + " SDL_AUDIODRIVER=dummy " + Quote(program.string()) +
                                " " + Quote(replay.string()) + " >" + Quote((top_.Path() / "mrvt.out").string()) +
                                " 2>&1";
    return client_.Start(command, error);
}

void ReplayWindow::Click(Point at)
{
    const std::string command = "DISPLAY=" + xvfb_.Display() + " xdotool mousemove " + std::to_string(at.x) + " " +
                                std::to_string(at.y) + " click 1 >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

std::string ReplayWindow::Screen()
{
    const fs::path dump = top_.Path() / "screen.xwd";
    (void)std::system(("xwd -root -display " + xvfb_.Display() + " -out " + Quote(dump.string())).c_str());
    return Slurp(dump);
}

std::string ReplayWindow::SteadyScreen()
{
    std::string screen;
    EXPECT_TRUE(PollFor(
        [&] {
            screen = Screen();
            std::this_thread::sleep_for(std::chrono::seconds(2));
            return !screen.empty() && screen == Screen();
        },
        60))
        << ClientOutput();
    return screen;
}

std::string ReplayWindow::ClientOutput() const
{
    return Slurp(top_.Path() / "mrvt.out");
}

void ReplayWindow::Keep(const std::string& name, const std::string& screen)
{
    const char* folder = std::getenv("MRVT_SCREENSHOT_DIR");
    if (folder == nullptr) {
        return;
    }
    fs::create_directories(folder);
    std::ofstream(fs::path(folder) / name, std::ios::binary) << screen;
}
