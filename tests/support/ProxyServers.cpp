/*
 * Runs a real proxy server for the lifetime of one object. Start makes a private folder, writes
 * the server's configuration there, launches it and polls its port until a connection succeeds.
 * The process and the folder belong to the RealProxy from the moment they exist, so each failing
 * return cleans up through the destructor.
 */
#include "tests/support/ProxyServers.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "tests/support/LoopbackStream.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

namespace testsupport {

namespace {

std::filesystem::path NewFolder()
{
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        std::filesystem::path p = std::filesystem::temp_directory_path() / ("mrvt-proxy-" + std::to_string(rd()));
        std::error_code ec;
        // False without an error means that the name exists already; another random name is tried
        // then, up to 100 in all. The empty path tells the caller that none worked.
        if (std::filesystem::create_directory(p, ec)) {
            std::filesystem::permissions(p, std::filesystem::perms::owner_all, ec);
            return p;
        }
    }
    return {};
}

std::uint16_t FreePort()
{
    // The listener holds the port only until this returns, which frees the number for the server
    // but also for anyone else.
    LoopbackListener probe;
    return probe.Port();
}

} // namespace

std::unique_ptr<RealProxy> RealProxy::Start(Kind kind, const std::string& user, const std::string& password,
                                            std::string* error)
{
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<RealProxy> proxy(new RealProxy());
    proxy->folder_ = NewFolder();
    if (proxy->folder_.empty()) {
        *error = "no temporary folder";
        return nullptr;
    }
    const std::filesystem::path& dir = proxy->folder_;
    const std::filesystem::path output = dir / "output.txt";
    // A port taken by someone else between the probe and the server's bind gives one more try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Picked anew for each attempt, and the configuration is written again with it.
        const std::uint16_t port = FreePort();
        const std::string portText = std::to_string(port);
        std::string name;
        std::vector<std::string> args;
        // Dante gets no user name or password; the other two ask for them only when user is not
        // empty.
        switch (kind) {
        case Kind::Dante:
            name = "danted";
            WriteTestFile(dir / "danted.conf", "logoutput: " + (dir / "danted.log").string() +
                                                   "\n"
                                                   "internal: 127.0.0.1 port = " +
                                                   portText +
                                                   "\n"
                                                   "external: 127.0.0.1\n"
                                                   "socksmethod: none\n"
                                                   "clientmethod: none\n"
                                                   "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                                   "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 }\n");
            args = {"-f", (dir / "danted.conf").string(), "-p", (dir / "danted.pid").string(), "-N", "1"};
            break;
        case Kind::Microsocks:
            name = "microsocks";
            args = {"-i", "127.0.0.1", "-p", portText};
            if (!user.empty()) {
                args.insert(args.end(), {"-u", user, "-P", password});
            }
            break;
        case Kind::Tinyproxy:
            name = "tinyproxy";
            WriteTestFile(dir / "tinyproxy.conf",
                          "Port " + portText +
                              "\n"
                              "Listen 127.0.0.1\n"
                              "Timeout 60\n"
                              "Allow 127.0.0.1\n"
                              "MaxClients 20\n"
                              "LogLevel Info\n"
                              "LogFile \"" +
                              (dir / "tinyproxy.log").string() + "\"\n" +
                              (user.empty() ? "" : "BasicAuth " + user + " " + password + "\n"));
            // The -d keeps tinyproxy in the foreground, so that process_ follows the server itself
            // and not a parent that exits at once.
            args = {"-d", "-c", (dir / "tinyproxy.conf").string()};
            break;
        }
        const std::filesystem::path program = platform::FindProgram(name);
        if (program.empty()) {
            *error = name + " is not installed";
            return nullptr;
        }
        // A program that is missing or cannot be launched ends the whole start; only a server that
        // never accepted a connection leads to another attempt.
        if (!proxy->process_.Start(program, args, output, error)) {
            return nullptr;
        }
        // Ready once it accepts a connection; a server that ends instead has failed to start.
        auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        // The limit holds per attempt, so a server that runs without listening can cost three
        // times kWaitLimit.
        while (proxy->process_.Running() && std::chrono::steady_clock::now() < deadline) {
            if (LoopbackStream::Connect(port)) {
                proxy->port_ = port;
                return proxy;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The old server must be gone before the next attempt reuses process_ and the folder. The
        // error text after the loop reads the logs while proxy still lives, since its destructor
        // deletes them.
        proxy->process_.Stop();
    }
    *error = "the proxy server did not start listening:\n" + proxy->Log();
    return nullptr;
}

RealProxy::~RealProxy()
{
    // Stopped first, so that the server no longer writes into the folder being removed. The error
    // code keeps a failed removal from throwing out of the destructor.
    process_.Stop();
    std::error_code ec;
    if (!folder_.empty()) {
        std::filesystem::remove_all(folder_, ec);
    }
}

std::string RealProxy::Log() const
{
    std::string text;
    for (const char* name : {"output.txt", "danted.log", "tinyproxy.log"}) {
        // Which files exist depends on the server: microsocks, for one, has no log file of its own
        // here.
        if (std::filesystem::exists(folder_ / name)) {
            text += std::string("--- ") + name + "\n" + ReadTestFile(folder_ / name);
        }
    }
    return text;
}

} // namespace testsupport
