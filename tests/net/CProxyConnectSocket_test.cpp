// The proxy handshakes against scripted proxies that check every byte the client sends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/CProxyConnectSocket.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "tests/support/LoopbackStream.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"

using testsupport::Bytes;
using testsupport::LoopbackStream;
using testsupport::ScriptedPeer;
using testsupport::ToBytes;
using testsupport::ToHex;
using testsupport::Watchdog;

namespace {

// One exchange of the proxy's script: what the client must send, and what the proxy answers.
struct Exchange {
    // Its length also sets how many bytes the proxy reads before it compares.
    Bytes expect;
    // Written in one go, and only after the expected bytes matched. The last reply of a script may
    // have the tail attached, so that both can reach the client together.
    Bytes reply;
};

// Joins the parts in order, so that protocol bytes and text can be mixed in one message.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

struct ProxyCase {
    const char* name;
    int kind;
    std::string host;
    // The target's port, not the proxy's. 8080 is 0x1F90, hence the bytes 0x1F, 0x90 in the SOCKS
    // scripts.
    unsigned port;
    // Null and "" both stand for no credentials: either way the SOCKS5 greeting offers method 0
    // alone.
    const char* user;
    const char* password;
    std::vector<Exchange> script;
    bool succeeds;
    Bytes tail; // bytes the proxy sends right behind its last answer; they must stay in the stream
};

// Belongs to no handshake. If the client read past the proxy's answer, some of these bytes would
// be missing from the stream afterwards.
const Bytes kTail = ToBytes("XYZ");

// The complete CONNECT request the client must send. auth is the already encoded user:password
// token; when it is empty the header line is left out altogether. The blank line at the end closes
// the request.
std::string HttpConnect(const std::string& target, const std::string& auth)
{
    std::string text = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (!auth.empty()) {
        text += "Proxy-Authorization: Basic " + auth + "\r\n";
    }
    return text + "\r\n";
}

std::vector<ProxyCase> Cases()
{
    const Bytes socks5Ok4 = {5, 0, 0, 1, 10, 1, 2, 3, 0x1F, 0x90};
    const Bytes socks5ConnectByAddress = {5, 1, 0, 1, 10, 1, 2, 3, 0x1F, 0x90};
    // Address type 3 carries a length byte before the name: "game.invalid" has 12 characters.
    const Bytes socks5ConnectByName = Cat({{5, 1, 0, 3, 12}, ToBytes("game.invalid"), {0x1F, 0x90}});
    return {
        {"socks4_address",
         kProxySocks4,
         "10.1.2.3",
         8080,
         nullptr,
         nullptr,
         {{{4, 1, 0x1F, 0x90, 10, 1, 2, 3, 0}, Cat({{0, 90, 0, 0, 0, 0, 0, 0}, kTail})}},
         true,
         kTail},
        {"socks4_refused",
         kProxySocks4,
         "10.1.2.3",
         8080,
         nullptr,
         nullptr,
         {{{4, 1, 0x1F, 0x90, 10, 1, 2, 3, 0}, {0, 91, 0, 0, 0, 0, 0, 0}}},
         false,
         {}},
        {"socks4_wrong_version",
         kProxySocks4,
         "10.1.2.3",
         8080,
         nullptr,
         nullptr,
         {{{4, 1, 0x1F, 0x90, 10, 1, 2, 3, 0}, {4, 90, 0, 0, 0, 0, 0, 0}}},
         false,
         {}},
        {"socks4a_name_to_proxy",
         kProxySocks4a,
         "game.invalid",
         8080,
         nullptr,
         nullptr,
         {{Cat({{4, 1, 0x1F, 0x90, 0, 0, 0, 1, 0}, ToBytes("game.invalid"), {0}}),
           Cat({{0, 90, 0, 0, 0, 0, 0, 0}, kTail})}},
         true,
         kTail},
        {"socks5_no_credentials",
         kProxySocks5,
         "10.1.2.3",
         8080,
         "",
         "",
         {{{5, 1, 0}, {5, 0}}, {socks5ConnectByAddress, Cat({socks5Ok4, kTail})}},
         true,
         kTail},
        {"socks5_credentials",
         kProxySocks5,
         "10.1.2.3",
         8080,
         "user",
         "pass",
         {{{5, 2, 2, 0}, {5, 2}},
          {Cat({{1, 4}, ToBytes("user"), {4}, ToBytes("pass")}), {1, 0}},
          {socks5ConnectByAddress, Cat({socks5Ok4, kTail})}},
         true,
         kTail},
        {"socks5_credentials_skipped_by_method_0",
         kProxySocks5,
         "10.1.2.3",
         8080,
         "user",
         "pass",
         {{{5, 2, 2, 0}, {5, 0}}, {socks5ConnectByAddress, Cat({socks5Ok4, kTail})}},
         true,
         kTail},
        {"socks5_login_refused",
         kProxySocks5,
         "10.1.2.3",
         8080,
         "user",
         "bad",
         {{{5, 2, 2, 0}, {5, 2}}, {Cat({{1, 4}, ToBytes("user"), {3}, ToBytes("bad")}), {1, 1}}},
         false,
         {}},
        {"socks5_asks_login_without_credentials",
         kProxySocks5,
         "10.1.2.3",
         8080,
         nullptr,
         nullptr,
         {{{5, 1, 0}, {5, 2}}},
         false,
         {}},
        {"socks5_no_acceptable_method",
         kProxySocks5,
         "10.1.2.3",
         8080,
         nullptr,
         nullptr,
         {{{5, 1, 0}, {5, 0xFF}}},
         false,
         {}},
        {"socks5_name_and_domain_reply",
         kProxySocks5,
         "game.invalid",
         8080,
         nullptr,
         nullptr,
         {{{5, 1, 0}, {5, 0}},
          {socks5ConnectByName, Cat({{5, 0, 0, 3, 9}, ToBytes("proxy.lan"), {0x1F, 0x90}, kTail})}},
         true,
         kTail},
        {"socks5_ipv6_reply",
         kProxySocks5,
         "10.1.2.3",
         8080,
         nullptr,
         nullptr,
         {{{5, 1, 0}, {5, 0}},
          {socks5ConnectByAddress,
           Cat({{5, 0, 0, 4, 0x20, 1, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x1F, 0x90}, kTail})}},
         true,
         kTail},
        {"socks5_unknown_address_type",
         kProxySocks5,
         "10.1.2.3",
         8080,
         nullptr,
         nullptr,
         {{{5, 1, 0}, {5, 0}}, {socks5ConnectByAddress, {5, 0, 0, 7, 0, 0, 0, 0, 0, 0}}},
         false,
         {}},
        {"socks5_connect_refused",
         kProxySocks5,
         "10.1.2.3",
         8080,
         nullptr,
         nullptr,
         {{{5, 1, 0}, {5, 0}}, {socks5ConnectByAddress, {5, 5, 0, 1, 0, 0, 0, 0, 0, 0}}},
         false,
         {}},
        {"http_no_credentials",
         kProxyHttp,
         "game.invalid",
         8080,
         nullptr,
         nullptr,
         {{ToBytes(HttpConnect("game.invalid:8080", "")),
           Cat({ToBytes("HTTP/1.0 200 Connection established\r\n\r\n"), kTail})}},
         true,
         kTail},
        {"http_basic_only_to_proxy",
         kProxyHttp,
         "10.1.2.3",
         8080,
         "user",
         "pass",
         {{ToBytes(HttpConnect("10.1.2.3:8080", "dXNlcjpwYXNz")),
           Cat({ToBytes("HTTP/1.1 204 No Content\r\nVia: test\r\n\r\n"), kTail})}},
         true,
         kTail},
        {"http_empty_user_sends_no_credentials",
         kProxyHttp,
         "10.1.2.3",
         8080,
         "",
         "pass",
         {{ToBytes(HttpConnect("10.1.2.3:8080", "")), ToBytes("HTTP/1.1 200 OK\r\n\r\n")}},
         true,
         {}},
        {"http_407",
         kProxyHttp,
         "10.1.2.3",
         8080,
         nullptr,
         nullptr,
         {{ToBytes(HttpConnect("10.1.2.3:8080", "")), ToBytes("HTTP/1.1 407 Proxy Authentication Required\r\n\r\n")}},
         false,
         {}},
        {"http_not_http",
         kProxyHttp,
         "10.1.2.3",
         8080,
         nullptr,
         nullptr,
         {{ToBytes(HttpConnect("10.1.2.3:8080", "")), ToBytes("HTXP/1.1 200 OK\r\n\r\n")}},
         false,
         {}},
        {"http_header_without_end",
         kProxyHttp,
         "10.1.2.3",
         8080,
         nullptr,
         nullptr,
         {{ToBytes(HttpConnect("10.1.2.3:8080", "")), Cat({ToBytes("HTTP/1.1 200 OK\r\n"), Bytes(9000, 'a')})}},
         false,
         {}},
    };
}

// Holds no state of its own; each ProxyCase becomes a separate test.
class ProxyScript : public ::testing::TestWithParam<ProxyCase> {};

// Plays one script and checks three things: the bytes the client sent, the result, and that bytes
// behind the proxy's last answer are still unread in the socket.
TEST_P(ProxyScript, SendsExactBytesAndReadsNoFurther)
{
    const ProxyCase& c = GetParam();
    platform::ManualClock clock;
    // Filled by the proxy's script and read here only after Join.
    std::vector<Bytes> seen;
    ScriptedPeer proxy([&](LoopbackStream& s) {
        for (const auto& step : c.script) {
            Bytes got;
            s.ReadExactly(step.expect.size(), &got);
            // Stored before the comparison, so that a wrong message still shows up in the hex
            // check below.
            seen.push_back(got);
            if (got != step.expect || !s.Write(step.reply)) {
                return;
            }
        }
        // The proxy does not hang up after its last answer, so a refusal has to come from the
        // client's reading of the bytes and not from a lost connection.
        s.WaitEnd();
    });

    CProxyConnectSocket socket;
    Watchdog watchdog(clock);
    // The 10 is the time limit in seconds, measured on the manual clock.
    int result =
        socket.ConnectThroughProxy(c.host, c.port, c.kind, "127.0.0.1", proxy.Port(), c.user, c.password, 10, 1);
    bool fired = watchdog.Stop();

    Bytes tail;
    // After a failed handshake there is no tunnel to read, and tail stays empty like the expected
    // one of those cases.
    if (result == 1) {
        // Whatever the proxy sent behind its answer belongs to the tunnel.
        LoopbackStream tunnel(socket.Detach());
        tunnel.ReadExactly(c.tail.size(), &tail, 2000);
    }
    // Comes before Join, because the script may still be waiting for the client's end.
    socket.Close();
    proxy.Join();

    // Has to stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(seen.size(), c.script.size()) << "the client stopped before the script's end";
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(ToHex(seen[i]), ToHex(c.script[i].expect)) << "exchange " << i;
    }
    EXPECT_EQ(result, c.succeeds ? 1 : 0);
    EXPECT_FALSE(fired) << "the connect waited for its time-out instead of answering at once";
    EXPECT_EQ(ToHex(tail), ToHex(c.tail));
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// so the name field of a new case has to keep to that.
INSTANTIATE_TEST_SUITE_P(Handshakes, ProxyScript, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The same handshake with each reply cut into single bytes, so the client must collect a reply
// over several reads and cannot take one read for one message. What the client sends is counted
// but not compared here.
TEST(ProxyConnect, ReplyArrivingByteByByteIsTheSameAsWhole)
{
    platform::ManualClock clock;
    ScriptedPeer proxy([](LoopbackStream& s) {
        Bytes got;
        s.ReadExactly(3, &got);
        const Bytes methodReply = {5, 0};
        // The name form is the demanding one: the full length is known only after the fifth byte,
        // which says 9, making 5 + 9 + 2 = 16 bytes.
        const Bytes connectReply = {5, 0, 0, 3, 9, 'p', 'r', 'o', 'x', 'y', '.', 'l', 'a', 'n', 0x1F, 0x90};
        for (auto b : methodReply) {
            s.Write(Bytes{b});
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // lets each byte arrive on its own
        }
        // The connect request for an IPv4 address is 10 bytes long: 4 of header, 4 of address, 2
        // of port.
        s.ReadExactly(10, &got);
        for (auto b : connectReply) {
            s.Write(Bytes{b});
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        s.WaitEnd();
    });
    CProxyConnectSocket socket;
    Watchdog watchdog(clock);
    EXPECT_EQ(
        socket.ConnectThroughProxy("10.1.2.3", 8080, kProxySocks5, "127.0.0.1", proxy.Port(), nullptr, nullptr, 10, 1),
        1);
    EXPECT_FALSE(watchdog.Stop());
    socket.Close();
}

// A proxy that reads the SOCKS5 greeting and then says nothing.
class SilentProxy {
public:
    // Three bytes are the whole greeting without credentials: version, method count, method 0.
    SilentProxy()
        : peer_([this](LoopbackStream& s) {
              Bytes got;
              s.ReadExactly(3, &got);
              greeted_ = true;
              s.WaitEnd(20000);
          })
    {
    }
    std::uint16_t Port() const { return peer_.Port(); }
    // False when the greeting did not come in time, so callers must check it before they move the
    // clock.
    bool WaitGreeted()
    {
        return testsupport::WaitUntil([this] { return greeted_.load(); });
    }

private:
    // Declared before peer_, whose script sets it: it has to exist before the peer starts and
    // outlive it.
    std::atomic<bool> greeted_{false};
    ScriptedPeer peer_;
};

// Pins the deadline from both sides. At 9999 ms of clock time the connect must still be waiting,
// and at 10000 ms it must return 0 promptly. A second thread moves the clock, as this one is busy
// inside the connect.
TEST(ProxyConnect, SilentProxyFailsAtTheDeadlineOnly)
{
    platform::ManualClock clock;
    SilentProxy proxy;
    // A message sent to a window of the connecting thread returns once the connect's wait has looked
    // at its messages, and so at the clock, once more.
    platform::Window probe;
    // Created on this thread, before the advancer starts, because a message sent from another
    // thread is handled by the thread that owns the window.
    ASSERT_TRUE(probe.Create());
    const HWND window = probe.GetSafeHwnd();
    std::atomic<bool> returned{false};
    std::atomic<bool> waitedAtTheLastMillisecond{false};
    std::atomic<bool> advanced{false};
    // Not atomic: the advancer writes it, and this thread reads it only after join.
    std::chrono::steady_clock::time_point deadlineReached;
    std::thread advancer([&] {
        if (proxy.WaitGreeted()) {
            // One millisecond short of the 10 s limit.
            clock.Advance(9999);
            // Sent twice, since the first message may be answered in a round that was already
            // under way when the clock moved.
            SendMessage(window, WM_USER + 9, 0, 0);
            SendMessage(window, WM_USER + 9, 0, 0);
            waitedAtTheLastMillisecond = !returned;
            // Taken before the last millisecond is added, so the measured time covers the whole
            // reaction to the deadline.
            deadlineReached = std::chrono::steady_clock::now();
        }
        // Runs even if no greeting came, so that advanced is set in any case and the pumping below
        // can end.
        clock.Advance(1);
        advanced = true;
    });
    CProxyConnectSocket socket;
    int result =
        socket.ConnectThroughProxy("10.1.2.3", 8080, kProxySocks5, "127.0.0.1", proxy.Port(), nullptr, nullptr, 10, 1);
    // Set right behind the connect, so that an early return is visible to the advancer when it
    // checks.
    returned = true;
    const auto end = std::chrono::steady_clock::now();
    // A connect that gave up early has left the advancer's messages to this thread.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        // SendMessage blocks the advancer until this thread handles the message. Joining without
        // pumping first could therefore leave both threads waiting for each other.
        platform::PumpUntilIdle();
        return advanced.load();
    }));
    advancer.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(waitedAtTheLastMillisecond) << "gave up before its deadline";
    // This is real time, unlike the deadline itself: the manual clock stands still after the last
    // step.
    EXPECT_LT(end - deadlineReached, std::chrono::seconds(1)) << "went on waiting after its deadline";
    EXPECT_EQ(socket.Handle(), platform::kInvalidSocket) << "a timed-out connect closes its socket";
}

