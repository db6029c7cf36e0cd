// LimitedChild on POSIX: the worker is spawned (never through a shell) with its channel on its
// standard input and output; it limits itself with setrlimit and a seccomp filter before it reads.
#include "platform/LimitedChild.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stddef.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/BackendLibrary.h"
#include "platform/ByteOrder.h"
#include "platform/Paths.h"

extern char** environ;

namespace platform {

namespace {

constexpr std::size_t kLengthBytes = 4;
// How long a worker that broke off its channel is given to end by itself, so that the reason it
// ended (a crash, its processor time) can be told; then it is ended.
constexpr int kEndingGraceMs = 1000;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's runtime maps memory of its own as the program goes (its quarantine, the shadow and
// the records of what the program maps), which a limit counted for the program alone would refuse
// it, and it cannot run on without: under a sanitizer the address space is bounded far above the
// worker's budget only.
constexpr std::uint64_t kRuntimeHeadroom = 8ull * 1024 * 1024 * 1024;
#else
constexpr std::uint64_t kRuntimeHeadroom = 0;
#endif

#if defined(__x86_64__)
constexpr std::uint32_t kFilterArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kFilterArch = AUDIT_ARCH_AARCH64;
#endif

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

// recv that also takes a descriptor handed over with the bytes: the first one is kept in
// *descriptor, any other (or a second one) is closed at once.
ssize_t ReceiveWithDescriptor(int channel, void* into, std::size_t length, int* descriptor)
{
    iovec part{into, length};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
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
            if (*descriptor < 0) {
                *descriptor = received;
            } else {
                close(received);
            }
        }
    }
    return got;
}

// --- In the worker ---

int gCpuSecondsPerJob = 10;

bool ReadFully(int fd, void* out, std::size_t length)
{
    auto* at = static_cast<std::uint8_t*>(out);
    while (length > 0) {
        const ssize_t got = read(fd, at, length);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        at += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteFully(int fd, const void* data, std::size_t length)
{
    const auto* at = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        const ssize_t put = write(fd, at, length);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        at += put;
        length -= static_cast<std::size_t>(put);
    }
    return true;
}

// The process's address space now, in bytes (the first field of /proc/self/statm, in pages).
bool AddressSpaceBytes(std::uint64_t* bytes)
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    if (!(statm >> pages)) {
        return false;
    }
    *bytes = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return true;
}

bool ParseArguments(int argc, char** argv, int* cpuSeconds, std::uint64_t* memoryBytes)
{
    bool cpu = false;
    bool memory = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(argv[i + 1], &end, 10);
        if (errno != 0 || end == argv[i + 1] || *end != '\0') {
            return false;
        }
        if (name == "--cpu-seconds" && value > 0 && value < 3600) {
            *cpuSeconds = static_cast<int>(value);
            cpu = true;
        } else if (name == "--memory-bytes" && value > 0) {
            *memoryBytes = value;
            memory = true;
        } else {
            return false;
        }
    }
    return cpu && memory;
}

// A system call filter being written: a program of classic BPF over each call's number and
// arguments. Each rule for a call answers it (every rule's block ends in a return), so the number
// stays loaded for the next rule; a call that no rule names is allowed.
class CallFilter {
public:
    static constexpr unsigned int kAllow = SECCOMP_RET_ALLOW;
    static constexpr unsigned int kRefuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
    // What the C library takes for a call the system lacks, and does without.
    static constexpr unsigned int kAbsent = SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA);

    CallFilter()
    {
        // A call of another ABI than the program's own is refused whole.
        Load(offsetof(seccomp_data, arch));
        Jump(BPF_JEQ, kFilterArch, 1, 0);
        Return(SECCOMP_RET_KILL_PROCESS);
        Load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
        Jump(BPF_JGE, 0x40000000u, 0, 1); // the x32 calls
        Return(kRefuse);
#endif
    }

    // The call gets the answer, whatever its arguments.
    void Answer(unsigned int call, unsigned int answer)
    {
        Jump(BPF_JEQ, call, 0, 1);
        Return(answer);
    }
    // The call is refused when its argument has any of the bits.
    void RefuseWithAnyOf(unsigned int call, unsigned int argument, unsigned int bits)
    {
        RuleOnArgument(call, argument, BPF_JSET, bits, true);
    }
    // The call is allowed only when its argument has the bit.
    void AllowOnlyWith(unsigned int call, unsigned int argument, unsigned int bit)
    {
        RuleOnArgument(call, argument, BPF_JSET, bit, false);
    }
    // The call is allowed only when its argument is the value.
    void AllowOnlyFor(unsigned int call, unsigned int argument, unsigned int value)
    {
        RuleOnArgument(call, argument, BPF_JEQ, value, false);
    }
    // The call is refused when its argument is one of the values.
    void RefuseFor(unsigned int call, unsigned int argument, std::initializer_list<unsigned int> values)
    {
        const auto count = static_cast<unsigned char>(values.size());
        Jump(BPF_JEQ, call, 0, static_cast<unsigned char>(count + 3));
        LoadArgument(argument);
        unsigned char left = count;
        for (const unsigned int value : values) {
            Jump(BPF_JEQ, value, left--, 0);
        }
        Return(kAllow);
        Return(kRefuse);
    }
    // The program, which lives as long as the filter; every call no rule names is allowed.
    sock_fprog Finish()
    {
        Return(kAllow);
        return sock_fprog{static_cast<unsigned short>(program_.size()), program_.data()};
    }

