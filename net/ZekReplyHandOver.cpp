#include "net/ZekReplyHandOver.h"

#include <algorithm>
#include <thread>

#include "platform/Clock.h"

namespace {

// A reply often follows within microseconds: a short look before sleeping saves the wake-up.
constexpr int kReplySpins = 200;

} // namespace

void ZekReplyHandOver::Arm(std::int32_t serial)
{
    // The awaited serial changes together with the assembly, and any stored reply and the signal
    // go with the old serial.
    std::lock_guard record(recordLock_);
    assembly_.Arm(serial);
    awaitedSerial_ = serial;
    storedSerial_ = 0;
    readySerial_ = 0;
    ZekMessage::FreeBody(&stored_);
    if (closing_ == 0) {
        event_.Reset();
    }
}

int ZekReplyHandOver::Await(std::int32_t serial, DWORD waitMs, ZekMessage* reply)
{
    const platform::Millis deadline = platform::NowMs() + static_cast<platform::Millis>(waitMs);
    for (int i = 0; i < kReplySpins && readySerial_ != serial && closing_ == 0; ++i) {
        std::this_thread::yield();
    }
    while (true) {
        {
            std::lock_guard record(recordLock_);
            if (serial != 0 && storedSerial_ == serial) {
                ZekMessage taken = std::move(stored_);
                storedSerial_ = 0;
                readySerial_ = 0;
                if (reply != nullptr) {
                    *reply = std::move(taken);
                }
                return 1;
            }
            if (closing_ == 0) {
                // A signal that was not for this request (the greeting, a replaced request) must
                // not turn the wait into a spin.
                event_.Reset();
            }
        }
        if (closing_ > 0) {
            return 0;
        }
        const platform::Millis left = deadline - platform::NowMs();
        if (left <= 0) {
            return 0;
        }
        event_.Wait(static_cast<DWORD>(std::min<platform::Millis>(left, INFINITE - 1)));
    }
}

void ZekReplyHandOver::Disarm(std::int32_t serial)
{
    std::lock_guard record(recordLock_);
    if (awaitedSerial_ == serial) {
        awaitedSerial_ = 0;
    }
}

bool ZekReplyHandOver::Store(std::int32_t serial, ZekMessage&& reply)
{
    std::lock_guard record(recordLock_);
    std::int32_t armed = 0;
    std::int32_t last = 0;
    assembly_.GetArmed(armed, last);
    if (serial == 0 || serial != awaitedSerial_ || serial != armed) {
        return false; // its request gave up or was replaced
    }
    stored_ = std::move(reply);
    storedSerial_ = serial;
    readySerial_ = serial;
    awaitedSerial_ = 0;
    assembly_.Arm(0);
    event_.Set();
    return true;
}

void ZekReplyHandOver::MarkClosing()
{
    closing_.fetch_add(1);
    std::lock_guard record(recordLock_);
    event_.Set();
}

void ZekReplyHandOver::Signal()
{
    std::lock_guard record(recordLock_);
    event_.Set();
}

bool ZekReplyHandOver::WaitSignal(DWORD ms)
{
    if (!event_.Wait(ms) || closing_ > 0) {
        return false;
    }
    event_.Reset();
    return true;
}
