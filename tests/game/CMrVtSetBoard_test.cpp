/*
 * Clicks through a settings board of five check boxes and checks that its values change on OK and
 * at no other time. The board gets pointers to five integers: its boxes start from them, OK writes
 * the boxes back and tells the object named "MainGame", and Cancel restores the boxes. The fixture
 * owns the integers and turns rows and buttons into scene coordinates, so most tests go through
 * real pointer input. The last two tests make the board without values, once with no application
 * and once with one whose settings it then edits.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "cardgame/CCardMainView.h"
#include "engine/controls/CheckBoxObject.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/CMrVtSetBoard.h"
#include "game/GameResourceNames.h"
#include "tests/engine/controls/ControlScene.h"
#include "tests/game/MrVtTestFrame.h"

namespace {

constexpr int kBoardW = 260;
constexpr int kBoardH = 215;
constexpr int kCentreX = 200;
constexpr int kCentreY = 150;

// A settings board in the middle of the scene, over five values the test owns, with a probe named
// "MainGame" that notes the settings-changed events.
class SetBoardTest : public ::testing::Test {
protected:
    SetBoardTest()
    {
        scene.AddSkin(kBitGameSetBoard, kBoardW, kBoardH, {0x808080});
        scene.AddSkin(kCheckBox, 16, 16, {0xFFFFFF, 0x00FF00});
        // The four frames share one colour, as no test here looks at how the buttons are drawn.
        scene.AddSkin(kBtnGameSetOk, 76, 30, {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF});
        scene.AddSkin(kBtnGameSetCancel, 76, 30, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000});
        mainGame = scene.AddProbe();
        mainGame->SetName("MainGame");
    }
    // Binds the board to the fixture's own array, so whatever OK writes can be read straight from
    // values.
    void Make(std::array<int, CMrVtSetBoard::kRows> start)
    {
        values = start;
        CMrVtSetBoard::OptionValues bound{};
        for (int row = 0; row < CMrVtSetBoard::kRows; ++row) {
            bound[row] = &values[row];
        }
        auto owned = std::make_unique<CMrVtSetBoard>(bound);
        // The plain pointer is taken before the move, after which owned is empty and the scene's
        // root owns the board.
        board = owned.get();
        scene.Root().AddObject(std::move(owned));
        board->SetPos(kCentreX, kCentreY);
        board->Show();
        board->Invalidate();
    }
    int Left() const { return kCentreX - kBoardW / 2; }
    // Integer division: 215 / 2 is 107, so the top is 43. Row 0 is then clicked at 43 + 45 = 88
    // and row 4 at 188.
    int Top() const { return kCentreY - kBoardH / 2; }
    void ClickAt(int x, int y)
    {
        scene.User().Move(x, y);
        scene.User().Click(x, y);
        scene.NextUpdate();
    }
    // The right part of a row's label, clear of its check box.
    void ClickLabel(int row) { ClickAt(kCentreX + 60, Top() + 45 + 25 * row); }
    void ClickBox(int row) { ClickAt(Left() + 40, Top() + 45 + 25 * row); }
    void ClickOk() { ClickAt(Left() + 84, Top() + 187); }
    void ClickCancel() { ClickAt(Left() + 176, Top() + 187); }
    std::array<int, CMrVtSetBoard::kRows> Boxes()
    {
        std::array<int, CMrVtSetBoard::kRows> states{};
        for (int row = 0; row < CMrVtSetBoard::kRows; ++row) {
            CheckBoxObject* box = board->GetCheckBox(row);
            // -1 marks a missing box, so it cannot pass for one that is off.
            states[row] = box != nullptr ? box->GetState() : -1;
        }
        return states;
    }
    std::size_t SettingsChanged()
    {
        // Counts over the whole log of the test, not since the last click.
        return scene.Log().Count(ProbeLog::Kind::Event, mainGame->GetId(), CCardMainView::kEventSettingsChanged);
    }

    ControlScene scene{400, 300};
    ProbeObject* mainGame = nullptr;
    CMrVtSetBoard* board = nullptr;
    std::array<int, CMrVtSetBoard::kRows> values{};
};

TEST_F(SetBoardTest, TheBoxesStartAtTheValuesAndTheBoardIsDraggableAtItsDepth)
{
    Make({1, 0, 1, 0, 1});
    EXPECT_EQ(Boxes(), (std::array<int, 5>{1, 0, 1, 0, 1}));
    EXPECT_EQ(board->GetZ(), 80000);
    EXPECT_TRUE(board->GetFlags() & ObjectFlags::kTopmost);
}

TEST_F(SetBoardTest, EachLabelTogglesItsOwnRowAndOkWritesExactlyThatValue)
{
    // The label's row decides which application value OK changes: a mix-up of rows or commands
    // would write another option.
    for (int row = 0; row < CMrVtSetBoard::kRows; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // Resets the integers in place. The board keeps pointing at the same array, so it can be
        // used again for the next row.
        values = {};
        if (board != nullptr) {
            board->Show();
            board->Invalidate();
        } else {
            Make({0, 0, 0, 0, 0});
        }
        // Brings the boxes back to the zeroed values; the box of the row before was on when OK was
        // clicked.
        board->RevertSettings();
        ClickLabel(row);
        std::array<int, 5> expected{};
        expected[row] = 1;
        EXPECT_EQ(Boxes(), expected);
        EXPECT_EQ(values, (std::array<int, 5>{})) << "a click alone changes no value";
        ClickOk();
        EXPECT_EQ(values, expected);
        EXPECT_FALSE(board->IsShown());
    }
}

TEST_F(SetBoardTest, CancelPutsTheBoxesBackAndTheValuesStay)
{
    Make({0, 1, 0, 0, 0});
    // From {0, 1, 0, 0, 0}, row 0 goes on through its box, row 1 goes off and row 4 goes on
    // through their labels, which covers both ways to click and both directions.
    ClickBox(0);
    ClickLabel(1);
    ClickLabel(4);
    EXPECT_EQ(Boxes(), (std::array<int, 5>{1, 0, 0, 0, 1}));
    ClickCancel();
    EXPECT_FALSE(board->IsShown());
    EXPECT_EQ(values, (std::array<int, 5>{0, 1, 0, 0, 0}));
    EXPECT_EQ(SettingsChanged(), 0u);
    board->Show();
    EXPECT_EQ(Boxes(), (std::array<int, 5>{0, 1, 0, 0, 0})) << "the next opening shows the old state";
}

TEST_F(SetBoardTest, OkWithoutAChangeStillTellsMainGame)
{
    Make({1, 1, 0, 0, 1});
    ClickOk();
    // The event is sent even though no value differs, so its receiver cannot take it as proof of a
    // change.
    EXPECT_EQ(SettingsChanged(), 1u);
    EXPECT_EQ(values, (std::array<int, 5>{1, 1, 0, 0, 1}));
}

TEST_F(SetBoardTest, ALabelClickedTwiceRestoresItsBox)
{
    Make({0, 0, 1, 0, 0});
    ClickLabel(2);
    EXPECT_EQ(Boxes()[2], 0);
    ClickLabel(2);
    EXPECT_EQ(Boxes()[2], 1);
}

TEST_F(SetBoardTest, TheBoardMovesWithItsParts)
{
    Make({0, 0, 0, 0, 0});
    board->MoveBy(-40, 20);
    // Left() and Top() still describe the place the board was made at, so the shift of -40 and 20
    // is added by hand. The click falls on row 3's box, and the next one on OK.
    ClickAt(Left() - 40 + 40, Top() + 20 + 45 + 25 * 3);
    ClickAt(Left() - 40 + 84, Top() + 20 + 187);
    EXPECT_EQ(values, (std::array<int, 5>{0, 0, 0, 1, 0}));
}

TEST(SetBoardUnbound, WithoutBoundValuesTheBoxesStartOffAndOkIsHarmless)
{
    ControlScene scene{400, 300};
    scene.AddSkin(kBitGameSetBoard, kBoardW, kBoardH, {0x808080});
    scene.AddSkin(kCheckBox, 16, 16, {0xFFFFFF, 0x00FF00});
    // Made with neither values nor an application, so the boxes have nothing to start from and OK
    // has nowhere to write.
    CMrVtSetBoard* board = scene.Add<CMrVtSetBoard>();
    ASSERT_NE(board->GetCheckBox(0), nullptr);
    EXPECT_EQ(board->GetCheckBox(0)->GetState(), 0);
    // The button skins are not loaded here, so the label and OK are sent as events instead of
    // clicks.
    EventRecord label{0, CMrVtSetBoard::kLabelEvents[0], 0, 0};
    board->OnEvent(&label);
    EventRecord ok{0, CMrVtSetBoard::kEventOk, 0, 0};
    EXPECT_EQ(board->OnEvent(&ok), 1);
    // Rows run from 0 to 4; an index past the last gives null.
    EXPECT_EQ(board->GetCheckBox(5), nullptr);
}

TEST(SetBoardOfTheApp, MadeWithoutValuesItEditsTheGameApplicationsSettings)
{
    MrVtTestApp app;
    // A reference to the application's own settings, so what OK writes shows up here. The
    // application is made before the board, which takes its starting values from it.
    CMrVtApp::GameSettings& settings = app.Settings();
    settings.music = 1;
    settings.soundEffect = 0;
    settings.cardSelect = 1;
    settings.rejectPassSound = 0;
    settings.rejectKanPaiAsk = 0;
    ControlScene scene{400, 300};
    scene.AddSkin(kBitGameSetBoard, kBoardW, kBoardH, {0x808080});
    scene.AddSkin(kCheckBox, 16, 16, {0xFFFFFF, 0x00FF00});
    CMrVtSetBoard* board = scene.Add<CMrVtSetBoard>();
    EXPECT_EQ(board->GetCheckBox(0)->GetState(), 1);
    EXPECT_EQ(board->GetCheckBox(2)->GetState(), 1);
    EXPECT_EQ(board->GetCheckBox(4)->GetState(), 0);
    EventRecord label{0, CMrVtSetBoard::kLabelEvents[4], 0, 0};
    board->OnEvent(&label);
    EventRecord ok{0, CMrVtSetBoard::kEventOk, 0, 0};
    board->OnEvent(&ok);
    EXPECT_EQ(settings.rejectKanPaiAsk, 1);
    // Row 4 alone was toggled, so a setting that was on must still be on after OK.
    EXPECT_EQ(settings.music, 1);
}

} // namespace
