/*
 * Gives tests real TCP peers on 127.0.0.1. Reads and writes try the socket first, wait in the
 * poller only when it would block, and try again until the work is done, the stream fails or a
 * deadline on the steady clock passes. A listener wraps an accepted socket in a stream, which then
 * owns the handle and closes it. A scripted peer combines a listener and one such stream on a
 * thread of its own.
 */
#include "tests/support/LoopbackStream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Clock.h"

namespace testsupport {

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

// The real monotonic time, whatever clock the test installed.
std::int64_t RealNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}
std::string ToText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string ToHex(const Bytes& bytes)
{
    std::string out;
    // Room for two digits and the terminating zero. The fixed width turns byte 10 into "0a", so
    // every byte takes exactly two characters.
    char two[3];
    for (auto b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

LoopbackStream::LoopbackStream(platform::SocketHandle socket) : socket_(socket) {}

LoopbackStream::~LoopbackStream()
{
    Close();
}

std::unique_ptr<LoopbackStream> LoopbackStream::Connect(std::uint16_t port)
{
    platform::SocketHandle s = platform::CreateTcpSocket();
    if (s == platform::kInvalidSocket) {
        return nullptr;
    }
    if (platform::ConnectWithTimeout(s, {kLoopback, port}, kSafetyMs) != 0) {
        platform::CloseSocket(s);
        return nullptr;
    }
    return std::make_unique<LoopbackStream>(s);
}

bool LoopbackStream::WaitReadable(int timeoutMs)
{
    // A hangup or an error counts as readable, since it is the caller's next Receive that finds
    // out how the stream ended.
    platform::PollResult r = poller_.Wait(socket_, true, false, timeoutMs);
    return r.readable || r.hangup || r.error;
}

bool LoopbackStream::ReadExactly(std::size_t n, Bytes* out, int timeoutMs)
{
    out->clear();
    std::int64_t deadline = RealNowMs() + timeoutMs;
    while (out->size() < n) {
        std::uint8_t block[4096];
        // Never asks for more than is still missing, so later bytes stay in the socket for the
        // next read: with n = 5000 the first request is for 4096 bytes and, if that block comes
        // full, the second for 904.
        std::size_t want = std::min(sizeof block, n - out->size());
        long got = platform::Receive(socket_, block, want);
        if (got > 0) {
            out->insert(out->end(), block, block + got);
            continue;
        }
        if (got == 0 || platform::SocketLastError() != platform::WSAEWOULDBLOCK) {
            return false;
        }
        // This has to come before the check of the time left: with kNoLimit the deadline computed
        // above already lies 1 ms in the past.
        if (timeoutMs == kNoLimit) {
            WaitReadable(kNoLimit);
            continue;
        }
        std::int64_t left = deadline - RealNowMs();
        if (left <= 0 || !WaitReadable(static_cast<int>(left))) {
            return false;
        }
    }
    return true;
}

// Reads one byte per call so that nothing after the terminator is taken: LoopbackWebServer reads a
// request's head this way and then its body with ReadExactly. On failure out keeps what came so
// far.
bool LoopbackStream::ReadUntil(const std::string& terminator, std::string* out, int timeoutMs)
{
    out->clear();
    std::int64_t deadline = RealNowMs() + timeoutMs;
    while (out->size() < terminator.size() ||
           out->compare(out->size() - terminator.size(), terminator.size(), terminator) != 0) {
        char c = 0;
        long got = platform::Receive(socket_, &c, 1);
        if (got == 1) {
            *out += c;
            continue;
        }
        if (got == 0 || platform::SocketLastError() != platform::WSAEWOULDBLOCK) {
            return false;
        }
        std::int64_t left = deadline - RealNowMs();
        if (left <= 0 || !WaitReadable(static_cast<int>(left))) {
            return false;
        }
    }
    return true;
}

Bytes LoopbackStream::ReadFor(int timeoutMs)
{
    Bytes out;
    std::int64_t deadline = RealNowMs() + timeoutMs;
    while (true) {
        std::uint8_t block[4096];
        long got = platform::Receive(socket_, block, sizeof block);
        if (got > 0) {
            out.insert(out.end(), block, block + got);
            continue;
        }
        if (got == 0 || platform::SocketLastError() != platform::WSAEWOULDBLOCK) {
            return out;
        }
        std::int64_t left = deadline - RealNowMs();
        if (left <= 0 || !WaitReadable(static_cast<int>(left))) {
            return out;
        }
    }
}

bool LoopbackStream::WaitEnd(int timeoutMs)
{
    std::int64_t deadline = RealNowMs() + timeoutMs;
    while (true) {
        std::uint8_t block[4096];
        long got = platform::Receive(socket_, block, sizeof block);
        if (got == 0) {
            return true;
        }
        // A reset shows up as an error other than would-block, and counts as the end too.
        if (got < 0 && platform::SocketLastError() != platform::WSAEWOULDBLOCK) {
            return true;
        }
        if (got > 0) {
            continue;
        }
        std::int64_t left = deadline - RealNowMs();
        if (left <= 0 || !WaitReadable(static_cast<int>(left))) {
            return false;
        }
    }
}

bool LoopbackStream::Write(const Bytes& bytes)
{
    std::size_t sent = 0;
    std::int64_t deadline = RealNowMs() + kSafetyMs;
    // Send may take only part of the bytes, so sent marks where the next call goes on. The
    // deadline covers the whole call but is looked at only when Send made no progress.
    while (sent < bytes.size()) {
        long n = platform::Send(socket_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && platform::SocketLastError() != platform::WSAEWOULDBLOCK) {
            return false;
        }
        std::int64_t left = deadline - RealNowMs();
        if (left <= 0) {
            return false;
        }
        poller_.Wait(socket_, false, true, static_cast<int>(left));
    }
    return true;
}

bool LoopbackStream::Write(const std::string& text)
{
    return Write(ToBytes(text));
}

void LoopbackStream::ShutdownSend()
{
    platform::ShutdownSend(socket_);
}

void LoopbackStream::Close()
{
    platform::CloseSocket(socket_);
    // The destructor calls Close again; forgetting the handle keeps that call from closing another
    // socket that has since been given the same number.
    socket_ = platform::kInvalidSocket;
}

void LoopbackStream::Reset()
{
    if (socket_ != platform::kInvalidSocket) {
        platform::ResetSocket(socket_);
        socket_ = platform::kInvalidSocket;
    }
}

LoopbackListener::LoopbackListener()
{
    socket_ = platform::CreateTcpSocket();
    platform::Ipv4Endpoint at;
    // Port 0 lets the system choose a free port, which LocalEndpoint then reads back. port_ stays
    // 0 unless all four steps succeed.
    if (socket_ != platform::kInvalidSocket && platform::BindSocket(socket_, {kLoopback, 0}) &&
        platform::ListenSocket(socket_, 16) && platform::LocalEndpoint(socket_, &at)) {
        port_ = at.port;
    }
}

// SOCK_CLOEXEC keeps programs started by the test from inheriting the socket, which would hold the
// port beyond this object's life.
RefusingPort::RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(kLoopback);
    socklen_t length = sizeof at;
    if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&at), &length) == 0) {
        port_ = ntohs(at.sin_port);
    }
}