// Ten steps of 1000 ms, each followed by a message, add up to exactly the 10 s limit. A wait that
// restarted its time on a message would need another 10 s after it, and the clock would never get
// there.
TEST(ProxyConnect, MessagesDuringTheWaitDoNotExtendTheDeadline)
{
    platform::ManualClock clock;
    SilentProxy proxy;
    // Read here, since inside the advancer the call would give the advancer's own id.
    DWORD self = GetCurrentThreadId();
    std::thread advancer([&] {
        if (!proxy.WaitGreeted()) {
            return;
        }
        for (int i = 0; i < 10; ++i) {
            clock.Advance(1000);
            PostThreadMessage(self, WM_USER + 7, 0, 0);
        }
    });
    CProxyConnectSocket socket;
    Watchdog watchdog(clock);
    int result =
        socket.ConnectThroughProxy("10.1.2.3", 8080, kProxySocks5, "127.0.0.1", proxy.Port(), nullptr, nullptr, 10, 1);
    EXPECT_FALSE(watchdog.Stop()) << "the messages extended the deadline";
    advancer.join();
    EXPECT_EQ(result, 0);
}

// A name lookup that takes its time: the clock moves by lookupMs before the connect starts.
class SlowLookupSocket : public CProxyConnectSocket {
public:
    // Keeps a reference to the clock, which must therefore outlive the socket.
    SlowLookupSocket(platform::ManualClock& clock, platform::Millis lookupMs) : clock_(clock), lookupMs_(lookupMs) {}
    bool ConnectByName(const std::string& host, unsigned port) override
    {
        // Moves the time first, so that the lookup has used up its share of the limit before the
        // real connecting begins.
        clock_.Advance(lookupMs_);
        return CProxyConnectSocket::ConnectByName(host, port);
    }

private:
    platform::ManualClock& clock_;
    platform::Millis lookupMs_;
};

