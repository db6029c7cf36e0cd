// The socket client against the loopback test server: the greeting, requests and replies, pushed
// messages, status messages, damaged frames, and the connection's start and end.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "net/CZekSocket.h"
#include "net/ZekStageHeader.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/MessageLoop.h"
#include "tests/support/NotifyCollector.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ZekTestServer.h"
#include "tests/support/ZekWireVectors.h"

using testsupport::Bytes;
using testsupport::LoopbackStream;
using testsupport::Notification;
using testsupport::NotifyCollector;
using testsupport::ToBytes;
using testsupport::ToHex;
using testsupport::ZekCodecSettings;
using testsupport::ZekReceived;
using testsupport::ZekServerSession;
using testsupport::ZekTestServer;

namespace {

const char kGreeting[] = "Tvwzn! Yifjx Onefcj."; // 20 characters and the zero: 21 bytes
constexpr DWORD kWaitMs = 5000;

// The codec settings the test server uses to open requests and build replies. Key, key length and
// cipher flag repeat what the client sockets here get in their constructors; the two ends must
// agree, or neither could decode the other's frames. Compression keeps its default, and the
// round-trip test overrides it.
ZekCodecSettings AesSettings()
{
    ZekCodecSettings s;
    s.key = wirevectors::kVectorKey;
    s.keyBits = 128;
    s.cipherFlags = kZekMethodAes;
    return s;
}

// Pairs a socket with the collector that receives its pushes and status messages. The last
// constructor argument, 4000, is the payload limit that the frame-size checks below count on.
class Client {
public:
    explicit Client(std::uint32_t compress = 0) : socket(wirevectors::kVectorKey, 128, kZekMethodAes, compress, 1, 4000)
    {
    }
    // Passes the collector's thread id, so whatever the socket posts can be read back through
    // notify. The length 21 counts the greeting's closing zero and must change together with
    // kGreeting.
    int Connect(std::uint16_t port, int waitGreeting = 0, DWORD greetingWaitMs = 10000)
    {
        return socket.Connect("127.0.0.1", port, 5, 0, notify.ThreadId(), waitGreeting, kGreeting, 21, greetingWaitMs,
                              0);
    }
    // A request with id and body; *timedOut and the reply as SendRequest leaves them.
    int Request(std::int32_t id, const Bytes& body, ZekMessage* reply, int* timedOut, bool wantReply = true,
                DWORD waitMs = kWaitMs)
    {
        // With wantReply false the envelope asks for no answer, and reply may then be null, as the
        // test without a reply does. The result and *timedOut have to be read together: 0 with
        // *timedOut at 1 is a wait that ended, 0 with *timedOut at 0 a request that was not sent.
        ZekEnvelope envelope;
        envelope.socket = socket.GetSocket();
        envelope.replyExpected = wantReply ? 1 : 0;
        ZekMessage request;
        request.header.id = id;
        request.SetBody(body.data(), static_cast<std::int32_t>(body.size()));
        return socket.SendRequest(envelope, request, reply, timedOut, waitMs, 0, 0, 1, nullptr, 0);
    }

    // Declared before the socket and so destroyed after it: the receiving thread is still there
    // for as long as the socket can post to it.
    NotifyCollector notify;
    CZekSocket socket;
};

// A null body becomes an empty Bytes, so a message without a body compares equal to an expected
// empty one. The bytes are copied and stay valid after the message is gone.
Bytes BodyOf(const ZekMessage& m)
{
    return m.body ? Bytes(m.body, m.body + m.bodyLength) : Bytes();
}

// Gives 3, 10, 17 and so on, wrapping after 255 to 6. Since 7 shares no factor with 256, the
// sequence repeats only after 256 bytes, so a piece that is lost, doubled or out of place changes
// the comparison unless it moved by a multiple of 256.
Bytes Pattern(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return b;
}

// Lets the server answer with something other than the request it read, so a client that handed
// back its own request body would fail the comparison.
Bytes Reversed(Bytes b)
{
    return Bytes(b.rbegin(), b.rend());
}

// Checks both directions against fixed byte vectors. The round-trip tests use the support codec at
// the server's end, so an error shared by both sides could cancel out there; here it would show.
TEST(ZekSocketWire, FirstRequestAndItsReplyMatchTheKnownBytes)
{
    // Both buffers are filled on the server's thread through the captured references, so the test
    // reads them only after server.Join(). They stand before the server so that they also outlive
    // it.
    Bytes greeting;
    Bytes firstFrame;
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        // The length word and the text are read apart and then joined to 25 bytes, so the
        // comparison covers the prefix as well as the greeting itself.
        Bytes length;
        s.Stream().ReadExactly(4, &length);
        s.Stream().ReadExactly(21, &greeting);
        greeting.insert(greeting.begin(), length.begin(), length.end());
        s.ReadFrame(&firstFrame);
        // The reply is written as stored bytes, without the server's encoder. Its name and the
        // checks below go together: id 0, no body and no CRC.
        s.Write(Bytes(std::begin(wirevectors::kReplyFrameNoCrc), std::end(wirevectors::kReplyFrameNoCrc)));
        s.Stream().WaitEnd();
    });
    Client client;
    ASSERT_EQ(client.Connect(server.Port()), 1);
    ZekMessage reply;
    // The -1 here and in timedOut are marks: the zeros expected afterwards show that the request
    // really wrote both values.
    reply.header.id = -1;
    int timedOut = -1;
    EXPECT_EQ(client.Request(201020, {1, 2, 3, 4}, &reply, &timedOut), 1);
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(reply.header.id, 0);
    EXPECT_EQ(reply.bodyLength, 0);
    EXPECT_EQ(reply.body, nullptr);
    // Close comes before Join because the server's script stays in WaitEnd until the connection
    // ends.
    client.socket.Close();
    server.Join();

    Bytes expectedGreeting(25, 0);
    // The length is a 32-bit word with its low byte first, so 21 is sent as 21, 0, 0, 0, and the
    // other three bytes keep the zeros the vector was filled with.
    expectedGreeting[0] = 21;
    std::copy(kGreeting, kGreeting + 21, expectedGreeting.begin() + 4);
    EXPECT_EQ(ToHex(greeting), ToHex(expectedGreeting));
    EXPECT_EQ(ToHex(firstFrame),
              ToHex(Bytes(std::begin(wirevectors::kRequestFrame), std::end(wirevectors::kRequestFrame))));
}

