// The buttons that ask for a page, a folder or a player's detail, pressed in the real window:
// tools/run.sh starts the built programs on a private X server with a desktop opener of the test's
// own in place of xdg-open, which writes down what it is given. The title bar's shop button and the
// complaint flag have the lobby open their pages with it, the link of a screenshot's chat line
// opens the screenshots' folder with it, and 查看详细 in the user list's menu brings the player's
// detail from the lobby. An opener that finds nothing to show a page with, and the help button,
// leave a line in the chat. With MRVT_SCREENSHOT_DIR set the screen is written there after each
// step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/RunScriptXvfb.h"

namespace {

namespace fs = std::filesystem;

// Where the parts stand in a 1280 x 800 screen that the window fills: the title bar's buttons from
// the right (close, fit, minimise, help, settings, shop, 24 pixels each, 4 in from the edge), the
// input bar's system buttons above its input (face, clear, screenshot, complaint, safe box), the
// user list's second row (the first robot), 32 pixels under the first.
constexpr RunScriptXvfb::Point kShop{1280 - 4 - 5 * 24 - 12, 13};
constexpr RunScriptXvfb::Point kHelp{1280 - 4 - 3 * 24 - 12, 13};
constexpr RunScriptXvfb::Point kScreenshot{1086, 749};
constexpr RunScriptXvfb::Point kComplaint{1121, 749};
constexpr RunScriptXvfb::Point kRobotRow{1040, 298};
// The row's menu opens with its corner just below the pointer: a 30-pixel title, then 查看详细.
constexpr RunScriptXvfb::Point kDetailItem{kRobotRow.x + 83, kRobotRow.y + 48};

// The middle of the lowest blue text in the chat (a link), or {0, 0}.
RunScriptXvfb::Point LastLink(const RunScriptXvfb::Screenshot& screen)
{
    for (int y = RunScriptXvfb::kChatBottom - 8; y >= RunScriptXvfb::kChatTop; --y) {
        int first = -1;
        int last = -1;
        for (int x = RunScriptXvfb::kChatLeft; x < RunScriptXvfb::kChatRight; ++x) {
            const std::uint32_t p = screen.At(x, y);
            if (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) > 170) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first >= 0) {
            return {(first + last) / 2, y - 4};
        }
    }
    return {0, 0};
}

class ButtonsXvfb : public RunScriptXvfb {
protected:
    ButtonsXvfb() : RunScriptXvfb({1280, 800}, "") {}

    // The game with the test's opener, which ends with `status` (3: xdg-open's "nothing can open
    // it"), up to an entered table whose chat has settled.
    void Start(int status)
    {
        const std::string log = (opener_ / "opened").string();
        std::ofstream(opener_ / "xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log << "'\nexit " << status << "\n";
        fs::permissions(opener_ / "xdg-open", fs::perms::owner_all);
        StartGame("", "PATH='" + opener_.Path().string() + ":/usr/bin:/bin'");
        ASSERT_TRUE(WaitFor([&] { return Logged("accepted link=1"); }, 120)) << RunOutput();
        SettledChat();
    }

    // What the opener was given, one line each.
    std::string Opened() const { return testsupport::ReadTestFile(opener_ / "opened"); }
    bool OpenedHas(const std::string& text) const { return Opened().find(text) != std::string::npos; }

    testsupport::TempFolder opener_{"mrvt-opener-"};
};

TEST_F(ButtonsXvfb, TheShopTheComplaintFlagTheScreenshotsLinkAndTheDetailAnswer)
{
    Start(0);

    Click(kShop);
    EXPECT_TRUE(WaitFor([&] { return OpenedHas("http://127.0.0.1:"); }, 20))
        << "the shop's page did not reach the desktop's opener\n"
        << RunOutput();
    Click(kComplaint);
    EXPECT_TRUE(WaitFor([&] { return OpenedHas("/advice.aspx?gameid=7"); }, 20))
        << "the complaint page did not reach the desktop's opener\n"
        << Opened();
    Picture("buttons-pages");

    Click(kScreenshot);
    RunScriptXvfb::Point link{0, 0};
    EXPECT_TRUE(WaitFor([&] { return (link = LastLink(Screen())).x > 0; }, 20)) << "no link in the chat";
    Picture("buttons-screenshot-line");
    Click(link);
    EXPECT_TRUE(WaitFor([&] { return OpenedHas("/temp/"); }, 20))
        << "the screenshots' folder did not reach the desktop's opener\n"
        << Opened();

    // The detail box stands to the left of the pointer, over the table.
    const RunScriptXvfb::Point underBox{kDetailItem.x - 150, kDetailItem.y};
    RightClick(kRobotRow);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::uint32_t before = Screen().At(underBox.x, underBox.y);
    Picture("buttons-menu");
    Click(kDetailItem);
    EXPECT_TRUE(WaitFor([&] { return RunOutput().find("detail-answered 9002 1") != std::string::npos; }, 20))
        << RunOutput();
    EXPECT_TRUE(WaitFor([&] { return Screen().At(underBox.x, underBox.y) != before; }, 20))
        << "no detail box beside the pointer";
    Picture("buttons-detail");
}

TEST_F(ButtonsXvfb, WhereNothingCanShowThePageAndForHelpTheChatSaysSo)
{
    Start(3);
    for (const RunScriptXvfb::Point& button : {kShop, kHelp, kComplaint}) {
        const int before = SettledChat();
        Click(button);
        EXPECT_TRUE(WaitFor([&] { return LastChatRow(Screen()) > before; }, 20))
            << "no new line in the chat below row " << before << " after the button at " << button.x;
    }
    Picture("buttons-not-opened");
    EXPECT_TRUE(OpenedHas("/advice.aspx?gameid=7")) << "the opener was asked and failed";
}

} // namespace
