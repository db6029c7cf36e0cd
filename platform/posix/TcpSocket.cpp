/*
 * Wraps the system's IPv4 TCP sockets, name lookup and polling behind calls that report errors as
 * Winsock codes. A failing call turns errno into such a code and keeps it per thread, to be read
 * with SocketLastError. Sockets are made or accepted non-blocking, so connecting, sending and
 * receiving can end in WSAEWOULDBLOCK, and the caller then waits with SocketPoller or
 * ConnectWithTimeout. Addresses and ports are in host byte order outside and are swapped only next
 * to the system calls. SocketPoller waits on one socket together with an eventfd, through which
 * Wake ends the wait.
 */
#include "platform/TcpSocket.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// One value per thread. A call that succeeds leaves it alone, so it means something only right
// after a failure.
thread_local int t_lastError = 0;

// Host texts longer than this are refused before any lookup.
constexpr std::size_t kMaxHostLength = 127;

// Several system errors share one code, so the way back through ToErrno can give a sibling: EPIPE
// becomes WSAECONNRESET, which becomes ECONNRESET. An errno not listed becomes WSAEINVAL.
int FromErrno(int e)
{
    switch (e) {
    case 0:
        return 0;
    case EINTR:
        return WSAEINTR;
    case EACCES:
    case EPERM:
        return WSAEACCES;
#if EAGAIN != EWOULDBLOCK
    // Where the two names have one value, a second case label for it would not compile.
    case EAGAIN:
#endif
    case EWOULDBLOCK:
        return WSAEWOULDBLOCK;
    // A non-blocking connect that has begun reports EINPROGRESS here but WSAEWOULDBLOCK in
    // Winsock; ConnectWithTimeout waits on exactly that code.
    case EINPROGRESS:
        return WSAEWOULDBLOCK;
    case EALREADY:
        return WSAEINPROGRESS;
    case ENOTSOCK:
    case EBADF:
        return WSAENOTSOCK;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
        return WSAECONNRESET;
    case ENOTCONN:
        return WSAENOTCONN;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    default:
        return WSAEINVAL;
    }
}

// The system's error of a code of FromErrno; 0 for a code without one.
int ToErrno(int error)
{
    constexpr std::pair<int, int> kPairs[] = {
        {WSAEINTR, EINTR},
        {WSAEACCES, EACCES},
        {WSAEINVAL, EINVAL},
        {WSAEWOULDBLOCK, EWOULDBLOCK},
        {WSAEINPROGRESS, EALREADY},
        {WSAENOTSOCK, ENOTSOCK},
        {WSAEMSGSIZE, EMSGSIZE},
        {WSAEADDRINUSE, EADDRINUSE},
        {WSAEADDRNOTAVAIL, EADDRNOTAVAIL},
        {WSAENETUNREACH, ENETUNREACH},
        {WSAECONNABORTED, ECONNABORTED},
        {WSAECONNRESET, ECONNRESET},
        {WSAENOTCONN, ENOTCONN},
        {WSAETIMEDOUT, ETIMEDOUT},
        {WSAECONNREFUSED, ECONNREFUSED},
        {WSAEHOSTUNREACH, EHOSTUNREACH},
    };
    for (const auto& [code, e] : kPairs) {
        if (code == error) {
            return e;
        }
    }
    return 0;
}

// Stores the code and returns it too, so a caller can pass it straight on. Callers hand over errno
// at once, before another system call can change it.
int Fail(int e)
{
    t_lastError = FromErrno(e);
    return t_lastError;
}

sockaddr_in ToSockaddr(Ipv4Endpoint at)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(at.port);
    sa.sin_addr.s_addr = htonl(at.address);
    return sa;
}

