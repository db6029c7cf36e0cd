// The socket's hand-overs between threads: two senders on one socket, replies racing their
// time-outs, and Close racing requests and pushes. Run under the thread sanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "net/CZekSocket.h"
#include "net/ZekStageHeader.h"
#include "platform/Clock.h"
#include "tests/support/NotifyCollector.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ZekTestServer.h"
#include "tests/support/ZekWireVectors.h"

using testsupport::Bytes;
using testsupport::NotifyCollector;
using testsupport::ZekCodecSettings;
using testsupport::ZekReceived;
using testsupport::ZekServerSession;
using testsupport::ZekTestServer;

namespace {

// The text has 20 characters and every Connect below passes 21, so the terminating zero is part of
// the greeting. A change to the text needs a change to that length too.
const char kGreeting[] = "Tvwzn! Yifjx Onefcj.";

// Gives the server the same key and cipher flags that NewSocket and the derived sockets below pass
// to CZekSocket. If the two sides differ, they cannot read each other's frames.
ZekCodecSettings AesSettings()
{
    ZekCodecSettings s;
    s.key = wirevectors::kVectorKey;
    s.cipherFlags = kZekMethodAes;
    return s;
}

std::unique_ptr<CZekSocket> NewSocket()
{
    return std::make_unique<CZekSocket>(wirevectors::kVectorKey, 128, kZekMethodAes, 0, 1, 4000);
}

// Sends one message and hands back SendRequest's result. The tests read 1 as sent, or as answered
// when a reply was wanted, and 0 as refused, given up or timed out. Callers that want no reply
// pass a null reply and a wait of 0.
int Request(CZekSocket& socket, std::int32_t id, const Bytes& body, bool wantReply, DWORD waitMs, ZekMessage* reply,
            int* timedOut)
{
    ZekEnvelope envelope;
    envelope.replyExpected = wantReply ? 1 : 0;
    ZekMessage request;
    request.header.id = id;
    request.SetBody(body.data(), static_cast<std::int32_t>(body.size()));
    return socket.SendRequest(envelope, request, reply, timedOut, waitMs, 0, 0, 1, nullptr, 0);
}

// The main thread sends 40 requests and waits for each reply while the pusher sends 40 that want
// none, so both write to one connection at once. The ids run from 1 to 40 and from 1000 to 1039,
// so an id tells which thread and which request a message belongs to.
TEST(ZekSocketThreads, FramesOfTwoSendersNeverInterleave)
{
    constexpr int kEach = 40;
    const Bytes body(9000, 0x5A); // three frames a message
    std::atomic<int> interleaved{0};
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        for (int i = 0; i < 2 * kEach; ++i) {
            ZekReceived got;
            if (!s.ReadRequest(&got)) {
                return;
            }
            // The frames of one message must carry its serial and count up from 1: a 9000-byte
            // body arrives as chunks 1, 2 and 3. A frame of the other sender slipped in between
            // would show a foreign serial or break the count.
            for (std::size_t k = 0; k < got.frames.size(); ++k) {
                if (got.frames[k].messageSerial != got.serial ||
                    got.frames[k].chunkNumber != static_cast<std::int32_t>(k + 1)) {
                    ++interleaved;
                }
            }
            if (got.replyExpected) {
                s.Reply(got.serial, got.header.id, {});
            }
        }
        s.Stream().WaitEnd();
    });
    auto socket = NewSocket();
    ASSERT_EQ(socket->Connect("127.0.0.1", server.Port(), 5, 0, 0, 0, kGreeting, 21, 1000, 0), 1);
    std::atomic<int> wrongReplies{0};
    std::thread pusher([&] {
        for (int i = 0; i < kEach; ++i) {
            int timedOut = 0;
            Request(*socket, 1000 + i, body, false, 0, nullptr, &timedOut);
        }
    });
    for (int i = 0; i < kEach; ++i) {
        ZekMessage reply;
        int timedOut = 0;
        if (Request(*socket, i + 1, body, true, 60000, &reply, &timedOut) != 1 || reply.header.id != i + 1) {
            ++wrongReplies;
        }
    }
    // Both senders must be through before Close, which would refuse what is still to be sent. The
    // server's counter is final only after its Join, so the checks come last.
    pusher.join();
    socket->Close();
    server.Join();
    EXPECT_EQ(interleaved, 0);
    EXPECT_EQ(wrongReplies, 0);
}

