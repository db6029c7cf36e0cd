// A thread that receives the network library's notify messages (as the framework's relay thread
// does) and keeps them for the test, which takes them in order with a safety limit on real time.
// Records it receives are owned by the collector until taken; what is left is freed at the end.
//
// A push goes from the network thread to this thread's queue, and only then to the test: it can
// still be on its way when the reply to a later request has already come back. A test that moves a
// manual clock after such a reply catches up first, or it moves on past a push the server sent.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "net/ZekEnvelope.h"
#include "net/ZekMessage.h"
#include "platform/MessageThread.h"
#include "tests/support/WaitUntil.h"

namespace testsupport {

struct Notification {
    std::unique_ptr<ZekEnvelope> envelope;
    std::unique_ptr<ZekMessage> message;
};

class NotifyCollector : public platform::MessageThread {
public:
    NotifyCollector();
    ~NotifyCollector() override;

    // The next notification, or one with null records when none came within timeoutMs (a safety
    // limit that a busy machine does not reach).
    Notification Next(int timeoutMs = static_cast<int>(kWaitLimit.count()));
    // True when nothing arrives within timeoutMs (a check for messages that must not come).
    bool Quiet(int timeoutMs);
    std::size_t Pending();
    // Waits until the thread has taken every message posted to it before the call (a marker posted
    // now comes after them); false when it had not within timeoutMs.
    bool CatchUp(int timeoutMs = static_cast<int>(kWaitLimit.count()));
    // Stands in for a thread starved of the processor, which runs only while the others wait: the
    // next push of that id, and what comes after it, is held back until a caller waits here (Next,
    // Quiet, CatchUp) or the collector ends.
    void HoldBack(std::int32_t id);

protected:
    void OnThreadMessage(const MSG& msg) override;
    void OnDroppedThreadMessage(const MSG& msg) override;

private:
    // Waits under lock until done holds, as one of the callers that let a held-back push go on.
    bool WaitFor(std::unique_lock<std::mutex>& lock, int timeoutMs, const std::function<bool()>& done);

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Notification> queue_;
    std::uint64_t markersPosted_ = 0;
    std::uint64_t markersTaken_ = 0;
    std::int32_t heldId_ = 0;
    int waiting_ = 0; // callers waiting here
    bool ending_ = false;
};

} // namespace testsupport