Ipv4Endpoint FromSockaddr(const sockaddr_in& sa)
{
    return {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

void SetNonBlockingCloexec(int fd)
{
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags != -1) {
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

} // namespace

int SocketLastError()
{
    return t_lastError;
}
void SetSocketLastError(int error)
{
    t_lastError = error;
}

// A code that ToErrno does not know, 0 included, is shown as a number, such as "error 0".
std::string SocketErrorText(int error)
{
    const int e = ToErrno(error);
    if (e == 0) {
        return "error " + std::to_string(error);
    }
    char text[256] = {};
    // The GNU strerror_r: the text may be a static one rather than the buffer.
    return ::strerror_r(e, text, sizeof text);
}

// Accepts only a complete dotted address and does no lookup. On false, *address is untouched and
// the thread's last error is not set.
bool ParseDottedIpv4(const std::string& host, std::uint32_t* address)
{
    in_addr a{};
    if (host.empty() || host.size() > kMaxHostLength || inet_pton(AF_INET, host.c_str(), &a) != 1) {
        return false;
    }
    *address = ntohl(a.s_addr);
    return true;
}

// Tries the dotted form first and asks the resolver only when that fails; the lookup blocks the
// calling thread. Each failure sets WSAEINVAL, whatever the resolver's own reason was.
bool ResolveIpv4(const std::string& host, std::uint32_t* address)
{
    // A zero byte inside the text would end it early for the C calls below, which would then look
    // up a shorter name than the one given.
    if (host.empty() || host.size() > kMaxHostLength || host.find('\0') != std::string::npos) {
        t_lastError = WSAEINVAL;
        return false;
    }
    if (ParseDottedIpv4(host, address)) {
        return true;
    }
    addrinfo hints{};
    // Asking for AF_INET alone is what allows the cast to sockaddr_in below.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) {
        t_lastError = WSAEINVAL;
        return false;
    }
    // Only the first address of the list is used. It is read before freeaddrinfo, which releases
    // the memory it lies in.
    const auto* sa = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    *address = ntohl(sa->sin_addr.s_addr);
    freeaddrinfo(list);
    return true;
}

std::string FormatIpv4(std::uint32_t address)
{
    in_addr a{};
    a.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

SocketHandle CreateTcpSocket()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd == -1) {
        Fail(errno);
        return kInvalidSocket;
    }
    // Turns off the gathering of small writes, so a short message leaves at once; AcceptSocket
    // does the same for incoming connections.
    SetNoDelay(fd);
    return fd;
}

void SetNoDelay(SocketHandle socket)
{
    int one = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void CloseSocket(SocketHandle socket)
{
    if (socket != kInvalidSocket) {
        ::close(socket);
    }
}

// Both descriptors refer to one connection, which stays open until each of them is closed.
SocketHandle DuplicateSocket(SocketHandle socket)
{
    int fd = fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (fd == -1) {
        Fail(errno);
        return kInvalidSocket;
    }
    // The non-blocking flag belongs to the shared open socket, so this makes the original
    // descriptor non-blocking as well; close-on-exec is per descriptor.
    SetNonBlockingCloexec(fd);
    return fd;
}

// Returns 0 when connected at once and WSAEWOULDBLOCK when the attempt is under way; ConnectResult
// tells the outcome once the socket is writable.
int StartConnect(SocketHandle socket, Ipv4Endpoint to)
{
    sockaddr_in sa = ToSockaddr(to);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
        return 0;
    }
    return Fail(errno);
}

// Checks the stored error first, then the TCP state: a socket without an error may still be
// unconnected, and that gives WSAENOTCONN.
int ConnectResult(SocketHandle socket)
{
    int error = PendingError(socket);
    if (error != 0) {
        t_lastError = error;
        return error;
    }
    if (!IsSocketConnectedNow(socket)) {
        t_lastError = WSAENOTCONN;
        return WSAENOTCONN;
    }
    return 0;
}

int ConnectWithTimeout(SocketHandle socket, Ipv4Endpoint to, int timeoutMs)
{
    int result = StartConnect(socket, to);
    // Both an immediate success (0) and an immediate failure end here; only an attempt under way
    // is waited for.
    if (result != WSAEWOULDBLOCK) {
        return result;
    }
    pollfd p{socket, POLLOUT, 0};
    int n;
    do {
        // A negative timeout would make poll wait without end, so it counts as 0, a single look.
        n = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    } while (n == -1 && errno == EINTR);
    if (n == 0) {
        t_lastError = WSAETIMEDOUT;
        return WSAETIMEDOUT;
    }
    if (n < 0) {
        return Fail(errno);
    }
    // Writable only means that the attempt has ended, for good or ill, so the result has to be
    // asked for.
    return ConnectResult(socket);
}

// Returns the bytes read, 0 when the peer has ended its side, or -1 with the last error set;
// WSAEWOULDBLOCK then means that nothing has come yet.
long Receive(SocketHandle socket, void* buffer, std::size_t length)
{
    ssize_t n;
    do {
        n = ::recv(socket, buffer, length, 0);
    } while (n == -1 && errno == EINTR);
    if (n < 0) {
        Fail(errno);
        return -1;
    }
    return static_cast<long>(n);
}

