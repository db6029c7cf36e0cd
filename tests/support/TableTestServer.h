// A loopback table server for the framework's tests: it speaks the framework's session on the
// network library's framing (ZekServerSession), one connection after another. By default it answers
// the version request with its version, the enter requests with "entered", the leave request with
// "done" and every other waiting request with "done"; requests sent without waiting (the keepalive
// report among them) are only recorded. A test replaces answers per request id (standing or one-time),
// makes a reply late (held until released) or missing, pushes notifications after a reply or at any
// moment, and hangs up. Every request is recorded with its body.
//
// The server runs on its own thread; every operation may be called from the test thread.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ZekTestServer.h"

namespace testsupport {

struct TableAnswer {
    std::int32_t result = 10;
    Bytes body;
    bool noReply = false; // the client waits in vain
    bool held = false;    // the reply goes out when the test releases it: a late reply
    std::vector<std::pair<std::int32_t, Bytes>> pushesBefore; // pushed just before the reply
    std::vector<std::pair<std::int32_t, Bytes>> pushesAfter;  // pushed just after it

    static TableAnswer Result(std::int32_t result, Bytes body = {});
};

class TableTestServer {
public:
    struct Settings {
        ZekCodecSettings codec; // the key (keyBits / 8 bytes, at most 32) is copied
        std::int32_t versionMajor = 2;
        std::int32_t versionMinor = 1;
        int connections = 1; // accepted one after another
    };

    explicit TableTestServer(Settings settings);
    ~TableTestServer(); // ends and joins
    TableTestServer(const TableTestServer&) = delete;
    TableTestServer& operator=(const TableTestServer&) = delete;

    std::uint16_t Port() const { return listener_.Port(); }

    // The answer to every later request of id; Queue adds a one-time answer used before it.
    void SetAnswer(std::int32_t id, TableAnswer answer);
    void QueueAnswer(std::int32_t id, TableAnswer answer);
    // Pushes a notification on the connection being served; false when there is none.
    bool Push(std::int32_t id, const Bytes& body);
    // Sends the held replies now.
    void ReleaseHeld();
    // Ends the connection being served from the server's side (orderly).
    void Hangup();

    std::vector<ZekReceived> Requests() const;
    std::vector<ZekReceived> RequestsOf(std::int32_t id) const;
    // Waits until count requests of id have arrived; false after timeoutMs.
    bool WaitForRequests(std::int32_t id, std::size_t count, int timeoutMs = kSafetyMs) const;
    std::vector<Bytes> Greetings() const;
    // Connections accepted so far.
    int Accepted() const;

    // The version reply body: major, minor, then zeros to 28 bytes.
    static Bytes VersionBody(std::int32_t major, std::int32_t minor);

private:
    void Run();
    void Serve(LoopbackStream& stream);
    void AnswerUntilTheEnd(ZekServerSession& session);
    TableAnswer AnswerFor(const ZekReceived& request);
    bool WritePushes(const std::vector<std::pair<std::int32_t, Bytes>>& pushes);

    Settings settings_;
    std::array<std::uint8_t, 32> key_{}; // the server's own copy: the caller's key may go first
    LoopbackListener listener_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::map<std::int32_t, TableAnswer> standing_;
    std::map<std::int32_t, std::deque<TableAnswer>> queued_;
    std::vector<std::pair<std::int32_t, TableAnswer>> held_; // serial and answer
    std::vector<ZekReceived> requests_;
    std::vector<Bytes> greetings_;
    int accepted_ = 0;
    bool stopping_ = false;
    ZekServerSession* session_ = nullptr; // under lock_, while a connection is served
    LoopbackStream* stream_ = nullptr;
    std::thread thread_;
};

} // namespace testsupport
