// LimitedChild on POSIX, the worker's side: the limits it sets itself (hard ones, which it cannot
// lift), the folders it may read (Landlock), the system calls it may make (a libseccomp allow-list)
// and its half of the channel. Linked into the worker programs only, never into the client.
#include <seccomp.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/ByteOrder.h"
#include "platform/LimitedChild.h"

namespace platform {

namespace {

constexpr std::size_t kLengthBytes = 4;
constexpr std::size_t kAnswerHeadBytes = 12;
// A worker's processor time for its whole life, in jobs' worth: its parent ends a job that takes
// more than its own, and this ends a worker whose parent could not.
constexpr int kJobsOfProcessorTime = 8;
// Threads a worker may have in all, where the system bounds them (it makes none of its own; where
// they cannot be bounded it may make none).
constexpr rlim_t kMostThreads = 16;
// Descriptors a worker may hold: its three, its block, fonts and font caches.
constexpr rlim_t kMostDescriptors = 256;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's runtime maps memory of its own as the program goes (its quarantine, the shadow and
// the records of what the program maps), which a limit counted for the program alone would refuse
// it, and it cannot run on without: under a sanitizer the address space is bounded far above the
// worker's budget only.
constexpr std::uint64_t kRuntimeHeadroom = 8ull * 1024 * 1024 * 1024;
constexpr bool kSanitized = true;
#else
constexpr std::uint64_t kRuntimeHeadroom = 0;
constexpr bool kSanitized = false;
#endif

// Landlock's rights, by the version of it that brought them (the system's headers may be older
// than the system).
constexpr std::uint64_t kFilesV1 = (1ull << 13) - 1; // execute, write, read, read folders, remove, make
constexpr std::uint64_t kFileRefer = 1ull << 13;     // version 2
constexpr std::uint64_t kFileTruncate = 1ull << 14;  // version 3
constexpr std::uint64_t kDeviceIoctl = 1ull << 15;   // version 5
constexpr std::uint64_t kTcpBindConnect = 0x3;       // version 4
constexpr std::uint64_t kScopeSocketsSignals = 0x3;  // version 6: abstract sockets, signals outside
constexpr std::uint64_t kReadFile = 1ull << 2;
constexpr std::uint64_t kReadFolder = 1ull << 3;

bool Fail(std::string* error, const std::string& why)
{
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

std::string SystemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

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

// The limits its parent gives, and whether its user is root.
struct WorkerArguments {
    int cpuSecondsPerJob = 0;
    std::uint64_t memoryBytes = 0;
    bool root = false;
};

bool ParseArguments(int argc, char** argv, WorkerArguments* out)
{
    bool cpu = false;
    bool memory = false;
    bool root = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(argv[i + 1], &end, 10);
        if (errno != 0 || end == argv[i + 1] || *end != '\0') {
            return false;
        }
        if (name == "--cpu-seconds" && value > 0 && value < 3600) {
            out->cpuSecondsPerJob = static_cast<int>(value);
            cpu = true;
        } else if (name == "--memory-bytes" && value > 0) {
            out->memoryBytes = value;
            memory = true;
        } else if (name == "--root" && value <= 1) {
            out->root = value == 1;
            root = true;
        } else {
            return false;
        }
    }
    return cpu && memory && root;
}

// The worker's first process in namespaces of its own (its parent made them as it started it).
bool InOwnNamespaces()
{
    return getpid() == 1;
}

// Whether the system bounds the worker's threads: in namespaces of its own, where its process count
// is its own, and for a user other than root (whom the bound does not hold; inside its namespace
// the worker's user is no one whoever it is outside, so its parent says).
bool ThreadsBounded(const WorkerArguments& arguments)
{
    return InOwnNamespaces() && !arguments.root;
}

// Every limit hard, as low as the worker needs: soft and hard alike, so that nothing in the worker
// can raise one again.
bool SetHardLimits(const WorkerArguments& arguments, std::string* error)
{
    const int cpuSecondsPerJob = arguments.cpuSecondsPerJob;
    const std::uint64_t memoryBytes = arguments.memoryBytes;
    // Counted from what the program holds now: a sanitizer's runtime reserves terabytes before main.
    std::uint64_t held = 0;
    if (!AddressSpaceBytes(&held)) {
        return Fail(error, "the address space held cannot be read");
    }
    const std::uint64_t allowed = memoryBytes + kRuntimeHeadroom;
    const rlim_t space = held > RLIM_INFINITY - allowed ? RLIM_INFINITY : static_cast<rlim_t>(held + allowed);
    struct Limit {
        int resource;
        rlim_t most;
        const char* what;
    };
    std::vector<Limit> limits = {
        {RLIMIT_AS, space, "the address space limit"},
        {RLIMIT_CPU, static_cast<rlim_t>(cpuSecondsPerJob) * kJobsOfProcessorTime, "the processor time limit"},
        {RLIMIT_CORE, 0, "the core file limit"},
        {RLIMIT_FSIZE, 0, "the file size limit"},
        {RLIMIT_NOFILE, kMostDescriptors, "the descriptor limit"},
        {RLIMIT_MEMLOCK, 0, "the locked memory limit"},
        {RLIMIT_MSGQUEUE, 0, "the message queue limit"},
        {RLIMIT_LOCKS, 0, "the file lock limit"},
        {RLIMIT_NICE, 0, "the priority limit"},
        {RLIMIT_RTPRIO, 0, "the real-time priority limit"},
        {RLIMIT_SIGPENDING, 64, "the queued signal limit"},
    };
    if (ThreadsBounded(arguments)) {
        limits.push_back({RLIMIT_NPROC, kMostThreads, "the thread limit"});
    }
    for (const Limit& limit : limits) {
        rlimit now{};
        if (getrlimit(limit.resource, &now) != 0) {
            return Fail(error, SystemError(limit.what));
        }
        // Never above what the worker was started with.
        const rlim_t most = std::min(limit.most, now.rlim_max);
        const rlimit hard{most, most};
        if (setrlimit(limit.resource, &hard) != 0) {
            return Fail(error, SystemError(limit.what));
        }
    }
    // The limits the worker keeps as it had them, made hard too.
    for (const int resource : {RLIMIT_STACK, RLIMIT_DATA, RLIMIT_RSS, RLIMIT_RTTIME}) {
        rlimit now{};
        if (getrlimit(resource, &now) == 0) {
            now.rlim_max = now.rlim_cur;
            (void)setrlimit(resource, &now); // lowering the hard one to the soft never fails
        }
    }
    return true;
}

// Reading beneath the folders and files of `reads`, and nothing else of the file system: the
// version of Landlock the system has (0: none, the worker then opens nothing at all once walled
// in).
bool WallInFiles(const std::vector<std::filesystem::path>& reads, int* version, std::string* error)
{
    *version = 0;
    const long abi = LimitedChild::FileWallVersion();
    if (abi < 1) {
        return true; // not built in, or not enabled
    }
    std::uint64_t files = kFilesV1;
    files |= abi >= 2 ? kFileRefer : 0;
    files |= abi >= 3 ? kFileTruncate : 0;
    files |= abi >= 5 ? kDeviceIoctl : 0;
    // The ruleset's record as the system's version has it: its handled rights, then the network's
    // (version 4) and the scopes (version 6).
    const std::uint64_t fields[3] = {files, abi >= 4 ? kTcpBindConnect : 0, abi >= 6 ? kScopeSocketsSignals : 0};
    const std::size_t size = sizeof(std::uint64_t) * (abi >= 6 ? 3 : abi >= 4 ? 2 : 1);
    const long ruleset = syscall(SYS_landlock_create_ruleset, fields, size, 0);
    if (ruleset < 0) {
        return Fail(error, SystemError("the file wall (Landlock " + std::to_string(abi) + ")"));
    }
    const int rules = static_cast<int>(ruleset);
    for (const std::filesystem::path& path : reads) {
        const int at = open(path.c_str(), O_PATH | O_CLOEXEC);
        if (at < 0) {
            continue; // a folder that is not there holds nothing to read
        }
        struct stat st {};
        struct __attribute__((packed)) {
            std::uint64_t allowed;
            std::int32_t parent;
        } beneath{};
        beneath.parent = at;
        beneath.allowed = fstat(at, &st) == 0 && S_ISDIR(st.st_mode) ? kReadFile | kReadFolder : kReadFile;
        const long added = syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0);
        close(at);
        if (added != 0) {
            close(rules);
            return Fail(error, SystemError("the file wall's rule for " + path.string()));
        }
    }
    const long restricted = syscall(SYS_landlock_restrict_self, rules, 0);
    close(rules);
    if (restricted != 0) {
        return Fail(error, SystemError("the file wall"));
    }
    *version = static_cast<int>(abi);
    return true;
}

// A rule on one argument of a call.
constexpr scmp_arg_cmp Is(unsigned int argument, scmp_datum_t value)
{
    return {argument, SCMP_CMP_EQ, value, 0};
}
constexpr scmp_arg_cmp WithNoneOf(unsigned int argument, scmp_datum_t bits)
{
    return {argument, SCMP_CMP_MASKED_EQ, bits, 0};
}
constexpr scmp_arg_cmp WithAllOf(unsigned int argument, scmp_datum_t bits)
{
    return {argument, SCMP_CMP_MASKED_EQ, bits, bits};
}

// A call the worker may make, when its arguments hold every rule given (a call named on several
// rows may be made as any of them says).
struct Allowed {
    const char* call;
    std::vector<scmp_arg_cmp> when = {};
};

constexpr scmp_datum_t kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;

// The system calls the two workers make, and nothing more. Everything else fails as if the system
// lacked it (ENOSYS), so that a library trying a newer call (clone3) takes the older one.
std::vector<Allowed> AllowedCalls(pid_t self, bool readFiles, bool threads)
{
    std::vector<Allowed> allowed = {
        // Memory of its own, never executable.
        {"brk"},
        {"mmap", {WithNoneOf(2, PROT_EXEC)}},
        {"mprotect", {WithNoneOf(2, PROT_EXEC)}},
        {"munmap"},
        {"mremap"},
        {"madvise"},
        // The descriptors it holds.
        {"read"},
        {"pread64"},
        {"readv"},
        {"write"},
        {"writev"},
        {"lseek"},
        {"close"},
        {"fstat"},
        {"fstatfs"},
        {"fadvise64"},
        {"fcntl", {Is(1, F_GETFD)}},
        {"fcntl", {Is(1, F_SETFD)}},
        {"fcntl", {Is(1, F_GETFL)}},
        {"fcntl", {Is(1, F_SETFL), WithNoneOf(2, O_ASYNC)}},
        {"fcntl", {Is(1, F_DUPFD_CLOEXEC)}},
        // Requests in on its standard input, answers out on its standard output: its channel.
        {"recvmsg", {Is(0, STDIN_FILENO)}},
        {"sendmsg", {Is(0, STDOUT_FILENO)}},
        // What its fonts' folders hold (their contents only where the file wall holds the folders).
        {"newfstatat"},
        {"statx"},
        {"statfs"},
        {"getdents64"},
        {"readlink"},
        {"readlinkat"},
        {"access"},
        {"faccessat"},
        {"faccessat2"},
        // Time.
        {"clock_gettime"},
        {"clock_getres"},
        {"gettimeofday"},
        {"nanosleep"},
        {"clock_nanosleep"},
        // Itself: its signals and its limits, which it may read but not raise.
        {"getpid"},
        {"gettid"},
        {"kill", {Is(0, static_cast<scmp_datum_t>(self))}},
        {"tgkill", {Is(0, static_cast<scmp_datum_t>(self))}},
        {"rt_sigaction"},
        {"rt_sigprocmask"},
        {"rt_sigreturn"},
        {"sigaltstack"},
        {"restart_syscall"},
        {"prlimit64", {Is(0, 0), Is(2, 0)}},
        {"getrlimit"},
        {"getrusage"},
        {"sched_getaffinity", {Is(0, 0)}},
        {"sched_yield"},
        {"getrandom"},
        {"sysinfo"},
        {"uname"},
        {"futex"},
        {"set_robust_list"},
        {"rseq"},
        {"poll"},
        {"ppoll"},
        {"exit"},
        {"exit_group"},
    };
    if (readFiles) {
        // Files opened for reading, and only beneath the folders the file wall holds.
        allowed.push_back({"openat", {WithNoneOf(2, kWriting)}});
        allowed.push_back({"open", {WithNoneOf(1, kWriting)}});
    }
    if (threads) {
        // Threads only, never a process; their number is bounded by the namespace's limit.
        allowed.push_back({"clone", {WithAllOf(0, CLONE_THREAD)}});
    }
    if (kSanitized) {
        // What a sanitizer's runtime asks of the system as the worker runs and as it reports.
        for (const char* call : {"getppid", "prctl", "mincore", "pipe2", "dup", "dup2", "wait4"}) {
            allowed.push_back({call});
        }
    }
    return allowed;
}

// The allow-list installed on every thread; false with *error when it cannot be.
bool AllowOnlyTheCalls(const std::vector<Allowed>& allowed, std::string* error)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(ENOSYS));
    if (filter == nullptr) {
        return Fail(error, "the system call filter cannot be made");
    }
    // A call of another ABI than the program's own (the 32-bit or x32 calls) ends the worker.
    int failed = seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS);
    // Every thread at once: a sanitizer's runtime may have started one before main.
    failed = failed != 0 ? failed : seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1);
    for (const Allowed& call : allowed) {
        if (failed != 0) {
            break;
        }
        const int number = seccomp_syscall_resolve_name(call.call);
        if (number == __NR_SCMP_ERROR) {
            continue; // a call this machine does not have
        }
        failed = seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, number, static_cast<unsigned int>(call.when.size()),
                                        call.when.data());
        if (failed != 0) {
            errno = -failed;
            Fail(error, SystemError(std::string("the system call filter's rule for ") + call.call));
            seccomp_release(filter);
            return false;
        }
    }
    failed = failed != 0 ? failed : seccomp_load(filter);
    seccomp_release(filter);
    if (failed != 0) {
        errno = -failed;
        return Fail(error, SystemError("the system call filter"));
    }
    return true;
}

} // namespace

