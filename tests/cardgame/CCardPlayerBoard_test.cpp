/*
 * Places player boards on a 1200 by 700 table and checks where their parts go, what they show and
 * which events they pass on. A board is built for a seat, bound to a chair and then placed.
 * Binding reads the player and the match data, so these are usually filled in first, as is the
 * seat count, which decides the board's edge. A recording root object collects the events from
 * presses on the name plate. Plates, avatars and bands are recognised by pixel colours, so
 * pictures with known colours are put into the scene beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/shell/ShellResourceNames.h"
#include "tests/cardgame/CardScene.h"

namespace {

constexpr int kL = CardScene::kLeft;
constexpr int kT = CardScene::kTop;
constexpr int kW = 1200;
constexpr int kH = 700;
// The scene's "PlayerBoardSmall" is 150 x 40.
constexpr int kBh = 40;
constexpr char kRootName[] = "GameFrame";

// The large picture of character 7: its left half red, its right half blue.
constexpr std::uint32_t kLeftColour = 0xFFFF0000;
constexpr std::uint32_t kRightColour = 0xFF0000FF;

// A new fixture is built for each test, so seat counts and match data set in one test do not reach
// the next.
class CCardPlayerBoardTest : public ::testing::Test {
protected:
    CCardPlayerBoardTest()
    {
        scene.AddRecordingView(kW, kH);
        root = scene.Add<RecordingTableView>();
        root->SetName(kRootName);
        // Columns 0 to 66 are red, column 67 is green and 68 to 134 are blue. The width of 135 is
        // odd, so mirroring (x becomes 134 - x) swaps the halves and leaves the green column where
        // it is.
        testimages::Picture avatar{CCardPlayerBoard::kAvatarWidth, CCardPlayerBoard::kAvatarHeight, {}};
        for (int y = 0; y < avatar.height; ++y) {
            for (int x = 0; x < avatar.width; ++x) {
                avatar.argb.push_back(x < avatar.width / 2    ? kLeftColour
                                      : x == avatar.width / 2 ? 0xFF00FF00
                                                              : kRightColour);
            }
        }
        scene.Scene().AddPicture("Character7Type3", avatar);
        // Keyed by character 7 and type 3; the entry has to be there before a board loads its
        // avatar.
        scene.App().frame.characterImages[{7, 3}] = "Character7Type3";
    }

    CCardPlayerBoard* NewBoard(int seat)
    {
        CCardPlayerBoard* board = scene.Add<CCardPlayerBoard>();
        board->CreateBoard(seat);
        // Starts hidden and without a chair, so a test that later finds the board shown knows that
        // the binding did it.
        board->Hide();
        return board;
    }
    // A board at the seat bound to the same chair, whose player has the character.
    CCardPlayerBoard* Seated(int seat, int character = 7, std::int32_t userId = 1000)
    {
        // The player has to be seated first, because binding the chair reads the record. The seat
        // is added to the id: seat 1 with the default gives user 1001.
        scene.Seat(seat, userId + seat, "Player", character);
        CCardPlayerBoard* board = NewBoard(seat);
        board->SetChair(seat);
        board->PlaceBoard();
        return board;
    }
    POINT At(BaseObject* object) { return {static_cast<LONG>(object->GetX()), static_cast<LONG>(object->GetY())}; }
    // The colour (0x00RRGGBB) of the plate's top-left pixel: the background frame drawn.
    std::uint32_t PlateCorner(CCardPlayerBoard* board)
    {
        // GetPixel returns a COLORREF, 0x00BBGGRR, so red and blue change places to match the
        // scene's colours: 0x0000FF becomes 0xFF0000.
        const COLORREF c = board->GetNamePlate()->GetPixel(1, 1);
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    void Press(int x, int y, bool right)
    {
        ScriptedInput& user = scene.Scene().User();
        // The pointer must be over the plate before the button goes down. At the end the clock
        // moves on by a second, so the next press stands alone and does not pair with this one as
        // a double click.
        user.Move(x, y);
        right ? user.RightDown(x, y) : user.LeftDown(x, y);
        right ? user.RightUp(x, y) : user.LeftUp(x, y);
        scene.Scene().NextUpdate();
        scene.Scene().AdvanceMs(1000);
    }

    CardScene scene;
    RecordingTableView* root = nullptr;
};

TEST_F(CCardPlayerBoardTest, LongNamesAreShortenedAfterNineBytes)
{
    CCardPlayerBoard* board = NewBoard(0);
    // The limit counts bytes, not characters. Nine bytes stay as they are; with ten, eight are
    // kept and two dots added. Chinese characters take two bytes in GBK, so the six in the last
    // row, 12 bytes, are cut after the fourth and none is split.
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"abcdefghi", "abcdefghi"},
        {"abcdefghij", "abcdefgh.."},
        // 张三李四王五 张三李四..
        {"\xD5\xC5\xC8\xFD\xC0\xEE\xCB\xC4\xCD\xF5\xCE\xE5", "\xD5\xC5\xC8\xFD\xC0\xEE\xCB\xC4.."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(board->ShortenName(c.name), c.shown) << c.name;
    }
}

TEST_F(CCardPlayerBoardTest, TheBoardIsMadeOfItsPartsAndNamedBySeat)
{
    CCardPlayerBoard* board = NewBoard(2);
    // The digit is a literal of its own because a hex escape takes in all the hex digits that
    // follow it: written together, the 2 would become part of \xE5.
    EXPECT_EQ(scene.Scene().Root().FindObject("\xCD\xE6\xBC\xD2\xD0\xD5\xC3\xFB\xB0\xE5"
                                              "2"),
              board); // 玩家姓名板2
    ASSERT_NE(board->GetNamePlate(), nullptr);
    EXPECT_EQ(board->GetMainElement(), board->GetNamePlate());
    EXPECT_EQ(board->GetNamePlate()->GetCanvasWidth(), 150);
    EXPECT_EQ(board->GetNamePlate()->GetCanvasHeight(), kBh);
    ASSERT_NE(board->GetAvatar(), nullptr);
    EXPECT_EQ(board->GetAvatar()->GetCanvasWidth(), 135);
    EXPECT_EQ(board->GetAvatar()->GetCanvasHeight(), 270);
    ASSERT_NE(board->GetStatusMark(), nullptr);
    EXPECT_EQ(board->GetSign(), nullptr) << "made on the first sign";
    ASSERT_NE(board->GetCardsLeftCounter(), nullptr);
    EXPECT_EQ(board->GetCardsLeftCounter()->IsShown(), 0);
    // -1 stands for no chair; the seat is already fixed by CreateBoard.
    EXPECT_EQ(board->GetChair(), -1);
    EXPECT_EQ(board->GetSeat(), 2);
}

TEST_F(CCardPlayerBoardTest, BoardsLieAlongTheTableEdgesBySeatAndSeatCount)
{
    struct Case {
        int seats;
        int seat;
        POINT at;
        double angle;
    };
    // Positions are the plates' centres. At the sides the plate is turned, so its height of 40
    // counts across the table: seat 1 lies 20 - 1 = 19 from the left edge, the right-hand seat 20
    // from the right. Seat 2 is on the right with three players but at the top with four. A seat
    // the table does not have, or a count of five, leaves the board at the table's corner.
    const Case cases[] = {
        {3, 0, {kL + kW / 2, kT + kH - kBh / 2}, 0},
        {3, 1, {kL + kBh / 2 - 1, kT + kH / 2}, 270},
        {3, 2, {kL + kW - kBh / 2, kT + kH / 2}, 90},
        {3, 3, {kL, kT}, 0},
        {4, 0, {kL + kW / 2, kT + kH - kBh / 2}, 0},
        {4, 1, {kL + kBh / 2 - 1, kT + kH / 2}, 270},
        {4, 2, {kL + kW / 2, kT + kBh / 2}, 0},
        {4, 3, {kL + kW - kBh / 2, kT + kH / 2}, 90},
        {5, 2, {kL, kT}, 0},
        {4, 4, {kL, kT}, 0},
    };
    for (const Case& c : cases) {
        scene.App().seats = c.seats;
        CCardPlayerBoard* board = NewBoard(c.seat);
        board->PlaceBoard();
        EXPECT_EQ(At(board), c.at) << c.seats << " seats, seat " << c.seat;
        EXPECT_EQ(board->GetAngle(), c.angle) << c.seats << " seats, seat " << c.seat;
    }
}

TEST_F(CCardPlayerBoardTest, TheStatusMarkStaysBesideThePlateWhereverTheBoardGoes)
{
    scene.App().seats = 4;
    CCardPlayerBoard* board = NewBoard(2);
    SpriteObject* mark = board->GetStatusMark();
    // The offsets are taken before the board is placed, so the comparison shows that the mark
    // travels with the plate. Its higher z keeps it above the plate.
    const double dx = mark->GetX() - board->GetNamePlate()->GetX();
    const double dy = mark->GetY() - board->GetNamePlate()->GetY();
    board->PlaceBoard();
    EXPECT_EQ(mark->GetX() - board->GetNamePlate()->GetX(), dx);
    EXPECT_EQ(mark->GetY() - board->GetNamePlate()->GetY(), dy);
    EXPECT_GT(mark->GetZ(), board->GetNamePlate()->GetZ());
}

TEST_F(CCardPlayerBoardTest, BindingAChairShowsTheBoardAndHandsPlatePressesToTheRootObject)
{
    CCardPlayerBoard* board = Seated(0, 7, 4321);
    EXPECT_EQ(board->GetChair(), 0);
    EXPECT_NE(board->IsShown(), 0);
    EXPECT_EQ(board->GetStatusMark()->IsShown(), 0) << "no rank badge outside a match";
    // 75 is half of the plate's width of 150.
    EXPECT_EQ(board->GetNameAnchor(), 75 + 56);
    scene.Scene().NextUpdate();
    const POINT at = At(board);
    Press(at.x, at.y, false);
    Press(at.x, at.y, true);
    // Whatever their names say, kEventPlayerHover comes from the left press and
    // kEventPlayerUnhover from the right one. Both carry the bound player's user id, not the
    // chair.
    const auto shows = root->Of(GameFrameEvents::kEventPlayerHover);
    const auto lefts = root->Of(GameFrameEvents::kEventPlayerUnhover);
    ASSERT_EQ(shows.size(), 1u);
    ASSERT_EQ(lefts.size(), 1u);
    EXPECT_EQ(shows[0].param1, 4321);
    EXPECT_EQ(lefts[0].param1, 4321);
}

TEST_F(CCardPlayerBoardTest, HoverAndHighlightPickThePlatesFrame)
{
    CCardPlayerBoard* board = Seated(0);
    EXPECT_EQ(PlateCorner(board), scene.SkinColour(kPlayerBoardSmall, 0));
    scene.Scene().NextUpdate();
    const POINT at = At(board);
    scene.Scene().User().Move(at.x, at.y);
    scene.Scene().NextUpdate();
    EXPECT_EQ(board->IsHovered(), 1);
    EXPECT_EQ(PlateCorner(board), scene.SkinColour(kPlayerBoardSmall, 2)) << "hovered";
    // The pointer still lies on the plate, so both states hold at once and frame 1 must be chosen
    // over frame 2.
    board->SetHighlight(1);
    EXPECT_EQ(PlateCorner(board), scene.SkinColour(kPlayerBoardSmall, 1)) << "the highlight wins";
    // The highlight goes first, otherwise frame 1 would mask the change back to frame 0. The plate
    // reaches 20 pixels below its centre, so a pointer 200 lower is well off it.
    board->SetHighlight(0);
    scene.Scene().User().Move(at.x, at.y + 200);
    scene.Scene().NextUpdate();
    EXPECT_EQ(board->IsHovered(), 0);
    EXPECT_EQ(PlateCorner(board), scene.SkinColour(kPlayerBoardSmall, 0));
}

TEST_F(CCardPlayerBoardTest, ClearingTheChairDropsOnlyTheEnterSubscriptionAndBindingRenewsAllFour)
{
    CCardPlayerBoard* board = Seated(0, 7, 500);
    // Sign and counter are brought up first, to show that clearing the chair takes them down too.
    board->ShowSign(kSignPass);
    board->SetCardsLeft(5);
    board->MoveCardsLeft(300, 300);
    board->ClearChair();
    EXPECT_EQ(board->GetChair(), -1);
    EXPECT_EQ(board->IsShown(), 0);
    EXPECT_EQ(board->GetSign()->IsShown(), 0);
    EXPECT_EQ(board->GetCardsLeftCounter()->IsShown(), 0);
    EXPECT_EQ(board->IsAvatarShown(), 0);
    CanvasObject* plate = board->GetNamePlate();
    // Leave and both button subscriptions stay on the unbound plate. Binding must therefore
    // replace them, not add to them: a doubled subscription would send two events for one press.
    EXPECT_EQ(plate->FindSubscription(VELORIN_EVENT_MOUSE_ENTER), nullptr);
    EXPECT_NE(plate->FindSubscription(VELORIN_EVENT_MOUSE_LEAVE), nullptr);
    EXPECT_NE(plate->FindSubscription(VELORIN_EVENT_LBUTTON_DOWN), nullptr);
    EXPECT_NE(plate->FindSubscription(VELORIN_EVENT_RBUTTON_DOWN), nullptr);

    // Bound to another player: one press, one event, with the new user.
    scene.Seat(0, 777, "Other", 7);
    // The plate's subscriptions may not keep the old user: the event must carry 777 and not 500.
    board->SetChair(0);
    scene.Scene().NextUpdate();
    const POINT at = At(board);
    Press(at.x, at.y, false);
    const auto shows = root->Of(GameFrameEvents::kEventPlayerHover);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].param1, 777);
    EXPECT_NE(plate->FindSubscription(VELORIN_EVENT_MOUSE_ENTER), nullptr);
}

TEST_F(CCardPlayerBoardTest, TheStatusMarkBlinksForAutoPlayAndOfflineAndFallsBackToTheRankBadge)
{
    CCardPlayerBoard* board = Seated(0);
    SpriteObject* mark = board->GetStatusMark();
    board->ShowAutoPlay(1);
    EXPECT_NE(mark->IsShown(), 0);
    EXPECT_EQ(scene.ImageName(mark), kAnimationAutoPlay);
    // Six samples 200 ms apart cover 1.2 seconds. At least one has to lie below full alpha and
    // none under 0.3; the 1e-9 allows for rounding.
    std::vector<double> alphas;
    for (int i = 0; i < 6; ++i) {
        scene.Scene().AdvanceMs(200);
        alphas.push_back(mark->GetAlpha());
    }
    EXPECT_LT(*std::min_element(alphas.begin(), alphas.end()), 1.0) << "it blinks";
    EXPECT_GE(*std::min_element(alphas.begin(), alphas.end()), 0.3 - 1e-9);

    board->ShowAutoPlay(0);
    EXPECT_EQ(mark->IsShown(), 0) << "no rank value: no badge";
    // Full alpha has to come back, or a badge shown later in the same sprite would stay faint.
    EXPECT_EQ(mark->GetAlpha(), 1.0);
    const double settled = mark->GetAlpha();
    scene.Scene().AdvanceMs(1000);
    EXPECT_EQ(mark->GetAlpha(), settled) << "the blinking ended";

    board->ShowOffline(1);
    EXPECT_EQ(board->IsOffline(), 1);
    EXPECT_EQ(scene.ImageName(mark), kAnimationOffline);

    // In a match with a rank the badge comes back.
    scene.App().SetMatchMode(true);
    // Set while the offline picture is still up. The badge is chosen when ShowOffline(0) falls
    // back to it, with the rank level as its frame.
    scene.App().MatchPlayers()[0].value88 = 1;
    scene.App().MatchPlayers()[0].rankLevel = 4;
    board->ShowOffline(0);
    EXPECT_EQ(board->IsOffline(), 0);
    EXPECT_NE(mark->IsShown(), 0);
    EXPECT_EQ(scene.ImageName(mark), kBitDuan);
    EXPECT_EQ(scene.Frame(mark), 4);
}

TEST_F(CCardPlayerBoardTest, InAMatchTheBadgeShowsWhenTheChairIsBound)
{
    // The match data comes before the binding, which picks the badge from it: rank level 3 of
    // chair 1 gives frame 3.
    scene.App().SetMatchMode(true);
    scene.App().MatchPlayers()[1].value88 = 1;
    scene.App().MatchPlayers()[1].rankLevel = 3;
    scene.App().MatchPlayers()[1].matchScore = 12;
    CCardPlayerBoard* board = Seated(1);
    SpriteObject* mark = board->GetStatusMark();
    EXPECT_NE(mark->IsShown(), 0);
    EXPECT_EQ(scene.ImageName(mark), kBitDuan);
    EXPECT_EQ(scene.Frame(mark), 3);
    board->Hide();
    EXPECT_EQ(mark->IsShown(), 0) << "hidden with its board";
    board->Show();
    EXPECT_NE(mark->IsShown(), 0);
}

TEST_F(CCardPlayerBoardTest, TheCounterShowsCardsLeftAndHidesAtNone)
{
    CCardPlayerBoard* board = Seated(0);
    ImageNumberObject* counter = board->GetCardsLeftCounter();
    board->SetCardsLeft(1);
    board->MoveCardsLeft(400, 300);
    EXPECT_NE(counter->IsShown(), 0);
    EXPECT_EQ(counter->GetValue(), 1);
    EXPECT_EQ(At(counter), (POINT{400, 300}));
    // The digit cell (2 x 12 wide) for "1", then the glyph "张" as wide again.
    EXPECT_GT(board->GetCounterWidth(), 24);
    EXPECT_GT(board->GetCounterHeight(), 0);
    board->SetCardsLeft(0);
    EXPECT_EQ(counter->IsShown(), 0);
    // A negative count is treated like none and must not bring the counter back.
    board->SetCardsLeft(-3);
    EXPECT_EQ(counter->IsShown(), 0);
}

TEST_F(CCardPlayerBoardTest, TheAvatarIsMirroredOnTheRightAndMissingForTheFirstTwoCharacters)
{
    struct Case {
        int seats;
        int seat;
        int character;
        bool shown;
        bool mirrored;
    };
    // Mirrored are the right-hand seats and the top seat of four; seats 0 and 1 show the picture
    // as it is. Characters 0 and 1 have no avatar at any seat tried here.
    const Case cases[] = {
        {3, 0, 7, true, false}, {3, 1, 7, true, false}, {3, 2, 7, true, true},   {4, 1, 7, true, false},
        {4, 2, 7, true, true},  {4, 3, 7, true, true},  {3, 0, 0, false, false}, {3, 2, 1, false, false},
    };
    for (const Case& c : cases) {
        scene.App().seats = c.seats;
        CCardPlayerBoard* board = Seated(c.seat, c.character);
        CanvasObject* avatar = board->GetAvatar();
        EXPECT_EQ(board->IsAvatarShown() != 0, c.shown) << c.seats << "/" << c.seat << "/" << c.character;
        if (!c.shown) {
            // The canvas must be emptied as well as hidden, which leaves its pixels fully
            // transparent.
            EXPECT_EQ(avatar->GetPixelAlpha(10, 10), 0) << "cleared";
            continue;
        }
        const COLORREF leftEdge = avatar->GetPixel(0, 100);
        const COLORREF rightEdge = avatar->GetPixel(134, 100);
        const COLORREF middle = avatar->GetPixel(67, 100);
        // Written as COLORREF, with red in the lowest byte, while the picture's own colours are
        // 0xAARRGGBB.
        const COLORREF red = 0x0000FF;
        const COLORREF blue = 0xFF0000;
        EXPECT_EQ(leftEdge, c.mirrored ? blue : red) << c.seats << "/" << c.seat;
        EXPECT_EQ(rightEdge, c.mirrored ? red : blue) << c.seats << "/" << c.seat;
        EXPECT_EQ(middle, COLORREF{0x00FF00}) << "the middle column stays";
        // Loaded again, a mirrored picture is mirrored from the picture, not from itself.
        board->LoadAvatar();
        EXPECT_EQ(avatar->GetPixel(0, 100), leftEdge);
    }
}

TEST_F(CCardPlayerBoardTest, TheAvatarLiesBesideItsBoard)
{
    struct Case {
        int seats;
        int seat;
        POINT at;
    };
    // The way from the edge is half of the avatar plus the board's height: 135 + 40 = 175 above
    // the bottom, 67 + 40 = 107 from a side, with 67 as half of 135 rounded down. At a seat that
    // does not exist the avatar stays at (0, 0), unlike the board, which goes to the table's
    // corner.
    const Case cases[] = {
        {3, 0, {kL + kW / 2, kT + kH - 135 - kBh}}, {3, 1, {kL + kBh + 67, kT + kH / 2}},
        {3, 2, {kL + kW - 67 - kBh, kT + kH / 2}},  {4, 2, {kL + kW / 2, kT + kBh + 135}},
        {4, 3, {kL + kW - 67 - kBh, kT + kH / 2}},  {3, 3, {0, 0}},
    };
    for (const Case& c : cases) {
        scene.App().seats = c.seats;
        CCardPlayerBoard* board = NewBoard(c.seat);
        board->PlaceBoard();
        EXPECT_EQ(At(board->GetAvatar()), c.at) << c.seats << "/" << c.seat;
    }
}

TEST_F(CCardPlayerBoardTest, TheSignStandsBesideTheAvatarOrAtItsSeatWithoutOne)
{
    // The sign "不出" is 40 wide in the scene; the avatar's 135 pixels put its edges on half pixels,
    // which the sign's position truncates.
    struct Case {
        int seats;
        int seat;
        int character; // 0: no avatar
        POINT at;
    };
    // At the sides and the top the sign's centre is half an avatar and half a sign from the
    // avatar's centre: for seat 1 that is 107 + 67.5 + 20 = 194.5 from the left, cut to 194. The
    // own seat uses 125 instead. Without an avatar the sign stands 135 from its edge, or for the
    // own seat at three quarters of the height, 525 of 700.
    const Case cases[] = {
        {3, 0, 7, {kL + kW / 2 + 125, kT + kH - 135 - kBh}},
        {3, 1, 7, {kL + kBh + 67 + 67 + 20, kT + kH / 2}},
        {3, 2, 7, {kL + kW - kBh - 135 - 20, kT + kH / 2}},
        {4, 2, 7, {kL + kW / 2 + 67 + 20, kT + kBh + 135}},
        {3, 0, 0, {kL + kW / 2, kT + 3 * kH / 4}},
        {3, 1, 0, {kL + 135, kT + kH / 2}},
        {4, 3, 0, {kL + kW - 135, kT + kH / 2}},
        {4, 2, 0, {kL + kW / 2, kT + 135}},
    };
    for (const Case& c : cases) {
        scene.App().seats = c.seats;
        CCardPlayerBoard* board = Seated(c.seat, c.character);
        board->ShowSign(kSignPass);
        ASSERT_NE(board->GetSign(), nullptr);
        EXPECT_NE(board->GetSign()->IsShown(), 0);
        EXPECT_EQ(At(board->GetSign()), c.at) << c.seats << "/" << c.seat << "/" << c.character;
    }
}

TEST_F(CCardPlayerBoardTest, TheReadySignReusesTheSignSprite)
{
    CCardPlayerBoard* board = Seated(0);
    board->ShowReady();
    SpriteObject* sign = board->GetSign();
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(scene.ImageName(sign), kAnimationReady);
    board->ShowSign(kSignPass);
    EXPECT_EQ(board->GetSign(), sign);
    EXPECT_EQ(scene.ImageName(sign), kSignPass);
    // Ready mark and signs share one sprite, so this takes down whatever it shows, here the pass
    // sign.
    board->HideReady();
    EXPECT_EQ(sign->IsShown(), 0);
}

// A hidden sign leaves the screen, not only the scene: the ready marks must not stay through the deal.
TEST_F(CCardPlayerBoardTest, AHiddenSignLeavesTheScreen)
{
    CCardPlayerBoard* board = Seated(0);
    board->ShowReady();
    SpriteObject* sign = board->GetSign();
    ASSERT_NE(sign, nullptr);
    scene.Scene().AddSkin("testSign", 40, 20, {0xFF00FF});
    const ImageView block = scene.Scene().Image("testSign");
    // A plain colour replaces the sign's image so that one pixel can tell. After HideReady the
    // test invalidates nothing; the hiding has to do that itself.
    sign->SetImage(&block, true);
    sign->Invalidate();
    const auto pixel = [&] {
        scene.Scene().Redraw();
        return scene.Scene().PixelAt(static_cast<int>(sign->GetX()), static_cast<int>(sign->GetY()));
    };
    ASSERT_EQ(pixel(), 0xFF00FFu) << "the shown sign";
    board->HideReady();
    EXPECT_NE(pixel(), 0xFF00FFu) << "the hidden sign stayed on the screen";
}

TEST_F(CCardPlayerBoardTest, TheClockAnchorFollowsTheSeatAndTheLeadMode)
{
    // In play the card view sets these two from its layout; no card view is made here, so the test
    // does it. 700 - 110 - 40 - 48 puts the own anchor 502 below the table's top.
    scene.Scene().Root().SetIntSetting(50019, 110);
    scene.Scene().Root().SetIntSetting(50016, 40);
    const int ownY = kT + kH - 110 - 40 - 48;
    struct Case {
        int seats;
        int seat;
        int mode;
        bool lookOn;
        POINT at;
    };
    // For the own seat the mode decides the distance left of the middle: 80 for mode 1, 160 for 0
    // and 200 for 2. A looker-on gets the middle itself, here in mode 0. The other seats lie 180
    // from their edge.
    const Case cases[] = {
        {3, 0, 1, false, {kL + kW / 2 - 80, ownY}},  {3, 0, 0, false, {kL + kW / 2 - 160, ownY}},
        {3, 0, 2, false, {kL + kW / 2 - 200, ownY}}, {3, 0, 0, true, {kL + kW / 2, ownY}},
        {3, 1, 0, false, {kL + 180, kT + kH / 2}},   {3, 2, 0, false, {kL + kW - 180, kT + kH / 2}},
        {4, 2, 1, false, {kL + kW / 2, kT + 180}},   {4, 3, 1, false, {kL + kW - 180, kT + kH / 2}},
    };
    for (const Case& c : cases) {
        scene.App().seats = c.seats;
        scene.App().SetIdentity(1, 0, 0, c.lookOn ? 1 : 0);
        CCardPlayerBoard* board = NewBoard(c.seat);
        // A point that no row expects, so an anchor that is not written shows up as a failure.
        POINT at{-1, -1};
        board->GetThrowAnchor(&at, c.mode);
        EXPECT_EQ(at, c.at) << c.seats << "/" << c.seat << " mode " << c.mode << (c.lookOn ? " looking on" : "");
    }
}

TEST_F(CCardPlayerBoardTest, AMatchPlateShowsTheScoreBand)
{
    scene.App().SetMatchMode(true);
    scene.App().MatchPlayers()[0].matchScore = 30;
    CCardPlayerBoard* board = Seated(0);
    CanvasObject* plate = board->GetNamePlate();
    // "Player_MatchScore" (40 x 20 in the scene) at the plate's bottom, 3 pixels up, centred.
    const COLORREF band = plate->GetPixel(75 - 20 + 1, kBh - 3 - 2);
    const std::uint32_t rgb = ((band & 0xFF) << 16) | (band & 0xFF00) | ((band >> 16) & 0xFF);
    EXPECT_EQ(rgb, scene.SkinColour(kPlayerMatchScore, 0));
    // The band has a highlighted frame of its own and must change together with the plate.
    board->SetHighlight(1);
    const COLORREF lit = plate->GetPixel(75 - 20 + 1, kBh - 3 - 2);
    EXPECT_EQ(((lit & 0xFF) << 16) | (lit & 0xFF00) | ((lit >> 16) & 0xFF), scene.SkinColour(kPlayerMatchScore, 1));
}

} // namespace
