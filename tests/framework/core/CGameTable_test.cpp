/*
 * Checks a game table from the outside: seating, the start check, turn timing, status bits and the
 * byte record that describes the table. Most tests share a fixture that owns five players and
 * hands the table their addresses, so a change to a player after seating is seen by the table at
 * once. CheckStart is the turning point: it tests the limits, counts the bout, draws the first
 * chair and takes the snapshots, and the later state follows from it. Time comes from a manual
 * clock, so limits can be tested to the millisecond.
 */
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <fstream>
#include <vector>

#include "framework/core/CGameTable.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

// A table of five seats with a player in each: score 500, silver 1000.
class FiveSeats : public ::testing::Test {
protected:
    FiveSeats()
    {
        for (int seat = 0; seat < 5; ++seat) {
            CTablePlayer& p = players[static_cast<std::size_t>(seat)];
            p.userId = 100 + seat;
            p.seat = seat;
            p.score = 500;
            p.silver = 1000;
            p.flagsA = 0x4;
        }
    }
    // Separate from the constructor, because some tests need empty chairs or their own table.
    void SeatAll()
    {
        for (CTablePlayer& p : players) {
            ASSERT_GT(table.AddPlayer(&p), 0);
        }
    }
    // A passing set for the fixture's players. The minimum silver of 100 is there to be missed by
    // one, with 99, in the start check.
    TableStartSettings Limits() const
    {
        TableStartSettings s;
        s.baseSilverValue = 1;
        s.minSilver = 100;
        s.minScore = 0;
        s.maxScore = 100000;
        s.playerBoutLimit = 1000;
        s.tableBoutLimit = 1000;
        return s;
    }

    // Declared before the table, so it is in place when the table is constructed and is destroyed
    // after it.
    platform::ManualClock clock;
    CGameTable table{7, 3, 1, 5, 0, 0, 0};
    std::array<CTablePlayer, 5> players;
};

