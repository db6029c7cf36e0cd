// The table server's safe box: a player's balance (200040), no protection password (200043), silver
// moved from the table into the box (200042) and back (200041), each move told to the table's humans
// (211600) and refused when there is not enough on its side, once the seat is ready or while a round
// runs. Both the box and the silver at the table are the user's for the server's life, the round's
// result starts from that silver, and at a silver table the round moves silver by the base silver
// the lowest silver gives. The figures file the stand-in lobby reads follows both.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/GameWiveRavudu.h"
#include "game/GameRecords.h"
#include "platform/Clock.h"
#include "tests/support/IntBodies.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/RawRoundDriver.h"
#include "tests/tools/RawTableClient.h"
#include "tests/tools/TableServerHarness.h"
#include "tools/tableserver/StandInFigures.h"

namespace {

using testsupport::Bytes;
using testsupport::IntAt;
using testsupport::Ints;
using testsupport::ZekReceived;

constexpr std::int32_t kUser = 1001;
constexpr int kChair = 2;
constexpr std::int32_t kDone = 10;
constexpr std::int32_t kSilverNotice = 211600;
constexpr std::int32_t kToTable = 200041;
constexpr std::int32_t kToBox = 200042;
// The player's silver when it enters without a record of the lobby's.
constexpr std::int32_t kStartSilver = 10000;

TableServerSettings Settings(int humans, bool silverTable = false)
{
    TableServerSettings s;
    s.table.roomId = RawTableClient::kRoom;
    s.table.tableNumber = RawTableClient::kTable;
    s.table.robotDelayMs = 1000;
    s.table.humansToStart = humans;
    s.table.seed = 7;
    s.table.silverTable = silverTable;
    return s;
}

// The reply's result code, and its body.
std::int32_t Ask(RawTableClient& client, std::int32_t id, const Bytes& body, Bytes* reply = nullptr)
{
    ZekReceived m;
    const std::int32_t serial = client.Send(id, body);
    if (serial == 0 || !client.WaitReply(serial, &m)) {
        return 0;
    }
    if (reply != nullptr) {
        *reply = m.body;
    }
    return m.header.id;
}

std::int32_t Balance(RawTableClient& client, std::int32_t userId = kUser)
{
    Bytes reply;
    return Ask(client, 200040, rawbodies::SafeBoxRequest(userId), &reply) == kDone ? IntAt(reply, 4) : -1;
}

TEST(TableServerSafeBox, SilverMovesBetweenTheTableAndTheBoxAndTheTableIsTold)
{
    platform::ManualClock clock;
    TableServerHarness server(Settings(2));
    RawTableClient client(server.Port());
    ASSERT_EQ(client.Enter(kUser, kChair), 210200) << server.Dump();
    EXPECT_EQ(Balance(client), TableGame::kSafeBoxStart) << server.Dump();
    EXPECT_EQ(Ask(client, 200043, rawbodies::SafeBoxRequest(kUser)), 60000) << "no protection password to ask for";

    struct Move {
        std::int32_t id;
        std::int32_t amount;
        std::int32_t kind; // of the notice
        std::int32_t table;
        std::int32_t box;
    };
    const Move moves[] = {
        {kToBox, 3000, 2, kStartSilver - 3000, TableGame::kSafeBoxStart + 3000},
        {kToTable, 500, 1, kStartSilver - 2500, TableGame::kSafeBoxStart + 2500},
        {kToBox, kStartSilver - 2500, 2, 0, TableGame::kSafeBoxStart + kStartSilver},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(std::to_string(m.id) + " " + std::to_string(m.amount));
        client.DropKept();
        ASSERT_EQ(Ask(client, m.id, rawbodies::SilverTransfer(kUser, kChair, m.amount, m.id == kToBox ? 1 : 2)), kDone)
            << server.Dump();
        ZekReceived notice;
        ASSERT_TRUE(client.WaitPush(kSilverNotice, &notice));
        EXPECT_EQ(notice.body, Ints({kUser, kChair, m.kind, m.amount, m.table, 0}));
        EXPECT_EQ(Balance(client), m.box);
    }
}

TEST(TableServerSafeBox, AMoveIsRefusedWithoutTheSilverOnceReadyAndWhileARoundRuns)
{
    platform::ManualClock clock;
    TableServerHarness server(Settings(1));
    RawTableClient client(server.Port());
    ASSERT_EQ(client.Enter(kUser, kChair), 210200) << server.Dump();
    struct Case {
        const char* what;
        std::int32_t id;
        std::int32_t amount;
        std::int32_t result;
    };
    const Case before[] = {
        {"more than the table holds", kToBox, kStartSilver + 1, 60005},
        {"more than the box holds", kToTable, TableGame::kSafeBoxStart + 1, 60005},
        {"nothing", kToBox, 0, TableGame::kResultRefused},
        {"less than nothing", kToTable, -5, TableGame::kResultRefused},
    };
    for (const Case& c : before) {
        EXPECT_EQ(Ask(client, c.id, rawbodies::SilverTransfer(kUser, kChair, c.amount, 1)), c.result) << c.what << "\n"
                                                                                                      << server.Dump();
    }
    client.Send(201160, rawbodies::SeatHead(kUser, kChair), false);
    EXPECT_EQ(Ask(client, kToBox, rawbodies::SilverTransfer(kUser, kChair, 100, 1)), 229600)
        << "a ready seat's silver stays";
    RawRoundDriver driver(client, clock, kUser, kChair);
    ASSERT_TRUE(driver.StepUntil([&] { return driver.started; })) << server.Dump();
    EXPECT_EQ(Ask(client, kToTable, rawbodies::SilverTransfer(kUser, kChair, 100, 2)), 229601)
        << "nothing moves while it plays";
    client.DropKept();
    EXPECT_EQ(client.Kept(kSilverNotice), 0u);
    EXPECT_EQ(Balance(client), TableGame::kSafeBoxStart) << "the box is as it was";
}

// A player who has not pressed start keeps its seat unready however long it waits, before the first
// round and between rounds, and may move silver meanwhile; its own ready request starts the round.
TEST(TableServerSafeBox, TheTableWaitsForItsPlayerToStartAndTheSilverMovesMeanwhile)
{
    constexpr platform::Millis kLongWait = 10 * 60 * 1000;
    platform::ManualClock clock;
    TableServerHarness server(Settings(1));
    RawTableClient client(server.Port());
    ASSERT_EQ(client.Enter(kUser, kChair), 210200) << server.Dump();
    RawRoundDriver driver(client, clock, kUser, kChair);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("before round " + std::to_string(round));
        // The robots ready after their delay; then a long wait in steps, as time passes.
        for (platform::Millis waited = 0; waited < kLongWait; waited += 30000) {
            ASSERT_TRUE(driver.Step(30000)) << server.Dump();
        }
        EXPECT_EQ(server.Count("round " + std::to_string(round) + " starts"), 0u) << server.Dump();
        const auto pushes = [&](std::int32_t id, std::int32_t user) {
            return std::count_if(driver.taken.begin(), driver.taken.end(), [&](const ZekReceived& m) {
                return m.header.id == id && (user == 0 || IntAt(m.body, 0) == user);
            });
        };
        EXPECT_EQ(pushes(211040, 0), 0) << "no start record";
        EXPECT_EQ(pushes(201160, kUser), 0) << "nobody readied the player's seat";
        EXPECT_EQ(pushes(201160, 0), 4) << "the robots are ready";
        EXPECT_EQ(Ask(client, kToBox, rawbodies::SilverTransfer(kUser, kChair, 100, 1)), kDone)
            << "the seat is not ready: its silver moves\n"
            << server.Dump();
        driver.started = false;
        driver.ended = false;
        ASSERT_TRUE(driver.Start()) << server.Dump();
        EXPECT_EQ(server.Count("round " + std::to_string(round) + " starts"), 1u) << server.Dump();
        ASSERT_TRUE(driver.StepUntil([&] { return driver.ended; })) << server.Dump();
        driver.taken.clear();
    }
}

