#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Process.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/PrivateRuntimeFolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

using testsupport::TempFolder;
namespace fs = std::filesystem;

// A named pipe the started program writes into: reading it waits for the program itself, with a
// generous bound so a program that never starts fails the test instead of hanging it.
class Fifo {
public:
    explicit Fifo(fs::path path) : path_(std::move(path))
    {
        mkfifo(path_.c_str(), 0600);
        fd_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~Fifo()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    const fs::path& path() const { return path_; }

    // Everything written until the writer closes, or nullopt when no writer came.
    std::optional<std::string> ReadAll()
    {
        std::string text;
        bool sawWriter = false;
        while (true) {
            pollfd p{fd_, POLLIN, 0};
            const int ready = poll(&p, 1, 20000);
            if (ready <= 0) {
                return std::nullopt;
            }
            char buffer[512];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
                sawWriter = true;
            } else if (n == 0 && (sawWriter || (p.revents & POLLHUP) != 0)) {
                return text;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return std::nullopt;
            }
        }
    }

private:
    fs::path path_;
    int fd_ = -1;
};

// Arguments a shell would take apart; each must reach the program as one argument, byte for byte.
const std::vector<std::string> kCraftedArguments = {
    "$(touch pwned)",
    "`id`; rm -rf /nonexistent-$$ && echo | cat > out",
    "'single' \"double\" \\back\\slash",
    "  spaces  and\ttabs ",
    "line\nbreak",
    "-n",
    "*?[a-z]~",
    "\xD6\xD0\xCE\xC4\x81\x5C", // 中文乗 in GBK
    "",
};

TEST(ProcessTest, ArgumentsArriveVerbatim)
{
    TempFolder folder;
    int index = 0;
    for (const std::string& arg : kCraftedArguments) {
        Fifo fifo(folder / ("out" + std::to_string(index++)));
        std::string error;
        ASSERT_TRUE(
            platform::StartProgram("/bin/sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", arg, fifo.path()}, &error))
            << error;
        EXPECT_EQ(fifo.ReadAll(), arg);
    }
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