TEST(CGameTableSeats, ChairWalksWrapAndRefuseBadChairs)
{
    CGameTable table(1, 1, 1, 5, 0, 0, 0);
    struct Case {
        int chair;
        int prev;
        int next;
    };
    // Chairs wrap at both ends of 0 to 4, and a chair outside that range gives -1 instead of being
    // wrapped into it.
    const Case cases[] = {{0, 4, 1}, {4, 3, 0}, {2, 1, 3}, {-1, -1, -1}, {5, -1, -1}, {1000, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(table.PrevSeat(c.chair), c.prev) << c.chair;
        EXPECT_EQ(table.NextSeat(c.chair), c.next) << c.chair;
    }
    // Every seat its own side: no other chair on the side, the next one on another side by PrevSeat.
    table.AssignSides();
    // With five seats on five sides, the search on chair 2's own side finds no partner, and the
    // search for another side stops at the first step down, chair 1.
    EXPECT_EQ(table.NextChairOnSide(2), -1);
    EXPECT_EQ(table.NextChairOnOtherSide(2), 1);
    EXPECT_EQ(table.NextChairOnOtherSide(9), -1);
    EXPECT_EQ(table.GetSideCount(), 5);
    EXPECT_EQ(table.GetSeatsNotOnSide(0), 4);
}

TEST(CGameTableSeats, SeatLabels)
{
    CGameTable table(1, 1, 1, 5, 0, 0, 0);
    const std::string player = "\xd3\xce\xcf\xb7\xcd\xe6\xbc\xd2";         // 游戏玩家
    EXPECT_EQ(table.GetSeatLabel(3), player + "\xa1\xbe\xb6\xa1\xa1\xbf"); // 【丁】
    EXPECT_EQ(table.GetSeatLabel(0), player + "\xa1\xbe\xbc\xd7\xa1\xbf"); // 【甲】
    EXPECT_EQ(table.GetSeatLabel(7), player + "\xa1\xbe\xd0\xc1\xa1\xbf"); // 【辛】
    // There are signs for chairs 0 to 7, more than this table has seats. Outside that range the
    // label is the plain word without brackets.
    EXPECT_EQ(table.GetSeatLabel(8), player);
    EXPECT_EQ(table.GetSeatLabel(-1), player);
}

TEST(CGameTableSeats, StatusBits)
{
    platform::ManualClock clock;
    CGameTable table(1, 1, 1, 5, 0, 0, 0);
    table.SetStatus(0x2);
    table.AddStatus(0x1);
    // 0x1 takes the place of 0x2 instead of joining it, while 0x100 below is simply added: 0x2 +
    // 0x100 = 0x102.
    EXPECT_EQ(table.GetStatus(), 0x1u);
    table.SetStatus(0x2);
    table.AddStatus(0x100);
    EXPECT_EQ(table.GetStatus(), 0x102u);
    const DWORD before = table.GetStatusTick();
    clock.Advance(50);
    table.RemoveStatus(0x100);
    EXPECT_EQ(table.GetStatus(), 0x2u);
    // Removing a status bit stamps the time just as setting one does, hence exactly the 50
    // milliseconds the clock moved.
    EXPECT_EQ(table.GetStatusTick(), before + 50);
    EXPECT_TRUE(table.IsStatusBit2());
    EXPECT_TRUE(table.IsStateBit0Clear());
}

TEST_F(FiveSeats, PlayersTakeFreeSeatsOnly)
{
    SeatAll();
    EXPECT_TRUE(table.IsTableFull());
    CTablePlayer late;
    late.userId = 900;
    late.seat = 2;
    EXPECT_EQ(table.AddPlayer(&late), -1);
    // Returns the chair that was freed; the second call finds no such user and returns -1.
    EXPECT_EQ(table.RemovePlayer(102), 2);
    EXPECT_EQ(table.RemovePlayer(102), -1);
    EXPECT_EQ(table.GetSeatPlayer(2), nullptr);
    // Chair 2 is free again, so the newcomer gets it, and 5 is the number of players now seated.
    EXPECT_EQ(table.AddPlayer(&late), 5);
    // Changes the field of a player who is already seated. The copy made from it asks for chair 9
    // and is refused, while the seated one is still found by user id at the same address.
    late.seat = 9;
    CTablePlayer nowhere = late;
    nowhere.userId = 901;
    EXPECT_EQ(table.AddPlayer(&nowhere), -1);
    EXPECT_EQ(table.FindPlayer(900), &late);
}

TEST_F(FiveSeats, LookersOnComeAndGo)
{
    auto looker = std::make_unique<CTableLooker>();
    looker->userId = 55;
    looker->seat = 1;
    ASSERT_TRUE(table.AddLooker(std::move(looker)));
    EXPECT_TRUE(table.IsLookerPresent(55));
    EXPECT_FALSE(table.IsLookerAway(55));
    // Takes the looker out of its place at seat 1, so a second try fails. The table still holds
    // the object until RemoveLooker hands ownership back.
    EXPECT_TRUE(table.RemoveLookerAt(55, 1));
    EXPECT_FALSE(table.RemoveLookerAt(55, 1));
    auto back = table.RemoveLooker(55);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->userId, 55);
    EXPECT_FALSE(table.IsLookerPresent(55));
    auto bad = std::make_unique<CTableLooker>();
    bad->seat = 8;
    EXPECT_FALSE(table.AddLooker(std::move(bad)));
}