private:
    // For the call: its argument is tested against k, and the call is refused when the test holds
    // (refuseWhenTrue) or when it fails (otherwise); allowed else.
    void RuleOnArgument(unsigned int call, unsigned int argument, unsigned int test, unsigned int k,
                        bool refuseWhenTrue)
    {
        Jump(BPF_JEQ, call, 0, 4);
        LoadArgument(argument);
        Jump(test, k, refuseWhenTrue ? 0 : 1, refuseWhenTrue ? 1 : 0);
        Return(kRefuse);
        Return(kAllow);
    }
    void Load(std::size_t offset)
    {
        program_.push_back(sock_filter{BPF_LD | BPF_W | BPF_ABS, 0, 0, static_cast<unsigned int>(offset)});
    }
    // The low half of the 64-bit argument: each argument tested is an int or flags below 2^32, and
    // the machines filtered are little-endian.
    void LoadArgument(unsigned int argument)
    {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
        Load(offsetof(seccomp_data, args) + 8 * argument);
    }
    void Jump(unsigned int test, unsigned int k, unsigned char yes, unsigned char no)
    {
        program_.push_back(sock_filter{static_cast<unsigned short>(BPF_JMP | test | BPF_K), yes, no, k});
    }
    void Return(unsigned int answer)
    {
        program_.push_back(sock_filter{BPF_RET | BPF_K, 0, 0, answer});
    }

    std::vector<sock_filter> program_;
};

// What a page or a picture that took its worker over could do to the user beyond the worker, the
// filter refuses (EPERM), each call on every thread:
// - sockets, and with them the network; io_uring, which could open them;
// - the tracing, reading, writing or signalling of other processes (a signal to the worker's own
//   process only: a crash's abort raises one), and the user's keys in the kernel's keyrings;
// - starting a program (execve; a new process, where clone without CLONE_THREAD makes one: threads
//   are made with clone, as clone3 answers that it is not there and its flags cannot be read);
// - files opened for writing, made, truncated, removed, renamed or linked, folders made or removed,
//   and the owner, mode, times or attributes of a file changed: the worker reads the fonts and its
//   request, and writes only to descriptors it has (its channel, standard error, the memory block
//   it made for its answer);
// - a keystroke pushed into the terminal its standard error may be.
bool ShutOutWhatReachesBeyondTheWorker(std::string* error)
{
#if defined(__x86_64__) || defined(__aarch64__)
    const unsigned int refused[] = {
        SYS_socket,
        SYS_ptrace,
        SYS_process_vm_readv,
        SYS_process_vm_writev,
        SYS_execve,
        SYS_execveat,
        SYS_tkill,
        SYS_keyctl,
        SYS_add_key,
        SYS_request_key,
        SYS_unlinkat,
        SYS_renameat2,
        SYS_mkdirat,
        SYS_linkat,
        SYS_symlinkat,
        SYS_fchmod,
        SYS_fchmodat,
        SYS_fchown,
        SYS_fchownat,
        SYS_truncate,
        SYS_mknodat,
        SYS_utimensat,
        SYS_setxattr,
        SYS_lsetxattr,
        SYS_fsetxattr,
        SYS_removexattr,
        SYS_lremovexattr,
        SYS_fremovexattr,
#ifdef SYS_io_uring_setup
        SYS_io_uring_setup,
#endif
#ifdef SYS_openat2
        SYS_openat2, // its flags lie in a record the filter cannot read
#endif
#ifdef SYS_pidfd_send_signal
        SYS_pidfd_send_signal,
#endif
#ifdef SYS_fchmodat2
        SYS_fchmodat2,
#endif
#if defined(__x86_64__)
        SYS_fork,
        SYS_vfork,
        SYS_creat,
        SYS_unlink,
        SYS_rename,
        SYS_renameat,
        SYS_mkdir,
        SYS_rmdir,
        SYS_link,
        SYS_symlink,
        SYS_chmod,
        SYS_chown,
        SYS_lchown,
        SYS_mknod,
        SYS_utime,
        SYS_utimes,
        SYS_futimesat,
#endif
    };
    constexpr unsigned int kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
    const auto self = static_cast<unsigned int>(getpid());
    CallFilter filter;
    for (const unsigned int call : refused) {
        filter.Answer(call, CallFilter::kRefuse);
    }
#ifdef SYS_clone3
    filter.Answer(SYS_clone3, CallFilter::kAbsent);
#endif
    filter.AllowOnlyWith(SYS_clone, 0, CLONE_THREAD);
#if defined(__x86_64__)
    filter.RefuseWithAnyOf(SYS_open, 1, kWriting);
#endif
    filter.RefuseWithAnyOf(SYS_openat, 2, kWriting);
    filter.AllowOnlyFor(SYS_kill, 0, self);
    filter.AllowOnlyFor(SYS_tgkill, 0, self);
    filter.AllowOnlyFor(SYS_rt_sigqueueinfo, 0, self);
    filter.AllowOnlyFor(SYS_rt_tgsigqueueinfo, 0, self);
    filter.RefuseFor(SYS_ioctl, 1, {TIOCSTI, TIOCLINUX});
    const sock_fprog program = filter.Finish();
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return Fail(error, SystemError("no new privileges"));
    }
    // Every thread at once: a sanitizer's runtime may have started one before main.
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) != 0) {
        return Fail(error, SystemError("the system call filter"));
    }
    return true;