RefusingPort::~RefusingPort()
{
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

LoopbackListener::~LoopbackListener()
{
    platform::CloseSocket(socket_);
}

std::unique_ptr<LoopbackStream> LoopbackListener::Accept(int timeoutMs)
{
    std::int64_t deadline = RealNowMs() + timeoutMs;
    // After a wait the loop tries to accept again before it looks at the clock, so a connection
    // that comes just at the deadline is still taken.
    while (true) {
        platform::SocketHandle s = platform::AcceptSocket(socket_, nullptr);
        if (s != platform::kInvalidSocket) {
            return std::make_unique<LoopbackStream>(s);
        }
        std::int64_t left = deadline - RealNowMs();
        if (left <= 0) {
            return nullptr;
        }
        poller_.Wait(socket_, true, false, static_cast<int>(left));
    }
}

ScriptedPeer::ScriptedPeer(Script script)
{
    // Started in the body, not in the initialiser list: the thread sets accepted_, which is
    // declared after thread_ and would not be initialised yet.
    thread_ = std::thread([this, script = std::move(script)] {
        std::unique_ptr<LoopbackStream> stream = listener_.Accept();
        if (!stream) {
            return;
        }
        accepted_ = true;
        script(*stream);
    });
}

ScriptedPeer::~ScriptedPeer()
{
    Join();
}

void ScriptedPeer::Join()
{
    // The check lets the destructor call Join again after a test has. The join lasts until the
    // script returns, or until Accept gives up after kSafetyMs when no connection comes.
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace testsupport
