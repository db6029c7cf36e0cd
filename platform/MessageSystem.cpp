/*
 * Keeps the process-wide maps from thread ids to queues and from window handles to their windows
 * and owner threads, and completes calls sent between threads. A thread's queue is made by its
 * first CurrentQueue call and shared by the registry and a thread-local holder, whose destructor
 * closes it. Other threads reach a queue through its id or a window handle and get a shared
 * pointer, so it outlives its removal from the map. The functions here let go of the registry lock
 * before they take a queue's lock.
 */
#include "platform/MessageSystem.h"

#include <algorithm>

#include <unistd.h>

#include "platform/MessageLoop.h"
#include "platform/PublishedWindows.h"
#include "platform/Window.h"

namespace platform {
namespace {

// Closes the thread's queue when the thread ends, so that senders waiting on it are released.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        if (queue) {
            MessageSystem::Instance().CloseCurrent();
        }
    }
};

thread_local QueueHolder t_holder;

// Writes the answer under the sender's queue mutex, which guards done and result, and chooses the
// wake under that same lock. The wake goes out after the lock is released, so the sender does not
// wake only to block on it; the call's shared pointer keeps the sender's queue alive until then.
void CompleteCall(const std::shared_ptr<SentCall>& call, LRESULT result)
{
    QueueWake wake;
    {
        std::lock_guard lock(call->sender->mutex);
        call->result = result;
        call->done = true;
        wake = TakeWake(*call->sender);
    }
    SendWake(*call->sender, wake);
}

} // namespace

ThreadQueue::~ThreadQueue()
{
    if (wakeFd >= 0) {
        close(wakeFd);
    }
}

MessageSystem& MessageSystem::Instance()
{
    // Never destroyed: threads still running at exit may post to it.
    static MessageSystem* instance = new MessageSystem();
    return *instance;
}

std::shared_ptr<ThreadQueue> MessageSystem::CurrentQueue()
{
    // Later calls return here without touching the registry lock.
    if (t_holder.queue) {
        return t_holder.queue;
    }
    auto queue = std::make_shared<ThreadQueue>();
    queue->threadId = GetCurrentThreadId();
    {
        std::lock_guard lock(mutex_);
        queues_[queue->threadId] = queue;
    }
    t_holder.queue = queue;
    return queue;
}

std::shared_ptr<ThreadQueue> MessageSystem::QueueOf(DWORD threadId)
{
    std::shared_lock lock(mutex_);
    auto it = queues_.find(threadId);
    return it == queues_.end() ? nullptr : it->second;
}

HWND MessageSystem::Register(Window* window, HWND hwnd)
{
    // Runs before the lock is taken, because a first CurrentQueue call locks mutex_ itself and the
    // mutex is not recursive.
    const DWORD owner = CurrentQueue()->threadId;
    std::lock_guard lock(mutex_);
    if (hwnd == 0) {
        hwnd = nextHwnd_;
        // Chosen handles go up in steps of 4: 0x10010, then 0x10014, then 0x10018.
        nextHwnd_ += 4;
    }
    windows_[hwnd] = WindowEntry{window, owner, {}};
    return hwnd;
}

std::vector<MSG> MessageSystem::Unregister(HWND hwnd)
{
    std::shared_ptr<ThreadQueue> queue;
    {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) {
            return {};
        }
        auto q = queues_.find(it->second.owner);
        if (q != queues_.end()) {
            queue = q->second;
        }
        windows_.erase(it);
    }
    std::vector<MSG> dropped;
    if (!queue) {
        return dropped;
    }
    std::lock_guard lock(queue->mutex);
    std::erase_if(queue->timers, [hwnd](const TimerEntry& t) { return t.hwnd == hwnd; });
    std::erase(queue->paintPending, hwnd);
    // The stable partition keeps arrival order on both sides: with messages for A, B, A, C queued,
    // unregistering A leaves B, C and returns both A messages in order. Sent calls stay queued;
    // RunSentCall later finds no window and answers them 0.
    auto keep = std::stable_partition(queue->posted.begin(), queue->posted.end(),
                                      [hwnd](const MSG& m) { return m.hwnd != hwnd; });
    dropped.assign(keep, queue->posted.end());
    queue->posted.erase(keep, queue->posted.end());
    return dropped;
}

