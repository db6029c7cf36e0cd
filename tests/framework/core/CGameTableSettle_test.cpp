// The table's settlement on a five-seat table whose game hands in scripted changes: fees, loss cap
// and zero-sum guard inside a settlement, the players' new amounts, levels and titles, void games,
// the start snapshots, the result logs and their re-application, the one-seat settlement, the
// per-seat operations, robots and the anonymous table lists.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/CGameTable.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"

namespace {

using Seats = std::array<std::int32_t, 5>;

// A table whose game gives fixed score and silver changes, and records what it was told.
class ScriptedTable : public CGameTable {
public:
    // The leading 7 and 3 come back as the log's room id and table number, and 5 is the seat count
    // that the arrays of this fixture are sized for.
    explicit ScriptedTable(int tableFlags = 0) : CGameTable(7, 3, 1, 5, tableFlags, 0, 0) {}

    // Settle passes its record through here, so these are the raw changes before fees, the loss
    // cap and the zero-sum guard. Expected values in the tests differ from the script by exactly
    // what those steps did.
    void ConvertPoints(GameResultRecord& r) override
    {
        for (int i = 0; i < 5; ++i) {
            r.points[i] = scoreChanges[i];
            r.scoreChange[i] = scoreChanges[i];
            r.silverChange[i] = silverChanges[i];
        }
    }
    bool RobotsEnabled() const override { return robots; }
    // The seat is ignored: whichever chair leaves gets the same three numbers, in the order
    // points, score change, silver change.
    void GetOneSeatPoints(int seat, std::int32_t& points, std::int32_t& scoreChange,
                          std::int32_t& silverChange) override
    {
        (void)seat;
        points = leaving[0];
        scoreChange = leaving[1];
        silverChange = leaving[2];
    }
    // Keeps a copy of each record, so the size of the list tells how often a result took effect. A
    // void game must leave it empty, and a re-applied log adds one more.
    void OnResultApplied(const GameResultRecord& r) override { applied.push_back(r); }

    // Both rows start at zero, so a test that scripts silver alone settles with no score change.
    Seats scoreChanges{};
    Seats silverChanges{};
    std::int32_t leaving[3] = {};
    bool robots = false;
    std::vector<GameResultRecord> applied;
};

// Joins a row into one string, so that one expectation covers all seats and a failure prints the
// whole row. The caller must pass at least n values; the default fits the five-seat rows.
std::string Show(const std::int32_t* values, int n = 5)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += (i != 0 ? "," : "") + std::to_string(values[i]);
    }
    return text;
}

// Five players and a manual clock shared by the settlement tests. The usual order is: adjust the
// players, Start, script the changes, SettleNow, then read the players and the record.
class Settlement : public ::testing::Test {
protected:
    Settlement()
    {
        // User ids are 100 + seat, so user 103 is the player in seat 3. Flag A 0x4 on all five
        // makes this a silver game; a test that clears it on one player gets a score game.
        for (int seat = 0; seat < 5; ++seat) {
            CTablePlayer& p = players[static_cast<std::size_t>(seat)];
            p.userId = 100 + seat;
            p.seat = seat;
            p.score = 500;
            p.silver = 1000;
            p.level = 6;
            p.flagsA = 0x4;
        }
        // Titles are GBK bytes, two to a character, written as escapes so that the source encoding
        // cannot change them.
        std::strcpy(titles[0].title, "\xc1\xf9\xbc\xb6"); // 六级
        titles[0].key = 6;
        // 七级高手高手高手
        std::strcpy(titles[1].title, "\xc6\xdf\xbc\xb6\xb8\xdf\xca\xd6\xb8\xdf\xca\xd6\xb8\xdf\xca\xd6"); // long
        // The key is the level the title belongs to. This title has eight two-byte characters, 16
        // bytes in all, which leaves no room for a terminator in a 16-byte field; 14 bytes
        // survive.
        titles[1].key = 7;
    }

    // Settings that let the start check pass with room to spare. Tests change single fields on the
    // returned copy, mostly the fee mode and its amounts.
    TableStartSettings Limits() const
    {
        TableStartSettings s;
        s.baseSilverValue = 1;
        s.maxScore = 1'000'000;
        s.playerBoutLimit = 1000;
        s.tableBoutLimit = 1000;
        return s;
    }

    // Seats everyone (ready, when asked) and starts a game with the settings.
    void Start(ScriptedTable& t, const TableStartSettings& s, bool ready = false)
    {
        for (CTablePlayer& p : players) {
            ASSERT_GT(t.AddPlayer(&p), 0);
            if (ready) {
                t.MarkSeatReady(p.seat);
            }
        }
        int seat = -1;
        ASSERT_EQ(t.CheckStart(seat, s), kStartOk) << "seat " << seat;
    }

