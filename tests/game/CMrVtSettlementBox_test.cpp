/*
 * Draws the box that shows a round's result on a canvas and reads single pixels back to check it.
 * The fixture registers skins of flat colours, so the colour found at a point tells which picture
 * was drawn there. A test changes the shared Round and ResultRecord, calls Draw, then looks at the
 * canvas, the sounds played or the event codes noted by the view. Draw has to come first, since it
 * makes the canvas that the checks read. Both records keep their changes from one Draw to the next
 * within a test, and a new fixture starts them afresh.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cardgame/CardResourceNames.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "game/CMrVtSettlementBox.h"
#include "game/GameRecords.h"
#include "game/GameResourceNames.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

// A canvas pixel (a COLORREF, blue in the low byte) as 0xRRGGBB, the form the skins are given in.
std::uint32_t Rgb(std::uint32_t colorref)
{
    // Swaps the first and third bytes and drops the top one: 0x602020 becomes 0x202060, which is
    // k2V3.
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

TEST(SettlementRows, TheEmperorThenTheGuardThenTheOthersInChairOrder)
{
    struct Case {
        int emperor, guard;
        std::vector<int> rows;
    };
    // With guard 3 equal to emperor 3 the chair is listed once, so the list still has five rows.
    // The chairs left over follow in ascending order.
    const Case cases[] = {
        {2, 4, {2, 4, 0, 1, 3}},
        {3, 3, {3, 0, 1, 2, 4}},
        {0, 1, {0, 1, 2, 3, 4}},
        {4, 0, {4, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMrVtSettlementBox::RowOrder(c.emperor, c.guard), c.rows) << c.emperor << "," << c.guard;
    }
}

// The table view: it notes the codes of the events it gets.
class NotedView : public RectObject {
public:
    int OnEvent(EventRecord* record) override
    {
        // Noted before the base class handles the event, so the list keeps the order of arrival
        // even if that handling raises another event.
        codes.push_back(record->code);
        return RectObject::OnEvent(record);
    }
    std::vector<int> codes;
};

constexpr std::uint32_t k2V3 = 0x202060;
constexpr std::uint32_t k1V4 = 0x206020;
constexpr std::uint32_t kEmperorWord = 0xE00000;
constexpr std::uint32_t kGuardWord = 0x00E000;
constexpr std::uint32_t kPlus = 0xABCDEF;
constexpr std::uint32_t kWin = 0x11AA11;
constexpr std::uint32_t kLoss = 0xAA1111;
constexpr std::uint32_t kDraw = 0x777777;
constexpr std::uint32_t kSign = 0x123456;

class SettlementBoxTest : public ::testing::Test {
protected:
    SettlementBoxTest()
    {
        scene.AddSkin(kSettlement2V3, 500, 320, {k2V3});
        scene.AddSkin(kSettlement1V4, 520, 340, {k1V4});
        for (const char* button : {kBtnResultClose, kBtnResultOk, kBtnShare}) {
            scene.AddSkin(button, 30, 20, {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF});
        }
        scene.AddSkin(kRoleWordEmperor, 20, 20, {kEmperorWord});
        scene.AddSkin(kRoleWordGuard, 20, 20, {kGuardWord});
        // Place n is drawn with colour n of this list: chair 2 with place 3 shows 0x030303.
        scene.AddSkin(kWordPlace, 16, 16, {0x010101, 0x020202, 0x030303, 0x040404, 0x050505});
        // Win comes first and loss second; a draw has a picture of its own, below.
        scene.AddSkin(kIconWinLoss, 20, 20, {kWin, kLoss});
        scene.AddSkin(kPicDraw, 20, 20, {kDraw});
        scene.AddSkin(kPicOpen, 20, 20, {0x0A0A0A});
        scene.AddSkin(kPicHidden, 20, 20, {0x0B0B0B});
        scene.AddSkin(kPicSolo, 20, 20, {0x0C0C0C});
        scene.AddSkin(kSignMark, 12, 12, {kSign});
        scene.AddSkin(kNextBaseScore, 60, 14, {0x0D0D0D});
        scene.AddSkin(kDigitPen, 6, 10, std::vector<std::uint32_t>(12, 0xEEEEEE));
        scene.AddSkin(kDigitPen2, 6, 10, std::vector<std::uint32_t>(10, 0xDDDDDD));
        scene.AddSkin("plus", 6, 10, {kPlus});
        for (const char* sound : {"Snd_GameWin", "Snd_clap", "Snd_lose"}) {
            scene.AddSound(sound);
        }
        view = scene.Add<NotedView>();
        view->SetRect(RECT{0, 0, 800, 600});
        for (const auto& [name, digits] : {std::pair{"DigitPen", kDigitPen}, std::pair{"DigitPen2", kDigitPen2}}) {
            auto pen = std::make_unique<ImageNumberObject>();
            // Taken before the move, which empties pen. The view owns the object from then on, and
            // raw is usable as long as the view keeps it.
            ImageNumberObject* raw = pen.get();
            view->AddObject(std::move(pen));
            raw->CreateFromImage(digits, 2);
            ImageView plus = scene.Image("plus");
            raw->AddGlyph("+", &plus);
            raw->SetName(name);
            raw->Hide();
        }
        box = std::make_unique<CMrVtSettlementBox>(*view);
        round.mode = 1;
        round.emperor = 2;
        round.guard = 4;
        round.own = 0;
        round.names = {"A", "B", "C", "D", "E"};
        // Gives places 1 to 5 in chair order, a win to all five and scores of -20, -10, 0, 10 and
        // 20, so that one drawing holds a negative, a zero and a positive score.
        for (int chair = 0; chair < 5; ++chair) {
            result.nPlaces[chair] = chair + 1;
            result.nWinFlags[chair] = 1;
            result.result.scoreChange[chair] = 10 * (chair - 2);
        }
    }
    // Counts x and y from the canvas's own corner, not the view's, so a check holds wherever the
    // box stands. Needs an earlier Draw.
    std::uint32_t At(int x, int y) { return Rgb(box->GetBox()->GetPixel(x, y)); }
    // Whether a pixel of the colour lies in the rectangle of the box's canvas.
    bool Holds(std::uint32_t colour, int x1, int y1, int x2, int y2)
    {
        // x2 and y2 lie outside the scan. This serves to show that a colour is absent from an
        // area, or present where its exact pixel does not matter.
        for (int y = y1; y < y2; ++y) {
            for (int x = x1; x < x2; ++x) {
                if (At(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    }

    // Declared before the box so that it is destroyed after it: the box is built on a view that
    // belongs to this scene.
    ControlScene scene{800, 600};
    NotedView* view = nullptr;
    std::unique_ptr<CMrVtSettlementBox> box;
    CMrVtSettlementBox::Round round;
    ResultRecord result;
};

TEST_F(SettlementBoxTest, TheFirstDrawingMakesTheBoxHiddenInItsModesSizeAndLaterOnesKeepIt)
{
    box->Draw(round, result);
    CanvasObject* canvas = box->GetBox();
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->IsShown()) << "drawn, not shown";
    EXPECT_DOUBLE_EQ(canvas->GetWidth(), 500);
    EXPECT_DOUBLE_EQ(canvas->GetZ(), 60000);
    EXPECT_EQ(At(250, 300), k2V3);
    // Mode 3 takes the 520 x 340 background, yet the canvas must stay the same object with its
    // first width.
    round.mode = 3;
    box->Draw(round, result);
    EXPECT_EQ(box->GetBox(), canvas);
    EXPECT_DOUBLE_EQ(canvas->GetWidth(), 500) << "the size of the first background";
    EXPECT_EQ(At(250, 300), k1V4) << "the other class's background";
    box->Centre();
    box->Show();
    EXPECT_TRUE(canvas->IsShown());
    // X and Y are the centre of the box, here half of the view's 800 x 600.
    EXPECT_DOUBLE_EQ(canvas->GetX(), 400);
    EXPECT_DOUBLE_EQ(canvas->GetY(), 300);
}

TEST_F(SettlementBoxTest, TheRoleWordsPlacesAndSignMarksStandInTheirRows)
{
    // The fixture gave chair 3 place 4, so a picture still drawn for it would show 0x040404 in its
    // row.
    result.nPlaces[3] = 0;
    // Indexed by chair, not by row: the entry of chair 4 puts the mark into the second row.
    result.reserved3088[4] = 1;
    box->Draw(round, result);
    // Rows: 2 (emperor) at 76, 4 (guard) at 114, then 0, 1, 3.
    EXPECT_EQ(At(190, 75), kEmperorWord);
    EXPECT_EQ(At(190, 113), kGuardWord);
    EXPECT_NE(At(190, 151), kEmperorWord);
    EXPECT_EQ(At(25, 76), 0x030303u) << "chair 2 came third";
    EXPECT_EQ(At(25, 114), 0x050505u);
    EXPECT_EQ(At(25, 152), 0x010101u);
    // Chair 3 fills the fifth row, at 76 + 4 x 38 = 228.
    EXPECT_NE(At(25, 228), 0x040404u) << "no place picture for place 0";
    EXPECT_EQ(At(365, 108), kSign) << "the guard's sign mark";
    EXPECT_FALSE(Holds(kSign, 355, 60, 380, 100)) << "no mark for the emperor";
}

TEST_F(SettlementBoxTest, AnEmperorWhoIsHisOwnGuardShowsOnlyTheEmperorsWord)
{
    round.guard = 2;
    box->Draw(round, result);
    EXPECT_EQ(At(190, 75), kEmperorWord);
    // The area spans all five rows, 76 to 228, so the guard's word is ruled out for the other
    // chairs too.
    EXPECT_FALSE(Holds(kGuardWord, 180, 60, 210, 260));
}

TEST_F(SettlementBoxTest, AScoreOfZeroHasNoSignAndAPositiveOneAPlus)
{
    // Chair 2 (row at 76) scores 0, chair 4 (row at 114) +20, chair 0 (row at 152) -20.
    box->Draw(round, result);
    EXPECT_FALSE(Holds(kPlus, 300, 70, 350, 90));
    EXPECT_TRUE(Holds(kPlus, 300, 108, 350, 128));
    EXPECT_FALSE(Holds(kPlus, 300, 146, 350, 166));
    round.silverRoom = true;
    // The score of chair 2 stays 0, so the plus that now appears in its row can come from the
    // silver alone.
    result.result.silverChange[2] = 5;
    box->Draw(round, result);
    EXPECT_TRUE(Holds(kPlus, 300, 70, 350, 90)) << "a silver room shows the silver";
}

TEST_F(SettlementBoxTest, TheResultPicturesByTheEmperorsResultAndTheModeClass)
{
    struct Case {
        int mode, win;
        int firstX, firstY, secondY;
        std::uint32_t first, second;
    };
    // The first picture follows the emperor's flag and the second shows the opposite; flag 0 gives
    // a draw in both. In the first case all five flags are 1 and the second picture is still a
    // loss, so it does not repeat another chair's flag.
    const Case cases[] = {
        {1, 1, 412, 88, 184, kWin, kLoss},
        {2, 2, 412, 88, 184, kLoss, kWin},
        {0, 0, 412, 88, 184, kDraw, kDraw},
        {4, 1, 402, 68, 164, kWin, kLoss},
    };
    for (const Case& c : cases) {
        round.mode = c.mode;
        result.nWinFlags[round.emperor] = c.win;
        box->Draw(round, result);
        // Five pixels in from the corner lands inside the 20 x 20 picture.
        EXPECT_EQ(At(c.firstX + 5, c.firstY + 5), c.first) << c.mode << "/" << c.win;
        EXPECT_EQ(At(437 + 5, c.secondY + 5), c.second) << c.mode << "/" << c.win;
    }
    round.mode = 4;
    box->Draw(round, result);
    // In mode 4 the upper line has three pictures, sampled at x 407, 442 and 477, 35 apart: the
    // result, then these two.
    EXPECT_EQ(At(442, 73), 0x0B0B0Bu) << "\xB0\xB5 of a hidden solo"; // 暗 of a hidden solo
    EXPECT_EQ(At(477, 73), 0x0C0C0Cu) << "\xB6\xC0";                  // 独
}

TEST_F(SettlementBoxTest, TheSoundFollowsTheOwnChairsResult)
{
    struct Case {
        int win;
        const char* sound;
    };
    // Flag 0, which the pictures show as a draw, plays Snd_GameWin, while flag 1 plays Snd_clap.
    const Case cases[] = {{0, "Snd_GameWin"}, {1, "Snd_clap"}, {2, "Snd_lose"}};
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        result.nWinFlags[round.own] = c.win;
        box->Draw(round, result);
        expected.push_back(c.sound);
    }
    // The list grows over the whole test, so equality shows one sound for each Draw, in order.
    EXPECT_EQ(scene.SoundsPlayed(), expected);
    round.own = -1;
    box->Draw(round, result);
    EXPECT_EQ(scene.SoundsPlayed(), expected) << "no own chair, no sound";
}

TEST_F(SettlementBoxTest, TheButtonsAndARightClickGoToTheView)
{
    box->Draw(round, result);
    box->Centre();
    box->Show();
    CanvasObject* canvas = box->GetBox();
    scene.NextUpdate();
    // The points are worked out after Centre has moved the canvas. It then spans x 150 to 650 and
    // y 140 to 460, which puts the clicks at (625, 158), (400, 438) and (615, 435).
    const auto click = [&](double x, double y) {
        scene.User().Move(static_cast<int>(x), static_cast<int>(y));
        scene.User().Click(static_cast<int>(x), static_cast<int>(y));
        scene.NextUpdate();
    };
    click(canvas->GetRight() - 25, canvas->GetTop() + 18);
    click(canvas->GetX(), canvas->GetTop() + 298);
    click(canvas->GetX() + 215, canvas->GetBottom() - 25);
    // This point is inside the box but away from the three clicked before.
    scene.User().Move(300, 200);
    scene.User().RightDown(300, 200);
    scene.User().RightUp(300, 200);
    scene.NextUpdate();
    // Comparing the whole list also shows that the mouse moves add no code. The first two clicks
    // and the right click send the same code, the third click another.
    EXPECT_EQ(view->codes, (std::vector<int>{80000132, 80000132, 80000177, 80000132}));
}

} // namespace
