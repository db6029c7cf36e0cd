/*
 * These tests drive the platform layer's message loop through windows that record what reaches
 * them, checking creation, posting, sending, timers, quitting, the queue limit, event pumps and
 * watched descriptors. Posted messages wait in the thread's queue until a fetch or a pump takes
 * them, while a send on the owning thread runs the window procedure at once. Time comes from a
 * manual clock, so timers fire only when a test advances it. Pumps and watches run from within
 * fetches on the test's own thread and capture its locals by reference, so each test takes them
 * away before those locals go.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/MessageSystem.h"
#include "platform/Window.h"

namespace {

// One call of the window procedure. For WM_TIMER, wParam holds the timer's id, which is how the
// tests tell timers apart.
struct Received {
    UINT message;
    WPARAM wParam;
    platform::Millis at;
};

// A window that records what reaches its procedure and answers wParam * 2 to WM_USER.
class RecordingWindow : public platform::Window {
public:
    // Destroys the window while this class is still alive: once the base destructor runs, virtual
    // calls no longer reach this WindowProc or its vectors.
    ~RecordingWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        (void)lParam;
        // The time is taken on arrival, so a test can compare it with the manual clock and see
        // when a timer message was handled, not just that it was.
        received.push_back({message, wParam, platform::NowMs()});
        if (message == WM_USER) {
            return static_cast<LRESULT>(wParam * 2);
        }
        return 0;
    }
    // Called for messages still queued when the window is destroyed. They go to a separate list
    // because they never reached WindowProc.
    void OnDroppedMessage(const MSG& msg) override { dropped.push_back(msg.message); }

    // Returns copies in arrival order, so a result stays usable after received is cleared or
    // grows.
    std::vector<Received> Of(UINT message) const
    {
        std::vector<Received> out;
        for (const auto& r : received) {
            if (r.message == message) {
                out.push_back(r);
            }
        }
        return out;
    }

    std::vector<Received> received;
    std::vector<UINT> dropped;
};

class MessageLoopTest : public ::testing::Test {
protected:
    // Declared before the window, so it outlives it: destroying the window records one more
    // message, and that reads the time.
    platform::ManualClock clock{10'000};
    RecordingWindow window;
    void SetUp() override { ASSERT_TRUE(window.Create()); }
};

TEST_F(MessageLoopTest, CreateAndDestroyReachTheProcedure)
{
    ASSERT_FALSE(window.received.empty());
    EXPECT_EQ(window.received.front().message, WM_CREATE);
    const HWND hwnd = window.GetSafeHwnd();
    EXPECT_TRUE(IsWindow(hwnd));
    window.Destroy();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(window.received.back().message, WM_DESTROY);
    window.Destroy(); // a second time does nothing
    EXPECT_EQ(window.Of(WM_DESTROY).size(), 1u);
}

TEST_F(MessageLoopTest, PostedMessagesArriveInOrderAndPostsToADestroyedWindowAreRefused)
{
    const HWND hwnd = window.GetSafeHwnd();
    for (WPARAM i = 1; i <= 3; ++i) {
        ASSERT_TRUE(PostMessage(hwnd, WM_APP + 1, i, 0));
    }
    EXPECT_EQ(platform::PumpUntilIdle(), 3u);
    const auto got = window.Of(WM_APP + 1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].wParam, 1u);
    EXPECT_EQ(got[2].wParam, 3u);

    // A message still queued when the window goes is handed back, so its owner can free what it carries.
    ASSERT_TRUE(PostMessage(hwnd, WM_APP + 2, 0, 0));
    // The queued WM_APP + 2 was never pumped, so Destroy passes it to OnDroppedMessage instead of
    // WindowProc.
    window.Destroy();
    EXPECT_EQ(window.dropped, std::vector<UINT>{WM_APP + 2});
    EXPECT_FALSE(PostMessage(hwnd, WM_APP + 3, 0, 0));
    // A live window would answer 42 here; a send to a destroyed one yields 0 without calling the
    // procedure.
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 21, 0), 0);
    EXPECT_EQ(platform::PumpUntilIdle(), 0u);
}

TEST_F(MessageLoopTest, SendMessageOnTheOwnerThreadCallsAtOnce)
{
    EXPECT_EQ(SendMessage(window.GetSafeHwnd(), WM_USER, 21, 0), 42);
    LRESULT result = 0;
    // The return value says whether the call was answered, and the handler's own result comes back
    // through the pointer.
    EXPECT_TRUE(SendMessageTimeout(window.GetSafeHwnd(), WM_USER, 5, 0, 100, &result));
    EXPECT_EQ(result, 10);
}

TEST_F(MessageLoopTest, TimersFireInOrderAtTheirTimesOnTheManualClock)
{
    const HWND hwnd = window.GetSafeHwnd();
    const platform::Millis start = clock.Now();
    ASSERT_EQ(SetTimer(hwnd, 1, 5), 1u);
    ASSERT_EQ(SetTimer(hwnd, 2, 60'000), 2u);
    // Each firing must be handled at its own due time, not in one batch at the end: the 5 ms timer
    // gives 120,000 / 5 = 24,000 messages, and the 60 s timer two, at 60,000 and 120,000.
    platform::AdvanceAndPump(clock, 120'000);

    const auto fast = window.Of(WM_TIMER);
    std::vector<platform::Millis> slowTimes;
    std::size_t fastCount = 0;
    platform::Millis last = start;
    for (const auto& r : fast) {
        EXPECT_GE(r.at, last) << "timer messages go forward in time";
        last = r.at;
        if (r.wParam == 2) {
            slowTimes.push_back(r.at - start);
        } else {
            EXPECT_EQ((r.at - start) % 5, 0) << "the 5 ms timer fires on its period";
            ++fastCount;
        }
    }
    EXPECT_EQ(fastCount, 24'000u);
    EXPECT_EQ(slowTimes, (std::vector<platform::Millis>{60'000, 120'000}));

    ASSERT_TRUE(KillTimer(hwnd, 1));
    // The timer is already gone, so a second kill reports failure.
    EXPECT_FALSE(KillTimer(hwnd, 1));
    // Drops the earlier timer messages so that the next check sees only new ones. Timer 2 is still
    // set, but 1,000 ms is too short for it to fall due.
    window.received.clear();
    platform::AdvanceAndPump(clock, 1'000);
    EXPECT_TRUE(window.Of(WM_TIMER).empty());
}

TEST_F(MessageLoopTest, ResettingATimerRestartsItsPeriod)
{
    const HWND hwnd = window.GetSafeHwnd();
    SetTimer(hwnd, 7, 100);
    platform::AdvanceAndPump(clock, 60);
    SetTimer(hwnd, 7, 100); // restarts: next fire 100 ms from now, not 40
    // Now 120 ms after the first SetTimer. The first period would have ended at 100, but the
    // restarted one ends at 60 + 100 = 160, which the last advance of 40 reaches exactly.
    platform::AdvanceAndPump(clock, 60);
    EXPECT_TRUE(window.Of(WM_TIMER).empty());
    platform::AdvanceAndPump(clock, 40);
    EXPECT_EQ(window.Of(WM_TIMER).size(), 1u);
}

TEST_F(MessageLoopTest, ThreadTimersGetTheirOwnIds)
{
    // With no window and an id of 0, the loop picks the id and returns it. The timer's messages
    // then carry that id in wParam and no window.
    const UINT a = SetTimer(0, 0, 10);
    const UINT b = SetTimer(0, 0, 10);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    std::vector<WPARAM> fired;
    platform::ManualClock* c = &clock;
    // Only the clock moves here, without pumping, so both timer messages are left for the loop
    // below to fetch. They fall due together and come out in the order they were set.
    c->Advance(10);
    MSG msg;
    while (PeekMessage(&msg, PM_REMOVE)) {
        if (msg.message == WM_TIMER && msg.hwnd == 0) {
            fired.push_back(msg.wParam);
        }
    }
    EXPECT_EQ(fired, (std::vector<WPARAM>{a, b}));
    KillTimer(0, a);
    KillTimer(0, b);
}

TEST_F(MessageLoopTest, QuitComesAfterThePostedMessagesAndEndsTheLoop)
{
    PostMessage(window.GetSafeHwnd(), WM_APP, 1, 0);
    // Posted between two messages, yet it is delivered after both, so neither is lost to the quit.
    PostQuitMessage(3);
    PostMessage(window.GetSafeHwnd(), WM_APP, 2, 0);
    MSG msg;
    int dispatched = 0;
    while (GetMessage(&msg)) {
        DispatchMessage(msg);
        ++dispatched;
    }
    EXPECT_EQ(dispatched, 2);
    // GetMessage returns false for the quit but still fills msg, with the exit code 3 in wParam.
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE)) << "WM_QUIT is handed out once";
}

TEST_F(MessageLoopTest, PumpStopsAtQuitAndKeepsItForTheLoop)
{
    PostQuitMessage(0);
    PostMessage(window.GetSafeHwnd(), WM_APP, 1, 0);
    // The pump handles the one posted message and does not count the quit, which stays pending so
    // that the GetMessage below returns false.
    EXPECT_EQ(platform::PumpUntilIdle(), 1u);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg));
}

TEST_F(MessageLoopTest, PeekWithoutRemoveLeavesTheMessage)
{
    PostMessage(window.GetSafeHwnd(), WM_APP, 9, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 9u);
    ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 9u);
    EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE));
}

TEST(MessageLoopCreate, AWindowThatRefusesCreationIsGone)
{
    class Refusing : public platform::Window {
    public:
        // Answering -1 to WM_CREATE makes Create fail and leaves no window behind.
        LRESULT WindowProc(UINT message, WPARAM, LPARAM) override { return message == WM_CREATE ? -1 : 0; }
    } refusing;
    EXPECT_FALSE(refusing.Create());
    EXPECT_FALSE(refusing.Exists());
}

TEST(PostedMessageLimit, AFullQueueRefusesPostsButNotTheQuit)
{
    MSG msg;
    // Empties the queue first, since anything left on this thread by an earlier test would count
    // towards the limit.
    while (PeekMessage(&msg, PM_REMOVE)) {
    }
    const DWORD self = GetCurrentThreadId();
    for (std::size_t i = 0; i < kPostedMessageLimit; ++i) {
        ASSERT_TRUE(PostThreadMessage(self, WM_APP + 1, i, 0)) << i;
    }
    EXPECT_FALSE(PostThreadMessage(self, WM_APP + 2, 0, 0)) << "the queue is full";
    // Taking one message frees one place, which the WM_APP + 3 post fills again, so the quit then
    // meets a full queue.
    ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
    EXPECT_TRUE(PostThreadMessage(self, WM_APP + 3, 0, 0)) << "room again";
    EXPECT_TRUE(PostThreadMessage(self, WM_QUIT, 0, 0)) << "the quit is taken even by a full queue";
    std::size_t left = 0;
    while (PeekMessage(&msg, PM_REMOVE)) {
        ++left;
    }
    // One message was taken and one added, so the limit's worth of posts is left even before the
    // quit is counted.
    EXPECT_GE(left, kPostedMessageLimit);
}

} // namespace

// An outside event source (a display's input) posts into the loop from its pump.
TEST_F(MessageLoopTest, AnEventPumpFeedsFetchesAndBlockingWaits)
{
    const HWND hwnd = window.GetSafeHwnd();
    int calls = 0;
    std::vector<int> pending = {1, 2};
    // Posts at most one event per call, so both arrive in a single PumpUntilIdle only if the pump
    // is asked again on later fetches.
    platform::SetThreadEventPump([&] {
        ++calls;
        if (!pending.empty()) {
            PostMessage(hwnd, WM_USER + 7, static_cast<WPARAM>(pending.front()), 0);
            pending.erase(pending.begin());
        }
    });
    // Every fetch lets the pump post first, so one idle pump sees both events in order.
    platform::PumpUntilIdle();
    const auto delivered = window.Of(WM_USER + 7);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].wParam, 1u);
    EXPECT_EQ(delivered[1].wParam, 2u);

    // A blocking wait with nothing queued and no timer keeps asking the pump between its slices.
    int countdown = 5;
    // Posts only on its fifth call, so GetMessage can return only if it keeps calling the pump
    // while the queue is empty.
    platform::SetThreadEventPump([&] {
        if (--countdown == 0) {
            PostMessage(hwnd, WM_USER + 8, 0, 0);
        }
    });
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg));
    EXPECT_EQ(msg.message, WM_USER + 8u);
    EXPECT_EQ(countdown, 0);

    // A pump may remove itself while it runs; afterwards nothing calls it.
    calls = 0;
    platform::SetThreadEventPump([&] {
        ++calls;
        platform::SetThreadEventPump({});
    });
    platform::PumpUntilIdle();
    platform::PumpUntilIdle();
    EXPECT_EQ(calls, 1);
}

// A source that announces its events on a descriptor (a display connection) wakes a blocking wait
// through it, and its watch goes with the pump.
TEST_F(MessageLoopTest, AnEventPumpWithADescriptorIsRunWhenTheDescriptorIsReadable)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const HWND hwnd = window.GetSafeHwnd();
    int calls = 0;
    platform::SetThreadEventPump(
        [&] {
            ++calls;
            char byte = 0;
            pollfd p{fds[0], POLLIN, 0};
            // A read on an empty pipe would block the thread, so a poll with no wait first checks
            // that a byte is there.
            if (::poll(&p, 1, 0) == 1 && ::read(fds[0], &byte, 1) == 1) {
                PostMessage(hwnd, WM_USER + 9, static_cast<WPARAM>(byte), 0);
            }
        },
        fds[0]);
    // The write may come before or during the wait in GetMessage. Either works, because the byte
    // stays in the pipe until the pump reads it.
    std::thread writer([&] { ASSERT_EQ(::write(fds[1], "x", 1), 1); });
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg));
    writer.join();
    EXPECT_EQ(msg.message, WM_USER + 9u);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('x'));

    platform::SetThreadEventPump({});
    // This byte is never read, so the descriptor stays readable throughout the next pump; a watch
    // that was still in place would raise calls.
    ASSERT_EQ(::write(fds[1], "y", 1), 1);
    calls = 0;
    platform::PumpUntilIdle();
    EXPECT_EQ(calls, 0) << "the descriptor is no longer watched";
    ::close(fds[0]);
    ::close(fds[1]);
}

// A window whose every message posts the next one until told to stop: a queue that never empties.
class ReposterWindow : public platform::Window {
public:
    ~ReposterWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_USER + 10) {
            return Window::WindowProc(message, wParam, lParam);
        }
        ++handled;
        // The cap ends the test with a failed check instead of an endless loop if the watch never
        // gets to run.
        if (!stop && handled < kMostMessages) {
            PostMessage(GetSafeHwnd(), WM_USER + 10, 0, 0);
        }
        return 0;
    }
    static constexpr int kMostMessages = 100000;
    int handled = 0;
    // A plain bool is enough, because the watch that sets it runs on the same thread as the
    // handler.
    bool stop = false;
};

// Fetches look at the watched descriptors between messages only now and then, yet a queue that
// never empties still runs a ready watch, and a pump that empties the queue looks before it ends.
TEST_F(MessageLoopTest, AReadyWatchRunsWhileTheQueueStaysBusyAndBeforeAnIdlePumpEnds)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ReposterWindow busy;
    ASSERT_TRUE(busy.Create());
    int watchRuns = 0;
    platform::WatchDescriptor(fds[0], [&] {
        char byte = 0;
        // Taking the byte makes the descriptor unreadable again, so one write leads to one run of
        // the watch.
        ASSERT_EQ(::read(fds[0], &byte, 1), 1);
        ++watchRuns;
        busy.stop = true;
    });
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    PostMessage(busy.GetSafeHwnd(), WM_USER + 10, 0, 0);
    platform::PumpUntilIdle();
    EXPECT_EQ(watchRuns, 1);
    EXPECT_LT(busy.handled, ReposterWindow::kMostMessages) << "the busy queue starved the watch";

    // One message, then an empty queue: the pump's last fetch runs the watch.
    PostMessage(window.GetSafeHwnd(), WM_USER + 11, 0, 0);
    ASSERT_EQ(::write(fds[1], "y", 1), 1);
    platform::PumpUntilIdle();
    EXPECT_EQ(watchRuns, 2);
    EXPECT_EQ(window.Of(WM_USER + 11).size(), 1u);

    // Removed before the descriptor is closed and the captured locals go, since the loop would
    // otherwise keep watching a number that the system may reuse.
    platform::UnwatchDescriptor(fds[0]);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(MessageLoopTest, AnEventPumpIsNeverReentered)
{
    int depth = 0;
    int deepest = 0;
    platform::SetThreadEventPump([&] {
        ++depth;
        // Noted before the inner fetch returns: if that fetch called the pump again, depth would
        // reach 2 and deepest would keep it.
        deepest = std::max(deepest, depth);
        MSG msg;
        PeekMessage(&msg, PM_NOREMOVE); // a fetch inside the pump does not call it again
        --depth;
    });
    platform::PumpUntilIdle();
    platform::SetThreadEventPump({});
    EXPECT_EQ(deepest, 1);
}
