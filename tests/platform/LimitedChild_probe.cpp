// limited_child_probe: a worker for the tests of LimitedChild, which tries what a page or a
// picture that took its worker over might: it spins, takes memory, opens a socket, traces its
// parent, looks for the descriptors it was left, crashes, hands over blocks sealed or not, answers
// too much or nothing, and leaves a worker of its own behind. Each request is one word with an
// argument after a colon; the answer says what happened. Started with --start NAME instead, it is
// no worker but the parent of one.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/LimitedChild.h"
#include "platform/SealedBlock.h"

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
    if (word == "orphan") {
        // A worker of its own, busy, whose parent then goes at once.
        auto own = std::make_unique<platform::LimitedChild>("limited_child_probe", platform::LimitedChild::Limits{});
        std::string error;
        if (!own->Start(&error)) {
            return platform::LimitedChild::WriteAnswer(error);
        }
        own->SendAhead("spin");
        if (platform::LimitedChild::WriteAnswer(std::to_string(own->Pid()))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        _exit(0);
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
    if (!platform::LimitedChild::EnterWorker(argc, argv, &error)) {
        std::fprintf(stderr, "limited_child_probe: %s\n", error.c_str());
        return 1;
    }
    std::string request;
    while (platform::LimitedChild::ReadRequest(&request, 1 << 20) && Answer(request)) {
    }
    std::_Exit(0);
}
