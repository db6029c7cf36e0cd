#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "tests/support/WaitUntil.h"

namespace {

TEST(Event, AutomaticResetIsTakenByOneWaitManualStaysSet)
{
    platform::Event autoEvent(false, true);
    EXPECT_TRUE(autoEvent.Wait(0));
    EXPECT_FALSE(autoEvent.Wait(0));

    platform::Event manual(true, false);
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());
}

TEST(Event, ASetFromAnotherThreadWakesTheWaiter)
{
    platform::Event event;
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = event.Wait(INFINITE); });
    event.Set();
    const bool ended = testsupport::WaitUntil([&] { return woke.load(); });
    if (!ended) {
        event.Set(); // one more chance, so that the test ends and fails instead of hanging
    }
    waiter.join();
    EXPECT_TRUE(ended) << "the set did not wake the waiter";
}

TEST(Event, TimedWaitUnderTheManualClockEndsWhenTheClockPassesTheDeadline)
{
    platform::ManualClock clock;
    platform::Event event;
    std::atomic<bool> done{false};
    bool result = true;
    std::thread waiter([&] {
        result = event.Wait(5000);
        done = true;
    });
    // The waiter may start before or after any one step; keep the clock moving until it gives up.
    const bool gaveUp = testsupport::WaitUntil([&] {
        clock.Advance(500);
        return done.load();
    });
    if (!gaveUp) {
        event.Set(); // a wait that ignores the clock ends this way, so that the test fails instead of hanging
    }
    waiter.join();
    EXPECT_TRUE(gaveUp) << "the wait did not end when the clock passed its deadline";
    EXPECT_FALSE(result);
}

TEST(Clock, ManualClockMovesOnlyForwardAndGivesWayToTheRealOne)
{
    {
        platform::ManualClock clock(500);
        EXPECT_TRUE(platform::IsManualClockInstalled());
        EXPECT_EQ(platform::NowMs(), 500);
        clock.Advance(-10);
        clock.SetNow(100);
        EXPECT_EQ(platform::NowMs(), 500);
        clock.SetNow(0x1'0000'0005LL);
        EXPECT_EQ(GetTickCount(), 5u) << "the tick count wraps at 32 bits";
    }
    EXPECT_FALSE(platform::IsManualClockInstalled());
    const platform::Millis a = platform::NowMs();
    EXPECT_GE(platform::NowMs(), a);
}

} // namespace