bool LimitedChild::EnterWorker(int argc, char** argv, const std::vector<std::filesystem::path>& reads,
                               std::string* error)
{
#ifdef SYS_close_range
    syscall(SYS_close_range, STDERR_FILENO + 1, ~0U, 0U); // the start closed them already
#endif
    WorkerArguments arguments;
    if (!ParseArguments(argc, argv, &arguments)) {
        return Fail(error, "the limits are not on the command line (--cpu-seconds N --memory-bytes N --root 0|1)");
    }
    const bool threads = ThreadsBounded(arguments);
    if (!SetHardLimits(arguments, error)) {
        return false;
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return Fail(error, SystemError("no new privileges"));
    }
    std::vector<std::filesystem::path> readable = reads;
    if (kSanitized) {
        readable.emplace_back("/proc/self"); // a sanitizer's runtime reads its own maps
    }
    int landlock = 0;
    if (!WallInFiles(readable, &landlock, error)) {
        return false;
    }
    const bool namespaces = InOwnNamespaces();
    if (!AllowOnlyTheCalls(AllowedCalls(getpid(), landlock > 0, threads), error)) {
        return false;
    }
    std::string walls = "walls: system calls by an allow-list; ";
    walls += landlock > 0 ? "files: Landlock " + std::to_string(landlock) + ", reading " +
                                std::to_string(reads.size()) + " folders and files only"
                          : "files: no Landlock here, so nothing is opened once walled in";
    walls += namespaces ? "; namespaces: user, process, network and IPC of its own"
                        : "; namespaces: none given here (the worker sees the others' processes)";
    walls += threads ? "; hard limits, threads bounded" : "; hard limits, no threads";
    walls += "\n";
    (void)WriteFully(STDERR_FILENO, walls.data(), walls.size()); // what it tells is the log's
    return true;
}

