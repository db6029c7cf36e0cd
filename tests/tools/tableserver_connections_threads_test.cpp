// The table server's door: connections that never greet or never enter cannot hold its places
// (a greeting deadline, then a short enter deadline, a few waiting places per address, the oldest
// silent connection and then the oldest greeted one giving way when the server is full, while the
// players at the table and the connections whose requests deciphered with the key keep theirs), and a server whose
// clients sit at the table waits instead of spinning once their enter deadlines have passed. A client that sends faster
// than its budget is slowed down and keeps its seat.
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

// 127.0.0.n, in host order.
std::uint32_t Loopback(std::uint32_t n)
{
    return (127u << 24) | n;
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

TEST(TableServerDoor, GreetedConnectionsFromSeveralAddressesGiveWayToPlayersAndNotThePlayersToThem)
{
    TableServerHarness server(Settings());
    RawTableClient first(server.Port());
    ASSERT_EQ(first.Enter(kUser, kChair), kEnteredWaiting) << server.Dump();
    // Eight from each of four addresses greet (the greeting needs no key) and wait: the last of them
    // finds the server full.
    std::vector<std::unique_ptr<RawTableClient>> greeted;
    for (std::uint32_t address = 2; address <= 5; ++address) {
        for (int i = 0; i < 8; ++i) {
            greeted.push_back(std::make_unique<RawTableClient>(server.Port(), Loopback(address)));
            ASSERT_TRUE(greeted.back()->Connected());
            ASSERT_TRUE(greeted.back()->Greet());
            ASSERT_TRUE(server.WaitFor("greeted link=", greeted.size() + 1)) << server.Dump();
        }
    }
    // A second player gets in at once, and the one at the table stays.
    RawTableClient second(server.Port());
    EXPECT_EQ(second.Enter(kUser + 1, kChair + 1), kEnteredWaiting) << server.Dump();
    EXPECT_TRUE(first.Sync()) << server.Dump();
    EXPECT_TRUE(greeted[0]->WaitClosed()) << server.Dump();
    EXPECT_TRUE(greeted[1]->WaitClosed()) << server.Dump();
    EXPECT_EQ(server.Count("dropped link=2: the oldest connection that has not entered"), 1u) << server.Dump();
    EXPECT_EQ(server.Count("dropped link=3: the oldest connection that has not entered"), 1u) << server.Dump();
    EXPECT_EQ(server.Count("dropped"), 2u) << server.Dump();
    EXPECT_EQ(server.Count("refused a connection"), 0u) << server.Dump();
}

TEST(TableServerDoor, AConnectionThatSpokeWithTheKeyNeverGivesWayToKeylessOnes)
{
    TableServerHarness server(Settings());
    // A client between its version request and its enter request, as every client is for a moment.
    RawTableClient keyed(server.Port());
    ASSERT_TRUE(keyed.Greet());
    ASSERT_TRUE(keyed.Sync()) << server.Dump();
    // Greeted keyless connections from its own address fill that address's places, then from four
    // more the server's.
    std::vector<std::unique_ptr<RawTableClient>> greeted;
    for (std::uint32_t address = 1; address <= 5; ++address) {
        for (int i = 0; i < 8; ++i) {
            greeted.push_back(std::make_unique<RawTableClient>(server.Port(), Loopback(address)));
            ASSERT_TRUE(greeted.back()->Greet());
            ASSERT_TRUE(server.WaitFor("greeted link=", greeted.size() + 1)) << server.Dump();
        }
    }
    ASSERT_TRUE(server.WaitFor("accepted link=" + std::to_string(greeted.size() + 1) + " ")) << server.Dump();
    EXPECT_TRUE(greeted[0]->WaitClosed()) << "its address's oldest keyless one gave way\n" << server.Dump();
    EXPECT_EQ(server.Count("dropped link=1:"), 0u) << server.Dump();
    testsupport::ZekReceived reply;
    const std::int32_t serial = keyed.Send(200110, rawbodies::EnterRecord(kUser, kChair));
    ASSERT_TRUE(keyed.WaitReply(serial, &reply)) << server.Dump();
    EXPECT_EQ(reply.header.id, kEnteredWaiting) << server.Dump();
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

TEST(TableServerDoor, AConnectionThatGreetedAndDoesNotEnterGoesWithinSeconds)
{
    platform::ManualClock clock;
    TableServerHarness server(Settings());
    RawTableClient greeted(server.Port());
    ASSERT_TRUE(greeted.Greet());
    ASSERT_TRUE(server.WaitFor("greeted link=1")) << server.Dump();
    clock.Advance(10000);
    EXPECT_TRUE(greeted.WaitClosed()) << server.Dump();
    EXPECT_EQ(server.Count(Link(1) + " it did not enter the table in time"), 1u) << server.Dump();
}

TEST(TableServerPace, AClientFasterThanItsBudgetIsSlowedDownAndKeepsItsSeat)
{
    platform::ManualClock clock;
    TableServerHarness server(Settings());
    RawTableClient player(server.Port());
    ASSERT_EQ(player.Enter(kUser, kChair), kEnteredWaiting) << server.Dump();
    // The version request and the enter took two of the burst.
    const std::size_t burst = static_cast<std::size_t>(TableServer::kRequestBurst) - 2;
    const std::size_t perSecond = static_cast<std::size_t>(TableServer::kRequestsPerSecond);
    std::vector<std::int32_t> serials;
    for (std::size_t i = 0; i < burst + 3 * perSecond; ++i) {
        serials.push_back(player.Send(201001, {}));
        ASSERT_NE(serials.back(), 0);
    }
    const auto recv = [&] { return server.Count("recv link=1 "); };
    testsupport::ZekReceived m;
    // The burst is served at once; the rest waits while the clock stands, a second's worth each second.
    ASSERT_TRUE(player.WaitReply(serials[burst - 1], &m)) << server.Dump();
    EXPECT_EQ(recv(), burst + 2) << server.Dump();
    for (std::size_t second = 1; second <= 3; ++second) {
        clock.Advance(1000);
        ASSERT_TRUE(player.WaitReply(serials[burst + second * perSecond - 1], &m)) << server.Dump();
        EXPECT_EQ(recv(), burst + 2 + second * perSecond) << server.Dump();
    }
    EXPECT_EQ(server.Count("closed link=1"), 0u) << server.Dump();
    clock.Advance(1000);
    EXPECT_TRUE(player.Sync()) << server.Dump();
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
