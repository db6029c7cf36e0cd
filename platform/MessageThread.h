// A thread that owns a message queue, in the shape of MFC's CWinThread: InitInstance, a message
// loop that dispatches window messages and hands thread messages (hwnd 0) to OnThreadMessage,
// and ExitInstance. Start and Stop are called from the creating thread; the hooks run on the new one.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/Event.h"
#include "platform/WinMessages.h"

namespace platform {

// Names the calling thread for the system's tools (top, a debugger): the first 15 bytes of name.
void NameCurrentThread(const std::string& name);

class MessageThread {
public:
    // The thread carries the name (NameCurrentThread).
    explicit MessageThread(std::string name);
    // Stops the thread if it still runs and waits for it. A derived class must call Stop in its own
    // destructor, since the thread calls its hooks.
    virtual ~MessageThread();
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    // Starts the thread and waits for InitInstance; returns its result (false: the thread has ended).
    [[nodiscard]] bool Start();
    // Posts WM_QUIT to the thread and waits up to timeoutMs for it to end. Returns false when it
    // did not end in time; the thread is not killed, and a later Stop or the destructor waits again.
    bool Stop(DWORD timeoutMs = INFINITE);

    DWORD ThreadId() const { return threadId_; }
    bool Running() const;
    const std::string& Name() const { return name_; }

protected:
    virtual bool InitInstance() { return true; }
    // The loop. The default runs GetMessage until WM_QUIT and returns its exit code.
    virtual int Run();
    virtual void OnThreadMessage(const MSG& msg) { (void)msg; }
    virtual int ExitInstance() { return 0; }
    // Thread messages still queued when the thread ends, handed over so that their blocks are freed.
    virtual void OnDroppedThreadMessage(const MSG& msg) { (void)msg; }

private:
    void Main();

    std::string name_;
    std::thread thread_;
    DWORD threadId_ = 0;
    Event started_{true};
    Event ended_{true};
    bool initResult_ = false;
};

} // namespace platform
