/*
 * Measures from a shifted start and holds the highest reading if the platform clock steps back.
 */
#include "engine/core/FrameTimer.h"

void FrameTimer::Reset(std::int64_t ms)
{
    start_ = platform::NowMs() - ms;
    last_ = ms;
}

std::int64_t FrameTimer::GetMilliseconds()
{
    const std::int64_t value = platform::NowMs() - start_;
    if (value >= last_) {
        last_ = value;
    }
    return last_;
}