// One body size and way of sending. With byteByByte the server writes its reply one byte at a
// time, so the client has to put even the length word and the header together from partial reads.
struct RoundTripCase {
    const char* name;
    std::size_t bodyBytes;
    std::uint32_t compress;
    bool byteByByte;
};

class ZekSocketRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Sends one request and gets its body back reversed, under an id one higher. The reply proves the
// receiving side; the frames the server recorded in got prove the sending side once the server's
// thread has been joined.
TEST_P(ZekSocketRoundTrip, ReplyCarriesItsBodyWhateverTheChunking)
{
    const RoundTripCase& c = GetParam();
    const Bytes body = Pattern(c.bodyBytes);
    ZekCodecSettings settings = AesSettings();
    settings.compressFlags = c.compress;
    ZekReceived got;
    ZekTestServer server(settings, [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        // Without a readable request there is no serial to answer under, so the script ends and
        // the client's own expectations report the failure.
        if (!s.ReadRequest(&got)) {
            return;
        }
        Bytes reply;
        // The frames are joined into one block first, so that the choice below decides how the
        // bytes are cut into writes, not where the frames happen to end.
        for (const auto& f : s.ReplyFrames(got.serial, got.header.id + 1, Reversed(got.body))) {
            reply.insert(reply.end(), f.begin(), f.end());
        }
        c.byteByByte ? s.WriteByteByByte(reply) : s.Write(reply);
        s.Stream().WaitEnd();
    });
    Client client(c.compress);
    ASSERT_EQ(client.Connect(server.Port()), 1);
    ZekMessage reply;
    int timedOut = -1;
    EXPECT_EQ(client.Request(77, body, &reply, &timedOut), 1);
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(reply.header.id, 78);
    EXPECT_EQ(ToHex(BodyOf(reply)), ToHex(Reversed(body)));
    client.socket.Close();
    server.Join();

    // What the client sent: one message, chunks 1..n in order, the flag on the last only, a CRC in each.
    EXPECT_EQ(ToHex(got.body), ToHex(body));
    EXPECT_TRUE(got.replyExpected);
    EXPECT_TRUE(got.crcOk);
    // Has to be an ASSERT: with no frames the loop below would check nothing and pass.
    ASSERT_FALSE(got.frames.empty());
    // This is the connection's first message, so its serial is 1 and the running chunk serial
    // equals the chunk number. A second message would have to tell the two apart.
    for (std::size_t i = 0; i < got.frames.size(); ++i) {
        EXPECT_EQ(got.frames[i].kind, 1);
        EXPECT_EQ(got.frames[i].chunkNumber, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(got.frames[i].lastChunk, i + 1 == got.frames.size() ? 1 : 0);
        EXPECT_EQ(got.frames[i].messageSerial, 1);
        EXPECT_EQ(got.frames[i].chunkSerial, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(got.frames[i].crcFlag, 1);
        // 4060 is the 4-byte length word, the 56-byte header and at most 4000 bytes of payload.
        EXPECT_LE(got.rawFrames[i].size(), 4060u);
    }
    if (c.compress == 0) {
        // AES alone: 28 bytes of head, 20 of the stored stage, rounded up to blocks, 20 of the AES stage.
        const std::size_t encoded = ((c.bodyBytes + 48) & ~std::size_t{15}) + 16 + 20;
        // A body of 3919 gives 3967, cut down to 3952, plus 36 is 3988 and fits one frame. A body
        // of 3920 gives 3968, already a multiple of 16, plus 36 is 4004 and needs two. Adding 16
        // after the mask means that a full block is still followed by a block of padding. The
        // compressed case is left out because its size depends on what zlib makes of the data.
        EXPECT_EQ(got.frames.size(), (encoded + 3999) / 4000);
    }
}

// By the formula in the test, 100000 bytes become 26 frames and 600000 become 151. The names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Bodies, ZekSocketRoundTrip,
                         ::testing::Values(RoundTripCase{"empty", 0, 0, false}, RoundTripCase{"small", 5, 0, false},
                                           RoundTripCase{"largest_single_frame", 3919, 0, false},
                                           RoundTripCase{"smallest_two_frames", 3920, 0, false},
                                           RoundTripCase{"many_frames", 100000, 0, false},
                                           // Long enough to leave in several writes.
                                           RoundTripCase{"several_writes", 600000, 0, false},
                                           RoundTripCase{"compressed", 50000, kZekMethodZlib, false},
                                           RoundTripCase{"byte_by_byte", 300, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A request that expects no reply must leave no waiting slot behind. The server answers it all the
// same, and the error status that reaches the collector shows that the client had nothing to match
// the answer with.
TEST(ZekSocketRequest, WithoutReplyReturnsOnceSentAndArmsNothing)
{
    std::atomic<bool> gotRequest{false};
    ZekReceived got;
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        gotRequest = s.ReadRequest(&got);
        // A reply nobody waits for is a protocol error, reported as an error status.
        s.Reply(got.serial, 5, {});
        s.Stream().WaitEnd();
    });
    Client client;
    ASSERT_EQ(client.Connect(server.Port()), 1);
    int timedOut = -1;
    // The null reply pointer is allowed because wantReply is false. The result 1 here says that
    // the request was sent, not that it was answered.
    EXPECT_EQ(client.Request(9, {1}, nullptr, &timedOut, false), 1);
    EXPECT_EQ(timedOut, 0);
    Notification n = client.notify.Next();
    ASSERT_TRUE(n.message);
    EXPECT_EQ(n.message->header.id, kZekStatusError);
    client.socket.Close();
    server.Join();
    EXPECT_TRUE(gotRequest);
    EXPECT_FALSE(got.replyExpected);
}

// Request 1 of the client times out at its 3000 ms wait: once the server has read it (phase 1),
// another thread moves the manual clock, which only it moves, in small steps until the request has
// given up (the client's wait may begin a little after the server read the request).
void GiveUpFirstRequest(Client& client, platform::ManualClock& clock, const std::atomic<int>& phase)
{
    // Ends the clock thread's loop. It has to be set before timer.join(), otherwise the loop would
    // go on and the join would not return.
    std::atomic<bool> returned{false};
    std::thread timer([&] {
        // An EXPECT, so that the clock still runs after a failure: the request can then reach its
        // limit and the test ends instead of hanging.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return phase == 1; })) << "the server never read the request";
        while (!returned) {
            // Ten clock milliseconds for about one real one, so the 3000 ms wait is over after
            // some 300 steps.
            clock.Advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ZekMessage reply;
    int timedOut = -1;
    // Taken before the request starts, so the difference covers the whole wait. Only the lower
    // bound is checked, since the clock may move a few steps further before the result is seen.
    const platform::Millis start = platform::NowMs();
    EXPECT_EQ(client.Request(1, {}, &reply, &timedOut, true, 3000), 0);
    EXPECT_GE(platform::NowMs() - start, 3000) << "gave up before its wait";
    returned = true;
    EXPECT_EQ(timedOut, 1);
    timer.join();
}

// Two requests on one connection, the first given up. Its answer, id 111, carries the first serial
// and must not be handed to the second request, which has to get id 222. A client that took
// whichever reply came next would fail.
TEST(ZekSocketRequest, TimesOutAtItsWaitAndALateReplyNeverAnswersTheNextRequest)
{
    // With true the late reply goes out as soon as phase is 2, around the time the second request
    // is being sent. With false it goes out after the server has read that request, and directly
    // before the right answer.
    for (bool lateBeforeNext : {true, false}) {
        // Declared first in the loop, so it outlives the server and the client whose waits are
        // measured by it. Each order gets a fresh clock, server and connection.
        platform::ManualClock clock;
        std::atomic<int> phase{0};
        ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
            Bytes greeting;
            s.ReadGreeting(&greeting);
            ZekReceived first;
            s.ReadRequest(&first);
            phase = 1; // the client now waits for a reply that does not come in time
            if (!testsupport::WaitUntil([&] { return phase == 2; })) {
                ADD_FAILURE() << "the client never sent its second request";
                return;
            }
            if (lateBeforeNext) {
                s.Reply(first.serial, 111, ToBytes("late"));
            }
            ZekReceived second;
            s.ReadRequest(&second);
            if (!lateBeforeNext) {
                s.Reply(first.serial, 111, ToBytes("late"));
            }
            s.Reply(second.serial, 222, ToBytes("mine"));
            s.Stream().WaitEnd();
        });
        Client client;
        ASSERT_EQ(client.Connect(server.Port()), 1);
        GiveUpFirstRequest(client, clock, phase);
        phase = 2;
        ZekMessage reply;
        int timedOut = -1;
        // The clock thread has been joined by now and nothing moves the clock any more, so this
        // wait of 60000 ms cannot run out. The call ends by a reply or by the end of the
        // connection.
        EXPECT_EQ(client.Request(2, {}, &reply, &timedOut, true, 60000), 1) << "late before next: " << lateBeforeNext;
        EXPECT_EQ(timedOut, 0);
        EXPECT_EQ(reply.header.id, 222) << "late before next: " << lateBeforeNext;
        EXPECT_EQ(testsupport::ToText(BodyOf(reply)), "mine");
        client.socket.Close();
        server.Join();
    }
}

// A server that was only slow (stopped for a while) answers the request that gave up before the
// client asks anything else: the reply is dropped and the connection goes on, pushes and all.
TEST(ZekSocketRequest, AReplyAfterItsRequestGaveUpKeepsTheConnection)
{
    platform::ManualClock clock;
    std::atomic<int> phase{0};
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        ZekReceived first;
        s.ReadRequest(&first);
        phase = 1;
        // Holds the answer back until the request has returned without it, so the reply is certain
        // to be late.
        if (!testsupport::WaitUntil([&] { return phase == 2; })) {
            ADD_FAILURE() << "the client's request never gave up";
            return;
        }
        s.Reply(first.serial, 111, ToBytes("late"));
        // Sent behind the late reply on the same stream. If the client reported that reply as an
        // error, the status would reach the collector before this push, which is why the first
        // notification has to be 333.
        s.Push(333, ToBytes("after"));
        ZekReceived second;
        s.ReadRequest(&second);
        s.Reply(second.serial, 222, ToBytes("mine"));
        s.Stream().WaitEnd();
    });
    Client client;
    ASSERT_EQ(client.Connect(server.Port()), 1);
    GiveUpFirstRequest(client, clock, phase);
    phase = 2;
    Notification n = client.notify.Next();
    ASSERT_NE(n.message, nullptr) << "nothing came after the late reply";
    EXPECT_EQ(n.message->header.id, 333) << "the late reply was taken as an error of the connection";
    ZekMessage reply;
    int timedOut = -1;
    // Shows that giving up left the request path usable: a new serial is armed and its own answer
    // accepted on the same connection.
    EXPECT_EQ(client.Request(2, {}, &reply, &timedOut, true, 60000), 1);
    EXPECT_EQ(reply.header.id, 222);
    client.socket.Close();
    server.Join();
}

TEST(ZekSocketRequest, CloseDuringTheWaitEndsItAtOnceAsATimeOut)
{
    platform::ManualClock clock; // never moved: only Close can end the wait
    std::atomic<bool> requested{false};
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        ZekReceived got;
        s.ReadRequest(&got);
        requested = true;
        s.Stream().WaitEnd();
    });
    Client client;
    ASSERT_EQ(client.Connect(server.Port()), 1);
    // Close has to come from another thread, because the test's own thread is inside SendRequest.
    // It waits for the server to have read the request, so that there is one under way to
    // interrupt.
    std::thread closer([&] {
        EXPECT_TRUE(testsupport::WaitUntil([&] { return requested.load(); })) << "the server never read the request";
        client.socket.Close();
    });
    ZekMessage reply;
    int timedOut = -1;
    EXPECT_EQ(client.Request(1, {}, &reply, &timedOut, true, 60000), 0);
    EXPECT_EQ(timedOut, 1);
    closer.join();
    EXPECT_EQ(client.socket.GetSerial(), 0);
    EXPECT_EQ(client.socket.GetSocket(), platform::kInvalidSocket);
    // timedOut still holds 1 from the interrupted request, so the 0 expected next also shows that
    // a refused request clears it.
    EXPECT_EQ(client.Request(1, {}, &reply, &timedOut), 0) << "a closed socket sends nothing";
    EXPECT_EQ(timedOut, 0);
    server.Join();
}

