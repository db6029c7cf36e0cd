#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Event.h"
#include "platform/MessageLoop.h"
#include "platform/MessageThread.h"
#include "platform/Window.h"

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
                release.Wait();
            }
            return 0;
        }
        platform::Event entered{true};
        platform::Event release{true};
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

TEST(MessageThreads, SendTimeoutWithdrawsACallNotYetRunAndWaitsForOneRunning)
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

} // namespace
