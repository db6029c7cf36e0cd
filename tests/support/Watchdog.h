// Watchdog: ends a wait that has gone wrong. When the test has not stopped it within a few real
// seconds, it moves the manual clock far past any deadline, so that whatever waits for a time-out
// instead of ending at once ends anyway, and the test can see that the watchdog had to fire.
// Made and stopped on the test thread; it fires from a thread of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Clock.h"

namespace testsupport {

class Watchdog {
public:
    explicit Watchdog(platform::ManualClock& clock, int seconds = 5);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Ends the watch; true when the watchdog had fired.
    bool Stop();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

} // namespace testsupport
