#include "platform/EndSignals.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/MessageSystem.h"

namespace platform {

namespace {

// The write end of the pipe the handler wakes the loop through; -1 until the watch is set up.
volatile std::sig_atomic_t writeEnd = -1;

void OnEndSignal(int)
{
    const int saved = errno;
    const char one = 1;
    // A full pipe already holds a wake-up: a lost byte loses nothing.
    [[maybe_unused]] const ssize_t written = write(static_cast<int>(writeEnd), &one, 1);
    errno = saved;
}

void Drain(int fd)
{
    char bytes[64];
    while (read(fd, bytes, sizeof bytes) > 0) {
    }
}

} // namespace

bool WatchEndSignals(std::function<void()> onSignal, std::string* error)
{
    int ends[2] = {-1, -1};
    if (writeEnd != -1 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error != nullptr) {
            *error = writeEnd != -1 ? "the end signals are watched already" : std::strerror(errno);
        }
        return false;
    }
    writeEnd = ends[1];
    WatchDescriptor(ends[0], [readEnd = ends[0], onSignal = std::move(onSignal)] {
        Drain(readEnd);
        onSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGINT, SIGTERM}) {
        sigaction(signal, &action, nullptr);
    }
    return true;
}

} // namespace platform