    // Settles into a zeroed buffer of exactly one record and reads the record back from the bytes,
    // so the tests check the written form too. It needs a started game and the scripted changes
    // already in place.
    GameResultRecord SettleNow(ScriptedTable& t, bool voidResult = false)
    {
        std::vector<std::uint8_t> bytes(GameResultRecord::kBytes, 0);
        EXPECT_EQ(t.Settle(bytes, 0, voidResult, titles), 1);
        return GameResultRecord::Read(bytes.data());
    }

    // Returns a copy by value. Passing its data() straight to Show works because the temporary
    // lives until the end of the full expression.
    Seats Silver() const
    {
        Seats s{};
        for (int i = 0; i < 5; ++i) {
            s[static_cast<std::size_t>(i)] = players[static_cast<std::size_t>(i)].silver;
        }
        return s;
    }

    // Time stands still unless a test advances this clock, so play times come out as exact
    // numbers.
    platform::ManualClock clock;
    // Held by value, so that a test with several cases can copy the array, settle, and put the
    // players back.
    std::array<CTablePlayer, 5> players;
    LevelTitleEntry titles[2];
};

TEST_F(Settlement, ASilverGameGoesIntoThePlayers)
{
    ScriptedTable t;
    TableStartSettings s = Limits();
    s.feeMode = kFeeOnWinnings;
    // Two per hundred on winnings: 400 x 2 / 100 = 8 for the winner, and nothing for the losers.
    s.feePer100 = 2;
    Start(t, s);
    // The base is 1 x 8 x (3 / 10 + 1) in whole numbers; 3 / 10 drops to 0, which leaves 8.
    ASSERT_EQ(t.GetCurrentBaseSilver(), 8);
    t.scoreChanges = {160, -40, -40, -40, -40};
    t.silverChanges = {400, -100, -100, -100, -100};
    const GameResultRecord r = SettleNow(t);

    // The record holds the change after the fee, 400 - 8 = 392, and the players' silver moves by
    // that same amount: 1000 + 392 = 1392.
    EXPECT_EQ(Show(r.silverChange), "392,-100,-100,-100,-100");
    EXPECT_EQ(Show(r.fee), "8,0,0,0,0");
    EXPECT_EQ(Show(Silver().data()), "1392,900,900,900,900");
    EXPECT_EQ(players[0].score, 660);
    EXPECT_EQ(players[1].score, 460);
    // 660 reaches level 7 (640); 460 stays at level 6 (400).
    EXPECT_EQ(Show(r.newLevel), "7,6,6,6,6");
    // The new level goes into the player as well as into the record.
    EXPECT_EQ(players[0].level, 7);
    // Titles are cut to their 16-byte field on a character boundary.
    EXPECT_EQ(r.LevelTitle(0), std::string(titles[1].title, 14));
    EXPECT_EQ(r.LevelTitle(1), titles[0].title);
    EXPECT_EQ(r.startBase, 8);
    EXPECT_EQ(r.notPlayingMask, 0);
    EXPECT_EQ(r.seatCount, 5);
    EXPECT_EQ(r.bout, 1);
    ASSERT_EQ(t.applied.size(), 1u);
    EXPECT_EQ(t.GetLastResult().size(), GameResultRecord::kBytes);
}

TEST_F(Settlement, AVoidGameChangesNobodyAndATitlelessTableLooksNothingUp)
{
    ScriptedTable t;
    // The bit sits on seat 3 while the check at the end reads the title of seat 0, so one such
    // player is meant to count for the whole table.
    players[3].flagsB = 0x1;
    Start(t, Limits());
    t.scoreChanges = {160, -40, -40, -40, -40};
    t.silverChanges = {400, -100, -100, -100, -100};
    const GameResultRecord r = SettleNow(t, true);
    // The script still handed in 400 and 160; a void result clears both rows before they reach the
    // record or the players.
    EXPECT_EQ(Show(r.silverChange), "0,0,0,0,0");
    EXPECT_EQ(Show(r.scoreChange), "0,0,0,0,0");
    EXPECT_EQ(Show(r.newLevel), "6,6,6,6,6");
    EXPECT_EQ(Show(Silver().data()), "1000,1000,1000,1000,1000");
    EXPECT_EQ(players[0].score, 500);
    EXPECT_TRUE(t.applied.empty());
    EXPECT_EQ(r.LevelTitle(0), "");
}

