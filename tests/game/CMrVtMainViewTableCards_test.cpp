// The cards on the real table view, reached through the game's dispatcher. The other seats'
// cards-left counters each show "N张" with the number of cards the seat holds, just below the
// seat's hand and clear of its name plate, from the first dealt card on, after every throw, after a
// hand list that moves cards, and after a reconnect; the own seat has none. A throw lies before its
// seat until the turn comes back to the seat, and a trick won clears the table and its signs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtPlayerBoard.h"
#include "game/GameCodes.h"
#include "platform/ByteOrder.h"
#include "platform/Paths.h"
#include "tests/game/MrVtDeals.h"
#include "tests/game/MrVtViewFixture.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr std::int32_t kThrowNotify = 221170;
constexpr std::int32_t kPassNotify = 223100;

class CMrVtMainViewTableCardsTest : public MrVtViewTest {
protected:
    CMrVtMainViewTableCardsTest() { platform::SetProgramFolderForTesting(folder.Path()); }
    ~CMrVtMainViewTableCardsTest() override { platform::SetProgramFolderForTesting({}); }

    std::vector<CMrVtCard*> HandOf(int chair)
    {
        std::vector<CMrVtCard*> hand;
        for (int i = 0; i < CMrVtMainView::kCards; ++i) {
            CMrVtCard* card = view->GetCard(i);
            if (card->GetChair() == chair && card->GetCardState() == CCardSprite::kStateInHand) {
                hand.push_back(card);
            }
        }
        return hand;
    }
    // Every other seat's counter shows what the seat holds, below its hand, clear of its plate.
    void ExpectCountersMatchHands(const std::string& when)
    {
        SCOPED_TRACE(when);
        const int own = scene.App().GetSeatNo();
        for (int chair = 0; chair < 5; ++chair) {
            CMrVtPlayerBoard* board = view->GetGameBoard(view->ChairToSeat2(chair, 0));
            ASSERT_NE(board, nullptr);
            ImageNumberObject* counter = board->GetCardsLeftCounter();
            ASSERT_NE(counter, nullptr);
            const std::vector<CMrVtCard*> hand = HandOf(chair);
            if (chair == own || hand.empty()) {
                EXPECT_EQ(counter->IsShown(), 0) << "chair " << chair << " holding " << hand.size();
                continue;
            }
            ASSERT_NE(counter->IsShown(), 0) << "chair " << chair << " holds " << hand.size();
            EXPECT_EQ(counter->GetValue(), static_cast<int>(hand.size())) << "chair " << chair;
            CanvasObject* face = counter->GetFace();
            ASSERT_NE(face, nullptr);
            // A side seat's card lies turned: its height on the screen is its width. A top seat's
            // shown hand has the counter at its right, every other hand below it.
            const bool turned = board->GetSeat() == 1 || board->GetSeat() == 4;
            const bool beside = !turned && hand.front()->IsFaceUp();
            double left = 1e9;
            double right = -1e9;
            for (CMrVtCard* card : hand) {
                SpriteObject* main = card->GetMainSprite();
                const double halfHigh = (turned ? main->GetWidth() : main->GetHeight()) / 2;
                const double halfWide = (turned ? main->GetHeight() : main->GetWidth()) / 2;
                if (beside) {
                    EXPECT_GE(face->GetLeft(), card->GetX() + halfWide) << "chair " << chair << ": right of its cards";
                } else {
                    EXPECT_GE(face->GetTop(), card->GetY() + halfHigh) << "chair " << chair << ": below its cards";
                }
                left = std::min(left, card->GetX() - halfWide);
                right = std::max(right, card->GetX() + halfWide);
            }
            if (!beside) {
                EXPECT_GE(face->GetLeft(), left) << "chair " << chair << ": under its cards";
                EXPECT_LE(face->GetRight(), right) << "chair " << chair << ": under its cards";
            }
            for (int i = 0; i < CMrVtMainView::kCards; ++i) {
                CMrVtCard* card = view->GetCard(i);
                SpriteObject* main = card->GetMainSprite();
                if (card->GetCardState() == CCardSprite::kStateOnTable && card->IsShown() != 0) {
                    const bool clear = face->GetLeft() >= main->GetRight() || face->GetRight() <= main->GetLeft() ||
                                       face->GetTop() >= main->GetBottom() || face->GetBottom() <= main->GetTop();
                    EXPECT_TRUE(clear) << "chair " << chair << "'s counter is clear of the thrown card "
                                       << card->GetCardId();
                }
            }
            CanvasObject* plate = board->GetNamePlate();
            const bool apart = face->GetLeft() >= plate->GetRight() || face->GetRight() <= plate->GetLeft() ||
                               face->GetTop() >= plate->GetBottom() || face->GetBottom() <= plate->GetTop();
            EXPECT_TRUE(apart) << "chair " << chair << "'s counter is clear of the name plate";
        }
    }
    void Pass(int chair)
    {
        PassRecord record;
        ASSERT_TRUE(table.Pass(chair, &record));
        Bytes body(PassRecord::kBytes);
        record.Write(body.data());
        Dispatch(kPassNotify, body);
    }
    // The ids lying face up on the table before the chair.
    std::vector<std::int32_t> OnTable(int chair)
    {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < CMrVtMainView::kCards; ++i) {
            CMrVtCard* card = view->GetCard(i);
            if (card->GetChair() == chair && card->GetCardState() == CCardSprite::kStateOnTable &&
                card->IsShown() != 0) {
                ids.push_back(card->GetCardId());
            }
        }
        return ids;
    }
    bool SignShown(int chair)
    {
        SpriteObject* sign = view->GetGameBoard(view->ChairToSeat2(chair, 0))->GetSign();
        return sign != nullptr && sign->IsShown() != 0;
    }
    void Throw(int chair, const std::vector<std::int32_t>& ids)
    {
        ThrowRecord record;
        ASSERT_EQ(table.Throw(chair, ids, nullptr, &record), 0);
        Bytes body(ThrowRecord::kBytes);
        record.Write(body.data());
        Dispatch(kThrowNotify, body);
    }
    // The card list of the game's rules, with the cards named given to other holders.
    void HandList(const std::map<std::int32_t, int>& moved)
    {
        Bytes body(HandCheckBody::kBytes);
        std::size_t e = 0;
        for (int chair = 0; chair < 5; ++chair) {
            for (const std::int32_t id : table.Hand(chair)) {
                const auto move = moved.find(id);
                const int holder = move != moved.end() ? move->second : chair;
                platform::StoreLe32(body.data() + 12 * e, static_cast<std::uint32_t>(id));
                platform::StoreLe32(body.data() + 12 * e + 4, 1);
                platform::StoreLe32(body.data() + 12 * e + 8, static_cast<std::uint32_t>(holder));
                ++e;
            }
        }
        for (; e < HandCheckBody::kEntries; ++e) {
            platform::StoreLe32(body.data() + 12 * e, static_cast<std::uint32_t>(-1));
            platform::StoreLe32(body.data() + 12 * e + 8, static_cast<std::uint32_t>(-1));
        }
        Dispatch(GM_HAND_CHECK, body);
    }

    testsupport::TempFolder folder{"mrvt-table-cards-"};
    ScriptTable table;
};

