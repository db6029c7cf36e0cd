// The side panel's advert tab in the real window: tools/run.sh starts the built client on a private
// X server with its loopback web server, and the advert tab shows that server's page. The pointer
// on the score tab shows the score table instead, a click on the advert tab brings the page back.
// With MRVT_SCREENSHOT_DIR set the screen is written there for each tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "tests/support/TestNeeds.h"
#include "tests/tools/RunScriptXvfb.h"

namespace {

// Where the tabs stand in a 1280 x 800 screen that the window fills.
constexpr RunScriptXvfb::Point kAdvertTab{1043, 40};
constexpr RunScriptXvfb::Point kScoreTab{1127, 40};
// The page's header strip (#8b1a1a behind "本周活动") crosses the panel just below the tabs.
constexpr int kPanelLeft = 995;
constexpr int kPanelRight = 1278;
constexpr int kStripTop = 50;
constexpr int kStripBottom = 76;
constexpr std::uint32_t kStripColour = 0x8B1A1A;

// The longest run of the strip's colour along a row of the panel below the tabs.
int StripWidth(const RunScriptXvfb::Screenshot& screen)
{
    int longest = 0;
    for (int y = kStripTop; y < std::min(kStripBottom, screen.height); ++y) {
        int run = 0;
        for (int x = kPanelLeft; x < std::min(kPanelRight, screen.width); ++x) {
            run = RunScriptXvfb::Near(screen.At(x, y), kStripColour, 8) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

class AdvertXvfb : public RunScriptXvfb {
protected:
    AdvertXvfb() : RunScriptXvfb({1280, 800}, "") {}

    // The test reads the screen.
    void SetUp() override
    {
        MRVT_NEEDS_PROGRAMS("xwd");
        RunScriptXvfb::SetUp();
    }
};

TEST_F(AdvertXvfb, TheAdvertTabShowsTheRunCommandsWebPage)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("accepted link=1"); }, 120)) << RunOutput();
    // The page strip spans the panel: the page is drawn, not a strip of a picture.
    constexpr int kShown = 250;
    ASSERT_TRUE(WaitFor(
        [&] {
            Click(kAdvertTab);
            return StripWidth(Screen()) >= kShown;
        },
        120))
        << "the advert tab shows no page\n"
        << RunOutput() << WebLog();
    EXPECT_NE(WebLog().find("GET /advert/window/7/qv.htm"), std::string::npos) << WebLog();
    EXPECT_NE(WebLog().find("GET /advert/window/7/banner.png"), std::string::npos) << WebLog();
    Picture("advert-tab");

    // The pointer resting on the score tab shows the score table and keeps it.
    ASSERT_TRUE(WaitFor(
        [&] {
            MoveTo(kScoreTab);
            return StripWidth(Screen()) == 0;
        },
        60))
        << "the score tab leaves the page shown";
    Picture("score-tab");
    ASSERT_TRUE(WaitFor(
        [&] {
            Click(kAdvertTab);
            return StripWidth(Screen()) >= kShown;
        },
        60))
        << "the advert tab does not bring the page back";
}

} // namespace
