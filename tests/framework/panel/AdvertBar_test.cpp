/*
 * Runs the advert bar on a simulated scene whose pointer and clock the tests move, with a
 * recording page in place of a web view. The fixture sets the table's measures and tab skins and
 * installs a factory that makes the page; each test then builds a bar, feeds it input, waits or
 * rounds, and checks the active tab, the table and the recorded calls. Settings, flags and seated
 * players have to be in place before the bar is built, because the checks read their effect
 * straight afterwards. The page factory is shared by the whole program, so the fixture removes it
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/scene/CanvasObject.h"
#include "framework/panel/AdvertBar.h"
#include "framework/panel/AdvertPage.h"
#include "framework/panel/ListScrollBar.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/Ini.h"
#include "tests/framework/panel/SidePanelScene.h"

namespace {

constexpr int kTab = 24;
constexpr int kHeader = 22;
constexpr int kRow = 20;
constexpr int kColumn = 60;
constexpr int kBelow = 12;
// The bar covers x 500 to 748 and starts near y 40, so the tests' resting point 5,5 is well off
// it.
constexpr int kLeft = 500;
constexpr int kTop = 40;
constexpr int kWidth = 248;

// What the page was told, oldest first, each entry a word and its arguments. It is held apart from
// the page so that a test can read it without reaching into the bar.
struct PageLog {
    std::vector<std::string> calls;
    // A state, not an entry in calls: showing or hiding the page leaves calls.back() alone. It
    // starts false, so a false value does not tell a page that was hidden from one that was never
    // shown.
    bool shown = false;
};

// Shares the log with the fixture, since the page itself is handed over as a unique_ptr when the
// factory runs.
class FakePage : public AdvertPage {
public:
    explicit FakePage(std::shared_ptr<PageLog> log) : log_(std::move(log)) {}
    bool Create(const char* name, const RECT&) override
    {
        log_->calls.push_back(std::string("create ") + name);
        return true;
    }
    void SetFilter(int on) override { log_->calls.push_back("filter " + std::to_string(on)); }
    void SetDomainListFile(const std::string&) override { log_->calls.push_back("domains"); }
    void Navigate(const std::string& address) override { log_->calls.push_back("go " + address); }
    void Refresh() override { log_->calls.push_back("refresh"); }
    void ClickElementById(const std::string& id) override { log_->calls.push_back("click " + id); }
    void Show(bool shown) override { log_->shown = shown; }
    void Move(const RECT& rect) override
    {
        // Turns the rectangle's edges into a size: left 500 and right 748 are written as
        // "500,...,248x...".
        log_->calls.push_back("move " + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                              std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top));
    }

private:
    std::shared_ptr<PageLog> log_;
};

class AdvertBarTest : public ::testing::Test {
protected:
    AdvertBarTest()
    {
        scene.Root().SetIntSetting(50007, kTab);
        scene.Root().SetIntSetting(50008, kHeader);
        scene.Root().SetIntSetting(50009, kRow);
        scene.Root().SetIntSetting(50010, kColumn);
        scene.Root().SetIntSetting(50011, kBelow);
        for (const char* tab : {kBtnAdvertTab, kBtnScoreTab, kBtnDepositTab}) {
            scene.AddSkin(tab, 60, 20, {0x101010, 0x202020, 0x303030, 0x404040});
        }
        // The lambda captures a copy of the shared pointer, not the fixture, so the factory and
        // its pages hold the log themselves.
        auto log = page;
        AdvertPage::InstallFactory([log] { return std::make_unique<FakePage>(log); });
    }
    // Without this the factory would outlive the fixture, and the test that expects a bar without
    // a page would get one.
    ~AdvertBarTest() override { AdvertPage::InstallFactory(nullptr); }

    AdvertBar* MakeBar()
    {
        AdvertBar* bar = scene.Add<AdvertBar>();
        // 12 + 5 x 20 + 22 + 24 + 1 = 159. Without the tabs and the one extra pixel, 134 is left
        // for the page, the height the first test expects in its "move" entry.
        const int height = kBelow + kRow * 5 + kHeader + kTab + 1;
        bar->SetSize(kWidth, height);
        // SetPos takes the middle of the bar, hence the halves: 500 + 124 = 624 puts the left edge
        // at 500.
        bar->SetPos(kLeft + kWidth / 2, kTop + height / 2);
        bar->Show();
        bar->Arrange();
        return bar;
    }

    // Round r gives seat 0 a score of r and seat 2 a score of -r; the other seats stay at zero.
    void PlayRounds(int rounds)
    {
        for (int r = 1; r <= rounds; ++r) {
            CGameApp::SeatValues values{};
            values[0] = r;
            values[2] = -r;
            scene.app.AddScoreHistory(values);
        }
    }

    // Moves the clock in one jump and then runs a single update, so a timer that falls due is only
    // seen in that update.
    void Wait(int seconds)
    {
        scene.AdvanceMs(static_cast<std::uint32_t>(seconds) * 1000U);
        scene.NextUpdate();
    }

    SidePanelScene scene;
    // Initialised before the constructor's body copies it into the factory. It is destroyed before
    // scene, and a page still alive there keeps the log through its own share.
    std::shared_ptr<PageLog> page = std::make_shared<PageLog>();
};

TEST_F(AdvertBarTest, TheScoreTabComesFirstAndTheAdvertReturnsAfterTheSecondsWhileThePointerIsAway)
{
    scene.User().Move(5, 5);
    AdvertBar* bar = MakeBar();
    EXPECT_EQ(page->calls[0], "create AdvertBar");
    EXPECT_EQ(bar->GetActiveTab(), 1);
    EXPECT_TRUE(bar->GetHistory()->IsShown());
    EXPECT_FALSE(page->shown);
    EXPECT_EQ(bar->GetReturnsLeft(), 2);
    const int pageTop = static_cast<int>(bar->GetTop()) + kTab;
    EXPECT_EQ(page->calls.back(), "move 500," + std::to_string(pageTop) + ",248x134")
        << "under the tabs, as high as the table and the space below";
    // Nine seconds and then one more pin the return to the tenth second.
    Wait(9);
    EXPECT_EQ(bar->GetActiveTab(), 1);
    Wait(1);
    EXPECT_EQ(bar->GetActiveTab(), 0);
    EXPECT_EQ(bar->IsAdvertShowing(), 1);
    EXPECT_TRUE(page->shown);
    EXPECT_FALSE(bar->GetHistory()->IsShown());
    EXPECT_TRUE(bar->GetAdvertTab()->IsHeld());
}

TEST_F(AdvertBarTest, WithThePointerOnTheBarTheScoreTabStaysAndTheTimerIsArmedAgain)
{
    AdvertBar* bar = MakeBar();
    // The point 600,100 is on the bar but below its tabs, which end near y 64, so the pointer
    // rests on the bar without passing over a tab.
    scene.User().Move(kLeft + 100, kTop + 60);
    scene.NextUpdate();
    Wait(10);
    EXPECT_EQ(bar->GetActiveTab(), 1);
    EXPECT_EQ(bar->GetReturnsLeft(), 2) << "the returns left are not touched";
    scene.User().Move(5, 5);
    scene.NextUpdate();
    // The first ten seconds ran out under the pointer; the advert coming now shows that the timer
    // was started again and not dropped.
    Wait(10);
    EXPECT_EQ(bar->GetActiveTab(), 0);
}

// A tab the player clicks is his choice: the advert does not come back over it when the pointer
// leaves the bar (for the round's start or a player's details), however long he stays away. A tab
// the pointer only passed over still gives way to the advert after the seconds.
TEST_F(AdvertBarTest, AScoreTabThePlayerClickedStaysAndOneThePointerPassedGivesWayToTheAdvert)
{
    scene.User().Move(5, 5);
    AdvertBar* bar = MakeBar();
    Wait(10);
    ASSERT_EQ(bar->GetActiveTab(), 0) << "the advert comes back after the score tab the bar opened with";

    scene.ClickOn(bar->GetSecondTab());
    EXPECT_EQ(bar->GetActiveTab(), 1);
    scene.User().Move(5, 5);
    scene.NextUpdate();
    for (int i = 0; i < 4; ++i) {
        Wait(10);
        EXPECT_EQ(bar->GetActiveTab(), 1) << "the clicked score tab gave way after " << (i + 1) * 10 << " s";
    }
    // Passing over the tab it already shows leaves the choice as it is.
    scene.User().Move(static_cast<int>(bar->GetSecondTab()->GetX()), static_cast<int>(bar->GetSecondTab()->GetY()));
    scene.NextUpdate();
    scene.User().Move(5, 5);
    scene.NextUpdate();
    Wait(10);
    EXPECT_EQ(bar->GetActiveTab(), 1);

    // The pointer passing over the advert tab and then the score tab: the advert returns.
    for (ButtonObject* tab : {bar->GetAdvertTab(), bar->GetSecondTab()}) {
        scene.User().Move(static_cast<int>(tab->GetX()), static_cast<int>(tab->GetY()));
        scene.NextUpdate();
    }
    EXPECT_EQ(bar->GetActiveTab(), 1);
    scene.User().Move(5, 5);
    scene.NextUpdate();
    Wait(10);
    EXPECT_EQ(bar->GetActiveTab(), 0);
}

// The side panel places the bar once the window has its size, as its layout does: the bar's size
// and place, the bar invalidated, then arranged. The tabs are drawn and pointed at where the
// arrangement put them.
TEST_F(AdvertBarTest, TabsArrangedAfterTheBarIsPlacedAreDrawnAndClickedThere)
{
    scene.User().Move(5, 5);
    AdvertBar* bar = scene.Add<AdvertBar>();
    bar->Show();
    // One update runs while the bar has no size or arranged tabs, so the later checks would catch
    // tabs still drawn or hit at their earlier place.
    scene.NextUpdate();
    const int height = kBelow + kRow * 5 + kHeader + kTab + 1;
    bar->SetSize(kWidth, height);
    bar->SetPos(kLeft + kWidth / 2, kTop + height / 2);
    bar->Invalidate();
    bar->Arrange();
    scene.NextUpdate();
    // The four colours of the tabs' skin. Any of them will do, as the two tabs need not be in the
    // same state.
    const std::vector<std::uint32_t> tabColours = {0x101010, 0x202020, 0x303030, 0x404040};
    for (ButtonObject* tab : {bar->GetAdvertTab(), bar->GetSecondTab()}) {
        ASSERT_NE(tab, nullptr);
        const int x = static_cast<int>(tab->GetX());
        const int y = static_cast<int>(tab->GetY());
        EXPECT_NE(std::find(tabColours.begin(), tabColours.end(), scene.PixelAt(x, y)), tabColours.end())
            << "tab at " << x << "," << y << " shows " << std::hex << scene.PixelAt(x, y);
    }
    EXPECT_EQ(bar->GetActiveTab(), 1);
    scene.ClickOn(bar->GetAdvertTab());
    scene.NextUpdate();
    EXPECT_EQ(bar->GetActiveTab(), 0) << "the advert tab answers where it is drawn";
}

TEST_F(AdvertBarTest, WithNoReturnsConfiguredTheScoreTabStays)
{
    // Written before the bar is made, which otherwise starts with two returns. The 30 seconds
    // below are three times the usual delay.
    ASSERT_TRUE(WritePrivateProfileString("GAMESET", "AdvertACMaxCount", "0", scene.app.GetIniPath()));
    scene.User().Move(5, 5);
    AdvertBar* bar = MakeBar();
    EXPECT_EQ(bar->GetReturnsLeft(), 0);
    Wait(30);
    EXPECT_EQ(bar->GetActiveTab(), 1);
}

TEST_F(AdvertBarTest, TheTableHoldsTheTotalAndThirtyRoundsAtMost)
{
    struct Case {
        int rounds;
        int columns;
    };
    // One column per round, at most 30, plus the total: 3 rounds give 4 and 40 give 31. With no
    // rounds there are still 2. The table is also never narrower than the bar, hence the std::max
    // below.
    const Case cases[] = {{0, 2}, {3, 4}, {40, 31}};
    for (const Case& c : cases) {
        AdvertBar* bar = MakeBar();
        PlayRounds(c.rounds);
        bar->RedrawHistory();
        const int width = std::max(c.columns * kColumn + AdvertBar::kNameColumn, kWidth);
        EXPECT_EQ(bar->GetHistory()->GetWidth(), width) << c.rounds << " rounds";
        EXPECT_EQ(bar->GetHistory()->GetHeight(), kHeader + 5 * kRow);
        scene.app.ClearExtra();
        scene.Root().DeleteObject(bar, FALSE);
    }
}

TEST_F(AdvertBarTest, OccupiedSeatsFillTheRowsFromTheTopWithoutGaps)
{
    // Seats 0, 2 and 4 are taken, yet rows 0, 1 and 2 must hold the names. The players sit down
    // before the bar is made because the test does not redraw the table.
    scene.app.Seat(SidePanelApp::Player(1001, "own", 0));
    scene.app.Seat(SidePanelApp::Player(1002, "two", 2));
    scene.app.Seat(SidePanelApp::Player(1003, "three", 4));
    AdvertBar* bar = MakeBar();
    CanvasObject* table = bar->GetHistory();
    // A row holds a name when the name's cell has a pixel that is neither background nor grid.
    auto named = [&](int row) {
        // The reference pixel lies left of the scanned area. For row 0 it is 3,25, and the scan
        // covers x 9 to 59 and y 26 to 40, stopping short of the row's last line so that the grid
        // does not count as a name.
        const COLORREF background = table->GetPixel(3, kHeader + 3 + row * kRow);
        for (int y = kHeader + 4 + row * kRow; y < kHeader + (row + 1) * kRow - 1; ++y) {
            for (int x = 9; x < 60; ++x) {
                if (table->GetPixel(x, y) != background) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(named(0));
    EXPECT_TRUE(named(1));
    EXPECT_TRUE(named(2));
    EXPECT_FALSE(named(3));
    EXPECT_FALSE(named(4));
}

TEST_F(AdvertBarTest, StepsSkipTheNameColumnAndStopAtTheTablesEnd)
{
    AdvertBar* bar = MakeBar();
    PlayRounds(40);
    bar->RedrawHistory();
    CanvasObject* table = bar->GetHistory();
    // How far the table has slid left under the bar: 0 at the start, growing with each step
    // forward.
    auto offset = [&] { return static_cast<int>(bar->GetLeft() - table->GetLeft()); };
    EXPECT_EQ(offset(), 0);
    bar->StepHistoryForward();
    EXPECT_EQ(offset(), 100);
    bar->StepHistoryForward();
    // The first step covers 100 pixels and later ones a column of 60; stepping back retraces the
    // same stops, 160, 100, 0.
    EXPECT_EQ(offset(), 160);
    bar->StepHistoryBack();
    EXPECT_EQ(offset(), 100);
    bar->StepHistoryBack();
    EXPECT_EQ(offset(), 0);
    for (int i = 0; i < 40; ++i) {
        bar->StepHistoryForward();
    }
    // The last step is cut short so that the table's right edge meets the bar's and no empty space
    // shows.
    EXPECT_EQ(offset(), static_cast<int>(table->GetWidth()) - kWidth);
    bar->RedrawHistory();
    EXPECT_EQ(offset(), 0) << "a redraw scrolls back to the start";
}

TEST_F(AdvertBarTest, ASeatedPlayerOfARandomSeatingRoomHasOnlyTheAdvert)
{
    // Set before the bar is made: the second tab and the table are then not created at all, so
    // callers must expect null from both getters.
    scene.app.SetFlags13(0x8);
    AdvertBar* bar = MakeBar();
    EXPECT_EQ(bar->GetSecondTab(), nullptr);
    EXPECT_EQ(bar->GetHistory(), nullptr);
    EXPECT_EQ(bar->GetActiveTab(), 0);
    bar->ShowAdvertTab();
    EXPECT_FALSE(page->shown) << "the bar never activates the advert itself";
}

TEST_F(AdvertBarTest, APressOnTheTableEndsTheReturnsAndTheSilverRoomLabelsTheSecondTab)
{
    scene.app.SetFlags12(0x4);
    AdvertBar* bar = MakeBar();
    // Events are handed straight to the bar under its own id, without pointer input.
    EventRecord press{bar->GetId(), AdvertBar::kTablePressed, 0, 0};
    bar->OnEvent(&press);
    EXPECT_EQ(bar->GetReturnsLeft(), 0);
    EventRecord advert{bar->GetId(), AdvertBar::kAdvertTab, 0, 0};
    bar->OnEvent(&advert);
    EventRecord score{bar->GetId(), AdvertBar::kScoreTab, 0, 0};
    bar->OnEvent(&score);
    // Switching to the advert and back does not bring the ended returns back.
    EXPECT_EQ(bar->GetReturnsLeft(), 0);
    bar->NavigateTo("http://page.example/");
    bar->ClickPageElement("x");
    // The last two entries, in order, show that the address and the element's id reach the page
    // unchanged.
    EXPECT_EQ(page->calls[page->calls.size() - 2], "go http://page.example/");
    EXPECT_EQ(page->calls.back(), "click x");
}

// Uses no fixture, so no factory is installed and the bar has no page; each call below must cope
// with that, and the active tab stays 0.
TEST(AdvertBarWithoutPage, WithoutAPageWindowNavigationAndShowingDoNothing)
{
    SidePanelScene scene;
    AdvertBar* bar = scene.Add<AdvertBar>();
    EXPECT_EQ(bar->GetPage(), nullptr);
    bar->NavigateTo("http://page.example/");
    bar->RefreshPage();
    bar->ShowAdvertTab();
    bar->ShowPageIfActive();
    EXPECT_EQ(bar->GetActiveTab(), 0);
}

} // namespace
