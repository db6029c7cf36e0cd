// ZekReplyAssembly: the awaited reply of one peer and its reassembly. Shared by the requesting
// thread (Arm) and the network thread (Take); every operation holds the reply lock.
#pragma once

#include <cstdint>
#include <functional>

#include "net/CZekBuffer.h"
#include "net/ZekChunkHeader.h"
#include "platform/CriticalSection.h"

class ZekReplyAssembly {
public:
    enum class Step {
        Taken,         // an in-order chunk was appended
        Complete,      // the last chunk was appended; the reply was handed out
        Ignored,       // a late reply to an earlier request, or a repeated chunk
        ProtocolError, // no reply armed, a later serial, a gap or an overlong reply; disarmed
    };
    using AppendCallback = std::function<bool(CZekBuffer& assembly)>;

    // Empties the assembly and awaits the reply to serial (0 disarms).
    void Arm(std::int32_t serial);
    void GetArmed(std::int32_t& serial, std::int32_t& lastChunk) const;
    // Decides about a reply chunk whose serial and chunk number are above 0 and, for an in-order chunk,
    // calls append (the socket's AppendChunk) under the lock; a false from it is a protocol error. On
    // Complete the assembled reply is moved into completed, so it is read outside the lock.
    [[nodiscard]] Step Take(const ZekChunkHeader& header, const AppendCallback& append, CZekBuffer& completed);

    platform::CriticalSection& Lock() { return lock_; }

private:
    void DisarmLocked();

    mutable platform::CriticalSection lock_;
    CZekBuffer buffer_;
    std::int32_t armedSerial_ = 0;
    std::int32_t lastChunk_ = 0;
};
