// TCP over IPv4 for the network library, in the shape of the WinSock calls it was written against:
// integer socket handles (only -1 is invalid; 0 is a valid descriptor here), a per-thread last
// error with the WSA codes, name resolution, a connect with a real time-out, and a poller that
// waits on one socket and a wake-up descriptor so that another thread can interrupt the wait.
// Every socket made here is non-blocking and close-on-exec. Any thread may call these functions.
//
// Backend: platform/posix/TcpSocket.cpp (POSIX sockets, poll and an eventfd for the wake-up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;

// The WinSock error codes the callers compare against.
constexpr int WSAEINTR = 10004;
constexpr int WSAEACCES = 10013;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAHOST_NOT_FOUND = 11001;

// The calling thread's last socket error, set by every failing call below.
int SocketLastError();
void SetSocketLastError(int error);
// The system's reason for one of the codes above, as a person reads it ("Address already in use");
// "error N" for a code the system has no text for.
std::string SocketErrorText(int error);

// An IPv4 address and port, both in host byte order.
struct Ipv4Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    friend bool operator==(const Ipv4Endpoint&, const Ipv4Endpoint&) = default;
};

// A dotted address, or the first IPv4 address a name lookup gives. False (WSAEINVAL) for an empty
// or over-long host or a failed lookup.
[[nodiscard]] bool ResolveIpv4(const std::string& host, std::uint32_t* address);
// Only a dotted-quad address, no lookup.
[[nodiscard]] bool ParseDottedIpv4(const std::string& host, std::uint32_t* address);
std::string FormatIpv4(std::uint32_t address);

// A new non-blocking TCP socket, or kInvalidSocket. Sockets made or accepted here send at once
// (no Nagle delay): every exchange of this system is a small request and its answer.
SocketHandle CreateTcpSocket();
void SetNoDelay(SocketHandle socket);
// Closes the descriptor; a second close of the same handle is the caller's fault, so the handle
// should be set to kInvalidSocket right after.
void CloseSocket(SocketHandle socket);
// A second descriptor for the same connection (both must be closed).
SocketHandle DuplicateSocket(SocketHandle socket);

// Starts a connect. 0 when connected at once, WSAEWOULDBLOCK while it is under way, else the error.
int StartConnect(SocketHandle socket, Ipv4Endpoint to);
// The outcome of a connect started with StartConnect, once the socket is writable: 0 or the error.
int ConnectResult(SocketHandle socket);
// StartConnect and then a wait of at most timeoutMs (on the real clock: the kernel does the
// waiting) for the outcome. 0 when connected, else the error (WSAETIMEDOUT on time-out).
int ConnectWithTimeout(SocketHandle socket, Ipv4Endpoint to, int timeoutMs);

// Bytes received (0 at an orderly end of stream), or -1 with the last error set (WSAEWOULDBLOCK
// when nothing is there yet).
long Receive(SocketHandle socket, void* buffer, std::size_t length);
// Bytes sent, or -1 with the last error set. Never raises SIGPIPE. With more, the system may hold
// the bytes back briefly to send them together with the next call's.
long Send(SocketHandle socket, const void* buffer, std::size_t length, bool more = false);

// Binds to the address (0 = any) and port (0 = a free one) and listens. False on failure.
[[nodiscard]] bool BindSocket(SocketHandle socket, Ipv4Endpoint at);
[[nodiscard]] bool ListenSocket(SocketHandle socket, int backlog);
// A new non-blocking socket for a waiting connection, or kInvalidSocket (WSAEWOULDBLOCK when none).
SocketHandle AcceptSocket(SocketHandle socket, Ipv4Endpoint* from);
[[nodiscard]] bool LocalEndpoint(SocketHandle socket, Ipv4Endpoint* at);
[[nodiscard]] bool PeerEndpoint(SocketHandle socket, Ipv4Endpoint* at);
// The pending error of the socket (SO_ERROR), 0 when none.
int PendingError(SocketHandle socket);
// True while the socket has a connected peer.
bool IsSocketConnectedNow(SocketHandle socket);
// Hard close: the peer sees a connection reset instead of an orderly end.
void ResetSocket(SocketHandle socket);
// Ends the sending direction (the peer sees an end of stream), keeps receiving.
void ShutdownSend(SocketHandle socket);
// Ends both directions but keeps the descriptor, so that another thread still waiting on it sees
// the end instead of a descriptor that may already name something else.
void ShutdownBoth(SocketHandle socket);

// What a wait reported.
struct PollResult {
    bool readable = false; // data or an end of stream is there
    bool writable = false;
    bool hangup = false; // the connection is gone
    bool error = false;  // the socket has a pending error
    bool woken = false;  // Wake was called
    bool failed = false; // the wait itself failed
};

// Waits on one socket and a wake-up descriptor. One thread waits; any thread may Wake it.
class SocketPoller {
public:
    SocketPoller();
    ~SocketPoller();
    SocketPoller(const SocketPoller&) = delete;
    SocketPoller& operator=(const SocketPoller&) = delete;

    bool Valid() const { return wakeFd_ != -1; }
    // Waits up to timeoutMs (-1: no limit) for the socket (kInvalidSocket: none) or a wake-up.
    // A wake-up is consumed by the wait that reports it.
    PollResult Wait(SocketHandle socket, bool wantRead, bool wantWrite, int timeoutMs);
    void Wake();

private:
    int wakeFd_ = -1; // the backend's wake-up descriptor
};

} // namespace platform
