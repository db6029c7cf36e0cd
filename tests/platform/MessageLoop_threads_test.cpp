#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/MessageLoop.h"
#include "platform/MessageThread.h"
#include "platform/Window.h"
#include "tests/support/Watchdog.h"

namespace {

// A thread with a window that doubles WM_USER's wParam, and counts what it is posted.
class WorkerThread : public platform::MessageThread {
public:
    class Doubler : public platform::Window {
    public:
        ~Doubler() override { Destroy(); }
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_USER) {
                return static_cast<LRESULT>(wParam * 2);
            }
            if (message == WM_USER + 1) {
                // Sends back to the window named in lParam while the first thread waits on us.
                return SendMessage(static_cast<HWND>(lParam), WM_USER, wParam, 0) + 1;
            }
            if (message == WM_USER + 2) {
                entered.Set();
                release.Wait(5000); // a failed test that never releases it still ends
            }
            if (message == WM_USER + 3 && onCall) {
                return onCall(wParam, lParam);
            }
            return 0;
        }
        platform::Event entered{true};
        platform::Event release{true};
        std::function<LRESULT(WPARAM, LPARAM)> onCall; // set before the call is sent
    };

    WorkerThread() : MessageThread("worker") {}
    ~WorkerThread() override { Stop(); }

    Doubler window;
    std::atomic<int> threadMessages{0};
    std::atomic<int> dropped{0};

protected:
    bool InitInstance() override { return window.Create(); }
    int ExitInstance() override
    {
        window.Destroy();
        return 0;
    }
    void OnThreadMessage(const MSG& msg) override
    {
        if (msg.message == WM_APP) {
            threadMessages++;
        }
    }
    void OnDroppedThreadMessage(const MSG& msg) override
    {
        if (msg.message >= WM_APP + 5) {
            dropped++;
        }
    }
};

class Answering : public platform::Window {
public:
    ~Answering() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override
    {
        return message == WM_USER ? static_cast<LRESULT>(wParam + 100) : 0;
    }
};

TEST(MessageThreads, SendAcrossThreadsReturnsTheHandlersResult)
{
    WorkerThread worker;
    ASSERT_TRUE(worker.Start());
    EXPECT_NE(worker.ThreadId(), GetCurrentThreadId());
    EXPECT_EQ(GetWindowThreadId(worker.window.GetSafeHwnd()), worker.ThreadId());
    EXPECT_EQ(SendMessage(worker.window.GetSafeHwnd(), WM_USER, 21, 0), 42);

    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(PostThreadMessage(worker.ThreadId(), WM_APP, 0, 0));
    }
    ASSERT_TRUE(worker.Stop(5000));
    EXPECT_EQ(worker.threadMessages.load(), 5);
    EXPECT_FALSE(PostThreadMessage(worker.ThreadId(), WM_APP, 0, 0)) << "an ended thread takes no posts";
}

// A message thread carries its name where the system's tools show it (cut to what they keep).
TEST(MessageThreads, AThreadCarriesItsName)
{
    class Named : public platform::MessageThread {
    public:
        explicit Named(std::string name) : MessageThread(std::move(name)) {}
        ~Named() override { Stop(); }
        std::string seen;

    protected:
        bool InitInstance() override
        {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            seen = name;
            return true;
        }
    };
    for (const auto& [given, shown] : {std::pair<std::string, std::string>{"worker", "worker"},
                                       {"a name much longer than fifteen", "a name much lon"}}) {
        Named thread(given);
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(thread.Stop(5000));
        EXPECT_EQ(thread.seen, shown);
    }
}

TEST(MessageThreads, TwoThreadsSendingToEachOtherDoNotDeadlock)
{
    Answering local;
    ASSERT_TRUE(local.Create());
    WorkerThread worker;
    ASSERT_TRUE(worker.Start());
    // The worker's handler sends back to our window while we wait in SendMessage.
    const LRESULT r =
        SendMessage(worker.window.GetSafeHwnd(), WM_USER + 1, 5, static_cast<LPARAM>(local.GetSafeHwnd()));
    EXPECT_EQ(r, 106);
}

