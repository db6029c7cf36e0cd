// The application's picture of its table: lookups, the wire conversions, the updates from replies and
// notifications (with their short and oversized bodies), the round result and the score history.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/CGameApp.h"
#include "framework/core/GameWiveRavudu.h"
#include "platform/ByteOrder.h"
#include "platform/Gbk.h"
#include "tests/framework/core/FakeGameFrame.h"

namespace {

using Body = std::vector<std::uint8_t>;

// Fixes the table at five seats, so seat 5 is the first one outside it; the history and
// notification tests rely on that.
class TestApp : public CGameApp {
public:
    TestApp() : CGameApp("mrvt", 21651, 2, 1) {}
    int GetSeatCount() override { return 5; }
};

// Writes a little-endian field and grows the body just far enough, with zeros in the gap. The
// highest offset written thus decides the length: a field at 16 gives a body of 20 bytes, and
// fields that were not set read as 0.
void Put(Body& body, std::size_t offset, std::int32_t value)
{
    if (body.size() < offset + 4) {
        body.resize(offset + 4);
    }
    platform::StoreLe32(body.data() + offset, value);
}

// Makes room for a terminator but does not write one. The zero comes from the growth or from what
// the body held before, so text put over older bytes can run on into them.
void PutText(Body& body, std::size_t offset, const std::string& text)
{
    if (body.size() < offset + text.size() + 1) {
        body.resize(offset + text.size() + 1);
    }
    std::memcpy(body.data() + offset, text.data(), text.size());
}

// Silver depends on the user id (user 5 has 1005), so a record that lands in the wrong seat shows
// in its values too. The 119 seconds are one short of two minutes, to show which way the
// conversion rounds.
GameWiveRavudu Wire(std::int32_t userId, int seat, const char* name)
{
    GameWiveRavudu w;
    w.userId = userId;
    w.seat = seat;
    w.table = 7;
    std::strncpy(w.name, name, sizeof w.name - 1);
    w.silver = 1000 + userId;
    w.level = 2;
    w.experienceSeconds = 119;
    return w;
}

// Uses the record's own writer, so the byte layout is stated in one place; the callers choose the
// offsets and place records 136 bytes apart.
void PutWire(Body& body, std::size_t offset, const GameWiveRavudu& wire)
{
    if (body.size() < offset + GameWiveRavudu::kBytes) {
        body.resize(offset + GameWiveRavudu::kBytes);
    }
    wire.Write(body.data() + offset);
}

GamePlayerRecord Player(std::int32_t userId, int seat, const char* name = "p")
{
    GamePlayerRecord r;
    r.userId = userId;
    r.seat = seat;
    std::strncpy(r.name, name, sizeof r.name - 1);
    return r;
}

class AppDataTest : public ::testing::Test {
protected:
    // The own user is 10, at table 3 and seat 1. Tests that expect another seat or table
    // afterwards prove that the update moved it, and the refused bodies must leave exactly these
    // values.
    AppDataTest()
    {
        app.SetGameFrame(&frame);
        app.SetIdentity(10, 3, 1, 0);
    }

    // Replaces the whole record, so calling it again also clears scores and round counts. The
    // tests that loop over cases depend on this for a fresh start.
    void Seat(int seat, std::int32_t userId, const char* name = "p")
    {
        app.SeatRecord(seat) = Player(userId, seat, name);
    }

