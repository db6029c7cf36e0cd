/*
 * Checks the emoticon picker as a grid of cells: how entries spread over pages, what the mouse
 * shows over a cell and what a click reports. MakePicker builds a picker whose small pictures each
 * have their own colour, so a pixel read from the grid tells which entry a cell holds. Mouse input
 * goes through the scene's user and takes effect by the next update, while page changes are sent
 * straight to the picker as events. Choices arrive at a probe object named "SubSystem", whose hook
 * stores them for the tests to compare.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/panel/FacePanel.h"
#include "framework/shell/ShellResourceNames.h"
#include "tests/framework/panel/PanelScene.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 8;
constexpr int kCell = 32;
constexpr int kGap = 2;
// The gap lies on both sides of a cell, so neighbouring cells are 32 + 2 * 2 = 36 pixels apart.
constexpr int kPitch = kCell + 2 * kGap;
constexpr int kLeft = 20;
constexpr int kTop = 20;

// Pads the number to two digits, so entry 5 is "e05". The highest entry used here is 99, which
// fits the buffer easily.
std::string Name(int i)
{
    char name[8];
    std::snprintf(name, sizeof name, "e%02d", i);
    return name;
}

class FacePanelTest : public ::testing::Test {
protected:
    FacePanelTest()
    {
        for (const char* button : {kBtnFacePrevPage, kBtnFaceNextPage}) {
            scene.AddSkin(button, 20, 20, {0x202020, 0x404040, 0x606060, 0x808080});
        }
        // The probe takes the place of the real panel and is given its name, so that the picker's
        // choices reach it.
        panel = scene.AddProbe();
        panel->SetName("SubSystem");
        panel->SetHook([this](ProbeObject&, EventRecord& record) {
            const auto* pair = EventParamAs<const int>(record.param2);
            // The text is copied into a std::string, so it can be compared after the event is
            // over. The second parameter points to ints, the first of which is the entry's index;
            // -1 marks a choice that came without them.
            choices.push_back({record.code, EventParamAs<const char>(record.param1), pair != nullptr ? pair[0] : -1});
            return 1;
        });
    }

    // Registers the pictures before the entries that name them, and draws the page last, when all
    // entries are in. Entry i gets the code "#eNN" and the value i.
    FacePanel* MakePicker(int entries)
    {
        for (int i = 0; i < entries; ++i) {
            // Each small picture has its own colour, so a cell shows which entry it holds.
            scene.AddSkin(kEmoticonSmallPrefix + Name(i), kCell, kCell,
                          {static_cast<std::uint32_t>(0x010100 * (i + 1))});
            scene.AddSkin(kEmoticonPrefix + Name(i), 40, 40, {0x00FF00, 0x0000FF});
        }
        FacePanel* picker = scene.Add<FacePanel>();
        picker->Create(kColumns, kRows, kCell, kGap);
        for (int i = 0; i < entries; ++i) {
            picker->AddEntry(Name(i).c_str(), ("#" + Name(i)).c_str(), i);
        }
        // The position is the picker's centre: 20 + 10 * 36 / 2 = 200 across and 20 + 8 * 36 / 2 =
        // 164 down put its top left corner at (20, 20).
        picker->SetPos(kLeft + kColumns * kPitch / 2, kTop + kRows * kPitch / 2);
        picker->Show();
        picker->DrawPage();
        return picker;
    }

    // The colour the grid shows in the middle of cell k.
    static COLORREF CellColour(FacePanel* picker, int k)
    {
        // Coordinates here are the grid's own, without kLeft and kTop. Cell 13 is column 3 of row
        // 1, so its middle is at x = 2 + 3 * 36 + 16 = 126 and y = 2 + 36 + 16 = 54.
        return picker->GetGrid()->GetPixel(kGap + (k % kColumns) * kPitch + kCell / 2,
                                           kGap + (k / kColumns) * kPitch + kCell / 2);
    }

    // Takes the skin's 0xRRGGBB value apart and packs it again as a COLORREF, which keeps red in
    // the low byte. Blue stays 0 for every entry, so none can be mistaken for the white of an
    // empty cell.
    static COLORREF EntryColour(int i)
    {
        const std::uint32_t rgb = 0x010100 * static_cast<std::uint32_t>(i + 1);
        return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }

    void Press(FacePanel* picker, int code)
    {
        EventRecord record{picker->GetId(), code, 0, 0};
        picker->OnEvent(&record);
    }

    // Scene coordinates, for the mouse: cell 5 has its centre at x = 20 + 5 * 36 + 18 = 218 and y
    // = 20 + 18 = 38.
    static POINT CellCentre(int k)
    {
        return {kLeft + (k % kColumns) * kPitch + kPitch / 2, kTop + (k / kColumns) * kPitch + kPitch / 2};
    }

    struct Choice {
        int code;
        std::string text;
        int index;
    };

    PanelScene scene;
    ProbeObject* panel = nullptr;
    std::vector<Choice> choices;
};

TEST_F(FacePanelTest, SeventySevenEmoticonsFillOnePageAndBothPageButtonsAreDisabled)
{
    FacePanel* picker = MakePicker(77);
    // The grid has 10 * 8 = 80 cells, and the two page buttons take the last two.
    EXPECT_EQ(picker->GetCapacity(), 78);
    EXPECT_EQ(picker->GetPageCount(), 1);
    EXPECT_EQ(CellColour(picker, 0), EntryColour(0));
    EXPECT_EQ(CellColour(picker, 76), EntryColour(76));
    EXPECT_EQ(CellColour(picker, 77), RGB(255, 255, 255)) << "cell 77 stays empty";
    ButtonObject* previous = picker->GetPreviousButton();
    ButtonObject* next = picker->GetNextButton();
    EXPECT_FALSE(previous->IsEnabled());
    EXPECT_FALSE(next->IsEnabled());
    // Cells 78 and 79 are the last two of the bottom row.
    EXPECT_EQ(previous->GetX(), kLeft + kGap + 8 * kPitch + kPitch / 2);
    // Cell 79 is column 9 of row 7, which gives x = 20 + 2 + 324 + 18 = 364 and, below, y = 20 + 2
    // + 252 + 18 = 292.
    EXPECT_EQ(next->GetX(), kLeft + kGap + 9 * kPitch + kPitch / 2);
    EXPECT_EQ(next->GetY(), kTop + kGap + 7 * kPitch + kPitch / 2);
}

TEST_F(FacePanelTest, PagesHoldSeventyEightAndThePageButtonsStopAtTheEnds)
{
    struct Case {
        int entries;
        int pages;
        int lastFirst; // entry shown in cell 0 of the last page, -1 for an empty page
    };
    // The page count is entries / 78 + 1 in whole numbers. Exactly 78 entries therefore give a
    // second page with nothing on it, and 100 give a second page that begins with entry 78.
    const Case cases[] = {{78, 2, -1}, {100, 2, 78}};
    for (const Case& c : cases) {
        FacePanel* picker = MakePicker(c.entries);
        EXPECT_EQ(picker->GetPageCount(), c.pages);
        EXPECT_TRUE(picker->GetNextButton()->IsEnabled());
        Press(picker, FacePanel::kNextPage);
        EXPECT_EQ(picker->GetPage(), 1);
        EXPECT_EQ(CellColour(picker, 0), c.lastFirst < 0 ? RGB(255, 255, 255) : EntryColour(c.lastFirst));
        EXPECT_TRUE(picker->GetPreviousButton()->IsEnabled());
        EXPECT_FALSE(picker->GetNextButton()->IsEnabled());
        Press(picker, FacePanel::kNextPage);
        EXPECT_EQ(picker->GetPage(), 1) << "next on the last page keeps it";
        Press(picker, FacePanel::kPreviousPage);
        Press(picker, FacePanel::kPreviousPage);
        EXPECT_EQ(picker->GetPage(), 0);
        EXPECT_FALSE(picker->GetPreviousButton()->IsEnabled());
        // Each case builds its own picker in the same scene, so the old one has to go first.
        scene.Root().DeleteObject(picker, FALSE);
    }
}

TEST_F(FacePanelTest, ThePreviewShowsTopRightOverTheFirstThreeColumnsAndTopLeftElsewhere)
{
    FacePanel* picker = MakePicker(30);
    struct Case {
        int cell;
        double x;
    };
    // Cell 2 is in column 2, so the preview stands at the right edge, x = 20 + 360 - 18 = 362,
    // clear of the mouse. Cell 13 is in column 3 and gets the left edge, x = 38.
    const Case cases[] = {{2, kLeft + kColumns * kPitch - kPitch / 2}, {13, kLeft + kPitch / 2}};
    for (const Case& c : cases) {
        const POINT p = CellCentre(c.cell);
        scene.User().Move(p.x, p.y);
        scene.NextUpdate();
        EXPECT_EQ(picker->GetHovered(), c.cell);
        CanvasObject* preview = picker->GetPreview();
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->IsShown());
        EXPECT_EQ(preview->GetX(), c.x) << "cell " << c.cell;
        EXPECT_EQ(preview->GetY(), kTop + kPitch);
        EXPECT_EQ(picker->GetPreviewSprite()->GetWidth(), FacePanel::kPreviewPicture);
        EXPECT_TRUE(picker->GetHighlight()->IsShown());
        EXPECT_EQ(picker->GetHighlight()->GetX(), kLeft + (c.cell % kColumns) * kPitch + kPitch / 2);
    }
    // An empty cell shows no preview and no frame.
    const POINT empty = CellCentre(40);
    // With 30 entries only cells 0 to 29 are filled, so cell 40 has nothing to preview.
    scene.User().Move(empty.x, empty.y);
    scene.NextUpdate();
    EXPECT_FALSE(picker->GetPreview()->IsShown());
    EXPECT_FALSE(picker->GetHighlight()->IsShown());
}

TEST_F(FacePanelTest, ClicksHandTheCodeToThePanelLeftToSendRightToTheInputAndNothingOffTheEmoticons)
{
    FacePanel* picker = MakePicker(30);
    const POINT five = CellCentre(5);
    scene.User().Move(five.x, five.y);
    scene.User().Click(five.x, five.y);
    scene.NextUpdate();
    // The grid is shown again after each choice, so the next click meets a visible grid whatever
    // the choice did to it.
    picker->GetGrid()->Show();
    scene.User().RightDown(five.x, five.y);
    scene.User().RightUp(five.x, five.y);
    scene.NextUpdate();
    picker->GetGrid()->Show();
    // Cell 40 is past the 30 entries and cell 78 belongs to the previous-page button. Neither may
    // add a choice, so the count below stays at two.
    for (int cell : {40, 78}) {
        const POINT p = CellCentre(cell);
        scene.User().Move(p.x, p.y);
        scene.User().Click(p.x, p.y);
        scene.NextUpdate();
    }
    ASSERT_EQ(choices.size(), 2U);
    EXPECT_EQ(choices[0].code, FacePanel::kLeftChoice);
    EXPECT_EQ(choices[0].text, "#e05");
    EXPECT_EQ(choices[0].index, 5);
    EXPECT_EQ(choices[1].code, FacePanel::kRightChoice);
    EXPECT_EQ(choices[1].text, "#e05");
}

TEST_F(FacePanelTest, AGridWithoutRoomForAnEmoticonAndTheButtonsHidesThePicker)
{
    FacePanel* picker = MakePicker(10);
    // One column of 1, 2 or 0 rows has at most two cells, which leaves none for an emoticon once
    // the two buttons are taken off.
    for (const int rows : {1, 2, 0}) {
        picker->SetGrid(1, rows);
        EXPECT_EQ(picker->GetPageCount(), 0);
        EXPECT_FALSE(picker->IsShown()) << rows << " rows";
    }
    picker->SetGrid(2, 2);
    // Four cells less two buttons hold 2 entries, so 10 entries need 10 / 2 + 1 = 6 pages, the
    // last of them empty.
    EXPECT_EQ(picker->GetCapacity(), 2);
    EXPECT_EQ(picker->GetPageCount(), 6);
}

} // namespace
