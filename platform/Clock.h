// The one clock of the program: monotonic milliseconds. Everything that waits or ticks asks it.
// Tests install a ManualClock, advance it, and pump the message loop; nothing sleeps to wait.
// Thread-safe: any thread may read the time; only one clock is installed at a time.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/WinTypes.h"

namespace platform {

using Millis = std::int64_t;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Millis Now() const = 0; // milliseconds, never decreasing
};

// The installed clock's time: the system's monotonic clock unless a ManualClock is installed.
Millis NowMs();
bool IsManualClockInstalled();

// A clock that moves only when told. Constructing one installs it; destroying it restores the real clock.
// Not copyable; at most one at a time.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Millis start = 1'000'000);
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    Millis Now() const override { return now_.load(); }
    void Advance(Millis ms); // moves forward by ms (negative values are ignored)
    void SetNow(Millis t);   // moves forward to t; an earlier t is ignored

private:
    std::atomic<Millis> now_;
};

// Blocks the calling thread for ms on the installed clock (under a manual clock: until it has moved by ms).
void SleepMs(Millis ms);

// Wait slice for blocking calls under a manual clock: they re-check the manual time this often.
constexpr Millis kManualClockPollMs = 1;

} // namespace platform

// The installed clock's time as Windows gives it: 32 bits, wrapping after 49.7 days.
DWORD GetTickCount();
