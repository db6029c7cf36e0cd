/*
 * Tests card sprites set in a CardScene before a recording table view: which image and frame a
 * card shows, where it lies, its depth and angle, and which pointer events it passes on. The
 * fixture adds the view first and then one card. Tests mostly set the card's fields through Place,
 * whose closing Refresh turns them into an image and a position. Expected positions are card
 * centres in scene coordinates, worked out for a table that starts at (10, 20). The pointer tests
 * script input, run an update and then read the records the view has gathered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cardgame/CCardSprite.h"
#include "cardgame/CardResourceNames.h"
#include "engine/core/InputState.h"
#include "engine/render/blit/KeyColourWord.h"
#include "engine/scene/SpriteObject.h"
#include "tests/cardgame/CardScene.h"

namespace {

// The view is 1200 x 700 at (10, 20): size class 2, big cards 82 x 110, small 50 x 68, steps 20 and 13.
constexpr int kL = CardScene::kLeft;
// The table's corner is off the origin on purpose of the arithmetic: a position that leaves out
// the offset is wrong by 10 or 20 pixels and fails the comparison.
constexpr int kT = CardScene::kTop;
constexpr int kW = 1200;
constexpr int kH = 700;

// Each test gets a fresh scene, view and card, so a changed seat count, clock or table width does
// not reach the next test. The two raw pointers refer to objects made through the scene, and the
// fixture never deletes them.
class CCardSpriteTest : public ::testing::Test {
protected:
    CCardSpriteTest()
    {
        // The view comes before the card because NewCard calls ChooseSize, and the size class
        // depends on the table's width.
        view = scene.AddRecordingView(kW, kH);
        card = NewCard();
    }

    CCardSprite* NewCard()
    {
        CCardSprite* made = scene.Add<CCardSprite>();
        // Sizes and steps are chosen here and again only on request: a test that changes the
        // view's width has to call ChooseSize again before it looks at the card.
        made->ChooseSize();
        return made;
    }
    // A card with these fields, redrawn.
    void Place(CCardSprite* c, int state, int seat, int n, int k, int id = 5, bool faceUp = true)
    {
        // Chair and seat get the same number here. Marked, hovered and moving are left as they
        // were, so a test can set them beforehand, but selected is cleared, so a test of a raised
        // card cannot go through this helper.
        c->SetCardState(state);
        c->SetChair(seat);
        c->SetSeat(seat);
        c->SetGroupSize(n);
        c->SetPositionIndex(k);
        c->SetCardId(id);
        c->SetFaceUp(faceUp);
        c->SetSelected(false);
        c->Refresh();
    }
    SpriteObject* Main(CCardSprite* c) { return c->GetMainSprite(); }
    // The position the card really has now, as opposed to GetPlace, the position it belongs at.
    // The two differ while the card slides.
    POINT At(CCardSprite* c) { return {static_cast<LONG>(c->GetX()), static_cast<LONG>(c->GetY())}; }

    CardScene scene;
    RecordingTableView* view = nullptr;
    CCardSprite* card = nullptr;
};

// Checks both sides of each width limit: 1000 is still class 1 and 1001 is class 2, 1400 is still
// class 2 and 1401 is class 3. The small card grows only at class 3, so classes 1 and 2 share 50 x
// 68 and the vertical step 13.
TEST_F(CCardSpriteTest, TheSizeClassFollowsTheTableWidth)
{
    struct Case {
        int width;
        int sizeClass;
        SIZE big;
        SIZE small;
        int spacingX;
        int spacingY;
        const char* bigBack;
    };
    const Case cases[] = {
        {1000, 1, {71, 96}, {50, 68}, 16, 13, kCardBack71x96},
        {1001, 2, {82, 110}, {50, 68}, 20, 13, kCardBack82x110},
        {1400, 2, {82, 110}, {50, 68}, 20, 13, kCardBack82x110},
        {1401, 3, {98, 132}, {71, 96}, 22, 16, kCardBack98x132},
    };
    for (const Case& c : cases) {
        view->SetRect(RECT{kL, kT, kL + c.width, kT + kH});
        card->ChooseSize();
        EXPECT_EQ(card->GetSizeClass(), c.sizeClass) << c.width;
        EXPECT_EQ((SIZE{card->GetBigWidth(), card->GetBigHeight()}), c.big) << c.width;
        EXPECT_EQ((SIZE{card->GetSmallWidth(), card->GetSmallHeight()}), c.small) << c.width;
        EXPECT_EQ(card->GetSpacingX(), c.spacingX) << c.width;
        EXPECT_EQ(card->GetSpacingY(), c.spacingY) << c.width;
        EXPECT_EQ(card->GetFaceHeight(), c.big.cy) << c.width;
        // No Refresh has run since ChooseSize, so choosing the size must itself put the big back
        // of the new class on the main sprite.
        EXPECT_EQ(scene.ImageName(Main(card)), c.bigBack) << c.width;
        EXPECT_EQ(Main(card)->GetWidth(), c.big.cx) << c.width;
    }
}

// Seat 0 shows big cards and the other seats small ones. A dealt card stays a 50 x 68 back even at
// class 3, where the small hand card is 71 x 96, and a card on the table shows its face even with
// faceUp false.
TEST_F(CCardSpriteTest, EachStateShowsItsFaceOrBackAtItsSize)
{
    struct Case {
        const char* what;
        int width;
        int state;
        int seat;
        int id;
        bool faceUp;
        const char* image; // nullptr: hidden
        int frame;
        SIZE size;
    };
    // Ids run through four decks of 54, and the frame is the id within its deck: 59 gives 59 - 54
    // = 5 and 215 gives 215 - 3 * 54 = 53. Ids -1 and 216 lie outside 0 to 215 and give the back.
    const Case cases[] = {
        {"own hand, face up", 1000, 1, 0, 5, true, kCardFace71x96, 5, {71, 96}},
        {"own hand, second deck", 1000, 1, 0, 59, true, kCardFace71x96, 5, {71, 96}},
        {"own hand, last card of four decks", 1000, 1, 0, 215, true, kCardFace71x96, 53, {71, 96}},
        {"own hand, no card", 1000, 1, 0, -1, true, kCardBack71x96, 0, {71, 96}},
        {"own hand, an id past four decks", 1000, 1, 0, 216, true, kCardBack71x96, 0, {71, 96}},
        {"own hand, face down", 1000, 1, 0, 5, false, kCardBack71x96, 0, {71, 96}},
        {"own hand, class 2", 1200, 1, 0, 7, true, kCardFace82x110, 7, {82, 110}},
        {"own hand, class 3", 1500, 1, 0, 7, true, kCardFace98x132, 7, {98, 132}},
        {"own hand, class 3, face down", 1500, 1, 0, 7, false, kCardBack98x132, 0, {98, 132}},
        {"other seat, face up", 1200, 1, 1, 53, true, kCardFace50x68, 53, {50, 68}},
        {"other seat, class 3", 1500, 1, 1, 53, true, kCardFace71x96, 53, {71, 96}},
        {"other seat, class 3, face down", 1500, 1, 1, 53, false, kCardBack71x96, 0, {71, 96}},
        {"other seat, no card", 1200, 1, 2, -1, true, kCardBack50x68, 0, {50, 68}},
        {"being dealt, face up", 1500, 0, 0, 5, true, kCardBack50x68, 0, {50, 68}},
        {"on the table, class 1", 1000, 2, 1, 60, false, kCardFace71x96, 6, {71, 96}},
        {"on the table, class 2", 1200, 2, 0, 60, true, kCardFace82x110, 6, {82, 110}},
        {"on the table, class 3", 1500, 2, 2, 60, true, kCardFace98x132, 6, {98, 132}},
        {"hidden", 1200, 3, 0, 5, true, nullptr, 0, {}},
        {"cleared", 1200, 7, 0, 5, true, nullptr, 0, {}},
        {"a state past the known ones", 1200, 5, 0, 5, true, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        view->SetRect(RECT{kL, kT, kL + c.width, kT + kH});
        card->ChooseSize();
        Place(card, c.state, c.seat, 3, 1, c.id, c.faceUp);
        // A hidden card has no expected image or size, so the remaining checks are skipped for it.
        if (c.image == nullptr) {
            EXPECT_EQ(card->IsShown(), 0) << c.what;
            continue;
        }
        EXPECT_NE(card->IsShown(), 0) << c.what;
        EXPECT_EQ(scene.ImageName(Main(card)), c.image) << c.what;
        EXPECT_EQ(scene.Frame(Main(card)), c.frame) << c.what;
        EXPECT_EQ(Main(card)->GetWidth(), c.size.cx) << c.what;
        EXPECT_EQ(Main(card)->GetHeight(), c.size.cy) << c.what;
    }
}

// Three conditions must meet for a tint: seat 0, a face, and a mark or hover. When both are set
// the mark wins, giving alpha 0.7 and not 0.9.
TEST_F(CCardSpriteTest, OnlyAFaceInTheOwnHandIsTintedWhenMarkedOrHovered)
{
    struct Case {
        const char* what;
        int seat;
        bool faceUp;
        bool marked;
        bool hovered;
        double alpha;
        bool tinted;
    };
    const Case cases[] = {
        {"marked", 0, true, true, false, 0.7, true},
        {"hovered", 0, true, false, true, 0.9, true},
        {"marked and hovered", 0, true, true, true, 0.7, true},
        {"neither", 0, true, false, false, 1.0, false},
        {"a back, marked", 0, false, true, true, 1.0, false},
        {"another seat, hovered", 1, true, false, true, 1.0, false},
    };
    for (const Case& c : cases) {
        // Set before Place, which leaves both flags alone and whose Refresh then applies them.
        // Both are written for each case, so nothing carries over from the one before.
        card->SetMarked(c.marked);
        card->SetHovered(c.hovered);
        Place(card, CCardSprite::kStateInHand, c.seat, 3, 0, 8, c.faceUp);
        EXPECT_DOUBLE_EQ(card->GetAlpha(), c.alpha) << c.what;
        // The tint is held in the draw image's key colour, so an untinted card must get kNoMatte
        // back after a tinted one; the same card runs through all cases to show this.
        EXPECT_EQ(Main(card)->GetDrawImage()->GetKeyColour(),
                  c.tinted ? static_cast<std::uint32_t>(CCardSprite::kHighlightTint) : kNoMatte)
            << c.what;
    }
}

// The left hand runs upwards and the right hand downwards. Ten backs 8 apart cover 9 * 8 = 72
// pixels: 410 to 338 on the left, 330 to 402 on the right. The top hand runs from right to left,
// so its fourth card lies at 650 - 3 * 8 = 626. A seat the table does not have leaves the card at
// the view's corner.
TEST_F(CCardSpriteTest, HandsLieAlongTheirSeat)
{
    struct Case {
        const char* what;
        int seats;
        int seat;
        int n;
        int k;
        bool faceUp;
        bool selected;
        POINT at;
    };
    const Case cases[] = {
        // Own seat: span 20 x 4 + 82 = 162 centred on x 610; y 20 + (700 - 55 - 48).
        {"own, first", 3, 0, 5, 0, true, false, {570, 617}},
        {"own, last", 3, 0, 5, 4, true, false, {650, 617}},
        {"own, selected", 3, 0, 5, 2, true, true, {610, 607}},
        {"own, with four seats", 4, 0, 1, 0, false, false, {610, 617}},
        // Side seats: the small card's height 68; backs 8 apart, faces 13.
        {"left, first of 10 backs (lowest)", 3, 1, 10, 0, false, false, {92, 410}},
        {"left, last of 10 backs", 3, 1, 10, 9, false, false, {92, 338}},
        {"left, faces", 3, 1, 3, 1, true, false, {92, 376}},
        {"left of four", 4, 1, 10, 0, false, false, {92, 410}},
        {"right of three, first", 3, 2, 10, 0, false, false, {1128, 330}},
        {"right of three, last", 3, 2, 10, 9, false, false, {1128, 402}},
        {"right of four", 4, 3, 10, 9, false, false, {1128, 402}},
        {"top of four, first", 4, 2, 10, 0, false, false, {650, 102}},
        {"top of four, fourth", 4, 2, 10, 3, false, false, {626, 102}},
        {"a seat three seats lack", 3, 3, 2, 0, false, false, {kL, kT}},
        {"five seats", 5, 1, 2, 0, false, false, {kL, kT}},
    };
    for (const Case& c : cases) {
        scene.App().seats = c.seats;
        // The fields are set one by one because Place would clear the selection that the raised
        // card needs.
        card->SetSelected(c.selected);
        card->SetCardState(CCardSprite::kStateInHand);
        card->SetSeat(c.seat);
        card->SetGroupSize(c.n);
        card->SetPositionIndex(c.k);
        card->SetCardId(9);
        card->SetFaceUp(c.faceUp);
        card->Refresh();
        EXPECT_EQ(card->GetPlace(), c.at) << c.what;
        EXPECT_EQ(At(card), c.at) << c.what;
    }
}

// The expected x for the own seat fits 610 - 20 * (n / 2) + 20 * k in whole numbers: four cards
// with k = 1 give 610 - 40 + 20 = 590, and five with k = 0 give 610 - 40 = 570. At four seats a
// number past them, such as 5, is placed like the own seat, while a missing seat at three goes to
// the corner.
TEST_F(CCardSpriteTest, ThrownCardsLieBeforeTheirSeat)
{
    struct Case {
        const char* what;
        int seats;
        int seat;
        int n;
        int k;
        POINT at;
    };
    const Case cases[] = {
        {"left", 3, 1, 4, 1, {266, 370}},
        {"left of four", 4, 1, 4, 1, {266, 370}},
        {"right of three", 3, 2, 4, 1, {914, 370}},
        {"right of four", 4, 3, 4, 1, {914, 370}},
        {"top of four", 4, 2, 4, 1, {590, 225}},
        {"own", 3, 0, 4, 1, {590, 455}},
        {"own, odd count", 3, 0, 5, 0, {570, 455}},
        {"four seats, a seat past them", 4, 5, 4, 1, {590, 455}},
        {"a seat three seats lack", 3, 3, 4, 1, {kL, kT}},
        {"five seats", 5, 2, 4, 1, {kL, kT}},
    };
    for (const Case& c : cases) {
        scene.App().seats = c.seats;
        Place(card, CCardSprite::kStateOnTable, c.seat, c.n, c.k);
        EXPECT_EQ(card->GetPlace(), c.at) << c.what;
        EXPECT_EQ(At(card), c.at) << c.what;
    }
}

// With 108 cards each pile takes 54. Within a pile y grows by 2 for every two cards: k = 53 gives
// 154 + 2 * (53 / 2) = 206, and k = 54 starts the second pile at 154 again. Depth falls by one a
// card, so the first card lies on top.
TEST_F(CCardSpriteTest, TheDealFillsTwoPilesTwoCardsAStep)
{
    struct Case {
        int k;
        POINT at;
    };
    const Case cases[] = {
        {0, {637, 154}}, {1, {637, 154}}, {2, {637, 156}}, {53, {637, 206}}, {54, {583, 154}}, {107, {583, 206}},
    };
    for (const Case& c : cases) {
        Place(card, CCardSprite::kStateDealing, 0, 108, c.k);
        EXPECT_EQ(card->GetPlace(), c.at) << c.k;
        EXPECT_EQ(card->GetZ(), -c.k) << c.k;
    }
}

// With an even count the centre falls between two cards: two cards lie 51 pixels either side of
// 610, at 559 and 661.
TEST_F(CCardSpriteTest, ARowInTheUpperQuarterIsCentred)
{
    struct Case {
        int n;
        int k;
        LONG x;
    };
    // Steps of 82 + 20.
    const Case cases[] = {{3, 0, 508}, {3, 1, 610}, {3, 2, 712}, {2, 0, 559}, {2, 1, 661}, {1, 0, 610}};
    for (const Case& c : cases) {
        card->SetGroupSize(c.n);
        card->SetPositionIndex(c.k);
        // GetCenterPos depends on the group size and index just set, so no Refresh is needed here.
        EXPECT_EQ(card->GetCenterPos(), (POINT{c.x, kT + kH / 4})) << c.n << " " << c.k;
    }
}

// Depth in a hand moves by 10 a card from 1000, up for the own seat and down for the side seats: k
// = 3 gives 1030 and 970. This decides which of two overlapping cards is drawn above and takes the
// press. Cards on the table lie far above those in the hands.
TEST_F(CCardSpriteTest, DepthAndTurnFollowTheStateAndTheSeat)
{
    struct Case {
        const char* what;
        int seats;
        int state;
        int seat;
        int k;
        double z;
        double angle;
    };
    const Case cases[] = {
        {"own hand", 3, 1, 0, 3, 1030, 0},         {"left of three", 3, 1, 1, 3, 970, 270},
        {"right of three", 3, 1, 2, 3, 970, 90},   {"left of four", 4, 1, 1, 0, 1000, 270},
        {"top of four", 4, 1, 2, 0, 1000, 0},      {"right of four", 4, 1, 3, 0, 1000, 90},
        {"five seats", 5, 1, 1, 0, 1000, 0},       {"on the table", 3, 2, 2, 3, 4595, 0},
        {"own on the table", 3, 2, 0, 0, 5240, 0},
    };
    for (const Case& c : cases) {
        scene.App().seats = c.seats;
        Place(card, c.state, c.seat, 5, c.k);
        EXPECT_DOUBLE_EQ(card->GetZ(), c.z) << c.what;
        EXPECT_DOUBLE_EQ(Main(card)->GetAngle(), c.angle) << c.what;
    }
}

// While a card is moving, Refresh works out the new place but must not jump there, or the slide
// would be cut short.
TEST_F(CCardSpriteTest, ASlidingCardKeepsItsPlaceUntilItsSlideEnds)
{
    Place(card, CCardSprite::kStateInHand, 0, 5, 0);
    const POINT inHand = At(card);
    card->SetMoving(true);
    Place(card, CCardSprite::kStateOnTable, 0, 4, 1);
    EXPECT_EQ(At(card), inHand);
    EXPECT_EQ(card->GetPlace(), (POINT{590, 455})) << "the target is known already";
    // The record is sent by hand in place of a finished slide. The card answers 1, ends its moving
    // state and takes the place worked out earlier, with no further Refresh.
    EventRecord ended{card->GetId(), CCardSprite::kEventSlideEnded, 0, 0};
    EXPECT_EQ(card->SendEvent(&ended), 1);
    EXPECT_FALSE(card->IsMoving());
    EXPECT_EQ(At(card), (POINT{590, 455}));
}

// Index, id, chair and seat go to -1 because 0 is a valid value for each of them, while the group
// size goes to 0.
TEST_F(CCardSpriteTest, ResetForgetsTheCardButLeavesItOnScreenUntilTheNextRefresh)
{
    card->SetMarked(true);
    card->SetHovered(true);
    card->SetMoving(true);
    Place(card, CCardSprite::kStateInHand, 0, 5, 2, 40, true);
    card->SelectStamped();
    card->Reset();
    // State and screen disagree here: the state is hidden already, yet the sprite is still shown
    // until Refresh applies it.
    EXPECT_NE(card->IsShown(), 0);
    EXPECT_EQ(card->GetCardState(), CCardSprite::kStateHidden);
    EXPECT_EQ(card->GetCardId(), -1);
    EXPECT_EQ(card->GetChair(), -1);
    EXPECT_EQ(card->GetSeat(), -1);
    EXPECT_EQ(card->GetPositionIndex(), -1);
    EXPECT_EQ(card->GetGroupSize(), 0);
    EXPECT_FALSE(card->IsSelected() || card->IsMarked() || card->IsHovered() || card->IsFaceUp() || card->IsMoving());
    EXPECT_EQ(card->GetSelectionTime(), 0u);
    card->Refresh();
    EXPECT_EQ(card->IsShown(), 0);
}

// Selecting and deselecting move the card at once, without a Refresh, and both clear the mark.
TEST_F(CCardSpriteTest, ASelectedCardIsRaisedTenPixelsAndMarkingDoesNotMoveIt)
{
    Place(card, CCardSprite::kStateInHand, 0, 5, 2);
    const POINT lowered = At(card);
    card->SetMarked(true);
    // The clock is moved on so that the selection time can be told from the 0 of a card never
    // stamped.
    scene.Scene().AdvanceMs(1000);
    card->SelectStamped();
    EXPECT_EQ(At(card), (POINT{lowered.x, lowered.y - 10}));
    EXPECT_FALSE(card->IsMarked());
    EXPECT_EQ(card->GetSelectionTime(), card->GetTime());
    EXPECT_GT(card->GetSelectionTime(), 0u);
    // The order matters: SelectStamped has just cleared the mark, so it is set again to show that
    // a mark and a hover leave the raised position unchanged.
    card->SetMarked(true);
    card->SetHovered(true);
    card->Refresh();
    EXPECT_EQ(At(card), (POINT{lowered.x, lowered.y - 10}));
    card->Deselect();
    EXPECT_EQ(At(card), lowered);
    EXPECT_FALSE(card->IsMarked());
    card->Select();
    EXPECT_TRUE(card->IsSelected());
}

TEST_F(CCardSpriteTest, PointerInputOnTheCardGoesToTheTableViewWithTheCard)
{
    Place(card, CCardSprite::kStateInHand, 0, 1, 0);
    scene.Scene().NextUpdate();
    const POINT at = At(card);
    ScriptedInput& user = scene.Scene().User();
    user.Move(at.x, at.y);
    user.LeftDown(at.x, at.y);
    user.Move(at.x + 5, at.y);
    user.LeftUp(at.x + 5, at.y);
    user.RightDown(at.x, at.y);
    user.RightUp(at.x, at.y);
    // 300 pixels is well beyond the card's half width of 41, so this move leaves the card.
    user.Move(at.x + 300, at.y);
    scene.Scene().NextUpdate();
    std::vector<std::int32_t> codes;
    for (const EventRecord& record : view->events) {
        // Other records may reach the view as well, so only codes in the card's pointer range are
        // compared.
        if (record.code >= CCardSprite::kEventLeftDown && record.code <= CCardSprite::kEventLeave) {
            codes.push_back(record.code);
            EXPECT_EQ(record.param1, card->GetId()) << record.code;
            ASSERT_NE(record.param2, 0) << record.code << ": no input state";
        }
    }
    // The move with the button held counts as a drag, and releasing the right button adds no
    // record.
    EXPECT_EQ(codes, (std::vector<std::int32_t>{CCardSprite::kEventEnter, CCardSprite::kEventLeftDown,
                                                CCardSprite::kEventDrag, CCardSprite::kEventLeftUp,
                                                CCardSprite::kEventRightDown, CCardSprite::kEventLeave}));
}

TEST_F(CCardSpriteTest, TheTopCardUnderThePointerTakesThePress)
{
    CCardSprite* second = NewCard();
    // Two cards span 20 + 82 = 102, so their centres lie at 600 and 620. The first covers x 559 to
    // 641, the second 579 to 661.
    Place(card, CCardSprite::kStateInHand, 0, 2, 0);
    Place(second, CCardSprite::kStateInHand, 0, 2, 1);
    scene.Scene().NextUpdate();
    // The cards are 20 apart and 82 wide: 10 pixels right of the first card's centre both lie.
    const POINT first = At(card);
    scene.Scene().User().Move(first.x + 10, first.y);
    scene.Scene().User().LeftDown(first.x + 10, first.y);
    scene.Scene().User().LeftUp(first.x + 10, first.y);
    scene.Scene().NextUpdate();
    scene.Scene().AdvanceMs(1000);
    // This is x 570, left of the second card's edge at 579, so the press falls to the first card
    // although it lies lower.
    scene.Scene().User().Move(first.x - 30, first.y);
    scene.Scene().User().LeftDown(first.x - 30, first.y);
    scene.Scene().NextUpdate();
    const auto downs = view->Of(CCardSprite::kEventLeftDown);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].param1, second->GetId()) << "the later card lies above";
    EXPECT_EQ(downs[1].param1, card->GetId()) << "only the first card lies there";
}

// The two presses tell the turned shape from the upright one. 30 pixels to the side is inside the
// turned half width of 34 but outside the upright 25.
TEST_F(CCardSpriteTest, ATurnedCardIsHitWhereItIsDrawn)
{
    Place(card, CCardSprite::kStateInHand, 1, 1, 0, 5, false);
    scene.Scene().NextUpdate();
    const POINT at = At(card);
    // Turned by 270 degrees the 50 x 68 card is 68 wide and 50 high.
    scene.Scene().User().Move(at.x + 30, at.y);
    scene.Scene().User().LeftDown(at.x + 30, at.y);
    scene.Scene().User().LeftUp(at.x + 30, at.y);
    scene.Scene().NextUpdate();
    scene.Scene().AdvanceMs(1000);
    // 30 pixels down would hit an upright card, half height 34, but misses the turned one, half
    // height 25. Hence one press is expected in all.
    scene.Scene().User().Move(at.x, at.y + 30);
    scene.Scene().User().LeftDown(at.x, at.y + 30);
    scene.Scene().NextUpdate();
    const auto downs = view->Of(CCardSprite::kEventLeftDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].param1, card->GetId());
}

} // namespace