TEST(MessageThreads, SendTimeoutWithdrawsACallNotYetRun)
{
    WorkerThread worker;
    ASSERT_TRUE(worker.Start());
    const HWND hwnd = worker.window.GetSafeHwnd();

    // Block the worker inside a handler, from a third thread.
    std::thread blocker([hwnd] { SendMessage(hwnd, WM_USER + 2, 0, 0); });
    ASSERT_TRUE(worker.window.entered.Wait(5000));

    LRESULT result = -7;
    EXPECT_FALSE(SendMessageTimeout(hwnd, WM_USER, 1, 0, 20, &result));
    EXPECT_EQ(result, -7) << "no result on time-out";

    worker.window.release.Set();
    blocker.join();
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 4, 0), 8) << "the withdrawn call did not linger";
}

TEST(MessageThreads, SendTimeoutWaitsForACallAlreadyRunningAndAnswersItsSendsMeanwhile)
{
    platform::ManualClock clock;
    Answering local;
    ASSERT_TRUE(local.Create());
    const HWND caller = local.GetSafeHwnd();
    WorkerThread worker;
    ASSERT_TRUE(worker.Start());
    platform::Event secondMaySend{true};
    BOOL firstAnswered = FALSE;
    // The call runs past the caller's 20 ms. It sends back once; then, once the caller has seen its
    // time run out, a third thread sends to it too, and the call ends when that send is answered.
    worker.window.onCall = [&](WPARAM wParam, LPARAM) -> LRESULT {
        clock.Advance(1000);
        LRESULT answer = 0;
        firstAnswered = SendMessageTimeout(caller, WM_USER, wParam, 0, 5000, &answer);
        secondMaySend.Set();
        worker.window.release.Wait(5000);
        return answer + 1;
    };
    LRESULT thirdAnswer = 0;
    BOOL thirdAnswered = FALSE;
    std::thread third([&] {
        if (secondMaySend.Wait(5000)) {
            thirdAnswered = SendMessageTimeout(caller, WM_USER, 7, 0, 5000, &thirdAnswer);
        }
        worker.window.release.Set();
    });
    testsupport::Watchdog watchdog(clock);
    LRESULT result = -7;
    const BOOL ok = SendMessageTimeout(worker.window.GetSafeHwnd(), WM_USER + 3, 5, 0, 20, &result);
    third.join();
    EXPECT_FALSE(watchdog.Stop()) << "the caller stopped running the calls sent to it";
    EXPECT_TRUE(ok) << "a call that has begun is answered, however long it takes";
    EXPECT_EQ(result, 106);
    EXPECT_TRUE(firstAnswered);
    EXPECT_TRUE(thirdAnswered);
    EXPECT_EQ(thirdAnswer, 107);
}

TEST(MessageThreads, AnEndingThreadReleasesItsSendersAndHandsBackItsPosts)
{
    WorkerThread worker;
    ASSERT_TRUE(worker.Start());
    const HWND hwnd = worker.window.GetSafeHwnd();
    worker.window.entered.Reset();
    std::thread blocker([hwnd] { SendMessage(hwnd, WM_USER + 2, 0, 0); });
    ASSERT_TRUE(worker.window.entered.Wait(5000));
    // Queued behind the blocked handler: a quit, then thread messages the loop never reads.
    PostThreadMessage(worker.ThreadId(), WM_QUIT, 0, 0);
    PostThreadMessage(worker.ThreadId(), WM_APP + 5, 0, 0);
    PostThreadMessage(worker.ThreadId(), WM_APP + 6, 0, 0);
    worker.window.release.Set();
    blocker.join();
    ASSERT_TRUE(worker.Stop(5000));
    EXPECT_EQ(worker.dropped.load(), 2);
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 1, 0), 0) << "a window of an ended thread answers nothing";
}

