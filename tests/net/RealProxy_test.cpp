// Through real proxy servers: the proxy connect, then the socket attached to the tunnel speaks to
// the loopback game server. Without the servers the tests skip, but fail under CI=true.
#include <gtest/gtest.h>

#include "net/CProxyConnectSocket.h"
#include "net/CZekSocket.h"
#include "net/ZekStageHeader.h"
#include "tests/support/ProxyServers.h"
#include "tests/support/TestNeeds.h"
#include "tests/support/ZekTestServer.h"
#include "tests/support/ZekWireVectors.h"

using testsupport::Bytes;
using testsupport::RealProxy;
using testsupport::ZekCodecSettings;
using testsupport::ZekReceived;
using testsupport::ZekServerSession;
using testsupport::ZekTestServer;

namespace {

// One proxy set-up with one login attempt. The serverUser and serverPassword pair configures the
// proxy, while user and password are what the client offers; kind is the protocol the client
// speaks to it.
struct RealProxyCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    RealProxy::Kind server;
    std::string serverUser;
    std::string serverPassword;
    int kind;
    std::string user;
    std::string password;
    bool succeeds;
};

class RealProxyTest : public ::testing::TestWithParam<RealProxyCase> {};

TEST_P(RealProxyTest, TunnelCarriesRequestsToTheServer)
{
    const RealProxyCase& c = GetParam();
    std::string error;
    std::unique_ptr<RealProxy> proxy = RealProxy::Start(c.server, c.serverUser, c.serverPassword, &error);
    if (!proxy) {
        MRVT_LACKING("a proxy server: " + error);
    }
    ZekCodecSettings settings;
    settings.key = wirevectors::kVectorKey;
    settings.cipherFlags = kZekMethodAes;
    // The result is twice the request's id, so 21 must come back as 42 and a header that was
    // merely echoed would not pass. The server is up before the tunnel is asked for, because the
    // proxy has to reach its port during the connect.
    ZekTestServer server(settings, [](ZekServerSession& s) {
        s.AnswerRequests([](const ZekReceived& request, std::int32_t* result, Bytes* body) {
            *result = request.header.id * 2;
            *body = request.body;
            return true;
        });
    });

    CProxyConnectSocket tunnel;
    const int connected = tunnel.ConnectThroughProxy("127.0.0.1", server.Port(), c.kind, "127.0.0.1", proxy->Port(),
                                                     c.user.c_str(), c.password.c_str(), 10, 1);
    // Leaves the test on an unexpected outcome, so a zero result further down is the refusal that
    // the case asked for.
    ASSERT_EQ(connected, c.succeeds ? 1 : 0) << proxy->Log();
    if (!connected) {
        testsupport::LoopbackStream::Connect(server.Port()); // releases the server's wait for a client
        return;
    }
    CZekSocket socket(wirevectors::kVectorKey, 128, kZekMethodAes, 0, 1, 4000);
    // The connection already exists, so Attach takes the tunnel's handle where Connect would take
    // an address. The greeting has 20 characters and is passed as 21 bytes, with its terminating
    // zero.
    ASSERT_EQ(socket.Attach(tunnel.Handle(), 0, 0, 0, "Tvwzn! Yifjx Onefcj.", 21, 10000, nullptr, 0, 5), 1);
    ZekEnvelope envelope;
    envelope.replyExpected = 1;
    ZekMessage request;
    request.header.id = 21;
    const Bytes body(6000, 0x42); // two frames
    request.SetBody(body.data(), static_cast<std::int32_t>(body.size()));
    ZekMessage reply;
    int timedOut = -1;
    EXPECT_EQ(socket.SendRequest(envelope, request, &reply, &timedOut, 10000, 0, 0, 1, nullptr, 0), 1) << proxy->Log();
    EXPECT_EQ(reply.header.id, 42);
    EXPECT_EQ(reply.bodyLength, 6000);
    // The socket works on the tunnel's handle and is closed first. The server is joined last, once
    // the client's side is gone.
    socket.Close();
    tunnel.Close();
    server.Join();
}

// Each wrong-password case repeats the set-up of the login case before it and changes only the
// offered password, so the refusal can be put down to that alone.
INSTANTIATE_TEST_SUITE_P(
    Servers, RealProxyTest,
    ::testing::Values(RealProxyCase{"dante_socks4", RealProxy::Kind::Dante, "", "", kProxySocks4, "", "", true},
                      RealProxyCase{"dante_socks5", RealProxy::Kind::Dante, "", "", kProxySocks5, "", "", true},
                      RealProxyCase{"microsocks_socks5_login", RealProxy::Kind::Microsocks, "zekuser", "s3cret",
                                    kProxySocks5, "zekuser", "s3cret", true},
                      RealProxyCase{"microsocks_wrong_password", RealProxy::Kind::Microsocks, "zekuser", "s3cret",
                                    kProxySocks5, "zekuser", "wrong", false},
                      RealProxyCase{"tinyproxy_http_basic", RealProxy::Kind::Tinyproxy, "zekuser", "s3cret", kProxyHttp,
                                    "zekuser", "s3cret", true},
                      RealProxyCase{"tinyproxy_wrong_password", RealProxy::Kind::Tinyproxy, "zekuser", "s3cret",
                                    kProxyHttp, "zekuser", "wrong", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