// The limit counts from the call, not from the established connection. A lookup of 9000 ms leaves
// 1000 ms and the connect succeeds; one of 10000 ms leaves nothing, and it fails although this
// proxy would answer correctly.
TEST(ProxyConnect, TheDeadlineCoversTheNameLookup)
{
    for (const platform::Millis lookupMs : {9000, 10000}) {
        platform::ManualClock clock;
        // Answers by byte count alone, without comparing what it read: 3 bytes of greeting, then
        // 10 of connect request.
        ScriptedPeer proxy([](LoopbackStream& s) {
            Bytes got;
            s.ReadExactly(3, &got);
            s.Write(Bytes{5, 0});
            s.ReadExactly(10, &got);
            s.Write(Bytes{5, 0, 0, 1, 10, 1, 2, 3, 0x1F, 0x90});
            s.WaitEnd();
        });
        SlowLookupSocket socket(clock, lookupMs);
        Watchdog watchdog(clock);
        const int result = socket.ConnectThroughProxy("10.1.2.3", 8080, kProxySocks5, "127.0.0.1", proxy.Port(),
                                                      nullptr, nullptr, 10, 1);
        EXPECT_FALSE(watchdog.Stop()) << lookupMs;
        // Reaching the limit exactly already counts as too late.
        EXPECT_EQ(result, lookupMs < 10000 ? 1 : 0) << "lookup of " << lookupMs << " ms";
        socket.Close();
    }
}