// The started program is not our child, and the helper between is already reaped: nothing is left
// for anyone to wait for, so no zombie can stay behind.
TEST(ProcessTest, LeavesNoChildToReap)
{
    TempFolder folder;
    Fifo fifo(folder / "done");
    ASSERT_TRUE(platform::StartProgram("/bin/sh", {"-c", "printf %s \"$PPID\" > \"$1\"", "sh", fifo.path()}));
    const std::optional<std::string> parent = fifo.ReadAll();
    ASSERT_TRUE(parent.has_value());
    EXPECT_NE(*parent, std::to_string(getpid()));
    int status = 0;
    errno = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(ProcessTest, ProgramWithoutAFolderIsFoundInPath)
{
    TempFolder folder;
    // A folder of the program's name earlier in PATH is passed over.
    fs::create_directories(folder / "bin" / "sh");
    platform::testing::ScopedEnv path("PATH", (folder.Path().string() + "/bin:/usr/bin:/bin").c_str());
    Fifo fifo(folder / "out");
    std::string error;
    ASSERT_TRUE(platform::StartProgram("sh", {"-c", "printf ok > \"$1\"", "sh", fifo.path()}, &error)) << error;
    EXPECT_EQ(fifo.ReadAll(), "ok");
}

TEST(ProcessTest, ReportsAProgramThatCannotStart)
{
    TempFolder folder;
    // A program of that name in the current folder is not run: only PATH is searched.
    const fs::path oldCurrent = fs::current_path();
    fs::current_path(folder.Path());
    folder.Write("mrvt-no-such-program", "#!/bin/sh\nexit 0\n");
    chmod((folder / "mrvt-no-such-program").c_str(), 0700);
    folder.Write("plain.txt", "not a program");
    chmod((folder / "plain.txt").c_str(), 0600);
    struct Case {
        const char* what;
        fs::path program;
    };
    const Case cases[] = {
        {"missing", folder / "missing"},
        {"not executable", folder / "plain.txt"},
        {"a folder", folder.Path()},
        {"not in PATH, only in the current folder", "mrvt-no-such-program"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::StartProgram(c.program, {"x"}, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    EXPECT_FALSE(platform::StartProgram("/bin/sh", {std::string("a\0b", 3)})) << "NUL inside an argument";
    fs::current_path(oldCurrent);
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stand-in browser hands its one argument to the fifo named beside it.
        folder_.Write("opener", "#!/bin/sh\nprintf %s \"$1\" > \"$0.fifo\"\n");
        chmod((folder_ / "opener").c_str(), 0700);
        platform::SetUrlOpenerForTesting(folder_ / "opener");
    }
    void TearDown() override { platform::SetUrlOpenerForTesting({}); }

    TempFolder folder_;
};

TEST_F(OpenUrlTest, HandsWebAddressesToTheBrowser)
{
    const std::pair<std::string, std::string> cases[] = {
        {"http://example.com/advert/window/7/qv.htm", "http://example.com/advert/window/7/qv.htm"},
        {"HTTPS://example.com/a?b=c&d=$(id)", "HTTPS://example.com/a?b=c&d=$(id)"},
        {"https://files.example.com/x y", "https://files.example.com/x y"},
        // http://example.com/中
        {"http://example.com/\xD6\xD0", "http://example.com/中"},
    };
    for (const auto& [url, arrived] : cases) {
        Fifo fifo(folder_ / "opener.fifo");
        std::string error;
        ASSERT_TRUE(platform::OpenUrl(url, &error)) << url << ": " << error;
        EXPECT_EQ(fifo.ReadAll(), arrived);
        fs::remove(fifo.path());
    }
}

TEST_F(OpenUrlTest, RefusesWhatIsNotAWebAddress)
{
    const std::string cases[] = {
        "-x http://example.com",
        "--help",
        "file:///etc/passwd",
        "/etc/passwd",
        "javascript:alert(1)",
        "mailto:someone@example.com",
        "ftp://files.example.com/x",
        "FTP://files.example.com/x",
        "http:example.com",
        "http://",
        " http://example.com",
        "http://example.com/\nsecond line",
        "http://example.com/\r",
        "http://example.com/\x7F",
        std::string("http://example.com/\0x", 20),
        "",
    };
    for (const std::string& url : cases) {
        std::string error;
        EXPECT_FALSE(platform::OpenUrl(url, &error)) << url;
        EXPECT_FALSE(error.empty()) << url;
        // The opener of a signed address keeps the same rule.
        error.clear();
        EXPECT_FALSE(platform::OpenSecretUrl(url, &error)) << url;
        EXPECT_FALSE(error.empty()) << url;
    }
}

// A signed address never shows on a command line: the browser gets a page of the user's own that
// forwards to it.
TEST_F(OpenUrlTest, ASecretAddressGoesThroughAPrivatePageNotTheCommandLine)
{
    testsupport::PrivateRuntimeFolder runtime;
    Fifo fifo(folder_ / "opener.fifo");
    const std::string url = "https://example.com/pay?uid=1001&sign=secret\"<x>";
    std::string error;
    ASSERT_TRUE(platform::OpenSecretUrl(url, &error)) << error;
    const std::string argument = fifo.ReadAll().value_or("");
    EXPECT_EQ(argument.find("secret"), std::string::npos) << argument;
    ASSERT_EQ(argument.rfind("file://" + runtime.SocketFolder().string() + "/page-", 0), 0u) << argument;
    const fs::path page = argument.substr(7);
    struct stat st {};
    ASSERT_EQ(stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string html = testsupport::ReadTestFile(page);
    EXPECT_NE(html.find("url=https://example.com/pay?uid=1001&amp;sign=secret&quot;&lt;x&gt;\""), std::string::npos)
        << html;
    EXPECT_FALSE(platform::OpenSecretUrl("file:///etc/passwd", &error)) << "the same addresses as OpenUrl";
}

// Watched, the opener's end tells whether anything showed the page: one that finds no program for
// it fails; one that is still showing it when the wait is over counts as shown.
TEST_F(OpenUrlTest, AWatchedOpenerThatFailsIsReportedAndOneThatRunsOnIsNot)
{
    // The wait is long for those that end (a busy machine starts them slowly) and short for the
    // one that does not.
    const struct {
        const char* what;
        const char* script;
        int waitMs;
        bool opened;
    } cases[] = {
        {"no program for the page", "#!/bin/sh\nexit 3\n", 30000, false},
        {"killed", "#!/bin/sh\nkill -9 $$\n", 30000, false},
        {"shown", "#!/bin/sh\nexit 0\n", 30000, true},
        {"still showing it", "#!/bin/sh\nexec sleep 5\n", 200, true},
    };
    for (const auto& c : cases) {
        folder_.Write("watched", c.script);
        chmod((folder_ / "watched").c_str(), 0700);
        platform::SetUrlOpenerForTesting(folder_ / "watched");
        std::string error;
        EXPECT_EQ(platform::OpenUrl("http://example.com/", &error, c.waitMs), c.opened) << c.what;
        EXPECT_EQ(error.empty(), c.opened) << c.what << ": " << error;
        EXPECT_EQ(platform::OpenFolder(folder_.Path(), &error, c.waitMs), c.opened) << c.what << ", a folder";
    }
}

TEST_F(OpenUrlTest, OnlyAFolderNamedFromTheRootIsShown)
{
    folder_.Write("file", "x");
    const fs::path cases[] = {"relative", folder_ / "missing", folder_ / "file", ""};
    for (const fs::path& path : cases) {
        std::string error;
        EXPECT_FALSE(platform::OpenFolder(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    Fifo fifo(folder_ / "opener.fifo");
    std::string error;
    ASSERT_TRUE(platform::OpenFolder(folder_.Path(), &error)) << error;
    EXPECT_EQ(fifo.ReadAll(), folder_.Path().string());
}

TEST_F(OpenUrlTest, ReportsAMissingBrowser)
{
    platform::SetUrlOpenerForTesting(folder_ / "no-browser");
    std::string error;
    EXPECT_FALSE(platform::OpenUrl("http://example.com/", &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
