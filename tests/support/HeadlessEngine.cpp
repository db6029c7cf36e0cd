#include "tests/support/HeadlessEngine.h"

#include <algorithm>

HeadlessEngine::HeadlessEngine(platform::ManualClock* clock)
{
    if (clock == nullptr) {
        ownClock_ = std::make_unique<platform::ManualClock>();
        clock = ownClock_.get();
    }
    clock_ = clock;
    core_ = std::make_unique<GameCore>(); // after the clock: engine time starts at 0
}

HeadlessEngine::~HeadlessEngine()
{
    core_.reset();
}

void HeadlessEngine::AdvanceMs(std::uint32_t ms)
{
    while (ms > 0) {
        const std::uint32_t step = std::min(ms, kTickMs - sinceTick_);
        clock_->Advance(step);
        ms -= step;
        sinceTick_ += step;
        if (sinceTick_ == kTickMs) {
            sinceTick_ = 0;
            core_->RunTick();
        }
    }
}
