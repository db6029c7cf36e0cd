/*
 * Drives the deposit presets dialog in a test scene and checks what it shows, returns and writes.
 * The fixture opens it with six presets, setting them before the dialog is shown, and steps the
 * scene after opening or typing. The tests then read the outcome from the inputs, from GetValues
 * and from the FIXDEPOSIT section of the user's ini file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/controls/ButtonObject.h"
#include "engine/scene/CanvasObject.h"
#include "framework/panel/InputBox.h"
#include "framework/panel/InputEdit.h"
#include "framework/panel/SetDepositDlg.h"
#include "platform/Ini.h"
#include "platform/Paths.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/panel/PanelScene.h"

namespace {

class SetDepositDlgTest : public ::testing::Test {
protected:
    SetDepositDlgTest()
    {
        folders.SetPlatformProgram();
        std::filesystem::create_directories(platform::NativePath(folders.Platform() + "users"));
        // As the input bar makes it.
        dialog = scene.Add<SetDepositDlg>();
        dialog->Setup();
        dialog->SetDraggable(true);
        dialog->SetZ(SetDepositDlg::kDepth);
    }
    // As the input bar opens it.
    void Open(const SetDepositDlg::Values& presets)
    {
        dialog->SetValues(presets);
        dialog->SetPos(scene.Width() / 2.0, scene.Height() / 2.0);
        dialog->Show();
        dialog->Invalidate();
        scene.NextUpdate();
    }
    // Reads the file, not the dialog; the fallback "(none)" tells a key that was never written
    // from a stored "0".
    std::string Stored(int index)
    {
        return GetPrivateProfileString("FIXDEPOSIT", "Fix" + std::to_string(index), "(none)", app.GetUserDataFile());
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < SetDepositDlg::kPresetCount; ++i) {
            texts.push_back(dialog->GetInput(i)->GetText());
        }
        return texts;
    }
    // Clears the input and types the digits into it, as the user does.
    void TypeInto(int index, const std::string& digits)
    {
        InputBox* input = dialog->GetInput(index);
        input->Clear();
        input->Focus();
        for (const char digit : digits) {
            // Key code and character code are the same number for digits, '7' being 0x37 in both
            // calls; lower-case letters do not share this.
            scene.User().KeyDown(static_cast<std::uint32_t>(digit));
            scene.User().Char(static_cast<std::uint8_t>(digit));
        }
        scene.NextUpdate();
    }

    // Members are destroyed in reverse order, so the folders outlast the application and the
    // scene.
    SettingsFolders folders;
    PanelTestApp app{"Table"};
    PanelScene scene;
    SetDepositDlg* dialog = nullptr;
};

TEST_F(SetDepositDlgTest, OkWritesEachInputsValueAndAnEmptyInputCountsZero)
{
    Open({1000, 5000, 10000, 50000, 100000, 500000});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1000", "5000", "10000", "50000", "100000", "500000"}));
    // Input 3 goes from 50000 to empty and must come back as 0, while 777 replaces 500000 in input
    // 5; the other four keep their presets.
    dialog->GetInput(3)->Clear();
    TypeInto(5, "777");
    scene.ClickOn(dialog->GetOkButton());
    EXPECT_EQ(dialog->IsShown(), 0);
    EXPECT_EQ(dialog->GetValues(), (SetDepositDlg::Values{1000, 5000, 10000, 0, 100000, 777}));
    const char* stored[] = {"1000", "5000", "10000", "0", "100000", "777"};
    for (int i = 0; i < SetDepositDlg::kPresetCount; ++i) {
        EXPECT_EQ(Stored(i), stored[i]) << "Fix" << i;
    }
}

TEST_F(SetDepositDlgTest, CancelAndTheCornerWriteNothingAndTheNextOpeningShowsThePresetsAgain)
{
    // Both ways out use the same dialog and settings, so a value written in the first pass would
    // also fail the second.
    for (const bool corner : {false, true}) {
        Open({1, 2, 3, 4, 5, 6});
        TypeInto(0, "99");
        scene.ClickOn(corner ? dialog->GetCloseButton() : dialog->GetCancelButton());
        EXPECT_EQ(dialog->IsShown(), 0) << corner;
        EXPECT_EQ(Stored(0), "(none)") << corner;
        EXPECT_EQ(dialog->GetValues()[0], 1) << corner;
        Open({1, 2, 3, 4, 5, 6});
        EXPECT_EQ(Texts()[0], "1") << corner;
    }
}

TEST_F(SetDepositDlgTest, AnInputTakesNoMoreThanEightDigits)
{
    Open({0, 0, 0, 0, 0, 0});
    TypeInto(2, "1234567890");
    EXPECT_EQ(dialog->GetInput(2)->GetText(), "12345678");
    dialog->SetValues({123456789, 0, 0, 0, 0, 0});
    EXPECT_EQ(dialog->GetInput(0)->GetText(), "12345678") << "a preset too long for the input is cut as typing is";
}

TEST_F(SetDepositDlgTest, TheRowsStandTwentyFivePixelsApartInTheContent)
{
    Open({0, 0, 0, 0, 0, 0});
    RECT client{};
    dialog->GetClientRect(&client);
    CanvasObject* content = dialog->GetContent();
    ASSERT_NE(content, nullptr);
    // The content is inset by 15 pixels on each side of the client area, which takes 30 from both
    // dimensions.
    EXPECT_EQ(content->GetCanvasWidth(), client.right - client.left - 30);
    EXPECT_EQ(content->GetCanvasHeight(), client.bottom - client.top - 30);
    EXPECT_DOUBLE_EQ(content->GetLeft(), dialog->GetLeft() + client.left + 15);
    EXPECT_DOUBLE_EQ(content->GetTop(), dialog->GetTop() + client.top + 15);
    for (int i = 0; i < SetDepositDlg::kPresetCount; ++i) {
        InputBox* input = dialog->GetInput(i);
        EXPECT_EQ(input->GetWidth(), 90) << i;
        EXPECT_DOUBLE_EQ(input->GetX(), content->GetLeft() + 110) << i;
        // Row 0 lies 47 pixels below the content's top, row 5 at 40 + 125 + 7 = 172.
        EXPECT_DOUBLE_EQ(input->GetY(), content->GetTop() + 40 + 25 * i + 7) << i;
        EXPECT_EQ(input->GetEditFlags(), InputEdit::kDefaultFlags) << i;
    }
    ButtonObject* ok = dialog->GetOkButton();
    ButtonObject* cancel = dialog->GetCancelButton();
    // Multiplying before the integer division matters: a client height of 305 gives 2745 / 10 =
    // 274, where dividing first would give 270.
    EXPECT_DOUBLE_EQ(ok->GetY(), dialog->GetTop() + client.top + (client.bottom - client.top) * 9 / 10 + 2);
    EXPECT_DOUBLE_EQ(cancel->GetY(), ok->GetY());
    // The buttons mirror each other about the content's X, each 12 pixels plus half a button away.
    EXPECT_DOUBLE_EQ(ok->GetX(), content->GetX() - 12 - PanelScene::kButtonWidth / 2);
    EXPECT_DOUBLE_EQ(cancel->GetX(), content->GetX() + 12 + PanelScene::kButtonWidth / 2);
    // The rule under the rows, in its colour.
    const int ruleY = content->GetCanvasHeight() * 5 / 6 + 5;
    // Sampled in the middle column; a canvas 270 high puts the rule at 225 + 5 = 230.
    EXPECT_EQ(content->GetPixel(content->GetCanvasWidth() / 2, ruleY), 0x64A08Cu);
}

} // namespace
