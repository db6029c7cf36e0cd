// The signals that ask a program without a message loop to end (SIGINT from Ctrl+C, SIGTERM from a
// supervisor), taken by a thread that waits for them instead of by a handler: no other thread can
// take one, and nothing depends on where the program's own threads are when it comes (a handler
// that a busy thread never reached left the program running).
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace platform {

class StopSignalWaiter {
public:
    // Blocks SIGINT and SIGTERM in the calling thread, and so in every thread it starts from now
    // on, and waits for the first of them on a thread of its own, which then calls onSignal once; a
    // second one ends the program at once, by that signal's default action. Made before the
    // program starts any other thread.
    explicit StopSignalWaiter(std::function<void()> onSignal);
    // Ends the waiting thread; onSignal is not called when no signal came, and one that comes from
    // now on stays pending.
    ~StopSignalWaiter();
    StopSignalWaiter(const StopSignalWaiter&) = delete;
    StopSignalWaiter& operator=(const StopSignalWaiter&) = delete;

private:
    std::thread thread_;
    std::atomic<bool> ending_{false}; // set before the thread is woken to end
};

} // namespace platform