    TestApp app;
    FakeGameFrame frame;
};

// Constructing the application is enough to make it the one GetApp returns. An unknown user gives
// seat -1 and empty names, not an error.
TEST_F(AppDataTest, TheNewAppIsTheCurrentOne)
{
    EXPECT_EQ(GetApp(), &app);
    EXPECT_EQ(app.GetPlayerSeat(99), -1);
    EXPECT_EQ(app.GetPlayerName(99), "");
    EXPECT_EQ(app.GetPlayerDisplayName(99), "");
}

// The relaunch flag starts the program again at the application's end, with the arguments the
// process got, once; without it the end starts nothing. The framework plays no sound resource.
TEST(AppRelaunchTest, TheEndStartsTheProgramAgainOnlyWhenTheFlagIsSet)
{
    class RelaunchApp : public TestApp {
    public:
        // Records the arguments instead of starting a process, so the number of starts and what
        // they were given can be compared.
        bool RunSelf(const std::vector<std::string>& arguments) override
        {
            runs.push_back(arguments);
            return true;
        }
        std::vector<std::vector<std::string>> runs;
    };
    const std::vector<std::string> arguments{"7|127.0.0.1|1|2|0|1001", "--x"};
    for (const bool flag : {false, true}) {
        RelaunchApp app;
        app.SetProcessArguments(arguments);
        if (flag) {
            app.Relaunch();
        }
        EXPECT_EQ(app.IsRelaunchSet(), flag);
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(app.runs,
                  flag ? std::vector<std::vector<std::string>>{arguments} : std::vector<std::vector<std::string>>{})
            << "flag " << flag;
        EXPECT_FALSE(app.IsRelaunchSet()) << "a second end starts nothing more";
        EXPECT_EQ(app.PlaySound(29010, 0), 0);
        EXPECT_EQ(app.IsSoundMuted(), 0);
    }
}

TEST_F(AppDataTest, LookupsSearchSeatsBeforeLookersOn)
{
    // User 20 is entered twice, in seat 2 and as a looker-on at seat 4. The seat record wins for
    // the name and the lookup, and being seated also means not counting as a looker-on.
    Seat(2, 20, "Bob");
    std::strcpy(app.SeatRecord(2).secondName, "B");
    app.LookOnRecords()[0] = Player(20, 4, "BobWatching");
    app.LookOnRecords()[1] = Player(30, 2, "Carol");
    // This is bit 12, the one IsPlayerBit12 reads. That query goes by the looker-on record, so
    // setting the same bit on a seat record further down does not change its answer for user 20.
    app.LookOnRecords()[1].flags = 0x1000;
    EXPECT_EQ(app.FindPlayer(20), &app.SeatRecord(2));
    EXPECT_EQ(app.GetPlayerSeat(30), 2);
    EXPECT_EQ(app.GetPlayerDisplayName(20), "Bob[B]");
    EXPECT_EQ(app.GetSeatDisplayName(2), "Bob[B]");
    EXPECT_EQ(app.IsUserLookingOn(20), 0) << "seated somewhere";
    EXPECT_EQ(app.IsUserLookingOn(30), 1);
    EXPECT_EQ(app.IsPlayerBit12(30), 1);
    app.SeatRecord(2).flags = 0x1000;
    EXPECT_EQ(app.IsPlayerBit12(20), 0) << "the looker-on record decides";
    // Empty records carry user id 0, so without a special case a search for 0 would match the
    // first free seat.
    EXPECT_EQ(app.FindPlayer(0), nullptr) << "an empty record is nobody";
    EXPECT_EQ(app.IsSeatOccupied(8), 0);
    EXPECT_EQ(app.GetSeatUserId(-1), 0);
}

TEST_F(AppDataTest, WireRecordsBecomePlayerRecords)
{
    // The level title is looked up by the record's level, here 2. The 18 characters are cut to 15
    // to leave room for the terminator in the field.
    app.OptionMap()[2] = "0123456789abcdefgh";
    GamePlayerRecord player;
    app.WireToPlayer(&player, Wire(5, 3, "Dora"));
    EXPECT_EQ(player.userId, 5);
    EXPECT_EQ(player.seat, 3);
    EXPECT_EQ(player.table, 7);
    EXPECT_EQ(player.Name(), "Dora");
    EXPECT_EQ(player.silver, 1005);
    EXPECT_EQ(player.experienceSeconds, 119);
    // Whole minutes, rounded down: 119 / 60 gives 1.
    EXPECT_EQ(player.experience, 1);
    EXPECT_EQ(player.LevelTitle(), "0123456789abcde") << "at most 15 characters";

    // The way back is checked on the written bytes, so what counts is the wire form and not how
    // the structures lie in memory.
    GameWiveRavudu back;
    app.PlayerToWire(&back, player);
    Body a(GameWiveRavudu::kBytes), b(GameWiveRavudu::kBytes);
    back.Write(a.data());
    Wire(5, 3, "Dora").Write(b.data());
    EXPECT_EQ(a, b);

    // With no option for the level the title must become empty; the player still holds the title
    // of the first conversion, which may not survive.
    app.OptionMap().clear();
    app.WireToPlayer(&player, Wire(5, 3, "Dora"));
    EXPECT_EQ(player.LevelTitle(), "");
}

// The count field and the number of records are given separately, so a body can claim a count it
// does not hold. The table number is at 4, the count at 8, the user ids start at 12 and the
// records at 64. The second record is the own user, the others are 40, 42 and so on.
Body MatchTableBody(std::int32_t count, std::size_t records)
{
    Body body;
    Put(body, 4, 12);
    Put(body, 8, count);
    for (std::size_t i = 0; i < records; ++i) {
        const std::int32_t user = i == 1 ? 10 : static_cast<std::int32_t>(40 + i);
        Put(body, 12 + 4 * i, user);
        PutWire(body, 64 + 136 * i, Wire(user, 0, "w"));
    }
    // Pads a body without records to the full 64 byte head, so that the one with count -1 is wrong
    // in its count and not in its length.
    body.resize(std::max<std::size_t>(body.size(), 64 + 136 * records));
    return body;
}

// The records all say seat 0, yet users 40 and 10 end up in seats 0 and 1: in this reply the
// position in the list is the seat. The own seat is 1 because user 10 is second.
TEST_F(AppDataTest, TableListFillsTheSeatsInOrder)
{
    Seat(4, 77);
    const Body body = MatchTableBody(3, 3);
    ASSERT_EQ(app.LoadMatchTable(body.data(), body.size()), 1);
    EXPECT_EQ(app.GetSeatNo(), 1);
    EXPECT_EQ(app.GetTableId(), 12);
    EXPECT_EQ(app.TableRecord().tableNumber, 12);
    EXPECT_EQ(app.GetPlayerCount(), 3);
    EXPECT_EQ(app.GetSeatUserId(0), 40);
    EXPECT_EQ(app.GetSeatUserId(1), 10);
    EXPECT_EQ(app.GetSeatUserId(4), 0) << "the seats were cleared";
}

// Here the record's own seat field decides, unlike in the table list. The head gives table 9 at 8,
// the own seat at 12 and the count at 16, and the records start at 68.
TEST_F(AppDataTest, TablePlayersGoToTheirOwnSeats)
{
    Body body;
    Put(body, 8, 9);
    Put(body, 12, 2);
    Put(body, 16, 2);
    PutWire(body, 68, Wire(10, 2, "me"));
    PutWire(body, 68 + 136, Wire(11, 4, "you"));
    ASSERT_EQ(app.LoadTablePlayers(body.data(), body.size()), 1);
    EXPECT_EQ(app.GetSeatNo(), 2);
    EXPECT_EQ(app.GetTableId(), 9);
    EXPECT_EQ(app.GetSeatUserId(2), 10);
    EXPECT_EQ(app.GetSeatUserId(4), 11);
    EXPECT_EQ(app.GetSeatUserId(0), 0);
}

// The count is at 8 and the records start at 60, four bytes earlier than in the table list. The
// record for the own seat carries a new name, so keeping "me" shows that it was skipped.
TEST_F(AppDataTest, SeatPlayersRefreshOnlyTheOtherSeats)
{
    Seat(1, 10, "me");
    Body body;
    Put(body, 8, 2);
    PutWire(body, 60, Wire(11, 0, "other"));
    PutWire(body, 60 + 136, Wire(10, 1, "changed"));
    ASSERT_EQ(app.UpdateSeatPlayers(body.data(), body.size()), 1);
    EXPECT_EQ(app.GetSeatUserId(0), 11);
    EXPECT_EQ(app.GetSeatName(0), "other");
    EXPECT_EQ(app.GetSeatName(1), "me") << "the own seat is kept";
}

// The head takes 244 bytes with the count at 12, and records of 288 bytes follow. The first player
// is the own user, the others are 51, 52 and so on. The body grows before each write, since Write
// fills a record in place.
Body MatchInfoBody(std::int32_t count)
{
    Body body(244, 0);
    Put(body, 0, 31);
    Put(body, 4, 5005);
    Put(body, 8, 6);
    Put(body, 12, count);
    for (int i = 0; i < count && i < 8; ++i) {
        GameMatchPlayer mp;
        mp.userId = i == 0 ? 10 : 50 + i;
        mp.matchSilver = 700 + i;
        // 19 characters, more than the seat record keeps, so the load has to cut them to 15.
        std::strcpy(mp.secondName, "0123456789abcdefXYZ");
        body.resize(244 + 288 * static_cast<std::size_t>(i + 1));
        mp.Write(body.data() + 244 + 288 * i);
    }
    return body;
}

TEST_F(AppDataTest, MatchInfoBecomesTheSeats)
{
    // The own user starts at seat 1 and is first in the body, so seat 0 afterwards comes from the
    // reply.
    app.SetMatchMode(true);
    const Body body = MatchInfoBody(3);
    ASSERT_EQ(app.LoadMatchInfo(body.data(), body.size()), 1);
    EXPECT_EQ(app.GetRoomId(), 31);
    EXPECT_EQ(app.GetMatchInfo1(), 5005);
    EXPECT_EQ(app.GetPlayerCount(), 3);
    EXPECT_EQ(app.GetSeatUserId(2), 52);
    EXPECT_EQ(app.SeatRecord(2).silver, 702);
    EXPECT_EQ(app.SeatRecord(2).SecondName(), "0123456789abcde");
    EXPECT_EQ(app.GetSeatNo(), 0) << "the own user takes the seat given";
    EXPECT_EQ(app.GetTableId(), 6);
    ASSERT_NE(app.FindMatchPlayer(51), nullptr);
}

// Every count-bearing update keeps the records as they were when its body is short or its count
// is out of range.
TEST_F(AppDataTest, ShortBodiesAndOversizedCountsChangeNothing)
{
    // One row of the table: a body and the reader it is meant for, wrapped in one call form so
    // that different readers share a single loop.
    struct Case {
        const char* what;
        Body body;
        std::function<int(CGameApp&, const Body&)> apply;
    };
    auto cut = [](Body b, std::size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    // All nine records are really there, so only the limit on the number of players can refuse
    // this body, not its length. tableOver below follows the same idea.
    Body over = MatchTableBody(9, 9);
    Body negative = MatchTableBody(-1, 0);
    Body tableOver;
    Put(tableOver, 16, 9);
    tableOver.resize(68 + 9 * 136);
    // The head is complete and the player count is 0, which leaves the own seat 8 as the only
    // thing wrong.
    Body tableBadSeat;
    Put(tableBadSeat, 12, 8);
    Put(tableBadSeat, 16, 0);
    tableBadSeat.resize(68);
    // Claims 2147483647 players while holding one. Multiplied by 288 in 32 bits that count would
    // overflow, so the length check must not work in that width.
    Body huge = MatchInfoBody(1);
    Put(huge, 12, 0x7FFFFFFF);
    auto table = [](CGameApp& a, const Body& b) { return a.LoadMatchTable(b.data(), b.size()); };
    auto seats = [](CGameApp& a, const Body& b) { return a.UpdateSeatPlayers(b.data(), b.size()); };
    auto players = [](CGameApp& a, const Body& b) { return a.LoadTablePlayers(b.data(), b.size()); };
    auto match = [](CGameApp& a, const Body& b) { return a.LoadMatchInfo(b.data(), b.size()); };
    auto room = [](CGameApp& a, const Body& b) { return a.LoadRoomUpdate(b.data(), b.size()); };
    Body roomBad(68, 0);
    Put(roomBad, 8, 9);
    // The 210210 row cuts five bytes because that reader starts at 60: 64 + 2 * 136 - 5 leaves 331
    // bytes where 60 + 2 * 136 = 332 are needed. The room update needs 68 bytes, so 67 is the
    // longest short one.
    const std::vector<Case> cases = {
        {"211028 one byte short", cut(MatchTableBody(3, 3), 1), table},
        {"211028 nine players", over, table},
        {"211028 negative count", negative, table},
        {"211028 empty", Body{}, table},
        {"210210 one byte short", cut(MatchTableBody(2, 2), 5), seats},
        {"210210 nine players", over, seats},
        {"211700 nine players", tableOver, players},
        {"211700 own seat 8", tableBadSeat, players},
        {"211700 short head", Body(12, 0), players},
        {"211150 one byte short", cut(MatchInfoBody(2), 1), match},
        {"211150 huge count", huge, match},
        {"211150 short head", Body(200, 0), match},
        {"room update short", Body(67, 0), room},
        {"room update nine seated", roomBad, room},
    };
    for (const Case& c : cases) {
        // Known values are set again for each case, so one case that did change something cannot
        // make the following ones fail or pass by accident.
        Seat(0, 70, "keep");
        app.TableRecord().seatedCount = 1;
        app.SetIdentity(10, 3, 1, 0);
        EXPECT_EQ(c.apply(app, c.body), 0) << c.what;
        EXPECT_EQ(app.GetSeatUserId(0), 70) << c.what;
        EXPECT_EQ(app.GetPlayerCount(), 1) << c.what;
        EXPECT_EQ(app.GetSeatNo(), 1) << c.what;
        EXPECT_EQ(app.GetTableId(), 3) << c.what;
    }
}

TEST_F(AppDataTest, TablePlayerAtABadSeatIsLeftOut)
{
    Body body;
    Put(body, 12, 0);
    Put(body, 16, 2);
    PutWire(body, 68, Wire(10, 0, "me"));
    PutWire(body, 68 + 136, Wire(11, 8, "nowhere"));
    // A bad seat in a player's record drops that player only and the load still succeeds. A bad
    // own seat in the head, as in the table of refused bodies, rejects the whole reply.
    ASSERT_EQ(app.LoadTablePlayers(body.data(), body.size()), 1);
    EXPECT_EQ(app.FindPlayer(11), nullptr);
    EXPECT_EQ(app.GetSeatUserId(0), 10);
}

// The common starting point: a seat the test leaves alone goes from score 100 to 105 and keeps
// silver 1000. Each test then changes only the values it is about.
GameResultRecord Result()
{
    GameResultRecord r;
    r.seatCount = 5;
    for (int i = 0; i < 5; ++i) {
        r.scoreBefore[i] = 100;
        r.silverBefore[i] = 1000;
        r.scoreChange[i] = 5;
        r.silverChange[i] = 0;
        r.newLevel[i] = 3;
        std::strcpy(r.levelTitle[i], "lvl");
    }
    return r;
}

TEST_F(AppDataTest, RoundResultUpdatesThePlayingSeats)
{
    Seat(0, 10);
    Seat(1, 11);
    Seat(2, 12);
    // Has to be set before the result is loaded, because it makes the silver change and not the
    // score change decide who won. Seat 1 has score +5 but silver -50, and so counts as a loss.
    app.SetFlags12(0x4); // silver room
    GameResultRecord r = Result();
    r.silverChange[1] = -50;
    r.notPlayingMask = 1 << 2;
    app.LoadRoundResult(r);
    const GamePlayerRecord& zero = app.SeatRecord(0);
    EXPECT_EQ(zero.score, 105);
    EXPECT_EQ(zero.silver, 1000);
    EXPECT_EQ(zero.drawn, 1) << "silver change 0 with score change +5 is a draw in a silver room";
    EXPECT_EQ(zero.played, 1);
    EXPECT_EQ(zero.level, 3);
    EXPECT_EQ(zero.LevelTitle(), "lvl");
    EXPECT_EQ(app.SeatRecord(1).lost, 1);
    EXPECT_EQ(app.SeatRecord(1).silver, 950);
    EXPECT_EQ(app.SeatRecord(2).played, 0) << "the seat's bit in the mask keeps its record";
    EXPECT_EQ(app.SeatRecord(2).score, 0);
    EXPECT_EQ(app.GetHistoryValue(1, 0), -50) << "a silver room's history holds silver changes";
    // The journal is compared as a whole, so the order of the three events and the refresh is part
    // of the check.
    EXPECT_EQ(frame.journal, (std::vector<std::string>{"event|AdvertBar|80000054", "event|UserListBar|80000055",
                                                       "event|UserListBar|80000056", "RefreshDetailBox"}));
}

// In match mode the sums go to the match players, 100 + 5 and 1000 + 30, while the seat's own
// round counts stay untouched.
TEST_F(AppDataTest, RoundResultInAMatchMovesOnlyTheMatchValues)
{
    Seat(0, 10);
    app.SetMatchMode(true);
    GameResultRecord r = Result();
    r.silverChange[0] = 30;
    r.seatCount = 99; // bounded by the records held
    app.LoadRoundResult(r);
    EXPECT_EQ(app.MatchPlayers()[0].matchScore, 105);
    EXPECT_EQ(app.MatchPlayers()[0].matchSilver, 1030);
    EXPECT_EQ(app.SeatRecord(0).played, 0);
}

TEST_F(AppDataTest, RoundResultValuesAreHeldToTheirFieldsRange)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t before, change, after;
    };
    // Sums beyond the range stop at the limit. The last case fits, 2147483647 - 2147483648 = -1,
    // and must come out exact, so the limit applies to the true sum and not merely to large
    // inputs.
    const Case cases[] = {{kMax, 1, kMax}, {kMax, kMax, kMax}, {kMin, -1, kMin}, {kMin, kMin, kMin}, {kMax, kMin, -1}};
    for (const bool match : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(match) + " " + std::to_string(c.before) + " " + std::to_string(c.change));
            Seat(0, 10);
            app.SetMatchMode(match);
            GameResultRecord r = Result();
            r.scoreBefore[0] = c.before;
            r.scoreChange[0] = c.change;
            r.silverBefore[0] = c.before;
            r.silverChange[0] = c.change;
            app.LoadRoundResult(r);
            if (match) {
                EXPECT_EQ(app.MatchPlayers()[0].matchScore, c.after);
                EXPECT_EQ(app.MatchPlayers()[0].matchSilver, c.after);
            } else {
                EXPECT_EQ(app.SeatRecord(0).score, c.after);
                EXPECT_EQ(app.SeatRecord(0).silver, c.after);
            }
        }
    }
}

