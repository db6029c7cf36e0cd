#include <gtest/gtest.h>

#include <algorithm>

#include "MrVtDeals.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

class MrVtGame : public ::testing::Test {
protected:
    MrVtGame() { platform::SetProgramFolderForTesting(folder.Path()); }
    ~MrVtGame() override { platform::SetProgramFolderForTesting({}); }

    // Every chair's throw is refused or taken as the script expects; passes go round.
    void ExpectThrown(int chair, const std::vector<std::int32_t>& ids, int next, int place, bool end)
    {
        bool ended = false;
        ThrowRecord record;
        ASSERT_EQ(table.Throw(chair, ids, &ended, &record), 0) << "chair " << chair;
        EXPECT_EQ(record.nNextChair, next) << "chair " << chair;
        EXPECT_EQ(record.nPlace, place) << "chair " << chair;
        EXPECT_EQ(ended, end) << "chair " << chair;
    }
    void ExpectPassed(int chair, int next, bool trickOver, int winner)
    {
        PassRecord record;
        ASSERT_TRUE(table.Pass(chair, &record)) << "chair " << chair;
        EXPECT_EQ(record.nNextChair, next) << "chair " << chair;
        EXPECT_EQ(record.nTrickOver, trickOver ? 1 : 0) << "chair " << chair;
        if (trickOver) {
            EXPECT_EQ(record.nWinner, winner) << "chair " << chair;
        }
        EXPECT_EQ(table.GetCurrentChair(), next);
    }
    // The chairs in turn after the thrower pass until the trick is over.
    void EveryonePasses(const std::vector<int>& chairs, int winner, int lead)
    {
        for (std::size_t i = 0; i < chairs.size(); ++i) {
            const bool last = i + 1 == chairs.size();
            ExpectPassed(chairs[i], last ? lead : chairs[i + 1], last, winner);
        }
    }

    testsupport::TempFolder folder{"mrvt-game-"};
    platform::ManualClock clock;
    ScriptTable table;
};

