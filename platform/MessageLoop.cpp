#include "platform/MessageLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/MessageSystem.h"
#include "platform/PublishedWindows.h"
#include "platform/Window.h"

using platform::MessageSystem;
using platform::Millis;
using platform::SentCall;
using platform::ThreadQueue;
using platform::TimerEntry;

namespace {

constexpr Millis kNoHorizon = -1;
// How many fetches of a busy queue go by between two looks at its watches.
constexpr int kFetchesPerWatchLook = 16;

// A thread that sleeps and is woken for every message of a stream pays a wake-up per message, and
// on a busy or virtual machine a wake-up now and then waits milliseconds for a processor. So a
// blocking fetch whose thread's last sleep was shorter than this stays awake this long before it
// sleeps: a stream's next message is then taken without a wake-up, while a thread that waits for
// timers, input or the odd message (longer sleeps) never spins.
constexpr std::chrono::microseconds kSpinBeforeSleep{50};

// Tells the processor the thread is spinning.
void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Calls the handlers of the ready watched descriptors, each only while it is still watched and not
// already running further up this thread's stack. The caller holds no lock.
void RunWatches(ThreadQueue& q, const std::vector<int>& ready)
{
    for (int fd : ready) {
        auto it = std::find_if(q.watches.begin(), q.watches.end(), [fd](const auto& w) { return w.fd == fd; });
        if (it == q.watches.end() || it->busy) {
            continue;
        }
        it->busy = true;
        // A copy: the handler may unwatch or replace itself, which changes the vector.
        const std::shared_ptr<std::function<void()>> handler = it->onReady;
        (*handler)();
        auto again = std::find_if(q.watches.begin(), q.watches.end(), [fd](const auto& w) { return w.fd == fd; });
        if (again != q.watches.end() && again->onReady == handler) {
            again->busy = false;
        }
    }
}

// The watched descriptors that have something to read now (without waiting). No lock held.
void RunReadyWatches(ThreadQueue& q)
{
    if (q.watches.empty()) {
        return;
    }
    std::vector<pollfd> fds;
    for (const auto& w : q.watches) {
        if (!w.busy) {
            fds.push_back({w.fd, POLLIN, 0});
        }
    }
    if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0) {
        return;
    }
    std::vector<int> ready;
    for (const pollfd& p : fds) {
        if (p.revents != 0) {
            ready.push_back(p.fd);
        }
    }
    RunWatches(q, ready);
}