// The counts of rounds come from the server's player record: one at the top of its range stays there.
TEST_F(AppDataTest, RoundCountsAtTheTopOfTheirRangeStayThere)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        std::int32_t change;
        // Pointer to the count a case is about, so won, lost and drawn run through the same
        // checks.
        std::int32_t GamePlayerRecord::*count;
    };
    // No silver room is set here, so the sign of the score change alone picks the count that goes
    // up.
    const Case cases[] = {{"won", 5, &GamePlayerRecord::won},
                          {"lost", -5, &GamePlayerRecord::lost},
                          {"drawn", 0, &GamePlayerRecord::drawn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seat(0, 10);
        GamePlayerRecord& seat = app.SeatRecord(0);
        seat.played = kMax;
        seat.*c.count = kMax;
        GameResultRecord r = Result();
        r.scoreChange[0] = c.change;
        app.LoadRoundResult(r);
        EXPECT_EQ(app.SeatRecord(0).played, kMax);
        EXPECT_EQ(app.SeatRecord(0).*c.count, kMax);
        // One below the limit the count must still rise, which rules out a check that stops too
        // early.
        app.SeatRecord(0).*c.count = kMax - 1;
        app.LoadRoundResult(r);
        EXPECT_EQ(app.SeatRecord(0).*c.count, kMax);
    }
}

