/*
 * Runs the client on an X display of its own and works it from outside: xdotool gives the input,
 * xwd takes the picture, and files in a temporary folder carry the results back. Start must come
 * before StartClient, which needs the display's name. Input calls do not wait for an effect; a
 * test takes a dump, acts, and then lets ScreenOnceChanged or SteadyScreen poll until the picture
 * shows it.
 */
#include "tests/tools/ReplayWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "platform/ImageDecode.h"
#include "tests/support/SanitizerOptions.h"
#include "tests/tools/PollFor.h"
#include "tests/tools/XwdPicture.h"

namespace fs = std::filesystem;

std::string ReplayWindow::Slurp(const fs::path& path)
{
    // A file that cannot be opened gives an empty string, which the screen waits take as no
    // picture yet.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReplayWindow::Quote(const std::string& text)
{
    // Within single quotes the shell takes everything literally but the quote itself, so such text
    // is refused. This holds for text given to Type and Key as well.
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
    // The client ends while its display is still there; the result speaks for the client alone.
    const bool ended = client_.Stop();
    xvfb_.Stop();
    return ended;
}

bool ReplayWindow::StartClient(const fs::path& program, const fs::path& replay, std::string* error)
{
    // The shell fills in PATH before env -i empties the environment, so the client sees just the
    // variables named here, with HOME in the temporary folder. The sanitizer words must bring
    // their own trailing blank, as HOME follows them directly. Through exec the client takes the
    // shell's place.
    const std::string command = "exec env -i PATH=\"$PATH\" " + testsupport::SanitizerOptionWords() +
                                "HOME=" + Quote(top_.Path().string()) + " DISPLAY=" + xvfb_.Display() +
                                " SDL_AUDIODRIVER=dummy " + Quote(program.string()) + " " + Quote(replay.string()) +
                                " >" + Quote((top_.Path() / "mrvt.out").string()) + " 2>&1";
    return client_.Start(command, error);
}

void ReplayWindow::Click(Point at)
{
    // The pointer is moved first because the click lands where it stands. The exit status is
    // dropped, so a failed click shows up in a later wait for the screen.
    const std::string command = "DISPLAY=" + xvfb_.Display() + " xdotool mousemove " + std::to_string(at.x) + " " +
                                std::to_string(at.y) + " click 1 >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

void ReplayWindow::Type(const std::string& text)
{
    (void)std::system(
        ("DISPLAY=" + xvfb_.Display() + " xdotool type --delay 50 " + Quote(text) + " >/dev/null 2>&1").c_str());
}

void ReplayWindow::Key(const std::string& name)
{
    (void)std::system(("DISPLAY=" + xvfb_.Display() + " xdotool key " + Quote(name) + " >/dev/null 2>&1").c_str());
}

std::string ReplayWindow::Screen()
{
    const fs::path dump = top_.Path() / "screen.xwd";
    (void)std::system(("xwd -root -display " + xvfb_.Display() + " -out " + Quote(dump.string())).c_str());
    return Slurp(dump);
}

std::string ReplayWindow::SteadyScreen()
{
    // Three dumps over four seconds: a client slowed down by a sanitizer may stand still for two
    // seconds while it reads a replay, before it draws the table.
    std::string screen;
    // Both later dumps are compared with the first of their round, and any difference starts a new
    // round. A timeout records a failure but still returns the last dump.
    EXPECT_TRUE(PollFor(
        [&] {
            screen = Screen();
            for (int dump = 0; dump < 2; ++dump) {
                std::this_thread::sleep_for(std::chrono::seconds(2));
                if (screen.empty() || screen != Screen()) {
                    return false;
                }
            }
            return true;
        },
        60))
        << ClientOutput();
    return screen;
}

std::string ReplayWindow::ScreenOnceChanged(const std::string& before, Area area)
{
    // The old pixels are decoded once, before polling. Changes outside the area do not end the
    // wait.
    const std::vector<std::uint8_t> was = Pixels(before, area);
    std::string screen;
    EXPECT_TRUE(PollFor(
        [&] {
            screen = Screen();
            return !screen.empty() && Pixels(screen, area) != was;
        },
        60))
        << ClientOutput();
    return screen;
}

std::vector<std::uint8_t> ReplayWindow::Pixels(const std::string& dump, Area area)
{
    std::string why;
    const std::vector<std::uint8_t> png = XwdToPng(std::vector<std::uint8_t>(dump.begin(), dump.end()), &why);
    platform::DecodedImage image;
    // Right and bottom are exclusive, so an area may reach exactly to the picture's edge.
    if (png.empty() || !platform::DecodeImage(png.data(), png.size(), platform::ImageFileType::Png, &image, &why) ||
        image.height < area.bottom || image.width < area.right) {
        ADD_FAILURE() << "the screen cannot be read: " << why;
        return {};
    }
    std::vector<std::uint8_t> pixels;
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    for (int y = area.top; y < area.bottom; ++y) {
        // Pixels take 4 bytes each. At a width of 1280 a row has 5120 bytes, so left 10 and top 2
        // start at byte 10280, and right 12 copies 8 bytes from each row.
        const auto begin = image.pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y) +
                                                                              static_cast<std::size_t>(area.left) * 4);
        pixels.insert(pixels.end(), begin, begin + static_cast<std::ptrdiff_t>(area.right - area.left) * 4);
    }
    return pixels;
}

std::string ReplayWindow::WindowNames()
{
    // The pattern matches any name that is not empty, and %@ passes on all windows found.
    const fs::path names = top_.Path() / "window-names.txt";
    (void)std::system(("DISPLAY=" + xvfb_.Display() + " xdotool search --name . getwindowname %@ >" +
                       Quote(names.string()) + " 2>/dev/null")
                          .c_str());
    return Slurp(names);
}

std::string ReplayWindow::ClientOutput() const
{
    return Slurp(top_.Path() / "mrvt.out");
}

void ReplayWindow::Keep(const std::string& name, const std::string& screen)
{
    const char* folder = std::getenv("MRVT_SCREENSHOT_DIR");
    // Without the variable nothing is written, so tests may call this unconditionally.
    if (folder == nullptr) {
        return;
    }
    fs::create_directories(folder);
    std::ofstream(fs::path(folder) / name, std::ios::binary) << screen;
}