#else
    return Fail(error, "no system call filter is written for this machine");
#endif
}

// The parent's end of the channel closes when the parent goes, however it went; the worker then
// ends at once, even in the middle of a job.
bool EndWithTheParent(std::string* error)
{
    const auto watch = [] {
        pollfd channel{STDIN_FILENO, POLLRDHUP, 0};
        while (true) {
            const int ready = poll(&channel, 1, -1);
            if (ready > 0 && (channel.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) {
                _exit(0);
            }
            if (ready < 0 && errno != EINTR) {
                _exit(1);
            }
        }
    };
    try {
        std::thread(watch).detach(); // it ends with the process
    } catch (const std::system_error& e) {
        return Fail(error, std::string("no thread to watch the parent: ") + e.what());
    }
    return true;
}

} // namespace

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
    if (channel_ >= 0) {
        close(channel_);
    }
    if (wake_ >= 0) {
        close(wake_);
    }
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
    std::vector<std::string> owned = {program_, "--cpu-seconds", std::to_string(limits_.cpuSecondsPerJob),
                                      "--memory-bytes", std::to_string(limits_.memoryBytes)};
    std::vector<char*> argv;
    for (std::string& arg : owned) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
    // Nothing of ours beyond the channel and standard error, whichever thread opened it.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pair[1]);
    if (spawned != 0) {
        close(pair[0]);
        return Fail(error, SystemPath(path) + " cannot be started: " + std::strerror(spawned));
    }
    fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    channel_ = pair[0];
    pid_ = pid;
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