// Slots are reused after 30 rounds: round 31 goes to slot (31 - 1) % 30 = 0. The round number
// returned keeps counting past 30.
TEST_F(AppDataTest, ScoreHistoryIsARingOfThirtyRounds)
{
    CGameApp::SeatValues values{};
    for (int round = 1; round <= 31; ++round) {
        values[0] = round;
        values[5] = 1000; // beyond the seat count: not kept
        EXPECT_EQ(app.AddScoreHistory(values), round);
    }
    EXPECT_EQ(app.GetHistoryValue(0, 0), 31) << "the 31st round overwrites the first slot";
    EXPECT_EQ(app.GetHistoryValue(0, 1), 2);
    // 496 includes round 1, whose slot has been overwritten; adding up the slots would give 495.
    // The total is therefore kept apart from the ring.
    EXPECT_EQ(app.GetHistoryTotal(0), 31 * 32 / 2);
    EXPECT_EQ(app.GetHistoryTotal(5), 0);
    app.ClearExtra();
    EXPECT_EQ(app.GetHistoryRounds(), 0);
    EXPECT_EQ(app.GetHistoryTotal(0), 0);
}

TEST_F(AppDataTest, RankListPutsTheOwnUserFirstThenTheFavoured)
{
    // The entries start at 24 and take 64 bytes each, with the user id at the start and the sort
    // key at 12.
    Body body(24 + 4 * 64, 0);
    Put(body, 4, 4);
    Put(body, 8, 1);
    Put(body, 20, 1);
    const std::int32_t users[] = {50, 51, 10, 52};
    const std::int32_t keys[] = {900000, 5, 2000000, 1};
    for (int i = 0; i < 4; ++i) {
        Put(body, 24 + 64 * i, users[i]);
        Put(body, 24 + 64 * i + 12, keys[i]);
    }
    std::string error;
    ASSERT_TRUE(app.RankList().Read(body.data(), body.size(), &error));
    frame.mainGame.answer = 7;
    // The answer comes from the main game's event, not from the subsystem's, which is sent first.
    // With an empty list the result is 0 even though the answer is still set to 7.
    EXPECT_EQ(app.SortRankList(), 7);
    std::vector<std::int32_t> order;
    for (const GameRankEntry& e : app.RankList().Entries()) {
        order.push_back(e.userId);
    }
    // By key alone the order would be 52, 51, 50, 10. The own user leads despite the largest key,
    // then comes 50, and the others follow with rising keys, 1 before 5.
    EXPECT_EQ(order, (std::vector<std::int32_t>{10, 50, 52, 51}));
    EXPECT_EQ(frame.journal, (std::vector<std::string>{"event|SubSystem|80000022", "event|MainGame|80000022"}));
    app.RankList().Clear();
    EXPECT_EQ(app.SortRankList(), 0);
}

