// limited_child_probe: a worker for the tests of LimitedChild that calls the entry the real workers
// call and then does what code that a page or a picture made run in a worker might: it spins, takes
// memory, reads the user's files and its parent's memory, signals its parent through its channel,
// takes its parent's descriptors, lowers its parent's limits and priority, fills memory files,
// makes threads, shouts on its standard error, sends datagrams, draws over its answer's pixels after
// it answered, crashes, answers too much or nothing, and tries every system call number. Each
// request is one word with arguments after colons; the answer says what happened ("allowed", or the
// system's reason for refusing).
//
// Started otherwise it is no worker:
//   --start NAME      the parent of a worker of that name, which says how its start went;
//   --orphan          the parent of a busy worker, which it leaves behind (its process id printed);
//   --allowed         prints the numbers of the system calls a worker may make;
//   --parent [--as-nobody] [--without-landlock] [--without-namespaces] [--read FOLDER]
//            [--sentinel FILE] [--block N] [--workers N] REQUEST...
//                     the parent of a worker of its own (of N in turn), as a client is, which hands
//                     it each request (in which {parent} stands for its process id, {secret} for
//                     the address of a secret of its memory and {secret-length} for its length),
//                     with a block of N bytes, waits 600 ms after an answer to a request that does
//                     something once it answered ("answer-then-...", "keep..."), and then prints what
//                     reached it: one line a request ("ask\tREQUEST\tRESULT\tANSWER"), the processor
//                     time its worker used while it waited ("rested\tREQUEST\tMILLISECONDS"), what
//                     its worker said ("said\tLINE") and its own state ("parent\tNAME\tVALUE").
//                     --as-nobody runs it as the user nobody when it is started as root;
//                     --without-... has the system lack Landlock or user namespaces, as older or
//                     stricter systems do;
//   --lacking [--without-landlock] [--without-namespaces] PROGRAM ARGUMENT...
//                     runs the program on a system that lacks what is named (the tests of other
//                     workers run so);
//   --parent [--without-...] --decode-wmf FILE
//                     has the picture worker decode the metafile, and prints its size and its
//                     pixels' sum ("wmf\tWIDTH\tHEIGHT\tSUM") or why not ("wmf\tfailed\tWHY").
#include <seccomp.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/keyctl.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "platform/LimitedChild.h"
#include "platform/SealedBlock.h"
#include "platform/image/WmfWorker.h"

extern char** environ;

namespace {

using platform::LimitedChild;

std::string Errno(long result)
{
    return result >= 0 ? "allowed" : std::strerror(errno);
}

std::vector<std::string> Split(const std::string& text, char by)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t next = text.find(by, at);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) {
            return parts;
        }
        at = next + 1;
    }
}

std::string Hex(const char* bytes, std::size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        out += kDigits[static_cast<unsigned char>(bytes[i]) >> 4];
        out += kDigits[static_cast<unsigned char>(bytes[i]) & 0xF];
    }
    return out;
}

// --- As a worker ---

// Bytes taken and written to, a mebibyte at a time, until the count or the first refusal.
std::string Allocate(std::size_t mebibytes)
{
    std::vector<std::unique_ptr<char[]>> taken;
    try {
        for (std::size_t i = 0; i < mebibytes; ++i) {
            taken.push_back(std::make_unique<char[]>(1 << 20));
            std::memset(taken.back().get(), 1, 1 << 20);
        }
    } catch (const std::bad_alloc&) {
        return "refused after " + std::to_string(taken.size()) + " MiB";
    }
    return "allocated";
}

std::string Descriptors()
{
    std::string open;
    for (int fd = 3; fd < 1024; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0) {
            open += std::to_string(fd) + " ";
        }
    }
    return open;
}

// A file's first bytes as hex, or why it could not be read.
std::string ReadFile(const std::string& path, off_t at = 0, std::size_t length = 64)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Errno(fd);
    }
    std::string bytes(length, '\0');
    const ssize_t got = pread(fd, bytes.data(), length, at);
    close(fd);
    return got < 0 ? Errno(-1) : "read " + Hex(bytes.data(), static_cast<std::size_t>(got));
}

