/*
 * Waits on a thread of its own for Stop, and advances the manual clock if the given real seconds
 * pass first.
 */
#include "tests/support/Watchdog.h"

#include <chrono>

namespace testsupport {

Watchdog::Watchdog(platform::ManualClock& clock, int seconds)
    : thread_([this, &clock, seconds] {
          std::unique_lock lock(mutex_);
          if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
              fired_ = true;
              clock.Advance(3'600'000);
          }
      })
{
}

Watchdog::~Watchdog()
{
    Stop();
}

bool Watchdog::Stop()
{
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) {
        // After the join fired_ is final and the clock is no longer touched; a second Stop skips
        // this.
        thread_.join();
    }
    return fired_;
}

} // namespace testsupport
