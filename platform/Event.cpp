#include "platform/Event.h"

#include <chrono>

#include "platform/Clock.h"

namespace platform {

Event::Event(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}

void Event::Set()
{
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    if (manualReset_) {
        cv_.notify_all();
    } else {
        cv_.notify_one();
    }
}

void Event::Reset()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool Event::IsSet() const
{
    std::lock_guard lock(mutex_);
    return set_;
}

bool Event::Wait(DWORD timeoutMs)
{
    std::unique_lock lock(mutex_);
    const Millis deadline = NowMs() + static_cast<Millis>(timeoutMs);
    while (!set_) {
        if (timeoutMs == INFINITE) {
            if (IsManualClockInstalled()) {
                cv_.wait_for(lock, std::chrono::milliseconds(kManualClockPollMs));
            } else {
                cv_.wait(lock);
            }
            continue;
        }
        const Millis left = deadline - NowMs();
        if (left <= 0) {
            return false;
        }
        // Under a manual clock the deadline moves only when the test advances it: re-check often.
        const Millis slice = IsManualClockInstalled() ? kManualClockPollMs : left;
        cv_.wait_for(lock, std::chrono::milliseconds(slice));
    }
    if (!manualReset_) {
        set_ = false;
    }
    return true;
}

} // namespace platform