// The table is built with flag 0x4000000 so that a loss is cut to the silver that remains after
// the fee. What is cut from a loser has to be taken from the winner as well, or silver would
// appear from nowhere.
TEST_F(Settlement, FeesFromSilverCapLossesAgainstWhatIsLeft)
{
    // Each loser loses at most its own silver; everyone pays 50 first.
    ScriptedTable t(0x4000000);
    TableStartSettings s = Limits();
    s.feeMode = kFeeFixedFromSilver;
    s.fixedFee = 50;
    // Set before Start, since the settlement counts from the silver in the start snapshot.
    players[1].silver = 120;
    Start(t, s);
    // Seat 1: 120 - 50 = 70 left, so its loss of 100 becomes 70, and with the fee -120. Seat 0:
    // 300 - 30 = 270, less 50 is 220. Seats 2 and 3: -100 - 50 = -150. The row adds up to -250,
    // which is the five fees.
    t.silverChanges = {300, -100, -100, -100, 0};
    const GameResultRecord r = SettleNow(t);
    EXPECT_EQ(Show(r.fee), "50,50,50,50,50");
    // Seat 1 had 70 left after the fee: the 30 cut comes back from the winner.
    EXPECT_EQ(Show(r.silverChange), "220,-120,-150,-150,-50");
    EXPECT_EQ(Show(Silver().data()), "1220,0,850,850,950");
}

TEST_F(Settlement, TheZeroSumGuardVoidsSilverThatWouldAppear)
{
    struct Case {
        const char* name;
        int mode;
        Seats silverChanges;
        const char* change;
        const char* fee;
    };
    // The rows add up to 100, 0 and 50. In the last one a fee of 3 on the winner still leaves 47
    // too much, so silver and fee are both cleared. A sum of exactly zero passes.
    const Case cases[] = {
        {"points that add up to more than nothing", 0, {300, -100, -100, 0, 0}, "0,0,0,0,0", "0,0,0,0,0"},
        {"a balanced game", 0, {300, -100, -100, -100, 0}, "300,-100,-100,-100,0", "0,0,0,0,0"},
        {"winnings above the losses, fee and all", kFeeOnWinnings, {300, -100, -100, -50, 0}, "0,0,0,0,0", "0,0,0,0,0"},
    };
    for (const Case& c : cases) {
        ScriptedTable t;
        TableStartSettings s = Limits();
        s.feeMode = c.mode;
        s.feePer100 = 1;
        // Copied before Start, because the start already raises the players' bout counts and the
        // settlement then moves score and silver. Without putting the copy back, each case would
        // begin from the previous one's amounts.
        std::array<CTablePlayer, 5> saved = players;
        Start(t, s);
        // These add up to zero and are the same in all cases, which shows that the guard on silver
        // does not reach the score.
        t.scoreChanges = {3, -1, -1, -1, 0};
        t.silverChanges = c.silverChanges;
        const GameResultRecord r = SettleNow(t);
        EXPECT_EQ(Show(r.silverChange), c.change) << c.name;
        EXPECT_EQ(Show(r.fee), c.fee) << c.name;
        // The score changes stand either way.
        EXPECT_EQ(Show(r.scoreChange), "3,-1,-1,-1,0") << c.name;
        players = saved;
    }
}

// One seat without flag A 0x4 is enough to switch silver off for the whole table: neither the
// scripted silver nor the fixed fee of 50 touches anybody, while the winner's score still goes
// from 500 to 504.
TEST_F(Settlement, AScoreGameLeavesTheSilverAlone)
{
    ScriptedTable t;
    players[2].flagsA = 0; // not a silver game
    TableStartSettings s = Limits();
    s.feeMode = kFeeFixedFromSilver;
    s.fixedFee = 50;
    Start(t, s);
    t.scoreChanges = {4, -1, -1, -1, -1};
    t.silverChanges = {400, -100, -100, -100, -100};
    const GameResultRecord r = SettleNow(t);
    EXPECT_EQ(Show(r.fee), "0,0,0,0,0");
    EXPECT_EQ(Show(Silver().data()), "1000,1000,1000,1000,1000");
    EXPECT_EQ(players[0].score, 504);
}

// In modes 0, 1 and 7 the cap can only lower the base of 80, and a cap of 0 means none. Mode 6
// ignores it. In the rows for modes 8 and 9 the cap value becomes the base itself, even above 80,
// as long as the lowest silver covers it: 1000 is taken, 1001 is not and leaves 80.
TEST_F(Settlement, BaseSilverCaps)
{
    struct Case {
        int mode;
        std::int32_t cap;
        std::int32_t base;
    };
    // Value 10 x unit 8 x (3 / 10 + 1) is 80 before the cap; the lowest silver is 1000.
    const Case cases[] = {{0, 0, 80},  {0, 50, 50},   {1, 50, 50},     {1, 500, 80},  {6, 50, 80},
                          {7, 50, 50}, {7, 5000, 80}, {8, 1000, 1000}, {9, 500, 500}, {9, 1001, 80}};
    // No settlement runs here, so the players are not put back between cases. Their bout counts
    // grow by one each time, far below the limit of 1000.
    for (const Case& c : cases) {
        ScriptedTable t;
        TableStartSettings s = Limits();
        s.baseSilverValue = 10;
        s.feeMode = c.mode;
        s.cap = c.cap;
        Start(t, s);
        EXPECT_EQ(t.GetCurrentBaseSilver(), c.base) << "mode " << c.mode << " cap " << c.cap;
    }
}