TEST_F(AppDataTest, SilverAndScoreNotificationsRespectTheSeat)
{
    Seat(1, 11);
    Body body;
    // The seat is at 4, the flag at 8 and the new value at 16, which makes 20 bytes; the 19 byte
    // body at the end is one short.
    Put(body, 4, 1);
    Put(body, 8, 1);
    Put(body, 16, 4321);
    EXPECT_EQ(app.OnNotify211600(body.data(), body.size()), 1);
    EXPECT_EQ(app.SeatRecord(1).silver, 4321);
    Put(body, 8, -1);
    Put(body, 16, 55);
    app.OnNotify211601(body.data(), body.size());
    EXPECT_EQ(app.SeatRecord(1).score, 0) << "a negative flag changes nothing";
    // The flag is valid again and the value is 55, so only the seat number can stop the update. 5
    // is the first seat past the table, the last value an index far outside memory.
    for (std::int32_t seat : {-1, 5, 8, 0x7FFFFFFF}) {
        Put(body, 4, seat);
        Put(body, 8, 1);
        app.OnNotify211600(body.data(), body.size());
        app.OnNotify211601(body.data(), body.size());
    }
    EXPECT_EQ(app.SeatRecord(1).silver, 4321);
    const Body shortBody(19, 0);
    EXPECT_EQ(app.OnNotify211600(shortBody.data(), shortBody.size()), 0);
}

