/*
 * Opens the dialogs that belong to the input bar and checks what they show and what they send.
 * Each test sets the answers of the scene's fake connection first, then sends an event code
 * straight to the bar, and finally looks at the dialog, the message boards or the list of sent
 * requests.
 */
#include <gtest/gtest.h>

#include "framework/panel/InputBar.h"
#include "framework/panel/NumKeyPadDlg.h"
#include "framework/panel/SafeBoxDlg.h"
#include "framework/panel/SetDepositDlg.h"
#include "framework/panel/SubSystem.h"
#include "framework/shell/ShellResourceNames.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/panel/SidePanelScene.h"

namespace {

constexpr char kKeyPadName[] = "NumKeyPadDlg";

constexpr RECT kPanel{540, 30, 790, 590};

class InputBarDialogsTest : public ::testing::Test {
protected:
    InputBarDialogsTest()
    {
        // Done before the panel and its bar are made, so both start with the test's own folders.
        folders.SetPlatformProgram();
        panel = scene.AddPanel<SubSystem>(kPanel);
        bar = panel->GetInputBar();
    }

    void Send(int code, EventParam p1 = 0)
    {
        EventRecord record{bar->GetId(), code, p1, 0};
        bar->OnEvent(&record);
    }

    // Declared before the scene, so the folders are destroyed after it and outlast the panel.
    SettingsFolders folders;
    SidePanelScene scene;
    SubSystem* panel = nullptr;
    InputBar* bar = nullptr;
};

TEST_F(InputBarDialogsTest, TheSafeBoxOpensOnItsBalanceOrTellsThatItCouldNot)
{
    // A result of 0 stands for a failed request: no dialog is made, and one board carries the
    // message instead.
    scene.app.connection.safeBoxResult = 0;
    Send(InputBar::kOpenSafeBox);
    EXPECT_EQ(bar->GetSafeBox(), nullptr);
    ASSERT_EQ(scene.app.link.boards.size(), 1U);
    // 保险箱打开失败。
    EXPECT_EQ(scene.app.link.boards[0], "\xB1\xA3\xCF\xD5\xCF\xE4\xB4\xF2\xBF\xAA\xCA\xA7\xB0\xDC\xA1\xA3");
    scene.app.connection.safeBoxResult = 1;
    scene.app.connection.safeBoxBalance = 4321;
    Send(InputBar::kOpenSafeBox);
    SafeBoxDlg* dialog = bar->GetSafeBox();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetBalance(), 4321);
    EXPECT_EQ(dialog->GetX(), scene.Width() / 2);
}

TEST_F(InputBarDialogsTest, TheQuickSetDialogShowsThePresets)
{
    // No presets were stored, so the defaults are loaded, and the last of them is 30000.
    bar->LoadFixDeposit();
    Send(InputBar::kQuickSet);
    SetDepositDlg* dialog = bar->GetSetDepositDlg();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetValues()[5], 30000);
}

TEST_F(InputBarDialogsTest, AHigherAmountAsksForThePasswordAndTheKeypadsOkTakesThatPreset)
{
    scene.app.Seat(SidePanelApp::Player(1001, "own", 1));
    scene.app.SetFlags12(0x4);
    scene.app.SetFlags13(0x1000000);
    bar->LoadFixDeposit();
    scene.app.connection.passwordResult = 1;
    // The second argument is the index of the preset, not the amount.
    Send(InputBar::kPresetChosen, 5); // 30000, above the 10010 the player has
    auto* keypad = dynamic_cast<NumKeyPadDlg*>(scene.Root().FindObject(kKeyPadName));
    ASSERT_NE(keypad, nullptr);
    EXPECT_TRUE(keypad->IsShown());
    EXPECT_EQ(keypad->GetMode(), 1);
    // The keypad's OK is sent by hand, without typing a password. The bar has to remember the
    // chosen preset from the earlier event, as this one does not carry it.
    Send(InputBar::kKeyPadOk);
    ASSERT_FALSE(scene.app.connection.sent.empty());
    EXPECT_EQ(scene.app.connection.sent.back().id, 200041);
    // What is requested is the difference, 30000 - 10010 = 19990, not the preset itself.
    EXPECT_EQ(scene.app.connection.sent.back().userId, 30000 - 10010);
}

} // namespace
