/*
 * Drives a GameCore by moving the manual clock in steps that stop at each tick boundary, so a tick
 * runs with the clock exactly on it.
 */
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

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
        // With sinceTick_ at 3, AdvanceMs(9) steps 2 and ticks, steps 5 and ticks, then steps 2,
        // leaving sinceTick_ at 2.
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

void HeadlessEngine::AdvanceToNextUpdate(const EngineModule& module)
{
    constexpr int kMostTicks = 1000;
    const std::uint32_t before = module.GetLastTickTime();
    for (int tick = 0; module.GetLastTickTime() == before; ++tick) {
        if (tick == kMostTicks) {
            ADD_FAILURE() << module.GetName() << " did not update in " << kMostTicks << " ticks";
            return;
        }
        // A whole period crosses exactly one boundary whatever the phase, so each pass runs one
        // tick.
        AdvanceMs(kTickMs);
    }
}