TEST_F(CMrVtMainViewTableCardsTest, TheCountersFollowTheDealCardByCard)
{
    SetOwn(2);
    Bytes body(StartRecord::kBytes);
    MakeStart(3, 1).Write(body.data());
    Dispatch(CMrVtNotify::kGameStart, body);
    ExpectCountersMatchHands("before the first card");
    // A card every 30 ms: a look every nine cards until all 100 are out.
    for (int look = 1; look <= 12; ++look) {
        AdvanceMs(30 * 9);
        ExpectCountersMatchHands("look " + std::to_string(look) + " at the deal");
    }
    ASSERT_EQ(HandOf(4).size(), 20u);
}

TEST_F(CMrVtMainViewTableCardsTest, TheCountersFollowAReconnectEveryThrowAndTheHandList)
{
    SetOwn(2);
    table.DealHands(0, GroupHands());
    table.StartPlay(kModeHiddenGuard);
    ASSERT_EQ(table.Throw(0, {KeptOfValue(5)[0]}), 0);
    Restore(table.BuildTableRecord(2, false));
    ExpectCountersMatchHands("after the reconnect");
    Throw(4, {KeptOfValue(12)[0]});
    ExpectCountersMatchHands("after chair 4 threw a card");
    Throw(3, {54});
    ExpectCountersMatchHands("after chair 3 threw a card");
    HandList({{table.Hand(1)[0], 3}});
    ExpectCountersMatchHands("after the hand list gave a card of chair 1 to chair 3");
    // Shown face up, a long hand lies in two rows: the counter stands below both.
    for (const int chair : {0, 1, 3, 4}) {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < CMrVtMainView::kCards; ++i) {
            CMrVtCard* card = view->GetCard(i);
            if (card->GetChair() == chair && card->GetCardState() == CCardSprite::kStateInHand) {
                ids.push_back(table.Hand(chair).size() > ids.size() ? table.Hand(chair)[ids.size()] : 0);
            }
        }
        DispatchInts(CCardNotify::kCardsShown, [&] {
            std::vector<std::int32_t> body{0, chair, static_cast<std::int32_t>(ids.size())};
            body.insert(body.end(), ids.begin(), ids.end());
            return body;
        }());
        ASSERT_GT(HandOf(chair).size(), static_cast<std::size_t>(CMrVtCard::kRevealedRow));
        ASSERT_TRUE(HandOf(chair).front()->IsFaceUp()) << chair;
    }
    ExpectCountersMatchHands("after the hands were shown face up");
}

