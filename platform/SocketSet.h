// Waits on many sockets at once, for a server that serves all its connections from one thread: each
// watch names a socket and whether reading or writing is wanted, and the wait reports per watch what
// happened. A wake-up descriptor lets another thread (or a signal handler's flag checked by the
// caller) end a wait early. The sockets are the caller's; the set never closes one.
//
// Owner thread waits; any thread may Wake.
//
// Backend: platform/posix/SocketSet.cpp (poll and an eventfd).
#pragma once

#include <memory>
#include <span>

#include "platform/TcpSocket.h"

namespace platform {

struct SocketWatch {
    SocketHandle socket = kInvalidSocket; // kInvalidSocket: the watch is skipped
    bool wantRead = false;
    bool wantWrite = false;
    PollResult result; // filled by the wait (woken and failed stay false here)
};

class SocketSetPoller {
public:
    SocketSetPoller();
    ~SocketSetPoller();
    SocketSetPoller(const SocketSetPoller&) = delete;
    SocketSetPoller& operator=(const SocketSetPoller&) = delete;

    bool Valid() const { return wakeFd_ != -1; }
    // Waits up to timeoutMs (-1: no limit) for any watch or a wake-up and fills every watch's result.
    // The number of watches with something to report; 0 after a time-out, a wake-up or a signal that
    // interrupted the wait; -1 when the wait itself failed (the last socket error is set).
    int Wait(std::span<SocketWatch> watches, int timeoutMs);
    // True when the last wait was ended by Wake (the wake-up is consumed by that wait).
    bool WasWoken() const { return woken_; }
    void Wake();

private:
    struct Descriptors; // the backend's descriptor list, kept between waits

    int wakeFd_ = -1;
    bool woken_ = false;
    std::unique_ptr<Descriptors> descriptors_;
};

} // namespace platform