TEST_F(Settlement, SnapshotsGiveTheAmountsBefore)
{
    ScriptedTable t;
    for (CTablePlayer& p : players) {
        // With this bit the start goes by the seats marked ready, which is why Start is asked to
        // mark them.
        p.flagsB = 0x1000;
    }
    Start(t, Limits(), true);
    // The players' amounts move during the game (a transfer); the settlement works from the start.
    players[0].silver = 5000;
    players[1].score = 9;
    t.silverChanges = {100, -100, 0, 0, 0};
    GameResultRecord r = SettleNow(t);
    EXPECT_EQ(Show(r.silverBefore), "1000,1000,1000,1000,1000");
    // 1000 + 100 from the snapshot, not 5000 + 100. Seat 1's score likewise returns to its
    // starting 500, since its score change is 0.
    EXPECT_EQ(players[0].silver, 1100);
    EXPECT_EQ(players[1].score, 500);

    players[2].silver = 300;
    players[3].notPlaying = true;
    players[3].silver = 400;
    // Without force, a refresh copies the current amounts of a playing seat and skips one that is
    // not playing. Index 6 of a snapshot is the silver.
    t.RefreshSnapshot(false, 2);
    t.RefreshSnapshot(false, 3);
    EXPECT_EQ(t.GetStartSnapshot(2)[6], 300);
    EXPECT_EQ(t.GetStartSnapshot(3)[6], 1000) << "a player who does not play only when forced";
    t.RefreshSnapshot(true, 3);
    EXPECT_EQ(t.GetStartSnapshot(3)[6], 400);
}

TEST_F(Settlement, ResultLogs)
{
    ScriptedTable t;
    TableStartSettings s = Limits();
    s.feeMode = kFeeOnWinnings;
    s.feePer100 = 2;
    // The winner's 400, or 392 after the fee, reaches this threshold, and that decides the flags
    // in the log header.
    s.resultThreshold = 300;
    Start(t, s);
    t.scoreChanges = {4, -1, -1, -1, -1};
    t.silverChanges = {400, -100, -100, -100, -100};
    // Two hours with no play-time limit set.
    clock.Advance(7'200'000);
    SettleNow(t);
    // Set after the settlement so that the later sum is plain: 30 + 120 logged minutes = 150. The
    // minutes are added by AddLoggedPlayMinutes and not by building the log.
    players[4].playMinutes = 30;

    const TableResultLog log = t.BuildResultLog(77);
    EXPECT_EQ(log.header.count, 5);
    EXPECT_EQ(log.header.roomId, 7);
    EXPECT_EQ(log.header.value, 77);
    EXPECT_EQ(log.header.flags, 0x2) << "every player has flag A 0x4; a winner reached 300";
    ASSERT_EQ(log.entries.size(), 5u);
    const TableLogEntry& winner = log.entries[0];
    EXPECT_EQ(winner.userId, 100);
    EXPECT_EQ(winner.tableNumber, 3);
    // The clock counts milliseconds: 7,200,000 is 7200 seconds, or 120 minutes.
    EXPECT_EQ(winner.playSeconds, 7200);
    EXPECT_EQ(winner.playMinutes, 120);
    // Packs the three marks into one number, so that 1 means a win and nothing else, 2 a loss and
    // nothing else, and 4 a draw.
    EXPECT_EQ(winner.win + 2 * winner.loss + 4 * winner.draw, 1);
    EXPECT_EQ(log.entries[1].win + 2 * log.entries[1].loss + 4 * log.entries[1].draw, 2);
    EXPECT_EQ(winner.silverChange, 392);
    EXPECT_EQ(winner.fee, 8);
    EXPECT_EQ(winner.one, 1);
    EXPECT_EQ(winner.baseSilver, 8);

    t.AddLoggedPlayMinutes(log);
    EXPECT_EQ(players[4].playMinutes, 150);

    // The block reads back byte for byte, and a stored log is applied again.
    std::vector<std::uint8_t> block = log.ToBlock();
    // The header takes 36 bytes and each entry 116. The offsets used below follow from this: entry
    // i starts at 36 + 116 x i.
    ASSERT_EQ(block.size(), 36u + 5 * 116);
    TableResultLog back;
    ASSERT_TRUE(TableResultLog::FromBlock(block, back));
    EXPECT_EQ(back.ToBlock(), block);
    // Offset 68 of an entry is its silver change. Seat 1's is rewritten from -100 to -50, so the
    // next checks can tell the stored log from the table's own last result.
    platform::StoreLe32(block.data() + 36 + 116 * 1 + 68, -50);
    ASSERT_TRUE(t.ReapplyLoggedResult(block, titles));
    // Re-applying sets the amount before the game plus the logged change: 1000 - 50 = 950. It does
    // not add to the present silver, so the winner stays at 1392 instead of gaining 392 twice.
    EXPECT_EQ(players[1].silver, 950);
    EXPECT_EQ(players[0].silver, 1392);
    EXPECT_EQ(t.applied.size(), 2u);

    struct Bad {
        const char* name;
        std::size_t length;
        std::int32_t count;
    };
    // The length is what the call is told, the count is what the header claims. The count must
    // match the table's five seats, so 4 is refused although the block is long enough for it.
    const Bad bad[] = {{"a negative count", block.size(), -1},
                       {"a count above eight", block.size(), 9},
                       {"not the seat count", block.size(), 4},
                       {"shorter than its entries", block.size() - 1, 5},
                       {"shorter than its header", 35, 5}};
    for (const Bad& b : bad) {
        std::vector<std::uint8_t> spoilt = block;
        platform::StoreLe32(spoilt.data(), b.count);
        // A loss of 900 is planted in seat 1 so that a refused block cannot pass unnoticed: if it
        // were applied even in part, the silver would be 100 and not 950.
        platform::StoreLe32(spoilt.data() + 36 + 116 * 1 + 68, -900);
        EXPECT_FALSE(t.ReapplyLoggedResult(std::span(spoilt.data(), b.length), titles)) << b.name;
        EXPECT_EQ(players[1].silver, 950) << b.name;
    }
}

