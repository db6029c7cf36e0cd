// A reconnect on the real table view, reached through the game's dispatcher with a table record
// that the game's rules built mid-round: every card where the rules have it, the turn and its
// clock less the time gone, the roles this client may know, the places and the offline marks; a
// reconnect during the role choice resumes its countdown less the time gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/SpriteObject.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtPlayerBoard.h"
#include "platform/Paths.h"
#include "tests/game/MrVtDeals.h"
#include "tests/game/MrVtViewFixture.h"
#include "tests/support/TempFolder.h"

namespace {

// The tests count these two relays in the connection's list: the first must go out once after a
// restore during play, the second only once the choice has run out.
constexpr std::int32_t kRelayPresent = 19840325;
constexpr std::int32_t kRelayChoice = 19840351;

// Each test plays a scripted table to some point, has it build the record that one chair would
// get, alters a few fields by hand and passes the record to Restore. The view is then compared
// with the table or with the altered fields.
class CMrVtMainViewRestoreTest : public MrVtViewTest {
protected:
    // The folder member is built before this body runs, so its path exists here. The base fixture
    // is built earlier still, before the program folder is set.
    CMrVtMainViewRestoreTest() { platform::SetProgramFolderForTesting(folder.Path()); }
    // Runs before the members are destroyed, so the program folder setting is dropped while the
    // temporary folder still exists.
    ~CMrVtMainViewRestoreTest() override { platform::SetProgramFolderForTesting({}); }