// Waits in poll for a wake-up, extraFd (when not -1) and the idle watched descriptors, at most ms
// (< 0: for ever), then runs the watches that became ready. Called and returns with lock held.
// True when extraFd is ready.
bool PollOn(ThreadQueue& q, std::unique_lock<std::mutex>& lock, Millis ms, int extraFd, short extraEvents)
{
    if (q.wakeFd < 0) {
        q.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    std::vector<pollfd> fds;
    if (q.wakeFd >= 0) {
        fds.push_back({q.wakeFd, POLLIN, 0});
    }
    const std::size_t extraAt = fds.size();
    if (extraFd >= 0) {
        fds.push_back({extraFd, extraEvents, 0});
    }
    const std::size_t firstWatch = fds.size();
    for (const auto& w : q.watches) {
        if (!w.busy) {
            fds.push_back({w.fd, POLLIN, 0});
        }
    }
    if (q.wakeFd < 0) {
        // No eventfd: nothing could wake a poll, so it only looks in slices.
        ms = ms < 0 ? platform::kEventPumpSliceMs : std::min(ms, platform::kEventPumpSliceMs);
    }
    q.polling = true;
    q.wakeSent = false;
    lock.unlock();
    const int timeout = ms < 0 ? -1 : static_cast<int>(std::min<Millis>(ms, INT_MAX));
    const int n = ::poll(fds.data(), fds.size(), timeout);
    // Drained before the lock is taken again, so that a poster does not wait for the read. A wake
    // written after it only makes the next poll return at once.
    if (n > 0 && q.wakeFd >= 0 && (fds[0].revents & POLLIN) != 0) {
        std::uint64_t drained = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(q.wakeFd, &drained, sizeof drained);
    }
    lock.lock();
    q.polling = false;
    q.watchesPolled = n >= 0;
    bool extraReady = false;
    std::vector<int> ready;
    if (n > 0) {
        extraReady = extraFd >= 0 && fds[extraAt].revents != 0;
        for (std::size_t i = firstWatch; i < fds.size(); ++i) {
            if (fds[i].revents != 0) {
                ready.push_back(fds[i].fd);
            }
        }
    }
    if (!ready.empty()) {
        lock.unlock();
        RunWatches(q, ready);
        lock.lock();
    }
    return extraReady;
}

// Waits on a queue's condition for at most ms (or for ever when ms < 0). Under a manual clock the
// wait is cut into short slices, since the test thread moves time without touching this queue.
// A thread that watches descriptors waits for them too.
void WaitOn(ThreadQueue& q, std::unique_lock<std::mutex>& lock, Millis ms)
{
    if (platform::IsManualClockInstalled()) {
        ms = ms < 0 ? platform::kManualClockPollMs : std::min(ms, platform::kManualClockPollMs);
    }
    if (!q.watches.empty()) {
        PollOn(q, lock, ms, -1, 0);
        return;
    }
    q.waiting = true;
    q.wakeSent = false;
    if (ms < 0) {
        q.cv.wait(lock);
    } else {
        q.cv.wait_for(lock, std::chrono::milliseconds(ms));
    }
    q.waiting = false;
}

// Takes the first call sent to this thread and runs it; false when none waits. Called and returns
// with lock held.
bool RunOneSentCall(ThreadQueue& q, std::unique_lock<std::mutex>& lock)
{
    if (q.sent.empty()) {
        return false;
    }
    std::shared_ptr<SentCall> call = q.sent.front();
    q.sent.pop_front();
    call->started = true;
    lock.unlock();
    MessageSystem::Instance().RunSentCall(call);
    lock.lock();
    return true;
}

TimerEntry* DueTimer(ThreadQueue& q, Millis now, Millis horizon)
{
    const Millis limit = horizon == kNoHorizon ? now : std::min(now, horizon);
    TimerEntry* best = nullptr;
    for (TimerEntry& t : q.timers) {
        if (t.due > limit) {
            continue;
        }
        if (best == nullptr || t.due < best->due || (t.due == best->due && t.order < best->order)) {
            best = &t;
        }
    }
    return best;
}

Millis EarliestDue(const ThreadQueue& q)
{
    Millis earliest = -1;
    for (const TimerEntry& t : q.timers) {
        if (earliest < 0 || t.due < earliest) {
            earliest = t.due;
        }
    }
    return earliest;
}

// Lets the thread's event pump post what has arrived; the caller holds no lock on q.
void RunPump(ThreadQueue& q)
{
    if (!q.pump || q.pumping) {
        return;
    }
    q.pumping = true;
    // A copy, so that the pump may remove or replace itself while it runs.
    const std::function<void()> pump = q.pump;
    pump();
    q.pumping = false;
}

// Lets go of the lock and waits, awake, at most kSpinBeforeSleep for something to arrive on the
// queue; returns with the lock held.
void SpinForArrival(ThreadQueue& q, std::unique_lock<std::mutex>& lock)
{
    const std::uint64_t seen = q.arrivals.load(std::memory_order_relaxed);
    lock.unlock();
    const auto end = std::chrono::steady_clock::now() + kSpinBeforeSleep;
    while (q.arrivals.load(std::memory_order_relaxed) == seen && std::chrono::steady_clock::now() < end) {
        CpuRelax();
    }
    lock.lock();
}

// The core of GetMessage and PeekMessage: runs sent calls, then hands out a posted message, the
// quit request or a due timer. Timers due after horizon (when given) are left for later.
bool Fetch(MSG* out, bool remove, bool block, Millis horizon)
{
    std::shared_ptr<ThreadQueue> queue = MessageSystem::Instance().CurrentQueue();
    ThreadQueue& q = *queue;
    RunPump(q);
    // A busy queue must not starve the watches, so every kFetchesPerWatchLook-th fetch looks at
    // them without waiting, and a fetch that finds nothing looks before it says so (one that waits
    // looks in its wait). A poll per message would cost a relaying thread as much as the rest of
    // the message. The wait that ended just before a fetch counts as a look.
    bool watchesLooked = q.watches.empty();
    if (q.watchesPolled) {
        q.watchesPolled = false;
        watchesLooked = true;
    } else if (!watchesLooked && ++q.fetchesSinceWatchLook >= kFetchesPerWatchLook) {
        RunReadyWatches(q);
        watchesLooked = true;
    }
    if (watchesLooked) {
        q.fetchesSinceWatchLook = 0;
    }
    std::unique_lock lock(q.mutex);
    bool spun = false;
    for (;;) {
        if (RunOneSentCall(q, lock)) {
            continue;
        }
        if (!q.posted.empty()) {
            *out = q.posted.front();
            if (remove) {
                q.posted.pop_front();
            }
            return true;
        }
        if (q.quit) {
            *out = MSG{0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), {}};
            if (remove) {
                q.quit = false;
            }
            return true;
        }
        if (!q.paintPending.empty()) {
            *out = MSG{q.paintPending.front(), WM_PAINT, 0, 0, GetTickCount(), {}};
            if (remove) {
                // Handed out once; the region stays for BeginPaint, and a new invalidation queues again.
                q.paintPending.pop_front();
            }
            return true;
        }
        const Millis now = platform::NowMs();
        if (TimerEntry* timer = DueTimer(q, now, horizon)) {
            *out = MSG{timer->hwnd, WM_TIMER, timer->id, 0, GetTickCount(), {}};
            if (remove) {
                timer->due = now + timer->elapse;
            }
            return true;
        }
        if (!watchesLooked && !block) {
            lock.unlock();
            RunReadyWatches(q);
            lock.lock();
            watchesLooked = true;
            q.fetchesSinceWatchLook = 0;
            continue;
        }
        if (!block) {
            return false;
        }
        const Millis due = EarliestDue(q);
        Millis wait = due < 0 ? -1 : std::max<Millis>(due - now, 0);
        if (q.pump && q.pumpFd < 0) {
            wait = wait < 0 ? platform::kEventPumpSliceMs : std::min(wait, platform::kEventPumpSliceMs);
        }
        if (q.spinBeforeWait && !spun && wait != 0) {
            // Whatever the spin saw, the queue is looked at again before any sleep: a post while
            // the lock was let go woke no one.
            spun = true;
            SpinForArrival(q, lock);
            continue;
        }
        const auto sleptAt = std::chrono::steady_clock::now();
        WaitOn(q, lock, wait);
        q.spinBeforeWait = std::chrono::steady_clock::now() - sleptAt < kSpinBeforeSleep;
        if (q.pump) {
            lock.unlock();
            RunPump(q);
            lock.lock();
        }
    }
}

