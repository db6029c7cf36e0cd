#include "tests/tools/RunScriptXvfb.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/ByteOrder.h"
#include "platform/ImageDecode.h"
#include "platform/Paths.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestNeeds.h"
#include "tests/tools/XwdPicture.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ReadTestFile;

std::string Quote(const std::string& text)
{
    if (text.find('\'') != std::string::npos) {
        throw std::invalid_argument("quote in a test path");
    }
    return "'" + text + "'";
}

void WriteScript(const fs::path& path, const std::string& body)
{
    std::ofstream(path) << "#!/usr/bin/env bash\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

} // namespace

RunScriptXvfb::RunScriptXvfb(Point screen, std::string serverOptions)
    : screen_(screen), serverOptions_(std::move(serverOptions))
{
}

void RunScriptXvfb::SetUp()
{
    MRVT_NEEDS_PROGRAMS("Xvfb", "xdotool");
    if (std::getenv("MRVT_SCREENSHOT_DIR") != nullptr) {
        MRVT_NEEDS_PROGRAMS("xwd");
    }
    const fs::path built = platform::NativePath(platform::ProgramFolder());
    fs::create_directories(Bin());
    for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
        const std::string name = entry.path().filename().string();
        if (name == "lobbystub" || name == "tableserver") {
            continue;
        }
        // Folders the lobby and the client write into (the advert domain list under Share, temp)
        // are this test's own: linked, tests running at once read each other's lists, enciphered
        // with another key file, and refuse the advert page. The skins are only read.
        if (entry.is_directory() && name != "skins") {
            fs::copy(entry.path(), Bin() / name, fs::copy_options::recursive);
        } else {
            fs::create_symlink(entry.path(), Bin() / name);
        }
    }
    // A lobby that ends on its own, so that the client ends with it.
    WriteScript(Bin() / "lobbystub", "exec " + Quote((built / "lobbystub").string()) + " --exit-after 400000 \"$@\"");
    WriteScript(Bin() / "tableserver", "exec " + Quote((built / "tableserver").string()) + " \"$@\" " + serverOptions_);
    fs::create_directories(top_.Path() / "runtime");
    fs::permissions(top_.Path() / "runtime", fs::perms::owner_all);
    std::string error;
    ASSERT_TRUE(xvfb_.Start(screen_.x, screen_.y, &error)) << error;
    display_ = xvfb_.Display();
}

void RunScriptXvfb::TearDown()
{
    EXPECT_TRUE(game_.Stop()) << "a process of the run outlived the end of its group";
    xvfb_.Stop();
}

void RunScriptXvfb::StartGame(const std::string& arguments, const std::string& environment)
{
    const fs::path script = fs::path(MRVT_SOURCE_DIR) / "tools/run.sh";
    const std::string command =
        "exec env -i PATH=\"$PATH\" " + environment + " HOME=" + Quote(top_.Path().string()) + " DISPLAY=" + display_ +
        " SDL_AUDIODRIVER=dummy MRVT_RUN_BIN=" + Quote(Bin().string()) +
        " XDG_RUNTIME_DIR=" + Quote((top_.Path() / "runtime").string()) + " bash " + Quote(script.string()) + " " +
        arguments + " >" + Quote((top_.Path() / "run.out").string()) + " 2>&1";
    std::string error;
    ASSERT_TRUE(game_.Start(command, &error)) << error;
}

void RunScriptXvfb::StopGame()
{
    EXPECT_TRUE(game_.Stop()) << "a process of the run outlived the end of its group";
    std::error_code ignored; // a log the run never wrote
    fs::remove_all(top_.Path() / ".local/state/mrvt", ignored);
    fs::remove(top_.Path() / "run.out", ignored);
}

