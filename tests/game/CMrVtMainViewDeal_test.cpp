/*
 * Drives the main view from the deal to the choice of a mode, with a fixed start record, a scene
 * clock moved by hand and a connection that records what is relayed. A test sets the record,
 * status and identity first, then calls the view's handlers as the game would and advances the
 * clock, since the deal, the countdown and the bonus display all run on time. Results are read
 * from the card sprites, the buttons, the game data and the recorded relays. These objects are
 * shared by all steps of a test, so the looped cases reset what an earlier case may have changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/CanvasObject.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtPlayerBoard.h"
#include "tests/cardgame/CardViewFixture.h"
#include "tests/game/GameScene.h"

namespace {

// A recorded relay is a pair of code and value; with this code the value is the chosen mode.
constexpr std::int32_t kRelayChoice = 19840351;
constexpr std::int32_t kRelayBonusShown = 19840349;

// The view with the enthronement counted.
class CountingView : public CMrVtMainView {
public:
    // Replaces the base announcement, so the tests see how often it is called and nothing else of
    // it runs.
    void AnnounceEnthronement() override { ++enthronements; }
    int enthronements = 0;
};

class CMrVtMainViewDealTest : public ::testing::Test {
protected:
    CMrVtMainViewDealTest() : connection(scene.App())
    {
        // The application holds plain pointers to the fixture's own members. They are set before
        // the view is added, so the view finds its data and connection from the start.
        scene.App().gameData = &data;
        scene.App().connection = &connection;
        // The first argument is the user id, the third the own chair and the fourth is 1 for a
        // looker-on. Here user 1001 plays in chair 0.
        scene.App().SetIdentity(1001, 0, 0, 0);
        for (int chair = 0; chair < 5; ++chair) {
            scene.Seat(chair, 1001 + chair, "P", 0);
        }
        view = scene.AddView<CountingView>(1280, 700);
        StartRecord& start = data.GetStartRecord();
        start.nBanker = 2;
        start.nEmperorChair = 3;
        start.nGuardChair = 1;
        start.nGuardCardID = 90;
        start.nMingAnWait = 10;
        start.nEmperorCardPosition = 37;
        for (int i = 0; i < 20; ++i) {
            // The own hand is ids 100 down to 81, which CheckDealt expects to find again.
            start.nHand[i] = 100 - i;
        }
        for (BonusGroup& group : start.bonusGroups) {
            group = BonusGroup{};
        }
    }
    ~CMrVtMainViewDealTest() override
    {
        // Members are destroyed in reverse order, so data and connection go before the scene.
        // Clearing the pointers keeps the application from holding dead objects while the scene is
        // torn down.
        scene.App().gameData = nullptr;
        scene.App().connection = nullptr;
    }

    // Card k's chair in the deal from the banker, each card to the chair before.
    static int ChairOfCard(int k, int banker) { return ((banker - k) % 5 + 5) % 5; }
    void RunTicks(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            scene.Scene().AdvanceMs(30);
        }
    }
    // Holds for the fixture's record only: it assumes banker 2 and own chair 0.
    void CheckDealt()
    {
        std::array<int, 5> held{};
        for (int k = 0; k < 100; ++k) {
            CMrVtCard* card = view->GetCard(k);
            EXPECT_EQ(card->GetCardState(), CCardSprite::kStateInHand) << k;
            EXPECT_EQ(card->GetChair(), ChairOfCard(k, 2)) << k;
            ++held[static_cast<std::size_t>(card->GetChair())];
        }
        EXPECT_EQ(held, (std::array<int, 5>{20, 20, 20, 20, 20}));
        std::vector<int> own;
        for (int k = 0; k < 100; ++k) {
            if (view->GetCard(k)->GetChair() == 0) {
                EXPECT_TRUE(view->GetCard(k)->IsFaceUp());
                own.push_back(view->GetCard(k)->GetCardId());
            }
        }
        std::vector<int> expected;
        for (int i = 0; i < 20; ++i) {
            expected.push_back(100 - i);
        }
        // Which sprite carries which id is left open; sorting both lists compares the hands as
        // sets while still catching a missing or doubled id.
        std::sort(own.begin(), own.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(own, expected) << "the own hand holds the start record's ids";
    }

    // Must stay the first member, because the connection is constructed from its application.
    GameScene scene;
    CMrVtGameData data;
    RecordingCardConnection connection;
    CountingView* view = nullptr;
};

TEST_F(CMrVtMainViewDealTest, TheAnimatedDealGivesEveryChairTwentyCardsFromTheBanker)
{
    view->OnGameStart();
    EXPECT_EQ(view->IsDealing(), 1);
    // 120 ticks of 30 ms are 3.6 seconds, enough for the whole deal to end by itself.
    RunTicks(120);
    EXPECT_EQ(view->IsDealing(), 0);
    CheckDealt();
    EXPECT_EQ(view->enthronements, 1);
}

TEST_F(CMrVtMainViewDealTest, TheDealFinishedAtOnceGoesOnInTheSameOrderAndAnnouncesTheEmperorOnce)
{
    struct Case {
        int emperorPosition;
        int ticksBefore;
    };
    // The emperor card dealt by the animation, by the rest dealt at once, and just at the cut.
    const Case cases[] = {{5, 20}, {80, 20}, {20, 20}};
    for (const Case& c : cases) {
        // The view is reused by all three cases, so the count starts from zero for each.
        view->enthronements = 0;
        data.GetStartRecord().nEmperorCardPosition = c.emperorPosition;
        view->OnGameStart();
        RunTicks(c.ticksBefore);
        const int dealt = view->GetDealCounter();
        // The cut has to fall inside the deal; with 0 or 100 cards dealt the case would not test a
        // handover from the animation to the immediate deal.
        ASSERT_GT(dealt, 0);
        ASSERT_LT(dealt, 100);
        view->OnDealFinished();
        RunTicks(5);
        CheckDealt();
        EXPECT_EQ(view->enthronements, 1) << c.emperorPosition;
        // Three more seconds give a timer left running the chance to deal past card 100 or
        // announce a second time.
        RunTicks(100);
        EXPECT_EQ(view->GetDealCounter(), 100) << "the ended animation deals nothing more";
        EXPECT_EQ(view->enthronements, 1) << c.emperorPosition;
    }
}

TEST_F(CMrVtMainViewDealTest, ARunOutChoiceCountdownRelaysTheHiddenDefault)
{
    struct Case {
        const char* what;
        int own;
        int guardChair;
        bool lookOn;
        std::vector<int> shown; // choice buttons by mode; 0 the card request
        std::int32_t relayed;   // -1: nothing
    };
    // Of the two modes a chooser is offered, the hidden default is the higher: 2 for a separate
    // guard, 4 for an emperor who is his own guard. A player without buttons still relays 2, while
    // a looker-on relays nothing.
    const Case cases[] = {
        {"the guard holder", 1, 1, false, {1, 2}, 2},
        {"the emperor holding the guard card", 3, 3, false, {3, 4, 0}, 4},
        {"another player", 0, 1, false, {}, 2},
        {"a looker-on", 1, 1, true, {}, -1},
    };
    for (const Case& c : cases) {
        connection.relays.clear();
        scene.App().SetIdentity(1001 + c.own, 0, c.own, c.lookOn ? 1 : 0);
        data.GetStartRecord().nEmperorChair = 3;
        data.GetStartRecord().nGuardChair = c.guardChair;
        view->HideChoiceButtons();
        // Set again before each phase, as an earlier case may have left another status behind.
        data.SetStatus(0x20001);
        view->OnChoicePhase();
        for (int mode = 0; mode <= 4; ++mode) {
            ButtonObject* button = mode == 0 ? view->GetAskForCardButton() : view->GetChoiceButton(mode);
            const bool expected = std::find(c.shown.begin(), c.shown.end(), mode) != c.shown.end();
            EXPECT_EQ(button->IsShown() != 0, expected) << c.what << " mode " << mode;
        }
        if (c.guardChair == 3 && !c.lookOn) {
            EXPECT_FALSE(view->GetAskForCardButton()->IsEnabled()) << "asking waits for a raised card";
        }
        scene.Scene().AdvanceMs(100);
        EXPECT_EQ(view->GetCountdown()->GetValue(), 10) << c.what;
        // 10.1 seconds have passed in all. The counter already shows 0, yet the relay is still to
        // come.
        scene.Scene().AdvanceMs(10 * 1000);
        EXPECT_EQ(view->GetCountdown()->GetValue(), 0) << c.what;
        // Only the choice code is counted, so relays of other kinds cannot disturb the result.
        std::vector<std::pair<std::int32_t, std::int32_t>> choices;
        for (const auto& relay : connection.relays) {
            if (relay.first == kRelayChoice) {
                choices.push_back(relay);
            }
        }
        EXPECT_TRUE(choices.empty()) << c.what << ": nothing before the twelfth tick";
        scene.Scene().AdvanceMs(1000);
        // The relay is due by 11.1 seconds; the three seconds after it would expose a second one,
        // which the exact count of 1 below rules out.
        scene.Scene().AdvanceMs(3000);
        choices.clear();
        // The recording was not cleared since the case began, so this second pass counts over its
        // whole length.
        for (const auto& relay : connection.relays) {
            if (relay.first == kRelayChoice) {
                choices.push_back(relay);
            }
        }
        if (c.relayed < 0) {
            EXPECT_TRUE(choices.empty()) << c.what;
        } else {
            ASSERT_EQ(choices.size(), 1u) << c.what;
            EXPECT_EQ(choices[0].second, c.relayed) << c.what;
        }
        view->EndChoicePhase();
    }
}

TEST_F(CMrVtMainViewDealTest, AChoiceEndsTheCountdownAndAModeOfZeroOnlySetsTheStatus)
{
    data.SetStatus(0x20001);
    scene.App().SetIdentity(1002, 0, 1, 0);
    view->OnChoicePhase();
    // Mode 0 is no decision: the status changes to 0x101 but the choice stays open until the
    // result with mode 2 arrives.
    view->OnChoiceResult(0);
    EXPECT_EQ(data.GetStatus(), 0x101u);
    EXPECT_EQ(view->IsChoiceOpen(), 1);
    view->OnChoiceResult(2);
    EXPECT_EQ(view->IsChoiceOpen(), 0);
    EXPECT_EQ(view->GetChoiceButton(1)->IsShown(), 0);
    EXPECT_EQ(data.GetStartRecord().nMode, 2);
    EXPECT_EQ(data.GetCurrentChair(), 3) << "the emperor leads";
    connection.relays.clear();
    // Well past the 11.1 seconds at which a countdown still running would have relayed its
    // default.
    scene.Scene().AdvanceMs(15000);
    // Play has begun by then, and its clock relays its own codes.
    EXPECT_TRUE(std::none_of(connection.relays.begin(), connection.relays.end(), [](const auto& relay) {
        return relay.first == kRelayChoice;
    })) << "the ended countdown relays nothing";
}

TEST_F(CMrVtMainViewDealTest, BonusSetsAreShownPerChairAndTheirEndIsRelayedAfterASecondEach)
{
    StartRecord& start = data.GetStartRecord();
    // Chair 1 gets a group of three and chair 4 a group of one. The slots left unset must add no
    // card, so four sprites are shown: 0 to 2 for the first group and 3 for the second.
    start.bonusGroups[0].nChairNO = 1;
    start.bonusGroups[0].nCardIDs[0] = 52;
    start.bonusGroups[0].nCardIDs[1] = 53;
    start.bonusGroups[0].nCardIDs[2] = 106;
    start.bonusGroups[1].nChairNO = 4;
    start.bonusGroups[1].nCardIDs[0] = 3;
    start.nBonus[1] = 1;
    start.nBonus[4] = 1;
    view->OnGameStart();
    view->OnDealFinished();
    int shown = 0;
    for (int i = 0; i < 100; ++i) {
        shown += view->GetBonusCard(i)->GetCardState() == CCardSprite::kStateOnTable ? 1 : 0;
    }
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(view->GetBonusCard(0)->GetChair(), 1);
    EXPECT_EQ(view->GetBonusCard(0)->GetGroupSize(), 3);
    EXPECT_EQ(view->GetBonusCard(3)->GetChair(), 4);
    // Boards are addressed by seat and the record by chair, so the chair is converted first.
    EXPECT_NE(view->GetGameBoard(view->ChairToSeat(1))->GetBombCanvas()->IsShown(), 0);
    EXPECT_EQ(view->IsChoiceOpen(), 0) << "the choice waits for the server";
    connection.relays.clear();
    // Two groups at a second each and one second more make 3 seconds: nothing is relayed at 2.9,
    // and exactly one relay is there at 3.1.
    scene.Scene().AdvanceMs(2900);
    EXPECT_TRUE(connection.relays.empty());
    scene.Scene().AdvanceMs(200);
    ASSERT_EQ(connection.relays.size(), 1u) << "after (2 + 1) seconds";
    EXPECT_EQ(connection.relays[0].first, kRelayBonusShown);
}

TEST_F(CMrVtMainViewDealTest, AChairsBonusSetsStandInTheGamesOrderHighestFirst)
{
    // Three "K"s and three "3"s of chair 2: the game puts the "3"s above the "A"s (the card
    // layer's order has them lowest), and within an order the higher suit first.
    StartRecord& start = data.GetStartRecord();
    // Ids 11, 24 and 37 all leave 11 when divided by 13, and 1, 14 and 40 all leave 1. The group
    // entered second must come first in the row, so the order cannot come from the record.
    start.bonusGroups[0].nChairNO = 2;
    start.bonusGroups[0].nCardIDs[0] = 11;
    start.bonusGroups[0].nCardIDs[1] = 24;
    start.bonusGroups[0].nCardIDs[2] = 37;
    start.bonusGroups[1].nChairNO = 2;
    start.bonusGroups[1].nCardIDs[0] = 1;
    start.bonusGroups[1].nCardIDs[1] = 14;
    start.bonusGroups[1].nCardIDs[2] = 40;
    start.nBonus[2] = 2;
    view->OnGameStart();
    view->OnDealFinished();
    // The map sorts by position, whatever the sprite order. Two cards on one position would
    // overwrite each other and leave the row too short, failing the comparison.
    std::map<int, int> byPosition;
    for (int i = 0; i < 100; ++i) {
        CMrVtCard* card = view->GetBonusCard(i);
        if (card->GetChair() == 2 && card->GetCardState() == CCardSprite::kStateOnTable) {
            byPosition[card->GetPositionIndex()] = card->GetCardId();
        }
    }
    std::vector<int> row;
    for (const auto& [position, id] : byPosition) {
        row.push_back(id);
    }
    EXPECT_EQ(row, (std::vector<int>{40, 14, 1, 37, 24, 11}));
}

TEST_F(CMrVtMainViewDealTest, TheEmperorMayAskForExactlyOneRaisedCardHeldOnce)
{
    scene.App().SetIdentity(1004, 0, 3, 0);
    data.GetStartRecord().nEmperorChair = 3;
    data.GetStartRecord().nGuardChair = 3;
    data.SetStatus(0x20001);
    // Own hand: 4 twice (both decks), 10, a "2" (id 1), 20.
    const std::vector<int> ids = {4, 58, 10, 1, 20};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CMrVtCard* card = view->GetCard(static_cast<int>(i));
        card->SetChair(3);
        // Chair 3 is the own chair here and is shown at seat 0.
        card->SetSeat(0);
        card->SetCardState(CCardSprite::kStateInHand);
        card->SetCardId(ids[i]);
        card->SetPositionIndex(static_cast<int>(i));
        card->SetSelected(false);
    }
    view->OnChoicePhase();
    ButtonObject* ask = view->GetAskForCardButton();
    ASSERT_NE(ask->IsShown(), 0);
    struct Case {
        const char* what;
        std::vector<int> raised; // sprite indexes
        bool enabled;
    };
    const Case cases[] = {
        {"a card held once", {2}, true},
        {"a card held twice", {0}, false},
        {"a 2", {3}, false},
        {"two cards", {2, 4}, false},
        {"none", {}, false},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i) {
            // Sets all five cards, lowering those raised by the case before.
            view->GetCard(i)->SetSelected(std::find(c.raised.begin(), c.raised.end(), i) != c.raised.end());
        }
        view->UpdateThrowButton();
        EXPECT_EQ(ask->IsEnabled(), c.enabled) << c.what;
    }
    connection.relays.clear();
    // The last case left nothing raised. Calling the handler directly shows that it checks the
    // button's state itself and does not rely on clicks being blocked.
    view->OnCardRequestButton();
    EXPECT_TRUE(connection.relays.empty()) << "a disabled button asks for nothing";
    view->GetCard(4)->SetSelected(true);
    view->UpdateThrowButton();
    ASSERT_TRUE(ask->IsEnabled());
    view->OnCardRequestButton();
    ASSERT_EQ(connection.relays.size(), 1u);
    // The value sent with the request is the id of the raised card: sprite 4 holds id 20.
    EXPECT_EQ(connection.relays[0], (std::pair<std::int32_t, std::int32_t>{19840353, 20}));
    EXPECT_EQ(view->IsChoiceOpen(), 0);
    EXPECT_EQ(ask->IsShown(), 0);
    // The answer names chair 1 as the holder of card 20. The guard moves from chair 3 to chair 1,
    // so the own player keeps the countdown but loses the choice buttons.
    view->OnCardRequestResult(1, 20);
    EXPECT_EQ(data.GetStartRecord().nGuardChair, 1);
    EXPECT_EQ(view->IsChoiceOpen(), 1) << "the countdown starts again for the new guard";
    EXPECT_EQ(view->GetChoiceButton(1)->IsShown(), 0) << "the buttons are the new guard's";
    EXPECT_EQ(view->GetCard(4)->HasGuardMark(), true);
}

TEST_F(CMrVtMainViewDealTest, AfterSortingEachValuesFirstOwnCardCountsItsValue)
{
    // Two 5s (ids 4 and 58), one 11 (10) and three 8s (7, 20, 61).
    const std::vector<int> ids = {4, 58, 10, 7, 20, 61};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CMrVtCard* card = view->GetCard(static_cast<int>(i));
        card->SetChair(0);
        card->SetSeat(0);
        card->SetCardState(CCardSprite::kStateInHand);
        card->SetCardId(ids[i]);
        card->SetFaceUp(true);
        // A stale label that matches none of the expected counts 1, 2 and 3, so a card the sort
        // fails to relabel is noticed.
        card->SetGroupCount(9);
    }
    view->SortHand(1);
    std::map<int, std::vector<std::pair<int, int>>> byValue; // value -> (index, label)
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CMrVtCard* card = view->GetCard(static_cast<int>(i));
        // The value is id mod 54 mod 13, plus 1: 61 gives 7, 7 and then 8, so it joins ids 7 and
        // 20.
        byValue[ids[i] % 54 % 13 + 1].emplace_back(card->GetPositionIndex(), card->GetGroupCount());
    }
    const std::map<int, int> counts = {{5, 2}, {11, 1}, {8, 3}};
    for (auto& [value, cards] : byValue) {
        // Pairs sort by position index first, so the front is the group's first card in the hand;
        // the others must carry 0.
        std::sort(cards.begin(), cards.end());
        EXPECT_EQ(cards.front().second, counts.at(value)) << value << ": the lowest index carries the count";
        for (std::size_t i = 1; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i].second, 0) << value;
        }
    }
}

} // namespace