TEST_F(FiveSeats, StartCheckCodes)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the rows must not capture anything; each one
        // changes only the copies it is given.
        void (*arrange)(std::array<CTablePlayer, 5>&, TableStartSettings&);
        int code;
        int seat;
    };
    const Case cases[] = {
        {"all fine", [](auto&, auto&) {}, kStartOk, -1},
        {"silver below the minimum", [](auto& p, auto&) { p[3].silver = 99; }, kStartSilverLow, 3},
        {"silver without a silver game",
         [](auto& p, auto&) {
             // Seat 3 has no silver at all, yet the start passes: clearing seat 1's flag makes
             // this no silver game, and the minimum is then not checked for anyone.
             p[3].silver = 0;
             p[1].flagsA = 0;
         },
         kStartOk, -1},
        {"score below",
         [](auto& p, auto& s) {
             // Seat 0 is lifted above the minimum so that the first seat to fail is 1, which shows
             // that the reported chair is found and not a default.
             s.minScore = 600;
             p[0].score = 700;
         },
         kStartScoreLow, 1},
        {"score above",
         [](auto& p, auto& s) {
             s.maxScore = 499;
             p[0].score = 100;
         },
         kStartScoreHigh, 1},
        {"not playing is exempt",
         [](auto& p, auto&) {
             p[3].silver = 0;
             p[3].notPlaying = true;
         },
         kStartOk, -1},
        {"player bouts",
         [](auto& p, auto& s) {
             // A player who has already played as many bouts as the limit is refused: 5 of 5
             // fails, and 4 of 5 in the next row may still play one more.
             s.playerBoutLimit = 5;
             p[4].boutsPlayed = 5;
         },
         kStartPlayerBouts, 4},
        {"player bouts at the limit",
         [](auto& p, auto& s) {
             s.playerBoutLimit = 5;
             p[4].boutsPlayed = 4;
         },
         kStartOk, -1},
        {"table bouts at the limit", [](auto&, auto& s) { s.tableBoutLimit = 1; }, kStartOk, -1},
        {"table bouts above", [](auto&, auto& s) { s.tableBoutLimit = 0; }, kStartTableBouts, -1},
    };
    for (const Case& c : cases) {
        CGameTable fresh(7, 3, 1, 5, 0, 0, 0);
        std::array<CTablePlayer, 5> p = players;
        TableStartSettings s = Limits();
        c.arrange(p, s);
        for (CTablePlayer& player : p) {
            ASSERT_GT(fresh.AddPlayer(&player), 0) << c.name;
        }
        // A value no check would report, so the comparison proves that CheckStart writes the seat
        // on success as well, as -1.
        int seat = 77;
        EXPECT_EQ(fresh.CheckStart(seat, s), c.code) << c.name;
        EXPECT_EQ(seat, c.seat) << c.name;
        EXPECT_EQ(fresh.IsStateBit0Set(), c.code == kStartOk) << c.name;
    }
}

TEST_F(FiveSeats, StartCheckWantsEverySeatOrEnoughReadyOnes)
{
    ASSERT_GT(table.AddPlayer(&players[0]), 0);
    ASSERT_GT(table.AddPlayer(&players[1]), 0);
    int seat = 0;
    EXPECT_EQ(table.CheckStart(seat, Limits()), kStartSeatMissing);
    // The first empty chair is reported, and the failed start has not counted a bout.
    EXPECT_EQ(seat, 2);
    EXPECT_EQ(table.GetBout(), 0);

    // With flag B 0x1000 the ready seats count instead.
    players[0].flagsB = 0x1000;
    CGameTable ready(7, 3, 1, 5, 0, 0, 0);
    ASSERT_GT(ready.AddPlayer(&players[0]), 0);
    ASSERT_GT(ready.AddPlayer(&players[1]), 0);
    TableStartSettings s = Limits();
    // One player carrying the bit switches the table to this rule. One ready seat of the two
    // needed is still refused; the empty chairs no longer matter.
    s.minReadyPlayers = 2;
    ready.MarkSeatReady(0);
    EXPECT_EQ(ready.CheckStart(seat, s), kStartSeatMissing);
    ready.MarkSeatReady(1);
    EXPECT_EQ(ready.CheckStart(seat, s), kStartOk);
    // The start snapshots keep the players as they were at the start.
    ASSERT_NE(ready.GetStartSnapshot(1), nullptr);
    // In a snapshot, index 0 is the user id and index 5 the score.
    EXPECT_EQ(ready.GetStartSnapshot(1)[0], 101);
    EXPECT_EQ(ready.GetStartSnapshot(1)[5], 500);
}

