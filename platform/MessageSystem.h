// The registry behind the message calls: one queue per thread, window handles with their owner
// threads, cross-thread sends and timers. Internal to platform/; the rest of the program uses
// MessageLoop.h and Window.h.
//
// Locking: the registry mutex is taken before a queue's mutex, never the other way round; no lock
// is held while a window procedure runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "platform/Clock.h"
#include "platform/WinMessages.h"

namespace platform {

class Window;
struct ThreadQueue;

// One SendMessage across threads. done and result are guarded by the sender's queue mutex;
// started by the target's.
struct SentCall {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::shared_ptr<ThreadQueue> sender;
    bool started = false;
    bool done = false;
    LRESULT result = 0;
};

struct TimerEntry {
    HWND hwnd = 0;
    UINT id = 0;
    Millis elapse = 0;
    Millis due = 0;
    std::uint64_t order = 0; // ties at one due time fire in the order the timers were set
};

// A descriptor the thread's loop waits on beside its queue (see WatchDescriptor). busy while its
// handler runs, so that a loop nested inside the handler leaves it alone.
struct DescriptorWatch {
    int fd = -1;
    std::shared_ptr<std::function<void()>> onReady;
    bool busy = false;
};

struct ThreadQueue {
    DWORD threadId = 0;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::shared_ptr<SentCall>> sent;
    std::deque<MSG> posted;
    std::vector<TimerEntry> timers;
    bool quit = false;
    int quitCode = 0;
    bool closed = false;
    UINT nextThreadTimerId = 1;
    std::deque<HWND> paintPending; // windows with a non-empty update region, in invalidation order
    // Set and called by the owner thread only (SetThreadEventPump), without the mutex.
    std::function<void()> pump;
    int pumpFd = -1; // the descriptor the pump's source announces its events on, or -1
    bool pumping = false;
    // Descriptors the owner thread waits on too; owner thread only, without the mutex.
    std::vector<DescriptorWatch> watches;
    // Set by a wait that polled the watches: the fetch that follows need not look at them again
    // (a message that woke the thread would otherwise cost a second poll). Owner thread only.
    bool watchesPolled = false;
    // Fetches since the watches were last looked at (the loop's own count). Owner thread only.
    int fetchesSinceWatchLook = 0;
    // While the owner waits in poll (polling, under the mutex) a wake-up is a write to wakeFd, an
    // eventfd made when the thread first waits on a descriptor and closed with the queue, so that a
    // poster may write to it after letting go of the mutex.
    int wakeFd = -1;
    bool polling = false;
    // While the owner waits on cv (under the mutex).
    bool waiting = false;
    // Set by the first poster that wakes the owner from its current wait: the posts that follow
    // while the owner is on its way need not wake it again. Cleared when the owner begins a wait.
    bool wakeSent = false;
    // Counts what was queued (TakeWake), for an owner that waits awake without the mutex.
    std::atomic<std::uint64_t> arrivals{0};
    // Whether the owner's last sleep was short (a stream of messages): its next wait spins first.
    // Owner thread only.
    bool spinBeforeWait = false;

    ThreadQueue() = default;
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;
    ~ThreadQueue();
};

// PostMessage to a window of this process, whatever its handle.
BOOL PostLocalMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// How to wake a queue's owner from its wait: notify its condition, write to its eventfd, or neither
// (it is not waiting, or another poster already woke it).
struct QueueWake {
    bool notify = false;
    int fd = -1;
};
// Decides, under the queue's mutex, how to wake the owner for what was just queued; marks the wake
// as sent. Called for everything queued, whether or not the owner waits.
[[nodiscard]] QueueWake TakeWake(ThreadQueue& q);
// Sends the wake TakeWake chose. May run after the mutex is let go (the caller keeps the queue
// alive): the owner then does not wake only to wait for the poster's lock.
void SendWake(ThreadQueue& q, const QueueWake& wake);
// Wakes the queue's owner from its wait; the caller holds the queue's mutex.
void WakeQueue(ThreadQueue& q);

// Descriptor watches of the calling thread: while its loop waits (GetMessage, PeekMessage, the
// pumps, a cross-thread send, WaitForDescriptor) it also waits for the descriptor to become
// readable (or to hang up) and then calls onReady on this thread with no lock held. A second watch
// of the same descriptor replaces the first.
void WatchDescriptor(int fd, std::function<void()> onReady);
void UnwatchDescriptor(int fd);
// Waits until fd shows one of events (POLLIN, POLLOUT) or deadline (the platform clock; -1 for
// ever) has passed, running the calls sent to this thread and the ready watches meanwhile. True
// when fd is ready.
bool WaitForDescriptor(int fd, short events, Millis deadline);

// What the display knows of a window; guarded by the registry.
struct WindowDisplayState {
    RECT client{};
    RECT update{}; // empty when nothing waits for painting
    POINT origin{};
    bool minimised = false;
};

class MessageSystem {
public:
    static MessageSystem& Instance();

    // The calling thread's queue, made on first use.
    std::shared_ptr<ThreadQueue> CurrentQueue();
    std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId);

    // Registers the window on the calling thread under a new local handle, or under hwnd when given.
    HWND Register(Window* window, HWND hwnd = 0);
    // Forgets the handle; returns the posted messages for it that were still queued.
    std::vector<MSG> Unregister(HWND hwnd);
    Window* Lookup(HWND hwnd, DWORD* ownerThread = nullptr);
    std::shared_ptr<ThreadQueue> QueueOfWindow(HWND hwnd);

    // Closes the calling thread's queue (see CloseThreadQueue).
    std::vector<MSG> CloseCurrent();

    // Runs a call that another thread sent to this one and tells the sender.
    void RunSentCall(const std::shared_ptr<SentCall>& call);

    // The next number of the order in which timers were set. Threads set timers under their own
    // queue's lock only, so the counter they share keeps itself whole.
    std::uint64_t NextTimerOrder() { return timerOrder_.fetch_add(1, std::memory_order_relaxed) + 1; }

    // Runs fn on the window's display state under the registry lock; false for no such window.
    template <typename Fn> bool WithDisplay(HWND hwnd, Fn&& fn)
    {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) {
            return false;
        }
        fn(it->second.display);
        return true;
    }
    // Queues or cancels the window's WM_PAINT on its thread.
    void SetPaintPending(HWND hwnd, bool pending);

private:
    MessageSystem() = default;

    // Shared by the lookups every post and dispatch makes, so that threads relaying messages to
    // each other never sleep on it; taken alone to change the maps or a window's display state.
    std::shared_mutex mutex_;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues_;
    struct WindowEntry {
        Window* window = nullptr;
        DWORD owner = 0;
        WindowDisplayState display;
    };
    std::unordered_map<HWND, WindowEntry> windows_;
    HWND nextHwnd_ = 0x10010;
    std::atomic<std::uint64_t> timerOrder_{0};
};

} // namespace platform
