#include "platform/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/Gbk.h"
#include "platform/MarkupText.h"
#include "platform/Paths.h"
#include "platform/WebAddress.h"

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

extern char** environ;

namespace platform {
namespace {

void SetError(std::string* error, std::string text)
{
    if (error != nullptr) {
        *error = std::move(text);
    }
}

bool IsExecutableFile(const std::filesystem::path& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A program named without a folder is looked up in PATH here, before the fork: the search allocates,
// which the child of a threaded process must not do. Nothing when PATH has no such program (the
// name is never taken as a file of the current folder).
std::optional<std::filesystem::path> ResolveProgram(const std::filesystem::path& program)
{
    if (program.string().find('/') != std::string::npos) {
        return program;
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / program;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        dirs.remove_prefix(colon + 1);
    }
}

// In the grandchild: a clean signal state and no descriptors of ours left open across the exec,
// then the program. Only async-signal-safe calls from here on.
[[noreturn]] void ExecChild(const char* file, char* const* argv, int reportFd)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
#ifdef SYS_close_range
    syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC); // an older kernel refuses; nothing else to do
#endif
    execve(file, argv, environ);
    const int err = errno;
    [[maybe_unused]] ssize_t ignored = write(reportFd, &err, sizeof err);
    _exit(127);
}

std::mutex gUrlOpenerMutex;
std::string gUrlOpener; // empty: xdg-open

bool CheckWebUrl(std::string_view url, std::string* why)
{
    // The rule of every page the client opens, whichever way it goes.
    if (!IsWebUrl(url)) {
        *why = "only http and https addresses are opened";
        return false;
    }
    for (char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            *why = "the address holds a control character";
            return false;
        }
    }
    return true;
}

std::string UrlOpener()
{
    std::lock_guard lock(gUrlOpenerMutex);
    return gUrlOpener.empty() ? "xdg-open" : gUrlOpener;
}

// The forwarding pages of earlier opens: the browser has read them long since.
void RemoveOldForwardPages(const std::filesystem::path& folder)
{
    constexpr auto kKeep = std::chrono::minutes(10);
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("page-", 0) != 0 || it->path().extension() != ".html") {
            continue;
        }
        std::error_code timeError;
        const auto written = std::filesystem::last_write_time(it->path(), timeError);
        if (!timeError && now - written > kKeep) {
            std::filesystem::remove(it->path(), timeError);
        }
    }
}

} // namespace

namespace {

// The program's end as the middle child reports it: its own exit status.
constexpr int kStillRunning = 0;

// In the middle child: waits up to waitMs for the program and ends with its outcome, 0 when it
// ended well or still runs, else its failure status (1 to 255). Only async-signal-safe calls.
[[noreturn]] void WatchChild(pid_t child, int waitMs)
{
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (true) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (WIFEXITED(status)) {
                _exit(WEXITSTATUS(status));
            }
            _exit(WIFSIGNALED(status) ? 128 + (WTERMSIG(status) & 127) : 255);
        }
        if (ended < 0 && errno != EINTR) {
            _exit(kStillRunning);
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long elapsedMs = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsedMs >= waitMs) {
            _exit(kStillRunning);
        }
        const timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

// Starts the program; with waitMs above 0 the middle child watches it that long (WatchChild).
bool Launch(const std::filesystem::path& program, const std::vector<std::string>& args, int waitMs, std::string* error)
{
    if (program.empty()) {
        SetError(error, "no program given");
        return false;
    }
    for (const std::string& arg : args) {
        if (arg.find('\0') != std::string::npos) {
            SetError(error, "an argument holds a NUL byte");
            return false;
        }
    }
    const std::optional<std::filesystem::path> found = ResolveProgram(program);
    if (!found) {
        SetError(error, SystemPath(program) + ": not found in PATH");
        return false;
    }
    const std::filesystem::path& file = *found;
    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(program.string());
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : owned) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        SetError(error, std::string("pipe: ") + std::strerror(errno));
        return false;
    }
    // Two forks: the middle child exits (at once, or once it has watched the program) and is reaped
    // here, so the program becomes the init process's child and never stays behind as a zombie of
    // ours. The exec's failure comes back through the pipe, which closes by itself when the exec
    // succeeds; the watched program's outcome is the middle child's exit status.
    const pid_t middle = fork();
    if (middle < 0) {
        const int err = errno;
        close(report[0]);
        close(report[1]);
        SetError(error, std::string("fork: ") + std::strerror(err));
        return false;
    }
    if (middle == 0) {
        close(report[0]);
        const pid_t child = fork();
        if (child == 0) {
            ExecChild(file.c_str(), argv.data(), report[1]);
        }
        if (child < 0) {
            const int err = errno;
            [[maybe_unused]] ssize_t ignored = write(report[1], &err, sizeof err);
            _exit(kStillRunning);
        }
        close(report[1]);
        if (waitMs > 0) {
            WatchChild(child, waitMs);
        }
        _exit(kStillRunning);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof err)) {
        SetError(error, SystemPath(file) + ": " + std::strerror(err));
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != kStillRunning) {
        SetError(error, SystemPath(file) + " ended with status " + std::to_string(WEXITSTATUS(status)));
        return false;
    }
    return true;
}

} // namespace

bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args, std::string* error)
{
    return Launch(program, args, 0, error);
}

bool RunProgramFor(const std::filesystem::path& program, const std::vector<std::string>& args, int waitMs,
                   std::string* error)
{
    return Launch(program, args, waitMs, error);
}

bool OpenUrl(std::string_view url, std::string* error, int waitMs)
{
    std::string why;
    if (!CheckWebUrl(url, &why)) {
        SetError(error, why);
        return false;
    }
    return Launch(UrlOpener(), {GbkToUtf8(url)}, waitMs, error);
}

bool OpenFolder(const std::filesystem::path& folder, std::string* error, int waitMs)
{
    std::error_code ec;
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder, ec)) {
        SetError(error, "not a folder: " + SystemPath(folder));
        return false;
    }
    return Launch(UrlOpener(), {folder.string()}, waitMs, error);
}

bool OpenSecretUrl(std::string_view url, std::string* error, int waitMs)
{
    std::string why;
    if (!CheckWebUrl(url, &why)) {
        SetError(error, why);
        return false;
    }
    const std::optional<std::filesystem::path> folder = UserRuntimeFolder();
    if (!folder) {
        SetError(error, "no private runtime folder for the page that forwards to the address");
        return false;
    }
    RemoveOldForwardPages(*folder);
    std::string name = (*folder / "page-XXXXXX.html").string();
    const int fd = mkstemps(name.data(), 5); // mode 0600
    if (fd < 0) {
        SetError(error, std::string("the forwarding page cannot be made: ") + std::strerror(errno));
        return false;
    }
    const std::string target = EscapeXml(GbkToUtf8(url));
    const std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                             "<meta http-equiv=\"refresh\" content=\"0;url=" +
                             target + "\"></head><body><a href=\"" + target + "\">" + target + "</a></body></html>\n";
    bool written = true;
    for (std::size_t at = 0; written && at < page.size();) {
        const ssize_t n = write(fd, page.data() + at, page.size() - at);
        written = n > 0 || (n < 0 && errno == EINTR);
        at += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    written = close(fd) == 0 && written;
    if (!written) {
        unlink(name.c_str());
        SetError(error, "the forwarding page cannot be written");
        return false;
    }
    return Launch(UrlOpener(), {"file://" + name}, waitMs, error);
}

void SetUrlOpenerForTesting(const std::filesystem::path& opener)
{
    std::lock_guard lock(gUrlOpenerMutex);
    gUrlOpener = opener.string();
}

int CurrentProcessId()
{
    return static_cast<int>(getpid());
}

} // namespace platform
