// The table server's match mode, from the seat of a raw client under the manual clock: the sign-up
// and the give-up, the start time, the match info before each round, the rounds played at the
// table, the tables-left notice after each, and the match end and result when the client goes out
// or the last round is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "framework/core/GameMatchEnterBlock.h"
#include "framework/core/GameMatchEnterRecord.h"
#include "framework/core/GameMatchInfo.h"
#include "framework/core/GameMatchPlayer.h"
#include "platform/Clock.h"
#include "tests/support/IntBodies.h"
#include "tests/tools/RawRoundDriver.h"
#include "tests/tools/RawTableClient.h"
#include "tests/tools/TableServerHarness.h"

namespace {

using testsupport::Bytes;
using testsupport::IntAt;
using testsupport::ZekReceived;

constexpr std::int32_t kUser = 1001;
constexpr int kTables = 4;
constexpr int kStartSeconds = 30;

TableServerSettings MatchSettingsFor(int rounds, std::uint32_t seed)
{
    TableServerSettings s;
    s.table.roomId = RawTableClient::kRoom;
    s.table.tableNumber = RawTableClient::kTable;
    s.table.robotDelayMs = 1000;
    s.table.seed = seed;
    s.match.tables = kTables;
    s.match.startSeconds = kStartSeconds;
    s.match.rounds = rounds;
    return s;
}

Bytes MatchEnter(std::int32_t userId)
{
    GameMatchEnterRecord record;
    record.userId = userId;
    record.roomId = RawTableClient::kRoom;
    Bytes body(GameMatchEnterRecord::kBytes);
    record.Write(body.data());
    return body;
}

class TableServerMatch : public ::testing::Test {
protected:
    void Open(int rounds, std::uint32_t seed = 7)
    {
        server = std::make_unique<TableServerHarness>(MatchSettingsFor(rounds, seed));
        client = std::make_unique<RawTableClient>(server->Port());
        ASSERT_TRUE(client->Greet());
    }
    // The match enter request's reply code, with its body.
    std::int32_t Enter(Bytes* body = nullptr)
    {
        ZekReceived reply;
        const std::int32_t serial = client->Send(201220, MatchEnter(kUser));
        if (serial == 0 || !client->WaitReply(serial, &reply)) {
            return 0;
        }
        if (body != nullptr) {
            *body = reply.body;
        }
        return reply.header.id;
    }
    bool Push(std::int32_t id, ZekReceived* out = nullptr)
    {
        ZekReceived got;
        const bool ok = client->WaitPush(id, &got);
        if (out != nullptr) {
            *out = got;
        }
        return ok;
    }

    platform::ManualClock clock;
    std::unique_ptr<TableServerHarness> server;
    std::unique_ptr<RawTableClient> client;
};

// The rank list after a round, as the match list shows it: every entrant in order of standing,
// each entry with its place, name and out flag; its head counts the players still in.
void ExpectRankList(const Bytes& list, int round)
{
    const int entrants = kTables * 5;
    ASSERT_EQ(list.size(), 24u + 64u * static_cast<std::size_t>(entrants));
    EXPECT_EQ(IntAt(list, 4), entrants);
    const std::int32_t left = IntAt(list, 12);
    EXPECT_EQ(left, entrants / 2) << "the better half goes on after round " << round;
    bool own = false;
    for (int i = 0; i < entrants; ++i) {
        const std::size_t at = 24 + 64 * static_cast<std::size_t>(i);
        own = own || IntAt(list, at) == kUser;
        EXPECT_EQ(IntAt(list, at + 12), i + 1) << "the place of entry " << i;
        EXPECT_EQ(IntAt(list, at + 20), i < left ? 0 : 1) << "the out flag of entry " << i;
        const auto name = list.begin() + static_cast<std::ptrdiff_t>(at + 32);
        const auto nameEnd = std::find(name, name + 32, std::uint8_t{0});
        EXPECT_GT(nameEnd - name, 0) << "entry " << i << " has no name";
        EXPECT_LT(nameEnd - name, 32) << "entry " << i << "'s name is not terminated in its field";
    }
    EXPECT_TRUE(own) << "the client's own entry";
}

TEST_F(TableServerMatch, SigningUpAndGivingUpAreAnsweredAndTheStateCarriesTheStartTime)
{
    Open(2);
    EXPECT_EQ(Enter(), 210521) << "not signed up yet";
    client->Send(201231, rawbodies::SeatHead(kUser, 0, 56), false);
    ASSERT_TRUE(Push(211203)) << server->Dump();
    Bytes body;
    ASSERT_EQ(Enter(&body), 210500);
    ASSERT_EQ(body.size(), 260u + GameMatchEnterBlock::kBytes);
    const GameMatchEnterBlock state = GameMatchEnterBlock::Read(body.data() + 260);
    EXPECT_EQ(IntAt(body, 0), kUser);
    EXPECT_EQ(state.kind, 0);
    EXPECT_EQ(state.signedUp, kTables * 5);
    EXPECT_EQ(state.secondsLeft, kStartSeconds);
    EXPECT_GT(state.nextLevelPoints, 0);
    // Giving up before the start: not signed up again, and the start time passes without a match.
    client->Send(201232, rawbodies::SeatHead(kUser, 0, 56), false);
    ASSERT_TRUE(Push(211204)) << server->Dump();
    EXPECT_EQ(Enter(), 210521);
    clock.Advance(kStartSeconds * 1000 + 1000);
    ASSERT_TRUE(client->Sync());
    EXPECT_EQ(client->Kept(211199), 0u);
    // Another user finds the match taken.
    RawTableClient other(server->Port());
    ASSERT_TRUE(other.Greet());
    ZekReceived reply;
    const std::int32_t serial = other.Send(201220, MatchEnter(1002));
    ASSERT_TRUE(other.WaitReply(serial, &reply));
    EXPECT_EQ(reply.header.id, 210533);
}

// Seed 7 puts the client out after the first round; seed 1 takes it through both.
class TableServerMatchSeeds : public TableServerMatch, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(TableServerMatchSeeds, AMatchIsPlayedToItsEndForTheClient)
{
    Open(2, GetParam());
    ASSERT_EQ(Enter(), 210521);
    client->Send(201231, rawbodies::SeatHead(kUser, 0, 56), false);
    ASSERT_TRUE(Push(211203)) << server->Dump();
    ASSERT_EQ(Enter(), 210500);
    clock.Advance(kStartSeconds * 1000);
    ASSERT_TRUE(Push(211199)) << server->Dump();

