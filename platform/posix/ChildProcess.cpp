/*
 * Runs one program at a time and collects its exit status. Start spawns the child, and pid_ names
 * it until Wait collects it; then pid_ returns to -1 and status_ keeps the result. Running, Stop
 * and the destructor all rely on Wait for this. FindProgram stands apart and looks a program up in
 * the search path.
 */
#include "platform/posix/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// Puts both kinds of ending into one number, as shells do: exit code 3 gives 3, and death by
// signal 9 gives 128 + 9 = 137.
int DecodeStatus(int status)
{
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

} // namespace

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& outputFile, std::string* error)
{
    if (pid_ != -1) {
        if (error != nullptr) {
            *error = "a program is running already";
        }
        return false;
    }
    std::vector<std::string> argv;
    argv.push_back(program.string());
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers lead into the strings of argv, which must stay unchanged until the spawn.
    for (auto& a : argv) {
        cargv.push_back(a.data());
    }
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = outputFile.empty() ? std::string("/dev/null") : outputFile.string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the opening of descriptor 1: both streams then share one file and one write
    // position.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and does not report through errno.
    if (rc != 0) {
        if (error != nullptr) {
            *error = program.string() + ": " + std::strerror(rc);
        }
        return false;
    }
    pid_ = pid;
    // Drops the previous program's result, which Wait could otherwise return for this one.
    status_ = -1;
    return true;
}

bool ChildProcess::Running()
{
    // Wait(0) may collect the child and reset pid_, so pid_ is tested after it. That also tells a
    // running child from an ended one whose status is unknown, as both give -1.
    return Wait(0) == -1 && pid_ != -1;
}

int ChildProcess::Wait(int timeoutMs)
{
    if (pid_ == -1) {
        return status_;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            status_ = DecodeStatus(status);
            return status_;
        }
        // An interrupted call is tried again. Any other failure means there is no child left to
        // wait for, so it is given up.
        if (r == -1 && errno != EINTR) {
            pid_ = -1;
            return status_;
        }
        // Tested after waitpid, so a timeout of 0 still checks once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void ChildProcess::Stop(int graceMs)
{
    if (pid_ == -1) {
        return;
    }
    kill(pid_, SIGTERM);
    // A child that outlasts the grace time is killed; the second Wait collects it so that no
    // zombie remains.
    if (Wait(graceMs) == -1 && pid_ != -1) {
        kill(pid_, SIGKILL);
        Wait(5000);
    }
}

std::filesystem::path FindProgram(const std::string& name)
{
    // A name with a slash is taken as a path and never searched for.
    if (name.find('/') != std::string::npos) {
        return access(name.c_str(), X_OK) == 0 ? std::filesystem::path(name) : std::filesystem::path();
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    dirs += ":/usr/sbin:/sbin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        // Empty entries, as in "/a::/b", are skipped and not read as the current directory.
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

} // namespace platform