TEST(MessageThreads, GetMessageWakesForAPostFromAnotherThread)
{
    platform::Event ready{true};
    DWORD id = 0;
    std::atomic<UINT> seen{0};
    std::thread t([&] {
        MSG msg;
        PeekMessage(&msg, PM_NOREMOVE); // makes the queue
        id = GetCurrentThreadId();
        ready.Set();
        while (GetMessage(&msg)) {
            seen = msg.message;
        }
    });
    ASSERT_TRUE(ready.Wait(5000));
    PostThreadMessage(id, WM_APP + 9, 0, 0);
    PostThreadMessage(id, WM_QUIT, 0, 0);
    t.join();
    EXPECT_EQ(seen.load(), WM_APP + 9);
}

// Bursts of posts a few microseconds apart, each burst followed by silence: every post is taken
// without another post to wake the receiver, whether it came while the receiver stayed awake
// between two messages, slept, or was between the two.
TEST(MessageThreads, BurstsOfPostsAllArriveWithoutAnotherPostToWakeTheReceiver)
{
    constexpr int kBursts = 200;
    constexpr int kPostsPerBurst = 12;
    platform::Event ready{true};
    DWORD id = 0;
    std::atomic<int> seen{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::thread t([&] {
        MSG msg;
        PeekMessage(&msg, PM_NOREMOVE); // makes the queue
        id = GetCurrentThreadId();
        ready.Set();
        while (GetMessage(&msg)) {
            if (msg.message == WM_APP + 4) {
                std::lock_guard lock(mutex);
                ++seen;
                changed.notify_all();
            }
        }
    });
    ASSERT_TRUE(ready.Wait(5000));
    int posted = 0;
    for (int burst = 0; burst < kBursts; ++burst) {
        for (int i = 0; i < kPostsPerBurst; ++i) {
            // 0 to 30 us apart: the receiver takes most of a burst without sleeping.
            const auto due = std::chrono::steady_clock::now() + std::chrono::microseconds((i % 4) * 10);
            while (std::chrono::steady_clock::now() < due) {
            }
            ASSERT_TRUE(PostThreadMessage(id, WM_APP + 4, 0, 0));
            ++posted;
        }
        // Nothing more is posted until the burst has been taken: a lost wake-up shows here.
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen.load() == posted; })) {
            ADD_FAILURE() << "burst " << burst << ": " << seen.load() << " of " << posted << " posts taken";
            break;
        }
    }
    PostThreadMessage(id, WM_QUIT, 0, 0);
    t.join();
}

TEST(MessageThreads, TimersSetOnTwoThreadsAtOnceFireInTheOrderEachSetThem)
{
    // Both threads set their timers at the same time, each under its own queue's lock only; all of a
    // thread's timers fall due together and must fire in the order that thread set them.
    platform::ManualClock clock;
    constexpr int kTimers = 200;
    std::latch start(2);
    std::latch set(3);
    std::latch advanced(1);
    std::vector<UINT> setOrder[2];
    std::vector<UINT> fireOrder[2];
    auto run = [&](int which) {
        start.arrive_and_wait();
        for (int i = 0; i < kTimers; ++i) {
            setOrder[which].push_back(SetTimer(0, 0, 10));
        }
        set.count_down();
        advanced.wait();
        MSG msg;
        while (PeekMessage(&msg, PM_REMOVE) && fireOrder[which].size() < kTimers) {
            if (msg.message == WM_TIMER) {
                fireOrder[which].push_back(static_cast<UINT>(msg.wParam));
            }
        }
        for (UINT id : setOrder[which]) {
            KillTimer(0, id);
        }
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    set.arrive_and_wait();
    clock.Advance(10);
    advanced.count_down();
    first.join();
    second.join();
    for (int which = 0; which < 2; ++which) {
        EXPECT_EQ(fireOrder[which], setOrder[which]) << "thread " << which;
    }
}

} // namespace
