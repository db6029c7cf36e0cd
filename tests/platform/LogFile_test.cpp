#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/LogFile.h"
#include "tests/support/TempFolder.h"

namespace {

bool Append(const std::filesystem::path& file, const std::string& line)
{
    return platform::WriteLogFile(file, line.data(), line.size(), true);
}

// Logs are read on this system with tools that take UTF-8: the program's GBK lands as UTF-8, the
// font names and pack names of a start's lines among it.
TEST(LogFileTest, TheProgramsTextLandsAsUtf8)
{
    const testsupport::TempFolder folder;
    // font 宋体 for 聊天框资源包.qvr
    const std::string gbk = "font \xCB\xCE\xCC\xE5 for \xC1\xC4\xCC\xEC\xBF\xF2\xD7\xCA\xD4\xB4\xB0\xFC.qvr\r\n";
    ASSERT_TRUE(Append(folder / "Game.log", gbk));
    // font 宋体 for 聊天框资源包.qvr
    EXPECT_EQ(folder.Read("Game.log"),
              "font \xE5\xAE\x8B\xE4\xBD\x93 for "
              "\xE8\x81\x8A\xE5\xA4\xA9\xE6\xA1\x86\xE8\xB5\x84\xE6\xBA\x90\xE5\x8C\x85.qvr\r\n");
}

// A disk that fills under the logs: lines that cannot be written are lost, the user is told once on
// standard error, and the log itself says how many went once it can be written again. The child
// process stands for the full disk with a file size limit, which the writes meet as the full disk's
// refusals.
TEST(LogFileTest, LinesLostToAFullDiskAreToldOnceAndCountedInTheLogWhenSpaceReturns)
{
    const testsupport::TempFolder folder;
    const std::filesystem::path log = folder / "Game.log";
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(err[1], STDERR_FILENO);
        close(err[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        int failures = Append(log, "first\r\n") ? 0 : 100;
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit full{static_cast<rlim_t>(std::filesystem::file_size(log)), limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &full);
        for (int i = 0; i < 3; ++i) {
            failures += Append(log, "lost\r\n") ? 0 : 1;
        }
        setrlimit(RLIMIT_FSIZE, &limit);
        failures += Append(log, "back\r\n") ? 0 : 100;
        _exit(failures);
    }
    close(err[1]);
    std::string told;
    char buffer[512];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) {
        told.append(buffer, static_cast<std::size_t>(n));
    }
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the three lines past the limit are the ones that fail";
    EXPECT_EQ(told, "mrvt: the log " + log.string() +
                        " cannot be written (File too large): its lines are lost until it can be\n");
    EXPECT_EQ(folder.Read("Game.log"), "first\r\n(3 log lines were lost: File too large)\r\nback\r\n");
}

} // namespace