// The quit message is in the queue before the connect begins, and the proxy never answers, so the
// message is what has to end the wait.
TEST(ProxyConnect, QuitDuringTheWaitEndsAtOnceAndIsUsedUp)
{
    platform::ManualClock clock;
    ScriptedPeer proxy([](LoopbackStream& s) { s.WaitEnd(); });
    PostQuitMessage(3);
    CProxyConnectSocket socket;
    Watchdog watchdog(clock);
    EXPECT_EQ(
        socket.ConnectThroughProxy("10.1.2.3", 8080, kProxySocks5, "127.0.0.1", proxy.Port(), nullptr, nullptr, 10, 1),
        0);
    EXPECT_FALSE(watchdog.Stop());
    MSG msg{};
    // PM_REMOVE also takes out a message that was left behind, so that it cannot disturb a later
    // test on this thread.
    EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE)) << "the quit message was left in the queue";
}

// Arguments that must be turned down before any connection is made. Each case has one thing wrong,
// with the remaining arguments usable, so a failure points to the check concerned.
TEST(ProxyConnect, RefusedAtOnce)
{
    struct Case {
        const char* name;
        std::string host;
        int kind;
        std::string proxyHost;
        // A string, not a pointer, so an unset user arrives as "" and not as null.
        std::string user;
        std::string password;
    };
    // One byte over the limit: SOCKS5 stores these lengths in a single byte, which ends at 255.
    // The same limit is expected for a password to an HTTP proxy.
    const std::string longText(256, 'a');
    const std::vector<Case> cases = {
        {"socks4 cannot send a name", "game.invalid", kProxySocks4, "127.0.0.1", "", ""},
        {"unknown kind", "10.1.2.3", 9, "127.0.0.1", "", ""},
        {"empty host", "", kProxySocks5, "127.0.0.1", "", ""},
        {"host with a line break", "a\r\nb", kProxyHttp, "127.0.0.1", "", ""},
        {"host over 255 bytes", longText, kProxySocks5, "127.0.0.1", "", ""},
        {"proxy host over 255 bytes", "10.1.2.3", kProxySocks5, longText, "", ""},
        {"user over 255 bytes", "10.1.2.3", kProxySocks5, "127.0.0.1", longText, "p"},
        {"password over 255 bytes", "10.1.2.3", kProxyHttp, "127.0.0.1", "u", longText},
    };
    platform::ManualClock clock;
    // Really listens, so that an attempted connection would be noticed instead of just failing.
    testsupport::LoopbackListener proxy;
    for (const auto& c : cases) {
        // A new socket per case, so that no case depends on what the one before left behind.
        CProxyConnectSocket socket;
        Watchdog watchdog(clock);
        EXPECT_EQ(socket.ConnectThroughProxy(c.host, 8080, c.kind, c.proxyHost, proxy.Port(), c.user.c_str(),
                                             c.password.c_str(), 10, 1),
                  0)
            << c.name;
        EXPECT_FALSE(watchdog.Stop()) << c.name;
        EXPECT_EQ(proxy.Accept(0), nullptr) << c.name << ": the proxy was contacted";
    }
}