// Pushes reach the collector in the order sent. Their serials count messages, not frames, so the
// 10000-byte push, too long for one frame, takes the single serial 2 and the next one is 3.
TEST(ZekSocketPush, ArrivesWithItsEnvelopeAndBody)
{
    const Bytes big = Pattern(10000);
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        s.Push(5000, ToBytes("hi"));
        s.Push(5001, big);
        s.Push(5002, {});
        s.Stream().WaitEnd();
    });
    Client client;
    ASSERT_EQ(client.Connect(server.Port()), 1);
    struct Expected {
        std::int32_t id;
        std::int32_t serial;
        Bytes body;
    };
    for (const Expected& e : {Expected{5000, 1, ToBytes("hi")}, Expected{5001, 2, big}, Expected{5002, 3, {}}}) {
        Notification n = client.notify.Next();
        ASSERT_TRUE(n.message) << "push " << e.id;
        EXPECT_EQ(n.message->header.id, e.id);
        EXPECT_EQ(ToHex(BodyOf(*n.message)), ToHex(e.body));
        EXPECT_EQ(n.envelope->socket, client.socket.GetSocket());
        EXPECT_EQ(n.envelope->messageSerial, e.serial);
        EXPECT_EQ(n.envelope->replyExpected, 0);
        // The connection serial lets a receiver tell a message of the present connection from one
        // still queued from an earlier one, as each start takes a new serial.
        EXPECT_EQ(n.envelope->connectionSerial, client.socket.GetSerial());
    }
    client.socket.Close();
    server.Join();
}

