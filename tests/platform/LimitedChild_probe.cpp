// limited_child_probe: a worker for the tests of LimitedChild, which tries what a page or a
// picture that took its worker over might: it spins, takes memory, opens a socket, traces its
// parent, looks for the descriptors it was left, crashes, hands over blocks sealed or not, answers
// too much or nothing, and what it might try on the user's files and programs (write, make, remove,
// rename or change a file, start a program, a process, signal its parent, push a keystroke into a
// terminal, read the keyrings). Each request is one word with an argument after a colon; the
// answer says what happened. Started with --start NAME or --orphan instead, it is no worker but
// the parent of one, which with --orphan it leaves behind busy.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/keyctl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/LimitedChild.h"
#include "platform/SealedBlock.h"

extern char** environ;

namespace {

std::string Errno(int result)
{
    return result >= 0 ? "allowed" : std::strerror(errno);
}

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
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        if (fd > 2 && std::filesystem::exists(entry.path())) {
            open += std::to_string(fd) + " ";
        }
    }
    return open;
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
    if (word == "read") {
        const int fd = open(file, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return Errno(fd);
        }
        char bytes[64] = {};
        const ssize_t got = read(fd, bytes, sizeof bytes - 1);
        close(fd);
        return got < 0 ? Errno(-1) : "read " + std::string(bytes, static_cast<std::size_t>(got));
    }
    const struct {
        const char* word;
        std::function<int()> call;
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
        {"thread",
         [] {
             try {
                 std::thread([] {}).join();
                 return 0;
             } catch (const std::system_error& e) {
                 errno = e.code().value();
                 return -1;
             }
         }},
        {"signal-parent", [] { return kill(getppid(), 0); }},
        {"signal-self", [] { return kill(getpid(), 0); }},
        // On no descriptor: refused, the call never reaches a terminal.
        {"push-keystroke",
         [] {
             char key = 'x';
             return ioctl(-1, TIOCSTI, &key) == 0 || errno == EBADF ? 0 : -1;
         }},
        {"keyring",
         [] { return static_cast<int>(syscall(SYS_keyctl, KEYCTL_GET_KEYRING_ID, KEY_SPEC_SESSION_KEYRING, 0)); }},
    };
    for (const auto& t : tries) {
        if (word == t.word) {
            return Errno(t.call());
        }
    }
    return {};
}

bool Answer(const std::string& request)
{
    const std::size_t colon = request.find(':');
    const std::string word = request.substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : request.substr(colon + 1);
    if (word == "echo") {
        return platform::LimitedChild::WriteAnswer(argument);
    }
    if (word == "spin") {
        volatile unsigned long turns = 0;
        while (true) {
            turns = turns + 1;
        }
    }
    if (word == "silence") {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
    if (word == "allocate") {
        return platform::LimitedChild::WriteAnswer(Allocate(std::stoul(argument)));
    }
    if (word == "socket") {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        return platform::LimitedChild::WriteAnswer(Errno(fd));
    }
    if (word == "ptrace") {
        return platform::LimitedChild::WriteAnswer(Errno(static_cast<int>(ptrace(PTRACE_ATTACH, getppid(), 0, 0))));
    }
    if (word == "descriptors") {
        return platform::LimitedChild::WriteAnswer(Descriptors());
    }
    if (word == "crash") {
        std::raise(SIGSEGV);
    }
    if (word == "block" || word == "unsealed") {
        std::string error;
        std::unique_ptr<platform::SealedBlock> block = platform::SealedBlock::Make(std::stoul(argument), &error);
        if (!block) {
            return platform::LimitedChild::WriteAnswer(error);
        }
        for (std::size_t i = 0; i < block->Size(); ++i) {
            block->Data()[i] = static_cast<std::uint8_t>(i);
        }
        if (word == "block" && !block->Seal(&error)) {
            return platform::LimitedChild::WriteAnswer(error);
        }
        return platform::LimitedChild::WriteAnswer("here", block.get());
    }
    if (word == "long") {
        return platform::LimitedChild::WriteAnswer(std::string(std::stoul(argument), 'x'));
    }
    if (const std::string tried = TryOnTheSystem(word, argument); !tried.empty()) {
        return platform::LimitedChild::WriteAnswer(tried);
    }
    return platform::LimitedChild::WriteAnswer("unknown request " + word);
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    // Not as a worker: the parent of a worker of the given name in this program's folder, which
    // says how its start went on standard output (as the program's text) and ends.
    if (argc == 3 && std::string(argv[1]) == "--start") {
        platform::LimitedChild own(argv[2], platform::LimitedChild::Limits{});
        std::fputs(own.Start(&error) ? "started" : error.c_str(), stdout);
        return 0;
    }
    // A busy worker whose parent goes at once (its process id on standard output).
    if (argc == 2 && std::string(argv[1]) == "--orphan") {
        auto own = std::make_unique<platform::LimitedChild>("limited_child_probe", platform::LimitedChild::Limits{});
        if (!own->Start(&error)) {
            std::fputs(error.c_str(), stdout);
            return 1;
        }
        own->SendAhead("spin");
        std::printf("%d\n", own->Pid());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        _exit(0);
    }
    if (!platform::LimitedChild::EnterWorker(argc, argv, &error)) {
        std::fprintf(stderr, "limited_child_probe: %s\n", error.c_str());
        return 1;
    }
    std::string request;
    while (platform::LimitedChild::ReadRequest(&request, 1 << 20) && Answer(request)) {
    }
    std::_Exit(0);
}
