/*
 * Keeps one keeper per thread in thread-local storage, so no lock is needed. While the keeper
 * runs, its running flag makes the slice read 0 and a nested run return at once.
 */
#include "platform/WaitKeeper.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

struct Keeper {
    std::function<void()> keep;
    Millis sliceMs = 0;
    bool running = false;
};

Keeper& ThreadKeeper()
{
    thread_local Keeper keeper;
    return keeper;
}

} // namespace

void SetThreadWaitKeeper(std::function<void()> keeper, Millis sliceMs)
{
    Keeper& k = ThreadKeeper();
    k.keep = std::move(keeper);
    k.sliceMs = std::max<Millis>(sliceMs, 1);
}

Millis ThreadWaitKeeperSlice()
{
    const Keeper& k = ThreadKeeper();
    return k.keep && !k.running ? k.sliceMs : 0;
}

void RunThreadWaitKeeper()
{
    Keeper& k = ThreadKeeper();
    if (!k.keep || k.running) {
        return;
    }
    // A copy, so that the keeper may remove or replace itself while it runs.
    const std::function<void()> keep = k.keep;
    // The destructor lowers the flag even when the keeper throws; left up, it would stop this
    // thread's keeper for good.
    struct Running {
        explicit Running(Keeper& keeper) : keeper_(keeper) { keeper_.running = true; }
        ~Running() { keeper_.running = false; }
        Keeper& keeper_;
    } running(k);
    keep();
}

std::function<void()> ThreadWaitKeeper()
{
    return ThreadKeeper().keep;
}

ScopedWaitKeeper::ScopedWaitKeeper(std::function<void()> keeper, Millis sliceMs)
    : previous_(ThreadKeeper().keep), previousSlice_(ThreadKeeper().sliceMs)
{
    SetThreadWaitKeeper(std::move(keeper), sliceMs);
}

ScopedWaitKeeper::~ScopedWaitKeeper()
{
    // Scopes must end in reverse order, on the thread that made them. With no earlier keeper the
    // saved slice 0 goes back as 1, but the empty function still makes ThreadWaitKeeperSlice give
    // 0.
    SetThreadWaitKeeper(std::move(previous_), previousSlice_);
}

} // namespace platform