TEST_F(FiveSeats, TableBoutLimitFailsAfterThePlayersBoutsWentUp)
{
    SeatAll();
    TableStartSettings s = Limits();
    s.tableBoutLimit = 1;
    int seat = 0;
    ASSERT_EQ(table.CheckStart(seat, s), kStartOk);
    EXPECT_EQ(players[2].boutsPlayed, 1);
    // The bout is counted first and compared afterwards: 2 is above the limit of 1. The refusal
    // does not take the counts back, so the table and its players all stand at 2.
    EXPECT_EQ(table.CheckStart(seat, s), kStartTableBouts);
    EXPECT_EQ(table.GetBout(), 2);
    for (const CTablePlayer& p : players) {
        EXPECT_EQ(p.boutsPlayed, 2);
    }
}

TEST_F(FiveSeats, AStartOpensTheGame)
{
    SeatAll();
    int seat = 0;
    ASSERT_EQ(table.CheckStart(seat, Limits()), kStartOk);
    EXPECT_EQ(table.GetStatus(), TS_PLAYING);
    EXPECT_EQ(table.GetBout(), 1);
    EXPECT_TRUE(table.IsFirstBout());
    // The banker may be any of the five chairs, so just the range is checked; the first turn goes
    // to the same chair.
    EXPECT_GE(table.GetBanker(), 0);
    EXPECT_LT(table.GetBanker(), 5);
    EXPECT_EQ(table.GetCurrentChair(), table.GetBanker());
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(table.GetSide(s), s);
    }
    const std::string id = table.GetGameId();
    ASSERT_EQ(id.size(), 30u);
    for (char c : id) {
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(table.GetStartResults().all4);
    EXPECT_FALSE(table.GetStartResults().all2);
    // Lowest score 500 is level 6: base score 12; silver 1000 gives 1 x 8 x (3 / 10 + 1).
    EXPECT_EQ(table.GetCurrentBaseScore(), 12);
    EXPECT_EQ(table.GetCurrentBaseSilver(), 8);
    // Clears the game id and the current chair but keeps the bout count, which belongs to the
    // table and not to a single game.
    table.ResetTable(false);
    EXPECT_EQ(table.GetGameId(), "");
    EXPECT_EQ(table.GetCurrentChair(), -1);
    EXPECT_EQ(table.GetBout(), 1);
}

TEST_F(FiveSeats, BaseScoreAndSilver)
{
    SeatAll();
    // The lowest score at the table decides: 250 gives 10 where 500 gave 12. A non-zero argument
    // is used as the base score itself.
    players[2].score = 250;
    EXPECT_EQ(table.GetBaseScore(0), 10);
    EXPECT_EQ(table.GetBaseScore(7), 7);
    // An empty seat counts as score 0.
    table.RemovePlayer(104);
    EXPECT_EQ(table.GetBaseScore(0), 1);
}