// Each of the 300 requests must end either answered with its own id and body or reported as timed
// out. A reply that comes after its request gave up may find the next request waiting, and must be
// dropped instead of being handed to that one.
TEST(ZekSocketThreads, AReplyRacingItsTimeOutNeverAnswersAnotherRequest)
{
    platform::ManualClock clock;
    std::atomic<bool> done{false};
    // A clock that runs fast and on its own, so that replies land before, at and after the time-outs.
    std::thread ticker([&] {
        while (!done) {
            // A wait of 5 is over after about five ticks, some 250 microseconds of real time at
            // the fastest, while the server takes up to 2000. Both outcomes can therefore occur.
            clock.Advance(1);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        unsigned spin = 1;
        while (true) {
            ZekReceived got;
            if (!s.ReadRequest(&got)) {
                return;
            }
            // Unsigned arithmetic wraps by definition, and the fixed start makes the delays the
            // same in each run. The first step gives 1103527590, whose upper bits are 16838, so
            // the first delay is 838 microseconds. The upper bits are used because the low bits of
            // such a generator repeat after short periods.
            spin = spin * 1103515245u + 12345u;
            // A server that takes 0 to 2 ms: about as long as the client waits.
            std::this_thread::sleep_for(std::chrono::microseconds((spin >> 16) % 2000));
            s.Reply(got.serial, got.header.id, got.body);
        }
    });
    auto socket = NewSocket();
    ASSERT_EQ(socket->Connect("127.0.0.1", server.Port(), 5, 0, 0, 0, kGreeting, 21, 1000, 0), 1);
    int answered = 0;
    int mismatched = 0;
    for (int i = 1; i <= 300; ++i) {
        ZekMessage reply;
        // Starts at a value that is neither outcome, so a call that returns without setting it
        // counts as a mismatch in both branches below.
        int timedOut = -1;
        // The body spells the request number in two bytes, low byte first: 300 becomes 0x2C, 0x01.
        // As the server echoes it, a reply to another request differs in its body as well as in
        // its id.
        const Bytes body = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)};
        if (Request(*socket, i, body, true, 5, &reply, &timedOut) == 1) {
            ++answered;
            // A reply without a body becomes an empty vector, which then counts as a mismatch; no
            // null pointer is read.
            Bytes got = reply.body ? Bytes(reply.body, reply.body + reply.bodyLength) : Bytes();
            if (reply.header.id != i || got != body || timedOut != 0) {
                ++mismatched;
            }
        } else if (timedOut != 1) {
            ++mismatched;
        }
    }
    // Close ends the server's loop, because its ReadRequest then fails; server.Join has to come
    // after it. The ticker runs on until Close has returned, so the manual clock does not stand
    // still during it.
    socket->Close();
    done = true;
    ticker.join();
    server.Join();
    EXPECT_EQ(mismatched, 0);
    // With no answer at all, the loop would have shown time-outs only and nothing about the race.
    EXPECT_GT(answered, 0);
}

