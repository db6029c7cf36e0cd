// The client's texts on a machine whose fontconfig gives no font (its settings file names no font
// folder), in the real window: tools/run.sh starts the built programs on a private X server. The
// client and its page worker take the faces from the system's font folders, so that the chat and
// the advert page show their texts; where even those hold no font, a box says why every text is
// blank and which packages bring the fonts, once the table is entered, and the table goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/RunScriptXvfb.h"

namespace {

using Frame = RunScriptXvfb::Frame;
using Point = RunScriptXvfb::Point;

constexpr Point kScreen{1280, 800};
// The close button on the full window's top bar: 24 pixels wide, 4 in from the edge.
constexpr Point kCloseButton{1280 - 12 - 4, 13};
// A part of the screen that holds text on plain paper: the advert page's text, left of its picture,
// and the chat's lines, below the user list's scroll bar.
struct TextArea {
    const char* what;
    int left, top, right, bottom;
};
constexpr TextArea kAdvertText{"the advert page's text", 1004, 88, 1140, 150};
constexpr TextArea kChatLines{"the chat's lines", 1003, 464, 1260, 700};

class FontsXvfb : public RunScriptXvfb {
protected:
    FontsXvfb() : RunScriptXvfb(kScreen, "") {}

    // The environment of a fontconfig that knows no font; with bare set, no font in the system's
    // font folders either.
    std::string NoFontconfigFonts(bool bare)
    {
        const std::filesystem::path config = Home() / "no-fonts.conf";
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig>\n</fontconfig>\n";
        std::string environment = "FONTCONFIG_FILE=" + config.string();
        if (bare) {
            std::filesystem::create_directories(Home() / "bare/fonts");
            environment += " XDG_DATA_DIRS=" + (Home() / "bare").string();
        }
        return environment;
    }
    // The shown window whose title is the caption (UTF-8): SDL's own message box, which the client
    // shows when no font draws its own, has no class of the program's.
    bool CaptionedWindow(const std::string& caption, Frame* out)
    {
        for (const Frame& window : VisibleWindows()) {
            const std::string name =
                OnDisplay("LANG=C.UTF-8 xprop -id " + std::to_string(window.window) + " _NET_WM_NAME 2>/dev/null");
            if (name.find("\"" + caption + "\"") != std::string::npos) {
                *out = window;
                return true;
            }
        }
        return false;
    }
    // Whether the area shows text on its paper (the colour of its bottom left-hand corner).
    static bool HasText(const Screenshot& screen, const TextArea& area)
    {
        const std::uint32_t paper = screen.At(area.left, area.bottom);
        int ink = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                ink += Near(screen.At(x, y), paper, 80) ? 0 : 1;
            }
        }
        return ink > 50;
    }
};

TEST_F(FontsXvfb, WithoutFontconfigsFontsTheChatAndThePagesShowTheirTexts)
{
    StartGame("", NoFontconfigFonts(false));
    Frame window;
    ASSERT_TRUE(WaitFor([&] { return ClientWindow(&window); }, 60)) << RunOutput();
    ASSERT_TRUE(WaitFor([&] { return Logged("entered link=1"); }, 60)) << ServerLog();
    // The chat's welcome lines, drawn by the client, and the advert page, drawn by its page worker.
    for (const TextArea& area : {kChatLines, kAdvertText}) {
        EXPECT_TRUE(WaitFor([&] { return HasText(Screen(), area); }, 30)) << area.what << " stays blank";
    }
    Picture("fonts-from-the-folders");
    Frame box;
    EXPECT_FALSE(CaptionedWindow("错误", &box)) << "a box came though the faces were found";
    EXPECT_EQ(ClientOutput().find("no installed font"), std::string::npos) << ClientOutput();
}

TEST_F(FontsXvfb, WithNoFontAnywhereABoxSaysWhyAndTheTableGoesOn)
{
    StartGame("", NoFontconfigFonts(true));
    Frame box;
    ASSERT_TRUE(WaitFor([&] { return CaptionedWindow("错误", &box); }, 120)) << "no box\n" << RunOutput();
    EXPECT_TRUE(Logged("entered link=1")) << "the table is not entered before the box waits for the user\n"
                                          << ServerLog();
    const std::string told = ClientOutput();
    EXPECT_NE(told.find("fonts-arphic-uming"), std::string::npos) << told;
    Picture("no-font-box");
    // SDL's box puts its one button at the middle of its foot.
    Click({box.x + box.width / 2, box.y + box.height - 40});
    ASSERT_TRUE(WaitFor([&] { return !CaptionedWindow("错误", &box); }, 10)) << "the box's button does not close it";
    Frame window;
    ASSERT_TRUE(ClientWindow(&window)) << "the client ended with the box";
    EXPECT_FALSE(Logged("left link=1")) << ServerLog();
    Click(kCloseButton);
    EXPECT_TRUE(WaitFor([&] { return !ClientWindow(&window); }, 20)) << "the close button does not end the client";
}

} // namespace
