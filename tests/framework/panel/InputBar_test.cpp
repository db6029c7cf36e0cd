/*
 * Tests the input bar of the side panel: its row of buttons, the preset amounts, the two popup
 * menus and the path of a chat line from the input to the connection. Events are mostly handed to
 * the panel, which works with its bar, and results are read from the fake connection's chat and
 * sent lists or from the message boards. Time passes only when a test advances it, so the waiting
 * time between chat lines can be checked to the millisecond. The presets are read from a file in a
 * test folder, which has to be set up before the panel is made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/EditBoxObject.h"
#include "engine/controls/LinkButtonObject.h"
#include "engine/controls/PopupMenuObject.h"
#include "framework/panel/ChatBox.h"
#include "framework/panel/InputBar.h"
#include "framework/panel/PopMenu.h"
#include "framework/panel/SubSystem.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/Ini.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/panel/SidePanelScene.h"

namespace {

constexpr RECT kPanel{540, 30, 790, 590};

// Kept apart from the fixture because the menu test builds a fresh scene for every run. Call it
// before the panel is added, so the bar finds its skins when it is made.
void AddBarSkins(SidePanelScene& on)
{
    const std::vector<std::uint32_t> states = {0x101010, 0x202020, 0x303030, 0x404040};
    for (const char* name : {kBtnQuickChat, kBtnSendChat}) {
        on.AddSkin(name, 20, 20, states);
    }
    on.AddSkin(kInputBoxBkg, 60, 22, {0x505050});
    on.AddSkin(kBtnFace, 30, 20, states);
    on.AddSkin(kBtnClearChat, 30, 20, states);
    on.AddSkin(kBtnScreenshot, 40, 20, states);
    on.AddSkin(kBtnComplain, 20, 20, states);
    on.AddSkin(kBtnSafeBox, 20, 20, states);
    on.Root().SetIntSetting(50013, 1);
}

class InputBarTest : public ::testing::Test {
protected:
    InputBarTest()
    {
        // The user's file lies in the platform's folder, which the shared ini names.
        folders.SetPlatformProgram();
        AddBarSkins(scene);
    }

    // Each test makes the panel itself, which lets it seat a player or change the app beforehand.
    SubSystem* MakePanel() { return scene.AddPanel<SubSystem>(kPanel); }

    // The text is passed as a plain pointer that stays the caller's, unlike in Submit.
    void Send(SubSystem* panel, int code, const char* text, EventParam p2 = 0)
    {
        EventRecord record{panel->GetId(), code, ToEventParam(text), p2};
        panel->OnEvent(&record);
    }
    // The input box's submit hands its text over on the heap.
    void Submit(SubSystem* panel, const std::string& text)
    {
        // NewEventText makes the heap copy, and the receiver of this event takes it over; the test
        // does not free it.
        EventRecord record{panel->GetId(), 80000076, NewEventText(text), 0};
        panel->OnEvent(&record);
    }

    // Members are destroyed in reverse order, so the folders are still there while the scene and
    // its panel go.
    SettingsFolders folders;
    SidePanelScene scene;
};

TEST_F(InputBarTest, TheSystemButtonsStandInARowFromTheLeft)
{
    SubSystem* panel = MakePanel();
    InputBar* bar = panel->GetInputBar();
    ASSERT_NE(bar, nullptr);
    const double left = bar->GetLeft();
    // The buttons are 40 pixels apart. The left edge is a double, so the expected value is cut to
    // a whole number before it is compared.
    EXPECT_EQ(bar->GetButton(0)->GetX(), static_cast<int>(left + 20));
    EXPECT_EQ(bar->GetButton(1)->GetX(), static_cast<int>(left + 60));
    EXPECT_EQ(bar->GetButton(2)->GetX(), static_cast<int>(left + 100));
    EXPECT_EQ(bar->GetButton(5), nullptr);
}

TEST_F(InputBarTest, ThePresetsFallBackToTheDefaultsOnlyWithoutTheLastKey)
{
    // Only the presence of Fix5 decides. With Fix0 to Fix4 set but no Fix5, the stored values are
    // ignored and all six defaults apply; with Fix5 alone, it is used and the five missing keys
    // read as 0.
    struct Case {
        std::vector<std::pair<const char*, const char*>> keys;
        std::array<std::int32_t, 6> presets;
    };
    const Case cases[] = {
        {{}, {100, 200, 500, 1000, 10000, 30000}},
        {{{"Fix0", "1"}, {"Fix1", "2"}, {"Fix2", "3"}, {"Fix3", "4"}, {"Fix4", "5"}},
         {100, 200, 500, 1000, 10000, 30000}},
        {{{"Fix5", "77"}}, {0, 0, 0, 0, 0, 77}},
    };
    SubSystem* panel = MakePanel();
    const std::string file = scene.app.GetUserDataFile();
    // A find at position 0 means that the path starts with the test's platform folder. This has to
    // hold before anything is written, or the loop below would change a file elsewhere.
    ASSERT_EQ(file.rfind(folders.Platform(), 0), 0U) << file;
    // Writing an ini file does not make its folder, so the folder has to exist first.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    for (const Case& c : cases) {
        (void)WritePrivateProfileString("FIXDEPOSIT", nullptr, nullptr, file);
        // The null key above removed the whole section. Without that, Fix0 to Fix4 of the second
        // case would still be there in the third and spoil its zeros.
        for (const auto& [key, value] : c.keys) {
            ASSERT_TRUE(WritePrivateProfileString("FIXDEPOSIT", key, value, file));
        }
        panel->GetInputBar()->LoadFixDeposit();
        EXPECT_EQ(panel->GetInputBar()->GetPresets(), c.presets);
    }
}

TEST_F(InputBarTest, WhereSilverMayNotBeSetTheAmountsAreBoldAndDisabledButTheDialogsStay)
{
    SubSystem* panel = MakePanel();
    InputBar* bar = panel->GetInputBar();
    // No player has been seated in this test, and the menu is filled by hand rather than by
    // opening it.
    bar->FillDepositMenu();
    PopMenu* menu = bar->GetDepositMenu();
    ASSERT_NE(menu, nullptr);
    // Rows 0 to 5 are the six amounts; rows 6 and 7 open dialogs and so do not depend on whether
    // silver may be set.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(menu->GetItem(i)->IsEnabled()) << i;
        EXPECT_TRUE(menu->GetItem(i)->IsBold()) << i;
    }
    EXPECT_TRUE(menu->GetItem(6)->IsEnabled());
    EXPECT_TRUE(menu->GetItem(7)->IsEnabled());
    // 100 两
    EXPECT_EQ(menu->GetItem(0)->GetText(), "100 \xC1\xBD");
}

TEST_F(InputBarTest, AnAmountEqualToTheSilverSendsNothing)
{
    scene.app.Seat(SidePanelApp::Player(1001, "own", 1));
    SubSystem* panel = MakePanel();
    // The seated player has 10010, so the target equals what is there: a board tells so and no
    // request goes out.
    panel->GetInputBar()->SetSilverTo(10010);
    EXPECT_TRUE(scene.app.connection.sent.empty());
    ASSERT_EQ(scene.app.link.boards.size(), 1U);
    EXPECT_EQ(scene.app.link.boards[0],
              // 当前银子等于设定值。
              "\xB5\xB1\xC7\xB0\xD2\xF8\xD7\xD3\xB5\xC8\xD3\xDA\xC9\xE8\xB6\xA8\xD6\xB5\xA1\xA3");
    // A higher amount without a protection password to ask takes the difference at once.
    panel->GetInputBar()->SetSilverTo(12000);
    // Two requests go out in this order, and the second carries the difference, 12000 - 10010 =
    // 1990.
    ASSERT_EQ(scene.app.connection.sent.size(), 2U);
    EXPECT_EQ(scene.app.connection.sent[0].id, 200043);
    EXPECT_EQ(scene.app.connection.sent[1].id, 200041);
    EXPECT_EQ(scene.app.connection.sent[1].userId, 12000 - 10010);
    EXPECT_EQ(scene.app.connection.sent[1].answer, 0);
    // A lower one stores the difference.
    panel->GetInputBar()->SetSilverTo(10000);
    // The player's record still says 10010, as the fake connection only notes requests. The
    // difference is therefore 10010 - 10000 = 10, not 2000.
    EXPECT_EQ(scene.app.connection.sent.back().id, 200042);
    EXPECT_EQ(scene.app.connection.sent.back().userId, 10);
}

TEST_F(InputBarTest, TheQuickChatMenuOpensAboveItsButtonAndAPhraseIsSent)
{
    SubSystem* panel = MakePanel();
    InputBar* bar = panel->GetInputBar();
    PopupMenuObject* menu = bar->GetQuickChatMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Items().size(), 10U);
    Send(panel, 80000077, nullptr);
    EXPECT_TRUE(menu->IsShown());
    ButtonObject* button = bar->GetQuickChatButton();
    // The menu's right edge lines up with the button's, and its bottom edge rests on the button's
    // top.
    EXPECT_EQ(menu->GetRight(), button->GetRight());
    EXPECT_EQ(menu->GetBottom(), button->GetTop());
    // The menu is cast to BaseObject before it is turned into an event parameter, because the
    // parameter keeps no type and the address must be that of the base. The panel uses it to tell
    // which menu the phrase came from.
    Send(panel, 80000078, bar->GetPhrases().front().c_str(), ToEventParam(static_cast<BaseObject*>(menu)));
    EXPECT_FALSE(menu->IsShown());
    ASSERT_EQ(scene.app.connection.chat.size(), 1U);
    EXPECT_EQ(scene.app.connection.chat[0], bar->GetPhrases().front());
    // The choice above closed the menu, so the first of these two presses opens it and the second
    // closes it.
    Send(panel, 80000077, nullptr);
    Send(panel, 80000077, nullptr);
    EXPECT_FALSE(menu->IsShown()) << "a second press closes it";
}

// What a person sees of each menu, opened with a click on its button, and what a click on one of
// its rows does: the same whether a caller asked for the menu at the start, which makes its rows
// then, or nobody did until the click, which makes them on opening.
TEST(InputBarMenusTest, AMenuOpenedByItsButtonLooksAndActsTheSameWhetherItsRowsWereMadeAtTheStartOrOnOpening)
{
    SettingsFolders folders;
    folders.SetPlatformProgram();
    enum class Menu { QuickChat, Deposit };
    // Holds copies of everything a run is judged by, since the scene, its menu and its rows are
    // gone once the run returns.
    struct Opened {
        testimages::Picture picture;
        std::vector<std::string> captions;
        std::size_t rowsMadeOnOpening = 0;
        std::vector<std::int32_t> sent;
        std::vector<std::string> chat;
        bool shownAfterTheChoice = true;
    };
    // Runs one menu from click to choice in a scene of its own, so no run sees rows or sent
    // messages of another. It checks with EXPECT because ASSERT needs a function that returns
    // nothing.
    const auto open = [](Menu which, bool askedAtTheStart) {
        SidePanelScene on;
        AddBarSkins(on);
        SubSystem* panel = on.AddPanel<SubSystem>(kPanel);
        InputBar* bar = panel->GetInputBar();
        const auto menu = [&]() -> PopupMenuObject* {
            return which == Menu::QuickChat ? bar->GetQuickChatMenu()
                                            : static_cast<PopupMenuObject*>(bar->GetDepositMenu());
        };
        // Asking for the items is what makes the rows here; the count itself is not needed.
        if (askedAtTheStart) {
            (void)menu()->Items().size();
        }
        BaseObject* button = which == Menu::QuickChat ? static_cast<BaseObject*>(bar->GetQuickChatButton())
                                                      : on.Root().FindObject(InputBar::kSafeBoxButtonName);
        Opened opened;
        const std::size_t before = on.Objects().GetEntryCount();
        on.ClickOn(button);
        // Taken before menu() is called again, so that only objects made by the click are counted
        // and not any made by asking for the menu.
        opened.rowsMadeOnOpening = on.Objects().GetEntryCount() - before;
        PopupMenuObject* shown = menu();
        EXPECT_EQ(shown->IsShown(), 1);
        opened.picture = on.CaptureObject(*shown);
        for (LinkButtonObject* item : shown->Items()) {
            opened.captions.push_back(item->GetText());
        }
        // The third phrase; the last row of the silver menu, the safe box.
        on.ClickOn(shown->GetItem(which == Menu::QuickChat ? 2 : 7));
        // Read right after the click on the row, to show that a choice closes the menu.
        opened.shownAfterTheChoice = shown->IsShown() != 0;
        for (const PanelConnection::Sent& sent : on.app.connection.sent) {
            opened.sent.push_back(sent.id);
        }
        opened.chat = on.app.connection.chat;
        return opened;
    };
    for (const Menu which : {Menu::QuickChat, Menu::Deposit}) {
        const char* name = which == Menu::QuickChat ? "quick chat" : "silver";
        const Opened early = open(which, true);
        const Opened late = open(which, false);
        EXPECT_EQ(early.rowsMadeOnOpening, 0U) << name;
        // A row adds at least two objects, so ten phrases need 20 or more and the eight silver
        // rows 16 or more.
        EXPECT_GE(late.rowsMadeOnOpening, 2 * early.captions.size()) << name << ": each row and its face";
        // Two empty pictures would be equal, so the comparison of pixels below means something
        // only if there is a picture at all.
        ASSERT_GT(early.picture.width, 0) << name;
        const std::set<std::uint32_t> colours(early.picture.argb.begin(), early.picture.argb.end());
        // A menu drawn as a blank box would have one or two colours and could still match its
        // twin.
        EXPECT_GT(colours.size(), 2U) << name << ": the frame, the rows and their captions";
        EXPECT_EQ(late.picture.width, early.picture.width) << name;
        EXPECT_EQ(late.picture.height, early.picture.height) << name;
        // The comparison is done inside EXPECT_TRUE, so a mismatch does not print both pixel
        // arrays.
        EXPECT_TRUE(late.picture.argb == early.picture.argb) << name << ": the opened menu's pixels";
        EXPECT_EQ(late.captions, early.captions) << name;
        EXPECT_EQ(late.sent, early.sent) << name;
        EXPECT_EQ(late.chat, early.chat) << name;
        EXPECT_FALSE(late.shownAfterTheChoice) << name;
        EXPECT_FALSE(early.shownAfterTheChoice) << name;
    }
    // The loop only proves that both ways agree. The checks from here on pin down the result they
    // agree on.
    const Opened quick = open(Menu::QuickChat, false);
    ASSERT_EQ(quick.captions.size(), 10U);
    ASSERT_EQ(quick.chat.size(), 1U);
    EXPECT_EQ(quick.chat[0], quick.captions[2]) << "the clicked phrase is said";
    const Opened deposit = open(Menu::Deposit, false);
    ASSERT_EQ(deposit.captions.size(), 8U);
    // 100 两
    EXPECT_EQ(deposit.captions[0], "100 \xC1\xBD");
    EXPECT_EQ(deposit.sent, (std::vector<std::int32_t>{200040})) << "the safe box is asked for";
}

TEST_F(InputBarTest, ChatLinesAreCutToTheLimitAndHeldBackWithinTwoSeconds)
{
    SubSystem* panel = MakePanel();
    // Longer than both limits tested here, so the length that arrives is the limit: 60 bytes now,
    // 250 after the flags are set.
    const std::string long300(300, 'x');
    Submit(panel, long300);
    ASSERT_EQ(scene.app.connection.chat.size(), 1U);
    EXPECT_EQ(scene.app.connection.chat[0].size(), 60U);
    scene.AdvanceMs(1999);
    Submit(panel, "second");
    EXPECT_EQ(scene.app.connection.chat.size(), 1U) << "held back";
    // This makes exactly 2000 ms since the first line. The third line passes although the second
    // was tried 1 ms ago, so a line held back does not restart the wait. It is also dropped rather
    // than queued, as "third" comes next in the list.
    scene.AdvanceMs(1);
    Submit(panel, "third");
    ASSERT_EQ(scene.app.connection.chat.size(), 2U);
    EXPECT_EQ(scene.app.connection.chat[1], "third");
    // A member may say 250 bytes; a privileged player is never held back.
    GamePlayerRecord own = SidePanelApp::Player(1001, "own", 1);
    own.flags = 0x1 | 0x1000;
    scene.app.Seat(own);
    // The clock does not move between these lines, so "at once" arrives only because the wait does
    // not apply to this player.
    Submit(panel, long300);
    Submit(panel, "at once");
    ASSERT_EQ(scene.app.connection.chat.size(), 4U);
    EXPECT_EQ(scene.app.connection.chat[2].size(), 250U);
    Submit(panel, "");
    EXPECT_EQ(scene.app.connection.chat.size(), 4U) << "an empty line is not sent";
}

TEST_F(InputBarTest, AnEmoticonGoesOutAtOnceIntoAnEmptyInputAndJoinsTextThatIsThere)
{
    SubSystem* panel = MakePanel();
    InputBar* bar = panel->GetInputBar();
    Send(panel, 80000073, "#ab");
    ASSERT_EQ(scene.app.connection.chat.size(), 1U);
    bar->PutText("hello");
    // Moves well past the two seconds, so the unchanged chat count below shows that the code
    // joined the text and not that a line was held back.
    scene.AdvanceMs(5000);
    Send(panel, 80000073, "#cd");
    EXPECT_EQ(scene.app.connection.chat.size(), 1U);
    // "hello" alone makes five elements; anything above that is the emoticon code added to it.
    EXPECT_GT(bar->GetInputElementCount(), 5);
    Send(panel, 80000074, "#ef");
    EXPECT_EQ(scene.app.connection.chat.size(), 1U) << "a right click always goes into the input";
}

} // namespace