bool Enqueue(const std::shared_ptr<ThreadQueue>& queue, const MSG& msg)
{
    if (!queue) {
        return false;
    }
    platform::QueueWake wake;
    {
        std::lock_guard lock(queue->mutex);
        // WM_QUIT is never refused: a thread must be able to end whatever its queue holds.
        if (queue->closed || (queue->posted.size() >= kPostedMessageLimit && msg.message != WM_QUIT)) {
            return false;
        }
        queue->posted.push_back(msg);
        wake = platform::TakeWake(*queue);
    }
    platform::SendWake(*queue, wake);
    return true;
}

// Sends across threads and waits for the answer, running calls sent to this thread meanwhile.
// Returns false on time-out (timeoutMs < 0 waits for ever). A call the target has begun when the
// time runs out is waited for to its end, since its parameters may point into this caller's memory.
bool SendAcross(const std::shared_ptr<ThreadQueue>& target, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                Millis timeoutMs, LRESULT* result)
{
    auto self = MessageSystem::Instance().CurrentQueue();
    auto call = std::make_shared<SentCall>();
    *call = SentCall{hwnd, message, wParam, lParam, self, false, false, 0};
    platform::QueueWake wake;
    {
        std::lock_guard lock(target->mutex);
        if (target->closed) {
            return false;
        }
        target->sent.push_back(call);
        wake = platform::TakeWake(*target);
    }
    platform::SendWake(*target, wake);
    const Millis deadline = platform::NowMs() + timeoutMs;
    bool waitsToTheEnd = timeoutMs < 0;
    std::unique_lock lock(self->mutex);
    while (!call->done) {
        if (RunOneSentCall(*self, lock)) {
            continue;
        }
        if (waitsToTheEnd) {
            WaitOn(*self, lock, -1);
            continue;
        }
        const Millis left = deadline - platform::NowMs();
        if (left > 0) {
            WaitOn(*self, lock, left);
            continue;
        }
        // Timed out: a call the target has not begun is withdrawn; one it runs is waited for.
        lock.unlock();
        {
            std::lock_guard targetLock(target->mutex);
            if (!call->started) {
                std::erase(target->sent, call);
                return false;
            }
        }
        lock.lock();
        waitsToTheEnd = true;
    }
    *result = call->result;
    return true;
}

} // namespace

