/*
 * Gives a thread its message loop and a two-event handshake with the thread that controls it.
 * Start spawns Main and blocks until InitInstance has answered, so threadId_ and initResult_ are
 * set before started_ lets the caller go on. Main then loops, runs ExitInstance, hands over
 * leftover messages and sets ended_, which Stop awaits before it joins.
 */
#include "platform/MessageThread.h"

#include <pthread.h>

#include "platform/MessageLoop.h"
#include "platform/MessageSystem.h"

namespace platform {

void NameCurrentThread(const std::string& name)
{
    // The system keeps 15 bytes and the terminating zero; a longer name would be refused whole.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

MessageThread::MessageThread(std::string name) : name_(std::move(name)) {}

MessageThread::~MessageThread()
{
    Stop(INFINITE);
}

bool MessageThread::Start()
{
    if (thread_.joinable()) {
        return false;
    }
    started_.Reset();
    ended_.Reset();
    thread_ = std::thread(&MessageThread::Main, this);
    started_.Wait();
    // After a failed InitInstance, Main still runs ExitInstance and empties the queue, and the
    // join waits for both. Once joined, the object can be started again.
    if (!initResult_) {
        thread_.join();
    }
    return initResult_;
}

bool MessageThread::Stop(DWORD timeoutMs)
{
    if (!thread_.joinable()) {
        return true;
    }
    PostThreadMessage(threadId_, WM_QUIT, 0, 0);
    if (!ended_.Wait(timeoutMs)) {
        return false;
    }
    thread_.join();
    return true;
}

bool MessageThread::Running() const
{
    return thread_.joinable() && !ended_.IsSet();
}

int MessageThread::Run()
{
    MSG msg;
    while (GetMessage(&msg)) {
        if (msg.hwnd == 0) {
            OnThreadMessage(msg);
        } else {
            DispatchMessage(msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

void MessageThread::Main()
{
    threadId_ = GetCurrentThreadId();
    NameCurrentThread(name_);
    MessageSystem::Instance().CurrentQueue(); // exists before anyone learns the thread's id
    initResult_ = InitInstance();
    started_.Set();
    if (initResult_) {
        Run();
    }
    ExitInstance();
    for (const MSG& msg : CloseThreadQueue()) {
        OnDroppedThreadMessage(msg);
    }
    ended_.Set();
}

} // namespace platform