// The turn goes 0, 4, 3, 2, 1: each throw stays before its seat while the others play, goes when the
// turn comes back to the seat, and the pass that ends the trick clears the table and every sign.
TEST_F(CMrVtMainViewTableCardsTest, AThrowStaysUntilItsSeatsTurnAndAWonTrickClearsTheTable)
{
    SetOwn(2);
    table.DealHands(0, GroupHands());
    table.StartPlay(kModeHiddenGuard);
    Restore(table.BuildTableRecord(2, false));
    const std::int32_t five = KeptOfValue(5)[0];
    const std::int32_t king = KeptOfValue(12)[0];
    const std::int32_t two = 54;
    Throw(0, {five});
    Throw(4, {king});
    Throw(3, {two});
    EXPECT_EQ(OnTable(0), (std::vector<std::int32_t>{five}));
    EXPECT_EQ(OnTable(4), (std::vector<std::int32_t>{king}));
    EXPECT_EQ(OnTable(3), (std::vector<std::int32_t>{two}));
    Pass(2);
    Pass(1);
    EXPECT_TRUE(SignShown(2));
    EXPECT_TRUE(SignShown(1));
    EXPECT_TRUE(OnTable(0).empty()) << "the turn is chair 0's again: its five goes";
    EXPECT_EQ(OnTable(3), (std::vector<std::int32_t>{two})) << "the standing throw stays";
    Pass(0);
    EXPECT_TRUE(OnTable(4).empty()) << "chair 4's turn: its king goes";
    Pass(4);
    ASSERT_EQ(table.GetCurrentChair(), 3) << "chair 3 won the trick";
    for (int chair = 0; chair < 5; ++chair) {
        EXPECT_TRUE(OnTable(chair).empty()) << "chair " << chair << "'s cards after the trick";
        EXPECT_FALSE(SignShown(chair)) << "chair " << chair << "'s sign after the trick";
    }
}

// The guard mark belongs to the guard card: a hand list that takes the own guard card away and
// gives the own hand another card in its place leaves no own card marked.
TEST_F(CMrVtMainViewTableCardsTest, TheGuardMarkLeavesWithTheGuardCardInAHandList)
{
    table.DealHands(0, GroupHands());
    const TableRecord first = table.BuildTableRecord(0, false);
    const int guard = first.start.nGuardChair;
    const std::int32_t guardCard = first.start.nGuardCardID;
    ASSERT_GE(guard, 0);
    // Dealt again from the guard, the guard card first: its sprite comes before every sprite of
    // the chair before the guard's, which the list's mending takes from first.
    std::array<std::vector<std::int32_t>, 5> hands = GroupHands();
    std::vector<std::int32_t>& held = hands[static_cast<std::size_t>(guard)];
    held.erase(std::find(held.begin(), held.end(), guardCard));
    held.insert(held.begin(), guardCard);
    table.DealHands(guard, hands);
    table.StartPlay(kModeOpenGuard);
    ASSERT_EQ(table.BuildTableRecord(guard, false).start.nGuardCardID, guardCard);
    SetOwn(guard);
    Restore(table.BuildTableRecord(guard, false));
    const auto marked = [&](int chair) {
        std::vector<std::int32_t> ids;
        for (CMrVtCard* card : HandOf(chair)) {
            if (card->HasGuardMark() || (card->GetMarkSprite() != nullptr && card->GetMarkSprite()->IsShown() != 0)) {
                ids.push_back(card->GetCardId());
            }
        }
        return ids;
    };
    ASSERT_EQ(marked(guard), (std::vector<std::int32_t>{guardCard}));
    const int previous = (guard + 4) % 5;
    const std::int32_t other = table.Hand(previous)[0];
    HandList({{guardCard, previous}, {other, guard}});
    ASSERT_EQ(HandOf(guard).size(), table.Hand(guard).size());
    EXPECT_TRUE(marked(guard).empty()) << "card " << other << " came in the guard card's place";
}

} // namespace