TEST_F(MrVtGame, OpenGuardGameToTheEnd)
{
    table.DealHands(0, GroupHands());
    ASSERT_EQ(table.GetEmperorChair(), 0);
    ASSERT_EQ(table.GetGuardChair(), 1);
    EXPECT_EQ(table.GetSolo(), 0);
    const int bonus[5] = {8, 8, 8, 8, 11};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(table.GetBonus(c), bonus[c]) << c;
    }
    table.StartPlay(kModeOpenGuard);
    ASSERT_EQ(table.GetCurrentChair(), 0);

    // The emperor leads its groups; nobody follows.
    ExpectThrown(0, KeptOfValue(4), 4, 0, false);
    EveryonePasses({4, 3, 2, 1}, 0, 0);
    ExpectThrown(0, KeptOfValue(5), 4, 0, false);
    EveryonePasses({4, 3, 2, 1}, 0, 0);
    ExpectThrown(0, {27, 2, 15, 41}, 4, 1, false);
    // Following with a different count is refused at the comparison.
    EXPECT_EQ(table.Throw(4, {52, 106}), 9);
    // The emperor has finished: when everyone passes, the lead goes on to the next chair with cards.
    EveryonePasses({4, 3, 2, 1}, 0, 4);
    EXPECT_EQ(table.GetLastThrowChair(), -1);

    // The guard's partner is the emperor: the emperor's record now shows the guard's hand, and not
    // that of chair 3, two places on.
    const TableRecord view = table.BuildTableRecord(0, false);
    int shownGuard = 0;
    int shownOther = 0;
    for (const CardEntry& e : view.play.entries) {
        if (e.nState == CS_IN_HAND && e.nCardID >= 0) {
            shownGuard += e.nHolder == 1 ? 1 : 0;
            shownOther += e.nHolder != 1 ? 1 : 0;
        }
    }
    EXPECT_EQ(shownGuard, 20);
    EXPECT_EQ(shownOther, 0);
    // The guard, still playing, sees its own cards only.
    const TableRecord guardView = table.BuildTableRecord(1, false);
    for (const CardEntry& e : guardView.play.entries) {
        if (e.nState == CS_IN_HAND) {
            EXPECT_EQ(e.nCardID >= 0, e.nHolder == 1);
            EXPECT_EQ(e.nCount, table.GetHandCount(e.nHolder));
        }
    }

    ExpectThrown(4, KeptOfValue(12), 3, 0, false);
    EveryonePasses({3, 2, 1}, 4, 4);
    ExpectThrown(4, KeptOfValue(13), 3, 0, false);
    EveryonePasses({3, 2, 1}, 4, 4);
    ExpectThrown(4, {52, 106}, 3, 0, false);
    EveryonePasses({3, 2, 1}, 4, 4);
    ExpectThrown(4, {53, 107}, 3, 2, false);
    EveryonePasses({3, 2, 1}, 4, 3);
    ExpectThrown(3, KeptOfValue(10), 2, 0, false);
    EveryonePasses({2, 1}, 3, 3);
    ExpectThrown(3, KeptOfValue(11), 2, 0, false);
    EveryonePasses({2, 1}, 3, 3);
    ExpectThrown(3, {54, 67, 80, 93}, 2, 3, false);
    // Chair 2's "2"s cannot beat chair 3's.
    EXPECT_EQ(table.Throw(2, {0, 13, 26, 39}), 9);
    EveryonePasses({2, 1}, 3, 2);
    ExpectThrown(2, KeptOfValue(8), 1, 0, false);
    EveryonePasses({1}, 2, 2);
    ExpectThrown(2, KeptOfValue(9), 1, 0, false);
    EveryonePasses({1}, 2, 2);
    // The three rebels are out: the game ends and the guard takes the last place.
    ExpectThrown(2, {0, 13, 26, 39}, 2, 4, true);
    EXPECT_TRUE(table.IsGameOver());
    const int places[5] = {1, 5, 4, 3, 2};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(table.GetPlace(c), places[c]) << c;
    }
    EXPECT_EQ(table.GetChairByPlace(1), 0);

    // s = 2 - 2 = 0: nobody wins by the mode; the bonus alone moves the scores.
    table.SetBaseScore(1);
    std::vector<std::uint8_t> bytes(table.GetResultSize(), 0xEE);
    table.BuildGameResult(bytes, 0);
    const ResultRecord r = ResultRecord::Read(bytes.data());
    const int scores[5] = {-3, -3, -3, -3, 12};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(r.result.points[c], scores[c]) << c;
        EXPECT_EQ(r.result.scoreChange[c], scores[c]) << c;
        EXPECT_EQ(r.nWinFlags[c], 0) << c;
        EXPECT_EQ(r.nPlaces[c], places[c]) << c;
        // The guard never threw.
        EXPECT_EQ(r.nEndCounts[c], c == 1 ? 20 : 0) << c;
        EXPECT_EQ(r.nEndHands[c][0] >= 0, c == 1) << c;
        EXPECT_EQ(r.nBonus[c], bonus[c]) << c;
    }
    EXPECT_EQ(r.nRoleKinds[0], 5);
    EXPECT_EQ(r.nRoleKinds[1], kModeOpenGuard);
    EXPECT_EQ(r.nEndFlag, 1);
    EXPECT_EQ(r.nPlayers, 5);
    EXPECT_EQ(r.result.seatCount, 5);
    EXPECT_EQ(r.result.notPlayingMask, 0x1F); // no players seated at this table
    // The hands as dealt.
    std::vector<std::int32_t> dealt(r.nDealtHands[4], r.nDealtHands[4] + 20);
    std::sort(dealt.begin(), dealt.end());
    std::vector<std::int32_t> expected = GroupHands()[4];
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dealt, expected);
    EXPECT_EQ(r.nDealtHands[4][20], -1);
    // The roles became known when the guard card was thrown: it has not been.
    EXPECT_EQ(table.GetRole(0), kRoleUnknown);
}

