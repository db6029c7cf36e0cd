// The advert bar with the shell's own web view: a page of ours with a picture, served on loopback,
// fetched on the view's workers and drawn into the bar with the installed fonts, as the window
// shows it, compared with its stored picture (tests/framework/panel/golden/; run with
// MRVT_WRITE_PAGE_GOLDENS=1 to write it again, then look at it before committing), also on systems
// that lack the page worker's file wall or its namespaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/CanvasObject.h"
#include "framework/panel/AdvertBar.h"
#include "framework/panel/AdvertHtmlPage.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/BackendLibrary.h"
#include "platform/GlyphSource.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "platform/freetype/FreeTypeGlyphSource.h"
#include "tests/engine/controls/GoldenPicture.h"
#include "tests/framework/panel/SidePanelScene.h"
#include "tests/support/LoopbackWebServer.h"
#include "tests/support/PrivateRuntimeFolder.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/TestImageFiles.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr int kTab = 24;
constexpr int kHeader = 22;
constexpr int kRow = 20;
constexpr int kBelow = 12;
constexpr int kLeft = 500;
constexpr int kTop = 40;
constexpr int kWidth = 248;
constexpr char kSong[] = "\xCB\xCE\xCC\xE5"; // 宋体, the face the pages are drawn in

// UTF-8, as a web server sends it: a header strip, a framed box with a picture floated right, bold
// and linked text, Chinese and Latin.
constexpr char kPage[] =
    // 本周活动 连胜五局 银子 查看排名 今日幸运玩家
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
    "body { margin: 0; background: #fdf6e3; color: #3b2f2f; font-size: 12px; }"
    ".top { background: #8b1a1a; color: #ffe9a8; padding: 3px 6px; font-weight: bold; }"
    ".box { margin: 4px 6px; padding: 3px; border: 1px solid #c9a66b; background: #fffaf0; }"
    "a { color: #1a4f8b; }"
    "</style></head><body>"
    "<div class=\"top\">\xE6\x9C\xAC\xE5\x91\xA8\xE6\xB4\xBB\xE5\x8A\xA8 Weekly</div>"
    "<div class=\"box\"><img src=\"pics/coin.png\" width=\"24\" height=\"24\" style=\"float:right\">"
    "\xE8\xBF\x9E\xE8\x83\x9C\xE4\xBA\x94\xE5\xB1\x80 <b>500</b> \xE9\x93\xB6\xE5\xAD\x90<br>"
    "<a href=\"rank.htm\">\xE6\x9F\xA5\xE7\x9C\x8B\xE6\x8E\x92\xE5\x90\x8D</a></div>"
    "<div class=\"box\">\xE4\xBB\x8A\xE6\x97\xA5\xE5\xB9\xB8\xE8\xBF\x90\xE7\x8E\xA9\xE5\xAE\xB6: robot-2</div>"
    "</body></html>";

// 24 x 24: four quarters of their own colours, so that a picture drawn turned or mirrored shows.
testimages::Picture Coin()
{
    testimages::Picture coin{24, 24, {}};
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool right = x >= 12;
            const bool bottom = y >= 12;
            coin.argb.push_back(bottom ? (right ? 0xFF2E8B57u : 0xFF1A4F8Bu) : (right ? 0xFFDAA520u : 0xFFB22222u));
        }
    }
    return coin;
}

std::string Bytes(const testimages::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class PlainWindow : public platform::Window {
public:
    ~PlainWindow() override { Destroy(); }
};

class AdvertBarPageTest : public ::testing::Test {
protected:
    AdvertBarPageTest()
    {
        EXPECT_NE(fonts, nullptr) << "FreeType and fontconfig are needed";
        EXPECT_TRUE(main.Create());
        scene.app.SetMainWindow(main.GetSafeHwnd());
        scene.Root().SetIntSetting(50007, kTab);
        scene.Root().SetIntSetting(50008, kHeader);
        scene.Root().SetIntSetting(50009, kRow);
        scene.Root().SetIntSetting(50010, 60);
        scene.Root().SetIntSetting(50011, kBelow);
        for (const char* tab : {kBtnAdvertTab, kBtnScoreTab, kBtnDepositTab}) {
            scene.AddSkin(tab, 60, 20, {0x101010, 0x202020, 0x303030, 0x404040});
        }
    }
    ~AdvertBarPageTest() override { scene.app.SetMainWindow(0); }

    AdvertBar* MakeBar()
    {
        AdvertBar* bar = scene.Add<AdvertBar>();
        bar->SetSize(kWidth, PageHeight() + kTab + 1);
        bar->SetPos(kLeft + kWidth / 2, kTop + (PageHeight() + kTab + 1) / 2);
        bar->Show();
        bar->Arrange();
        return bar;
    }
    // The page's place below the tabs: the table's header and rows, and the space below it.
    static int PageHeight() { return kHeader + kRow * 5 + kBelow; }

    // The fonts the golden picture was drawn with: AR PL UMing for the pages' face.
    ::testing::AssertionResult PinnedFonts()
    {
        platform::FontMetrics metrics;
        const int song = fonts->OpenFont({kSong, 12, 400, false}, &metrics);
        platform::FontDescription font;
        if (song == 0 || !fonts->DescribeFont(song, &font)) {
            return ::testing::AssertionFailure() << "no font for the pages' face";
        }
        if (std::filesystem::path(font.file).filename() != "uming.ttc") {
            return ::testing::AssertionFailure() << "the stored picture is drawn with AR PL UMing (Debian's "
                                                    "fonts-arphic-uming); this machine gives "
                                                 << font.file;
        }
        return ::testing::AssertionSuccess();
    }

    std::shared_ptr<platform::GlyphSource> fonts{platform::FreeTypeGlyphSource::Create()};
    PlainWindow main; // the application's main window, the web view's parent
    SidePanelScene scene{fonts};
    testsupport::LoopbackWebServer server;
};

TEST_F(AdvertBarPageTest, APageServedOnLoopbackIsDrawnIntoTheBarAsItsStoredPicture)
{
    ASSERT_NE(fonts, nullptr);
    ASSERT_TRUE(PinnedFonts());
    server.Put("/ad/pics/coin.png", Bytes(testimages::EncodePngRgba(Coin())), "image/png");
    server.Put("/ad/index.htm", kPage);
    AdvertBar* bar = MakeBar();
    auto* page = dynamic_cast<AdvertHtmlPage*>(bar->GetPage());
    ASSERT_NE(page, nullptr) << "the bar shows the shell's own web view";
    // The allowed-domain filter has tests of its own; this page is on loopback.
    page->SetFilter(0);
    bar->ShowAdvertTab();
    bar->NavigateTo(server.Url("/ad/index.htm").c_str());
    AdvertHtmlCtrl& view = page->View();
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        return !view.IsLoading() && view.HasPage() && view.PicturesDue() == 0 && view.Loader().Running() == 0;
    }));
    EXPECT_TRUE(view.GetPageError().empty()) << view.GetPageError();
    const std::vector<std::string> requests = server.Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "GET /ad/pics/coin.png HTTP/1.1"), requests.end())
        << "the picture is fetched against the page's address";

    // What the window shows where the bar lays the page's canvas.
    scene.Redraw();
    CanvasObject* canvas = bar->GetPageCanvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->IsShown(), 0);
    EXPECT_EQ(canvas->GetWidth(), kWidth);
    EXPECT_EQ(canvas->GetHeight(), PageHeight());
    const testimages::Picture shown =
        scene.Capture(static_cast<int>(std::lround(canvas->GetLeft())), static_cast<int>(std::lround(canvas->GetTop())),
                      kWidth, PageHeight());
    // The fonts are pinned; a point release of FreeType may still move an edge's shade a little.
    EXPECT_TRUE(MatchesGoldenIn(std::string(MRVT_SOURCE_DIR) + "/tests/framework/panel/golden",
                                "MRVT_WRITE_PAGE_GOLDENS", "advert_page", shown, GoldenTolerance{16, 40}));
}