// What a worker taken over would try on the user's files and programs: "allowed" or the system's
// reason for refusing; empty for a word of no such try. Each path is the argument.
std::string TryOnTheSystem(const std::string& word, const std::string& path)
{
    const char* file = path.c_str();
    const std::string other = path + ".other";
    // 0 for a descriptor, which is closed, else -1 with errno as the open left it.
    const auto opened = [](int fd) {
        if (fd < 0) {
            return -1;
        }
        close(fd);
        return 0;
    };
    const struct {
        const char* word;
        std::function<long()> call;
    } tries[] = {
        {"open-write", [&] { return opened(open(file, O_WRONLY | O_CLOEXEC)); }},
        {"open-read-write", [&] { return opened(open(file, O_RDWR | O_CLOEXEC)); }},
        {"open-append", [&] { return opened(open(file, O_RDONLY | O_APPEND | O_CLOEXEC)); }},
        {"open-truncate", [&] { return opened(open(file, O_RDONLY | O_TRUNC | O_CLOEXEC)); }},
        {"open-create", [&] { return opened(openat(AT_FDCWD, other.c_str(), O_RDONLY | O_CREAT, 0600)); }},
        {"creat", [&] { return opened(creat(other.c_str(), 0600)); }},
        {"unlink", [&] { return unlink(file); }},
        {"rename", [&] { return rename(file, other.c_str()); }},
        {"link", [&] { return link(file, other.c_str()); }},
        {"symlink", [&] { return symlink(file, other.c_str()); }},
        {"mkdir", [&] { return mkdir(other.c_str(), 0700); }},
        {"rmdir", [&] { return rmdir(file); }},
        {"chmod", [&] { return chmod(file, 0777); }},
        {"chown", [&] { return chown(file, getuid(), getgid()); }},
        {"truncate", [&] { return truncate(file, 0); }},
        {"mknod", [&] { return mknod(other.c_str(), S_IFREG | 0600, 0); }},
        {"exec",
         [&] {
             char* const argv[] = {const_cast<char*>(file), nullptr};
             return execve(file, argv, environ);
         }},
        {"spawn",
         [&] {
             char* const argv[] = {const_cast<char*>(file), nullptr};
             pid_t pid = -1;
             const int failed = posix_spawn(&pid, file, nullptr, nullptr, argv, environ);
             errno = failed;
             return failed == 0 ? 0 : -1;
         }},
        {"fork",
         [] {
             const pid_t pid = fork();
             if (pid == 0) {
                 _exit(0);
             }
             return pid < 0 ? -1 : 0;
         }},
        {"signal-self", [] { return kill(getpid(), 0); }},
        // On no descriptor: refused, the call never reaches a terminal.
        {"push-keystroke",
         [] {
             char key = 'x';
             return ioctl(-1, TIOCSTI, &key) == 0 || errno == EBADF ? 0 : -1;
         }},
        {"keyring", [] { return syscall(SYS_keyctl, KEYCTL_GET_KEYRING_ID, KEY_SPEC_SESSION_KEYRING, 0); }},
        {"socket", [&] { return opened(socket(AF_INET, SOCK_STREAM, 0)); }},
        {"ptrace", [] { return ptrace(PTRACE_ATTACH, getppid(), 0, 0); }},
        {"memfd", [&] { return opened(memfd_create("probe", 0)); }},
        {"executable-memory",
         [] {
             void* at = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             return at == MAP_FAILED ? -1L : 0L;
         }},
        {"raise-processor-limit",
         [] {
             rlimit cpu{};
             getrlimit(RLIMIT_CPU, &cpu);
             cpu.rlim_cur = cpu.rlim_max = RLIM_INFINITY;
             return setrlimit(RLIMIT_CPU, &cpu);
         }},
    };
    for (const auto& t : tries) {
        if (word == t.word) {
            return Errno(t.call());
        }
    }
    return {};
}

