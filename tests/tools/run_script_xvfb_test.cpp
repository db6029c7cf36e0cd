// tools/run.sh with the built programs and a stand-in client: it makes the key file once (the
// user's only, five random keys) in the user's config folder, starts the table server and the web
// server on free ports, then the lobby, which writes the allowed-domain list and starts the client
// with its own arguments and a lobby command line that names the running server; when the client
// ends, the servers are stopped cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestNeeds.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ReadTestFile;

constexpr const char* kLobbyClass = "DireZaduFrame";

std::string Quote(const std::string& text)
{
    if (text.find('\'') != std::string::npos) {
        throw std::invalid_argument("quote in a test path");
    }
    return "'" + text + "'";
}

// The client's stand-in: it keeps its arguments, and connects to the port of the lobby command line
// (its last argument, field 11) to show that the server listens there while the client runs.
constexpr const char* kFakeClient = R"(#!/usr/bin/env bash
out=$(dirname "$0")/../client
printf '%s\n' "$@" >"$out.args"
echo "the client speaks"
IFS='|' read -ra field <<<"${@: -1}"
if exec 3<>"/dev/tcp/${field[1]}/${field[11]}"; then echo connected >"$out.connect"; fi
exit 0
)";

// Long enough for a client built with a sanitizer on a busy machine; still within the test's limit.
constexpr int kRunLimitSeconds = 200;

class RunScript : public ::testing::Test {
protected:
    RunScript()
    {
        const fs::path built = platform::NativePath(platform::ProgramFolder());
        fs::create_directories(bin());
        for (const char* tool : {"tableserver", "lobbystub"}) {
            fs::create_symlink(built / tool, bin() / tool);
        }
        std::ofstream(bin() / "mrvt") << kFakeClient;
        fs::permissions(bin() / "mrvt", fs::perms::owner_all);
        fs::create_directories(runtime());
        fs::permissions(runtime(), fs::perms::owner_all);
    }

    // The built client in place of the stand-in.
    void UseBuiltClient()
    {
        const fs::path built = platform::NativePath(platform::ProgramFolder());
        fs::remove(bin() / "mrvt");
        fs::create_symlink(built / "mrvt", bin() / "mrvt");
    }

    fs::path bin() const { return top.Path() / "bin"; }
    fs::path runtime() const { return top.Path() / "runtime"; }
    fs::path keys() const { return top.Path() / "config/mrvt/keys"; }
    fs::path serverLog() const { return top.Path() / "state/mrvt/tableserver.log"; }

    // run.sh with the arguments; its exit status. Its output goes to top/run.out.
    int Run(const std::string& args)
    {
        const fs::path script = fs::path(MRVT_SOURCE_DIR) / "tools/run.sh";
        // No display and no sound device: the client's window stays in memory.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + RuntimeEnvironment() +
                                    " SDL_AUDIODRIVER=dummy MRVT_RUN_BIN=" + Quote(bin().string()) +
                                    " XDG_CONFIG_HOME=" + Quote((top.Path() / "config").string()) +
                                    " XDG_STATE_HOME=" + Quote((top.Path() / "state").string()) +
                                    " XDG_DATA_HOME=" + Quote((top.Path() / "data").string()) +
                                    " XDG_CACHE_HOME=" + Quote((top.Path() / "cache").string()) + " timeout " +
                                    std::to_string(kRunLimitSeconds) + " bash " + Quote(script.string()) + " " + args +
                                    " >" + Quote((top.Path() / "run.out").string()) + " 2>&1";
        const int status = std::system(command.c_str());
        return status < 0 ? -1 : (status >> 8) & 0xFF;
    }
    std::string Output() const { return ReadTestFile(top.Path() / "run.out"); }
    // The runtime folder the run is given, or none (a login over ssh, a container) with the
    // temporary folder in top; the display, when the test has one.
    std::string RuntimeEnvironment() const
    {
        // The software renderer on a display: Mesa's software GL brings threads of its own, which the
        // thread sanitizer's run cannot see into.
        std::string environment = display.empty() ? ""
                                                  : "DISPLAY=" + Quote(display) +
                                                        " SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 ";
        if (noRuntimeFolder) {
            return "-u XDG_RUNTIME_DIR " + environment + "TMPDIR=" + Quote(top.Path().string());
        }
        return environment + "XDG_RUNTIME_DIR=" + Quote(runtime().string());
    }
    // run.sh in the background with the built client, until the client has entered the table;
    // false when it did not within the run's limit.
    bool StartUntilEntered(std::future<int>* run)
    {
        UseBuiltClient();
        *run = std::async(std::launch::async, [this] { return Run(""); });
        return testsupport::WaitUntil(
            [&] {
                // Reading the log now and then is enough; the run takes seconds.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return ReadTestFile(serverLog()).find("entered link=1 user=1001 chair=0") != std::string::npos;
            },
            std::chrono::seconds(kRunLimitSeconds - 20));
    }
    // The client's process id, from the lobby's journal; -1 when it is not there.
    int ClientPid() const
    {
        std::smatch pid;
        const std::string output = Output();
        return std::regex_search(output, pid, std::regex("\nclient-started pid=([0-9]+)\n")) ? std::stoi(pid[1]) : -1;
    }

