// The connect sequence through the real proxy servers, with the settings read from the lobby's ini.
// Without the servers the tests skip, but fail under CI=true.
#include <gtest/gtest.h>

#include <string>

#include "net/CProxySocket.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/core/TableTestApp.h"
#include "tests/support/NotifyCollector.h"
#include "tests/support/ProxyServers.h"
#include "tests/support/TestNeeds.h"

namespace {

using testsupport::RealProxy;
using testsupport::TableTestServer;

// Runs the connect to the loopback table server with a real proxy process in between, and checks a
// refusal as well as the successes. A ProxyCase keeps apart what the proxy is started with and
// what goes into the ini, so the refusal comes from two passwords that differ. The order matters:
// the proxy must run before its port can be written, and the ini must be there before ConnectTo. A
// connect that fails leaves the table server waiting, so the test then opens a plain connection
// itself.
struct ProxyCase {
    const char* name;
    RealProxy::Kind server;
    std::string serverUser;
    std::string serverPassword;
    int kind;
    std::string user;
    std::string password;
    bool connects;
};

class ConnectionProxyTest : public ::testing::TestWithParam<ProxyCase> {
protected:
    SettingsFolders folders;
    FastFrameworkTimes times;
    testsupport::NotifyCollector pushes;
};

TEST_P(ConnectionProxyTest, ConnectsThroughTheLobbysProxyAndChecksTheVersion)
{
    const ProxyCase& c = GetParam();
    std::string error;
    // Declared before app and server, so it is destroyed after them and the proxy stays up while
    // the connection ends.
    std::unique_ptr<RealProxy> proxy = RealProxy::Start(c.server, c.serverUser, c.serverPassword, &error);
    if (!proxy) {
        MRVT_LACKING("a proxy server: " + error);
    }
    folders.SetPlatformProgram();
    SettingsFolders::WriteFile(platform::NativePath(folders.Platform() + "DireZadu.ini"),
                               "[PROXY]\nNeed=1\nHost=127.0.0.1\nPort=" + std::to_string(proxy->Port()) + "\nSock=" +
                                   std::to_string(c.kind) + "\nUser=" + c.user + "\npwd=" + c.password + "\n");
    TableTestApp app;
    app.SeatPlayers();
    TableTestServer::Settings settings;
    settings.codec = app.ServerCodec();
    TableTestServer server(settings);
    int reason = 0;
    const bool connected = app.ConnectTo(server.Port(), pushes.ThreadId(), &reason);
    ASSERT_EQ(connected, c.connects) << proxy->Log();
    if (!connected) {
        // 1 is the reason for a failure at the proxy; a refused direct connect gives 0.
        EXPECT_EQ(reason, 1);
        EXPECT_EQ(app.connection.GetProxyHost(), "127.0.0.1");
        testsupport::LoopbackStream::Connect(server.Port()); // releases the server's wait for a client
        return;
    }
    std::string text;
    int major = 0, minor = 0;
    // The connect alone does not show that data passes both ways; this request needs its reply
    // back through the proxy.
    EXPECT_EQ(app.connection.CheckVersion(&text, &major, &minor), 1) << platform::GbkToUtf8(text) << proxy->Log();
    ASSERT_EQ(server.Greetings().size(), 1u);
    EXPECT_EQ(server.Greetings()[0].size(), 21u);
    app.connection.Disconnect();
}

// The names become part of the test names, so they must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Servers, ConnectionProxyTest,
    ::testing::Values(ProxyCase{"dante_socks4", RealProxy::Kind::Dante, "", "", kProxySocks4, "", "", true},
                      ProxyCase{"dante_socks5", RealProxy::Kind::Dante, "", "", kProxySocks5, "", "", true},
                      ProxyCase{"microsocks_socks5_login", RealProxy::Kind::Microsocks, "zekuser", "s3cret",
                                kProxySocks5, "zekuser", "s3cret", true},
                      ProxyCase{"microsocks_wrong_password", RealProxy::Kind::Microsocks, "zekuser", "s3cret",
                                kProxySocks5, "zekuser", "wrong", false},
                      ProxyCase{"tinyproxy_http_basic", RealProxy::Kind::Tinyproxy, "zekuser", "s3cret", kProxyHttp,
                                "zekuser", "s3cret", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionProxySettings, DefaultsAndAnEmptyProxyHost)
{
    SettingsFolders folders;
    FastFrameworkTimes times;
    folders.SetPlatformProgram();
    // With Need alone set, the port and the kind checked below come from the defaults.
    SettingsFolders::WriteFile(platform::NativePath(folders.Platform() + "DireZadu.ini"), "[PROXY]\nNeed=1\n");
    TableTestApp app;
    app.SeatPlayers();
    TableTestServer::Settings settings;
    settings.codec = app.ServerCodec();
    TableTestServer server(settings);
    int reason = 0;
    EXPECT_FALSE(app.ConnectTo(server.Port(), 0, &reason)) << "an empty proxy host connects nowhere";
    EXPECT_EQ(reason, 1);
    EXPECT_EQ(app.connection.GetProxyHost(), "");
    EXPECT_EQ(app.connection.GetProxyPort(), 1080) << "a missing Port";
    EXPECT_EQ(app.connection.GetProxyKind(), 3) << "a missing Sock: SOCKS5";
    // The failed connect did not reach the table server, which still waits for its client.
    testsupport::LoopbackStream::Connect(server.Port());
    // The same object was loaded with Need=1 before, so the 0 shows that loading a file that is
    // not there turns the proxy off again.
    app.connection.LoadProxySettings(folders.Platform() + "missing.ini");
    EXPECT_EQ(app.connection.UsesProxy(), 0);
}

} // namespace
