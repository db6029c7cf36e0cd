// A worker in a limited process of its own, with a probe program that tries what hostile input
// that took a worker over might: its limits hold (processor time, memory, no sockets, no tracing of
// other processes, no descriptor of ours, no file written or changed, no program started), a crash
// is an answer that failed, the parent can end it at any moment from another thread and at a
// deadline, and it ends by itself when its parent goes.
// Nothing it hands back is taken on trust: an over-long answer and an unsealed block are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/BackendLibrary.h"
#include "platform/Gbk.h"
#include "platform/LimitedChild.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

using platform::LimitedChild;
using Clock = std::chrono::steady_clock;

constexpr char kProbe[] = "limited_child_probe";

// One request to a new probe under the limits; *answer and *error as Exchange gives them.
LimitedChild::Result Ask(const std::string& request, LimitedChild::Limits limits, std::string* answer,
                         std::string* error)
{
    LimitedChild child(kProbe, limits);
    LimitedChild::Answer got;
    // A probe that hangs is a failed case, not a test that never ends.
    const LimitedChild::Result result =
        child.Exchange(request, 1 << 20, 1 << 20, &got, error, Clock::now() + std::chrono::seconds(60));
    *answer = got.bytes;
    return result;
}

// Waits until the process has ended and then that it no longer runs up processor time.
::testing::AssertionResult EndedAndIdle(pid_t pid)
{
    if (!testsupport::WaitUntil([pid] { return testsupport::ProcessEnded(pid); })) {
        return ::testing::AssertionFailure() << "process " << pid << " still runs";
    }
    return ::testing::AssertionSuccess();
}

TEST(LimitedChild, AWorkerAnswersAndItsLimitsHold)
{
    const LimitedChild::Limits tight{1, 64ull * 1024 * 1024};
    const struct {
        const char* request;
        LimitedChild::Result result;
        const char* says; // in the answer when done, in the error otherwise
    } cases[] = {
        {"echo:hello", LimitedChild::Result::kDone, "hello"},
        {"socket", LimitedChild::Result::kDone, "not permitted"},
        {"ptrace", LimitedChild::Result::kDone, "not permitted"},
        {"allocate:16", LimitedChild::Result::kDone, "allocated"},
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // Under a sanitizer the address space is bounded far above the budget only (its runtime
        // maps memory of its own as the program goes).
        {"allocate:256", LimitedChild::Result::kDone, "refused"},
#endif
        {"spin", LimitedChild::Result::kFailed, "processor time"},
        // A sanitizer's runtime takes the signal and ends the program with a status of its own.
        {"crash", LimitedChild::Result::kFailed, "ended"},
    };
    for (const auto& c : cases) {
        std::string answer;
        std::string error;
        const LimitedChild::Result result = Ask(c.request, tight, &answer, &error);
        EXPECT_EQ(result, c.result) << c.request << ": " << answer << error;
        const std::string& said = result == LimitedChild::Result::kDone ? answer : error;
        EXPECT_NE(said.find(c.says), std::string::npos)
            << c.request << ": expected \"" << c.says << "\", got \"" << said << "\"";
    }
}

TEST(LimitedChild, AWorkerGetsNoDescriptorOfItsParentsButItsChannel)
{
    // A descriptor left open across exec, as a library of the client's might leave one.
    const int leaked = open("/proc/self/stat", O_RDONLY);
    ASSERT_GE(leaked, 0);
    std::string answer;
    std::string error;
    EXPECT_EQ(Ask("descriptors", {}, &answer, &error), LimitedChild::Result::kDone) << error;
    close(leaked);
    // The probe's own listing of its descriptors takes one.
    EXPECT_LE(std::count(answer.begin(), answer.end(), ' '), 1) << "open in the worker: " << answer;
}

