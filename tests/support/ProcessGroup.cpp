#include "tests/support/ProcessGroup.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ios>
#include <iterator>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>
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

// What a child that could not start says to its parent: the stage that failed and its errno.
struct StartFailure {
    int readOnly = 0; // 1: the read-only view of the folder, 0: the shell's exec
    int error = 0;
};

// The maps of a user namespace that keep the process's own user and group, written before the
// fork (a child of a program with threads only calls what is safe after it).
struct IdMaps {
    char uid[64] = {};
    char gid[64] = {};
};

bool WriteWhole(const char* path, const char* text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const std::size_t length = std::strlen(text);
    const bool written = write(fd, text, length) == static_cast<ssize_t>(length);
    close(fd);
    return written;
}

// In a child of one thread: a mount namespace of its own (as root a plain one, else one in a new
// user namespace that maps the same user and group), then the folder bound over itself and made
// read-only. The flags a namespace may not clear (nosuid, nodev, noexec, the access times) are kept.
bool EnterReadOnlyView(const char* folder, const IdMaps& maps)
{
    if (unshare(CLONE_NEWNS) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteWhole("/proc/self/setgroups", "deny") ||
            !WriteWhole("/proc/self/uid_map", maps.uid) || !WriteWhole("/proc/self/gid_map", maps.gid)) {
            return false;
        }
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(folder, folder, nullptr, MS_BIND | MS_REC, nullptr) != 0) {
        return false;
    }
    struct statvfs now {};
    if (statvfs(folder, &now) != 0) {
        return false;
    }
    unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
    const std::pair<unsigned long, unsigned long> kept[] = {
        {ST_NOSUID, MS_NOSUID},   {ST_NODEV, MS_NODEV},           {ST_NOEXEC, MS_NOEXEC},
        {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME},
    };
    for (const auto& [vfs, mountFlag] : kept) {
        flags |= (now.f_flag & vfs) != 0 ? mountFlag : 0;
    }
    return mount(nullptr, folder, nullptr, flags, nullptr) == 0;
}

IdMaps OwnIdMaps()
{
    IdMaps maps;
    std::snprintf(maps.uid, sizeof maps.uid, "%u %u 1", static_cast<unsigned>(getuid()),
                  static_cast<unsigned>(getuid()));
    std::snprintf(maps.gid, sizeof maps.gid, "%u %u 1", static_cast<unsigned>(getgid()),
                  static_cast<unsigned>(getgid()));
    return maps;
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
    const IdMaps maps = OwnIdMaps();
    const std::string readOnly = readOnly_.string();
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
        StartFailure failure;
        if (!readOnly.empty() && !EnterReadOnlyView(readOnly.c_str(), maps)) {
            failure = {1, errno};
        } else {
            execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
            failure = {0, errno};
        }
        (void)!write(started[1], &failure, sizeof failure);
        _exit(127);
    }
    close(started[1]);
    group_ = pid;
    leaderReaped_ = false;
    StartFailure failure;
    ssize_t got = 0;
    do {
        got = read(started[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    close(started[0]);
    if (got > 0) {
        ReapLeader();
        *error = (failure.readOnly != 0 ? "a read-only view of " + readOnly + ": " : std::string("/bin/sh: ")) +
                 std::strerror(failure.error);
        return false;
    }
    return true;
}

bool ProcessGroup::CanMakeFoldersReadOnly(std::string* why)
{
    const IdMaps maps = OwnIdMaps();
    int result[2];
    if (pipe2(result, O_CLOEXEC) != 0) {
        *why = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        const int failure = EnterReadOnlyView("/tmp", maps) ? 0 : errno;
        (void)!write(result[1], &failure, sizeof failure);
        _exit(0);
    }
    close(result[1]);
    int failure = -1;
    const bool heard = child > 0 && read(result[0], &failure, sizeof failure) == sizeof failure;
    close(result[0]);
    int status = 0;
    if (child > 0) {
        (void)waitpid(child, &status, 0);
    }
    if (!heard || failure != 0) {
        *why =
            "a mount namespace with a read-only folder: " + std::string(heard ? std::strerror(failure) : "no answer");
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