TEST(ProxyConnect, UnreachableProxyFailsAtOnce)
{
    platform::ManualClock clock;
    // Stays alive until the end of the test, so the port is held for the whole connect.
    const testsupport::RefusingPort refusing;
    const std::uint16_t closedPort = refusing.Port();
    ASSERT_NE(closedPort, 0);
    CProxyConnectSocket socket;
    Watchdog watchdog(clock);
    EXPECT_EQ(
        socket.ConnectThroughProxy("10.1.2.3", 8080, kProxySocks5, "127.0.0.1", closedPort, nullptr, nullptr, 10, 1),
        0);
    EXPECT_FALSE(watchdog.Stop());
}

// With kProxyNone the host and port name the target itself, and the empty proxy host and port 0
// must not matter. The connect is complete as soon as the connection stands.
TEST(ProxyConnect, WithoutProxyTheFirstNotificationCompletes)
{
    platform::ManualClock clock;
    ScriptedPeer target([](LoopbackStream& s) {
        // Sent without waiting for anything from the client: a handshake step that tried to read
        // an answer would swallow these bytes, and the read below would miss them.
        s.Write(std::string("hi"));
        s.WaitEnd();
    });
    CProxyConnectSocket socket;
    Watchdog watchdog(clock);
    EXPECT_EQ(socket.ConnectThroughProxy("127.0.0.1", target.Port(), kProxyNone, "", 0, nullptr, nullptr, 10, 1), 1);
    EXPECT_FALSE(watchdog.Stop());
    LoopbackStream tunnel(socket.Detach());
    Bytes got;
    EXPECT_TRUE(tunnel.ReadExactly(2, &got));
    EXPECT_EQ(testsupport::ToText(got), "hi");
}

} // namespace