    // Sorted, because the order of the view's card sprites is not the order of a hand. With
    // faceUpOnly false the ids of hidden cards are collected too, and callers use just their
    // number.
    std::vector<int> Held(int chair, int state, bool faceUpOnly)
    {
        std::vector<int> ids;
        for (int i = 0; i < 100; ++i) {
            CMrVtCard* card = view->GetCard(i);
            if (card->GetChair() == chair && card->GetCardState() == state && (!faceUpOnly || card->IsFaceUp())) {
                ids.push_back(card->GetCardId());
            }
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Boards are indexed by the seat on the screen, which depends on the own chair, so the chair
    // is converted first.
    CMrVtPlayerBoard* Board(int chair) { return view->GetGameBoard(view->ChairToSeat2(chair, 0)); }

    testsupport::TempFolder folder{"mrvt-restore-"};
    ScriptTable table;
};

TEST_F(CMrVtMainViewRestoreTest, AReconnectDuringPlayRestoresTheHandsTheTurnTheClockAndTheMarks)
{
    SetOwn(2);
    table.DealHands(0, GroupHands());
    table.StartPlay(kModeHiddenGuard);
    const std::int32_t led = KeptOfValue(4)[0];
    // Play goes down the chair numbers: chair 0 leads, chair 4 passes, and the turn is then at
    // chair 3.
    ASSERT_EQ(table.Throw(0, {led}), 0);
    ASSERT_TRUE(table.Pass(4));
    ASSERT_EQ(table.GetCurrentChair(), 3);
    TableRecord record = table.BuildTableRecord(2, false);
    record.start.nThrowWait = 20;
    // Seven of the turn's twenty seconds are gone, so the restored clock must show 20 - 7 = 13.
    record.start.nClockSeconds = 7;
    record.play.dwSeatStates[1] = 0x8;
    // A different bit from chair 1's, yet both must give the offline mark.
    record.play.dwSeatStates[3] = 0x20;
    record.play.dwSeatStates[2] = 0x8; // the own chair is never marked
    record.play.nPlaces[4] = 2;
    // Emptied just before the restore, so that the count at the end covers only what the restore
    // itself sends.
    connection.relays.clear();
    Restore(record);

    EXPECT_EQ(Held(2, CCardSprite::kStateInHand, true), table.Hand(2)) << "the own hand face up";
    for (int chair : {0, 1, 3, 4}) {
        // Only the sizes are compared, since this client must not see which cards the others hold.
        // Chair 0's hand is one short, its card lying on the table.
        EXPECT_EQ(Held(chair, CCardSprite::kStateInHand, false).size(), table.Hand(chair).size()) << chair;
        EXPECT_TRUE(Held(chair, CCardSprite::kStateInHand, true).empty()) << chair << "'s hand stays hidden";
    }
    EXPECT_EQ(Held(0, CCardSprite::kStateOnTable, true), (std::vector<int>{led})) << "the standing throw";
    EXPECT_EQ(data.GetCurrentChair(), 3);
    ImageNumberObject* clock = view->GetClock();
    EXPECT_NE(clock->IsShown(), 0);
    EXPECT_EQ(clock->GetValue(), 13) << "ThrowWait less the seconds gone";
    for (int chair = 0; chair < 5; ++chair) {
        // 1 is the emperor, 3 the own chair, which knows it is not the guard, and 4 a role not
        // known. The guard at chair 1 therefore looks like chairs 3 and 4.
        EXPECT_EQ(RoleShown(chair), (std::array<int, 5>{1, 4, 3, 4, 4})[static_cast<std::size_t>(chair)])
            << "暗保 as another player sees it: chair " << chair;
        EXPECT_EQ(Board(chair)->IsOffline(), chair == 1 || chair == 3 ? 1 : 0) << chair;
    }
    EXPECT_NE(Board(4)->GetPlaceSprite()->IsShown(), 0);
    EXPECT_EQ(connection.CountRelays(kRelayPresent), 1u) << "the server hears the client is back";
}

// The side panel's score table after a reconnect shows the rounds the server counted before it.
TEST_F(CMrVtMainViewRestoreTest, AReconnectGivesTheSidePanelTheServersScoreHistoryAndBout)
{
    SetOwn(2);
    table.DealHands(0, GroupHands());
    table.StartPlay(kModeHiddenGuard);
    TableRecord record = table.BuildTableRecord(2, false);
    record.start.nBout = 4; // three rounds played before this one
    for (int seat = 0; seat < 5; ++seat) {
        for (int round = 0; round < 3; ++round) {
            // Each value tells its seat and round: seat 3 in round 2 gives 4 * 10 + 2 = 42, so
            // swapped indexes would show.
            record.play.nScoreHistory[seat][round] = (seat + 1) * 10 + round;
        }
        // The sum of the seat's three rounds: for seat 4, 50 + 51 + 52 = 153.
        record.play.nScoreTotals[seat] = (seat + 1) * 30 + 3;
    }
    Restore(record);
    EXPECT_EQ(scene.App().GetHistoryRounds(), 3);
    EXPECT_EQ(scene.App().GetHistoryValue(3, 2), 42);
    EXPECT_EQ(scene.App().GetHistoryTotal(4), 153);
}

TEST_F(CMrVtMainViewRestoreTest, AReconnectWithTheGuardRevealedKnowsEveryRole)
{
    SetOwn(2);
    table.DealHands(0, GroupHands());
    table.StartPlay(kModeHiddenGuard);
    TableRecord record = table.BuildTableRecord(2, false);
    // The flag is the only change to the record. With it the 4s of a hidden guard become 2 for
    // chair 1 and 3 for the others.
    record.play.nGuardRevealed = 1;
    Restore(record);
    for (int chair = 0; chair < 5; ++chair) {
        EXPECT_EQ(RoleShown(chair), (std::array<int, 5>{1, 2, 3, 3, 3})[static_cast<std::size_t>(chair)]) << chair;
    }
}

TEST_F(CMrVtMainViewRestoreTest, AReconnectDuringTheChoiceResumesItsCountdownLessTheTimeGone)
{
    SetOwn(1);
    table.DealHands(0, GroupHands());
    TableRecord record = table.BuildTableRecord(1, false);
    record.start.dwStatus = 0x20001;
    record.start.nMingAnWait = 10;
    // Four of the ten seconds are gone, so the countdown resumes at 6.
    record.start.nClockSeconds = 4;
    connection.relays.clear();
    Restore(record);
    EXPECT_EQ(view->IsChoiceOpen(), 1);
    EXPECT_NE(view->GetChoiceButton(kModeOpenGuard)->IsShown(), 0) << "the guard decides";
    AdvanceMs(100);
    EXPECT_EQ(view->GetCountdown()->GetValue(), 6);
    AdvanceMs(6000);
    EXPECT_EQ(view->GetCountdown()->GetValue(), 0);
    EXPECT_EQ(connection.CountRelays(kRelayChoice), 0u);
    // Zero is still shown for a second before the default goes out, so six seconds bring no relay
    // and the seventh brings one.
    AdvanceMs(1000);
    ASSERT_EQ(connection.CountRelays(kRelayChoice), 1u) << "the default, seven seconds after the reconnect";
    EXPECT_EQ(connection.relays.back().second, kModeHiddenGuard);
    EXPECT_EQ(RoleShown(1), 2);
}

TEST_F(CMrVtMainViewRestoreTest, ADamagedTableRecordShowsNoCardThatIsNotOne)
{
    SetOwn(2);
    table.DealHands(0, GroupHands());
    table.StartPlay(kModeOpenGuard);
    TableRecord record = table.BuildTableRecord(2, false);
    struct Damage {
        std::int32_t id, holder, state, position, count;
    };
    // Each row breaks one thing: an id too high or negative, a holder too high or negative, an
    // unknown state, and last a negative position with a huge count.
    const Damage damages[] = {
        {999, 2, CS_IN_HAND, 3, 20}, {-7, 2, CS_ON_TABLE, 0, 1}, {5, 9, CS_IN_HAND, 0, 20},
        {6, -3, CS_ON_TABLE, 0, 1},  {7, 2, 77, 0, 1},           {8, 2, CS_ON_TABLE, -400, 1 << 30},
    };
    // Overwrites the first entries of an otherwise good record, and the checks below look at the
    // view's cards of the same indexes.
    for (std::size_t i = 0; i < std::size(damages); ++i) {
        CardEntry& entry = record.play.entries[i];
        entry.nCardID = damages[i].id;
        entry.nHolder = damages[i].holder;
        entry.nState = damages[i].state;
        entry.nPosition = damages[i].position;
        entry.nCount = damages[i].count;
    }
    Restore(record);
    for (std::size_t i = 0; i < std::size(damages); ++i) {
        CMrVtCard* card = view->GetCard(static_cast<int>(i));
        const bool drawn =
            card->GetCardState() == CCardSprite::kStateInHand || card->GetCardState() == CCardSprite::kStateOnTable;
        // The bounds hold only where they matter: a face-down card may have any id, and a card
        // neither in a hand nor on the table any chair.
        EXPECT_TRUE(!card->IsFaceUp() || (card->GetCardId() >= 0 && card->GetCardId() < 132)) << i;
        EXPECT_TRUE(!drawn || (card->GetChair() >= 0 && card->GetChair() < 5)) << i;
        EXPECT_LT(card->GetPositionIndex(), 100) << i;
    }
}

} // namespace
