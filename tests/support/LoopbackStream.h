// Loopback TCP helpers for tests: a listener on 127.0.0.1 with a free port, and a stream with
// blocking reads and writes. Every wait has a safety limit on the real clock so that a broken test
// fails instead of hanging; no test relies on those limits for its timing. The limit is generous:
// tests run many at once under the sanitizers on a busy machine, where a thread may not run for
// seconds, and a limit that passes while the peer is merely slow fails a sound test.
// Each object belongs to one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/TcpSocket.h"

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

constexpr int kSafetyMs = 60000;
// A wait without a limit, for a server that waits for its client's next request as long as the
// connection lasts: the test ends it by shutting the connection down.
constexpr int kNoLimit = -1;

Bytes ToBytes(const std::string& text);
std::string ToText(const Bytes& bytes);
std::string ToHex(const Bytes& bytes);

class LoopbackStream {
public:
    explicit LoopbackStream(platform::SocketHandle socket);
    ~LoopbackStream(); // closes
    LoopbackStream(const LoopbackStream&) = delete;
    LoopbackStream& operator=(const LoopbackStream&) = delete;

    // Connects to 127.0.0.1:port; null when that fails.
    static std::unique_ptr<LoopbackStream> Connect(std::uint16_t port);

    // Exactly n bytes; false when the stream ends or the safety limit passes first (kNoLimit: only
    // when the stream ends).
    bool ReadExactly(std::size_t n, Bytes* out, int timeoutMs = kSafetyMs);
    // Up to and including the terminator; false as above.
    bool ReadUntil(const std::string& terminator, std::string* out, int timeoutMs = kSafetyMs);
    // Whatever arrives within timeoutMs (stops early at the end of the stream).
    Bytes ReadFor(int timeoutMs);
    // True when the peer ends the stream (orderly or by reset) within timeoutMs; data is discarded.
    bool WaitEnd(int timeoutMs = kSafetyMs);
    bool Write(const Bytes& bytes);
    bool Write(const std::string& text);
    void ShutdownSend();
    // Orderly close.
    void Close();
    // Close with a reset: the peer gets an error instead of an end of stream.
    void Reset();
    platform::SocketHandle Handle() const { return socket_; }

private:
    // One wait for readability; false when nothing came in time.
    bool WaitReadable(int timeoutMs);

    platform::SocketHandle socket_;
    platform::SocketPoller poller_;
};

class LoopbackListener {
public:
    LoopbackListener(); // listens on 127.0.0.1, a free port
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t Port() const { return port_; }
    // The next connection; null when none came within timeoutMs.
    std::unique_ptr<LoopbackStream> Accept(int timeoutMs = kSafetyMs);

private:
    platform::SocketHandle socket_ = platform::kInvalidSocket;
    std::uint16_t port_ = 0;
    platform::SocketPoller poller_;
};

// A loopback port that refuses every connection while the object lives: bound without address
// reuse and never listening, so that no other socket (another test's listener) can take it
// meanwhile, as it may take a port whose listener was merely closed again.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    // 0 when no port could be held.
    std::uint16_t Port() const { return port_; }

private:
    int socket_ = -1;
    std::uint16_t port_ = 0;
};

// A peer that runs a script on its own thread with the first connection it accepts.
class ScriptedPeer {
public:
    using Script = std::function<void(LoopbackStream&)>;
    explicit ScriptedPeer(Script script);
    ~ScriptedPeer(); // joins
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::uint16_t Port() const { return listener_.Port(); }
    void Join();
    // False when no connection came.
    bool Accepted() const { return accepted_; }

private:
    LoopbackListener listener_;
    std::thread thread_;
    std::atomic<bool> accepted_{false};
};

} // namespace testsupport
