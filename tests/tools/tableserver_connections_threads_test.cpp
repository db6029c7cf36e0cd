// The table server's door: connections that never greet or never enter cannot hold its places
// (a greeting deadline, then an enter deadline, a few waiting places per address, the oldest
// silent connection giving way when the server is full), and a server whose clients sit at the
// table waits instead of spinning once their enter deadlines have passed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tests/tools/RawTableClient.h"
#include "tests/tools/TableServerHarness.h"

namespace {

constexpr std::int32_t kUser = 1001;
constexpr int kChair = 2;
constexpr std::int32_t kEnteredWaiting = 210200;

TableServerSettings Settings(std::size_t perAddress = 8)
{
    TableServerSettings s;
    s.table.roomId = RawTableClient::kRoom;
    s.table.tableNumber = RawTableClient::kTable;
    s.table.robotDelayMs = 1000;
    s.table.humansToStart = 2; // the table waits for a second human: nothing plays meanwhile
    s.mostWaitingPerAddress = perAddress;
    return s;
}

std::string Link(std::size_t n)
{
    return "closed link=" + std::to_string(n) + " chair=-1:";
}

TEST(TableServerDoor, ConnectionsThatNeverGreetCannotHoldEveryPlace)
{
    // One address may hold every place here, so that the server fills up.
    TableServerHarness server(Settings(TableServer::kMostClients + 1));
    std::vector<std::unique_ptr<RawTableClient>> silent;
    for (std::size_t i = 0; i < TableServer::kMostClients; ++i) {
        silent.push_back(std::make_unique<RawTableClient>(server.Port()));
    }
    ASSERT_TRUE(server.WaitFor("accepted link=" + std::to_string(TableServer::kMostClients) + " ")) << server.Dump();
    // A player still gets in: the oldest silent connection makes room.
    RawTableClient player(server.Port());
    EXPECT_EQ(player.Enter(kUser, kChair), kEnteredWaiting) << server.Dump();
    EXPECT_TRUE(silent.front()->WaitClosed()) << server.Dump();
    EXPECT_EQ(server.Count("dropped link=1: the oldest connection that has not greeted"), 1u) << server.Dump();
    EXPECT_EQ(server.Count("dropped"), 1u) << server.Dump();
}

TEST(TableServerDoor, OneAddressHoldsOnlyAFewWaitingPlaces)
{
    TableServerHarness server(Settings(3));
    RawTableClient player(server.Port());
    ASSERT_EQ(player.Enter(kUser, kChair), kEnteredWaiting) << server.Dump();
    // The player at the table does not count; the fourth waiting connection pushes the first out.
    std::vector<std::unique_ptr<RawTableClient>> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(std::make_unique<RawTableClient>(server.Port()));
        ASSERT_TRUE(server.WaitFor("accepted link=" + std::to_string(i + 2) + " ")) << server.Dump();
    }
    EXPECT_TRUE(waiting.front()->WaitClosed()) << server.Dump();
    EXPECT_EQ(server.Count("dropped link=2: the oldest of 3 connections from 127.0.0.1"), 1u) << server.Dump();
    EXPECT_TRUE(player.Sync());
    EXPECT_TRUE(waiting.back()->Greet());
    EXPECT_TRUE(waiting.back()->Sync()) << server.Dump();
}

TEST(TableServerDoor, AGreetingIsDueSoonAndEnteringSomeTimeAfterIt)
{
    platform::ManualClock clock;
    TableServerHarness server(Settings());
    RawTableClient silent(server.Port());
    RawTableClient greeted(server.Port());
    ASSERT_TRUE(server.WaitFor("accepted link=2 ")) << server.Dump();
    clock.Advance(TableServer::kGreetWaitMs - 1000);
    ASSERT_TRUE(greeted.Greet());
    ASSERT_TRUE(greeted.Sync()) << server.Dump();
    clock.Advance(1001);
    EXPECT_TRUE(silent.WaitClosed()) << server.Dump();
    EXPECT_EQ(server.Count(Link(1) + " it did not greet in time"), 1u) << server.Dump();
    // The enter deadline counts from the greeting.
    clock.Advance(TableServer::kEnterWaitMs - 1001);
    EXPECT_TRUE(greeted.Sync()) << server.Dump();
    clock.Advance(2);
    EXPECT_TRUE(greeted.WaitClosed()) << server.Dump();
    EXPECT_EQ(server.Count(Link(2) + " it did not enter the table in time"), 1u) << server.Dump();
}

TEST(TableServerDoor, AServerWithAClientAtTheTableWaitsLongAfterTheEnterDeadline)
{
    platform::ManualClock clock;
    TableServerHarness server(Settings());
    RawTableClient player(server.Port());
    ASSERT_EQ(player.Enter(kUser, kChair), kEnteredWaiting) << server.Dump();
    clock.Advance(TableServer::kEnterWaitMs + 5000);
    ASSERT_TRUE(player.Sync());
    const std::uint64_t before = server.ImmediatePasses();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(player.Sync()) << server.Dump();
    }
    // Each exchange wakes the server a few times; none of those wake-ups may skip the wait.
    EXPECT_EQ(server.ImmediatePasses() - before, 0u) << server.Dump();
}

} // namespace
