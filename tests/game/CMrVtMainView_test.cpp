/*
 * Builds the real table view on a test scene and checks what it makes, where Layout puts it, and
 * how it changes the table's state. The tests call the view directly, with no dispatcher in
 * between, and read the results back from its cards, boards and buttons. The view and the tests
 * share one game data object: a test writes roles or play state there, and the view reads or
 * resets them. Positions depend on the view's rectangle, on which buttons are shown and on the own
 * player's identity, so a test that changes one of these lays the view out again before it looks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/SpriteObject.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtPlayerBoard.h"
#include "game/CMrVtSetBoard.h"
#include "game/GameResourceNames.h"
#include "tests/game/GameScene.h"

namespace {

// The view does not start at the scene's origin, so every expected position is counted from these
// two offsets.
constexpr int kL = CardScene::kLeft;
constexpr int kT = CardScene::kTop;
constexpr int kW = 1280;
constexpr int kH = 700;
// The scene's "PlayerBoardSmall" is 150 x 40.
constexpr int kBh = 40;

// Holds a 1280 x 700 view whose own player is 1001. No player is seated here: a test that needs a
// bound board seats its players itself.
class CMrVtMainViewTest : public ::testing::Test {
protected:
    CMrVtMainViewTest()
    {
        // The game data is set before the view is added, so the view finds it from the start.
        scene.App().gameData = &data;
        scene.App().SetIdentity(1001, 0, 0, 0);
        view = scene.AddView<CMrVtMainView>(kW, kH);
    }
    // The data is destroyed before the scene, so the application's pointer to it is cleared first.
    ~CMrVtMainViewTest() override { scene.App().gameData = nullptr; }

    // Takes a size, not corners: the upper left corner stays at kL, kT while the right and bottom
    // edges move.
    void Resize(int w, int h) { view->SetRect(RECT{kL, kT, kL + w, kT + h}); }
    // Drops any fraction of the object's position, so that it can be compared with whole pixels.
    static POINT At(BaseObject* object)
    {
        return {static_cast<LONG>(object->GetX()), static_cast<LONG>(object->GetY())};
    }
    // Card i of the chair, on the table with the id.
    CMrVtCard* OnTable(int i, int chair, int id)
    {
        // The sprite gets its chair, seat, id and state before the one Refresh, which then works
        // from the complete set.
        CMrVtCard* card = view->GetCard(i);
        card->SetChair(chair);
        card->SetSeat(view->ChairToSeat(chair));
        card->SetCardId(id);
        card->SetCardState(CCardSprite::kStateOnTable);
        card->Refresh();
        return card;
    }

    GameScene scene;
    CMrVtGameData data;
    CMrVtMainView* view = nullptr;
};

TEST_F(CMrVtMainViewTest, TheViewMakesTheGamesCardsBoardsButtonsAndDecorations)
{
    EXPECT_EQ(view->GetCardSpriteCount(), 100);
    for (int i = 0; i < 100; ++i) {
        ASSERT_NE(view->GetCard(i), nullptr) << i;
        ASSERT_NE(view->GetBonusCard(i), nullptr) << i;
    }
    // Index 100 is one past the last card, and seat 5 below is one past the last board: both give
    // null instead of reading outside the lists.
    EXPECT_EQ(view->GetSprite(100), nullptr);
    EXPECT_NE(view->GetAskedCard(), nullptr);
    for (int seat = 0; seat < 5; ++seat) {
        ASSERT_NE(view->GetGameBoard(seat), nullptr) << seat;
        EXPECT_EQ(view->GetGameBoard(seat)->GetSeat(), seat);
    }
    EXPECT_EQ(view->GetBoard(5), nullptr);
    struct Case {
        const char* what;
        ButtonObject* button;
        const char* image;
    };
    const Case cases[] = {
        {"start", view->GetStartButton(), kBtnStartGame},
        {"throw", view->GetThrowButton(), kBtnThrow},
        {"pass", view->GetPassButton(), kBtnPass},
        {"hint", view->GetHintButton(), kBtnRemaind},
        {"sort by size", view->GetSortButton(CCardMainView::kCmdSortBig), kBtnSortBig},
        {"sort by count", view->GetSortButton(CCardMainView::kCmdSortType), kBtnSortType},
        {"auto-play", view->GetAutoPlayButton(), kBtnAutoPlayOn},
        {"result", view->GetCheckResultButton(), kBtnCheckResult},
        {"ask to view", view->GetAskCardViewButton(), kBtnAskCardView},
        {"ask for a card", view->GetAskForCardButton(), kBtnAskForCard},
        {"open guard", view->GetChoiceButton(1), kBtnOpenGuard},
        {"hidden guard", view->GetChoiceButton(2), kBtnHiddenGuard},
        {"open solo", view->GetChoiceButton(3), kBtnOpenSolo},
        {"hidden solo", view->GetChoiceButton(4), kBtnHiddenSolo},
        {"voice", view->GetVoiceButton(), kBtnVoice},
        {"sign-in", view->GetSignInButton(), kBtnSignIn},
    };
    // A new view shows none of its buttons: each one waits for the phase of the game that needs
    // it.
    for (const Case& c : cases) {
        ASSERT_NE(c.button, nullptr) << c.what;
        EXPECT_EQ(c.button->IsShown(), 0) << c.what;
    }
    EXPECT_EQ(view->GetSortButton(CCardMainView::kCmdSingles), nullptr) << "the game has no select buttons";
    EXPECT_NE(view->GetCountdown(), nullptr);
    EXPECT_NE(view->GetSetBoard(), nullptr);
    for (SpriteObject* sprite : {view->GetSlogan(), view->GetEnthroneAnimation(), view->GetGuardAnimation(),
                                 view->GetChoicePrompt(), view->GetSignInShine(), view->GetCardRequestHint()}) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->IsShown(), 0);
    }
    EXPECT_DOUBLE_EQ(view->GetEnthroneAnimation()->GetZ(), 52000);
}

TEST_F(CMrVtMainViewTest, TheCardBackSizeFollowsTheViewsWidthAndAspect)
{
    struct Case {
        int w;
        int h;
        SIZE back;
    };
    // What decides is the width divided by the height, together with the width itself. 1280 x 600
    // gives 2.13 and the middle size, while 800 x 300 gives 2.67 and the small one.
    const Case cases[] = {
        {1280, 600, {98, 132}}, // 2.13
        {1280, 500, {71, 96}},  // 2.56
        {1000, 700, {98, 132}}, // 1.43
        {1200, 685, {71, 96}},  // 1.75 and a little
        {800, 300, {71, 96}},
        {1280, 700, {118, 160}}, // 1.83
        // 1.95: above the view's 1.94 but not the cards' 1.99.
        {1300, 667, {98, 132}},
    };
    // One view goes through all the sizes in turn, so each case also shows that SetRect works the
    // settings out afresh and keeps nothing of the size before.
    for (const Case& c : cases) {
        Resize(c.w, c.h);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(view->GetIntSetting(50018), c.back.cx) << what;
        EXPECT_EQ(view->GetIntSetting(50019), c.back.cy) << what;
        // This second pair stays 50 x 68 at every size, unlike the card back above.
        EXPECT_EQ(view->GetIntSetting(50020), 50) << what;
        EXPECT_EQ(view->GetIntSetting(50021), 68) << what;
        EXPECT_EQ(view->GetIntSetting(50016), kBh) << what;
        EXPECT_EQ(view->GetIntSetting(50014), 0xF67130) << what;
    }
}

TEST_F(CMrVtMainViewTest, TheButtonsStandInTheirCorners)
{
    const int r = kL + kW;
    const int b = kT + kH;
    struct Case {
        const char* what;
        BaseObject* object;
        POINT at;
    };
    // Corner buttons keep a fixed distance to the nearest edges and the two large pieces stand in
    // the middle. With no play running the clock is parked at -1000, -1000, outside the view.
    const Case cases[] = {
        {"voice", view->GetVoiceButton(), {r - 40, b - 50}},
        {"sort by count", view->GetSortButton(CCardMainView::kCmdSortType), {r - 17, b - 17}},
        {"sort by size", view->GetSortButton(CCardMainView::kCmdSortBig), {r - 45, b - 17}},
        {"auto-play", view->GetAutoPlayButton(), {r - 73, b - 17}},
        {"result", view->GetCheckResultButton(), {kL + 107, b - 18}},
        {"ask to view", view->GetAskCardViewButton(), {kL + 43, b - 20}},
        {"sign-in", view->GetSignInButton(), {kL + 40, b - 42}},
        {"sign-in shine", view->GetSignInShine(), {kL + 40, b - 42}},
        {"choice prompt", view->GetChoicePrompt(), {kL + kW / 2, kT + kH / 2}},
        {"settings board", view->GetSetBoard(), {kL + kW / 2, kT + kH / 2}},
        {"clock, no play", view->GetClock(), {-1000, -1000}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.what;
        EXPECT_EQ(At(c.object), c.at) << c.what;
    }
    // The play row: 160 + 40 + 30 above the bottom, less half the pass button (the scene's 60 x 30).
    const int rowY = b - 160 - kBh - 30 - 15;
    EXPECT_EQ(At(view->GetThrowButton()), (POINT{kL + kW / 2, rowY})) << "alone while the pass button is hidden";
    view->GetPassButton()->Show();
    // Layout chooses the form of the row by whether the pass button is shown, so it must run again
    // after Show. With the pass button, the three stand 80 apart at 560, 640 and 720 from the left
    // edge; without it, the throw button takes the middle.
    view->Layout();
    EXPECT_EQ(At(view->GetPassButton()), (POINT{kL + kW / 2 - 80, rowY}));
    EXPECT_EQ(At(view->GetHintButton()), (POINT{kL + kW / 2, rowY}));
    EXPECT_EQ(At(view->GetThrowButton()), (POINT{kL + kW / 2 + 80, rowY}));
    // The choices: x1 = centre - 50 + 1.5 x 60, x2 = x1 + 90.
    EXPECT_EQ(At(view->GetChoiceButton(1)), (POINT{kL + kW / 2 + 40, rowY}));
    // Choices 1 and 3 share one place, and so do 2 and 4. From the left edge these are 640 - 50 +
    // 90 = 680 and 680 + 90 = 770.
    EXPECT_EQ(At(view->GetChoiceButton(3)), (POINT{kL + kW / 2 + 40, rowY}));
    EXPECT_EQ(At(view->GetChoiceButton(2)), (POINT{kL + kW / 2 + 130, rowY}));
    EXPECT_EQ(At(view->GetChoiceButton(4)), (POINT{kL + kW / 2 + 130, rowY}));

    // The last argument makes the own player a looker-on, which moves the sign-in button from 42
    // to 77 above the bottom edge.
    scene.App().SetIdentity(1001, 0, 0, 1);
    view->Layout();
    EXPECT_EQ(At(view->GetSignInButton()), (POINT{kL + 40, b - 77})) << "35 higher for a looker-on";
}

TEST_F(CMrVtMainViewTest, TheStartButtonStandsRightOfTheCentreOnlyOnceTheOwnBoardIsBound)
{
    // Nobody is seated yet, so the own board has no player and the button takes the centre, three
    // quarters of the way down.
    view->ShowStartButton();
    EXPECT_NE(view->GetStartButton()->IsShown(), 0);
    EXPECT_EQ(At(view->GetStartButton()), (POINT{kL + kW / 2, kT + 3 * kH / 4}));
    scene.Seat(0, 1001, "Me", 0);
    // Seating the player is followed by Start before the button is shown again, as its place
    // depends on the own board being bound.
    view->Start();
    view->ShowStartButton();
    // At this size both places are equally high: 700 - 40 - 135 and 3 x 700 / 4 both give 525.
    // Only the 127 to the right tells them apart.
    const int y0 = kT + kH - kBh - 135;
    EXPECT_EQ(At(view->GetStartButton()), (POINT{kL + kW / 2 + 127, y0}));
    SpriteObject* slogan = view->GetSlogan();
    // The slogan stands 135 to the right of the button, and half its own height lower, so its top
    // is level with the button's centre.
    EXPECT_EQ(At(slogan), (POINT{kL + kW / 2 + 127 + 135, static_cast<LONG>(y0 + slogan->GetHeight() / 2)}));
}

TEST_F(CMrVtMainViewTest, ALookerOnSeesOnlyTheCardViewButton)
{
    struct Case {
        bool lookOn;
        int show;
        bool askShown;
        bool othersShown;
    };
    const Case cases[] = {{false, 1, false, true}, {false, 0, false, false}, {true, 1, true, false}};
    for (const Case& c : cases) {
        scene.App().SetIdentity(1001, 0, 0, c.lookOn ? 1 : 0);
        // Each case starts with the controls off and the card view button hidden by hand, so a
        // button found shown was shown by the call under test and is not left over from the case
        // before.
        view->ShowExtraControls(0);
        view->GetAskCardViewButton()->Hide();
        view->ShowExtraControls(c.show);
        EXPECT_EQ(view->GetAskCardViewButton()->IsShown() != 0, c.askShown) << c.lookOn << "/" << c.show;
        for (ButtonObject* button :
             {view->GetSortButton(CCardMainView::kCmdSortBig), view->GetSortButton(CCardMainView::kCmdSortType),
              view->GetAutoPlayButton(), view->GetVoiceButton()}) {
            EXPECT_EQ(button->IsShown() != 0, c.othersShown) << c.lookOn << "/" << c.show;
        }
    }
}

TEST_F(CMrVtMainViewTest, ResetReindexesTheCardsAndClearsThePlayState)
{
    for (int i = 0; i < 100; ++i) {
        CMrVtCard* card = view->GetCard(i);
        // The indexes are reversed, and 99 - i never equals i for a whole number, so every one of
        // the cards has a wrong index for the reset to mend.
        card->SetPositionIndex(99 - i);
        card->SetCardState(CCardSprite::kStateInHand);
        card->SetCardId(i);
    }
    view->GetBonusCard(3)->SetCardState(CCardSprite::kStateOnTable);
    // This is a reference into the game data, not a copy: the checks after ResetTable read what
    // the view wrote there.
    PlayState& play = data.GetTableRecord().play;
    play.nLastThrowChair = 2;
    play.nLevel = 7;
    play.clocks[3].nShown = 12;
    view->ResetTable();
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(view->GetCard(i)->GetPositionIndex(), i);
        EXPECT_EQ(view->GetCard(i)->GetCardState(), CCardSprite::kStateDealing);
        EXPECT_EQ(view->GetCard(i)->GetCardId(), -1);
    }
    EXPECT_EQ(view->GetBonusCard(3)->GetCardState(), CCardSprite::kStateHidden) << "no bonus card on the pile";
    EXPECT_EQ(view->GetBonusCard(3)->IsShown(), 0);
    EXPECT_EQ(view->GetAskedCard()->IsShown(), 0);
    EXPECT_EQ(play.nLastThrowChair, -1);
    EXPECT_EQ(play.nLevel, 1);
    // The whole clock must equal a fresh one, not just the field set above.
    EXPECT_EQ(play.clocks[3], SeatClock{});
    EXPECT_EQ(view->IsNewLead(), 1);
    EXPECT_EQ(view->GetLastThrow()->nLastThrowChair, -1) << "the view reads the game data's play state";
}

// Clearing a chair hides its table cards and writes their ids into the chair's list, in card
// order, with -1 behind the last.
TEST_F(CMrVtMainViewTest, ClearedTableCardsAreListedByChairAndANewTrickStartsTheListsAfresh)
{
    OnTable(0, 1, 40);
    OnTable(1, 1, 41);
    OnTable(2, 2, 50);
    view->ClearThrownSprites(1);
    EXPECT_EQ(view->IsNewLead(), 0);
    EXPECT_EQ(view->GetCard(0)->GetCardState(), CCardSprite::kStateHidden);
    EXPECT_EQ(view->GetCard(2)->GetCardState(), CCardSprite::kStateOnTable) << "another chair's cards stay";
    EXPECT_EQ(view->GetTableCards(1)[0], 40);
    EXPECT_EQ(view->GetTableCards(1)[1], 41);
    EXPECT_EQ(view->GetTableCards(1)[2], -1);

    OnTable(3, 1, 42);
    // -1 stands for every chair: the cards of chairs 1 and 2 are both listed after this one call.
    // Chair 1's list now holds 42 alone, with 40 and 41 gone.
    view->ClearThrownSprites(-1);
    EXPECT_EQ(view->GetTableCards(1)[0], 42) << "the chair's list starts again";
    EXPECT_EQ(view->GetTableCards(1)[1], -1);
    EXPECT_EQ(view->GetTableCards(2)[0], 50);

    // Chair 3 has nothing on the table, so the earlier lists must come through this call as they
    // were.
    view->ClearThrownSprites(3);
    EXPECT_EQ(view->GetTableCards(1)[0], 42) << "a chair without cards on the table changes nothing";
}

TEST_F(CMrVtMainViewTest, PartnersAreTheEmperorsSideOrTheRebels)
{
    struct Case {
        int own;
        int other;
        int partner;
    };
    // Roles 1 and 2 are partners in either order, and 3 is a partner of 3. Two players with role 0
    // are not partners, so equal roles alone are not enough.
    const Case cases[] = {{1, 2, 1}, {2, 1, 1}, {3, 3, 1}, {1, 3, 0}, {3, 2, 0}, {0, 0, 0}, {4, 3, 0}};
    for (const Case& c : cases) {
        // The own player's role is read from chair 0, and the other's from the chair passed to
        // IsPartner.
        data.GetStartRecord().nRoles[0] = c.own;
        data.GetStartRecord().nRoles[2] = c.other;
        EXPECT_EQ(view->IsPartner(2), c.partner) << c.own << "/" << c.other;
    }
}

TEST_F(CMrVtMainViewTest, AnUnseatedPlayerTakesTheRoyalFramesOffEveryBoard)
{
    for (int seat = 0; seat < 5; ++seat) {
        scene.Seat(seat, 1001 + seat, "P", 0);
        view->GetGameBoard(seat)->SetChair(seat);
    }
    // The frame is put on the board of seat 3, although the player of chair 2 leaves: board 3 must
    // lose its frame yet keep its player, while board 2 loses its player.
    view->GetGameBoard(3)->SetRoyalPlate(1);
    GamePlayerRecord leaving = scene.App().SeatRecord(2);
    leaving.seat = 2;
    // The event's parameter is the address of the player's record, so the record has to live until
    // the call returns.
    view->OnPlayerUnseated(reinterpret_cast<EventParam>(&leaving));
    EXPECT_EQ(view->GetGameBoard(2)->GetChair(), -1);
    EXPECT_EQ(view->GetGameBoard(3)->IsRoyalPlate(), 0);
    EXPECT_EQ(view->GetGameBoard(3)->GetChair(), 3);
}

} // namespace