void LimitedChild::ReapEndedLocked()
{
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
    }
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
    } else if (info.si_status == SIGXCPU) {
        how = program_ + " ran out of processor time";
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

LimitedChild::Result LimitedChild::Exchange(std::string request, std::size_t maxAnswer, std::size_t maxBlock,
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
        if (request.size() > UINT32_MAX) {
            Fail(error, "the request is longer than the channel carries");
            return Result::kFailed;
        }
        ahead_ = std::move(request);
        aheadSent_ = 0;
    }
    hasAhead_ = false;
    // Waits until the channel is ready for the events: 1 ready, 0 ended by End, -1 past the
    // deadline.
    const auto wait = [&](short events) {
        pollfd fds[2] = {{channel_, events, 0}, {wake_, POLLIN, 0}};
        while (true) {
            const int ready = poll(fds, 2, WaitMs(deadline));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (fds[1].revents != 0) {
                return 0;
            }
            if (ready == 0 && std::chrono::steady_clock::now() < deadline) {
                continue;
            }
            if (ready <= 0) {
                return -1;
            }
            return 1;
        }
    };
    const auto stopped = [&](int waited) {
        if (waited == 0) {
            Fail(error, program_ + " was ended");
            return Result::kCancelled;
        }
        End();
        Fail(error, program_ + " did not answer in time");
        return Result::kFailed;
    };
    const auto broken = [&] {
        Fail(error, EndedHow());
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
    std::uint8_t header[kLengthBytes];
    // The answer's length, then the answer; a block comes with its first bytes.
    std::size_t got = 0;
    std::size_t expected = 0;
    int blockDescriptor = -1;
    while (true) {
        const bool inHeader = got < kLengthBytes;
        if (!inHeader && got - kLengthBytes == expected) {
            break;
        }
        const int waited = wait(POLLIN);
        if (waited != 1) {
            CloseIfOpen(blockDescriptor);
            return stopped(waited);
        }
        void* into = inHeader ? static_cast<void*>(header + got) : answer->bytes.data() + (got - kLengthBytes);
        const std::size_t length = inHeader ? kLengthBytes - got : expected - (got - kLengthBytes);
        const ssize_t read = ReceiveWithDescriptor(channel_, into, length, &blockDescriptor);
        if (read < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (read <= 0) {
            CloseIfOpen(blockDescriptor);
            return broken();
        }
        got += static_cast<std::size_t>(read);
        if (inHeader && got == kLengthBytes) {
            expected = LoadLe32(header);
            if (expected > maxAnswer) {
                CloseIfOpen(blockDescriptor);
                End();
                Fail(error, program_ + " answered " + std::to_string(expected) + " bytes, more than the " +
                                std::to_string(maxAnswer) + " it may");
                return Result::kFailed;
            }
            answer->bytes.resize(expected);
        }
    }
    if (blockDescriptor >= 0) {
        answer->block = SealedBlock::Receive(blockDescriptor, maxBlock, &why);
        if (!answer->block) {
            End();
            Fail(error, program_ + ": " + why);
            return Result::kFailed;
        }
    }
    return Result::kDone;
}

void LimitedChild::SendAhead(std::string request)
{
    std::string why;
    if (request.size() > UINT32_MAX || !Start(&why)) {
        return; // the Exchange says why
    }
    ahead_ = std::move(request);
    aheadSent_ = 0;
    hasAhead_ = true;
    // A broken channel is the Exchange's to tell.
    (void)SendSome();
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
        const ssize_t put = send(channel_, from, length, MSG_NOSIGNAL | MSG_DONTWAIT);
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

bool LimitedChild::EnterWorker(int argc, char** argv, std::string* error)
{
#ifdef SYS_close_range
    syscall(SYS_close_range, STDERR_FILENO + 1, ~0U, 0U); // the spawn closed them already where it could
#endif
    std::uint64_t memoryBytes = 0;
    if (!ParseArguments(argc, argv, &gCpuSecondsPerJob, &memoryBytes)) {
        return Fail(error, "the limits are not on the command line (--cpu-seconds N --memory-bytes N)");
    }
    const rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_CORE, &noCore) != 0) {
        return Fail(error, SystemError("the core file limit"));
    }
    // Counted from what the program holds now: a sanitizer's runtime reserves terabytes before main.
    std::uint64_t held = 0;
    if (!AddressSpaceBytes(&held)) {
        return Fail(error, "the address space held cannot be read");
    }
    const std::uint64_t allowed = memoryBytes + kRuntimeHeadroom;
    const rlim_t most = held > RLIM_INFINITY - allowed ? RLIM_INFINITY : static_cast<rlim_t>(held + allowed);
    const rlimit space{most, most};
    if (setrlimit(RLIMIT_AS, &space) != 0) {
        return Fail(error, SystemError("the address space limit"));
    }
    return ShutOutWhatReachesBeyondTheWorker(error) && EndWithTheParent(error);
}

bool LimitedChild::ReadRequest(std::string* request, std::size_t maxBytes)
{
    std::uint8_t header[kLengthBytes];
    if (!ReadFully(STDIN_FILENO, header, sizeof header)) {
        return false;
    }
    const std::uint32_t length = LoadLe32(header);
    if (length > maxBytes) {
        return false;
    }
    request->resize(length);
    if (!ReadFully(STDIN_FILENO, request->data(), length)) {
        return false;
    }
    // The job's processor time, counted on from what the worker has used.
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    rlimit cpu{};
    getrlimit(RLIMIT_CPU, &cpu);
    const rlim_t spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1);
    cpu.rlim_cur = std::min<rlim_t>(spent + static_cast<rlim_t>(gCpuSecondsPerJob), cpu.rlim_max);
    return setrlimit(RLIMIT_CPU, &cpu) == 0;
}

bool LimitedChild::WriteAnswer(std::string_view answer, const SealedBlock* block)
{
    if (answer.size() > UINT32_MAX) {
        return false;
    }
    std::uint8_t header[kLengthBytes];
    StoreLe32(header, static_cast<std::uint32_t>(answer.size()));
    // The block's descriptor goes with the header, in one message.
    iovec part{header, sizeof header};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (block != nullptr) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* rights = CMSG_FIRSTHDR(&message);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        const int descriptor = block->Descriptor();
        std::memcpy(CMSG_DATA(rights), &descriptor, sizeof descriptor);
    }
    ssize_t sent = -1;
    do {
        sent = sendmsg(STDOUT_FILENO, &message, 0);
    } while (sent < 0 && errno == EINTR);
    if (sent <= 0) {
        return false;
    }
    return WriteFully(STDOUT_FILENO, header + sent, sizeof header - static_cast<std::size_t>(sent)) &&
           WriteFully(STDOUT_FILENO, answer.data(), answer.size());
}

} // namespace platform