// Takes every received block through the raw-data hook while `taking` is on.
class HookSocket : public CZekSocket {
public:
    HookSocket() : CZekSocket(wirevectors::kVectorKey, 128, kZekMethodAes, 0, 1, 4000) {}
    std::atomic<bool> taking{true};
    // Returns a copy made under the lock, because the network thread may be appending to the
    // vector while the test looks at it.
    Bytes Seen()
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }

protected:
    // A result of 1 tells the caller that the bytes are taken, and they go no further; 0 lets them
    // go on to the framing.
    int OnRawData(const std::uint8_t* bytes, std::size_t length, ZekPeer& peer) override
    {
        (void)peer;
        if (!taking) {
            return 0;
        }
        std::lock_guard lock(mutex_);
        seen_.insert(seen_.end(), bytes, bytes + length);
        return 1;
    }

private:
    std::mutex mutex_;
    Bytes seen_;
};

TEST(ZekSocketPush, BytesTheRawHookTakesNeverReachTheFraming)
{
    // Filled on the server's thread and read by the test after Join. Until then the test goes by
    // the atomic sent, which holds the size alone.
    Bytes taken;
    std::atomic<std::size_t> sent{0};
    std::atomic<bool> released{false};
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        for (const Bytes& f : s.PushFrames(1, Pattern(10000))) {
            taken.insert(taken.end(), f.begin(), f.end());
        }
        // Set once the full size is known and before anything is written, so a non-zero value is
        // already the number of bytes to wait for.
        sent = taken.size();
        s.Write(taken);
        if (!testsupport::WaitUntil([&] { return released.load(); })) {
            ADD_FAILURE() << "the test never released the server";
            return;
        }
        s.Push(2, ToBytes("after"));
        s.Stream().WaitEnd();
    });
    NotifyCollector notify;
    HookSocket socket;
    ASSERT_EQ(socket.Connect("127.0.0.1", server.Port(), 5, 0, notify.ThreadId(), 0, kGreeting, 21, 1000, 0), 1);
    // The hook may be switched off only after it has had all these bytes. Otherwise the rest of a
    // frame would reach the framing without its beginning.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return sent != 0 && socket.Seen().size() >= sent; }))
        << "the hook never saw all the bytes";
    // Must come before released: the server pushes message 2 as soon as it is released, and a hook
    // still switched on would swallow it.
    socket.taking = false;
    released = true;
    Notification n = notify.Next();
    // Closing before the assertions matters for HookSocket, since an ASSERT that returned early
    // would otherwise destroy its mutex and vector while the network thread could still call the
    // hook.
    socket.Close();
    server.Join();
    ASSERT_TRUE(n.message);
    EXPECT_EQ(n.message->header.id, 2) << "bytes the hook took were framed as well";
    EXPECT_EQ(ToHex(BodyOf(*n.message)), ToHex(ToBytes("after")));
    EXPECT_EQ(ToHex(socket.Seen()), ToHex(taken));
}

// One damaged stretch of bytes and what the client should make of it. The builder gets the
// session, so its frames can use that connection's own serials and codec. With errorStatus false
// the damage is dropped without a word to the receiver.
struct DamageCase {
    const char* name;
    std::function<Bytes(ZekServerSession&)> damaged;
    bool laterPushArrives; // false when the damage ends the stream's framing
    bool errorStatus;
};

Bytes Flatten(const std::vector<Bytes>& frames)
{
    Bytes all;
    for (const auto& f : frames) {
        all.insert(all.end(), f.begin(), f.end());
    }
    return all;
}

