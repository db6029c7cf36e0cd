#include "platform/Clock.h"

#include <cassert>
#include <chrono>
#include <thread>

namespace platform {
namespace {

std::atomic<const ManualClock*> g_manual{nullptr};

Millis SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

Millis NowMs()
{
    const ManualClock* manual = g_manual.load(std::memory_order_acquire);
    return manual != nullptr ? manual->Now() : SteadyMs();
}

bool IsManualClockInstalled()
{
    return g_manual.load(std::memory_order_acquire) != nullptr;
}

ManualClock::ManualClock(Millis start) : now_(start)
{
    const ManualClock* expected = nullptr;
    [[maybe_unused]] const bool installed = g_manual.compare_exchange_strong(expected, this);
    assert(installed && "only one ManualClock at a time");
}

ManualClock::~ManualClock()
{
    const ManualClock* expected = this;
    g_manual.compare_exchange_strong(expected, nullptr);
}

void ManualClock::Advance(Millis ms)
{
    if (ms > 0) {
        now_.fetch_add(ms);
    }
}

void ManualClock::SetNow(Millis t)
{
    Millis current = now_.load();
    while (t > current && !now_.compare_exchange_weak(current, t)) {
    }
}

void SleepMs(Millis ms)
{
    if (ms <= 0) {
        return;
    }
    if (!IsManualClockInstalled()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    const Millis deadline = NowMs() + ms;
    while (IsManualClockInstalled() && NowMs() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kManualClockPollMs));
    }
}

} // namespace platform

DWORD GetTickCount()
{
    return static_cast<DWORD>(static_cast<std::uint64_t>(platform::NowMs()));
}
