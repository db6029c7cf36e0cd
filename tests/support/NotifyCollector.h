// A thread that receives the network library's notify messages (as the framework's relay thread
// does) and keeps them for the test, which takes them in order with a safety limit on real time.
// Records it receives are owned by the collector until taken; what is left is freed at the end.
#pragma once

#include <condition_variable>
#include <deque>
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

protected:
    void OnThreadMessage(const MSG& msg) override;
    void OnDroppedThreadMessage(const MSG& msg) override;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Notification> queue_;
};

} // namespace testsupport