bool LimitedChild::ReadRequest(std::string* request, std::size_t maxBytes, std::unique_ptr<SealedBlock>* block)
{
    block->reset();
    std::uint8_t header[kLengthBytes];
    // The length, and with it the block's descriptor when there is one.
    iovec part{header, sizeof header};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = -1;
    do {
        got = recvmsg(STDIN_FILENO, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        return false;
    }
    int descriptor = -1;
    for (cmsghdr* at = CMSG_FIRSTHDR(&message); at != nullptr; at = CMSG_NXTHDR(&message, at)) {
        if (at->cmsg_level == SOL_SOCKET && at->cmsg_type == SCM_RIGHTS && at->cmsg_len >= CMSG_LEN(sizeof(int))) {
            std::memcpy(&descriptor, CMSG_DATA(at), sizeof descriptor);
        }
    }
    if (descriptor >= 0) {
        std::string why;
        *block = SealedBlock::Take(descriptor, &why);
        if (!*block) {
            return false;
        }
    }
    if (!ReadFully(STDIN_FILENO, header + got, sizeof header - static_cast<std::size_t>(got))) {
        return false;
    }
    const std::uint32_t length = LoadLe32(header);
    if (length > maxBytes) {
        return false;
    }
    request->resize(length);
    return ReadFully(STDIN_FILENO, request->data(), length);
}

bool LimitedChild::WriteAnswer(std::string_view answer, std::unique_ptr<SealedBlock> block, std::size_t used)
{
    if (answer.size() > UINT32_MAX) {
        return false;
    }
    // Unmapped first: its parent refuses a block the worker could still write.
    block.reset();
    std::uint8_t head[kAnswerHeadBytes];
    StoreLe32(head, static_cast<std::uint32_t>(answer.size()));
    StoreLe64(head + kLengthBytes, used);
    return WriteFully(STDOUT_FILENO, head, sizeof head) && WriteFully(STDOUT_FILENO, answer.data(), answer.size());
}

int LimitedChild::FileWallVersion()
{
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

std::vector<int> LimitedChild::AllowedSystemCalls()
{
    std::vector<int> numbers;
    for (const Allowed& call : AllowedCalls(getpid(), true, true)) {
        const int number = seccomp_syscall_resolve_name(call.call);
        if (number >= 0 && std::find(numbers.begin(), numbers.end(), number) == numbers.end()) {
            numbers.push_back(number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace platform