// Header words are 32 bits, low byte first, and start behind the 4-byte length. Word 0, the kind,
// is bytes 4 to 7; word 3, the CRC, is bytes 16 to 19; word 6, the message serial, begins at byte
// 28 and word 7, the chunk number, at byte 32. The frame must be long enough for the word, as
// nothing here checks it.
Bytes WithHeaderWord(Bytes frame, std::size_t word, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        frame[4 + 4 * word + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return frame;
}

std::vector<DamageCase> DamageCases()
{
    // The cases that change a header field build the frame without a CRC (the false argument).
    // With one, the CRC check could reject the frame first and the rule meant by the case would
    // not be reached.
    return {
        {"bad_crc",
         [](ZekServerSession& s) {
             Bytes f = s.PushFrames(1, ToBytes("x"))[0];
             // Changes the last byte of the payload and leaves the length alone, so the client
             // still finds where the next frame begins.
             f.back() ^= 0x55;
             return f;
         },
         true, true},
        {"crc_computed_with_flag_set",
         [](ZekServerSession& s) {
             Bytes f = s.PushFrames(1, ToBytes("x"), false)[0];
             // Byte 12 is the low byte of word 2, the CRC flag: 4 bytes of length and two words
             // come before it.
             f[12] = 1; // the flag is set before the CRC is computed, not after
             std::uint32_t crc = static_cast<std::uint32_t>(::crc32(0L, f.data(), static_cast<uInt>(f.size())));
             return WithHeaderWord(f, 3, crc);
         },
         true, true},
        {"unknown_kind",
         [](ZekServerSession& s) { return WithHeaderWord(s.PushFrames(1, ToBytes("x"), false)[0], 0, 3); }, true, true},
        {"message_serial_zero",
         [](ZekServerSession& s) { return WithHeaderWord(s.PushFrames(1, ToBytes("x"), false)[0], 6, 0); }, true, true},
        {"reply_with_none_armed", [](ZekServerSession& s) { return Flatten(s.ReplyFrames(1, 0, {})); }, true, true},
        {"piece_length_disagrees",
         [](ZekServerSession& s) {
             Bytes f = s.PushFrames(1, ToBytes("x"), false)[0];
             // Byte 56 is the low byte of header word 13 (4 + 4 * 13). Flipping its lowest bit
             // puts the stated length one off the payload that is really there.
             f[56] ^= 1;
             return f;
         },
         true, true},
        {"frame_length_56",
         [](ZekServerSession&) {
             // A header with sensible fields and no payload, which makes the frame length exactly
             // 56. It is rejected, but the length still tells where the next frame starts, so the
             // later push arrives.
             ZekChunkHeader h;
             h.kind = 1;
             h.messageSerial = 1;
             h.chunkNumber = 1;
             return testsupport::BuildTestFrame(h, {}, false);
         },
         true, true},
        {"frame_length_4057", [](ZekServerSession&) { return Bytes{0xD9, 0x0F, 0, 0, 1, 2, 3}; }, false, true},
        {"frame_length_negative", [](ZekServerSession&) { return Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}; }, false,
         true},
        {"undecodable_payload",
         [](ZekServerSession&) {
             // Header and CRC are in order and it is marked as the last chunk, so the frame passes
             // the frame checks and fails only when the 40 payload bytes are decoded. That loses
             // the message without a status.
             ZekChunkHeader h;
             h.kind = 1;
             h.messageSerial = 90;
             h.chunkNumber = 1;
             h.lastChunk = 1;
             return testsupport::BuildTestFrame(h, Bytes(40, 0xEE), true);
         },
         true, false},
        {"chunk_two_without_one",
         [](ZekServerSession& s) { return WithHeaderWord(s.PushFrames(1, ToBytes("x"), false)[0], 7, 2); }, true,
         false},
        {"incomplete_message_then_another",
         [](ZekServerSession& s) {
             // The first message stays unfinished, and the chunk 1 of the next push replaces it.
             // No status is expected for the lost one.
             std::vector<Bytes> frames = s.PushFrames(1, Pattern(6000));
             return frames[0]; // chunk 1 of 2; the next push's chunk 1 starts over
         },
         true, false},
    };
}

class ZekSocketDamage : public ::testing::TestWithParam<DamageCase> {};

// Writes the damage, then an ordinary push with id 4242, and collects ids until that push or a
// silence. The stream keeps its order, so a status must come before 4242, and the exact list also
// catches a second status.
TEST_P(ZekSocketDamage, ReportsOnceAndKeepsTheConnectionAsFarAsItCan)
{
    const DamageCase& c = GetParam();
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        s.Write(c.damaged(s));
        s.Push(4242, ToBytes("after"));
        s.Stream().WaitEnd();
    });
    Client client;
    ASSERT_EQ(client.Connect(server.Port()), 1);
    std::vector<std::int32_t> ids;
    while (true) {
        // When framing is lost, the loop ends by silence, so a short wait keeps the test quick;
        // otherwise 5000 ms leaves room for a slow machine. Framing is lost by a negative length,
        // or by 4057 (0xD9 + 0x0F * 256), one more than the 56 header bytes and 4000 of payload.
        // The start of the next frame can then no longer be found.
        Notification n = client.notify.Next(c.laterPushArrives ? 5000 : 300);
        if (!n.message) {
            break;
        }
        ids.push_back(n.message->header.id);
        if (n.message->header.id == 4242) {
            EXPECT_EQ(testsupport::ToText(BodyOf(*n.message)), "after");
            break;
        }
    }
    std::vector<std::int32_t> expected;
    if (c.errorStatus) {
        expected.push_back(kZekStatusError);
    }
    if (c.laterPushArrives) {
        expected.push_back(4242);
    }
    EXPECT_EQ(ids, expected);
    // Catches a status that comes late, after the push that ended the loop.
    EXPECT_TRUE(client.notify.Quiet(50));
    client.socket.Close();
    server.Join();
}

INSTANTIATE_TEST_SUITE_P(Frames, ZekSocketDamage, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The server ends the connection in two ways: an orderly close gives kZekStatusClosed, a reset
// gives kZekStatusError. Either way a single status message follows, and the quiet period
// afterwards proves there is no second.
TEST(ZekSocketStatus, EndOfStreamAndResetAreEachReportedOnce)
{
    struct Case {
        const char* name;
        bool reset;
        std::int32_t status;
    };
    for (const Case& c : {Case{"orderly", false, kZekStatusClosed}, Case{"reset", true, kZekStatusError}}) {
        std::atomic<bool> end{false};
        ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
            Bytes greeting;
            s.ReadGreeting(&greeting);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return end.load(); })) << c.name;
            c.reset ? s.Stream().Reset() : s.Stream().Close();
        });
        Client client;
        ASSERT_EQ(client.Connect(server.Port()), 1) << c.name;
        // Read while the connection is still up, so the comparison with the envelope does not
        // depend on what the end of the stream does to the socket's own serial.
        const std::int32_t serial = client.socket.GetSerial();
        end = true;
        Notification n = client.notify.Next();
        ASSERT_TRUE(n.message) << c.name;
        EXPECT_EQ(n.message->header.id, c.status) << c.name;
        EXPECT_EQ(n.message->bodyLength, 0);
        // Pushes count from 1, and a frame that arrives with serial 0 is an error, so 0 marks a
        // message made by the client itself.
        EXPECT_EQ(n.envelope->messageSerial, 0);
        EXPECT_EQ(n.envelope->replyExpected, 0);
        EXPECT_EQ(n.envelope->connectionSerial, serial);
        EXPECT_TRUE(client.notify.Quiet(100)) << c.name << ": reported more than once";
        client.socket.Close();
        server.Join();
    }
}