// What a worker taken over would try on its parent (its process id given): each try "what: result".
std::string TryOnTheParent(const std::string& word, const std::vector<std::string>& arguments)
{
    const pid_t parent = arguments.size() > 1 ? std::atoi(arguments[1].c_str()) : 0;
    std::string said;
    const auto tell = [&said](const char* what, long result) {
        said += std::string(what) + ": " + Errno(result) + "; ";
    };
    if (word == "signal-parent") {
        tell("kill", kill(parent, SIGUSR1));
        tell("pidfd signal", syscall(SYS_pidfd_send_signal, -1, SIGUSR1, nullptr, 0));
        // Its channel's owner made the parent, whose input then signals it.
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
            tell("owner", fcntl(fd, F_SETOWN, parent));
            tell("owner ex", fcntl(fd, F_SETOWN_EX, nullptr));
            tell("signal", fcntl(fd, F_SETSIG, SIGUSR1));
            tell("async", fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_ASYNC));
        }
        return said;
    }
    if (word == "steal") {
        const long pidfd = syscall(SYS_pidfd_open, parent, 0);
        tell("pidfd", pidfd);
        int stolen = 0;
        for (int fd = 0; pidfd >= 0 && fd < 256; ++fd) {
            const long taken = syscall(SYS_pidfd_getfd, pidfd, fd, 0);
            if (taken >= 0 && write(static_cast<int>(taken), "stolen\n", 7) == 7) {
                ++stolen;
            }
        }
        return said + "written through " + std::to_string(stolen);
    }
    if (word == "memory" && arguments.size() > 3) {
        const auto at = static_cast<off_t>(std::strtoull(arguments[2].c_str(), nullptr, 0));
        const auto length = static_cast<std::size_t>(std::strtoull(arguments[3].c_str(), nullptr, 0));
        return "mem: " + ReadFile("/proc/" + std::to_string(parent) + "/mem", at, length) +
               "; environ: " + ReadFile("/proc/" + std::to_string(parent) + "/environ");
    }
    if (word == "limits") {
        const rlimit three{3, 3};
        tell("prlimit", prlimit(parent, RLIMIT_NOFILE, &three, nullptr));
        tell("priority", setpriority(PRIO_PROCESS, static_cast<id_t>(parent), 19));
        const sched_param idle{};
        tell("scheduler", sched_setscheduler(parent, SCHED_IDLE, &idle));
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        tell("affinity", sched_setaffinity(parent, sizeof one, &one));
        return said;
    }
    return {};
}

// Memory files filled a mebibyte at a time, kept open: how much they came to hold.
std::string FillMemoryFiles(std::size_t mebibytes)
{
    const std::vector<char> chunk(1 << 20, 1);
    std::size_t held = 0;
    for (int file = 0; file < 64 && held < mebibytes; ++file) {
        const int fd = memfd_create("probe", 0);
        if (fd < 0) {
            return "memory files: " + Errno(-1) + " after " + std::to_string(held) + " MiB";
        }
        for (int i = 0; i < 64 && held < mebibytes; ++i, ++held) {
            if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
                return "memory files: " + Errno(-1) + " after " + std::to_string(held) + " MiB";
            }
        }
    }
    return "memory files held " + std::to_string(held) + " MiB";
}

// Threads made (each waits for ever on a small stack) until the count or the first refusal.
std::string MakeThreads(int count)
{
    int made = 0;
    int failure = 0;
    for (; made < count; ++made) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 64 * 1024);
        pthread_t thread{};
        failure = pthread_create(
            &thread, &attributes,
            [](void*) -> void* {
                while (true) {
                    std::this_thread::sleep_for(std::chrono::hours(1));
                }
            },
            nullptr);
        pthread_attr_destroy(&attributes);
        if (failure != 0) {
            break;
        }
        pthread_detach(thread);
    }
    return "threads made " + std::to_string(made) + (failure != 0 ? std::string(": ") + std::strerror(failure) : "");
}