// Requests (half of them waiting for a reply the server never sends) and pushes are under way
// when the owner closes: every waiting request is woken as a time-out, none is answered, none goes
// out once Close has refused one, and the pushes that were posted arrive whole.
TEST(ZekSocketThreads, CloseRacingRequestsAndPushes)
{
    for (int round = 0; round < 20; ++round) {
        NotifyCollector notify;
        std::atomic<bool> stop{false};
        ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
            Bytes greeting;
            s.ReadGreeting(&greeting);
            // Pushes go on until the test says stop or the client's Close makes a push fail.
            while (!stop && s.Push(600, Bytes(5000, 1))) {
            }
        });
        auto socket = NewSocket();
        ASSERT_EQ(socket->Connect("127.0.0.1", server.Port(), 5, 0, notify.ThreadId(), 0, kGreeting, 21, 1000, 0), 1);
        std::atomic<int> answered{0};
        std::atomic<int> sentAfterARefusal{0};
        std::atomic<int> wokenWaits{0};
        std::atomic<bool> finished{false};
        // The first request, i = 0, already waits for a reply that never comes, so the requester
        // stands in it until Close, and the later ones meet a closed socket.
        std::thread requester([&] {
            bool refused = false;
            for (int i = 0; i < 50; ++i) {
                ZekMessage reply;
                int timedOut = -1;
                const bool waits = i % 2 == 0;
                // The 60 seconds are meant to outlast the round, so that Close and not the
                // time-out ends a waiting request.
                const int result = Request(*socket, i, Bytes(100, 2), waits, 60000, &reply, &timedOut);
                if (waits && result == 1) {
                    ++answered;
                }
                if (waits && result == 0 && timedOut == 1) {
                    ++wokenWaits;
                }
                // Tested before refused takes in this result, so the counter rises only when a
                // success follows an earlier refusal.
                if (result == 1 && refused) {
                    ++sentAfterARefusal;
                }
                refused = refused || result == 0;
            }
            finished = true;
        });
        // Three pending pushes show that traffic is under way before Close. This check does not
        // leave the test when it fails, so the requester is still released by Close and joined.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return notify.Pending() >= 3; })) << "no pushes arrived";
        socket->Close();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return finished.load(); })) << "Close left a request waiting";
        requester.join();
        EXPECT_EQ(answered, 0) << "a request got a reply the server never sent";
        EXPECT_EQ(sentAfterARefusal, 0) << "a request went out after Close had begun";
        // One thread sends one request after another, so at most one can be waiting when Close
        // comes.
        EXPECT_LE(wokenWaits, 1) << "more than one request waited at a time";
        EXPECT_EQ(socket->GetSerial(), 0);
        EXPECT_EQ(socket->GetSocket(), platform::kInvalidSocket);
        // The posted messages are taken out only now, after Close, and must still be whole:
        // closing the socket may not take back what was already handed over.
        while (notify.Pending() > 0) {
            testsupport::Notification n = notify.Next();
            ASSERT_TRUE(n.message);
            EXPECT_EQ(n.message->header.id, 600) << "only pushes come before the owner's Close";
            EXPECT_EQ(n.message->bodyLength, 5000);
        }
        stop = true;
        socket.reset();
        // The server's function refers to this round's stop flag, so it must have returned before
        // the round's locals go away.
        server.Join();
    }
}

// The owner sets the key again and again while pushes arrive, each time from a buffer that it wipes
// and frees right after: the network thread decodes with the socket's own copy.
TEST(ZekSocketThreads, SetCodecWhileMessagesArriveUsesTheSocketsOwnKey)
{
    constexpr int kPushes = 300;
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        for (int i = 0; i < kPushes; ++i) {
            if (!s.Push(700, Bytes(2000, static_cast<std::uint8_t>(i)))) {
                return;
            }
        }
        s.Stream().WaitEnd();
    });
    NotifyCollector notify;
    auto socket = NewSocket();
    ASSERT_EQ(socket->Connect("127.0.0.1", server.Port(), 5, 0, notify.ThreadId(), 0, kGreeting, 21, 1000, 0), 1);
    // WaitUntil serves as the loop here: each poll sets the key anew, until all 300 pushes are
    // pending or the wait is over. Its result is not needed, as the loop below reports a push that
    // is missing.
    testsupport::WaitUntil([&] {
        // The 128 key bits are 16 bytes. Since the block is wiped and then freed on return, a
        // socket that kept the pointer would fail to decode pushes or be caught by a sanitizer.
        auto key = std::make_unique<std::uint8_t[]>(16);
        std::copy(std::begin(wirevectors::kVectorKey), std::end(wirevectors::kVectorKey), key.get());
        socket->SetCodec(key.get(), 128, kZekMethodAes, 0);
        std::fill(key.get(), key.get() + 16, std::uint8_t{0});
        return notify.Pending() >= static_cast<std::size_t>(kPushes);
    });
    for (int i = 0; i < kPushes; ++i) {
        testsupport::Notification n = notify.Next();
        ASSERT_TRUE(n.message) << "push " << i << " was lost";
        ASSERT_EQ(n.message->header.id, 700) << "push " << i;
        ASSERT_EQ(n.message->bodyLength, 2000);
        // Each push is filled with its own number modulo 256, so push 256 holds 0 again. The check
        // covers the order of arrival as well as the content.
        EXPECT_EQ(n.message->body[0], static_cast<std::uint8_t>(i));
    }
    socket->Close();
    server.Join();
}

