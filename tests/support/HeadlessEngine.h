// A GameCore on the manual clock with no window: the engine as the tests drive it. AdvanceMs moves
// the clock and runs a tick at every 5 ms boundary, as the host window's timer does.
// User-interface (test) thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/GameCore.h"
#include "platform/Clock.h"

class HeadlessEngine {
public:
    static constexpr std::uint32_t kTickMs = 5;

    // Installs a manual clock of its own unless the test passes the one it installed; only one
    // manual clock may be installed at a time, so a second engine in one test shares the first one's.
    explicit HeadlessEngine(platform::ManualClock* clock = nullptr);
    ~HeadlessEngine();
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    GameCore& Core() { return *core_; }
    platform::ManualClock& Clock() { return *clock_; }

    // Moves the clock by ms, ticking at each 5 ms boundary on the way (the phase carries over
    // between calls, so two AdvanceMs(3) tick once).
    void AdvanceMs(std::uint32_t ms);
    // One tick at the current time.
    void Tick() { core_->RunTick(); }
    // Ticks until the module has updated once more; a module that never updates (disabled,
    // unloaded) fails the test after 1000 ticks instead of hanging it.
    void AdvanceToNextUpdate(const EngineModule& module);
    // Loads a module and hands back a plain pointer to it (the core owns it).
    template <class M> M* Load(std::unique_ptr<M> module, bool enable = true, bool protect = false)
    {
        M* raw = module.get();
        return core_->LoadModule(std::move(module), enable, protect) == kModuleOk ? raw : nullptr;
    }

private:
    std::unique_ptr<platform::ManualClock> ownClock_;
    platform::ManualClock* clock_ = nullptr;
    std::unique_ptr<GameCore> core_;
    std::uint32_t sinceTick_ = 0;
};
