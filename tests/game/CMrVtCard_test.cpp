/*
 * Checks what a table card shows, where it lies and how deep, by setting its fields and reading
 * back its sprites. The fixture puts one card on a recording view; Resize changes the table and
 * the card's size class, and Place writes the fields and ends in Refresh, which turns them into
 * image, position and depth. Tables of cases are walked with that one card, so a case has to set
 * afresh what the one before it changed. Positions are card centres in whole pixels. The last
 * tests cover the pointer events that reach the view and the two resets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cardgame/CardResourceNames.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/render/blit/KeyColourWord.h"
#include "engine/scene/SpriteObject.h"
#include "game/CMrVtCard.h"
#include "game/GameResourceNames.h"
#include "tests/game/GameScene.h"

namespace {

// The view is 1280 x 700 at (10, 20) unless a case says otherwise: aspect 1.83, size class 4, big
// cards 118 x 160, small 50 x 68, steps 33 and 20, back step 5; W / 6 = 213.
constexpr int kL = CardScene::kLeft;
constexpr int kT = CardScene::kTop;
// With the left edge at 10 the table's middle is x 10 + 640 = 650 and its right edge 1290; the
// expected positions below are built on these.
constexpr int kW = 1280;
constexpr int kH = 700;

class CMrVtCardTest : public ::testing::Test {
protected:
    CMrVtCardTest()
    {
        // The view comes before the card because ChooseSize works from the table's size, and the
        // card needs its measures before the first Refresh.
        view = scene.AddRecordingView(kW, kH);
        card = scene.Add<CMrVtCard>();
        card->ChooseSize();
    }

    // Leaves the card's picture as it was: a test that looks at the image or the position must
    // call Place or Refresh afterwards.
    void Resize(int w, int h)
    {
        // A RECT holds edges, not a size, so the corner is added to both w and h; the corner
        // itself stays put.
        view->SetRect(RECT{kL, kT, kL + w, kT + h});
        card->ChooseSize();
    }
    // The card with these fields, redrawn.
    void Place(int state, int seat, int n, int k, int id = 5, bool faceUp = true, bool selected = false,
               bool revealed = false)
    {
        card->SetCardState(state);
        // Chair and seat get the same number, so in these tests seat 0 is the own hand, 1 the
        // left, 2 and 3 the top left and top right, and 4 the right.
        card->SetChair(seat);
        card->SetSeat(seat);
        card->SetGroupSize(n);
        card->SetPositionIndex(k);
        card->SetCardId(id);
        card->SetFaceUp(faceUp);
        card->SetSelected(selected);
        card->SetRevealed(revealed);
        // One Refresh after all the setters, so that image, position and depth come from a
        // complete set of fields and not from a mix with the case before.
        card->Refresh();
    }
    // The cast drops the fraction, so a centre worked out as 439.5 is expected as 439.
    POINT At() const { return {static_cast<LONG>(card->GetX()), static_cast<LONG>(card->GetY())}; }
    SpriteObject* Main() { return card->GetMainSprite(); }
    SpriteObject* Mark() { return card->GetMarkSprite(); }

    GameScene scene;
    RecordingTableView* view = nullptr;
    CMrVtCard* card = nullptr;
};

// The class does not simply follow the aspect, so the cases sit on and beside its borders. At 1200
// wide, 685 high gives 1.7518 and class 2, while one pixel more gives 1.749 and class 3. Classes 1
// and 2 share all their measures, so only the class number tells them apart.
TEST_F(CMrVtCardTest, TheSizeClassFollowsTheWidthAndTheAspect)
{
    struct Case {
        int w;
        int h;
        int sizeClass;
        SIZE big;
        int spacingX;
        int spacingY;
        int backStep;
    };
    const Case cases[] = {
        {800, 300, 1, {71, 96}, 22, 13, 3},     {1200, 685, 2, {71, 96}, 22, 13, 3}, // 1.7518
        {1050, 600, 3, {98, 132}, 27, 16, 3},                                        // exactly 1.75
        {1200, 686, 3, {98, 132}, 27, 16, 3},                                        // 1.749
        {1280, 500, 2, {71, 96}, 22, 13, 3},                                         // 2.56
        {1428, 600, 3, {98, 132}, 27, 16, 3},                                        // exactly 2.38
        {1280, 600, 3, {98, 132}, 27, 16, 3},                                        // 2.13
        {1990, 1000, 4, {118, 160}, 33, 20, 5},                                      // exactly 1.99
        {1280, 700, 4, {118, 160}, 33, 20, 5},                                       // 1.83
    };
    for (const Case& c : cases) {
        Resize(c.w, c.h);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(card->GetSizeClass(), c.sizeClass) << what;
        EXPECT_EQ((SIZE{card->GetBigWidth(), card->GetBigHeight()}), c.big) << what;
        // The small card is 50 x 68 in each of these classes; only the big card and the steps
        // change.
        EXPECT_EQ((SIZE{card->GetSmallWidth(), card->GetSmallHeight()}), (SIZE{50, 68})) << what;
        EXPECT_EQ(card->GetSpacingX(), c.spacingX) << what;
        EXPECT_EQ(card->GetSpacingY(), c.spacingY) << what;
        EXPECT_EQ(card->GetBackStep(), c.backStep) << what;
    }
}

// ChooseSize changes the measures only. After a resize to class 1 the sprite still holds the 118 x
// 160 back, and Refresh is what swaps in the 71 x 96 one.
TEST_F(CMrVtCardTest, ChoosingASizeLeavesTheImageToTheNextRefresh)
{
    Place(CCardSprite::kStateInHand, 0, 1, 0, 5, false);
    ASSERT_EQ(scene.ImageName(Main()), kCardBack118x160);
    Resize(800, 600);
    EXPECT_EQ(scene.ImageName(Main()), kCardBack118x160);
    card->Refresh();
    EXPECT_EQ(scene.ImageName(Main()), kCardBack71x96);
}

// The frame is the id modulo 54: 60 gives 6, 100 gives 46 and 131 gives 23. Id 131 is the last
// with a face, so 132 shows a back even when face up. On the table the face shows although the
// face-up flag is off.
TEST_F(CMrVtCardTest, EachStateShowsItsFaceOrBackAtItsSize)
{
    struct Case {
        const char* what;
        int w;
        int h;
        int state;
        int seat;
        int id;
        bool faceUp;
        const char* image; // nullptr: hidden
        int frame;
        SIZE size;
        // Turning is left to the sprite: the side seats expect 270 or 90 degrees here while width
        // and height stay 50 and 68.
        double angle;
    };
    const Case cases[] = {
        {"own hand, class 4", kW, kH, 1, 0, 5, true, kCardFace118x160, 5, {118, 160}, 0},
        {"own hand, last game card", kW, kH, 1, 0, 131, true, kCardFace118x160, 23, {118, 160}, 0},
        {"own hand, id 132 is no game card", kW, kH, 1, 0, 132, true, kCardBack118x160, 0, {118, 160}, 0},
        {"own hand, face down", kW, kH, 1, 0, 5, false, kCardBack118x160, 0, {118, 160}, 0},
        {"own hand, class 3", 1280, 600, 1, 0, 7, true, kCardFace98x132, 7, {98, 132}, 0},
        {"own hand, class 2", 1280, 500, 1, 0, 7, true, kCardFace71x96, 7, {71, 96}, 0},
        {"own hand, class 1", 800, 600, 1, 0, 7, false, kCardBack71x96, 0, {71, 96}, 0},
        {"left seat", kW, kH, 1, 1, 60, true, kCardFace50x68, 6, {50, 68}, 270},
        {"top left seat, face down", kW, kH, 1, 2, 60, false, kCardBack50x68, 0, {50, 68}, 0},
        {"top right seat", kW, kH, 1, 3, 60, true, kCardFace50x68, 6, {50, 68}, 0},
        {"right seat", kW, kH, 1, 4, 60, true, kCardFace50x68, 6, {50, 68}, 90},
        {"right seat, id 132", kW, kH, 1, 4, 132, true, kCardBack50x68, 0, {50, 68}, 90},
        {"being dealt, face up", kW, kH, 0, 0, 7, true, kCardFace50x68, 7, {50, 68}, 0},
        {"being dealt, face down", kW, kH, 0, 0, 7, false, kCardBack50x68, 0, {50, 68}, 0},
        {"on the table, class 4", kW, kH, 2, 3, 100, false, kCardFace118x160, 46, {118, 160}, 0},
        {"on the table, class 3", 1280, 600, 2, 1, 100, true, kCardFace98x132, 46, {98, 132}, 0},
        {"played earlier", kW, kH, 3, 0, 5, true, nullptr, 0, {}, 0},
        {"cleared", kW, kH, 7, 0, 5, true, nullptr, 0, {}, 0},
    };
    for (const Case& c : cases) {
        // The size class has to be settled before Place, whose Refresh picks the image for it.
        Resize(c.w, c.h);
        Place(c.state, c.seat, 3, 1, c.id, c.faceUp);
        if (c.image == nullptr) {
            EXPECT_EQ(card->IsShown(), 0) << c.what;
            // For a hidden card only its being hidden is checked; its image, frame and size are
            // left open.
            continue;
        }
        EXPECT_NE(card->IsShown(), 0) << c.what;
        EXPECT_EQ(scene.ImageName(Main()), c.image) << c.what;
        EXPECT_EQ(scene.Frame(Main()), c.frame) << c.what;
        EXPECT_EQ(Main()->GetWidth(), c.size.cx) << c.what;
        EXPECT_EQ(Main()->GetHeight(), c.size.cy) << c.what;
        EXPECT_DOUBLE_EQ(Main()->GetAngle(), c.angle) << c.what;
    }
}

// The mark outranks the hover: with both set the alpha is 0.7, not 0.9. A back, an id of 132 or a
// card at the right seat stays at 1.0 without a tint, whatever the flags say.
TEST_F(CMrVtCardTest, OnlyAGameCardsFaceInTheOwnHandLightsUpWhenMarkedOrHovered)
{
    struct Case {
        const char* what;
        int seat;
        int id;
        bool faceUp;
        bool marked;
        bool hovered;
        double alpha;
        bool tinted;
    };
    const Case cases[] = {
        {"marked", 0, 5, true, true, false, 0.7, true},
        {"hovered", 0, 131, true, false, true, 0.9, true},
        {"marked and hovered", 0, 5, true, true, true, 0.7, true},
        {"neither", 0, 5, true, false, false, 1.0, false},
        {"a back, marked", 0, 5, false, true, true, 1.0, false},
        {"id 132 is no game card", 0, 132, true, true, false, 1.0, false},
        {"the right seat, hovered", 4, 5, true, false, true, 1.0, false},
    };
    for (const Case& c : cases) {
        // Both flags are written in each case, since Place does not touch them and they would
        // otherwise carry over.
        card->SetMarked(c.marked);
        card->SetHovered(c.hovered);
        Place(CCardSprite::kStateInHand, c.seat, 3, 0, c.id, c.faceUp);
        EXPECT_DOUBLE_EQ(card->GetAlpha(), c.alpha) << c.what;
        // The tint travels in the draw image's key colour, and an untinted card must go back to
        // kNoMatte there.
        EXPECT_EQ(Main()->GetDrawImage()->GetKeyColour(),
                  c.tinted ? static_cast<std::uint32_t>(CCardSprite::kHighlightTint) : kNoMatte)
            << c.what;
    }
}

// A thrown card slides to the place it already knows; one thrown without an id shows the first face.
TEST_F(CMrVtCardTest, AThrownCardKeepsItsPlaceUntilItsSlideEndsAndWithoutAnIdShowsTheFirstFace)
{
    Place(CCardSprite::kStateInHand, 0, 5, 0);
    const POINT inHand = At();
    // Must be set before Place: Refresh then works out the new place but leaves the sprite where
    // it was, for the slide to start from.
    card->SetMoving(true);
    Place(CCardSprite::kStateOnTable, 0, 3, 1, -1);
    EXPECT_EQ(At(), inHand);
    EXPECT_EQ(card->GetPlace(), (POINT{650, 425})) << "the target is known already";
    EXPECT_EQ(scene.ImageName(Main()), kCardFace118x160);
    EXPECT_EQ(scene.Frame(Main()), 0);
    EventRecord ended{card->GetId(), CCardSprite::kEventSlideEnded, 0, 0};
    // The end of the slide is what puts the card on its stored place; 1 is the expected answer to
    // the event. Card 1 of 3 is the middle one, hence x 650.
    EXPECT_EQ(card->SendEvent(&ended), 1);
    EXPECT_EQ(At(), (POINT{650, 425}));
}

// Each full four cards lower the pile by 2 pixels: card 50 lies 50 / 4 = 12 steps down, at 287 +
// 24 = 311. Card 51 starts the second pile at the top again, and card 99, 48 places into it, also
// reaches 311. The centres stand 29 either side of 650, which leaves 8 pixels between the piles.
TEST_F(CMrVtCardTest, TheDealFillsTwoPilesOfFiftyOneFourCardsAStep)
{
    struct Case {
        int k;
        POINT at;
    };
    // Centre x 650; the small card 50 x 68; y from T + H / 3 + 34 = 287.
    const Case cases[] = {
        {0, {621, 287}},  {3, {621, 287}},  {4, {621, 289}},  {50, {621, 311}},
        {51, {679, 287}}, {54, {679, 287}}, {55, {679, 289}}, {99, {679, 311}},
    };
    for (const Case& c : cases) {
        Place(CCardSprite::kStateDealing, 0, 100, c.k, -1, false);
        EXPECT_EQ(At(), c.at) << c.k;
        // The depth falls by one with each index over both piles, with no restart at card 51.
        EXPECT_DOUBLE_EQ(card->GetZ(), -c.k) << c.k;
    }
}

// The own row is centred on the table: 650 - 250 / 2 + 59 = 584 for the first of five. A selected
// card moves 10 pixels towards the middle of the table, which is up for the own hand, right for
// the left seat, down for the top seats and left for the right seat. A looker-on sees the own hand
// stacked at x 650, and there selecting does not raise the card.
TEST_F(CMrVtCardTest, HandsLieAlongTheirSeats)
{
    struct Case {
        const char* what;
        int seat;
        int n;
        int k;
        bool selected;
        bool lookOn;
        POINT at;
    };
    const Case cases[] = {
        // Own row: span 33 x 4 + 118 = 250 about x 650; y 20 + (700 - 80 - 44).
        {"own, first of 5", 0, 5, 0, false, false, {584, 596}},
        {"own, last of 5", 0, 5, 4, false, false, {716, 596}},
        {"own, selected", 0, 5, 2, true, false, {650, 586}},
        // 44 cards close up to 32: span 32 x 43 + 118 = 1494.
        {"own, first of 44", 0, 44, 0, false, false, {-38, 596}},
        {"own, last of 44", 0, 44, 43, false, false, {1338, 596}},
        {"own, 43 keep the step", 0, 43, 42, false, false, {10 + 640 + 33 * 42 + 59 - (33 * 42 + 118) / 2, 596}},
        {"looker-on, stacked", 0, 5, 4, true, true, {650, 596}},
        // Side piles from the small card's height 68.
        {"left", 1, 20, 7, false, false, {78, 370}},
        {"left, selected", 1, 20, 7, true, false, {88, 370}},
        {"top left", 2, 20, 0, false, false, {437, 88}},
        {"top left, selected", 2, 20, 0, true, false, {437, 98}},
        {"top right", 3, 20, 19, true, false, {863, 98}},
        {"right", 4, 20, 3, false, false, {1222, 370}},
        {"right, selected", 4, 20, 3, true, false, {1212, 370}},
    };
    // The 43-card row keeps the 33 step and spans 1504, more than the 1494 of the 44 cards, so its
    // last card lies further right, at 1343.
    for (const Case& c : cases) {
        scene.App().SetIdentity(1, 0, 0, c.lookOn ? 1 : 0);
        // Only the own hand is placed face up; the other seats show backs here.
        Place(CCardSprite::kStateInHand, c.seat, c.n, c.k, 5, c.seat == 0, c.selected);
        EXPECT_EQ(At(), c.at) << c.what;
    }
    scene.App().SetIdentity(1, 0, 0, 0);
}

// The first row holds up to eleven cards and starts half its length from the seat's middle: 374 +
// 20 x 11 / 2 = 484, then upwards on the left, downwards on the right. The twelfth card is a row
// of its own, so it stands half a step off, 374 + 10 = 384. The two rows are 25 pixels apart. At
// the top, backs 5 apart give 437 + 27.5, cut to 464.
TEST_F(CMrVtCardTest, ARevealedHandLiesInRowsOfEleven)
{
    struct Case {
        const char* what;
        int seat;
        int n;
        int k;
        bool faceUp;
        POINT at;
    };
    const Case cases[] = {
        // Left seat, faces 20 apart: 11 cards are one row about y 370 + 4.
        {"left, first of 11", 1, 11, 0, true, {88, 484}},
        {"left, last of 11", 1, 11, 10, true, {88, 284}},
        {"left, first of 12", 1, 12, 0, true, {88, 484}},
        {"left, twelfth starts row two", 1, 12, 11, true, {113, 384}},
        // Top left, backs 5 apart: a long hand's first row stands further in.
        {"top left, first of 12", 2, 12, 0, false, {464, 123}},
        {"top left, twelfth", 2, 12, 11, false, {439, 98}},
        {"top left, first of 5", 2, 5, 0, true, {487, 98}},
        {"top right, first of 5", 3, 5, 0, true, {913, 98}},
        {"right, first of 12", 4, 12, 0, true, {1212, 260}},
        {"right, twelfth", 4, 12, 11, true, {1187, 360}},
        {"own seat spreads", 0, 5, 0, true, {584, 596}},
    };
    // Every case runs as a looker-on, which shows that the revealed flag wins: the own hand
    // spreads from 584 instead of stacking at 650.
    scene.App().SetIdentity(1, 0, 0, 1);
    for (const Case& c : cases) {
        Place(CCardSprite::kStateInHand, c.seat, c.n, c.k, 5, c.faceUp, false, true);
        EXPECT_EQ(At(), c.at) << c.what;
    }
    scene.App().SetIdentity(1, 0, 0, 0);
}

// The row keeps clear of the hand by e, measured from the table's edge. At the right seat the last
// card ends at 1108 + 59 = 1167, 123 short of 1290. Beside a revealed hand it ends at 1075, 215
// short; the extra 92 is 160 - 68, the big height less the small one. The top seats centre the row
// on the hand's own x, 437 or 863.
TEST_F(CMrVtCardTest, ThrownCardsLieBeforeTheirSeat)
{
    struct Case {
        const char* what;
        int w;
        int seat;
        int n;
        int k;
        bool revealed;
        POINT at;
    };
    const Case cases[] = {
        // Class 4, g 15, e the small height 68; a row of 3 is 33 x 2 + 118 = 184 wide.
        {"left, first", kW, 1, 3, 0, false, {192, 375}},
        {"left, last", kW, 1, 3, 2, false, {258, 375}},
        {"top left, middle", kW, 2, 3, 1, false, {437, 223}},
        {"top right, first", kW, 3, 3, 0, false, {830, 223}},
        {"right, last", kW, 4, 3, 2, false, {1108, 375}},
        {"right, first", kW, 4, 3, 0, false, {1042, 375}},
        {"right, revealed hand: e is the big height", kW, 4, 3, 2, true, {1016, 375}},
        {"own, middle", kW, 0, 3, 1, false, {650, 425}},
        // 1500 x 700 is class 3 (98 x 132) with g 30.
        {"own, wide table", 1500, 0, 1, 0, false, {760, 452}},
    };
    for (const Case& c : cases) {
        // Needed in each case, because the last one widens the table to 1500 and so changes both
        // the class and g.
        Resize(c.w, kH);
        Place(CCardSprite::kStateOnTable, c.seat, c.n, c.k, 9, true, false, c.revealed);
        EXPECT_EQ(At(), c.at) << c.what;
    }
}

// On the table the depth is index - 324 x seat + 5240, so seat 2 with index 1 gives 4593, still
// above the hands' values near 1000. In the hand, index 3 lies 30 above 1000 for the own seat and
// 30 below it for seat 2.
TEST_F(CMrVtCardTest, DepthFollowsTheStateTheSeatAndTheIndex)
{
    struct Case {
        int state;
        int seat;
        int k;
        double z;
    };
    const Case cases[] = {
        {0, 0, 5, -5}, {1, 0, 3, 1030}, {1, 2, 3, 970}, {2, 2, 1, 1 - 2 * 324 + 5240}, {2, 0, 4, 5244},
    };
    for (const Case& c : cases) {
        Place(c.state, c.seat, 10, c.k);
        EXPECT_DOUBLE_EQ(card->GetZ(), c.z) << c.state << "/" << c.seat;
    }
}

// The mark's edges stand 6 pixels in from the card's side and 5 from its bottom, and they turn
// with the card: upper left on the screen for the left seat, lower right for the right seat. The
// offsets are functions because the mark's size is known only after Refresh has scaled it.
TEST_F(CMrVtCardTest, TheGuardMarkSitsInTheCardsCornerOnlyWhereTheCardIsSeen)
{
    ASSERT_NE(Mark(), nullptr);
    struct Case {
        const char* what;
        int state;
        int seat;
        int n;
        int k;
        bool revealed;
        bool shown;
        // The mark's centre from the card's centre, from the mark's size (it scales with the card).
        double (*dx)(double mw, double mh);
        double (*dy)(double mw, double mh);
    };
    const Case cases[] = {
        // Own card 118 x 160: lower left corner.
        {"own hand", 1, 0, 5, 0, false, true, [](double w, double) { return -59 + w / 2 + 6; },
         [](double, double h) { return 80 - h / 2 - 5; }},
        {"on the table", 2, 3, 1, 0, false, true, [](double w, double) { return -59 + w / 2 + 6; },
         [](double, double h) { return 80 - h / 2 - 5; }},
        // Turned small cards 50 x 68: the corner lies along the other axis.
        {"left, revealed", 1, 1, 11, 0, true, true, [](double, double h) { return -34 + h / 2 + 5; },
         [](double w, double) { return -25 + w / 2 + 6; }},
        {"right, revealed", 1, 4, 12, 11, true, true, [](double, double h) { return 34 - h / 2 - 5; },
         [](double w, double) { return 25 - w / 2 - 6; }},
        {"top left, revealed", 1, 2, 5, 0, true, true, [](double w, double) { return -25 + w / 2 + 6; },
         [](double, double h) { return 34 - h / 2 - 5; }},
        {"left, hidden hand", 1, 1, 11, 0, false, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Set before Place so that its Refresh already sees the flag.
        card->SetGuardMark(true);
        Place(c.state, c.seat, c.n, c.k, 5, true, false, c.revealed);
        EXPECT_EQ(Mark()->IsShown() != 0, c.shown) << c.what;
        // The hidden case carries null functions, so they may be called only when the mark is
        // expected to show.
        if (c.shown) {
            const double mw = Mark()->GetWidth();
            const double mh = Mark()->GetHeight();
            // Both sides are cut to whole pixels, since half the mark's size may leave a fraction.
            EXPECT_EQ(static_cast<int>(Mark()->GetX()), static_cast<int>(card->GetX() + c.dx(mw, mh))) << c.what;
            EXPECT_EQ(static_cast<int>(Mark()->GetY()), static_cast<int>(card->GetY() + c.dy(mw, mh))) << c.what;
            // The mark has to have the greater depth value, or the card's own face could cover it.
            EXPECT_GT(Mark()->GetZ(), Main()->GetZ()) << c.what;
        }
    }
    // Clearing the flag alone is not what is tested; the mark goes with the Refresh inside Place.
    card->SetGuardMark(false);
    Place(CCardSprite::kStateInHand, 0, 5, 0);
    EXPECT_EQ(Mark()->IsShown(), 0) << "the flag cleared";
}

TEST_F(CMrVtCardTest, TheGroupLabelNeverShows)
{
    ImageNumberObject* label = card->GetGroupLabel();
    ASSERT_NE(label, nullptr);
    for (const int state : {0, 1, 2}) {
        // The label is given a value and shown first, so the checks prove that Refresh hides and
        // zeroes it, not that it started that way.
        label->SetValue(7);
        label->Show();
        card->SetGroupCount(3);
        Place(state, 0, 5, 1);
        EXPECT_EQ(label->IsShown(), 0) << state;
        EXPECT_EQ(label->GetValue(), 0) << state;
        EXPECT_EQ(card->GetGroupCount(), 3) << "the count is the view's";
    }
}

TEST_F(CMrVtCardTest, PointerInputReachesTheViewOnlyWhileSwitchedOn)
{
    Place(CCardSprite::kStateInHand, 0, 1, 0);
    scene.Scene().NextUpdate();
    const POINT at = At();
    const auto presses = [&] {
        // Emptied before each press, so the returned size counts the left-down events of this
        // press alone.
        view->events.clear();
        scene.Scene().User().Move(at.x, at.y);
        scene.Scene().User().LeftDown(at.x, at.y);
        scene.Scene().User().LeftUp(at.x, at.y);
        scene.Scene().NextUpdate();
        return view->Of(CCardSprite::kEventLeftDown).size();
    };
    EXPECT_EQ(presses(), 1u) << "on from its creation";
    card->SetInputEnabled(0);
    EXPECT_FALSE(card->IsInputEnabled());
    EXPECT_EQ(presses(), 0u);
    card->SetInputEnabled(1);
    // The second call must not register the card again, or one press would reach the view twice.
    card->SetInputEnabled(1);
    EXPECT_EQ(presses(), 1u) << "switched on twice, still one event a press";
    card->SetGroupCount(4);
    // Besides switching the pointer off, this sets the group count back to 0.
    card->DisableInput();
    EXPECT_EQ(card->GetGroupCount(), 0);
    EXPECT_EQ(presses(), 0u);
}

// Both resets must clear the same fields and switch input off; the state they leave is the one
// difference checked. The ids, seats and index go to -1, meaning none, while the group's size and
// count go to 0.
TEST_F(CMrVtCardTest, ResetLeavesADealtCardAndResetHiddenAPlayedOne)
{
    for (const bool hidden : {false, true}) {
        // Everything is switched on or filled again in each round, so a field that a reset forgot
        // would still hold its old value.
        card->SetInputEnabled(1);
        card->SetRevealed(true);
        card->SetGuardMark(true);
        card->SetGroupCount(4);
        Place(CCardSprite::kStateOnTable, 2, 3, 1, 40, true, true, true);
        if (hidden) {
            card->ResetHidden();
        } else {
            card->Reset();
        }
        EXPECT_EQ(card->GetCardState(), hidden ? CCardSprite::kStateHidden : CCardSprite::kStateDealing);
        EXPECT_EQ(card->GetCardId(), -1);
        EXPECT_EQ(card->GetChair(), -1);
        EXPECT_EQ(card->GetSeat(), -1);
        EXPECT_EQ(card->GetPositionIndex(), -1);
        EXPECT_EQ(card->GetGroupSize(), 0);
        EXPECT_FALSE(card->IsSelected());
        EXPECT_FALSE(card->IsFaceUp());
        EXPECT_FALSE(card->IsRevealed());
        EXPECT_FALSE(card->HasGuardMark());
        EXPECT_EQ(card->GetGroupCount(), 0);
        EXPECT_FALSE(card->IsInputEnabled());
    }
}

} // namespace