// Holds Start right after the connection's peer is made, until another thread has tried a request.
class SlowStartSocket : public CZekSocket {
public:
    SlowStartSocket() : CZekSocket(wirevectors::kVectorKey, 128, kZekMethodAes, 0, 1, 4000) {}
    // The two flags form a handshake: AddPeer sets peerAdded and waits for tried, while the other
    // thread waits for peerAdded and sets tried.
    std::atomic<bool> peerAdded{false};
    std::atomic<bool> tried{false};

protected:
    int AddPeer(const char* host, unsigned port) override
    {
        // The base call comes first so that the peer exists when the request is tried. Its result
        // is passed on unchanged, so apart from the delay the start runs as usual.
        const int added = CZekSocket::AddPeer(host, port);
        peerAdded = true;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return tried.load(); })) << "the request was never tried";
        return added;
    }
};

TEST(ZekSocketThreads, ARequestDuringTheStartIsRefusedAndNeverPrecedesTheGreeting)
{
    // The server's thread writes these two and the test reads them only after server.Join, so they
    // need no lock. They are declared before the server because its function refers to them.
    Bytes greeting;
    ZekReceived got;
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        s.ReadGreeting(&greeting);
        s.ReadRequest(&got);
        s.Stream().WaitEnd();
    });
    SlowStartSocket socket;
    // The value -1 stands for never tried, so the check for 0 passes only if the request was
    // really made and refused.
    std::atomic<int> during{-1};
    std::thread requester([&] {
        if (testsupport::WaitUntil([&] { return socket.peerAdded.load(); })) {
            int timedOut = 0;
            during = Request(socket, 1, Bytes(10, 1), false, 0, nullptr, &timedOut);
        }
        // Set even if the peer never appeared, so that AddPeer is not left waiting for a request
        // that will not come.
        socket.tried = true;
    });
    ASSERT_EQ(socket.Connect("127.0.0.1", server.Port(), 5, 0, 0, 0, kGreeting, 21, 1000, 0), 1);
    requester.join();
    int timedOut = 0;
    EXPECT_EQ(Request(socket, 2, Bytes(10, 2), false, 0, nullptr, &timedOut), 1);
    socket.Close();
    server.Join();
    EXPECT_EQ(during, 0) << "a request went out while the connection was starting";
    EXPECT_EQ(testsupport::ToText(greeting), std::string(kGreeting, 21)) << "the greeting was not the first block";
    // Holds the first message the server read, so id 2 also shows that the refused request 1 was
    // not kept and sent later.
    EXPECT_EQ(got.header.id, 2);
}

// Notes when a send had to wait for room in the socket's buffer.
class BlockingSocket : public CZekSocket {
public:
    BlockingSocket() : CZekSocket(wirevectors::kVectorKey, 128, kZekMethodAes, 0, 1, 4000) {}
    std::atomic<bool> blocked{false};

protected:
    long Send(const void* bytes, std::size_t length, const char* host, unsigned port) override
    {
        long n = CZekSocket::Send(bytes, length, host, port);
        // The error code must be read straight after the base call, before another socket call can
        // replace it. The flag stays set once a send has blocked, and the result goes back
        // unchanged, so the socket's own waiting works as usual.
        if (n < 0 && platform::SocketLastError() == platform::WSAEWOULDBLOCK) {
            blocked = true;
        }
        return n;
    }
};

TEST(ZekSocketThreads, ASendThatMustWaitGoesOnWhenThePeerReadsAgain)
{
    // The send's one-second wait for room runs on the manual clock: on a busy machine the reading
    // server may not run for longer than that, and the send would give up in a sound run.
    platform::ManualClock clock;
    const Bytes body(12 << 20, 0x77); // more than the loopback buffers hold
    std::atomic<bool> clientBlocked{false};
    std::atomic<bool> finished{false};
    ZekReceived got;
    std::atomic<bool> read{false};
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return clientBlocked || finished; })) << "the send never waited";
        read = s.ReadRequest(&got);
        s.Stream().WaitEnd();
    });
    BlockingSocket socket;
    ASSERT_EQ(socket.Connect("127.0.0.1", server.Port(), 5, 0, 0, 0, kGreeting, 21, 1000, 0), 1);
    // The server's function is made before the socket exists and cannot refer to it, so this
    // thread passes the news on through clientBlocked. It also stops once the send has finished,
    // which covers a send that never had to wait.
    std::thread watcher([&] {
        testsupport::WaitUntil([&] { return socket.blocked || finished; });
        clientBlocked = true;
    });
    int timedOut = -1;
    // Nothing advances the manual clock here, so the wait for room cannot run out and the send has
    // to come through whole.
    EXPECT_EQ(Request(socket, 3, body, false, 0, nullptr, &timedOut), 1);
    finished = true;
    watcher.join();
    socket.Close();
    server.Join();
    EXPECT_TRUE(socket.blocked) << "the send never had to wait: nothing was shown";
    EXPECT_TRUE(read);
    EXPECT_EQ(got.body.size(), body.size());
    EXPECT_TRUE(got.body == body);
}