TEST(ZekSocketLifecycle, CloseWithoutStartAndTwiceHasNoEffect)
{
    CZekSocket socket(wirevectors::kVectorKey, 128, kZekMethodAes, 0, 1, 4000);
    socket.Close();
    socket.Close();
    EXPECT_EQ(socket.GetSocket(), platform::kInvalidSocket);
    EXPECT_EQ(socket.GetSerial(), 0);
    EXPECT_EQ(socket.IsConnected(), 0);
}

// Uses one socket for two connections in turn. GetSerial goes back to 0 on Close, yet the second
// serial is greater than the first, so the numbering itself is not reset.
TEST(ZekSocketLifecycle, EachStartTakesANewSerialAndCloseClearsIt)
{
    Client client;
    std::int32_t serials[2] = {};
    for (std::int32_t& serial : serials) {
        ZekTestServer server(AesSettings(), [](ZekServerSession& s) { s.Stream().WaitEnd(); });
        ASSERT_EQ(client.Connect(server.Port()), 1);
        EXPECT_EQ(client.socket.IsConnected(), 1);
        serial = client.socket.GetSerial();
        client.socket.Close();
        EXPECT_EQ(client.socket.GetSerial(), 0);
        server.Join();
    }
    EXPECT_GT(serials[0], 0);
    EXPECT_GT(serials[1], serials[0]);
}

// Whatever makes the start fail, the result is 0 and the socket looks as it did before: no handle
// and no serial. A new socket for each case keeps one failure from affecting the next.
TEST(ZekSocketLifecycle, ConnectFailuresReturnZero)
{
    const testsupport::RefusingPort refusing;
    const std::uint16_t closedPort = refusing.Port();
    ASSERT_NE(closedPort, 0);
    // One character over the longest host name accepted, 127.
    const std::string longHost(128, 'a');
    struct Case {
        const char* name;
        const char* host;
        unsigned port;
    };
    for (const Case& c : {Case{"refused", "127.0.0.1", closedPort}, Case{"empty host", "", closedPort},
                          Case{"null host", nullptr, closedPort}, Case{"host over 127 characters", longHost.c_str(), 1},
                          Case{"unresolvable", "no-such-host.invalid", 1}}) {
        CZekSocket socket(wirevectors::kVectorKey, 128, kZekMethodAes, 0, 1, 4000);
        EXPECT_EQ(socket.Connect(c.host, c.port, 5, 0, 0, 0, kGreeting, 21, 1000, 0), 0) << c.name;
        EXPECT_EQ(socket.GetSocket(), platform::kInvalidSocket) << c.name;
        EXPECT_EQ(socket.GetSerial(), 0) << c.name;
    }
}

// With waitGreeting set the roles turn round: the client sends no greeting and throws away the
// first bytes it receives, even when they form a valid frame. The first message delivered must
// therefore be id 2.
TEST(ZekSocketLifecycle, GreetingWaitDropsTheServersFirstBytes)
{
    ZekTestServer server(AesSettings(), [](ZekServerSession& s) {
        // The server greets first; a frame inside the greeting bytes must not be taken.
        s.WriteAll(s.PushFrames(1, ToBytes("greeting")));
        // The pause does two jobs: it shows that the client stays silent, and it keeps the
        // greeting bytes apart from the push that follows, which could otherwise arrive in the
        // same read and be dropped with them.
        Bytes none = s.Stream().ReadFor(100);
        EXPECT_TRUE(none.empty()) << "a client that waits for the greeting sends none";
        s.Push(2, ToBytes("first"));
        s.Stream().WaitEnd();
    });
    Client client;
    ASSERT_EQ(client.Connect(server.Port(), 1), 1);
    Notification n = client.notify.Next();
    ASSERT_TRUE(n.message);
    EXPECT_EQ(n.message->header.id, 2);
    client.socket.Close();
    server.Join();
}

// The server accepts and says nothing, so Connect has to give up by itself. The test makes no call
// to Close before Join, so the end the server sees must come from the failed Connect.
TEST(ZekSocketLifecycle, NoGreetingInTimeFailsAndClosesTheSocket)
{
    platform::ManualClock clock;
    std::atomic<bool> ended{false};
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) { ended = s.Stream().WaitEnd(); });
    Client client;
    std::atomic<bool> returned{false};
    std::thread timer([&] {
        // Runs from the start because the wait happens inside Connect. At 100 clock milliseconds a
        // step, the 1000 ms limit is reached after about ten steps.
        while (!returned) {
            clock.Advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_EQ(client.Connect(server.Port(), 1, 1000), 0);
    returned = true;
    timer.join();
    server.Join();
    EXPECT_TRUE(ended) << "the server still sees the connection";
    EXPECT_EQ(client.socket.GetSocket(), platform::kInvalidSocket);
}

TEST(ZekSocketLifecycle, AttachedSocketServesRequestsUnderTheEmptyPeerKey)
{
    ZekTestServer server(AesSettings(), [](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        ZekReceived got;
        s.ReadRequest(&got);
        s.Reply(got.serial, 31, got.body);
        s.Stream().WaitEnd();
    });
    // The test opens the connection itself and gives the socket a handle that is already
    // connected, so Attach has only the greeting and the network thread left to do.
    std::unique_ptr<LoopbackStream> connected = LoopbackStream::Connect(server.Port());
    ASSERT_TRUE(connected);
    Client client;
    ASSERT_EQ(
        client.socket.Attach(connected->Handle(), 0, client.notify.ThreadId(), 0, kGreeting, 21, 10000, nullptr, 0, 5),
        1);
    ZekMessage reply;
    int timedOut = -1;
    EXPECT_EQ(client.Request(30, ToBytes("abc"), &reply, &timedOut), 1);
    EXPECT_EQ(reply.header.id, 31);
    EXPECT_EQ(testsupport::ToText(BodyOf(reply)), "abc");
    client.socket.Close();
    connected->Close(); // the handle handed over is still the caller's to close
    server.Join();
}

// A socket whose network thread is started without the wake-up descriptor it needs: the step
// claims success, so only the thread's own result can tell.
class NoNotifySocket : public CZekSocket {
public:
    NoNotifySocket() : CZekSocket(wirevectors::kVectorKey, 128, kZekMethodAes, 0, 1, 4000) {}

protected:
    int CreateNotifyWindow() override { return 1; }
};

// The connection is made, but the thread behind it cannot run. Connect must wait for the thread's
// own result, return 0 and undo what it had set up, including the open connection that the server
// is watching.
TEST(ZekSocketLifecycle, StartReportsThatTheThreadCannotRun)
{
    std::atomic<bool> ended{false};
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) { ended = s.Stream().WaitEnd(); });
    NoNotifySocket socket;
    EXPECT_EQ(socket.Connect("127.0.0.1", server.Port(), 5, 0, 0, 0, kGreeting, 21, 1000, 0), 0);
    EXPECT_EQ(socket.GetSocket(), platform::kInvalidSocket);
    EXPECT_EQ(socket.GetSerial(), 0);
    server.Join();
    EXPECT_TRUE(ended) << "the failed start left the connection open";
}