// The two logs place seats differently. The playing-seats log closes up, so index and seat drift
// apart after a seat that is not playing; the full log has one entry per chair, with the index
// equal to the seat.
TEST_F(Settlement, LogsOfThePlayingSeatsAndAnEmptySeat)
{
    ScriptedTable t;
    players[2].notPlaying = true;
    Start(t, Limits());
    t.silverChanges = {100, -100, 0, 0, 0};
    SettleNow(t);
    const TableResultLog playing = t.BuildPlayingSeatsLog(5);
    EXPECT_EQ(playing.header.count, 4);
    ASSERT_EQ(playing.entries.size(), 4u);
    // Seat 2 is left out, so index 2 holds seat 3. The mask has one bit per seat that is not
    // playing: 1 << 2 = 0x4.
    EXPECT_EQ(playing.entries[2].seat, 3);
    EXPECT_EQ(playing.header.flags, 0x1);
    EXPECT_EQ(t.GetNotPlayingMask(), 0x4);

    // A seat emptied after the game keeps its place in the log, as a zero entry.
    t.RemovePlayer(103);
    const TableResultLog log = t.BuildResultLog(5);
    ASSERT_EQ(log.entries.size(), 5u);
    // User 103 has left seat 3, and its entry is all zero, with the field that reads 1 for a
    // filled seat at 0 too. Seat 4 does not move up.
    EXPECT_EQ(log.entries[3].userId, 0);
    EXPECT_EQ(log.entries[3].one, 0);
    EXPECT_EQ(log.entries[4].userId, 104);
    EXPECT_EQ(log.entries[4].seat, 4);
}

TEST_F(Settlement, OneLeavingSeat)
{
    struct Case {
        const char* name;
        int mode;
        std::int32_t silverChange;
        std::int32_t change;
        std::int32_t fee;
        std::int32_t silverAfter;
    };
    // A lone gain has no loser to pay for it, so the guard clears 300 to 0. With the fee taken
    // from silver first, 950 is left of 1000; the loss of 2000 is cut to 950 and -950 - 50 gives
    // -1000. In the last row the rate of 100 on 1000 silver gives 10, as a rate in ten-thousandths
    // does.
    const Case cases[] = {
        {"a loss above the silver", 0, -2000, -1000, 0, 0},
        {"a small loss", kFeeOnWinnings, -300, -300, 0, 700},
        {"a gain is guarded away", kFeeOnWinnings, 300, 0, 0, 1000},
        {"a fixed fee from the silver", kFeeFixedFromSilver, -2000, -1000, 50, 0},
        {"a fixed fee out of the change", kFeeFixed, -100, -110, 10, 890},
        {"a rate on the silver", kFeeRateOnEach, -100, -110, 10, 890},
    };
    for (const Case& c : cases) {
        ScriptedTable t;
        TableStartSettings s = Limits();
        // The fee amounts are filled in for all cases and the mode picks the one that counts, so a
        // mode that reads the wrong field shows up as a wrong fee.
        s.feeMode = c.mode;
        s.feePer100 = 2;
        s.fixedFee = c.mode == kFeeFixed ? 10 : 50;
        s.feeRate = 100;
        std::array<CTablePlayer, 5> saved = players;
        Start(t, s);
        // The same score loss in each case: 500 - 30 = 470, which stays within level 6 whatever
        // happens to the silver.
        t.leaving[1] = -30;
        t.leaving[2] = c.silverChange;
        const OneSeatResult r = t.SettleOneSeat(2, false, titles);
        EXPECT_EQ(r.silverChange, c.change) << c.name;
        EXPECT_EQ(r.fee, c.fee) << c.name;
        EXPECT_EQ(players[2].silver, c.silverAfter) << c.name;
        EXPECT_EQ(players[2].score, 470) << c.name;
        EXPECT_EQ(r.newLevel, 6) << c.name;
        EXPECT_EQ(r.userId, 102) << c.name;
        EXPECT_EQ(r.bout, 1) << c.name;
        players = saved;
    }
}

