// The socket set: per-watch results in the watches' order (a skipped watch reports nothing), a
// listener readable when a connection waits, a stream readable once its peer wrote and at its end,
// writable when asked, and a wake-up from another thread ending a wait that has no deadline.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "platform/SocketSet.h"

namespace {

using namespace platform;

constexpr Ipv4Endpoint kLoopbackAnyPort{0x7F000001, 0};
constexpr int kSafetyMs = 60000;

struct Pair {
    SocketHandle listener = kInvalidSocket;
    SocketHandle client = kInvalidSocket;
    SocketHandle server = kInvalidSocket;
    ~Pair()
    {
        for (SocketHandle s : {listener, client, server}) {
            if (s != kInvalidSocket) {
                CloseSocket(s);
            }
        }
    }
};

// A listener, a client connected to it and the server's end, accepted after a wait on the set.
void Connect(Pair& p, SocketSetPoller& poller)
{
    p.listener = CreateTcpSocket();
    ASSERT_TRUE(BindSocket(p.listener, kLoopbackAnyPort));
    ASSERT_TRUE(ListenSocket(p.listener, 4));
    Ipv4Endpoint at;
    ASSERT_TRUE(LocalEndpoint(p.listener, &at));
    p.client = CreateTcpSocket();
    ASSERT_EQ(ConnectWithTimeout(p.client, at, kSafetyMs), 0);
    std::array<SocketWatch, 2> watches{};
    watches[0].socket = kInvalidSocket;
    watches[0].wantRead = true;
    watches[1].socket = p.listener;
    watches[1].wantRead = true;
    ASSERT_EQ(poller.Wait(watches, kSafetyMs), 1);
    EXPECT_FALSE(watches[0].result.readable) << "a skipped watch reports nothing";
    EXPECT_TRUE(watches[1].result.readable) << "a waiting connection makes the listener readable";
    p.server = AcceptSocket(p.listener, nullptr);
    ASSERT_NE(p.server, kInvalidSocket);
}

TEST(SocketSetPoller, ReportsEachWatchInItsPlace)
{
    SocketSetPoller poller;
    ASSERT_TRUE(poller.Valid());
    Pair p;
    Connect(p, poller);

    std::array<SocketWatch, 2> watches{};
    watches[0] = {p.server, true, false, {}};
    watches[1] = {p.client, false, true, {}};
    ASSERT_EQ(poller.Wait(watches, kSafetyMs), 1) << "only the client's wish to write is met";
    EXPECT_FALSE(watches[0].result.readable);
    EXPECT_TRUE(watches[1].result.writable);

    const char text[] = "abc";
    ASSERT_EQ(Send(p.client, text, 3), 3);
    watches[1].wantWrite = false;
    ASSERT_EQ(poller.Wait(watches, kSafetyMs), 1);
    EXPECT_TRUE(watches[0].result.readable);
    char buffer[8] = {};
    EXPECT_EQ(Receive(p.server, buffer, sizeof buffer), 3);

    ShutdownSend(p.client);
    ASSERT_EQ(poller.Wait(watches, kSafetyMs), 1);
    EXPECT_TRUE(watches[0].result.readable) << "the end of the stream is readable";
    EXPECT_EQ(Receive(p.server, buffer, sizeof buffer), 0);

    EXPECT_EQ(poller.Wait(std::span<SocketWatch>(watches.data(), 0), 0), 0) << "nothing to wait for";
    EXPECT_FALSE(poller.WasWoken());
}

TEST(SocketSetPoller, AWakeUpFromAnotherThreadEndsTheWait)
{
    SocketSetPoller poller;
    Pair p;
    Connect(p, poller);
    std::array<SocketWatch, 1> watches{};
    watches[0] = {p.server, true, false, {}};
    std::thread waker([&] { poller.Wake(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(poller.Wait(watches, -1), 0);
    waker.join();
    EXPECT_TRUE(poller.WasWoken());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kSafetyMs));
    EXPECT_EQ(poller.Wait(watches, 0), 0) << "the wake-up was consumed";
    EXPECT_FALSE(poller.WasWoken());
}

} // namespace
