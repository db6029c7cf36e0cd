#include "platform/Clock.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <thread>

#include "platform/WaitKeeper.h"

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
    const Millis keeperSlice = ThreadWaitKeeperSlice();
    if (!IsManualClockInstalled() && keeperSlice == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // Under a manual clock the time moves only when the test advances it: re-check often. With a
    // wait keeper the sleep goes in its slices, the keeper between them.
    const bool manual = IsManualClockInstalled();
    const Millis deadline = NowMs() + ms;
    Millis kept = NowMs();
    for (Millis left = ms; left > 0; left = deadline - NowMs()) {
        // A manual clock taken away ends the sleep: the real clock's time says nothing of it.
        if (manual != IsManualClockInstalled()) {
            return;
        }
        Millis slice = left;
        if (manual) {
            slice = std::min(slice, kManualClockPollMs);
        }
        if (keeperSlice > 0) {
            slice = std::min(slice, keeperSlice);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        if (keeperSlice > 0 && NowMs() < deadline && NowMs() - kept >= keeperSlice) {
            RunThreadWaitKeeper();
            kept = NowMs();
        }
    }
}

} // namespace platform

DWORD GetTickCount()
{
    return static_cast<DWORD>(static_cast<std::uint64_t>(platform::NowMs()));
}