TEST_F(MrVtGame, HiddenSoloEndsWhenTheEmperorIsOut)
{
    std::array<std::vector<std::int32_t>, 5> hands = GroupHands();
    // Chair 0 gets the guard card too, and chair 1 the "4" it gives up.
    std::replace(hands[0].begin(), hands[0].end(), 41, 82);
    std::replace(hands[1].begin(), hands[1].end(), 82, 41);
    table.DealHands(0, hands);
    EXPECT_EQ(table.GetEmperorChair(), 0);
    EXPECT_EQ(table.GetGuardChair(), 0);
    EXPECT_EQ(table.GetSolo(), 1);
    EXPECT_EQ(table.GetPartnerChair(0), -1);
    table.StartPlay(kModeHiddenSolo);

    ExpectThrown(0, KeptOfValue(4), 4, 0, false);
    // Chair 4 beats the "5"s with its "K"s and wins the trick.
    ExpectThrown(4, KeptOfValue(12), 3, 0, false);
    ExpectPassed(3, 2, false, -1);
    ExpectPassed(2, 1, false, -1);
    ExpectPassed(1, 0, false, -1);
    ExpectPassed(0, 4, true, 4);
    ExpectThrown(4, KeptOfValue(13), 3, 0, false);
    EveryonePasses({3, 2, 1, 0}, 4, 4);
    ExpectThrown(4, {52, 106}, 3, 0, false);
    EveryonePasses({3, 2, 1, 0}, 4, 4);
    ExpectThrown(4, {53, 107}, 3, 1, false);
    // The standing throw's chair is out: the trick goes to it, the lead to the next chair with cards.
    EveryonePasses({3, 2, 1, 0}, 4, 3);
    ExpectThrown(3, KeptOfValue(10), 2, 0, false);
    ExpectPassed(2, 1, false, -1);
    ExpectPassed(1, 0, false, -1);
    EXPECT_EQ(table.Throw(0, KeptOfValue(5)), 9);
    ExpectPassed(0, 3, true, 3);
    ExpectThrown(3, {54, 67, 80, 93}, 2, 0, false);
    ExpectPassed(2, 1, false, -1);
    ExpectThrown(1, {41, 56, 69, 95}, 0, 0, false);
    // The emperor's "3" and "4"s are of the same order: not higher.
    EXPECT_EQ(table.Throw(0, {27, 2, 15, 82}), 9);
    EveryonePasses({0, 3, 2}, 1, 1);
    ExpectThrown(1, KeptOfValue(6), 0, 0, false);
    EXPECT_EQ(table.Throw(0, KeptOfValue(5)), 9);
    EveryonePasses({0, 3, 2}, 1, 1);
    ExpectThrown(1, KeptOfValue(7), 0, 2, false);
    EveryonePasses({0, 3, 2}, 1, 0);
    ExpectThrown(0, KeptOfValue(5), 3, 0, false);
    EveryonePasses({3, 2}, 0, 0);
    EXPECT_EQ(table.GetRole(0), kRoleUnknown);
    // The guard card goes down with the emperor's last cards: the roles are known and the game is over.
    ExpectThrown(0, {27, 2, 15, 82}, 0, 3, true);
    EXPECT_EQ(table.GetRole(0), kRoleEmperor);
    EXPECT_EQ(table.GetRole(2), kRoleRebel);
    EXPECT_EQ(table.GetTableRecord().play.nGuardRevealed, 1);
    const int places[5] = {3, 2, 4, 5, 1};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(table.GetPlace(c), places[c]) << c;
    }
    table.SetBaseScore(2);
    std::vector<std::uint8_t> bytes(table.GetResultSize(), 0);
    table.BuildGameResult(bytes, 0);
    const ResultRecord r = ResultRecord::Read(bytes.data());
    // Place 3 scores nothing in 暗独; the bonus: 8 each, 11 for the jokers' chair, of 43 in all.
    const int scores[5] = {-3, -3, -3, -3, 12};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(r.result.points[c], scores[c]) << c;
        EXPECT_EQ(r.result.scoreChange[c], 2 * scores[c]) << c;
        EXPECT_EQ(r.nRoleKinds[c], c == 0 ? kModeHiddenSolo : 0) << c;
    }
    EXPECT_EQ(r.nEndCounts[2], 20);
    EXPECT_EQ(r.nEndCounts[3], 8);
}

} // namespace
