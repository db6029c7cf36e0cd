#include "tests/support/NotifyCollector.h"

#include <chrono>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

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
    Stop();
}

Notification NotifyCollector::Next(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !queue_.empty(); })) {
        return {};
    }
    Notification n = std::move(queue_.front());
    queue_.pop_front();
    return n;
}

bool NotifyCollector::Quiet(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    return !cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !queue_.empty(); });
}

std::size_t NotifyCollector::Pending()
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void NotifyCollector::OnThreadMessage(const MSG& msg)
{
    if (msg.message != kZekNotifyMessage) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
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
