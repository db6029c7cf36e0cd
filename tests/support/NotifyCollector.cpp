/*
 * Hands the notify messages posted to its thread over to a test. The thread takes ownership of the
 * records in such a message and queues them, while the test's calls wait on the same mutex and
 * condition variable until the queue or the marker count satisfies them. Those waits are also
 * counted, and that count is what releases a held-back push.
 */
#include "tests/support/NotifyCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "platform/MessageLoop.h"

namespace testsupport {

namespace {

// The catch-up marker: wParam carries its number.
constexpr UINT kCatchUpMessage = WM_APP + 1;

Notification Adopt(const MSG& msg)
{
    Notification n;
    n.envelope.reset(reinterpret_cast<ZekEnvelope*>(msg.wParam));
    n.message.reset(reinterpret_cast<ZekMessage*>(msg.lParam));
    return n;
}

} // namespace

NotifyCollector::NotifyCollector() : platform::MessageThread("notify collector")
{
    if (!Start()) {
        ADD_FAILURE() << "the notification thread did not start";
    }
}

NotifyCollector::~NotifyCollector()
{
    {
        std::lock_guard lock(mutex_);
        // Set before Stop, so that a push held back in OnThreadMessage goes on at once and not
        // only after kWaitLimit. Stop is called here while the members that OnThreadMessage uses
        // still exist.
        ending_ = true;
    }
    cv_.notify_all();
    Stop();
}

bool NotifyCollector::WaitFor(std::unique_lock<std::mutex>& lock, int timeoutMs, const std::function<bool()>& done)
{
    ++waiting_;
    cv_.notify_all(); // a held-back push goes on
    const bool came = cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    --waiting_;
    return came;
}

Notification NotifyCollector::Next(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (!WaitFor(lock, timeoutMs, [this] { return !queue_.empty(); })) {
        return {};
    }
    Notification n = std::move(queue_.front());
    queue_.pop_front();
    return n;
}

bool NotifyCollector::Quiet(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    // A notification that was already queued counts too, and it stays there for Next.
    return !WaitFor(lock, timeoutMs, [this] { return !queue_.empty(); });
}

std::size_t NotifyCollector::Pending()
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool NotifyCollector::CatchUp(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    // Numbering and posting happen under one lock, so markers enter the thread's queue in rising
    // order, and taking marker 2 also satisfies a caller that waits for 1.
    const std::uint64_t marker = ++markersPosted_;
    if (!PostThreadMessage(ThreadId(), kCatchUpMessage, static_cast<WPARAM>(marker), 0)) {
        return false;
    }
    return WaitFor(lock, timeoutMs, [&] { return markersTaken_ >= marker; });
}

void NotifyCollector::HoldBack(std::int32_t id)
{
    std::lock_guard lock(mutex_);
    heldId_ = id;
}

void NotifyCollector::OnThreadMessage(const MSG& msg)
{
    if (msg.message == kCatchUpMessage) {
        {
            std::lock_guard lock(mutex_);
            markersTaken_ = std::max(markersTaken_, static_cast<std::uint64_t>(msg.wParam));
        }
        cv_.notify_all();
        return;
    }
    if (msg.message != kZekNotifyMessage) {
        return;
    }
    const auto* message = reinterpret_cast<const ZekMessage*>(msg.lParam);
    {
        std::unique_lock lock(mutex_);
        if (message != nullptr && heldId_ != 0 && message->header.id == heldId_) {
            // Cleared first, so that only one push is held. The wait below gives up the mutex, so
            // callers can get in, but it blocks this thread, which keeps later messages behind the
            // held one.
            heldId_ = 0;
            // The limit only keeps a test that never waits from hanging here.
            (void)cv_.wait_for(lock, kWaitLimit, [this] { return waiting_ > 0 || ending_; });
        }
        queue_.push_back(Adopt(msg));
    }
    cv_.notify_all();
}

void NotifyCollector::OnDroppedThreadMessage(const MSG& msg)
{
    if (msg.message == kZekNotifyMessage) {
        Adopt(msg); // frees both records
    }
}

} // namespace testsupport
