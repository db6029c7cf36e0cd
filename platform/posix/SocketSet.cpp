/*
 * Waits with poll on a caller's list of sockets and on an eventfd that lets Wake interrupt the
 * wait. Wait rebuilds the poll list on each call, with the eventfd first, and writes the outcome
 * back into the watches.
 */
#include "platform/SocketSet.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

struct SocketSetPoller::Descriptors {
    std::vector<pollfd> fds;
};

SocketSetPoller::SocketSetPoller()
    : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), descriptors_(std::make_unique<Descriptors>())
{
}

SocketSetPoller::~SocketSetPoller()
{
    if (wakeFd_ != -1) {
        ::close(wakeFd_);
    }
}

int SocketSetPoller::Wait(std::span<SocketWatch> watches, int timeoutMs)
{
    woken_ = false;
    std::vector<pollfd>& fds = descriptors_->fds;
    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    for (SocketWatch& watch : watches) {
        watch.result = PollResult{};
        // A skipped watch keeps its place with a negative descriptor, which poll ignores.
        const short events = static_cast<short>((watch.wantRead ? POLLIN : 0) | (watch.wantWrite ? POLLOUT : 0));
        fds.push_back({watch.socket != kInvalidSocket ? watch.socket : -1, events, 0});
    }
    const int n = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), timeoutMs);
    if (n < 0) {
        if (errno == EINTR) {
            return 0; // a signal: the caller looks at its flags
        }
        SetSocketLastError(WSAEINVAL);
        return -1;
    }
    // Reading sets the eventfd's counter back to zero, so several Wakes before this point count as
    // one; left unread, it would end every later poll at once. A wake is not in the return value:
    // 0 with woken_ set is a wake, not a timeout.
    if ((fds[0].revents & POLLIN) != 0) {
        std::uint64_t value = 0;
        [[maybe_unused]] ssize_t r = ::read(wakeFd_, &value, sizeof value);
        woken_ = true;
    }
    int reported = 0;
    for (std::size_t i = 0; i < watches.size(); ++i) {
        // Slot 0 is the eventfd, so watch 0 sits in slot 1.
        const short ev = fds[i + 1].revents;
        PollResult& result = watches[i].result;
        result.readable = (ev & POLLIN) != 0;
        result.writable = (ev & POLLOUT) != 0;
        result.hangup = (ev & POLLHUP) != 0;
        result.error = (ev & (POLLERR | POLLNVAL)) != 0;
        // Counts watches, not events: one both readable and hung up adds 1.
        reported += ev != 0 ? 1 : 0;
    }
    return reported;
}

void SocketSetPoller::Wake()
{
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(wakeFd_, &one, sizeof one);
}

} // namespace platform
