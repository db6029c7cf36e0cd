// The wait keeper of a thread: while one is installed, the thread's blocking waits (Event::Wait,
// SleepMs) wait in slices of at most the keeper's slice and call the keeper between the slices,
// so that a window the thread draws stays drawn while it waits for another thread (as a Windows
// dialog of another thread keeps painting while this one blocks). A wait made inside the keeper
// waits whole: the keeper is never re-entered.
//
// Per thread: each thread installs and calls its own keeper.
#pragma once

#include <functional>

#include "platform/Clock.h"

namespace platform {

// Installs keeper on the calling thread (an empty function removes it); sliceMs below 1 counts as 1.
void SetThreadWaitKeeper(std::function<void()> keeper, Millis sliceMs);
// The slice a wait of the calling thread keeps to, or 0 when it has no keeper (or is inside it).
Millis ThreadWaitKeeperSlice();
// Calls the calling thread's keeper, unless it has none or is already inside it.
void RunThreadWaitKeeper();
// The calling thread's keeper (empty when it has none), for a keeper that adds to it.
std::function<void()> ThreadWaitKeeper();

// Installs a keeper for the life of the object and puts back the one before.
class ScopedWaitKeeper {
public:
    ScopedWaitKeeper(std::function<void()> keeper, Millis sliceMs);
    ~ScopedWaitKeeper();
    ScopedWaitKeeper(const ScopedWaitKeeper&) = delete;
    ScopedWaitKeeper& operator=(const ScopedWaitKeeper&) = delete;

private:
    std::function<void()> previous_;
    Millis previousSlice_ = 0;
};

} // namespace platform