TEST(TableServerSafeBox, TheBoxAndTheSilverAreTheUsersForTheServersLife)
{
    platform::ManualClock clock;
    TableServerHarness server(Settings(2));
    {
        RawTableClient client(server.Port());
        ASSERT_EQ(client.Enter(kUser, kChair), 210200) << server.Dump();
        ASSERT_EQ(Ask(client, kToBox, rawbodies::SilverTransfer(kUser, kChair, 4000, 1)), kDone) << server.Dump();
        ASSERT_EQ(Ask(client, 201125, rawbodies::Leave(kUser, kChair)), kDone);
    }
    // Back at another chair: the box kept its balance, the table the silver the user left with, as
    // another player at the table sees it.
    RawTableClient other(server.Port());
    ASSERT_EQ(other.Enter(1002, 0), 210200) << server.Dump();
    ASSERT_TRUE(other.Sync());
    other.DropKept();
    RawTableClient back(server.Port());
    ASSERT_EQ(back.Enter(kUser, 4), 210200) << server.Dump();
    EXPECT_EQ(Balance(back), TableGame::kSafeBoxStart + 4000);
    ZekReceived joined;
    ASSERT_TRUE(other.WaitPush(211011, &joined)) << server.Dump();
    const GameWiveRavudu player = GameWiveRavudu::Read(joined.body.data());
    EXPECT_EQ(player.userId, kUser);
    EXPECT_EQ(player.silver, kStartSilver - 4000);

    // The round's result starts from that silver; a score table moves none.
    other.Send(201160, rawbodies::SeatHead(1002, 0), false);
    RawRoundDriver driver(back, clock, kUser, 4);
    ASSERT_TRUE(driver.Start()) << server.Dump();
    ASSERT_TRUE(driver.StepUntil([&] { return driver.ended; })) << server.Dump();
    EXPECT_EQ(driver.result.result.silverBefore[4], kStartSilver - 4000);
    EXPECT_EQ(driver.result.result.silverChange[4], 0);
    EXPECT_EQ(driver.result.result.silverBefore[1], TableGame::kRobotSilver);
}