Window* MessageSystem::Lookup(HWND hwnd, DWORD* ownerThread)
{
    std::shared_lock lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
        return nullptr;
    }
    if (ownerThread != nullptr) {
        *ownerThread = it->second.owner;
    }
    return it->second.window;
}

std::shared_ptr<ThreadQueue> MessageSystem::QueueOfWindow(HWND hwnd)
{
    std::shared_lock lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
        return nullptr;
    }
    auto q = queues_.find(it->second.owner);
    return q == queues_.end() ? nullptr : q->second;
}

void MessageSystem::SetPaintPending(HWND hwnd, bool pending)
{
    std::shared_ptr<ThreadQueue> queue = QueueOfWindow(hwnd);
    if (!queue) {
        return;
    }
    std::lock_guard lock(queue->mutex);
    const bool queued =
        std::find(queue->paintPending.begin(), queue->paintPending.end(), hwnd) != queue->paintPending.end();
    // A window is listed at most once, so invalidating it again neither moves it back in the order
    // nor wakes the owner.
    if (pending && !queued) {
        queue->paintPending.push_back(hwnd);
        WakeQueue(*queue);
    } else if (!pending && queued) {
        std::erase(queue->paintPending, hwnd);
    }
}

void MessageSystem::RunSentCall(const std::shared_ptr<SentCall>& call)
{
    DWORD owner = 0;
    Window* window = Lookup(call->hwnd, &owner);
    LRESULT result = 0;
    // The handle is looked up when the call runs, not when it was sent, as the window may be gone
    // by then. The call is completed with 0 in that case too, or its sender would go on waiting.
    if (window != nullptr && owner == GetCurrentThreadId()) {
        result = window->WindowProc(call->message, call->wParam, call->lParam);
    }
    CompleteCall(call, result);
}

std::vector<MSG> MessageSystem::CloseCurrent()
{
    std::shared_ptr<ThreadQueue> queue = t_holder.queue;
    if (!queue) {
        return {};
    }
    const DWORD self = queue->threadId;
    published::UnpublishThread(self);
    std::vector<std::pair<Window*, HWND>> ownWindows;
    {
        std::lock_guard lock(mutex_);
        // The queue and its windows leave the maps under one lock, so no lookup sees a window
        // whose owner's queue is already gone.
        queues_.erase(self);
        for (auto it = windows_.begin(); it != windows_.end();) {
            if (it->second.owner == self) {
                ownWindows.emplace_back(it->second.window, it->first);
                it = windows_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::deque<std::shared_ptr<SentCall>> sent;
    std::deque<MSG> posted;
    {
        std::lock_guard lock(queue->mutex);
        // A thread that fetched the queue before it left the map may still hold it, so closed is
        // set under the same lock that empties the lists.
        queue->closed = true;
        sent.swap(queue->sent);
        posted.swap(queue->posted);
        queue->timers.clear();
    }
    t_holder.queue.reset();
    for (const auto& call : sent) {
        // Answered from the local list with this queue's mutex released, since CompleteCall locks
        // the sender's queue.
        CompleteCall(call, 0);
    }
    std::vector<MSG> threadMessages;
    for (const MSG& msg : posted) {
        if (msg.hwnd == 0) {
            threadMessages.push_back(msg);
            continue;
        }
        // The registry no longer knows these windows, so the list saved above finds the receiver.
        auto owned =
            std::find_if(ownWindows.begin(), ownWindows.end(), [&msg](const auto& w) { return w.second == msg.hwnd; });
        if (owned != ownWindows.end()) {
            owned->first->OnDroppedMessage(msg);
        }
    }
    return threadMessages;
}

} // namespace platform
