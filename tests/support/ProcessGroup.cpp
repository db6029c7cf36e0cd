#include "tests/support/ProcessGroup.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <ios>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TestFiles.h"

namespace testsupport {

namespace {

// The process group of the process whose /proc/<pid>/stat this is, or -1 for a zombie or a process
// that is gone. The fields after the command name: state, parent, group.
pid_t LiveGroupOf(const std::filesystem::path& stat)
{
    const std::string text = ReadTestFile(stat);
    const std::size_t name = text.rfind(')');
    if (name == std::string::npos) {
        return -1;
    }
    char state = 0;
    long parent = 0;
    long group = 0;
    if (std::sscanf(text.c_str() + name + 1, " %c %ld %ld", &state, &parent, &group) != 3 || state == 'Z' ||
        state == 'X') {
        return -1;
    }
    return static_cast<pid_t>(group);
}

} // namespace

ProcessGroup::~ProcessGroup()
{
    (void)Stop();
}

bool ProcessGroup::Start(const std::string& commandLine, std::string* error)
{
    ReapLeader();
    if (!Members().empty()) {
        *error = "a process group is running already";
        return false;
    }
    // Closed by the exec: once the parent reads its end, the child has its session.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        close(started[0]);
        close(started[1]);
        return false;
    }
    if (pid == 0) {
        close(started[0]);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent || setsid() < 0) {
            _exit(127);
        }
        // Everything beyond the standard three goes; the pipe's end with the exec.
        for (int fd = 3; fd < started[1]; ++fd) {
            close(fd);
        }
        close_range(static_cast<unsigned>(started[1]) + 1, ~0U, 0);
        execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
        const int failure = errno;
        (void)!write(started[1], &failure, sizeof failure);
        _exit(127);
    }
    close(started[1]);
    group_ = pid;
    leaderReaped_ = false;
    int failure = 0;
    ssize_t got = 0;
    do {
        got = read(started[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    close(started[0]);
    if (got > 0) {
        ReapLeader();
        *error = std::string("/bin/sh: ") + std::strerror(failure);
        return false;
    }
    return true;
}

bool ProcessGroup::Stop(std::chrono::milliseconds grace)
{
    if (group_ <= 0) {
        return true;
    }
    (void)kill(-group_, SIGTERM);
    bool gone = WaitEmpty(grace);
    if (!gone) {
        (void)kill(-group_, SIGKILL);
        gone = WaitEmpty(kWaitLimit);
    }
    if (gone) {
        group_ = -1;
    }
    return gone;
}

std::vector<pid_t> ProcessGroup::Members() const
{
    // No signal reaches a group with no process at all; a zombie member still takes one.
    if (group_ <= 0 || (kill(-group_, 0) != 0 && errno == ESRCH)) {
        return {};
    }
    return MembersOf(group_);
}

bool ProcessGroup::WaitEmpty(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        ReapLeader();
        if (Members().empty()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        // Reading every process's entry is not free: a look now and then is enough.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<pid_t> ProcessGroup::MembersOf(pid_t group)
{
    std::vector<pid_t> members;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        if (LiveGroupOf(entry.path() / "stat") == group) {
            members.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return members;
}

void ProcessGroup::ReapLeader()
{
    if (leaderReaped_) {
        return;
    }
    int status = 0;
    if (waitpid(group_, &status, WNOHANG) == group_) {
        leaderReaped_ = true;
    }
}

} // namespace testsupport