TEST_F(AppDataTest, RechargeNeedsTheSeatsOwnUser)
{
    Seat(2, 12);
    Body body;
    Put(body, 0, 12);
    Put(body, 4, 2);
    Put(body, 8, 1);
    Put(body, 24, 808);
    Put(body, 112, 2);
    EXPECT_EQ(app.OnNotify211930(body.data(), body.size()), 1);
    EXPECT_EQ(app.SeatRecord(2).score, 808);
    EXPECT_EQ(frame.Lines("OnRecharge").size(), 1u);
    // Seat 2 belongs to user 12, so a body that names user 13 for it is refused even though the
    // seat itself is valid.
    Put(body, 0, 13);
    EXPECT_EQ(app.OnNotify211930(body.data(), body.size()), 0);
    Put(body, 152, 9);
    EXPECT_EQ(app.OnNotify211931(body.data(), body.size()), 0);
}

TEST_F(AppDataTest, LevelNotificationChargesALoss)
{
    Seat(3, 13);
    // The new score is the sum of the fields at 24 and 32, 10 + 100, and the new silver that of 28
    // and 36, 20 + 200. The title takes the last 16 bytes and has no terminator, so the reader
    // must stop at 15 characters by itself.
    Body body(64, 0);
    Put(body, 4, 3);
    Put(body, 24, 10);
    Put(body, 28, 20);
    Put(body, 32, 100);
    Put(body, 36, 200);
    Put(body, 44, 4);
    std::memset(body.data() + 48, 'T', 16); // a title filling its field
    EXPECT_EQ(app.OnNotify211510(body.data(), body.size()), 1);
    const GamePlayerRecord& p = app.SeatRecord(3);
    EXPECT_EQ(p.score, 110);
    EXPECT_EQ(p.silver, 220);
    EXPECT_EQ(p.level, 4);
    EXPECT_EQ(p.LevelTitle(), std::string(15, 'T'));
    EXPECT_EQ(p.lost, 1);
    EXPECT_EQ(p.played, 1);
}