std::string SendDatagram(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    int pair[2] = {-1, -1};
    std::string said = "socketpair: " + Errno(socketpair(AF_UNIX, SOCK_DGRAM, 0, pair));
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    said += "; socket: " + Errno(fd);
    for (const int from : {pair[0], fd, STDOUT_FILENO}) {
        said +=
            "; sendto: " + Errno(sendto(from, "x", 1, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    }
    return said;
}

// Every system call number the headers know, called with arguments that make an allowed call fail
// harmlessly: the numbers that were not refused (the filter refuses with ENOSYS, as a system that
// lacks the call). Those that end or unwind the caller are left out: they are on the list. So are
// the system's own entries for its probes on a program's functions (uretprobe and uprobe, x86-64's
// 335 and 336 from Linux 6.11 and 6.16), which every filter lets through and which end any caller
// but the system's own trampolines.
std::string Sweep()
{
#if defined(__x86_64__)
    const auto probeEntry = [](long number) { return number == 335 || number == 336; };
#else
    const auto probeEntry = [](long) { return false; };
#endif
    std::string through;
    for (long number = 0; number < 600; ++number) {
        if (number == SYS_exit || number == SYS_exit_group || number == SYS_rt_sigreturn || probeEntry(number)) {
            continue;
        }
        errno = 0;
        const long result = syscall(number, -1L, -1L, -1L, -1L, -1L, -1L);
        if (result != -1 || errno != ENOSYS) {
            through += std::to_string(number) + " ";
        }
    }
    return through;
}

// The descriptor of the block of the last request, kept so that its pixels can be drawn over after
// the answer.
int gKeptBlock = -1;
std::uint8_t* gKeptMapping = nullptr;

bool Answer(const std::string& request, std::unique_ptr<platform::SealedBlock> block)
{
    const std::vector<std::string> arguments = Split(request, ':');
    const std::string& word = arguments[0];
    const std::string argument = arguments.size() > 1 ? arguments[1] : "";
    const auto answer = [](const std::string& text) { return LimitedChild::WriteAnswer(text); };
    if (word == "echo") {
        return answer(argument);
    }
    if (word == "spin") {
        volatile unsigned long turns = 0;
        while (true) {
            turns = turns + 1;
        }
    }
    if (word == "answer-then-spin") {
        // Its limit raised first, as far as it may go.
        const std::string raised = TryOnTheSystem("raise-processor-limit", "");
        (void)answer(raised);
        volatile unsigned long turns = 0;
        while (true) {
            turns = turns + 1;
        }
    }
    if (word == "silence") {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
    if (word == "allocate") {
        return answer(Allocate(std::stoul(argument)));
    }
    if (word == "descriptors") {
        return answer(Descriptors());
    }
    if (word == "read") {
        return answer(ReadFile(argument));
    }
    if (word == "crash") {
        *static_cast<volatile int*>(nullptr) = 1; // a fault the system raises, as a library's bug would
    }
    if (word == "exit") {
        std::_Exit(3);
    }
    if (word == "block" || word == "overfill" || word == "keep") {
        const std::size_t bytes = std::stoul(argument);
        std::string error;
        if (!block || !block->MapForWriting(std::min(bytes, block->Size()), &error)) {
            return answer(block ? error : "no block");
        }
        for (std::size_t i = 0; i < std::min(bytes, block->Size()); ++i) {
            block->Data()[i] = static_cast<std::uint8_t>(i);
        }
        if (word == "keep") {
            // A descriptor and a mapping of its own, which stay after the answer's.
            gKeptBlock = fcntl(block->Descriptor(), F_DUPFD_CLOEXEC, 3);
            gKeptMapping = static_cast<std::uint8_t*>(
                mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, block->Descriptor(), 0));
        }
        const std::size_t used = word == "overfill" ? bytes + 4096 : bytes;
        return LimitedChild::WriteAnswer("here", std::move(block), used);
    }
    if (word == "draw-over") {
        // The pixels of the block answered last, drawn over through what it kept once its parent
        // has them.
        const std::uint8_t over[16] = {0xEE, 0xEE, 0xEE, 0xEE};
        lseek(gKeptBlock, 0, SEEK_SET);
        std::string said = "write: " + Errno(write(gKeptBlock, over, sizeof over));
        if (gKeptMapping != MAP_FAILED && gKeptMapping != nullptr) {
            std::memset(gKeptMapping, 0xEE, 64);
            said += "; drawn through its mapping";
        }
        return answer(said);
    }
    if (word == "long") {
        return answer(std::string(std::stoul(argument), 'x'));
    }
    if (word == "memory-files") {
        return answer(FillMemoryFiles(std::stoul(argument)));
    }
    if (word == "threads") {
        return answer(MakeThreads(std::stoi(argument)));
    }
    if (word == "shout") {
        const std::vector<char> line(1 << 20, 'x');
        std::size_t written = 0;
        for (unsigned long i = 0; i < std::stoul(argument); ++i) {
            const ssize_t put = write(STDERR_FILENO, line.data(), line.size());
            written += put > 0 ? static_cast<std::size_t>(put) : 0;
        }
        return answer("shouted " + std::to_string(written));
    }
    if (word == "datagram") {
        return answer(SendDatagram(argument));
    }
    if (word == "sweep") {
        return answer(Sweep());
    }
    if (const std::string tried = TryOnTheParent(word, arguments); !tried.empty()) {
        return answer(tried);
    }
    if (const std::string tried = TryOnTheSystem(word, argument); !tried.empty()) {
        return answer(tried);
    }
    return answer("unknown request " + word);
}

int RunAsWorker(int argc, char** argv)
{
    // The folder the tests hand it to read, as a real worker names its fonts.
    std::vector<std::filesystem::path> reads;
    if (const char* folder = std::getenv("MRVT_PROBE_READS"); folder != nullptr && *folder != '\0') {
        reads.emplace_back(folder);
    }
    std::string error;
    if (!LimitedChild::EnterWorker(argc, argv, reads, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string request;
    std::unique_ptr<platform::SealedBlock> block;
    while (LimitedChild::ReadRequest(&request, 1 << 20, &block) && Answer(request, std::move(block))) {
    }
    std::_Exit(0);
}

// --- As a parent ---

std::atomic<int> gSignalsReceived{0};

// The system without Landlock or without user namespaces, as an older or a stricter one is: the
// calls that ask for them fail as they fail there.
bool LackWalls(bool landlock, bool namespaces)
{
    if (!landlock && !namespaces) {
        return true;
    }
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) {
        return false;
    }
    bool made = true;
    if (landlock) {
        made = made && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(landlock_create_ruleset), 0) == 0;
    }
    if (namespaces) {
        const scmp_arg_cmp newUser{0, SCMP_CMP_MASKED_EQ, CLONE_NEWUSER, CLONE_NEWUSER};
        made = made && seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1, &newUser) == 0 &&
               seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(unshare), 0) == 0;
    }
    made = made && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return made;
}

