#include "tests/support/XvfbServer.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Generous: a busy machine may take long to start a server.
constexpr int kReadyTimeoutMs = 60000;

} // namespace

XvfbServer::~XvfbServer()
{
    Stop();
}

bool XvfbServer::Start(int width, int height, std::string* error)
{
    const pid_t parent = getpid();
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "pipe failed";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = "3"; // the pipe's write end in the server
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        *error = "fork failed";
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        // The server ends with the test program, also when a time limit kills the program.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(127);
        }
        // Only the pipe goes with it: a descriptor the test program inherited (a build tool's lock)
        // must not outlive the program in the server.
        if (dup2(fds[1], 3) < 0 || close_range(4, ~0U, 0) != 0) {
            _exit(127);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    pid_ = pid;
    // Xvfb writes its display number when it accepts clients; a failed start closes the pipe.
    std::string number;
    pollfd waiting{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        if (poll(&waiting, 1, kReadyTimeoutMs) <= 0) {
            break;
        }
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        Stop();
        *error = "Xvfb did not start";
        return false;
    }
    number.erase(number.find('\n'));
    display_ = ":" + number;
    const char* previous = std::getenv("DISPLAY");
    hadDisplay_ = previous != nullptr;
    previousDisplay_ = previous != nullptr ? previous : "";
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
}

void XvfbServer::Stop()
{
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (!display_.empty()) {
        if (hadDisplay_) {
            setenv("DISPLAY", previousDisplay_.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        display_.clear();
    }
}

} // namespace testsupport

// A test that opens a window makes SDL connect to the session bus, and libdbus keeps a block of
// that for the life of the process where the leak checker cannot see it. Nothing of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