// A send that gives up with part of a message written has left the peer a frame it can never
// finish: the connection ends with an error status, and no later request goes out on it.
TEST(ZekSocketThreads, ASendThatGivesUpPartWayEndsTheConnection)
{
    platform::ManualClock clock;
    std::atomic<bool> gaveUp{false};
    // The value -1 tells a server that never got as far as counting from one that counted no whole
    // request.
    std::atomic<int> wholeRequests{-1};
    std::atomic<bool> ended{false};
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        // Reads nothing until the client gave up, then everything that comes.
        if (!testsupport::WaitUntil([&] { return gaveUp.load(); })) {
            ADD_FAILURE() << "the client's send never gave up";
            return;
        }
        int whole = 0;
        ZekReceived got;
        // Takes in the part of the cut message that was written, which must not count as a
        // request. A later request that still went out on the connection would spoil the count of
        // 0 as well.
        while (s.ReadRequest(&got)) {
            ++whole;
        }
        wholeRequests = whole;
        ended = s.Stream().WaitEnd(testsupport::kSafetyMs);
    });
    NotifyCollector notify;
    BlockingSocket socket;
    ASSERT_EQ(socket.Connect("127.0.0.1", server.Port(), 5, 0, notify.ThreadId(), 0, kGreeting, 21, 1000, 0), 1);
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        // Once the send waits for room, every wait for it runs out.
        testsupport::WaitUntil([&] { return socket.blocked || done; });
        while (!done) {
            // Just over the second that a send waits for room. The clock stands still until a send
            // has blocked, so Connect is not hurried by it.
            clock.Advance(1001);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    int timedOut = -1;
    EXPECT_EQ(Request(socket, 3, Bytes(12 << 20, 0x33), false, 0, nullptr, &timedOut), 0);
    // Set only after the send has returned; if the server read earlier, it would make room and the
    // send could succeed.
    gaveUp = true;
    EXPECT_TRUE(socket.blocked);
    testsupport::Notification n = notify.Next();
    ASSERT_TRUE(n.message) << "no status for the ended connection";
    EXPECT_EQ(n.message->header.id, kZekStatusError);
    EXPECT_EQ(socket.IsConnected(), 0);
    // This request is small and the server reads again by now, so it is the ended connection and
    // not a lack of room that refuses it.
    EXPECT_EQ(Request(socket, 4, Bytes(10, 0x44), false, 0, nullptr, &timedOut), 0)
        << "a request went out after the cut";
    done = true;
    ticker.join();
    socket.Close();
    server.Join();
    EXPECT_EQ(wholeRequests, 0);
    EXPECT_TRUE(ended) << "the server still sees the connection";
    // Asked after Close, so a second report from Close itself would be noticed too.
    EXPECT_TRUE(notify.Quiet(50)) << "the end was reported more than once";
}

TEST(ZekSocketThreads, CloseWakesASendThatWaitsForRoom)
{
    std::atomic<bool> finished{false};
    // Keeps the connection open without reading until the send is over, so the send cannot end by
    // finding room.
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        // Reads nothing more, so the client's buffers fill up.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return finished.load(); })) << "the send never ended";
    });
    BlockingSocket socket;
    ASSERT_EQ(socket.Connect("127.0.0.1", server.Port(), 5, 0, 0, 0, kGreeting, 21, 1000, 0), 1);
    // Close has to come from a second thread, because the main one is inside SendRequest. Waiting
    // for blocked first makes Close meet a send that has already run out of room.
    std::thread closer([&] {
        EXPECT_TRUE(testsupport::WaitUntil([&] { return socket.blocked || finished; })) << "the send never waited";
        socket.Close();
    });
    const Bytes body(8 << 20, 0x11);
    int timedOut = -1;
    EXPECT_EQ(Request(socket, 3, body, false, 0, nullptr, &timedOut), 0);
    // Releases the server's function, and the closer too if the send ended without ever blocking.
    finished = true;
    closer.join();
    server.Join();
    EXPECT_TRUE(socket.blocked);
}

} // namespace