// Counts what the network thread handled, so a test knows when it is done.
class CountingSocket : public CZekSocket {
public:
    CountingSocket() : CZekSocket(wirevectors::kVectorKey, 128, kZekMethodAes, 0, 1, 4000) {}
    std::atomic<int> messages{0};
    std::atomic<bool> closed{false};

protected:
    // The base handler runs first and the count goes up after it, so a count of 1 means that the
    // message has been fully dealt with. PostClosed sets its flag in the same order.
    void OnMessage(const CZekBuffer& assembly, ZekPeer& peer) override
    {
        CZekSocket::OnMessage(assembly, peer);
        ++messages;
    }
    void PostClosed() override
    {
        CZekSocket::PostClosed();
        closed = true;
    }
};

TEST(ZekSocketLifecycle, PushForAReceiverThatIsGoneIsFreed)
{
    // Run under the address sanitizer, a leak of the three blocks fails this test.
    DWORD goneThread = 0;
    {
        // The inner scope ends the collector and its thread, and leaves an id to which nothing can
        // be delivered.
        NotifyCollector gone;
        goneThread = gone.ThreadId();
    }
    std::atomic<bool> pushed{false};
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        s.Push(7, Pattern(100));
        // The close follows the push on the stream, so once the client has handled the end it has
        // handled the push too. Waiting for closed is therefore enough to make the count of
        // messages final.
        s.Stream().Close();
        pushed = true;
    });
    CountingSocket socket;
    ASSERT_EQ(socket.Connect("127.0.0.1", server.Port(), 5, 0, goneThread, 0, kGreeting, 21, 1000, 0), 1);
    server.Join();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return socket.closed.load(); })) << "the end of the stream was never seen";
    EXPECT_EQ(socket.messages, 1);
    socket.Close();
    EXPECT_TRUE(pushed);
}

TEST(ZekSocketLifecycle, AReceiverWhoseQueueIsFullEndsTheConnection)
{
    // A receiving thread that has stopped reading: its queue is full.
    platform::Event ready{true};
    platform::Event release{true};
    std::atomic<DWORD> receiver{0};
    std::thread stuck([&] {
        MSG msg;
        PeekMessage(&msg, PM_NOREMOVE); // makes the queue
        receiver = GetCurrentThreadId();
        ready.Set();
        release.Wait();
        while (GetMessage(&msg)) {
        }
    });
    ASSERT_TRUE(ready.Wait(kWaitMs * 12));
    std::size_t posted = 0;
    // Posts until the system refuses. The refusal shows that the queue is full, and the count is
    // then checked against kPostedMessageLimit.
    while (PostThreadMessage(receiver, WM_APP + 1, 0, 0)) {
        ++posted;
    }
    EXPECT_EQ(posted, kPostedMessageLimit);
    std::atomic<bool> ended{false};
    ZekTestServer server(AesSettings(), [&](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        s.Push(7, Pattern(100));
        ended = s.Stream().WaitEnd();
    });
    CountingSocket socket;
    ASSERT_EQ(socket.Connect("127.0.0.1", server.Port(), 5, 0, receiver, 0, kGreeting, 21, 1000, 0), 1);
    // Join comes before socket.Close() on purpose: the script can finish only if the client drops
    // the connection by itself when the push cannot be posted.
    server.Join();
    EXPECT_TRUE(ended) << "the client kept a connection whose messages nobody could take";
    socket.Close();
    release.Set();
    PostThreadMessage(receiver, WM_QUIT, 0, 0);
    stuck.join();
}

// Closes itself from its message handler, as the framework's handlers may, and notes what the
// network thread sees right after; counts its network threads.
class SelfClosingSocket : public CZekSocket {
public:
    // Kept outside the socket, so the counts can still be read after the socket has been
    // destroyed. The -1 values mean that the handler has not written them yet.
    struct Probe {
        std::atomic<int> running{0}; // network threads inside ThreadProc
        std::atomic<int> started{0};
        std::atomic<bool> closedInHandler{false};
        std::atomic<int> handledAfterClose{0};
        std::atomic<bool> onThreadAfterClose{false};
        std::atomic<int> connectedAfterClose{-1};
        std::atomic<std::int32_t> serialAfterClose{-1};
        // Set by the owner's thread once it goes on (its Close, or the destructor); the handler
        // holds the network thread until then, so that the thread is still there when it does.
        platform::Event ownerMoved{true, false};
    };
    explicit SelfClosingSocket(Probe& probe)
        : CZekSocket(wirevectors::kVectorKey, 128, kZekMethodAes, 0, 1, 4000), probe_(probe)
    {
    }
    // A subclass closes in its own destructor, so that the thread never runs a handler of a part that is gone.
    ~SelfClosingSocket() override { Close(); }
    void Close() override
    {
        // The handler's own Close runs on the network thread and must not count as the owner's.
        // For the owner the event is set before the base Close, which waits for that thread; set
        // afterwards, the handler would hold the owner up until its wait of kWaitMs ran out.
        if (!OnNetworkThread()) {
            probe_.ownerMoved.Set();
        }
        CZekSocket::Close();
    }

protected:
    // running goes down only after the base ThreadProc has returned, so a value above 0 after a
    // Close or destructor means that a network thread is still alive.
    void ThreadProc() override
    {
        ++probe_.started;
        ++probe_.running;
        CZekSocket::ThreadProc();
        --probe_.running;
    }
    // Leaves out the base handler, so pushes are not posted to the collector. Whatever the
    // collector gets from this socket must then be a status.
    void OnMessage(const CZekBuffer& assembly, ZekPeer& peer) override
    {
        (void)assembly;
        (void)peer;
        // A message handled after the closing one is counted and has no other effect.
        if (probe_.closedInHandler) {
            ++probe_.handledAfterClose;
            return;
        }
        Close();
        probe_.onThreadAfterClose = OnNetworkThread();
        probe_.connectedAfterClose = IsConnected();
        probe_.serialAfterClose = GetSerial();
        // Set after the three values above, since the tests wait for this flag and then read them.
        probe_.closedInHandler = true;
        probe_.ownerMoved.Wait(kWaitMs);
    }

private:
    Probe& probe_;
};

