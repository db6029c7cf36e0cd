// LimitedChild on POSIX, the parent's side: the worker is started (never through a shell) by one
// thread that lasts as long as the process, in namespaces of its own where the system gives them,
// with its channel on its standard input and output and a pipe of ours on its standard error; the
// worker walls itself in (LimitedChildWorker.cpp) before it reads. The parent counts each job's
// processor time, stops the worker between jobs and seals the block an answer fills.
#include "platform/LimitedChild.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/BackendLibrary.h"
#include "platform/ByteOrder.h"
#include "platform/Paths.h"

extern char** environ;

namespace platform {

namespace {

constexpr std::size_t kLengthBytes = 4;
constexpr std::size_t kAnswerHeadBytes = 12; // the answer's length, the block's bytes it filled
// How long a worker that broke off its channel is given to end by itself, so that the reason it
// ended (a crash, its processor time) can be told; then it is ended.
constexpr int kEndingGraceMs = 1000;
// How often a job's processor time is looked at while the parent waits for the answer.
constexpr int kCpuWatchMs = 50;
// What a worker may use between its answer and the stop that rests it (its last steps back to
// the channel); more, and it worked on after it answered.
constexpr std::int64_t kRestingCpuNs = 100'000'000;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's report of a worker's fault is what tells a failing test why: it goes to the log
// whole.
constexpr std::size_t kSaidPerJob = 256 * 1024;
#else
// A worker's warnings for one job, into the log; a page that makes it write on and on fills no disk.
constexpr std::size_t kSaidPerJob = 4096;
#endif
constexpr char kWallsLine[] = "walls: ";
// What a start's child could not do, when it could not.
constexpr int kStepExec = 1;
constexpr int kStepClone = 2;

bool Fail(std::string* error, const std::string& why)
{
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The milliseconds poll may wait before the deadline (-1: no deadline).
int WaitMs(std::chrono::steady_clock::time_point deadline)
{
    if (deadline == std::chrono::steady_clock::time_point::max()) {
        return -1;
    }
    // Rounded up: a wait that ends before the deadline is no time-out.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Reaps the process off the caller's thread: a large process takes a while to be taken down.
void ReapLater(int pid)
{
    const auto reap = [pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    };
    try {
        std::thread(reap).detach(); // it touches nothing but the process number
    } catch (const std::system_error&) {
        reap(); // no thread to be had: a wait here rather than a process left behind
    }
}

void CloseIfOpen(int& descriptor)
{
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}

// recv that closes whatever descriptor comes with the bytes: a worker hands none over.
ssize_t ReceiveRefusingDescriptors(int channel, void* into, std::size_t length)
{
    iovec part{into, length};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(16 * sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
    if (got < 0) {
        return got;
    }
    for (cmsghdr* at = CMSG_FIRSTHDR(&message); at != nullptr; at = CMSG_NXTHDR(&message, at)) {
        if (at->cmsg_level != SOL_SOCKET || at->cmsg_type != SCM_RIGHTS) {
            continue;
        }
        const std::size_t count = (at->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int received = -1;
            std::memcpy(&received, CMSG_DATA(at) + i * sizeof(int), sizeof received);
            close(received);
        }
    }
    return got;
}

// --- Where what the workers say goes ---

std::mutex gReportMutex;
std::function<void(const std::string&)>& ReportSink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}
// The programs whose walls were told already.
std::set<std::string>& WallsTold()
{
    static std::set<std::string> told;
    return told;
}

void Report(const std::string& line)
{
    std::lock_guard lock(gReportMutex);
    if (ReportSink()) {
        ReportSink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// --- Starting a worker ---

// What the child of a start needs, made before it is made: it may call nothing but the system. The
// child writes where it failed into the plan, whose memory it shares until it has exec'd.
struct SpawnPlan {
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    int channel = -1; // the worker's end, on its standard input and output
    int said = -1;    // the write end of the pipe on its standard error
    int failedStep = 0;
    int failedErrno = 0;
};

// What a start could not do.
struct SpawnFailure {
    int step = 0; // kStepExec or kStepClone
    int error = 0;
};

// Ends the child of a start that could not go on, saying where and why.
__attribute__((no_sanitize("address", "thread", "undefined"), noreturn)) void Abandon(SpawnPlan* plan, int step)
{
    plan->failedStep = step;
    plan->failedErrno = errno;
    syscall(SYS_exit, 127);
    __builtin_unreachable();
}

// The child of a start, on a stack of its own in the spawner's memory, which waits until it has
// exec'd or ended: nothing but system calls (no allocation, no lock, no sanitizer's hook), as in a
// child of a process with threads. In namespaces of its own it keeps its user and group unmapped:
// the system takes them for what they are outside, and the worker is no one inside, with no
// capability once it execs.
__attribute__((no_sanitize("address", "thread", "undefined"))) int SpawnChild(void* argument)
{
    auto* plan = static_cast<SpawnPlan*>(argument);
    // It ends when the spawner's thread does, that is with this process however it goes.
    syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    // Every descriptor it keeps is 3 or above (AboveStandard), so none is overwritten before it moves.
    if (syscall(SYS_dup3, plan->channel, STDIN_FILENO, 0) < 0 ||
        syscall(SYS_dup3, plan->channel, STDOUT_FILENO, 0) < 0 || syscall(SYS_dup3, plan->said, STDERR_FILENO, 0) < 0) {
        Abandon(plan, kStepExec);
    }
    // Nothing of ours beyond those three, whichever thread opened it.
    syscall(SYS_close_range, STDERR_FILENO + 1, ~0U, 0U);
    // Every signal as a new program has it (the client ignores some), none blocked.
    struct {
        unsigned long handler = 0; // SIG_DFL
        unsigned long flags = 0;
        unsigned long restorer = 0;
        unsigned long mask = 0;
    } byDefault;
    for (int signal = 1; signal < 65; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP) {
            syscall(SYS_rt_sigaction, signal, &byDefault, nullptr, sizeof byDefault.mask);
        }
    }
    const unsigned long none = 0;
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
    syscall(SYS_execve, plan->path, plan->argv, plan->envp);
    Abandon(plan, kStepExec);
}

// Whether workers start in namespaces of their own: not known until the first start, and the
// system's answer then holds for the process's life.
enum class Namespaces { kUnknown, kGiven, kNotGiven };
std::atomic<Namespaces> gNamespaces{Namespaces::kUnknown};

// A descriptor at 3 or above, so that the child's moves onto 0, 1 and 2 never overwrite it before
// it has moved; -1 when none can be had.
int AboveStandard(int descriptor)
{
    if (descriptor < 0 || descriptor > STDERR_FILENO) {
        return descriptor;
    }
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(descriptor);
    return moved;
}

using CloneCall = int (*)(int (*)(void*), void*, int, void*, ...);

// The system's clone. The thread sanitizer's stand-in for it takes a child that shares this
// process's memory for a fork whose child it marks in that memory, which then has this process
// refuse to start any thread.
CloneCall SystemClone()
{
#if defined(__SANITIZE_THREAD__)
    static const CloneCall system = [] {
        void* library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        void* found = library != nullptr ? dlsym(library, "clone") : nullptr;
        return found != nullptr ? reinterpret_cast<CloneCall>(found) : &clone;
    }();
    return system;
#else
    return &clone;
#endif
}

// The child made on the stack, sharing this process's memory (so that a large client copies
// nothing) in namespaces of its own when asked; the caller waits here until it has exec'd or ended
// (CLONE_VFORK). Its process id, or -1 with *failure.
pid_t Clone(SpawnPlan* plan, char* stackTop, bool namespaces, SpawnFailure* failure)
{
    constexpr int kOwn = CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWIPC;
    plan->failedStep = 0;
    const pid_t pid =
        SystemClone()(SpawnChild, stackTop, CLONE_VM | CLONE_VFORK | SIGCHLD | (namespaces ? kOwn : 0), plan);
    if (pid < 0) {
        *failure = {kStepClone, errno};
        return -1;
    }
    if (plan->failedStep != 0) {
        int ended = 0;
        while (waitpid(pid, &ended, 0) < 0 && errno == EINTR) {
        }
        *failure = {plan->failedStep, plan->failedErrno};
        return -1;
    }
    return pid;
}

// Starts every worker on one thread that lasts as long as the process: a worker's parent-death
// signal comes when the thread that started it ends, so a worker started by a short-lived thread
// would end with that thread.
class Spawner {
public:
    // Never destroyed: its thread waits on it until the process ends.
    static Spawner& Instance()
    {
        static Spawner* spawner = new Spawner;
        return *spawner;
    }
    // The plan carried out on the spawner's thread: the worker's process id, or -1 with *error.
    pid_t Start(SpawnPlan* plan, std::string* error)
    {
        std::unique_lock lock(mutex_);
        if (!running_) {
            Fail(error, "no thread to start workers on");
            return -1;
        }
        idle_.wait(lock, [this] { return plan_ == nullptr; });
        plan_ = plan;
        done_ = false;
        asked_.notify_all();
        idle_.wait(lock, [this] { return done_; });
        const pid_t pid = pid_;
        const SpawnFailure failure = failure_;
        plan_ = nullptr;
        idle_.notify_all();
        if (pid < 0) {
            errno = failure.error;
            Fail(error, SystemError(failure.step == kStepExec ? "exec" : "clone"));
        }
        return pid;
    }

private:
    Spawner()
    {
        try {
            std::thread([this] { Serve(); }).detach();
            running_ = true;
        } catch (const std::system_error&) {
            running_ = false;
        }
    }
    void Serve()
    {
        // The children's stack, one start at a time.
        constexpr std::size_t kStackBytes = 256 * 1024;
        void* stack =
            mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        char* stackTop = stack != MAP_FAILED ? static_cast<char*>(stack) + kStackBytes : nullptr;
        std::unique_lock lock(mutex_);
        while (true) {
            asked_.wait(lock, [this] { return plan_ != nullptr && !done_; });
            SpawnPlan* plan = plan_;
            lock.unlock();
            SpawnFailure failure{kStepClone, ENOMEM};
            pid_t pid = -1;
            bool without = stackTop == nullptr || gNamespaces.load() == Namespaces::kNotGiven;
            if (!without) {
                pid = Clone(plan, stackTop, true, &failure);
                // Not given to this user here (or none left): workers start without them from now.
                without = pid < 0 && failure.step != kStepExec;
                gNamespaces.store(without ? Namespaces::kNotGiven : Namespaces::kGiven);
            }
            if (without && stackTop != nullptr) {
                pid = Clone(plan, stackTop, false, &failure);
            }
            lock.lock();
            pid_ = pid;
            failure_ = failure;
            done_ = true;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable asked_;
    std::condition_variable idle_;
    bool running_ = false;
    SpawnPlan* plan_ = nullptr;
    bool done_ = false;
    pid_t pid_ = -1;
    SpawnFailure failure_;
};

} // namespace

void LimitedChild::SetReportSink(std::function<void(const std::string& line)> sink)
{
    std::lock_guard lock(gReportMutex);
    ReportSink() = std::move(sink);
}

LimitedChild::LimitedChild(std::string program, Limits limits) : program_(std::move(program)), limits_(limits) {}

LimitedChild::~LimitedChild()
{
    End();
    {
        std::lock_guard lock(mutex_);
        ReapEndedLocked();
        if (pid_ > 0) {
            ReapLater(pid_);
            pid_ = -1;
        }
    }
    CloseIfOpen(channel_);
    CloseIfOpen(said_);
    CloseIfOpen(wake_);
}

bool LimitedChild::Start(std::string* error)
{
    std::lock_guard lock(mutex_);
    if (ended_) {
        return Fail(error, program_ + " was ended");
    }
    if (channel_ >= 0) {
        return true;
    }
    const std::filesystem::path folder = ExecutableFolder();
    if (folder.empty()) {
        return Fail(error, program_ + " cannot be started: the program's own folder is not known");
    }
    const std::filesystem::path path = folder / program_;
    if (access(path.c_str(), X_OK) != 0) {
        return Fail(error, SystemPath(path) + " cannot be started: " + std::strerror(errno));
    }
    // Made once: a start that fails keeps it for the next one, and the end closes it.
    if (wake_ < 0) {
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    if (wake_ < 0) {
        return Fail(error, SystemError("eventfd"));
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        return Fail(error, SystemError("socketpair"));
    }
    int said[2];
    if (pipe2(said, O_CLOEXEC) != 0) {
        const std::string why = SystemError("pipe");
        close(pair[0]);
        close(pair[1]);
        return Fail(error, why);
    }
    SpawnPlan plan;
    plan.channel = AboveStandard(pair[1]);
    plan.said = AboveStandard(said[1]);
    // Whether the worker's user is root: the system bounds no thread count of root's.
    std::vector<std::string> owned = {program_,
                                      "--cpu-seconds",
                                      std::to_string(limits_.cpuSecondsPerJob),
                                      "--memory-bytes",
                                      std::to_string(limits_.memoryBytes),
                                      "--root",
                                      geteuid() == 0 ? "1" : "0"};
    std::vector<char*> argv;
    for (std::string& arg : owned) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const std::string pathText = path.string();
    plan.path = pathText.c_str();
    plan.argv = argv.data();
    plan.envp = environ;
    std::string why;
    const pid_t pid = plan.channel >= 0 && plan.said >= 0 ? Spawner::Instance().Start(&plan, &why) : -1;
    if (plan.channel < 0 || plan.said < 0) {
        why = SystemError("descriptors");
    }
    CloseIfOpen(plan.channel);
    CloseIfOpen(plan.said);
    if (pid <= 0) {
        close(pair[0]);
        close(said[0]);
        return Fail(error, SystemPath(path) + " cannot be started: " + why);
    }
    fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    fcntl(said[0], F_SETFL, fcntl(said[0], F_GETFL) | O_NONBLOCK);
    channel_ = pair[0];
    said_ = said[0];
    pid_ = pid;
    resting_ = false;
    jobCpu_ = 0;
    return true;
}

void LimitedChild::End()
{
    std::lock_guard lock(mutex_);
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
    }
    ended_ = true;
    if (wake_ >= 0) {
        eventfd_write(wake_, 1);
    }
}

int LimitedChild::Pid() const
{
    std::lock_guard lock(mutex_);
    return pid_;
}

bool LimitedChild::HasEnded() const
{
    std::lock_guard lock(mutex_);
    if (pid_ <= 0) {
        return ended_;
    }
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

void LimitedChild::ReapEndedLocked()
{
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
    }
}

std::int64_t LimitedChild::CpuNanoseconds() const
{
    const int pid = Pid();
    clockid_t clock{};
    timespec used{};
    if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(used.tv_sec) * 1'000'000'000 + used.tv_nsec;
}

bool LimitedChild::Wake(std::string* error)
{
    const std::int64_t now = CpuNanoseconds();
    if (resting_) {
        resting_ = false;
        if (now >= 0 && restingCpu_ >= 0 && now - restingCpu_ > kRestingCpuNs) {
            End();
            return Fail(error, program_ + " worked on after it had answered");
        }
        std::lock_guard lock(mutex_);
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGCONT);
        }
    }
    jobCpu_ = std::max<std::int64_t>(now, 0);
    jobSaid_.clear();
    jobSaidLeftOut_ = 0;
    return true;
}

void LimitedChild::ReadWhatItSaid()
{
    char chunk[4096];
    while (said_ >= 0) {
        const ssize_t got = read(said_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return; // nothing more now
        }
        if (got == 0) {
            CloseIfOpen(said_);
            return;
        }
        const std::size_t kept = std::min(static_cast<std::size_t>(got), kSaidPerJob - jobSaid_.size());
        jobSaid_.append(chunk, kept);
        jobSaidLeftOut_ += static_cast<std::size_t>(got) - kept;
    }
}

void LimitedChild::ReportWhatItSaid()
{
    ReadWhatItSaid();
    std::size_t at = 0;
    while (at < jobSaid_.size()) {
        std::size_t end = jobSaid_.find('\n', at);
        if (end == std::string::npos) {
            end = jobSaid_.size();
        }
        const std::string line = jobSaid_.substr(at, end - at);
        at = end + 1;
        if (line.empty()) {
            continue;
        }
        if (line.rfind(kWallsLine, 0) == 0) {
            std::lock_guard lock(gReportMutex);
            if (!WallsTold().insert(program_).second) {
                continue;
            }
        }
        Report(program_ + ": " + line);
    }
    if (jobSaidLeftOut_ > 0) {
        Report(program_ + ": (" + std::to_string(jobSaidLeftOut_) + " more bytes it wrote were left out)");
    }
    jobSaid_.clear();
    jobSaidLeftOut_ = 0;
}

std::string LimitedChild::EndedHow()
{
    int pid = 0;
    {
        std::lock_guard lock(mutex_);
        pid = pid_;
    }
    if (pid <= 0) {
        return program_ + " has ended";
    }
    siginfo_t info{};
    bool gone = false;
    for (int waited = 0; waited < kEndingGraceMs && !gone; waited += 5) {
        info = siginfo_t{};
        gone = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
        if (!gone) {
            pollfd wake{wake_, POLLIN, 0};
            if (poll(&wake, 1, 5) > 0) {
                break; // ended by End: the reason is known
            }
        }
    }
    std::string how;
    if (!gone) {
        how = program_ + " broke off its channel";
    } else if (info.si_code == CLD_EXITED) {
        how = program_ + " ended with status " + std::to_string(info.si_status);
    } else {
        const char* name = strsignal(info.si_status);
        how = program_ + " ended by signal " + std::to_string(info.si_status) + " (" + (name != nullptr ? name : "?") +
              ")";
    }
    End();
    std::lock_guard lock(mutex_);
    ReapEndedLocked();
    return how;
}

LimitedChild::Result LimitedChild::Exchange(std::string request, std::size_t maxAnswer, std::size_t blockBytes,
                                            Answer* answer, std::string* error,
                                            std::chrono::steady_clock::time_point deadline)
{
    answer->bytes.clear();
    answer->block.reset();
    std::string why;
    if (!Start(&why)) {
        std::lock_guard lock(mutex_);
        Fail(error, why);
        return ended_ ? Result::kCancelled : Result::kFailed;
    }
    // A request sent ahead is the one: its rest goes first.
    if (!hasAhead_) {
        Prepare(std::move(request), blockBytes);
    }
    hasAhead_ = false;
    if (!aheadError_.empty()) {
        Fail(error, aheadError_);
        ReportWhatItSaid();
        return Result::kFailed;
    }
    // Waits until the channel is ready for the events: 1 ready, 0 ended by End, -1 past the
    // deadline, -2 past the job's processor time. What the worker says meanwhile is read.
    const auto wait = [&](short events) {
        while (true) {
            pollfd fds[3] = {{channel_, events, 0}, {wake_, POLLIN, 0}, {said_, POLLIN, 0}};
            const int left = WaitMs(deadline);
            const int ready = poll(fds, said_ >= 0 ? 3 : 2, left < 0 ? kCpuWatchMs : std::min(left, kCpuWatchMs));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (fds[1].revents != 0) {
                return 0;
            }
            if (said_ >= 0 && fds[2].revents != 0) {
                ReadWhatItSaid();
            }
            const std::int64_t used = CpuNanoseconds();
            if (used >= 0 && used - jobCpu_ > static_cast<std::int64_t>(limits_.cpuSecondsPerJob) * 1'000'000'000) {
                return -2;
            }
            if (fds[0].revents != 0) {
                return 1;
            }
            if (ready < 0 || std::chrono::steady_clock::now() >= deadline) {
                return -1;
            }
        }
    };
    const auto stopped = [&](int waited) {
        if (waited == 0) {
            Fail(error, program_ + " was ended");
            ReportWhatItSaid();
            return Result::kCancelled;
        }
        End();
        Fail(error, waited == -2 ? program_ + " ran out of processor time (" +
                                       std::to_string(limits_.cpuSecondsPerJob) + " s for a job)"
                                 : program_ + " did not answer in time");
        ReportWhatItSaid();
        return Result::kFailed;
    };
    const auto refused = [&](const std::string& reason) {
        End();
        Fail(error, program_ + " " + reason);
        ReportWhatItSaid();
        return Result::kFailed;
    };
    const auto broken = [&] {
        Fail(error, EndedHow());
        ReportWhatItSaid();
        return Result::kFailed;
    };
    while (true) {
        const SendProgress progress = SendSome();
        if (progress == SendProgress::kAll) {
            break;
        }
        if (progress == SendProgress::kBroken) {
            return broken();
        }
        const int waited = wait(POLLOUT);
        if (waited != 1) {
            return stopped(waited);
        }
    }
    std::string().swap(ahead_); // a request with pictures may be large
    std::unique_ptr<SealedBlock> block = std::move(aheadBlock_);
    std::uint8_t head[kAnswerHeadBytes];
    // The answer's length and the block's bytes it filled, then the answer.
    std::size_t got = 0;
    std::size_t expected = 0;
    std::uint64_t filled = 0;
    while (true) {
        const bool inHead = got < kAnswerHeadBytes;
        if (!inHead && got - kAnswerHeadBytes == expected) {
            break;
        }
        const int waited = wait(POLLIN);
        if (waited != 1) {
            return stopped(waited);
        }
        void* into = inHead ? static_cast<void*>(head + got) : answer->bytes.data() + (got - kAnswerHeadBytes);
        const std::size_t length = inHead ? kAnswerHeadBytes - got : expected - (got - kAnswerHeadBytes);
        const ssize_t read = ReceiveRefusingDescriptors(channel_, into, length);
        if (read < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (read <= 0) {
            return broken();
        }
        got += static_cast<std::size_t>(read);
        if (inHead && got == kAnswerHeadBytes) {
            expected = LoadLe32(head);
            filled = LoadLe64(head + kLengthBytes);
            if (expected > maxAnswer) {
                return refused("answered " + std::to_string(expected) + " bytes, more than the " +
                               std::to_string(maxAnswer) + " it may");
            }
            if (filled > (block ? block->Size() : 0)) {
                return refused("filled " + std::to_string(filled) + " bytes of a block of " +
                               std::to_string(block ? block->Size() : 0));
            }
            answer->bytes.resize(expected);
        }
    }
    if (filled > 0) {
        if (!block->Seal(static_cast<std::size_t>(filled), &why)) {
            return refused("answered with a block that cannot be taken: " + why);
        }
        answer->block = std::move(block);
    }
    // The job is done: the worker rests, stopped, until the next one.
    restingCpu_ = CpuNanoseconds();
    {
        std::lock_guard lock(mutex_);
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGSTOP);
            resting_ = true;
        }
    }
    ReportWhatItSaid();
    return Result::kDone;
}

void LimitedChild::SendAhead(std::string request, std::size_t blockBytes)
{
    std::string why;
    if (!Start(&why)) {
        return; // the Exchange says why
    }
    Prepare(std::move(request), blockBytes);
    hasAhead_ = true;
    if (aheadError_.empty()) {
        // A broken channel is the Exchange's to tell.
        (void)SendSome();
    }
}

void LimitedChild::Prepare(std::string request, std::size_t blockBytes)
{
    aheadError_.clear();
    aheadBlock_.reset();
    ahead_.clear();
    aheadSent_ = 0;
    if (request.size() > UINT32_MAX) {
        aheadError_ = "the request is longer than the channel carries";
        return;
    }
    if (!Wake(&aheadError_)) {
        return;
    }
    if (blockBytes > 0) {
        std::string why;
        aheadBlock_ = SealedBlock::Make(blockBytes, &why, false);
        if (!aheadBlock_) {
            aheadError_ = program_ + ": " + why;
            return;
        }
    }
    ahead_ = std::move(request);
}

LimitedChild::SendProgress LimitedChild::SendSome()
{
    std::uint8_t header[kLengthBytes];
    StoreLe32(header, static_cast<std::uint32_t>(ahead_.size()));
    const std::size_t total = kLengthBytes + ahead_.size();
    while (aheadSent_ < total) {
        const bool inHeader = aheadSent_ < kLengthBytes;
        const void* from =
            inHeader ? static_cast<const void*>(header + aheadSent_) : ahead_.data() + (aheadSent_ - kLengthBytes);
        const std::size_t length = inHeader ? kLengthBytes - aheadSent_ : total - aheadSent_;
        iovec part{const_cast<void*>(from), length};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        // The block's descriptor goes with the first bytes.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (aheadSent_ == 0 && aheadBlock_) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* rights = CMSG_FIRSTHDR(&message);
            rights->cmsg_level = SOL_SOCKET;
            rights->cmsg_type = SCM_RIGHTS;
            rights->cmsg_len = CMSG_LEN(sizeof(int));
            const int descriptor = aheadBlock_->Descriptor();
            std::memcpy(CMSG_DATA(rights), &descriptor, sizeof descriptor);
        }
        const ssize_t put = sendmsg(channel_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && errno == EAGAIN) {
            return SendProgress::kSome;
        }
        if (put <= 0) {
            return SendProgress::kBroken;
        }
        aheadSent_ += static_cast<std::size_t>(put);
    }
    return SendProgress::kAll;
}

} // namespace platform
