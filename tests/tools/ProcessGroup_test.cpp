// The process group the window tests run the game in: its end takes every process the command
// started (children and their children), also straight after the start, also one that ignores the
// polite signal; the command is in a session of its own and gets none of the test program's
// descriptors beyond the standard three.
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/ProcessGroup.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

using testsupport::ProcessGroup;
using testsupport::ReadTestFile;

// The process ids written one a line to the file, once it holds count of them.
std::vector<pid_t> PidsOnceWritten(const std::filesystem::path& file, std::size_t count)
{
    std::vector<pid_t> pids;
    const bool written = testsupport::WaitUntil([&] {
        pids.clear();
        std::istringstream lines(ReadTestFile(file));
        for (long pid = 0; lines >> pid;) {
            pids.push_back(static_cast<pid_t>(pid));
        }
        return pids.size() >= count && ReadTestFile(file).back() == '\n';
    });
    EXPECT_TRUE(written) << ReadTestFile(file);
    return pids;
}

// True while the process runs (a zombie has ended).
bool Alive(pid_t pid)
{
    const std::string stat = ReadTestFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && stat.size() > name + 2 && stat[name + 2] != 'Z';
}

std::string QuotedPath(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

TEST(ProcessGroup, StopEndsEveryProcessTheCommandStartedAndTheirChildren)
{
    testsupport::TempFolder top("mrvt-group-");
    const auto pids = top / "pids";
    // A child, and a subshell with a child of its own, each in the background; the shell waits.
    const std::string command = "sleep 600 & echo $! >>" + QuotedPath(pids) + "; (sleep 600 & echo $! >>" +
                                QuotedPath(pids) + "; wait) & echo $! >>" + QuotedPath(pids) + "; wait";
    ProcessGroup group;
    std::string error;
    ASSERT_TRUE(group.Start(command, &error)) << error;
    EXPECT_EQ(getsid(group.Id()), group.Id()) << "a session of its own";
    EXPECT_EQ(getpgid(group.Id()), group.Id());
    std::vector<pid_t> started = PidsOnceWritten(pids, 3);
    started.push_back(group.Id());
    for (const pid_t pid : started) {
        EXPECT_TRUE(Alive(pid)) << pid;
        EXPECT_EQ(getpgid(pid), group.Id()) << pid;
    }
    EXPECT_GE(group.Members().size(), started.size());

    EXPECT_TRUE(group.Stop());
    for (const pid_t pid : started) {
        EXPECT_FALSE(Alive(pid)) << pid << " outlived the group's end";
    }
    EXPECT_TRUE(group.Members().empty());
    EXPECT_TRUE(ProcessGroup::MembersOf(started.back()).empty());
}

TEST(ProcessGroup, AStopRightAfterTheStartFindsTheGroup)
{
    // The group exists when Start returns: a stop at once cannot come before the session is made.
    for (int i = 0; i < 20; ++i) {
        ProcessGroup group;
        std::string error;
        ASSERT_TRUE(group.Start("exec sleep 600", &error)) << error;
        const pid_t id = group.Id();
        EXPECT_TRUE(group.Stop()) << "run " << i;
        EXPECT_TRUE(ProcessGroup::MembersOf(id).empty()) << "run " << i;
        EXPECT_FALSE(Alive(id)) << "run " << i;
    }
}

TEST(ProcessGroup, AMemberThatIgnoresTheEndSignalIsKilledAfterTheGrace)
{
    testsupport::TempFolder top("mrvt-group-");
    const auto pids = top / "pids";
    ProcessGroup group;
    std::string error;
    // An ignored signal stays ignored in the children.
    ASSERT_TRUE(group.Start("trap '' TERM; sleep 600 & echo $! >" + QuotedPath(pids) + "; wait", &error)) << error;
    const std::vector<pid_t> started = PidsOnceWritten(pids, 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(group.Stop(std::chrono::milliseconds(0)));
    EXPECT_FALSE(Alive(started[0]));
    EXPECT_FALSE(Alive(group.Id() > 0 ? group.Id() : started[0]));
    EXPECT_TRUE(group.Members().empty());
}

TEST(ProcessGroup, TheCommandGetsOnlyTheStandardDescriptorsAndTheDestructorEndsIt)
{
    int inherited[2];
    ASSERT_EQ(pipe(inherited), 0); // without close-on-exec, as a build tool's lock may come
    pid_t id = -1;
    std::set<std::string> descriptors;
    {
        ProcessGroup group;
        std::string error;
        ASSERT_TRUE(group.Start("exec sleep 600", &error)) << error;
        id = group.Id();
        const auto folder = "/proc/" + std::to_string(id);
        // The shell has become the program once its command line says so; the kernel closes the
        // descriptors marked close-on-exec a moment later in the same exec, so a leaked one is one
        // that is still there when the wait ends.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return ReadTestFile(folder + "/cmdline").rfind("sleep", 0) == 0; }));
        (void)testsupport::WaitUntil([&] {
            descriptors.clear();
            for (const auto& entry : std::filesystem::directory_iterator(folder + "/fd")) {
                descriptors.insert(entry.path().filename().string());
            }
            return descriptors == std::set<std::string>{"0", "1", "2"};
        });
    }
    close(inherited[0]);
    close(inherited[1]);
    EXPECT_EQ(descriptors, (std::set<std::string>{"0", "1", "2"}));
    EXPECT_TRUE(ProcessGroup::MembersOf(id).empty()) << "the destructor ends the group";
}

} // namespace