TEST(TableServerSafeBox, ASilverTableMovesSilverByTheBaseTheLowestSilverGives)
{
    platform::ManualClock clock;
    TableServerHarness server(Settings(1, true));
    RawTableClient client(server.Port());
    ASSERT_EQ(client.Enter(kUser, kChair), 210200) << server.Dump();
    // 2000 at the table: the base silver is the largest power of two up to its hundreds.
    ASSERT_EQ(Ask(client, kToBox, rawbodies::SilverTransfer(kUser, kChair, kStartSilver - 2000, 1)), kDone)
        << server.Dump();
    RawRoundDriver driver(client, clock, kUser, kChair);
    ASSERT_TRUE(driver.Start()) << server.Dump();
    ASSERT_TRUE(driver.StepUntil([&] { return driver.ended; })) << server.Dump();
    const GameResultRecord& r = driver.result.result;
    EXPECT_EQ(r.baseSilver, 16);
    std::int64_t sum = 0;
    bool moved = false;
    for (int c = 0; c < kMrVtChairs; ++c) {
        EXPECT_EQ(r.silverChange[c], r.points[c] * 16) << "chair " << c;
        sum += r.silverChange[c];
        moved = moved || r.silverChange[c] != 0;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(r.silverBefore[kChair], 2000);
}

// What the stand-in lobby gives as a player's detail: after a transfer and after a round, every
// player of the table has the silver, score and level the table holds, and a round counts one game
// won, lost or drawn by the silver it moved.
TEST(TableServerSafeBox, TheFiguresFileHoldsWhatTheTableKnowsOfEachPlayer)
{
    platform::ManualClock clock;
    testsupport::TempFolder folder{"mrvt-figures-"};
    TableServerSettings settings = Settings(1, true);
    settings.table.figuresFile = (folder / "figures").string();
    TableServerHarness server(settings);
    RawTableClient client(server.Port());
    ASSERT_EQ(client.Enter(kUser, kChair), 210200) << server.Dump();
    ASSERT_EQ(Ask(client, kToBox, rawbodies::SilverTransfer(kUser, kChair, kStartSilver - 2000, 1)), kDone)
        << server.Dump();
    StandInFigureTable figures = ReadStandInFigures(settings.table.figuresFile);
    ASSERT_EQ(figures.count(kUser), 1u) << folder.Read("figures");
    EXPECT_EQ(figures[kUser].silver, 2000);
    EXPECT_EQ(figures[kUser].won + figures[kUser].lost + figures[kUser].drawn, 0);

    RawRoundDriver driver(client, clock, kUser, kChair);
    ASSERT_TRUE(driver.Start()) << server.Dump();
    ASSERT_TRUE(driver.StepUntil([&] { return driver.ended; })) << server.Dump();
    const GameResultRecord& r = driver.result.result;
    figures = ReadStandInFigures(settings.table.figuresFile);
    for (int c = 0; c < kMrVtChairs; ++c) {
        const std::int32_t user = c == kChair ? kUser : TableGame::kRobotUserBase + c;
        SCOPED_TRACE("chair " + std::to_string(c));
        ASSERT_EQ(figures.count(user), 1u) << folder.Read("figures");
        const StandInFigures& f = figures[user];
        EXPECT_EQ(f.silver, r.silverBefore[c] + r.silverChange[c]);
        EXPECT_EQ(f.score, r.scoreBefore[c] + r.scoreChange[c]);
        EXPECT_EQ(f.level, r.newLevel[c]);
        const int change = r.silverChange[c];
        EXPECT_EQ(f.won, change > 0 ? 1 : 0);
        EXPECT_EQ(f.lost, change < 0 ? 1 : 0);
        EXPECT_EQ(f.drawn, change == 0 ? 1 : 0);
    }
}

} // namespace
