// ZekReplyHandOver: hands one peer's decoded reply from the network thread to the request that
// waits for it, and wakes that request when the connection closes.
//
// Threads: Arm, Await and Disarm run on the requesting thread (one request per peer waits at a
// time), Store on the network thread, MarkClosing, Signal and WaitSignal on any. Every operation
// holds the record lock; Arm and Store take the reply assembly's lock inside it, never the other
// way round.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "net/ZekMessage.h"
#include "net/ZekReplyAssembly.h"
#include "platform/Event.h"
#include "platform/WinTypes.h"

class ZekReplyHandOver {
public:
    // The assembly whose armed serial goes with the awaited one.
    explicit ZekReplyHandOver(ZekReplyAssembly& assembly) : assembly_(assembly) {}
    ZekReplyHandOver(const ZekReplyHandOver&) = delete;
    ZekReplyHandOver& operator=(const ZekReplyHandOver&) = delete;

    // Awaits the reply to serial from now on (0: none). The assembly is armed with it, and a reply
    // stored for an earlier serial is dropped with its signal, so a late reply never answers it.
    void Arm(std::int32_t serial);
    // Waits up to waitMs on the platform clock for the reply to serial: 1 with it moved into *reply
    // (when given); 0 when the time passed or closing began.
    [[nodiscard]] int Await(std::int32_t serial, DWORD waitMs, ZekMessage* reply);
    // Stops awaiting serial, if it is still the awaited one: a reply to it that comes later is dropped.
    // The assembly stays armed with it, so that such a reply, from a server that was only slow, is
    // taken and dropped like any late reply instead of ending the connection as one nobody asked for.
    void Disarm(std::int32_t serial);
    // Keeps the decoded reply to serial and wakes the waiter, when serial is both the awaited and
    // the armed one. False (the reply dropped) when its request gave up or was replaced.
    bool Store(std::int32_t serial, ZekMessage&& reply);

    // Raises the closing mark and wakes the waiter; from now on Await and WaitSignal return at once.
    void MarkClosing();
    bool Closing() const { return closing_.load() > 0; }
    // A signal without a reply (the first data of a greeting wait); Await does not take it.
    void Signal();
    // Waits up to ms for a signal and takes it; false when none came or closing began.
    bool WaitSignal(DWORD ms);

private:
    ZekReplyAssembly& assembly_;
    std::atomic<int> closing_{0};
    // Set for a stored reply, a signal, and when closing begins.
    platform::Event event_{true, false};
    std::mutex recordLock_;
    ZekMessage stored_;                        // the reply to storedSerial_
    std::int32_t storedSerial_ = 0;            // 0: no reply stored
    std::int32_t awaitedSerial_ = 0;           // the request that waits; 0: none
    std::atomic<std::int32_t> readySerial_{0}; // storedSerial_, readable without the lock
};
