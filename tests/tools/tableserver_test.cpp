// The tableserver program: a robots' table with --rounds ends by itself with status 0 after its
// rounds, printing its port first and one log line per message; options it cannot use and key files
// it must not use end it with status 2 before it listens; SIGTERM ends it cleanly. A log file of its
// own is private and rolls over.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ToolRunner.h"
#include "platform/Paths.h"
#include "platform/posix/ChildProcess.h"
#include "tests/support/LoopbackStream.h"
#include "tests/support/WaitUntil.h"

namespace {

// Three lines of 32 hex digits, 16 bytes each. The refusal test looks for the opening digits of
// the third line in the program's messages, so a change to that line has to be carried over there.
constexpr const char* kKeys = "000102030405060708090a0b0c0d0e0f\n"
                              "101112131415161718191a1b1c1d1e1f\n"
                              "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf\n";

// Writes the text into the tool's folder and returns its full path. The permissions are set
// explicitly once the file exists, so the umask has no say in them; the default lets only the
// owner read and write, which the program accepts for a key file.
std::string WriteKeys(ToolRunner& tool, const std::string& name, const std::string& text,
                      std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_write)
{
    tool.WriteFile(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    std::filesystem::permissions(tool.PathOf(name), perms);
    return tool.PathOf(name);
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // The search resumes one character after the last match, so overlapping matches count too:
    // "aa" is found twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(TableServerProgram, PlaysItsRoundsAndEnds)
{
    ToolRunner tool;
    const std::string keys = WriteKeys(tool, "keys", kKeys);
    // With no humans to wait for and no robot delay the table plays on its own, so the run needs
    // no client and ends after the third round.
    ASSERT_EQ(tool.Run("tableserver",
                       {"--key-file", keys, "--humans", "0", "--robot-delay", "0", "--rounds", "3", "--seed", "4"}),
              0)
        << tool.Errors();
    // Searching backwards from position 0 can match only at the very start, so this demands that
    // the port line comes before any other output.
    EXPECT_EQ(tool.Output().rfind("listening port=", 0), 0u) << tool.Output();
    EXPECT_EQ(Count(tool.Errors(), "round 3 ends"), 1u) << tool.Errors();
    EXPECT_EQ(Count(tool.Errors(), "send id=211080"), 3u) << "one result per round";
    EXPECT_EQ(Count(tool.Errors(), "round 4 starts"), 0u);
    EXPECT_NE(tool.Errors().find("stopped"), std::string::npos);
}

TEST(TableServerProgram, RefusesWhatItCannotUse)
{
    ToolRunner tool;
    const std::string keys = WriteKeys(tool, "keys", kKeys);
    // The keys themselves are the good ones; just the read bits for group and others differ, so a
    // refusal can come only from the permissions.
    const std::string open = WriteKeys(tool, "open", kKeys,
                                       std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    const std::string two =
        WriteKeys(tool, "two", "000102030405060708090a0b0c0d0e0f\n101112131415161718191a1b1c1d1e1f\n");
    // Each row has one thing wrong: a port above 65535, more humans than the five chairs, a
    // negative delay, an option without its value, digits followed by a letter, an unknown option,
    // and so on. The last three rows vary the key file instead: missing, readable by others, and
    // one line short.
    const std::vector<std::vector<std::string>> cases = {
        {"--key-file", keys, "--port", "70000"},
        {"--key-file", keys, "--humans", "6"},
        {"--key-file", keys, "--robot-delay", "-1"},
        {"--key-file", keys, "--rounds"},
        {"--key-file", keys, "--seed", "12x"},
        {"--key-file", keys, "--frobnicate", "1"},
        {"--key-file", keys, "--keep-replays", "0"},
        {"--key-file", keys, "--log-bytes", "100"},
        {"--key-file", keys, "--level-titles", "a||b"},
        {"--key-file", keys, "--level-titles", std::string(32, 'x')},
        {"--key-file", tool.PathOf("missing")},
        {"--key-file", open},
        {"--key-file", two},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(tool.Run("tableserver", args), 2) << args.back() << ": " << tool.Errors();
        EXPECT_EQ(tool.Output(), "") << "nothing listened";
        EXPECT_NE(tool.Errors().find("tableserver: "), std::string::npos);
        EXPECT_EQ(tool.Errors().find("a0a1a2"), std::string::npos) << "no key in a message";
    }
}

TEST(TableServerProgram, ItsLogFileIsPrivateAndRollsOver)
{
    ToolRunner tool;
    const std::string keys = WriteKeys(tool, "keys", kKeys);
    const std::filesystem::path log = tool.PathOf("server.log");
    // The limit is small enough for three rounds of log lines to pass it, so the run leaves a
    // rolled file as well as the current one.
    ASSERT_EQ(tool.Run("tableserver", {"--key-file", keys, "--humans", "0", "--robot-delay", "0", "--rounds", "3",
                                       "--seed", "4", "--log", log.string(), "--log-bytes", "8192"}),
              0)
        << tool.Errors();
    EXPECT_EQ(tool.Errors(), "") << "the lines went to the file";
    std::filesystem::path older = log;
    // Appends to the name itself, giving server.log.1 in the same folder; the /= operator would
    // have made a path below server.log.
    older += ".1";
    for (const std::filesystem::path& file : {log, older}) {
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << file;
        // A file may pass the limit by less than 512 bytes, so with 8192 it has to stay under
        // 8704.
        EXPECT_LT(std::filesystem::file_size(file), 8192u + 512u) << file;
    }
    const auto text = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    EXPECT_NE(text(log).find("stopped"), std::string::npos) << "the newest lines are in the file itself";
    // Rolling may leave this line in either file, so both are searched together; a count of one
    // shows it was neither lost nor written twice.
    EXPECT_EQ(Count(text(log) + text(older), "round 3 ends"), 1u);
    // A link at the log's name is refused: the lines would go wherever it points.
    std::filesystem::create_symlink(tool.PathOf("elsewhere"), tool.PathOf("linked.log"));
    // The link's target does not exist, so a server that followed the link while opening its log
    // would create it; the check for "elsewhere" below would show that.
    EXPECT_EQ(tool.Run("tableserver", {"--key-file", keys, "--log", tool.PathOf("linked.log")}), 2);
    EXPECT_NE(tool.Errors().find("the log cannot be opened"), std::string::npos) << tool.Errors();
    EXPECT_FALSE(std::filesystem::exists(tool.PathOf("elsewhere")));
}

TEST(TableServerProgram, APortInUseIsReportedWithTheSystemsReason)
{
    ToolRunner tool;
    const std::string keys = WriteKeys(tool, "keys", kKeys);
    // Holds its port until the test ends, so the port is still taken while the server tries to
    // listen on it.
    testsupport::LoopbackListener taken;
    // The options are usable and it is the system that refuses, hence status 1 and not the 2 given
    // for bad options.
    ASSERT_EQ(tool.Run("tableserver", {"--key-file", keys, "--port", std::to_string(taken.Port())}), 1)
        << tool.Errors();
    EXPECT_EQ(tool.Output(), "") << "nothing listened";
    EXPECT_NE(tool.Errors().find("tableserver: cannot listen on 127.0.0.1:" + std::to_string(taken.Port()) +
                                 ": Address already in use\n"),
              std::string::npos)
        << tool.Errors();
}

TEST(TableServerProgram, EndsCleanlyOnSigterm)
{
    // With a replay folder the server has a writing thread, which must not take the signal.
    for (const bool replays : {false, true}) {
        SCOPED_TRACE(replays ? "with replays" : "without replays");
        ToolRunner tool;
        const std::string keys = WriteKeys(tool, "keys", kKeys);
        platform::ChildProcess server;
        // Started directly as a child, because the tool's Run returns only with the exit status
        // and this server has to be still running when it is told to stop. Without --rounds it
        // does not end by itself.
        const std::filesystem::path program = platform::NativePath(platform::ProgramFolder()) / "tableserver";
        std::vector<std::string> args = {"--key-file", keys};
        if (replays) {
            args.insert(args.end(), {"--replays", tool.PathOf("replays")});
        }
        ASSERT_TRUE(server.Start(program, args, tool.PathOf("output")));
        const auto output = [&] {
            std::ifstream in(tool.PathOf("output"));
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        };
        // The port line shows that the server is up; a signal sent sooner could reach it while it
        // is still starting and end it before it can stop in order.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return output().find("listening port=") != std::string::npos; }))
            << output();
        server.Stop(5000);
        EXPECT_EQ(server.Wait(0), 0) << output();
        // Status 0 together with this last line tells an orderly stop from a process that merely
        // went away.
        EXPECT_NE(output().find("stopped"), std::string::npos) << output();
    }
}

} // namespace