void PushTwiceAndWait(ZekServerSession& s)
{
    Bytes greeting;
    s.ReadGreeting(&greeting);
    // The second push lies behind the first in the same read: nothing of it may be handled once
    // the handler has closed the connection.
    Bytes both = Flatten(s.PushFrames(1, ToBytes("close")));
    const Bytes second = Flatten(s.PushFrames(2, ToBytes("after")));
    both.insert(both.end(), second.begin(), second.end());
    s.Write(both);
    s.Stream().WaitEnd();
}

// Under the address sanitizer a network thread that outlives its socket is a use after free.
TEST(ZekSocketLifecycle, CloseFromAHandlerEndsTheConnectionAndTheDestructorJoinsTheThread)
{
    NotifyCollector notify;
    SelfClosingSocket::Probe probe;
    ZekTestServer server(AesSettings(), PushTwiceAndWait);
    // Held by pointer so that the test can choose when the destructor runs and look at the probe
    // afterwards.
    auto socket = std::make_unique<SelfClosingSocket>(probe);
    ASSERT_EQ(socket->Connect("127.0.0.1", server.Port(), 5, 0, notify.ThreadId(), 0, kGreeting, 21, 1000, 0), 1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return probe.closedInHandler.load(); })) << "the push never came";
    EXPECT_TRUE(probe.onThreadAfterClose) << "the handler's thread no longer counts as the network thread";
    EXPECT_EQ(probe.connectedAfterClose, 0);
    EXPECT_EQ(probe.serialAfterClose, 0);
    // The destructor calls Close on the owner's thread, which releases the handler still held in
    // its wait and then joins the network thread.
    socket.reset();
    EXPECT_EQ(probe.running, 0) << "the network thread outlived its socket";
    EXPECT_EQ(probe.started, 1);
    EXPECT_EQ(probe.handledAfterClose, 0) << "a frame behind the closing one was still handled";
    server.Join();
    EXPECT_TRUE(notify.Quiet(50)) << "a status was posted after the handler closed the connection";
}

TEST(ZekSocketLifecycle, AConnectAfterAHandlersCloseLeavesOnlyTheNewThread)
{
    NotifyCollector notify;
    SelfClosingSocket::Probe probe;
    ZekTestServer first(AesSettings(), PushTwiceAndWait);
    SelfClosingSocket socket(probe);
    ASSERT_EQ(socket.Connect("127.0.0.1", first.Port(), 5, 0, notify.ThreadId(), 0, kGreeting, 21, 1000, 0), 1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return probe.closedInHandler.load(); })) << "the push never came";
    // Returns because the handler's Close has already ended the connection; the owner has not
    // called Close yet.
    first.Join();

    ZekTestServer second(AesSettings(), [](ZekServerSession& s) {
        Bytes greeting;
        s.ReadGreeting(&greeting);
        // closedInHandler is still true from the first connection, so this push is counted and
        // does not close the second one.
        s.Push(3, ToBytes("second"));
        s.Stream().WaitEnd();
    });
    // The first network thread may still be held in its handler here, so the new start has to
    // finish with it before a second one runs.
    ASSERT_EQ(socket.Connect("127.0.0.1", second.Port(), 5, 0, notify.ThreadId(), 0, kGreeting, 21, 1000, 0), 1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return probe.started == 2; })) << "the new thread never ran";
    EXPECT_EQ(probe.running, 1) << "the first connection's thread still runs beside the new one";
    EXPECT_GT(socket.GetSerial(), 0);
    socket.Close();
    EXPECT_EQ(probe.running, 0);
    second.Join();
}

// The handler runs on the network thread, which a new start would first have to end, so Connect is
// refused there with 0. The refusal must leave the present connection as it was.
TEST(ZekSocketLifecycle, AHandlerCannotStartTheConnectionAgain)
{
    struct Reconnecting : CZekSocket {
        Reconnecting() : CZekSocket(wirevectors::kVectorKey, 128, kZekMethodAes, 0, 1, 4000) {}
        std::atomic<int> result{-1};
        std::uint16_t port = 0;
        void OnMessage(const CZekBuffer&, ZekPeer&) override
        {
            result = Connect("127.0.0.1", port, 5, 0, 0, 0, kGreeting, 21, 1000, 0);
        }
    };
    ZekTestServer server(AesSettings(), PushTwiceAndWait);
    Reconnecting socket;
    // Set before Connect starts the network thread, because the handler reads it there.
    socket.port = server.Port();
    ASSERT_EQ(socket.Connect("127.0.0.1", server.Port(), 5, 0, 0, 0, kGreeting, 21, 1000, 0), 1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return socket.result != -1; })) << "the push never came";
    EXPECT_EQ(socket.result, 0);
    EXPECT_EQ(socket.IsConnected(), 1) << "the refused start closed the connection";
    // Closed here rather than left to the destructor, so that the thread has ended before the
    // members its handler uses are destroyed.
    socket.Close();
    server.Join();
}

} // namespace