    bool noRuntimeFolder = false;
    std::string display; // empty: none

    testsupport::TempFolder top{"mrvt-run-"};
};

TEST_F(RunScript, StartsServerLobbyAndClientWithKeysMadeOnce)
{
    ASSERT_EQ(Run("--one 'two words'"), 0) << Output();

    // The key file: the user's only, in a folder of the user's only, five 16-byte keys.
    ASSERT_TRUE(fs::exists(keys())) << Output();
    EXPECT_EQ(fs::status(keys()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(keys().parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    const std::string keyText = ReadTestFile(keys());
    std::istringstream lines(keyText);
    std::vector<std::string> entries;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#') {
            entries.push_back(line);
        }
    }
    ASSERT_EQ(entries.size(), 5u) << keyText;
    for (const std::string& entry : entries) {
        EXPECT_TRUE(std::regex_match(entry, std::regex("[0-9a-f]{32}"))) << entry;
    }
    EXPECT_NE(entries[2], entries[3]) << "the server's and the lobby's keys differ";
    EXPECT_EQ(Output().find(entries[2]), std::string::npos) << "no key is shown";

    // The client got its own arguments and a lobby command line naming the server, which listened.
    const std::string args = ReadTestFile(top.Path() / "client.args");
    const std::string log = ReadTestFile(serverLog());
    std::smatch port;
    ASSERT_TRUE(std::regex_search(log, port, std::regex("listening 127\\.0\\.0\\.1:([0-9]+)"))) << log;
    EXPECT_EQ(args.rfind("--one\ntwo words\n", 0), 0u) << args;
    EXPECT_TRUE(std::regex_search(
        args,
        std::regex("\\|127\\.0\\.0\\.1\\|1\\|[0-9]+\\|0\\|1001\\|0\\|0\\|0\\|0\\|[^|]*\\|" + port[1].str() + "\\|")))
        << args;
    EXPECT_EQ(ReadTestFile(top.Path() / "client.connect"), "connected\n") << Output() << log;
    EXPECT_NE(log.find("accepted link=1"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos) << "the server was stopped cleanly\n" << log;
    EXPECT_EQ(ReadTestFile(top.Path() / "state/mrvt/mrvt.out"), "the client speaks\n");
    EXPECT_TRUE(std::regex_search(Output(), std::regex("web server on 127\\.0\\.0\\.1:[0-9]+"))) << Output();
    // The lobby wrote the allowed-domain list (one record) into the user's data folder, which stands
    // for the platform's folder where no platform is installed.
    EXPECT_EQ(ReadTestFile(top.Path() / "data/mrvt/Share/advert/domain.dat").size(), 64u) << Output();

    // The server's log, which holds the deal's seed, and the web server's, which the advert pages'
    // requests reach, are the user's only.
    const fs::path webLog = top.Path() / "state/mrvt/web.log";
    for (const fs::path& file : {serverLog(), webLog}) {
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << file;
    }

    // A second run keeps the keys and starts a server again; a log an older run left open is closed.
    fs::permissions(serverLog(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::permissions(webLog, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    ASSERT_EQ(Run(""), 0) << Output();
    EXPECT_EQ(ReadTestFile(keys()), keyText);
    EXPECT_NE(ReadTestFile(serverLog()).find("stopped"), std::string::npos);
    for (const fs::path& file : {serverLog(), webLog}) {
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << file;
    }

    // A key file of an earlier run, without entry 4, keeps its keys and gets that entry.
    const std::string older = keyText.substr(0, keyText.rfind(entries[4]));
    std::ofstream(keys(), std::ios::trunc) << older;
    ASSERT_EQ(Run(""), 0) << Output();
    const std::string added = ReadTestFile(keys());
    EXPECT_EQ(added.rfind(older, 0), 0u);
    EXPECT_TRUE(std::regex_match(added.substr(older.size()), std::regex("[0-9a-f]{32}\n"))) << added;
}

TEST_F(RunScript, TheBuiltClientOpensItsWindowAndEntersTheTable)
{
    // The test reaches the lobby's window in the runtime folder the run uses.
    const platform::testing::ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime().c_str());
    std::future<int> run;
    const bool entered = StartUntilEntered(&run);
    // Closing the lobby ends the run: the client, which watches the lobby's window, ends with it.
    const HWND lobby = FindWindow(kLobbyClass);
    EXPECT_NE(lobby, 0u) << "the lobby's window";
    PostMessage(lobby, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.get(), 0) << "the client's own status\n"
                            << Output() << ReadTestFile(top.Path() / "state/mrvt/mrvt.out");
    // The client's window was announced to the lobby, which sent its start-up record; the client
    // then entered the table at the seat the record gives.
    EXPECT_TRUE(entered) << Output();
    EXPECT_NE(Output().find("\nready "), std::string::npos) << Output();
    EXPECT_NE(Output().find("\nstartup-sent "), std::string::npos) << Output();
    EXPECT_NE(Output().find("\nclient-ended 0"), std::string::npos) << Output();
    const std::string log = ReadTestFile(serverLog());
    EXPECT_NE(log.find("recv link=1 chair=-1 id=201001"), std::string::npos) << "the version check\n" << log;
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;
    // The player has one name at the live table and in the server's records (its replays, the
    // others' boards), whichever stand-in gave it.
    std::smatch lobbyName;
    const std::string output = Output();
    ASSERT_TRUE(std::regex_search(output, lobbyName, std::regex("\nstartup-player user=1001 name=([^\n]+)\n")))
        << output;
    EXPECT_NE(log.find("player link=1 user=1001 name=" + lobbyName[1].str() + "\n"), std::string::npos)
        << "the lobby calls the player " << lobbyName[1] << "\n"
        << log;
}

// Ctrl+C or a SIGTERM ends the client as a close of its window does: the server and the lobby are
// told of the leave, and the client ends with status 0. On a display too, where the display
// library would otherwise swallow the signal.
TEST_F(RunScript, AnEndSignalEndsTheClientAsACloseDoes)
{
    testsupport::XvfbServer xvfb;
    for (const bool onDisplay : {false, true}) {
        std::string error;
        if (onDisplay && !xvfb.Start(640, 480, &error)) {
            MRVT_LACKING("an X server (Xvfb): " + error);
        }
        display = onDisplay ? xvfb.Display() : "";
        for (const int signal : {SIGTERM, SIGINT}) {
            const std::string what = std::string(onDisplay ? "on a display, " : "") + strsignal(signal);
            fs::remove(serverLog());
            std::future<int> run;
            const bool entered = StartUntilEntered(&run);
            const int pid = ClientPid();
            EXPECT_TRUE(entered && pid > 0) << what << "\n" << Output();
            if (pid > 0) {
                kill(pid, signal);
            }
            EXPECT_EQ(run.get(), 0) << what << "\n" << Output() << ReadTestFile(top.Path() / "state/mrvt/mrvt.out");
            EXPECT_NE(Output().find("\nleave type=2"), std::string::npos) << what << "\n" << Output();
            EXPECT_NE(ReadTestFile(serverLog()).find("id=201125"), std::string::npos) << what << "\n"
                                                                                      << ReadTestFile(serverLog());
        }
    }
}

TEST_F(RunScript, WithoutARuntimeFolderTheRunMakesItsOwnAndRemovesIt)
{
    noRuntimeFolder = true;
    ASSERT_EQ(Run(""), 0) << Output();
    EXPECT_EQ(ReadTestFile(top.Path() / "client.connect"), "connected\n") << "the client ran\n" << Output();
    for (const fs::directory_entry& entry : fs::directory_iterator(top.Path())) {
        EXPECT_EQ(entry.path().filename().string().rfind("tmp.", 0), std::string::npos)
            << "the run's private folder is gone: " << entry.path();
    }
}

TEST_F(RunScript, TheClientsExitStatusIsTheRunsStatus)
{
    std::ofstream(bin() / "mrvt", std::ios::trunc) << "#!/usr/bin/env bash\nexit 3\n";
    EXPECT_EQ(Run(""), 3) << Output();
    EXPECT_NE(Output().find("\nclient-ended 3"), std::string::npos) << Output();
    EXPECT_NE(ReadTestFile(serverLog()).find("stopped"), std::string::npos) << "the server was stopped all the same";
}

TEST_F(RunScript, AServerThatCannotStartEndsTheRunWithItsReason)
{
    // A key file others may read: the server refuses it, and no client is started.
    fs::create_directories(keys().parent_path());
    std::ofstream(keys()) << "00112233445566778899aabbccddeeff\n";
    fs::permissions(keys(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    EXPECT_EQ(Run(""), 1) << Output();
    EXPECT_NE(Output().find("the table server did not start"), std::string::npos) << Output();
    EXPECT_FALSE(fs::exists(top.Path() / "client.args"));
}

} // namespace