DWORD GetCurrentThreadId()
{
    static std::atomic<DWORD> next{1};
    thread_local const DWORD id = next.fetch_add(1);
    return id;
}

BOOL GetMessage(MSG* msg)
{
    Fetch(msg, true, true, kNoHorizon);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, UINT removeFlags)
{
    return Fetch(msg, (removeFlags & PM_REMOVE) != 0, false, kNoHorizon) ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG& msg)
{
    DWORD owner = 0;
    platform::Window* window = MessageSystem::Instance().Lookup(msg.hwnd, &owner);
    if (window == nullptr || owner != GetCurrentThreadId()) {
        return 0;
    }
    return window->WindowProc(msg.message, msg.wParam, msg.lParam);
}

namespace {

// A published handle of no window of this process names one of another process.
bool GoesToAnotherProcess(HWND hwnd, bool local)
{
    namespace published = platform::published;
    return published::IsPublishedHandle(hwnd) && (!local || published::AlwaysRemote());
}

} // namespace

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == 0) {
        return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
    }
    auto queue = MessageSystem::Instance().QueueOfWindow(hwnd);
    if (GoesToAnotherProcess(hwnd, queue != nullptr)) {
        return platform::published::Post(hwnd, message, wParam, lParam);
    }
    return Enqueue(queue, MSG{hwnd, message, wParam, lParam, GetTickCount(), {}}) ? TRUE : FALSE;
}

bool HasLiveQueue(DWORD threadId)
{
    auto queue = MessageSystem::Instance().QueueOf(threadId);
    if (!queue) {
        return false;
    }
    std::lock_guard lock(queue->mutex);
    return !queue->closed;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto queue = MessageSystem::Instance().QueueOf(threadId);
    return Enqueue(queue, MSG{0, message, wParam, lParam, GetTickCount(), {}}) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!SendMessageTimeout(hwnd, message, wParam, lParam, INFINITE, &result)) {
        return 0;
    }
    return result;
}