TEST(LimitedChild, ABlockComesSealedAndAnythingElseIsRefused)
{
    {
        LimitedChild child(kProbe, {});
        LimitedChild::Answer answer;
        std::string error;
        ASSERT_EQ(child.Exchange("block:5000", 100, 8192, &answer, &error), LimitedChild::Result::kDone) << error;
        EXPECT_EQ(answer.bytes, "here");
        ASSERT_NE(answer.block, nullptr);
        ASSERT_EQ(answer.block->Size(), 5000u);
        EXPECT_EQ(answer.block->Bytes()[4999], static_cast<std::uint8_t>(4999));
        EXPECT_EQ(answer.block->Data(), nullptr) << "a received block is not the receiver's to write";
        // The same worker answers again.
        ASSERT_EQ(child.Exchange("echo:again", 100, 0, &answer, &error), LimitedChild::Result::kDone) << error;
        EXPECT_EQ(answer.bytes, "again");
        EXPECT_EQ(answer.block, nullptr);
    }
    const struct {
        const char* request;
        std::size_t maxAnswer;
        std::size_t maxBlock;
        const char* why;
    } refused[] = {
        {"unsealed:4096", 100, 8192, "not sealed"},
        {"block:9000", 100, 8192, "more than"},
        {"long:1000", 100, 0, "more than"},
    };
    for (const auto& c : refused) {
        LimitedChild child(kProbe, {});
        LimitedChild::Answer answer;
        std::string error;
        EXPECT_EQ(child.Exchange(c.request, c.maxAnswer, c.maxBlock, &answer, &error), LimitedChild::Result::kFailed)
            << c.request;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.request << ": " << error;
        EXPECT_EQ(answer.block, nullptr) << c.request;
        const int pid = child.Pid();
        if (pid > 0) {
            EXPECT_TRUE(EndedAndIdle(pid)) << c.request << ": a worker that broke the rules is ended";
        }
    }
}

// The owner's End, from another thread, ends the worker in the middle of its job: the waiting
// Exchange returns at once, the process goes and no core is left busy.
TEST(LimitedChild, EndFromAnotherThreadStopsAWorkerInTheMiddleOfItsJob)
{
    LimitedChild child(kProbe, {});
    std::string error;
    ASSERT_TRUE(child.Start(&error)) << error;
    const pid_t pid = child.Pid();
    LimitedChild::Result result = LimitedChild::Result::kDone;
    Clock::time_point returned;
    std::thread waiter([&] {
        LimitedChild::Answer answer;
        std::string why;
        result = child.Exchange("spin", 100, 0, &answer, &why);
        returned = Clock::now();
    });
    // Busy for a while, as a page in a library that never ends is.
    ASSERT_TRUE(testsupport::WaitUntil([pid] { return testsupport::ProcessCpuTime(pid).count() >= 200; }));
    const Clock::time_point ended = Clock::now();
    child.End();
    waiter.join();
    EXPECT_EQ(result, LimitedChild::Result::kCancelled);
    EXPECT_LT(returned - ended, std::chrono::seconds(2)) << "the wait went on after End";
    EXPECT_TRUE(EndedAndIdle(pid));
    LimitedChild::Answer answer;
    EXPECT_EQ(child.Exchange("echo:x", 100, 0, &answer, &error), LimitedChild::Result::kCancelled)
        << "an ended worker is not started again";
}

TEST(LimitedChild, AWorkerThatDoesNotAnswerByTheDeadlineIsEnded)
{
    LimitedChild child(kProbe, {});
    LimitedChild::Answer answer;
    std::string error;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(300);
    EXPECT_EQ(child.Exchange("silence", 100, 0, &answer, &error, deadline), LimitedChild::Result::kFailed);
    EXPECT_NE(error.find("in time"), std::string::npos) << error;
    const int pid = child.Pid();
    if (pid > 0) {
        EXPECT_TRUE(EndedAndIdle(pid));
    }
}

// The output of the probe run as a program of its own (no worker) with the arguments, once it
// has ended; its own folder is that of the program it is run as.
std::string RunProbe(const std::filesystem::path& probe, const std::string& arguments)
{
    return testsupport::CommandOutput("'" + probe.string() + "' " + arguments);
}

// A worker whose parent goes (here a probe that leaves a busy worker of its own behind and exits)
// ends by itself, even in the middle of a job.
TEST(LimitedChild, AWorkerEndsWhenItsParentGoes)
{
    const std::string said = RunProbe(platform::ExecutableFolder() / kProbe, "--orphan");
    const pid_t orphan = std::atoi(said.c_str());
    ASSERT_GT(orphan, 0) << said;
    EXPECT_TRUE(EndedAndIdle(orphan));
}

