// The card main view's picking, sorting, hints, throws and passes, and the automatic move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cardgame/CCardConnection.h"
#include "cardgame/CCardMainView.h"
#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CCardSprite.h"
#include "cardgame/CardRelayCode.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "engine/scene/SpriteObject.h"
#include "tests/cardgame/CardViewFixture.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

// Card ids of the first deck: suit s (0-3), value v from 1 ("2") to 13 ("A").
constexpr int Id(int v, int s = 0)
{
    // Ids run 0 to 51, thirteen to a suit: the "5" (value 4) of suit 1 is 1 * 13 + 4 - 1 = 16. An
    // id modulo 13 is therefore the value less one, whatever the suit, which the hint and
    // automatic-move tests use to compare values.
    return s * 13 + v - 1;
}
// The cards named by their face: "5" is value 4.
constexpr int k3 = 2, k5 = 4, k6 = 5, k7 = 6, k9 = 8, kJ = 10, kK = 12;
// Id() ends at 51, so the jokers have to be written as plain ids.
constexpr int kBigJoker = 53;

// Takes its argument by value, so callers may pass temporaries or braced lists. Both sides of a
// comparison go through it where the order of the ids is not part of what is tested.
std::vector<int> Sorted(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// GoogleTest builds a new object for each TEST_F, so no test sees another's table. Tests that need
// several hands build a CardViewFixture per case instead.
class CardViewPlayTest : public ::testing::Test {
protected:
    // Presses the left button on the card and lets it go again.
    void Click(CCardSprite* card)
    {
        // Press and release carry the same x and no drag event comes between them, so this is a
        // click and not a run of marked cards.
        f.CardEvent(CCardSprite::kEventLeftDown, card, static_cast<int>(card->GetX()));
        f.CardEvent(CCardSprite::kEventLeftUp, card, static_cast<int>(card->GetX()));
    }
    // The ids of the own hand by position index, left to right.
    std::vector<int> HandOrder()
    {
        // The view's sprites include other seats' cards and cards no longer in hand, so chair and
        // state are both filtered. The position index then gives the order, because the sprite
        // order need not follow the sorting of the hand.
        std::vector<CCardSprite*> hand;
        for (int i = 0; i < f.view->GetCardSpriteCount(); ++i) {
            CCardSprite* s = f.view->GetSprite(i);
            if (s->GetChair() == 0 && s->GetCardState() == CCardSprite::kStateInHand) {
                hand.push_back(s);
            }
        }
        std::sort(hand.begin(), hand.end(),
                  [](CCardSprite* a, CCardSprite* b) { return a->GetPositionIndex() < b->GetPositionIndex(); });
        std::vector<int> ids;
        for (CCardSprite* s : hand) {
            ids.push_back(s->GetCardId());
        }
        return ids;
    }
    // The own turn begins, leading or following the last throw set.
    void OwnTurn()
    {
        // The current chair must be set before the buttons are asked for. A test that follows a
        // throw calls SetLastThrow before this, since the turn is judged against it.
        f.data.current = 0;
        f.view->ShowPlayButtons();
    }

    CardViewFixture f;
};

TEST_F(CardViewPlayTest, ADragMarksARunThatTheReleaseRaisesAndASecondReleaseLowers)
{
    const auto hand = f.DealOwn({Id(k3), Id(k3, 1), Id(k5), Id(k7), Id(k9), Id(kJ), Id(kK), Id(kK, 2)});
    // 200 to the right of the last card's own position, so the drag runs past the end of the hand
    // and the run reaches from card 3 to card 7.
    const int beyond = static_cast<int>(hand.back()->GetX()) + 200;
    // Both rounds make the same gesture. In round 0 cards 3 to 7 start lowered and end raised; in
    // round 1 they start raised and end lowered.
    for (int round = 0; round < 2; ++round) {
        f.CardEvent(CCardSprite::kEventLeftDown, hand[3], static_cast<int>(hand[3]->GetX()));
        f.CardEvent(CCardSprite::kEventDrag, hand[3], beyond);
        // Between drag and release the run is marked, and the marks look the same in both rounds.
        // Whether the cards go up or down shows after the release, which also removes the marks.
        for (std::size_t k = 0; k < hand.size(); ++k) {
            EXPECT_EQ(hand[k]->IsMarked(), k >= 3) << "round " << round << " card " << k;
        }
        f.CardEvent(CCardSprite::kEventLeftUp, hand[3], beyond);
        for (std::size_t k = 0; k < hand.size(); ++k) {
            EXPECT_EQ(hand[k]->IsSelected(), round == 0 && k >= 3) << "round " << round << " card " << k;
            EXPECT_FALSE(hand[k]->IsMarked());
        }
    }
}

TEST_F(CardViewPlayTest, ADragBackwardsAndADragFromAnotherSeatMarkWhatTheyShould)
{
    const auto hand = f.DealOwn({Id(k3), Id(k5), Id(k7), Id(k9), Id(kK)});
    const auto other = f.DealTo(1, {Id(k6), Id(k6, 1)});
    // A press on another seat's card starts no drag.
    f.CardEvent(CCardSprite::kEventLeftDown, other[0], static_cast<int>(other[0]->GetX()));
    EXPECT_EQ(f.view->GetDragStart(), -1);
    // The x lies over the own third card, so it would fall on the own hand if the press on the
    // other seat had started a drag. With the drag start still at -1 nothing is marked.
    f.CardEvent(CCardSprite::kEventDrag, other[0], static_cast<int>(hand[2]->GetX()));
    for (CCardSprite* card : hand) {
        EXPECT_FALSE(card->IsMarked());
    }
    // From the fourth card left past the first: the run 0-3.
    f.CardEvent(CCardSprite::kEventLeftDown, hand[3], static_cast<int>(hand[3]->GetX()));
    // The drag goes leftwards and ends beyond the first card's left edge. The run must still be 0
    // to 3, with the card it started from included and card 4 left alone.
    f.CardEvent(CCardSprite::kEventDrag, hand[3], static_cast<int>(hand[0]->GetLeft()) - 50);
    for (std::size_t k = 0; k < hand.size(); ++k) {
        EXPECT_EQ(hand[k]->IsMarked(), k <= 3) << k;
    }
}

// Each case on a table of its own.
TEST(CardViewPlayCases, LeadingAHandThatIsOneCombinationOneClickRaisesItAll)
{
    // Card 3 is clicked in both cases, the first nine. Three fives and two nines are one
    // combination, so all five cards rise. The added king breaks that, and the nine rises alone.
    const struct {
        std::vector<int> hand;
        std::vector<int> raised;
    } cases[] = {
        {{Id(k5), Id(k5, 1), Id(k5, 2), Id(k9), Id(k9, 1)}, {Id(k5), Id(k5, 1), Id(k5, 2), Id(k9), Id(k9, 1)}},
        {{Id(k5), Id(k5, 1), Id(k5, 2), Id(k9), Id(k9, 1), Id(kK)}, {Id(k9)}},
    };
    for (const auto& c : cases) {
        CardViewFixture fresh;
        const auto hand = fresh.DealOwn(c.hand);
        fresh.CardEvent(CCardSprite::kEventLeftDown, hand[3], static_cast<int>(hand[3]->GetX()));
        fresh.CardEvent(CCardSprite::kEventLeftUp, hand[3], static_cast<int>(hand[3]->GetX()));
        EXPECT_EQ(Sorted(fresh.Raised()), Sorted(c.raised)) << c.hand.size() << " cards";
        // Holds for both cases: the full five cards and the single nine are each a lead that may
        // be thrown.
        EXPECT_EQ(fresh.view->GetThrowButton()->IsEnabled(), true) << "a legal lead";
    }
}

// Each case on a table of its own.
TEST(CardViewPlayCases, FollowingAClickCompletesTheOnlyCombinationThatUsesTheCard)
{
    // Card 0, a six, is clicked against a pair of fives. In the first case the pair of sixes is
    // the one answer containing it, so the second six rises too.
    const struct {
        std::vector<int> hand;
        std::vector<int> raised;
    } cases[] = {
        {{Id(k6), Id(k6, 1), Id(k9), Id(kK)}, {Id(k6), Id(k6, 1)}},
        // With a bomb of sixes as well, two combinations use the six: nothing is added.
        {{Id(k6), Id(k6, 1), Id(k6, 2), Id(k6, 3), Id(k9)}, {Id(k6)}},
    };
    for (const auto& c : cases) {
        CardViewFixture fresh;
        const auto hand = fresh.DealOwn(c.hand);
        fresh.SetLastThrow(1, {Id(k5), Id(k5, 1)}, 0x2);
        fresh.CardEvent(CCardSprite::kEventLeftDown, hand[0], static_cast<int>(hand[0]->GetX()));
        fresh.CardEvent(CCardSprite::kEventLeftUp, hand[0], static_cast<int>(hand[0]->GetX()));
        EXPECT_EQ(Sorted(fresh.Raised()), Sorted(c.raised)) << c.hand.size() << " cards";
    }
}

TEST_F(CardViewPlayTest, TheThrowButtonIsEnabledOnlyForALegalThrow)
{
    f.DealOwn({Id(k6), Id(k6, 1), Id(k9), Id(kK), Id(kK, 1)});
    // All rows use the same dealt hand. Chair -1 means there is no throw to beat: a pair may lead,
    // a six with a nine may not. Against a pair of sevens the kings win, the sixes are too low, a
    // single nine has the wrong count, and nothing raised is no throw.
    const struct {
        int lastChair;
        std::vector<int> lastIds;
        int lastType;
        std::vector<int> raised;
        bool enabled;
    } cases[] = {
        {-1, {}, 0, {Id(k6), Id(k6, 1)}, true},
        {-1, {}, 0, {Id(k6), Id(k9)}, false},
        {1, {Id(k7), Id(k7, 1)}, 0x2, {Id(kK), Id(kK, 1)}, true},
        {1, {Id(k7), Id(k7, 1)}, 0x2, {Id(k6), Id(k6, 1)}, false},
        {1, {Id(k7), Id(k7, 1)}, 0x2, {Id(k9)}, false},
        {1, {Id(k7), Id(k7, 1)}, 0x2, {}, false},
    };
    for (const auto& c : cases) {
        f.SetLastThrow(c.lastChair, c.lastIds, c.lastType);
        // The hand is shared by the rows, so the cards of the row before must come down first. The
        // count checked at the end of the loop would show any left over.
        f.view->UnselectAll();
        f.view->SelectIds(c.raised.data(), static_cast<int>(c.raised.size()));
        f.view->UpdateThrowButton();
        EXPECT_EQ(f.view->GetThrowButton()->IsEnabled(), c.enabled) << c.raised.size() << " raised";
        EXPECT_EQ(f.view->GetSelectedCount(), static_cast<int>(c.raised.size()));
    }
}

TEST_F(CardViewPlayTest, TheSelectButtonsRaiseByCountAndASecondPressClears)
{
    f.DealOwn({Id(k3), Id(k6), Id(k6, 1), Id(k9), Id(kK), Id(kK, 1), Id(kK, 2)});
    f.Send(CCardMainView::kCmdSingles);
    EXPECT_EQ(Sorted(f.Raised()), Sorted({Id(k3), Id(k9)}));
    f.Send(CCardMainView::kCmdSingles);
    EXPECT_TRUE(f.Raised().empty()) << "the second press clears";
    // Raises the singles again after the clearing press, so that the pairs command that follows
    // has something to replace.
    f.Send(CCardMainView::kCmdSingles);
    f.Send(CCardMainView::kCmdPairs);
    EXPECT_EQ(Sorted(f.Raised()), Sorted({Id(k6), Id(k6, 1)})) << "pairs replace singles";
    f.Send(CCardMainView::kCmdTriples);
    // Each command goes by how often a value is held: 3 and 9 once, 6 twice, K three times. The
    // three kings were therefore not touched by the pairs command.
    EXPECT_EQ(Sorted(f.Raised()), Sorted({Id(kK), Id(kK, 1), Id(kK, 2)}));
    EXPECT_EQ(f.view->GetLastSelectCommand(), CCardMainView::kCmdTriples);
}

TEST_F(CardViewPlayTest, BombsTakeTheJokersAndEveryValueHeldFourTimesOrMore)
{
    // 106 and 107 are the jokers of the second deck, 54 above 52 and 53. The four sixes rise with
    // the jokers, while the three and the pair of nines stay down.
    f.DealOwn({Id(k3), 52, 53, 106, 107, Id(k6), Id(k6, 1), Id(k6, 2), Id(k6, 3), Id(k9), Id(k9, 1)});
    f.Send(CCardMainView::kCmdBombs);
    EXPECT_EQ(Sorted(f.Raised()), Sorted({52, 53, 106, 107, Id(k6), Id(k6, 1), Id(k6, 2), Id(k6, 3)}));
}

TEST_F(CardViewPlayTest, SortModesOrderTheHand)
{
    // Dealt out of order, with values held once, twice and three times and in several suits, so
    // that the modes give different orders.
    const std::vector<int> ids = {Id(k9), Id(k3), Id(kK), Id(k6, 1), Id(k6), Id(kK, 1), Id(kK, 2)};
    f.DealOwn(ids);
    const struct {
        int mode;
        std::vector<int> order;
    } cases[] = {
        {1, {Id(kK, 2), Id(kK, 1), Id(kK), Id(k9), Id(k6, 1), Id(k6), Id(k3)}},
        {4, {Id(k3), Id(k6), Id(k6, 1), Id(k9), Id(kK), Id(kK, 1), Id(kK, 2)}},
        // Singles, then pairs, then triples, each ascending; mode 6 the mirror.
        {5, {Id(k3), Id(k9), Id(k6), Id(k6, 1), Id(kK), Id(kK, 1), Id(kK, 2)}},
        {6, {Id(kK, 2), Id(kK, 1), Id(kK), Id(k6, 1), Id(k6), Id(k9), Id(k3)}},
        // By suit first.
        {3, {Id(kK, 2), Id(kK, 1), Id(k6, 1), Id(kK), Id(k9), Id(k6), Id(k3)}},
    };
    for (const auto& c : cases) {
        // The modes are applied to one hand in turn, each starting from the order the one before
        // left. Mode 1 goes down by value and, within a value, by suit; mode 4 is its mirror. Mode
        // 3 here equals falling ids: 37, 24, 17, 11, 7, 4, 1.
        f.view->SortHand(c.mode);
        EXPECT_EQ(HandOrder(), c.order) << "mode " << c.mode;
    }
    // Laid out left to right one card step apart.
    const auto order = HandOrder();
    CCardSprite* first = f.view->FindSpriteById(order[0]);
    CCardSprite* second = f.view->FindSpriteById(order[1]);
    EXPECT_EQ(second->GetX() - first->GetX(), first->GetSpacingX());
}

TEST_F(CardViewPlayTest, TheSortButtonsSwitchModes)
{
    f.DealOwn({Id(k3), Id(k9)});
    // The steps are one sequence, and each expected mode depends on those before it. Command
    // 80000140 switches into mode 3 and back to the mode left, here 6. The eighth step leaves 3
    // for 1, since the remembered mode is 6; the last leaves 3 for 4, since it is 1.
    const struct {
        std::int32_t command;
        int mode;
    } steps[] = {{CCardMainView::kCmdSortBig, 4},
                 {CCardMainView::kCmdSortBig, 1},
                 {CCardMainView::kCmdSortType, 5},
                 {CCardMainView::kCmdSortType, 6},
                 {80000140, 3},
                 {80000140, 6},
                 {80000140, 3},
                 // From mode 3 the big/small button first goes back to the mode before 3.
                 {CCardMainView::kCmdSortBig, 1},
                 {80000140, 3},
                 {CCardMainView::kCmdSortBig, 4}};
    int i = 0;
    for (const auto& step : steps) {
        f.Send(step.command);
        EXPECT_EQ(f.view->GetSortMode(), step.mode) << "step " << i;
        ++i;
    }
    const auto sounds = f.scene.Scene().SoundsPlayed();
    // One sound for each of the ten steps, so a step added to the table raises this number.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), std::string(kSndSort)), 10);
}

TEST_F(CardViewPlayTest, ARightClickOnTheTableLowersAndOnACardThrows)
{
    const auto hand = f.DealOwn({Id(k6), Id(k6, 1), Id(k9)});
    f.SetLastThrow(-1, {}, 0);
    OwnTurn();
    // The temporary vector lives until the end of the full expression, so its data pointer is
    // valid during the call and not after it.
    f.view->SelectIds(std::vector<int>{Id(k6), Id(k6, 1)}.data(), 2);
    f.view->UpdateThrowButton();
    f.Send(CCardMainView::kEventTableClick, 0, 0);
    EXPECT_TRUE(f.Raised().empty());
    EXPECT_FALSE(f.view->GetThrowButton()->IsEnabled());

    // The table click lowered the pair, so it has to be raised again before the right click on a
    // card can throw it.
    f.view->SelectIds(std::vector<int>{Id(k6), Id(k6, 1)}.data(), 2);
    f.view->UpdateThrowButton();
    f.CardEvent(CCardSprite::kEventRightDown, hand[0], 0);
    ASSERT_EQ(f.connection.throws.size(), 1u);
    const ThrowRecord& sent = f.connection.throws[0];
    EXPECT_EQ(sent.nUserID, 1000);
    EXPECT_EQ(sent.nTableNO, 3);
    EXPECT_EQ(sent.nChairNO, 0);
    EXPECT_EQ(sent.nNextChair, 2) << "the chair that plays after the own one";
    EXPECT_EQ(sent.unite.nType, 0x2);
    EXPECT_EQ(Sorted({sent.unite.nCardIDs[0], sent.unite.nCardIDs[1]}), Sorted({Id(k6), Id(k6, 1)}));
    EXPECT_EQ(f.view->GetThrowButton()->IsShown(), 0) << "the play buttons hide until the next turn";
    EXPECT_EQ(hand[0]->GetCardState(), CCardSprite::kStateInHand) << "the cards wait for the broadcast";
}

TEST_F(CardViewPlayTest, CardsThatFormNoCombinationAreNeverSent)
{
    f.DealOwn({Id(k6), Id(k9)});
    const std::vector<int> ids = {Id(k6), Id(k9)};
    // Called directly, without any button, the throw is already refused, so the check does not
    // depend on the throw button's state.
    EXPECT_EQ(f.view->ThrowCards(ids.data(), 2), CCardConnection::kRequestFailed);
    OwnTurn();
    f.view->SelectIds(ids.data(), 2);
    f.view->UpdateThrowButton();
    f.Send(CCardMainView::kCmdThrow);
    EXPECT_TRUE(f.connection.throws.empty());
    // The refused throw leaves the play buttons up, so the turn goes on and other cards can be
    // chosen.
    EXPECT_NE(f.view->GetThrowButton()->IsShown(), 0);
}

TEST_F(CardViewPlayTest, APassSendsTheLastThrowsChair)
{
    f.DealOwn({Id(k3)});
    f.SetLastThrow(2, {Id(kK)}, 0x1);
    OwnTurn();
    f.Send(CCardMainView::kCmdPass);
    ASSERT_EQ(f.connection.passes.size(), 1u);
    EXPECT_EQ(f.connection.passes[0].nChairNO, 0);
    EXPECT_EQ(f.connection.passes[0].nNextChair, 2);
    EXPECT_EQ(f.connection.passes[0].nTrickOver, 0);
    f.Send(CCardMainView::kCmdPass);
    EXPECT_EQ(f.connection.passes.size(), 1u) << "the pass button hid";
}

// Each case on a table of its own.
TEST(CardViewPlayCases, AHopelessTurnPassesByItselfOnlyWithAFewCards)
{
    // None of these hands can beat the last throw; the count of cards decides. Against three kings
    // two cards pass by themselves and three do not. Against the big joker three cards still pass
    // and four do not.
    const struct {
        std::vector<int> hand;
        std::vector<int> last;
        int type;
        bool passes;
    } cases[] = {
        {{Id(k3), Id(k5)}, {Id(kK), Id(kK, 1), Id(kK, 2)}, 0x4, true},
        {{Id(k3), Id(k5), Id(k6)}, {Id(kK), Id(kK, 1), Id(kK, 2)}, 0x4, false},
        {{Id(k3)}, {kBigJoker}, 0x1, true},
        {{Id(k3), Id(k5), Id(k6)}, {kBigJoker}, 0x1, true},
        {{Id(k3), Id(k5), Id(k6), Id(k7)}, {kBigJoker}, 0x1, false},
    };
    for (const auto& c : cases) {
        CardViewFixture fresh;
        fresh.DealOwn(c.hand);
        fresh.SetLastThrow(1, c.last, c.type);
        fresh.data.current = 0;
        fresh.view->ShowPlayButtons();
        EXPECT_EQ(fresh.view->GetPassPrompt()->IsShown() != 0, !c.passes) << "the prompt shows instead";
        // 900 ms and then 200 ms bring the clock to 1100 ms, so the pass is shown to fall between
        // the two checks, around the one-second mark.
        fresh.scene.Scene().AdvanceMs(900);
        EXPECT_TRUE(fresh.connection.passes.empty()) << "not before a second";
        fresh.scene.Scene().AdvanceMs(200);
        EXPECT_EQ(fresh.connection.passes.size(), c.passes ? 1u : 0u) << c.hand.size() << " cards";
    }
}

TEST_F(CardViewPlayTest, TheHintCyclesWholeValuesFirstThenEveryProposalAndStartsOver)
{
    f.DealOwn({Id(k7), Id(k9), Id(k9, 1), Id(kK)});
    f.SetLastThrow(1, {Id(k5)}, 0x1);
    OwnTurn();
    // Over a single five, the first two presses offer the values held once, 7 and K. The next
    // three go through all proposals, 7, 9 and K, where the nine comes from splitting the pair.
    // The last two presses are the start of the next cycle.
    const std::vector<std::vector<int>> expected = {
        {Id(k7)}, {Id(kK)}, {Id(k7)}, {Id(k9)}, {Id(kK)}, {Id(k7)}, {Id(kK)},
    };
    for (std::size_t press = 0; press < expected.size(); ++press) {
        f.Send(CCardMainView::kCmdHint);
        const auto raised = f.Raised();
        ASSERT_EQ(raised.size(), 1u) << "press " << press;
        // Compares values, not ids, so either nine is accepted where the pair is split.
        EXPECT_EQ(raised[0] % 13, expected[press][0] % 13) << "press " << press;
    }
    EXPECT_TRUE(f.view->GetThrowButton()->IsEnabled());
}

TEST_F(CardViewPlayTest, TheHintPassesWhenNothingBeatsTheLastThrow)
{
    // With four cards against the big joker the turn does not pass by itself, and no time is
    // advanced here, so the pass can come from the hint command alone.
    f.DealOwn({Id(k3), Id(k5), Id(k6), Id(k7)});
    f.SetLastThrow(1, {kBigJoker}, 0x1);
    OwnTurn();
    f.Send(CCardMainView::kCmdHint);
    EXPECT_EQ(f.connection.passes.size(), 1u);
}

TEST_F(CardViewPlayTest, TheAutomaticLeadThrowsTheLowestCardHeldOnce)
{
    f.DealOwn({Id(k5), Id(k5, 1), Id(k5, 2), Id(k5, 3), Id(k7)});
    f.SetLastThrow(-1, {}, 0);
    OwnTurn();
    f.view->AutoPlayStep();
    ASSERT_EQ(f.connection.throws.size(), 1u);
    EXPECT_EQ(f.connection.throws[0].unite.nCardCount, 1);
    // The fives are lower but held four times, so the seven, the lowest value held once, goes out.
    EXPECT_EQ(f.connection.throws[0].unite.nCardIDs[0], Id(k7));
    ASSERT_EQ(f.connection.relays.size(), 1u) << "auto-play is asked for";
    // The extra parentheses keep the comma between the template arguments from being read as a
    // separator of macro arguments.
    EXPECT_EQ(f.connection.relays[0], (std::pair<std::int32_t, std::int32_t>{CR_AUTO_ON, 0}));
}

// Each case on a table of its own.
TEST(CardViewPlayCases, TheAutomaticFollowBeatsWithWholeValuesAndLetsThePartnerWin)
{
    // The last throw is a single five in each row. The second hand holds no value once, so a pair
    // is split and the lower one gives a nine. The three cannot beat the five, so that hand
    // passes.
    const struct {
        int lastChair;
        std::vector<int> hand;
        std::vector<int> thrown; // empty: a pass
    } cases[] = {
        {1, {Id(k7), Id(k9), Id(k9, 1), Id(kK)}, {Id(k7)}},
        {1, {Id(k9), Id(k9, 1), Id(kK), Id(kK, 1)}, {Id(k9)}},
        {1, {Id(k3)}, {}},
        // Another chair's single: the lowest single above it goes out.
        {1, {Id(k7), Id(kK)}, {Id(k7)}},
    };
    for (const auto& c : cases) {
        CardViewFixture fresh(5, 0);
        fresh.DealOwn(c.hand);
        fresh.SetLastThrow(c.lastChair, {Id(k5)}, 0x1);
        fresh.data.current = 0;
        fresh.view->ShowPlayButtons();
        fresh.view->AutoPlayStep();
        if (c.thrown.empty()) {
            EXPECT_EQ(fresh.connection.passes.size(), 1u);
            EXPECT_TRUE(fresh.connection.throws.empty());
            // A pass has no thrown cards; going on would read the first element of an empty list.
            continue;
        }
        ASSERT_EQ(fresh.connection.throws.size(), 1u) << c.hand.size();
        EXPECT_EQ(fresh.connection.throws[0].unite.nCardIDs[0] % 13, c.thrown[0] % 13);
    }
    // Chair 3 is the own chair's partner in a five-seat game.
    CardViewFixture partner(5, 0);
    // The same hand throws its seven against chair 1 in the last case above. Only the chair of the
    // last throw differs, so the pass is due to the partner.
    partner.DealOwn({Id(k7), Id(kK)});
    partner.SetLastThrow(3, {Id(k5)}, 0x1);
    partner.data.current = 0;
    partner.view->ShowPlayButtons();
    partner.view->AutoPlayStep();
    EXPECT_EQ(partner.connection.passes.size(), 1u);
    EXPECT_TRUE(partner.connection.throws.empty());
}

TEST_F(CardViewPlayTest, HiddenPlayButtonsAndReadyMarksLeaveNoPictureBehind)
{
    f.DealOwn({Id(k3), Id(k5), Id(k7)});
    // The five and the seven beat this three, so the turn is not a hopeless one.
    f.SetLastThrow(1, {Id(k3, 1)}, UT_SINGLE);
    ControlScene& scene = f.scene.Scene();
    CCardPlayerBoard* board = f.view->GetBoard(1);
    ASSERT_NE(board, nullptr);
    board->ShowReady();
    SpriteObject* sign = board->GetSign();
    ASSERT_NE(sign, nullptr);
    board->HideReady();
    scene.NextUpdate();
    // The sign was fetched after a first ShowReady and hidden again, so the frame just drawn has
    // all four objects hidden.
    std::vector<BaseObject*> shown{f.view->GetPassButton(), f.view->GetHintButton(), f.view->GetThrowButton(), sign};
    std::vector<std::pair<int, int>> points;
    std::vector<std::uint32_t> table;
    for (BaseObject* object : shown) {
        ASSERT_NE(object, nullptr);
        points.emplace_back(static_cast<int>(object->GetX()), static_cast<int>(object->GetY()));
        // The table's own pixel at each object's position, kept as the reference. The same points
        // are read again with the objects shown, when they must differ, and after hiding, when
        // they must match exactly.
        table.push_back(scene.PixelAt(points.back().first, points.back().second));
    }
    OwnTurn();
    board->ShowReady();
    scene.NextUpdate();
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NE(scene.PixelAt(points[i].first, points[i].second), table[i]) << "object " << i << " is drawn";
    }
    f.view->HidePlayButtons();
    board->HideReady();
    // Pixels are read from a drawn frame, so each change of visibility needs an update before the
    // points are sampled.
    scene.NextUpdate();
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(scene.PixelAt(points[i].first, points[i].second), table[i]) << "object " << i << " is gone";
    }
}

} // namespace