void RunScriptXvfb::Click(Point at)
{
    const std::string command = "DISPLAY=" + display_ + " xdotool mousemove " + std::to_string(at.x) + " " +
                                std::to_string(at.y) + " click 1 >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

void RunScriptXvfb::RightClick(Point at)
{
    const std::string command = "DISPLAY=" + display_ + " xdotool mousemove " + std::to_string(at.x) + " " +
                                std::to_string(at.y) + " click 3 >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

void RunScriptXvfb::MoveTo(Point at)
{
    const std::string command = "DISPLAY=" + display_ + " xdotool mousemove " + std::to_string(at.x) + " " +
                                std::to_string(at.y) + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

void RunScriptXvfb::Type(const std::string& text)
{
    const std::string command = "DISPLAY=" + display_ + " xdotool type --delay 60 " + Quote(text) + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

void RunScriptXvfb::Key(const std::string& name)
{
    const std::string command = "DISPLAY=" + display_ + " xdotool key " + Quote(name) + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

bool RunScriptXvfb::ClientWindow(Frame* out)
{
    // The client's SDL window has the program's name for its class.
    const std::string command =
        "DISPLAY=" + display_ + " xdotool search --class '^mrvt$' getwindowgeometry --shell 2>/dev/null";
    std::string shell;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            shell += buffer;
        }
        pclose(pipe);
    }
    // WINDOW=id comes first, then one NAME=value a line.
    const auto value = [&shell](const std::string& name, int* to) {
        const std::size_t at = shell.find("\n" + name + "=");
        if (at == std::string::npos) {
            return false;
        }
        *to = std::atoi(shell.c_str() + at + name.size() + 2);
        return true;
    };
    Frame frame;
    if (!value("X", &frame.x) || !value("Y", &frame.y) || !value("WIDTH", &frame.width) ||
        !value("HEIGHT", &frame.height)) {
        return false;
    }
    *out = frame;
    return true;
}

void RunScriptXvfb::SizeClientWindow(int width, int height)
{
    const std::string command = "DISPLAY=" + display_ + " xdotool search --class '^mrvt$' windowsize %@ " +
                                std::to_string(width) + " " + std::to_string(height) + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

std::vector<std::uint8_t> RunScriptXvfb::ScreenPng(std::string* why)
{
    const fs::path dump = top_.Path() / "screen.xwd";
    (void)std::system(("xwd -root -display " + display_ + " -out " + Quote(dump.string())).c_str());
    const std::string bytes = ReadTestFile(dump);
    return XwdToPng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), why);
}

RunScriptXvfb::Screenshot RunScriptXvfb::Screen()
{
    std::string why;
    const std::vector<std::uint8_t> png = ScreenPng(&why);
    platform::DecodedImage image;
    if (png.empty() || !platform::DecodeImage(png.data(), png.size(), platform::ImageFileType::Png, &image, &why)) {
        ADD_FAILURE() << "the screen cannot be read: " << why;
        return {};
    }
    Screenshot shot{image.width, image.height, {}};
    shot.rgb.reserve(image.pixels.size() / 4);
    for (std::size_t i = 0; i + 4 <= image.pixels.size(); i += 4) {
        shot.rgb.push_back(platform::LoadLe32(image.pixels.data() + i) & 0xFFFFFFu);
    }
    return shot;
}

std::uint32_t RunScriptXvfb::Screenshot::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

bool RunScriptXvfb::Near(std::uint32_t pixel, std::uint32_t colour, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) >
            tolerance) {
            return false;
        }
    }
    return true;
}

void RunScriptXvfb::Picture(const std::string& name)
{
    const char* folder = std::getenv("MRVT_SCREENSHOT_DIR");
    if (folder == nullptr) {
        return;
    }
    std::string why;
    const std::vector<std::uint8_t> png = ScreenPng(&why);
    ASSERT_FALSE(png.empty()) << name << ": " << why;
    fs::create_directories(folder);
    std::ofstream(fs::path(folder) / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

std::string RunScriptXvfb::ServerLog() const
{
    return ReadTestFile(top_.Path() / ".local/state/mrvt/tableserver.log");
}

std::string RunScriptXvfb::WebLog() const
{
    return ReadTestFile(top_.Path() / ".local/state/mrvt/web.log");
}

bool RunScriptXvfb::Logged(const std::string& text) const
{
    return ServerLog().find(text) != std::string::npos;
}

bool RunScriptXvfb::StartRound(Point start)
{
    return WaitFor(
        [&] {
            Click(start);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            return Logged("send id=211040");
        },
        120);
}

std::string RunScriptXvfb::RunOutput() const
{
    return ReadTestFile(top_.Path() / "run.out");
}
