#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/EditBoxObject.h"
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

class InputBarTest : public ::testing::Test {
protected:
    InputBarTest()
    {
        // The user's file lies in the platform's folder, which the shared ini names.
        folders.SetPlatformProgram();
        const std::vector<std::uint32_t> states = {0x101010, 0x202020, 0x303030, 0x404040};
        for (const char* name : {kBtnQuickChat, kBtnSendChat}) {
            scene.AddSkin(name, 20, 20, states);
        }
        scene.AddSkin(kInputBoxBkg, 60, 22, {0x505050});
        scene.AddSkin(kBtnFace, 30, 20, states);
        scene.AddSkin(kBtnClearChat, 30, 20, states);
        scene.AddSkin(kBtnScreenshot, 40, 20, states);
        scene.AddSkin(kBtnComplain, 20, 20, states);
        scene.AddSkin(kBtnSafeBox, 20, 20, states);
        scene.Root().SetIntSetting(50013, 1);
    }

    SubSystem* MakePanel()
    {
        SubSystem* panel = scene.Add<SubSystem>();
        panel->SetName("SubSystem");
        panel->SetRect(kPanel);
        return panel;
    }

    void Send(SubSystem* panel, int code, const char* text, EventParam p2 = 0)
    {
        EventRecord record{panel->GetId(), code, ToEventParam(text), p2};
        panel->OnEvent(&record);
    }
    // The input box's submit hands its text over on the heap.
    void Submit(SubSystem* panel, const std::string& text)
    {
        EventRecord record{panel->GetId(), 80000076, NewEventText(text), 0};
        panel->OnEvent(&record);
    }

    SettingsFolders folders;
    SidePanelScene scene;
};

TEST_F(InputBarTest, TheSystemButtonsStandInARowFromTheLeft)
{
    SubSystem* panel = MakePanel();
    InputBar* bar = panel->GetInputBar();
    ASSERT_NE(bar, nullptr);
    const double left = bar->GetLeft();
    EXPECT_EQ(bar->GetButton(0)->GetX(), static_cast<int>(left + 20));
    EXPECT_EQ(bar->GetButton(1)->GetX(), static_cast<int>(left + 60));
    EXPECT_EQ(bar->GetButton(2)->GetX(), static_cast<int>(left + 100));
    EXPECT_EQ(bar->GetButton(5), nullptr);
}

TEST_F(InputBarTest, ThePresetsFallBackToTheDefaultsOnlyWithoutTheLastKey)
{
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
    ASSERT_EQ(file.rfind(folders.Platform(), 0), 0U) << file;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    for (const Case& c : cases) {
        (void)WritePrivateProfileString("FIXDEPOSIT", nullptr, nullptr, file);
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
    bar->FillDepositMenu();
    PopMenu* menu = bar->GetDepositMenu();
    ASSERT_NE(menu, nullptr);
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
    panel->GetInputBar()->SetSilverTo(10010);
    EXPECT_TRUE(scene.app.connection.sent.empty());
    ASSERT_EQ(scene.app.link.boards.size(), 1U);
    EXPECT_EQ(scene.app.link.boards[0],
              // 当前银子等于设定值。
              "\xB5\xB1\xC7\xB0\xD2\xF8\xD7\xD3\xB5\xC8\xD3\xDA\xC9\xE8\xB6\xA8\xD6\xB5\xA1\xA3");
    // A higher amount without a protection password to ask takes the difference at once.
    panel->GetInputBar()->SetSilverTo(12000);
    ASSERT_EQ(scene.app.connection.sent.size(), 2U);
    EXPECT_EQ(scene.app.connection.sent[0].id, 200043);
    EXPECT_EQ(scene.app.connection.sent[1].id, 200041);
    EXPECT_EQ(scene.app.connection.sent[1].userId, 12000 - 10010);
    EXPECT_EQ(scene.app.connection.sent[1].answer, 0);
    // A lower one stores the difference.
    panel->GetInputBar()->SetSilverTo(10000);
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
    EXPECT_EQ(menu->GetRight(), button->GetRight());
    EXPECT_EQ(menu->GetBottom(), button->GetTop());
    Send(panel, 80000078, bar->GetPhrases().front().c_str(), ToEventParam(static_cast<BaseObject*>(menu)));
    EXPECT_FALSE(menu->IsShown());
    ASSERT_EQ(scene.app.connection.chat.size(), 1U);
    EXPECT_EQ(scene.app.connection.chat[0], bar->GetPhrases().front());
    Send(panel, 80000077, nullptr);
    Send(panel, 80000077, nullptr);
    EXPECT_FALSE(menu->IsShown()) << "a second press closes it";
}

TEST_F(InputBarTest, ChatLinesAreCutToTheLimitAndHeldBackWithinTwoSeconds)
{
    SubSystem* panel = MakePanel();
    const std::string long300(300, 'x');
    Submit(panel, long300);
    ASSERT_EQ(scene.app.connection.chat.size(), 1U);
    EXPECT_EQ(scene.app.connection.chat[0].size(), 60U);
    scene.AdvanceMs(1999);
    Submit(panel, "second");
    EXPECT_EQ(scene.app.connection.chat.size(), 1U) << "held back";
    scene.AdvanceMs(1);
    Submit(panel, "third");
    ASSERT_EQ(scene.app.connection.chat.size(), 2U);
    EXPECT_EQ(scene.app.connection.chat[1], "third");
    // A member may say 250 bytes; a privileged player is never held back.
    GamePlayerRecord own = SidePanelApp::Player(1001, "own", 1);
    own.flags = 0x1 | 0x1000;
    scene.app.Seat(own);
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
    scene.AdvanceMs(5000);
    Send(panel, 80000073, "#cd");
    EXPECT_EQ(scene.app.connection.chat.size(), 1U);
    EXPECT_GT(bar->GetInputElementCount(), 5);
    Send(panel, 80000074, "#ef");
    EXPECT_EQ(scene.app.connection.chat.size(), 1U) << "a right click always goes into the input";
}

} // namespace