TEST_F(Settlement, TheLeaversLogAlwaysMarksALoss)
{
    ScriptedTable t;
    Start(t, Limits());
    // A leaving seat's changes are 0 here, and its log still shows a loss.
    const OneSeatResult r = t.SettleOneSeat(1, false, titles);
    EXPECT_EQ(r.scoreChange, 0);
    EXPECT_EQ(r.LevelTitle(), titles[0].title);
    // The leaver's log has one entry for the seat settled last on its own, so it must follow
    // SettleOneSeat. Its flags carry 0x100 on top of the 0x1 seen in the playing-seats log.
    const TableResultLog log = t.BuildLeaverLog(9);
    EXPECT_EQ(log.header.count, 1);
    EXPECT_EQ(log.header.flags, 0x101);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].loss, 1);
    EXPECT_EQ(log.entries[0].win, 0);
    EXPECT_EQ(log.entries[0].draw, 0);
    EXPECT_EQ(log.entries[0].userId, 101);
    // Sends the result through its fixed-size byte form and back, including the title, which
    // travels as bytes.
    std::array<std::uint8_t, OneSeatResult::kBytes> bytes{};
    r.Write(bytes.data());
    EXPECT_EQ(OneSeatResult::Read(bytes.data()).seat, 1);
    EXPECT_EQ(OneSeatResult::Read(bytes.data()).LevelTitle(), titles[0].title);

    // A void leave changes nothing and keeps the level.
    t.leaving[1] = -400;
    const OneSeatResult none = t.SettleOneSeat(3, true, titles);
    EXPECT_EQ(none.scoreChange, 0);
    EXPECT_EQ(players[3].score, 500);
    EXPECT_EQ(none.newLevel, 6);
    // Seat 7 does not exist on a five-seat table; the call returns an empty result with user id 0.
    EXPECT_EQ(t.SettleOneSeat(7, false, titles).userId, 0);
}

TEST_F(Settlement, PerSeatOperations)
{
    ScriptedTable t;
    TableStartSettings s = Limits();
    s.seatLossCap = 60;
    s.sharePercent = 10;
    players[4].silver = 30;
    Start(t, s);
    // Starts at -1, so the 0 expected after a gain proves that the call wrote it.
    std::int32_t share = -1;
    // Base silver 1 (the lowest silver is 30), so points are silver.
    ASSERT_EQ(t.GetCurrentBaseSilver(), 1);
    EXPECT_EQ(t.GetSeatSilverResult(0, 50, share), 50);
    EXPECT_EQ(share, 0);
    // The loss of 100 is cut first by the seat cap of 60, and the share is 10 percent of what
    // remains: 6. Seat 4 has just 30 silver, so its own silver is the tighter limit: -30 and a
    // share of 3.
    EXPECT_EQ(t.GetSeatSilverResult(0, -100, share), -60);
    EXPECT_EQ(share, 6);
    EXPECT_EQ(t.GetSeatSilverResult(4, -100, share), -30);
    EXPECT_EQ(share, 3);
    EXPECT_EQ(t.GetSeatSilverResult(9, -100, share), 0);

    // Every seat its own side: 11 from seat 2 is 2 each, and the remainder 3 goes to seat 1, the next
    // chair by PrevSeat.
    EXPECT_EQ(t.GetSeatShare(1, 2, 11), 5);
    // The four shares add up to the whole: 5 for seat 1 and 2 each for seats 0, 3 and 4 make 11.
    // The seat that pays gets nothing, and neither does a bad chair.
    EXPECT_EQ(t.GetSeatShare(0, 2, 11), 2);
    EXPECT_EQ(t.GetSeatShare(2, 2, 11), 0);
    EXPECT_EQ(t.GetSeatShare(-1, 2, 11), 0);

    EXPECT_FALSE(t.IsOnlyPlayingSeat(0));
    for (int seat = 1; seat < 5; ++seat) {
        players[static_cast<std::size_t>(seat)].notPlaying = true;
    }
    EXPECT_TRUE(t.IsOnlyPlayingSeat(0));

    // A 20-byte head and 52 bytes per seat, filled with 0xEE beforehand so that bytes the call
    // leaves alone can be recognised afterwards.
    std::vector<std::uint8_t> summary(20 + 52 * 5, 0xEE);
    EXPECT_EQ(t.FillSeatSummary(summary, titles), 0) << "no seat has state bit 0x1";
    for (int seat = 0; seat < 5; ++seat) {
        t.SetSeatState(seat, 0x1);
    }
    // One byte short of the full size is refused with 0 instead of being filled as far as it goes.
    EXPECT_EQ(t.FillSeatSummary(std::span(summary.data(), summary.size() - 1), titles), 0);
    ASSERT_EQ(t.FillSeatSummary(summary, titles), 1);
    EXPECT_EQ(platform::LoadLe32Signed(summary.data()), 5);
    // Seat 4's entry. The offsets read here are user id at 0, seat at 4, silver at 12 and the
    // title at 20; the title field ends at 20 + 16 = 36, where the untouched bytes begin.
    const std::uint8_t* e4 = summary.data() + 20 + 52 * 4;
    EXPECT_EQ(platform::LoadLe32Signed(e4), 104);
    EXPECT_EQ(platform::LoadLe32Signed(e4 + 4), 4);
    EXPECT_EQ(platform::LoadLe32Signed(e4 + 12), 30);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e4 + 20)), titles[0].title);
    EXPECT_EQ(e4[36], 0xEE) << "the last 16 bytes are not written";
}

