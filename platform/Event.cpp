/*
 * Blocks threads on a flag guarded by one mutex: Set raises it and wakes waiters, and Wait sleeps
 * in slices, testing the flag after each, until it is up or time runs out. Between slices Wait may
 * run the thread's wait keeper.
 */
#include "platform/Event.h"

#include <algorithm>
#include <chrono>

#include "platform/Clock.h"
#include "platform/WaitKeeper.h"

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
    Millis kept = NowMs(); // when the wait keeper last ran
    // The flag is tested before the time, so a timeout of 0 still takes an event already set.
    while (!set_) {
        Millis slice = -1; // for ever
        if (timeoutMs != INFINITE) {
            slice = deadline - NowMs();
            if (slice <= 0) {
                return false;
            }
        }
        // Under a manual clock the deadline moves only when the test advances it: re-check often.
        if (IsManualClockInstalled()) {
            slice = slice < 0 ? kManualClockPollMs : std::min(slice, kManualClockPollMs);
        }
        const Millis keeperSlice = ThreadWaitKeeperSlice();
        if (keeperSlice > 0) {
            slice = slice < 0 ? keeperSlice : std::min(slice, keeperSlice);
        }
        if (slice < 0) {
            cv_.wait(lock);
            continue;
        }
        cv_.wait_for(lock, std::chrono::milliseconds(slice));
        const Millis now = NowMs();
        // With a timeout of 100 and a keeper slice of 30, the sleeps are about 30, 30, 30 and 10,
        // and the last runs no keeper.
        if (keeperSlice > 0 && !set_ && now - kept >= keeperSlice && (timeoutMs == INFINITE || now < deadline)) {
            // Released so that Set can get through while the keeper runs.
            lock.unlock();
            RunThreadWaitKeeper();
            lock.lock();
            kept = NowMs();
        }
    }
    // Still under the lock, so one signal cannot release two waiters.
    if (!manualReset_) {
        set_ = false;
    }
    return true;
}

} // namespace platform