// The lobby's main frame, published, with what is posted to it written down.
class PostedTo : public platform::Window {
public:
    ~PostedTo() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_APP) {
            posts.push_back(std::to_string(message - WM_APP) + ":" + std::to_string(wParam) + ":" +
                            std::to_string(lParam));
        }
        return 0;
    }
    std::vector<std::string> posts;
};

// A click the user makes on the page, through the engine's input at the bar's page canvas, may ask
// the lobby for its windows; the program's click on the same link by its element's id may not.
TEST_F(AdvertBarPageTest, OnlyTheUsersClickOnALobbyLinkAsksTheLobby)
{
    testsupport::PrivateRuntimeFolder runtime;
    PostedTo lobby;
    std::string error;
    ASSERT_TRUE(lobby.CreatePublished("DireZaduFrame", {WM_COPYDATA}, &error)) << error;
    scene.app.SetIdentity(1001, 3, 1, 0);
    server.Put("/ad/links.htm", "<html><body style='margin:0'><a id='shop' href='lqfapp://changeclothing/' "
                                "style='display:block;width:200px;height:60px;background:#000'>shop</a></body></html>");
    AdvertBar* bar = MakeBar();
    auto* page = dynamic_cast<AdvertHtmlPage*>(bar->GetPage());
    ASSERT_NE(page, nullptr);
    page->SetFilter(0);
    bar->ShowAdvertTab();
    bar->NavigateTo(server.Url("/ad/links.htm").c_str());
    AdvertHtmlCtrl& view = page->View();
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        return !view.IsLoading() && view.HasPage() && view.Loader().Running() == 0;
    }));
    ASSERT_FALSE(view.LinksOfId("shop").empty()) << view.GetPageError();
    scene.Redraw();

    bar->ClickPageElement("shop");
    platform::PumpUntilIdle();
    EXPECT_TRUE(lobby.posts.empty()) << "the program's click asked the lobby";

    CanvasObject* canvas = bar->GetPageCanvas();
    ASSERT_NE(canvas, nullptr);
    const int x = static_cast<int>(std::lround(canvas->GetLeft())) + 20;
    const int y = static_cast<int>(std::lround(canvas->GetTop())) + 20;
    scene.User().Move(x, y);
    scene.User().Click(x, y);
    scene.NextUpdate();
    platform::PumpUntilIdle();
    EXPECT_EQ(lobby.posts, std::vector<std::string>{"1775:1001:0"}) << "the user's click on the link";
}

// The page worker draws the same picture where the system lacks Landlock (it then opens nothing
// once walled in, its fonts opened before) or user namespaces: the test above, run again on such a
// system (the probe of the workers' tests has this program run as if the system lacked them).
TEST(AdvertBarPageWalls, APageIsDrawnAsItsStoredPictureWhicheverWallsTheSystemGives)
{
    const std::filesystem::path probe = platform::ExecutableFolder() / "limited_child_probe";
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    for (const char* lacking :
         {"--without-landlock", "--without-namespaces", "--without-landlock --without-namespaces"}) {
        const std::string said = testsupport::CommandOutput(
            "'" + probe.string() + "' --lacking " + lacking + " '" + self.string() +
            "' --gtest_filter=AdvertBarPageTest.APageServedOnLoopbackIsDrawnIntoTheBarAsItsStoredPicture 2>&1");
        EXPECT_NE(said.find("[  PASSED  ] 1 test."), std::string::npos) << lacking << ":\n" << said;
    }
}

} // namespace