TEST_F(AppDataTest, SeatNamesAreBoundedByTheBody)
{
    Seat(0, 10);
    Seat(1, 11);
    // Names are 52 bytes apart. The body is first made long enough for both and then cut to 56
    // bytes, which leaves four characters of the second. The 40 characters of the first are held
    // to 31.
    Body body(52 + 10, 0);
    PutText(body, 0, std::string(40, 'a'));
    PutText(body, 52, "bbbbbbbbb");
    body.resize(52 + 4); // the second name is cut by the end of the body
    app.SetSeatNames(body.data(), body.size());
    EXPECT_EQ(app.GetSeatName(0), std::string(31, 'a'));
    EXPECT_EQ(app.GetSeatName(1), "bbbb");
    EXPECT_EQ(frame.Lines("BroadcastEvent62").size(), 1u);
}

TEST_F(AppDataTest, CharacterChangeRules)
{
    Seat(1, 10);
    Seat(2, 11);
    Body body;
    Put(body, 0, 11);
    Put(body, 4, 2);
    Put(body, 8, 42);
    EXPECT_EQ(app.OnNotify211430(body.data(), body.size()), 1);
    EXPECT_EQ(app.SeatRecord(2).character, 42);
    EXPECT_EQ(app.OnNotify211430(body.data(), body.size()), 0) << "the same character";
    // User 11 sits at 2, so naming seat 3 fails. The character is new here, so the refusal cannot
    // come from the check for an unchanged one.
    Put(body, 4, 3);
    Put(body, 8, 43);
    EXPECT_EQ(app.OnNotify211430(body.data(), body.size()), 0) << "another seat";
    app.SetFlags12(0);
    app.RoomRecord().flags13 = 0;
    Body room(68, 0);
    // Bit 0x8 in the last field of the room update turns on random seating. The same change by
    // user 11 is then refused with the right seat, while user 10, the own one, may still change.
    Put(room, 64, 0x8);
    Put(room, 8, 2);
    app.LoadRoomUpdate(room.data(), room.size());
    Put(body, 4, 2);
    EXPECT_EQ(app.OnNotify211430(body.data(), body.size()), 0) << "random seating: only the own change";
    Put(body, 0, 10);
    Put(body, 4, 1);
    EXPECT_EQ(app.OnNotify211430(body.data(), body.size()), 1);
}

TEST_F(AppDataTest, MembershipChangeReportsOnlyARealChange)
{
    Seat(1, 11);
    // Bit 0 marks a member. Setting it again or clearing it twice returns 0, and the empty journal
    // shows that nobody is told about a change that did not happen.
    app.SeatRecord(1).flags = 0x1;
    Body body;
    Put(body, 0, 11);
    Put(body, 4, 1);
    Put(body, 8, 1);
    EXPECT_EQ(app.OnNotify211440(body.data(), body.size()), 0) << "already a member";
    EXPECT_TRUE(frame.journal.empty());
    Put(body, 8, 0);
    EXPECT_EQ(app.OnNotify211440(body.data(), body.size()), 1);
    EXPECT_EQ(app.IsPlayerBit0(11), 0);
    EXPECT_EQ(app.OnNotify211440(body.data(), body.size()), 0);
}

TEST_F(AppDataTest, SilverOffersGoThroughTheInputBarWhenTransfersAreAllowed)
{
    Body body;
    // What the user carries is at 8 and the room's limit at 12: 1000 - 300 gives the 700 in the
    // text, and 1500 - 1000 the 500 further down. The expected texts are converted to GBK because
    // the application produces them in that encoding.
    Put(body, 8, 300);
    Put(body, 12, 1000);
    app.OnSilverTooLow(body.data(), body.size());
    EXPECT_EQ(frame.journal, (std::vector<std::string>{"ShowNotice|" + platform::Utf8ToGbk("对不起，您的银子不够啦！") +
                                                       "|10|48|" + platform::Utf8ToGbk("qvf没钱")}));
    frame.journal.clear();
    // With these room flags the same body leads to a question with an action behind it instead of
    // a plain notice.
    app.SetFlags12(0x4);
    Body room(68, 0);
    Put(room, 16, 0x4);
    Put(room, 64, 0x1000000);
    app.LoadRoomUpdate(room.data(), room.size());
    app.OnSilverTooLow(body.data(), body.size());
    ASSERT_EQ(frame.journal.size(), 1u);
    EXPECT_EQ(
        frame.journal[0],
        "ShowInfoBox|" +
            platform::Utf8ToGbk("本房间最少需携带银子1000两\r\n您只携带了300两\r\n仍少了700两,是否从保险箱划银？") +
            "|10|53|" + platform::Utf8ToGbk("qvf财神"));
    EXPECT_EQ(frame.lastOk.target, frame.bars["InputBar"]->GetId());
    EXPECT_EQ(frame.lastOk.code, 80000082);
    // The event carries the required 1000, not the missing 700.
    EXPECT_EQ(frame.lastOk.param1, 1000);
    frame.journal.clear();
    Put(body, 8, 1500);
    app.OnSilverTooHigh(body.data(), body.size());
    ASSERT_EQ(frame.journal.size(), 1u);
    EXPECT_NE(frame.journal[0].find(platform::Utf8ToGbk("仍超了500两")), std::string::npos);
}

