// The zekprobe tool against the loopback test server, directly and through each real proxy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "net/ZekStageHeader.h"
#include "platform/posix/ChildProcess.h"
#include "tests/support/ProxyServers.h"
#include "tests/support/TestNeeds.h"
#include "tests/support/ZekTestServer.h"
#include "tests/support/ZekWireVectors.h"

using testsupport::Bytes;
using testsupport::RealProxy;
using testsupport::ToBytes;
using testsupport::ZekCodecSettings;
using testsupport::ZekReceived;
using testsupport::ZekServerSession;
using testsupport::ZekTestServer;

namespace {

namespace fs = std::filesystem;

// Runs the real tool as a child process and judges it by its exit status and printed text. The
// tests expect 0 when every request was answered, 1 when one was not and 2 for refused arguments
// or key files.
class ZekProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tool is looked for beside the test binary itself, so the folder the tests are
        // started from does not matter.
        probe_ = fs::read_symlink("/proc/self/exe").parent_path() / "zekprobe";
        if (!fs::exists(probe_)) {
            MRVT_LACKING(probe_.string() + ", which is not built");
        }
        dir_ = fs::temp_directory_path() / ("zekprobe-test-" + std::to_string(std::random_device{}()));
        fs::create_directory(dir_);
        // Entries are counted from 0 over the key lines alone: the f line is 0, the e line is 1,
        // and the key on the file's fifth line is 2, since the comment and the blank line do not
        // count.
        keyFile_ = dir_ / "keys.txt";
        // Entry 2, the one the probe takes by default, holds the test key; the others must not be used.
        WriteKeyFile(keyFile_, "# test keys\n" + std::string(32, 'f') + "\n\n" + std::string(32, 'e') + "\n" +
                                   "000102030405060708090a0b0c0d0e0f\n");
    }
    void TearDown() override
    {
        // The error_code form does not throw for a file that cannot be removed, so cleaning up
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static void WriteKeyFile(const fs::path& path, const std::string& text)
    {
        std::ofstream(path) << text;
        // The probe refuses a key file that others may read, so the mode cannot be left to the
        // umask.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    }

    // Runs the probe; its exit status, with what it printed in *output.
    int Run(const std::vector<std::string>& args, std::string* output)
    {
        platform::ChildProcess child;
        const fs::path out = dir_ / "output.txt";
        std::string error;
        if (!child.Start(probe_, args, out, &error)) {
            // -1 is none of the statuses the tests expect, so the caller's own check fails as
            // well.
            ADD_FAILURE() << error;
            return -1;
        }
        // The output file is read only after the wait, when the child has had its chance to write
        // everything.
        int status = child.Wait(30000);
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        *output = s.str();
        return status;
    }

    static ZekCodecSettings Settings()
    {
        // Key and cipher have to match what the probe uses by default, entry 2 of the key file;
        // otherwise neither side could read the other.
        ZekCodecSettings s;
        s.key = wirevectors::kVectorKey;
        s.cipherFlags = kZekMethodAes;
        return s;
    }

    // Answers request 5 with result 9 and "ok", leaves request 6 unanswered, pushes 77 after the
    // last request, then ends the connection.
    static void Script(ZekServerSession& s)
    {
        Bytes greeting;
        if (!s.ReadGreeting(&greeting)) {
            return;
        }
        ZekReceived got;
        while (s.ReadRequest(&got)) {
            // The body is compared too: 5:01ab on the command line must arrive as the two bytes 01
            // and AB, or no reply is sent. Request 6 matches neither branch, and the loop goes on
            // to wait for the next.
            if (got.header.id == 5 && got.body == Bytes{0x01, 0xAB}) {
                s.Reply(got.serial, 9, ToBytes("ok"));
            }
            // Request 8 gets no reply of its own. It is the signal to push and hang up, so it has
            // to be the last request of a run.
            if (got.header.id == 8) {
                s.Push(77, {0xAB});
                s.Stream().Close();
                return;
            }
        }
    }

    fs::path probe_;
    fs::path dir_;
    fs::path keyFile_;
};

TEST_F(ZekProbe, PrintsRepliesTimeOutsPushesAndTheEnd)
{
    ZekTestServer server(Settings(), Script);
    std::string output;
    int status = Run({"127.0.0.1", std::to_string(server.Port()), "--key-file", keyFile_.string(), "--request",
                      "5:01ab", "--request", "6", "--wait", "300", "--request", "8", "--listen", "5000"},
                     &output);
    server.Join();
    // The body is printed in hexadecimal: o is 6F and k is 6B. The server pushes and closes as
    // soon as it has read request 8, yet both lines are expected after that request's timeout, in
    // the listening phase.
    EXPECT_EQ(output, "reply 5 result=9 body=6f6b\n"
                      "reply 6 failed timed-out=1\n"
                      "reply 8 failed timed-out=1\n"
                      "push id=77 body=ab\n"
                      "status closed\n");
    EXPECT_EQ(status, 1) << "two requests went unanswered";
}

TEST_F(ZekProbe, ExitsZeroWhenEveryRequestIsAnswered)
{
    ZekTestServer server(Settings(), Script);
    std::string output;
    // Upper-case digits must give the same bytes as the 01ab of the test above, or Script would
    // not answer.
    int status = Run(
        {"127.0.0.1", std::to_string(server.Port()), "--key-file", keyFile_.string(), "--request", "5:01AB"}, &output);
    server.Join();
    EXPECT_EQ(output, "reply 5 result=9 body=6f6b\n");
    EXPECT_EQ(status, 0);
}

TEST_F(ZekProbe, RefusesBadArgumentsAndOpenKeyFiles)
{
    const fs::path openKeys = dir_ / "open.txt";
    WriteKeyFile(openKeys, "000102030405060708090a0b0c0d0e0f\n");
    // The helper makes the file private, so the reading right for others is added afterwards. The
    // key in it is a good one; the mode alone is the reason to refuse.
    fs::permissions(openKeys, fs::perms::others_read, fs::perm_options::add);
    const std::string k = keyFile_.string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // No server is started here, so the refusal has to come from the arguments or the key file.
    // 70000 is above the highest port, 65535; abc is a byte and a half; and the key file ends at
    // entry 2, well before 9.
    const std::vector<Case> cases = {
        {"no key file", {"127.0.0.1", "1"}},
        {"no port", {"127.0.0.1", "--key-file", k}},
        {"bad port", {"127.0.0.1", "70000", "--key-file", k}},
        {"odd hex body", {"127.0.0.1", "1", "--key-file", k, "--request", "5:abc"}},
        {"unknown proxy kind", {"127.0.0.1", "1", "--key-file", k, "--proxy", "ftp:127.0.0.1:21"}},
        {"missing key entry", {"127.0.0.1", "1", "--key-file", k, "--key-index", "9"}},
        {"key file others may read", {"127.0.0.1", "1", "--key-file", openKeys.string()}},
        {"unknown option", {"127.0.0.1", "1", "--key-file", k, "--verbose"}},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(Run(c.args, &output), 2) << c.name;
        // These are the first digits of the usable key in both key files.
        EXPECT_EQ(output.find("000102"), std::string::npos) << c.name << ": a key reached the output";
    }
}

// Sets an environment variable that the probe inherits for the life of the object, or makes sure it
// is not set; the old state comes back afterwards.
class ScopedEnvironment {
public:
    // A null value means unset, which differs from an empty string. The name is kept as a pointer
    // and read again in the destructor, so it must outlive the object.
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            // Copied at once, because the setenv or unsetenv below may invalidate the pointer from
            // getenv.
            old_ = old;
            hadOld_ = true;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        if (hadOld_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, perhaps over a newer value.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::string old_;
    // Tells a variable that was set but empty from one that was not set; old_ is empty in both
    // cases.
    bool hadOld_ = false;
};

constexpr char kPasswordVariable[] = "ZEKPROBE_PROXY_PASSWORD";

TEST_F(ZekProbe, AUserWithAnEmptyPasswordNeedsThePasswordInTheEnvironment)
{
    // A password left in the environment of whoever runs the tests would otherwise satisfy the
    // probe.
    ScopedEnvironment unset(kPasswordVariable, nullptr);
    std::string output;
    EXPECT_EQ(
        Run({"127.0.0.1", "1", "--key-file", keyFile_.string(), "--proxy", "socks5:127.0.0.1:1080:zekuser:"}, &output),
        2);
    EXPECT_NE(output.find(kPasswordVariable), std::string::npos) << output;
}

// user and password are what the proxy is started with. What the probe is told sits in
// proxyArgument and passwordVariable, so the two sides can differ, as in the case with a wrong
// password in the environment.
struct ProbeProxyCase {
    const char* name;
    RealProxy::Kind server;
    std::string proxyArgument; // with PORT standing for the proxy's port
    std::string user;
    std::string password;
    const char* passwordVariable = nullptr; // the probe's ZEKPROBE_PROXY_PASSWORD; null: not set
};

class ZekProbeProxy : public ZekProbe, public ::testing::WithParamInterface<ProbeProxyCase> {};

TEST_P(ZekProbeProxy, ReachesTheServerThroughTheProxy)
{
    const ProbeProxyCase& c = GetParam();
    std::string error;
    std::unique_ptr<RealProxy> proxy = RealProxy::Start(c.server, c.user, c.password, &error);
    if (!proxy) {
        MRVT_LACKING("a proxy server: " + error);
    }
    std::string argument = c.proxyArgument;
    // The port is known only once the proxy runs, so it is filled in here; the 4 is the length of
    // PORT, which every proxyArgument must contain.
    argument.replace(argument.find("PORT"), 4, std::to_string(proxy->Port()));
    // The child inherits the environment when Run starts it, so this must come first and last
    // until the run is over.
    ScopedEnvironment environment(kPasswordVariable, c.passwordVariable);
    ZekTestServer server(Settings(), Script);
    std::string output;
    int status = Run({"127.0.0.1", std::to_string(server.Port()), "--key-file", keyFile_.string(), "--proxy", argument,
                      "--request", "5:01ab", "--request", "8", "--wait", "300", "--listen", "5000"},
                     &output);
    server.Join();
    // Only the first line is compared exactly, and the push may stand anywhere after it. Without a
    // line end, npos + 1 wraps to 0 and the empty text fails the comparison.
    EXPECT_EQ(output.substr(0, output.find('\n') + 1), "reply 5 result=9 body=6f6b\n") << output << proxy->Log();
    EXPECT_NE(output.find("push id=77 body=ab\n"), std::string::npos) << output;
    // Script never replies to request 8, so 1 is the status of a good run here.
    EXPECT_EQ(status, 1);
}

// The password pa:ss holds a colon itself, so everything after the user's colon has to be taken as
// the password. The case names become test names, which may hold only letters, digits and
// underscores and must differ.
INSTANTIATE_TEST_SUITE_P(
    Servers, ZekProbeProxy,
    ::testing::Values(ProbeProxyCase{"dante_socks4", RealProxy::Kind::Dante, "socks4:127.0.0.1:PORT", "", ""},
                      ProbeProxyCase{"dante_socks5", RealProxy::Kind::Dante, "socks5:127.0.0.1:PORT", "", ""},
                      ProbeProxyCase{"microsocks_login", RealProxy::Kind::Microsocks,
                                     "socks5:127.0.0.1:PORT:zekuser:pa:ss", "zekuser", "pa:ss"},
                      ProbeProxyCase{"tinyproxy_basic", RealProxy::Kind::Tinyproxy,
                                     "http:127.0.0.1:PORT:zekuser:s3cret", "zekuser", "s3cret"},
                      // The password kept out of the command line, and one given there winning.
                      ProbeProxyCase{"microsocks_password_from_environment", RealProxy::Kind::Microsocks,
                                     "socks5:127.0.0.1:PORT:zekuser:", "zekuser", "pa:ss", "pa:ss"},
                      ProbeProxyCase{"tinyproxy_password_from_environment", RealProxy::Kind::Tinyproxy,
                                     "http:127.0.0.1:PORT:zekuser:", "zekuser", "s3cret", "s3cret"},
                      ProbeProxyCase{"microsocks_command_line_before_environment", RealProxy::Kind::Microsocks,
                                     "socks5:127.0.0.1:PORT:zekuser:pa:ss", "zekuser", "pa:ss", "wrong"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
