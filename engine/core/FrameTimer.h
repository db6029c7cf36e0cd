// The clock of GameCore: milliseconds since the last Reset, on the platform clock.
// User-interface thread.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

class FrameTimer {
public:
    FrameTimer() { Reset(0); }

    // The timer then reads ms.
    void Reset(std::int64_t ms);
    // Never decreases.
    std::int64_t GetMilliseconds();

private:
    platform::Millis start_ = 0;
    std::int64_t last_ = 0;
};