TEST_F(AppDataTest, MatchEnterReplyFillsTheFirstMatchPlayer)
{
    // Starts without a seat (-1), so seat 0 afterwards comes from the reply.
    app.SetIdentity(10, 4, -1, 0);
    // The reply has two parts, 260 bytes and then 68 more, and the offsets below are written as
    // part start plus field. The 300 byte body at the end holds the first part whole and 40 bytes
    // of the second, and must not lead to a sign-up.
    Body body(260 + 68, 0);
    Put(body, 0, 10);
    Put(body, 192, 9000);
    Put(body, 260 + 8, 600);
    Put(body, 260 + 36, 77);
    app.OnMatchEnterReply(body.data(), body.size());
    EXPECT_EQ(app.GetSeatNo(), 0);
    EXPECT_EQ(app.MatchPlayers()[0].nextLevelPoints, 77);
    EXPECT_EQ(app.IsMatchKindAtLeast600(), 1);
    EXPECT_EQ(app.SeatRecord(0).silver, 9000);
    EXPECT_EQ(frame.journal, std::vector<std::string>{"OnMatchSignedUp"});
    frame.journal.clear();
    const Body shortBody(300, 0);
    app.OnMatchEnterReply(shortBody.data(), shortBody.size());
    EXPECT_TRUE(frame.journal.empty());
}

// Every body reader of the application, fed every truncation and single-bit flips of a good body:
// nothing reads outside the body (the sanitizer runs catch it) and nothing crashes.
TEST_F(AppDataTest, BodyReadersSurviveTruncationAndBitFlips)
{
    using Reader = std::function<void(CGameApp&, const std::uint8_t*, std::size_t)>;
    // The seat and table readers get a body laid out for another reply, so their fields are
    // shifted but long enough to be read. In the 160 byte body each field is 0x01010101, far too
    // large for a seat or a count. The application is not reset, so a reader also meets whatever
    // the earlier bodies left.
    const std::vector<std::pair<Body, Reader>> readers = {
        {MatchTableBody(3, 3), [](CGameApp& a, const std::uint8_t* b, std::size_t n) { a.LoadMatchTable(b, n); }},
        {MatchTableBody(3, 3), [](CGameApp& a, const std::uint8_t* b, std::size_t n) { a.UpdateSeatPlayers(b, n); }},
        {MatchTableBody(3, 3), [](CGameApp& a, const std::uint8_t* b, std::size_t n) { a.LoadTablePlayers(b, n); }},
        {MatchInfoBody(3), [](CGameApp& a, const std::uint8_t* b, std::size_t n) { a.LoadMatchInfo(b, n); }},
        {Body(160, 1),
         [](CGameApp& a, const std::uint8_t* b, std::size_t n) {
             a.LoadRoomUpdate(b, n);
             a.OnNotify211510(b, n);
             a.OnNotify211600(b, n);
             a.OnNotify211601(b, n);
             a.OnNotify211930(b, n);
             a.OnNotify211931(b, n);
             a.SetSeatNames(b, n);
             a.OnNotify211430(b, n);
             a.OnNotify211440(b, n);
             a.OnSilverTooLow(b, n);
             a.OnSilverTooHigh(b, n);
             a.OnMatchEnterReply(b, n);
         }},
    };
    for (const auto& [good, read] : readers) {
        for (std::size_t n = 0; n <= good.size(); ++n) {
            // The copy holds exactly n bytes, so its memory ends where the body ends and a read
            // one byte further is noticed by the sanitizer.
            Body copy(good.begin(), good.begin() + static_cast<long>(n));
            read(app, copy.data(), copy.size());
        }
        // Covers the first 24 bytes, where the counts at 8, 12 and 16 lie. Bit 95, for example, is
        // the top bit of the field at 8 and turns a count of 3 negative.
        for (std::size_t bit = 0; bit < std::min<std::size_t>(good.size() * 8, 24 * 8); ++bit) {
            Body copy = good;
            copy[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            read(app, copy.data(), copy.size());
        }
    }
    // Results are not compared; getting here without a crash is the whole check.
    SUCCEED();
}

} // namespace