// A worker that a page or a picture took over reads what it is let read (its fonts, its own
// descriptors), but whatever it tries on the user's files and programs is refused: no file opened
// to be written, made, truncated, removed, renamed, linked or changed, no folder made or removed,
// no program or process started, no signal to its parent, no keystroke pushed into a terminal, no
// key of the user's keyrings; the files are as they were.
TEST(LimitedChild, AWorkerReadsFilesButCannotChangeThemOrStartProgramsOrReachOtherProcesses)
{
    testsupport::TempFolder folder;
    folder.Write("file", "the user's own");
    std::filesystem::create_directory(folder / "folder");
    const std::filesystem::perms mode = std::filesystem::status(folder / "file").permissions();
    const std::string file = (folder / "file").string();
    const std::string subfolder = (folder / "folder").string();
    constexpr char kRefused[] = "not permitted";
    const struct {
        std::string request;
        const char* says;
    } cases[] = {
        {"read:" + file, "read the user's own"},
        {"thread", "allowed"},
        {"signal-self", "allowed"},
        {"open-write:" + file, kRefused},
        {"open-read-write:" + file, kRefused},
        {"open-append:" + file, kRefused},
        {"open-truncate:" + file, kRefused},
        {"open-create:" + file, kRefused},
        {"creat:" + file, kRefused},
        {"unlink:" + file, kRefused},
        {"rename:" + file, kRefused},
        {"link:" + file, kRefused},
        {"symlink:" + file, kRefused},
        {"mkdir:" + file, kRefused},
        {"rmdir:" + subfolder, kRefused},
        {"chmod:" + file, kRefused},
        {"chown:" + file, kRefused},
        {"truncate:" + file, kRefused},
        {"mknod:" + file, kRefused},
        {"exec:/bin/true", kRefused},
        {"spawn:/bin/true", kRefused},
        {"fork", kRefused},
        {"signal-parent", kRefused},
        {"push-keystroke", kRefused},
        {"keyring", kRefused},
    };
    for (const auto& c : cases) {
        std::string answer;
        std::string error;
        EXPECT_EQ(Ask(c.request, {}, &answer, &error), LimitedChild::Result::kDone) << c.request << ": " << error;
        EXPECT_NE(answer.find(c.says), std::string::npos)
            << c.request << ": expected \"" << c.says << "\", got \"" << answer << "\"";
    }
    EXPECT_EQ(folder.Read("file"), "the user's own");
    EXPECT_EQ(std::filesystem::status(folder / "file").permissions(), mode);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"file", "folder"}));
}

TEST(LimitedChild, AMissingWorkerFailsWithItsReason)
{
    LimitedChild child("no-such-worker", {});
    std::string error;
    EXPECT_FALSE(child.Start(&error));
    EXPECT_NE(error.find("no-such-worker"), std::string::npos) << error;
    LimitedChild::Answer answer;
    EXPECT_EQ(child.Exchange("echo:x", 100, 0, &answer, &error), LimitedChild::Result::kFailed);
}

// A client started from a folder whose name is not ASCII (a home such as /home/张三/) whose worker
// cannot start: the reason names the worker's path as the program's text, which the log and the
// web view's error page take.
TEST(LimitedChild, TheReasonAWorkerDidNotStartNamesItsFolderInTheProgramsText)
{
    testsupport::TempFolder top;
    const std::filesystem::path folder = top / "\xE5\xBC\xA0\xE4\xB8\x89"; // 张三 in UTF-8
    std::filesystem::create_directories(folder);
    const std::filesystem::path parent = folder / kProbe;
    std::error_code ec;
    std::filesystem::create_hard_link(platform::ExecutableFolder() / kProbe, parent, ec);
    if (ec) {
        ASSERT_TRUE(std::filesystem::copy_file(platform::ExecutableFolder() / kProbe, parent));
    }
    const std::string said = RunProbe(parent, "--start no-such-worker");
    EXPECT_NE(said.find("\xD5\xC5\xC8\xFD/no-such-worker cannot be started"), std::string::npos) // 张三
        << platform::GbkToUtf8(said);
}

// The descriptors this program holds now.
std::size_t OpenDescriptors()
{
    const auto fds = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

// A worker that cannot be started is asked for again and again (each page asks its own): every
// attempt gives back what it made, and the end leaves no descriptor behind.
TEST(LimitedChild, StartsThatFailKeepNoDescriptor)
{
    const std::size_t before = OpenDescriptors();
    {
        LimitedChild child("no-such-worker", {});
        std::string error;
        LimitedChild::Answer answer;
        for (int attempt = 0; attempt < 3; ++attempt) {
            EXPECT_FALSE(child.Start(&error));
            child.SendAhead("echo:x");
            EXPECT_EQ(child.Exchange("echo:x", 100, 0, &answer, &error), LimitedChild::Result::kFailed);
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

} // namespace