TEST_F(Settlement, RobotsSaveWhatTheirLossIsSoftened)
{
    // Bit 0x1 makes the player count as a robot. It is added with |= because losing 0x4 would turn
    // the silver game off.
    players[1].flagsA |= 0x1;
    players[2].flagsA |= 0x1;
    int softened = 0;
    // Whether a loss is softened differs from round to round, so the checks inside hold for any
    // outcome, and the count after the loop demands at least one softened loss in 40 rounds. The
    // clock moves on between rounds.
    for (int round = 0; round < 40; ++round) {
        ScriptedTable t;
        t.robots = true;
        std::array<CTablePlayer, 5> saved = players;
        Start(t, Limits());
        // The points lose 100 to nowhere, so a softened loss still keeps the sum at or below zero.
        t.silverChanges = {100, -100, -100, -100, 0};
        const GameResultRecord r = SettleNow(t);
        std::vector<std::int32_t> ids, amounts;
        const bool any = t.ListRobotSavings(ids, amounts);
        for (int seat = 1; seat <= 2; ++seat) {
            const std::int32_t saving = t.GetRobotSaving(seat);
            // The saving is exactly the part of the scripted 100 that the robot did not lose; a
            // saving of 50 gives a change of -50.
            EXPECT_EQ(r.silverChange[seat], -100 + saving);
            EXPECT_TRUE(saving == 0 || saving == 10 || saving == 50 || saving == 100) << saving;
            softened += saving != 0 ? 1 : 0;
        }
        EXPECT_EQ(any, t.GetRobotSaving(1) + t.GetRobotSaving(2) > 0);
        EXPECT_EQ(ids.size(), amounts.size());
        EXPECT_EQ(r.silverChange[0], 100) << "a player who is no robot keeps its result";
        players = saved;
        clock.Advance(7);
    }
    EXPECT_GT(softened, 0);
}

// A table list as notification 211028 brings it: five present players named p0-p4.
std::vector<std::uint8_t> TableList(int count = 5)
{
    // A 64-byte head comes first, then the records. The count is at offset 8 and the user ids
    // follow from 12, taking 20 bytes for five.
    std::vector<std::uint8_t> list(64 + GameWiveRavudu::kBytes * 5, 0);
    // The count is written as given while the list holds five records regardless, so a test can
    // make the head claim something the body does not hold.
    platform::StoreLe32(list.data() + 8, count);
    for (int i = 0; i < 5; ++i) {
        platform::StoreLe32(list.data() + 12 + 4 * i, 100 + i);
        GameWiveRavudu w;
        w.userId = 100 + i;
        w.seat = i;
        w.table = 3;
        // Amounts unlike any made-up one, so that a value left over from the real player stands
        // out.
        w.silver = 77777;
        w.won = 12;
        w.gender = 1;
        w.character = 55;
        std::snprintf(w.name, sizeof(w.name), "p%d", i);
        std::strcpy(w.secondName, "second");
        w.Write(list.data() + 64 + GameWiveRavudu::kBytes * static_cast<std::size_t>(i));
    }
    return list;
}

