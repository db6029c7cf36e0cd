// The wait keeper: a thread's blocking waits call it once per slice that passes on the clock, end
// as they would without it, and never re-enter it; other threads' waits do not call it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/WaitKeeper.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr platform::Millis kSlice = 30;

// Runs wait on a thread of its own with a counting keeper and moves the manual clock a slice at a
// time, each step only after the keeper has run for the step before, then calls finish. Returns how
// often the keeper ran. A step the waiter cannot have seen (made in the moment between its start
// flag and its wait's first look at the clock, or between a keeper's run and the wait's note of
// it) is made again, but only after a long while: a step made again too soon, while a busy
// machine keeps the waiter from running, would move its clock by two slices at once.
int KeeperRunsDuring(platform::ManualClock& clock, int slices, const std::function<void()>& wait,
                     const std::function<void()>& finish, std::atomic<bool>* waited)
{
    constexpr int kAttempts = 6;
    std::atomic<int> runs{0};
    std::atomic<bool> started{false};
    std::thread waiter([&] {
        platform::ScopedWaitKeeper keeper([&] { ++runs; }, kSlice);
        started = true;
        wait();
        *waited = true;
    });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return started.load(); })) << "the waiter did not start";
    for (int i = 1; i <= slices && !waited->load(); ++i) {
        bool ran = false;
        for (int attempt = 0; attempt < kAttempts && !ran; ++attempt) {
            clock.Advance(kSlice);
            ran = testsupport::WaitUntil([&] { return runs.load() >= i || waited->load(); },
                                         testsupport::kWaitLimit / kAttempts);
        }
        EXPECT_TRUE(ran) << "the keeper did not run in slice " << i;
    }
    finish();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return waited->load(); })) << "the wait did not end";
    waiter.join();
    return runs.load();
}

TEST(WaitKeeper, AnEventWaitCallsTheKeeperOncePerSliceUntilItIsSet)
{
    platform::ManualClock clock;
    platform::Event event;
    std::atomic<bool> waited{false};
    bool result = false;
    const int runs = KeeperRunsDuring(
        clock, 3, [&] { result = event.Wait(INFINITE); }, [&] { event.Set(); }, &waited);
    EXPECT_TRUE(result);
    EXPECT_EQ(runs, 3);
}

TEST(WaitKeeper, ATimedWaitStillEndsAtItsDeadline)
{
    platform::ManualClock clock;
    platform::Event event;
    std::atomic<bool> waited{false};
    bool result = true;
    // 100 ms: three slices pass inside the wait, the fourth step passes its deadline.
    const int runs = KeeperRunsDuring(
        clock, 4, [&] { result = event.Wait(100); }, [] {}, &waited);
    EXPECT_FALSE(result);
    EXPECT_EQ(runs, 3);
}

TEST(WaitKeeper, ASleepCallsTheKeeperBetweenItsSlices)
{
    platform::ManualClock clock;
    std::atomic<bool> waited{false};
    const int runs = KeeperRunsDuring(
        clock, 4, [] { platform::SleepMs(100); }, [] {}, &waited);
    EXPECT_EQ(runs, 3);
}

TEST(WaitKeeper, AWaitInsideTheKeeperWaitsWholeAndOtherThreadsKeepTheirOwn)
{
    int runs = 0;
    platform::Millis sliceInside = -1;
    {
        platform::ScopedWaitKeeper keeper(
            [&] {
                ++runs;
                sliceInside = platform::ThreadWaitKeeperSlice();
                platform::Event inner;
                (void)inner.Wait(0);
            },
            kSlice);
        EXPECT_EQ(platform::ThreadWaitKeeperSlice(), kSlice);
        platform::RunThreadWaitKeeper();
        platform::Millis otherSlice = -1;
        std::thread other([&] { otherSlice = platform::ThreadWaitKeeperSlice(); });
        other.join();
        EXPECT_EQ(otherSlice, 0) << "another thread has no keeper";
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sliceInside, 0) << "inside the keeper waits do not call it again";
    EXPECT_EQ(platform::ThreadWaitKeeperSlice(), 0) << "the scope put back no keeper";
}

} // namespace