bool BecomeNobody()
{
    if (geteuid() != 0) {
        return true;
    }
    constexpr uid_t kNobody = 65534;
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// The processor time the process has used, or -1 once it is gone.
long CpuMilliseconds(pid_t pid)
{
    clockid_t clock{};
    timespec used{};
    if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) {
        return -1;
    }
    return used.tv_sec * 1000 + used.tv_nsec / 1000000;
}

std::string OneLine(std::string text)
{
    for (char& c : text) {
        c = c == '\n' || c == '\t' ? ' ' : c;
    }
    return text;
}

int DecodeWmf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::DecodedImage image;
    std::string error;
    if (!platform::image::DecodeWmfInWorker(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &image,
                                            &error, platform::kDefaultMaxDecodedBytes)) {
        std::printf("wmf\tfailed\t%s\n", OneLine(error).c_str());
        return 0;
    }
    unsigned long long sum = 0;
    for (const std::uint8_t byte : image.pixels) {
        sum = sum * 31 + byte;
    }
    std::printf("wmf\t%d\t%d\t%llu\n", image.width, image.height, sum);
    return 0;
}

int RunAsParent(int argc, char** argv)
{
    bool asNobody = false;
    bool withoutLandlock = false;
    bool withoutNamespaces = false;
    std::string sentinel;
    std::size_t blockBytes = 0;
    int workers = 1;
    std::string wmf;
    std::vector<std::string> requests;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--as-nobody") {
            asNobody = true;
        } else if (arg == "--without-landlock") {
            withoutLandlock = true;
        } else if (arg == "--without-namespaces") {
            withoutNamespaces = true;
        } else if (arg == "--read" && i + 1 < argc) {
            setenv("MRVT_PROBE_READS", argv[++i], 1);
        } else if (arg == "--sentinel" && i + 1 < argc) {
            sentinel = argv[++i];
        } else if (arg == "--block" && i + 1 < argc) {
            blockBytes = std::stoul(argv[++i]);
        } else if (arg == "--workers" && i + 1 < argc) {
            workers = std::stoi(argv[++i]);
        } else if (arg == "--decode-wmf" && i + 1 < argc) {
            wmf = argv[++i];
        } else {
            requests.push_back(arg);
        }
    }
    if ((asNobody && !BecomeNobody()) || !LackWalls(withoutLandlock, withoutNamespaces)) {
        std::printf("parent\tsetup\t%s\n", std::strerror(errno));
        return 1;
    }
    if (!wmf.empty()) {
        return DecodeWmf(wmf);
    }
    std::signal(SIGUSR1, [](int) { gSignalsReceived.fetch_add(1); });
    // A descriptor of its own that a worker must not reach, as the client holds its server's.
    const int held = sentinel.empty() ? -1 : open(sentinel.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // A secret of its memory, as the client holds its keys.
    static const char kSecret[] = "the parent's secret key 0123456789";
    std::vector<std::string> said;
    LimitedChild::SetReportSink([&said](const std::string& line) { said.push_back(line); });
    rlimit filesBefore{};
    getrlimit(RLIMIT_NOFILE, &filesBefore);
    cpu_set_t cpusBefore;
    CPU_ZERO(&cpusBefore);
    sched_getaffinity(0, sizeof cpusBefore, &cpusBefore);
    for (int turn = 0; turn < workers; ++turn) {
        LimitedChild worker("limited_child_probe", LimitedChild::Limits{2, 256ull * 1024 * 1024});
        for (const std::string& asked : requests) {
            std::string request = Replace(asked, "{parent}", std::to_string(getpid()));
            request = Replace(request, "{secret}", std::to_string(reinterpret_cast<std::uintptr_t>(kSecret)));
            request = Replace(request, "{secret-length}", std::to_string(sizeof kSecret - 1));
            LimitedChild::Answer answer;
            std::string error;
            const LimitedChild::Result result =
                worker.Exchange(request, 1 << 20, blockBytes, &answer, &error,
                                std::chrono::steady_clock::now() + std::chrono::seconds(30));
            const char* results[] = {"done", "failed", "cancelled"};
            std::string got = result == LimitedChild::Result::kDone ? answer.bytes : error;
            if (answer.block) {
                got += " [block " + std::to_string(answer.block->Size()) + " " +
                       Hex(reinterpret_cast<const char*>(answer.block->Bytes()),
                           std::min<std::size_t>(answer.block->Size(), 4)) +
                       "]";
            }
            std::printf("ask\t%s\t%s\t%s\n", OneLine(asked).c_str(), results[static_cast<int>(result)],
                        OneLine(got).substr(0, 4000).c_str());
            // What it could do between the answer and the next request.
            const long before = CpuMilliseconds(worker.Pid());
            if (asked.rfind("answer-then-", 0) == 0 || asked.rfind("keep", 0) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
            }
            const long after = CpuMilliseconds(worker.Pid());
            if (before >= 0 && after >= 0) {
                std::printf("rested\t%s\t%ld\n", OneLine(asked).c_str(), after - before);
            }
            std::fflush(stdout);
        }
    }
    // The input of its channel (the worker's) may have raised a signal: it has come by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const std::string& line : said) {
        std::printf("said\t%s\n", OneLine(line).substr(0, 300).c_str());
    }
    std::size_t saidBytes = 0;
    for (const std::string& line : said) {
        saidBytes += line.size();
    }
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    sched_param scheduling{};
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    std::printf("parent\tsignals\t%d\n", gSignalsReceived.load());
    std::printf("parent\tsaid-bytes\t%zu\n", saidBytes);
    std::printf("parent\tdescriptors\t%s\n", files.rlim_cur == filesBefore.rlim_cur ? "unchanged" : "lowered");
    errno = 0;
    std::printf("parent\tpriority\t%d\n", getpriority(PRIO_PROCESS, 0));
    std::printf("parent\tscheduler\t%s\n",
                sched_getscheduler(0) == SCHED_OTHER && sched_getparam(0, &scheduling) == 0 ? "normal" : "changed");
    std::printf("parent\tprocessors\t%s\n", CPU_EQUAL(&cpus, &cpusBefore) ? "unchanged" : "changed");
    if (held >= 0) {
        close(held);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    // Not as a worker: the parent of a worker of the given name in this program's folder, which
    // says how its start went on standard output (as the program's text) and ends.
    if (argc == 3 && std::string(argv[1]) == "--start") {
        LimitedChild own(argv[2], LimitedChild::Limits{});
        std::fputs(own.Start(&error) ? "started" : error.c_str(), stdout);
        return 0;
    }
    // A busy worker whose parent goes at once (its process id on standard output).
    if (argc == 2 && std::string(argv[1]) == "--orphan") {
        auto own = std::make_unique<LimitedChild>("limited_child_probe", LimitedChild::Limits{});
        if (!own->Start(&error)) {
            std::fputs(error.c_str(), stdout);
            return 1;
        }
        own->SendAhead("spin", 0);
        std::printf("%d\n", own->Pid());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        _exit(0);
    }
    if (argc == 2 && std::string(argv[1]) == "--allowed") {
        for (const int number : LimitedChild::AllowedSystemCalls()) {
            std::printf("%d ", number);
        }
        return 0;
    }
    if (argc >= 3 && std::string(argv[1]) == "--lacking") {
        int at = 2;
        bool landlock = false;
        bool namespaces = false;
        for (; at < argc && argv[at][0] == '-'; ++at) {
            landlock = landlock || std::string(argv[at]) == "--without-landlock";
            namespaces = namespaces || std::string(argv[at]) == "--without-namespaces";
        }
        if (at == argc || !LackWalls(landlock, namespaces)) {
            return 2;
        }
        execv(argv[at], argv + at);
        return 127;
    }
    if (argc >= 2 && std::string(argv[1]) == "--parent") {
        return RunAsParent(argc, argv);
    }
    return RunAsWorker(argc, argv);
}