GameWiveRavudu Entry(const std::vector<std::uint8_t>& list, int i)
{
    return GameWiveRavudu::Read(list.data() + 64 + GameWiveRavudu::kBytes * static_cast<std::size_t>(i));
}

// The list is rewritten for one viewing seat: its own entry stays as it came, and the others get a
// seat label and made-up values. What was made up is kept per viewer and seat, so a later list can
// show the same player again.
TEST_F(Settlement, AnonymousTableLists)
{
    ScriptedTable t;
    for (CTablePlayer& p : players) {
        // The seeds differ from seat to seat in the first value and agree in the second.
        p.seed1 = p.seat * 3;
        p.seed2 = 7;
        ASSERT_GT(t.AddPlayer(&p), 0);
    }
    std::vector<std::uint8_t> list = TableList();
    ASSERT_TRUE(t.MakeAnonymousList(2, list));
    const GameWiveRavudu own = Entry(list, 2);
    EXPECT_STREQ(own.name, "p2");
    EXPECT_EQ(own.silver, 77777);
    for (int i : {0, 1, 3, 4}) {
        const GameWiveRavudu w = Entry(list, i);
        EXPECT_EQ(w.name, t.GetSeatLabel(i)) << i;
        EXPECT_STREQ(w.secondName, "") << i;
        EXPECT_EQ(w.userId, 100 + i) << "the entry still names its user";
        EXPECT_EQ(w.silver, 1000);
        EXPECT_EQ(w.score, 100);
        EXPECT_EQ(w.level, 4);
        EXPECT_EQ(w.won, 0);
        EXPECT_GE(w.netSpeed, 10);
        EXPECT_LE(w.netSpeed, 100);
        // Kept under viewer 2 and seat i, in the order gender, passThrough, character.
        const std::array<std::int32_t, 3>* kept = t.GetMadeUpValues(2, i);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ((*kept)[0], w.gender);
        EXPECT_EQ((*kept)[1], w.passThrough);
        EXPECT_EQ((*kept)[2], w.character);
    }
    // Later, the same seat keeps seeing the same made-up player.
    clock.Advance(12345);
    GameWiveRavudu again = Entry(TableList(), 0);
    // The record comes from a fresh list with gender 1 and character 55, so equality with the
    // first list means the kept values were put back over it.
    t.MakeUpKeptPlayer(2, 0, again);
    EXPECT_EQ(again.gender, Entry(list, 0).gender);
    EXPECT_EQ(again.passThrough, Entry(list, 0).passThrough);
    EXPECT_EQ(again.character, Entry(list, 0).character);

    t.KeepSeatNames(TableList());
    EXPECT_EQ(t.GetKeptName(3), "p3");
    EXPECT_EQ(t.GetKeptName(9), "");

    // Lists that do not hold what they count are left alone.
    struct Bad {
        const char* name;
        int seat;
        int count;
        std::size_t cut;
    };
    // The last row cuts the list to 63 bytes, one less than the head, and claims no records, so
    // the short head alone is the reason to refuse. A cut of one byte is enough to make the fifth
    // record incomplete.
    const Bad bad[] = {{"a count above the seats", 1, 6, 0},
                       {"a negative count", 1, -1, 0},
                       {"records missing", 1, 5, 1},
                       {"a bad seat", 5, 5, 0},
                       {"no room for the head", 1, 0, 64 + GameWiveRavudu::kBytes * 5 - 63}};
    for (const Bad& b : bad) {
        std::vector<std::uint8_t> spoilt = TableList(b.count);
        // A refused list has to stay as it was byte for byte; a check that came after the first
        // write would fail here.
        const std::vector<std::uint8_t> before = spoilt;
        EXPECT_FALSE(t.MakeAnonymousList(b.seat, std::span(spoilt.data(), spoilt.size() - b.cut))) << b.name;
        EXPECT_EQ(spoilt, before) << b.name;
    }
}

// Gender 1 never goes with character 0, nor gender 0 with character 1. Characters run from 0 to
// 186. Many draws are taken with the clock moving one millisecond each time, since a single one
// would rarely touch the two barred pairs.
TEST_F(Settlement, MadeUpPlayersKeepTheCharacterRule)
{
    ScriptedTable t;
    for (int round = 0; round < 2000; ++round) {
        GameWiveRavudu w;
        t.MakeUpPlayer(round % 5, w);
        ASSERT_TRUE(w.gender == 0 || w.gender == 1);
        ASSERT_GE(w.character, 0);
        ASSERT_LT(w.character, 187);
        ASSERT_FALSE(w.gender == 1 && w.character == 0) << round;
        ASSERT_FALSE(w.gender == 0 && w.character == 1) << round;
        ASSERT_LT(w.passThrough, 107);
        clock.Advance(1);
    }
}

} // namespace