namespace {

// A proxy socket that records the bind-mode callbacks.
class BindRecorder : public CProxySocket {
public:
    // -1 until a failure is reported; then the mode passed to OnProxyFailed.
    int failedMode = -1;
    int accepted = 0;
    // A list and not a single value, so that a second report would be noticed.
    std::vector<platform::Ipv4Endpoint> listening;

    // Pumps the socket until fn says enough, or a bounded number of rounds passed.
    template <typename Done> void PumpUntil(Done done)
    {
        // done is asked before each round, so a condition already met costs no pumping. Running
        // out of rounds is not reported; callers see it from the fields that did not change.
        for (int i = 0; i < 500 && !done(); ++i) {
            PumpNotifications(10);
        }
    }

protected:
    void OnProxyFailed(int mode) override { failedMode = mode; }
    void OnProxyListening(std::uint32_t address, std::uint16_t port) override { listening.push_back({address, port}); }
    void OnAccept(int error) override
    {
        // A notification that carries an error is not counted as an accepted connection.
        if (error == 0) {
            ++accepted;
        }
    }
};

// What a bind through a scripted proxy came to: the proxy answers the script, then, once the
// client has reported where it listens, sends acceptAnswer and kTail behind it.
struct BindOutcome {
    std::vector<Bytes> seen;
    int failedMode = -1;
    int accepted = 0;
    std::vector<platform::Ipv4Endpoint> listening;
    // Read after the pumping, before the connection is handed over or closed.
    int mode = -1;
    Bytes tail; // what the accepted connection then read
};

// Runs one bind from the request to the accepted connection. The proxy plays the script, holds its
// second answer until the client has reported the listening address, then sends it with kTail
// attached. The results are copied out before the socket gives its connection away, and the tail
// is read from the connection that was accepted.
BindOutcome RunBind(int kind, const std::vector<Exchange>& script, const Bytes& acceptAnswer)
{
    BindOutcome out;
    // Set on this thread and polled from the proxy's script, hence atomic.
    std::atomic<bool> listeningSeen{false};
    ScriptedPeer proxy([&](LoopbackStream& s) {
        for (const auto& step : script) {
            Bytes got;
            s.ReadExactly(step.expect.size(), &got);
            out.seen.push_back(got);
            if (got != step.expect || !s.Write(step.reply)) {
                return;
            }
        }
        // Keeps the two answers apart: sent together, they would not show that the client reports
        // the first one without needing the second.
        if (!testsupport::WaitUntil([&] { return listeningSeen.load(); })) {
            ADD_FAILURE() << "the client never reported where the proxy listens";
            return;
        }
        s.Write(Cat({acceptAnswer, kTail}));
        s.WaitEnd();
    });
    BindRecorder socket;
    EXPECT_TRUE(socket.Create());
    EXPECT_TRUE(socket.ConfigureProxy(kind, "127.0.0.1", proxy.Port()));
    EXPECT_TRUE(socket.ListenThroughProxy({0x0A010203, 8080}));
    // While the handshake runs, the socket's own data calls touch nothing.
    char byte = 'x';
    // A byte let through here would land in the middle of the handshake and break the script's
    // comparison; a receive could take away part of the proxy's answer.
    EXPECT_EQ(socket.Send(&byte, 1), -1);
    EXPECT_EQ(platform::SocketLastError(), platform::WSAEWOULDBLOCK);
    EXPECT_EQ(socket.Receive(&byte, 1), -1);
    EXPECT_EQ(platform::SocketLastError(), platform::WSAEWOULDBLOCK);
    socket.PumpUntil([&] { return !socket.listening.empty() || socket.failedMode != -1; });
    // Set after a failure too, so that the script does not wait for a report that will not come.
    listeningSeen = true;
    socket.PumpUntil([&] { return socket.accepted > 0 || socket.failedMode != -1; });
    out.failedMode = socket.failedMode;
    out.accepted = socket.accepted;
    out.listening = socket.listening;
    out.mode = socket.Mode();
    if (socket.accepted > 0) {
        BindRecorder peer;
        // In a SOCKS bind the accepted connection is the one to the proxy itself, so it moves to
        // peer and leaves this socket without a handle.
        EXPECT_TRUE(socket.AcceptProxied(peer));
        EXPECT_EQ(socket.Handle(), platform::kInvalidSocket);
        LoopbackStream tunnel(peer.Detach());
        tunnel.ReadExactly(kTail.size(), &out.tail, 2000);
        tunnel.Close();
    } else {
        // Nothing was accepted, so this socket still holds the connection, and the proxy's script
        // ends only when it is closed.
        socket.Close();
    }
    // out.seen is filled by the script, so it is complete only from here on.
    proxy.Join();
    return out;
}

// Covers both bind replies, the one with the listening address and the one announcing the peer,
// for SOCKS4 and SOCKS5. Command byte 2 asks for a bind where the connect scripts have 1.
TEST(ProxyBind, SocksProxiesReportWhereTheyListenAndTheAcceptedPeer)
{
    struct Case {
        const char* name;
        int kind;
        std::vector<Exchange> script; // the second answer of the last exchange comes after a pause
        Bytes acceptAnswer;
        platform::Ipv4Endpoint where; // 0 = the proxy's own address
    };
    const std::vector<Case> cases = {
        {"socks4",
         kProxySocks4,
         {{{4, 2, 0x1F, 0x90, 10, 1, 2, 3, 0}, {0, 90, 0x12, 0x34, 0, 0, 0, 0}}},
         {0, 90, 0, 0, 10, 1, 2, 3},
         {0x7F000001, 0x1234}},
        {"socks5",
         kProxySocks5,
         {{{5, 1, 0}, {5, 0}}, {{5, 2, 0, 1, 10, 1, 2, 3, 0x1F, 0x90}, {5, 0, 0, 1, 1, 2, 3, 4, 0x12, 0x34}}},
         {5, 0, 0, 1, 10, 1, 2, 3, 0x1F, 0x90},
         {0x01020304, 0x1234}},
    };
    for (const Case& c : cases) {
        const BindOutcome out = RunBind(c.kind, c.script, c.acceptAnswer);
        EXPECT_EQ(out.failedMode, -1) << c.name;
        // Must stop the test when nothing was reported, as the next check reads the first element.
        ASSERT_EQ(out.listening.size(), 1u) << c.name;
        EXPECT_EQ(out.listening[0], c.where) << c.name;
        EXPECT_EQ(out.accepted, 1) << c.name;
        EXPECT_EQ(out.mode, 0) << c.name;
        EXPECT_EQ(ToHex(out.tail), ToHex(kTail)) << c.name;
        ASSERT_EQ(out.seen.size(), c.script.size()) << c.name;
        for (std::size_t i = 0; i < out.seen.size(); ++i) {
            EXPECT_EQ(ToHex(out.seen[i]), ToHex(c.script[i].expect)) << c.name << " exchange " << i;
        }
    }
}

// The SOCKS5 proxy's second bind reply has the first one's layout: it is read to the length its
// address type gives, and its version and reply code are checked.
TEST(ProxyBind, TheSecondSocks5ReplyIsReadByItsAddressType)
{
    // The same for all the cases up to the first bind reply; they differ in the second one alone.
    const std::vector<Exchange> script = {
        {{5, 1, 0}, {5, 0}}, {{5, 2, 0, 1, 10, 1, 2, 3, 0x1F, 0x90}, {5, 0, 0, 1, 1, 2, 3, 4, 0x12, 0x34}}};
    struct Case {
        const char* name;
        Bytes answer;
        bool accepted;
    };
    // The accepted answers have three lengths: 10 bytes for IPv4, 5 + 9 + 2 = 16 for the name and
    // 4 + 16 + 2 = 22 for IPv6. A client that assumed 10 bytes throughout would leave the rest in
    // front of the tail.
    const Case cases[] = {
        {"ipv4", {5, 0, 0, 1, 10, 1, 2, 3, 0x1F, 0x90}, true},
        {"name", Cat({{5, 0, 0, 3, 9}, ToBytes("peer.host"), {0x1F, 0x90}}), true},
        {"ipv6", Cat({{5, 0, 0, 4}, Bytes(16, 0x20), {0x1F, 0x90}}), true},
        {"wrong version", {4, 0, 0, 1, 10, 1, 2, 3, 0x1F, 0x90}, false},
        {"refused", {5, 2, 0, 1, 10, 1, 2, 3, 0x1F, 0x90}, false},
        {"unknown address type", {5, 0, 0, 9, 10, 1, 2, 3, 0x1F, 0x90}, false},
    };
    for (const Case& c : cases) {
        const BindOutcome out = RunBind(kProxySocks5, script, c.answer);
        EXPECT_EQ(out.accepted, c.accepted ? 1 : 0) << c.name;
        // A bad second answer must be reported as a failure with mode 2, although the listening
        // address was already reported.
        EXPECT_EQ(out.failedMode, c.accepted ? -1 : 2) << c.name;
        EXPECT_EQ(ToHex(out.tail), ToHex(c.accepted ? kTail : Bytes()))
            << c.name << ": the reply was not read to its end";
    }
}

TEST(ProxyBind, HttpCannotListen)
{
    BindRecorder socket;
    ASSERT_TRUE(socket.Create());
    // No proxy runs in this test. Configuring the HTTP kind is allowed, and it is the call to
    // listen that must say no, since HTTP's CONNECT has no counterpart to a SOCKS bind.
    ASSERT_TRUE(socket.ConfigureProxy(kProxyHttp, "127.0.0.1", 1));
    EXPECT_FALSE(socket.ListenThroughProxy({0x0A010203, 8080}));
}

} // namespace