    int round = 0;
    std::vector<int> rounds;
    // Each table player's rounds won, lost and drawn so far, which the match info carries.
    std::array<std::array<std::int32_t, 3>, 5> games{};
    for (;;) {
        // The start animation or the last result is over: the client is ready.
        client->Send(201221, rawbodies::SeatHead(kUser, 0), false);
        ZekReceived info;
        ASSERT_TRUE(Push(211150, &info)) << server->Dump();
        ++round;
        ASSERT_GE(info.body.size(), GameMatchInfo::kBytes + 5 * 288u);
        const GameMatchInfo head = GameMatchInfo::Read(info.body.data());
        EXPECT_EQ(head.playerCount, 5);
        EXPECT_EQ(head.washoutRound, round);
        EXPECT_EQ(IntAt(info.body, GameMatchInfo::kBytes), kUser) << "the client's chair 0";
        for (int c = 0; c < 5; ++c) {
            const GameMatchPlayer p = GameMatchPlayer::Read(info.body.data() + GameMatchInfo::kBytes +
                                                            static_cast<std::size_t>(c) * GameMatchPlayer::kBytes);
            EXPECT_EQ(p.playerPlayed, round - 1)
                << "chair " << c << ": the match list counts round " << p.playerPlayed + 1 << " in round " << round;
            EXPECT_EQ((std::array<std::int32_t, 3>{p.playerWon, p.playerLost, p.playerDrawn}),
                      games[static_cast<std::size_t>(c)])
                << "chair " << c;
        }

        RawRoundDriver driver(*client, clock, kUser, 0);
        ASSERT_TRUE(driver.StepUntil([&] { return driver.ended; })) << server->Dump();
        for (int c = 0; c < 5; ++c) {
            const std::int32_t points = driver.result.result.points[c];
            ++games[static_cast<std::size_t>(c)][points > 0 ? 0 : points < 0 ? 1 : 2];
        }
        // The rest of the round's pushes: the tables-left notice, then, the other tables done,
        // the rank list and perhaps the end.
        ASSERT_TRUE(driver.StepUntil([&] {
            return std::any_of(driver.taken.begin(), driver.taken.end(),
                               [](const ZekReceived& m) { return m.header.id == 211170; });
        })) << server->Dump();
        std::vector<std::int32_t> ids;
        for (const ZekReceived& m : driver.taken) {
            ids.push_back(m.header.id);
        }
        const auto tablesLeft = std::find(ids.begin(), ids.end(), 211220);
        ASSERT_NE(tablesLeft, ids.end());
        EXPECT_GT(tablesLeft - std::find(ids.begin(), ids.end(), 211080), 0) << "after the round's result";
        const auto ranks = std::find(ids.begin(), ids.end(), 211170);
        ExpectRankList(driver.taken[static_cast<std::size_t>(ranks - ids.begin())].body, round);
        const auto end = std::find(ids.begin(), ids.end(), 211190);
        if (end == ids.end()) {
            ASSERT_LT(round, 2) << "the last round ends the match";
            rounds.push_back(round);
            continue;
        }
        const auto result = std::find(end, ids.end(), 211191);
        ASSERT_NE(result, ids.end()) << "the result after the end";
        // Out before the last round, the client is told so first, in a text for the chat; ranked at
        // the end, it is not.
        std::ptrdiff_t told = -1;
        for (std::ptrdiff_t i = 0; i < end - ids.begin(); ++i) {
            const ZekReceived& m = driver.taken[static_cast<std::size_t>(i)];
            if (m.header.id == 211220 && m.body.size() > 28 && m.body[28] != 0) {
                told = i;
            }
        }
        if (round < 2) {
            ASSERT_GE(told, 0) << "not told of going out before the end";
            const ZekReceived& m = driver.taken[static_cast<std::size_t>(told)];
            EXPECT_EQ(IntAt(m.body, 16), 0) << "a text for the chat, not a picture's name";
            // 很遗憾，您在第1轮被淘汰了。
            EXPECT_STREQ(reinterpret_cast<const char*>(m.body.data() + 28),
                         "\xBA\xDC\xD2\xC5\xBA\xB6\xA3\xAC\xC4\xFA\xD4\xDA\xB5\xDA"
                         "1\xC2\xD6\xB1\xBB\xCC\xD4\xCC\xAD\xC1\xCB\xA1\xA3");
            EXPECT_GT(told, ranks - ids.begin()) << "after the rank list that shows it out";
        } else {
            EXPECT_EQ(told, -1) << "told of going out after the last round";
        }
        const ZekReceived& record = driver.taken[static_cast<std::size_t>(result - ids.begin())];
        ASSERT_EQ(record.body.size(), 224u);
        EXPECT_EQ(IntAt(record.body, 12), kUser);
        const std::int32_t rank = IntAt(record.body, 20);
        // Round 1 keeps the better half of 20; the last round ranks those left.
        if (round == 1) {
            EXPECT_GT(rank, 10);
            EXPECT_LE(rank, 20);
        } else {
            EXPECT_GE(rank, 1);
            EXPECT_LE(rank, 10);
        }
        // Every place gains rank points, so the result dialog has a line to show.
        EXPECT_GT(IntAt(record.body, 24), 0) << "rank " << rank;
        rounds.push_back(round);
        break;
    }
    EXPECT_EQ(rounds.size(), GetParam() == 7u ? 1u : 2u);
    // The match is over for the client: a ready request starts nothing.
    client->Send(201221, rawbodies::SeatHead(kUser, 0), false);
    clock.Advance(5000);
    ASSERT_TRUE(client->Sync());
    EXPECT_EQ(client->Kept(211150), 0u);
    EXPECT_TRUE(server->WaitFor("match: ends for user 1001")) << server->Dump();
}

INSTANTIATE_TEST_SUITE_P(OutEarlyOrToTheEnd, TableServerMatchSeeds, ::testing::Values(7u, 1u));

TEST_F(TableServerMatch, BadMatchRequestsEndTheConnection)
{
    struct Case {
        const char* what;
        std::int32_t id;
        Bytes body;
    };
    Bytes shortEnter = MatchEnter(kUser);
    shortEnter.resize(175);
    const std::vector<Case> cases = {
        {"a short match enter record", 201220, shortEnter},
        {"a robot's user", 201220, MatchEnter(9001)},
        {"a sign-up before entering", 201231, rawbodies::SeatHead(kUser, 0, 56)},
    };
    for (const Case& c : cases) {
        Open(1);
        client->Send(c.id, c.body, false);
        EXPECT_TRUE(client->WaitClosed()) << c.what << "\n" << server->Dump();
    }
    // After entering: a sign-up for another user, a short ready.
    for (const Case& c : std::vector<Case>{{"another user's sign-up", 201231, rawbodies::SeatHead(1002, 0, 56)},
                                           {"a short ready", 201221, rawbodies::SeatHead(kUser, 0, 16)}}) {
        Open(1);
        ASSERT_EQ(Enter(), 210521);
        client->Send(c.id, c.body, false);
        EXPECT_TRUE(client->WaitClosed()) << c.what << "\n" << server->Dump();
    }
}

} // namespace