BOOL SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result)
{
    DWORD owner = 0;
    platform::Window* window = MessageSystem::Instance().Lookup(hwnd, &owner);
    if (GoesToAnotherProcess(hwnd, window != nullptr)) {
        return platform::published::Send(hwnd, message, wParam, lParam,
                                         timeoutMs == INFINITE ? -1 : static_cast<Millis>(timeoutMs), result);
    }
    if (window == nullptr) {
        return FALSE;
    }
    LRESULT answer = 0;
    if (owner == GetCurrentThreadId()) {
        answer = window->WindowProc(message, wParam, lParam);
    } else {
        auto target = MessageSystem::Instance().QueueOf(owner);
        if (!target) {
            return FALSE;
        }
        const Millis timeout = timeoutMs == INFINITE ? -1 : static_cast<Millis>(timeoutMs);
        if (!SendAcross(target, hwnd, message, wParam, lParam, timeout, &answer)) {
            return FALSE;
        }
    }
    if (result != nullptr) {
        *result = answer;
    }
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    auto queue = MessageSystem::Instance().CurrentQueue();
    std::lock_guard lock(queue->mutex);
    queue->quit = true;
    queue->quitCode = exitCode;
    platform::WakeQueue(*queue);
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs)
{
    auto& system = MessageSystem::Instance();
    std::shared_ptr<ThreadQueue> queue = hwnd == 0 ? system.CurrentQueue() : system.QueueOfWindow(hwnd);
    if (!queue) {
        return 0;
    }
    // A zero interval would fire on every pass of the loop; one millisecond is the floor.
    const Millis elapse = std::max<Millis>(elapseMs, 1);
    std::lock_guard lock(queue->mutex);
    if (queue->closed) {
        return 0;
    }
    auto existing = std::find_if(queue->timers.begin(), queue->timers.end(),
                                 [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
    if (hwnd == 0 && existing == queue->timers.end()) {
        id = queue->nextThreadTimerId++;
    }
    const Millis due = platform::NowMs() + elapse;
    if (existing != queue->timers.end()) {
        existing->elapse = elapse;
        existing->due = due;
        existing->order = system.NextTimerOrder();
    } else {
        queue->timers.push_back(TimerEntry{hwnd, id, elapse, due, system.NextTimerOrder()});
    }
    platform::WakeQueue(*queue);
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT id)
{
    auto& system = MessageSystem::Instance();
    std::shared_ptr<ThreadQueue> queue = hwnd == 0 ? system.CurrentQueue() : system.QueueOfWindow(hwnd);
    if (!queue) {
        return FALSE;
    }
    std::lock_guard lock(queue->mutex);
    const auto removed =
        std::erase_if(queue->timers, [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
    return removed > 0 ? TRUE : FALSE;
}

BOOL IsWindow(HWND hwnd)
{
    if (MessageSystem::Instance().Lookup(hwnd) != nullptr) {
        return TRUE;
    }
    return platform::published::IsPublishedHandle(hwnd) && platform::published::IsAlive(hwnd) ? TRUE : FALSE;
}

HWND FindWindow(const char* className, const char* windowName)
{
    (void)windowName;
    return className == nullptr ? 0 : platform::published::Find(className);
}

BOOL DestroyWindow(HWND hwnd)
{
    DWORD owner = 0;
    platform::Window* window = MessageSystem::Instance().Lookup(hwnd, &owner);
    if (window == nullptr || owner != GetCurrentThreadId()) {
        return FALSE;
    }
    window->Destroy();
    return TRUE;
}

DWORD GetWindowThreadId(HWND hwnd)
{
    DWORD owner = 0;
    return MessageSystem::Instance().Lookup(hwnd, &owner) != nullptr ? owner : 0;
}

namespace platform {

std::size_t PumpUntilIdle()
{
    // Timers are taken only up to the time the pump began, so a timer shorter than its own
    // handler cannot keep the pump busy for ever.
    const Millis horizon = NowMs();
    std::size_t count = 0;
    MSG msg;
    while (Fetch(&msg, true, false, horizon)) {
        if (msg.message == WM_QUIT && msg.hwnd == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        DispatchMessage(msg);
        ++count;
    }
    return count;
}

Millis NextTimerDue()
{
    auto queue = MessageSystem::Instance().CurrentQueue();
    std::lock_guard lock(queue->mutex);
    return EarliestDue(*queue);
}

std::size_t AdvanceAndPump(ManualClock& clock, Millis ms)
{
    const Millis target = clock.Now() + std::max<Millis>(ms, 0);
    std::size_t count = PumpUntilIdle();
    for (;;) {
        const Millis next = NextTimerDue();
        if (next < 0 || next > target) {
            break;
        }
        clock.SetNow(next);
        const std::size_t fired = PumpUntilIdle();
        count += fired;
        if (fired == 0 && next <= clock.Now() && NextTimerDue() == next) {
            break; // nothing could run (the loop ended with WM_QUIT pending)
        }
    }
    clock.SetNow(target);
    return count + PumpUntilIdle();
}

void SetThreadEventPump(std::function<void()> pump, int readyFd)
{
    ThreadQueue& q = *MessageSystem::Instance().CurrentQueue();
    if (q.pumpFd >= 0) {
        UnwatchDescriptor(q.pumpFd);
        q.pumpFd = -1;
    }
    q.pump = std::move(pump);
    if (q.pump && readyFd >= 0) {
        q.pumpFd = readyFd;
        // The fetch that follows the wait runs the pump; the watch only ends the wait.
        WatchDescriptor(readyFd, [] { PumpThreadEvents(); });
    }
}

void PumpThreadEvents()
{
    RunPump(*MessageSystem::Instance().CurrentQueue());
}

bool InThreadEventPump()
{
    return MessageSystem::Instance().CurrentQueue()->pumping;
}

BOOL PostLocalMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto queue = MessageSystem::Instance().QueueOfWindow(hwnd);
    return Enqueue(queue, MSG{hwnd, message, wParam, lParam, GetTickCount(), {}}) ? TRUE : FALSE;
}

QueueWake TakeWake(ThreadQueue& q)
{
    q.arrivals.fetch_add(1, std::memory_order_relaxed);
    if (q.wakeSent || (!q.waiting && !q.polling)) {
        return {};
    }
    q.wakeSent = true;
    return QueueWake{q.waiting, q.polling ? q.wakeFd : -1};
}

void SendWake(ThreadQueue& q, const QueueWake& wake)
{
    if (wake.notify) {
        q.cv.notify_all();
    }
    if (wake.fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wake.fd, &one, sizeof one);
    }
}

void WakeQueue(ThreadQueue& q)
{
    SendWake(q, TakeWake(q));
}

void WatchDescriptor(int fd, std::function<void()> onReady)
{
    ThreadQueue& q = *MessageSystem::Instance().CurrentQueue();
    auto handler = std::make_shared<std::function<void()>>(std::move(onReady));
    auto it = std::find_if(q.watches.begin(), q.watches.end(), [fd](const auto& w) { return w.fd == fd; });
    if (it != q.watches.end()) {
        it->onReady = std::move(handler);
        it->busy = false;
        return;
    }
    q.watches.push_back(DescriptorWatch{fd, std::move(handler), false});
}

void UnwatchDescriptor(int fd)
{
    ThreadQueue& q = *MessageSystem::Instance().CurrentQueue();
    std::erase_if(q.watches, [fd](const auto& w) { return w.fd == fd; });
}

bool WaitForDescriptor(int fd, short events, Millis deadline)
{
    std::shared_ptr<ThreadQueue> queue = MessageSystem::Instance().CurrentQueue();
    ThreadQueue& q = *queue;
    std::unique_lock lock(q.mutex);
    for (;;) {
        if (RunOneSentCall(q, lock)) {
            continue;
        }
        Millis wait = -1;
        if (deadline >= 0) {
            wait = deadline - NowMs();
            if (wait <= 0) {
                lock.unlock();
                pollfd last{fd, events, 0};
                return ::poll(&last, 1, 0) > 0;
            }
        }
        if (IsManualClockInstalled()) {
            wait = wait < 0 ? kManualClockPollMs : std::min(wait, kManualClockPollMs);
        }
        if (PollOn(q, lock, wait, fd, events)) {
            return true;
        }
    }
}

std::vector<MSG> CloseThreadQueue()
{
    return MessageSystem::Instance().CloseCurrent();
}

} // namespace platform
