// The client's window as the desktop sees it: tools/run.sh starts the built client on a private X
// server, and the X server is asked what the window tells a window manager and a task bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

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

} // namespace