// May take fewer bytes than length; the caller sends the rest. With more set, the system may hold
// back a partly filled packet for the data that follows.
long Send(SocketHandle socket, const void* buffer, std::size_t length, bool more)
{
    ssize_t n;
    do {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and by default end the process; now it fails with EPIPE.
        n = ::send(socket, buffer, length, MSG_NOSIGNAL | (more ? MSG_MORE : 0));
    } while (n == -1 && errno == EINTR);
    if (n < 0) {
        Fail(errno);
        return -1;
    }
    return static_cast<long>(n);
}

bool BindSocket(SocketHandle socket, Ipv4Endpoint at)
{
    int one = 1;
    // Lets a restarted listener take its port again while old connections on it are still in
    // TIME_WAIT.
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa = ToSockaddr(at);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        Fail(errno);
        return false;
    }
    return true;
}

bool ListenSocket(SocketHandle socket, int backlog)
{
    if (::listen(socket, backlog) != 0) {
        Fail(errno);
        return false;
    }
    return true;
}

SocketHandle AcceptSocket(SocketHandle socket, Ipv4Endpoint* from)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    int fd = ::accept4(socket, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd == -1) {
        Fail(errno);
        return kInvalidSocket;
    }
    if (from != nullptr) {
        *from = FromSockaddr(sa);
    }
    SetNoDelay(fd);
    return fd;
}

bool LocalEndpoint(SocketHandle socket, Ipv4Endpoint* at)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET) {
        Fail(errno);
        return false;
    }
    *at = FromSockaddr(sa);
    return true;
}

bool PeerEndpoint(SocketHandle socket, Ipv4Endpoint* at)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET) {
        Fail(errno);
        return false;
    }
    *at = FromSockaddr(sa);
    return true;
}

// Reading SO_ERROR also clears it, so a second call no longer gives the same failure. The code is
// returned but not kept as the thread's last error.
int PendingError(SocketHandle socket)
{
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &len) != 0) {
        return FromErrno(errno);
    }
    return FromErrno(error);
}

bool IsSocketConnectedNow(SocketHandle socket)
{
    if (socket == kInvalidSocket) {
        return false;
    }
    tcp_info info{};
    socklen_t len = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) {
        return false;
    }
    // A connection whose peer has only ended its sending side still counts as connected.
    return info.tcpi_state == TCP_ESTABLISHED || info.tcpi_state == TCP_CLOSE_WAIT;
}

void ResetSocket(SocketHandle socket)
{
    // Lingering switched on with a time of 0 makes the last close drop unsent data and send a
    // reset instead of the normal ending.
    linger l{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    CloseSocket(socket);
}

void ShutdownSend(SocketHandle socket)
{
    ::shutdown(socket, SHUT_WR);
}

void ShutdownBoth(SocketHandle socket)
{
    ::shutdown(socket, SHUT_RDWR);
}

SocketPoller::SocketPoller() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SocketPoller::~SocketPoller()
{
    if (wakeFd_ != -1) {
        ::close(wakeFd_);
    }
}

// Returns when the socket is ready, Wake was called or the time is up; a negative timeout waits
// without end. After a timeout no readiness flag is set.
PollResult SocketPoller::Wait(SocketHandle socket, bool wantRead, bool wantWrite, int timeoutMs)
{
    PollResult result;
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {socket, 0, 0}};
    nfds_t count = 1;
    if (socket != kInvalidSocket) {
        // With neither wish the socket is still watched, as poll reports hangups and errors
        // unasked.
        fds[1].events = static_cast<short>((wantRead ? POLLIN : 0) | (wantWrite ? POLLOUT : 0));
        count = 2;
    }
    int n;
    do {
        n = ::poll(fds, count, timeoutMs);
    } while (n == -1 && errno == EINTR);
    if (n < 0) {
        Fail(errno);
        result.failed = true;
        return result;
    }
    if (fds[0].revents & POLLIN) {
        std::uint64_t value = 0;
        // Reading sets the eventfd's counter back to zero, or each later wait would return at
        // once. Several wakes before one wait are thereby taken together.
        [[maybe_unused]] ssize_t r = ::read(wakeFd_, &value, sizeof value);
        result.woken = true;
    }
    if (count == 2) {
        short ev = fds[1].revents;
        result.readable = (ev & POLLIN) != 0;
        result.writable = (ev & POLLOUT) != 0;
        result.hangup = (ev & POLLHUP) != 0;
        result.error = (ev & (POLLERR | POLLNVAL)) != 0;
    }
    return result;
}

// Adds to the counter, which keeps its value: a wake that comes before the wait begins still ends
// that wait.
void SocketPoller::Wake()
{
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(wakeFd_, &one, sizeof one);
}

} // namespace platform