TEST_F(FiveSeats, TurnClockAndTimeouts)
{
    SeatAll();
    // The limit is one second more than asked: (19 + 1) x 1000 = 20000 milliseconds.
    table.SetTurn(1, 19);
    EXPECT_EQ(table.GetTurnLimit(), 20000u);
    clock.Advance(3500);
    // Passing the turn on books the 3.5 seconds to seat 1 and starts seat 0's clock with a limit
    // of 10000.
    table.SetTurn(0, 9);
    EXPECT_EQ(table.GetSeatTimeUsed(1), 3500u);
    EXPECT_EQ(table.GetCurrentChair(), 0);
    EXPECT_EQ(table.CheckTurnTimeout(2, 5), 2);
    clock.Advance(5001);
    EXPECT_EQ(table.CheckTurnTimeout(2, 5), 0);
    EXPECT_EQ(table.CheckTurnTimeout(0, 5), 0);
    EXPECT_FALSE(table.IsTurnTimedOut());
    // Together 10001 milliseconds, one past the limit; at 5001 the turn was still in time.
    clock.Advance(5000);
    EXPECT_TRUE(table.IsTurnTimedOut());
    EXPECT_TRUE(table.IsSeatIdle(0));

    table.AddStatus(TS_PLAYING);
    table.StampTurnTick();
    // A playing table is stale after twice the turn limit plus ten seconds: 2 x 10000 + 10000 =
    // 30000 is not enough, 30001 is. The stamp just before restarts the count.
    clock.Advance(2 * 10000 + 10000);
    EXPECT_FALSE(table.IsTableStale());
    clock.Advance(1);
    EXPECT_TRUE(table.IsTableStale());
    // A chair that is already current keeps its clock.
    const DWORD tick = table.GetTurnTick();
    clock.Advance(10);
    table.SetCurrentChair(0);
    EXPECT_EQ(table.GetTurnTick(), tick);
    table.SetTurn(-3, 5);
    EXPECT_EQ(table.GetCurrentChair(), -1);
}

TEST_F(FiveSeats, SoloTimer)
{
    EXPECT_FALSE(table.SetSoloTimer(true, 0));
    ASSERT_TRUE(table.SetSoloTimer(true, 10));
    // A timer that is already running is not started over.
    EXPECT_FALSE(table.SetSoloTimer(true, 10));
    EXPECT_EQ(table.GetSoloSecondsLeft(), 9); // at least one second counts as gone
    clock.Advance(4000);
    EXPECT_EQ(table.GetSoloSecondsLeft(), 6);
    clock.Advance(6000);
    // All ten seconds have passed, yet the reading is 2: the time left does not run down to zero.
    EXPECT_EQ(table.GetSoloSecondsLeft(), 2);
    table.SetSoloTimer(false, 0);
    EXPECT_FALSE(table.IsSoloTimerActive());
}

TEST_F(FiveSeats, TableInfoRecord)
{
    testsupport::TempFolder folder("mrvt-table-");
    // An empty folder stands in for the program folder, so that no settings file can be found and
    // the default is used. The override is global and is cleared at the end, or later tests would
    // look in the deleted folder.
    platform::SetProgramFolderForTesting(folder.Path());
    SeatAll();
    table.MarkSeatReady(2);
    // Filled with 0xEE, so that a zero at offsets 60 and 87 can only come from FillTableInfo.
    std::vector<std::uint8_t> record(table.GetTableInfoSize(), 0xEE);
    table.FillTableInfo(record);
    EXPECT_EQ(platform::LoadLe32Signed(record.data() + 0), 7);
    EXPECT_EQ(platform::LoadLe32Signed(record.data() + 4), 3);
    EXPECT_EQ(platform::LoadLe32Signed(record.data() + 8), 5);
    EXPECT_EQ(platform::LoadLe32Signed(record.data() + 28), 2);
    EXPECT_EQ(platform::LoadLe32Signed(record.data() + 56), 120); // no settings file: the default
    EXPECT_EQ(record[60], 0);
    EXPECT_EQ(record[87], 0);
    platform::SetProgramFolderForTesting({});
}

TEST_F(FiveSeats, ConnectedPlayers)
{
    SeatAll();
    players[1].connected = true;
    players[2].connected = true;
    // Seat 2 is connected but not playing, so it is left out of the count and also reported as not
    // connected.
    players[2].notPlaying = true;
    EXPECT_EQ(table.CountConnectedPlayers(), 1);
    EXPECT_TRUE(table.IsSeatConnected(1));
    EXPECT_FALSE(table.IsSeatConnected(2));
    EXPECT_FALSE(table.IsSeatConnected(-1));
    table.SetLockedValue(4);
    EXPECT_EQ(table.GetLockedValue(), 4);
    table.ResetTable(false);
    EXPECT_EQ(table.GetLockedValue(), 0);
}

} // namespace
