// A Windows-style event: manual reset (stays set until Reset) or automatic reset (one waiter
// takes the signal). Waits are measured on the platform clock. Thread-safe.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/WinTypes.h"

namespace platform {

class Event {
public:
    explicit Event(bool manualReset = false, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // True when the event was signalled within timeoutMs (INFINITE waits for ever); an
    // automatic-reset event is reset by the wait that takes it.
    bool Wait(DWORD timeoutMs = INFINITE);
    bool IsSet() const;

private:
    const bool manualReset_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool set_ = false;
};

} // namespace platform
