/*
 * Collects the chunks of the one reply that is armed, with the serial, the chunk count and the
 * buffer changing together under one lock.
 */
#include "net/ZekReplyAssembly.h"

#include <mutex>

#include "net/ZekLog.h"

void ZekReplyAssembly::Arm(std::int32_t serial)
{
    std::lock_guard guard(lock_);
    buffer_.Clear();
    armedSerial_ = serial;
    lastChunk_ = 0;
}

void ZekReplyAssembly::GetArmed(std::int32_t& serial, std::int32_t& lastChunk) const
{
    std::lock_guard guard(lock_);
    serial = armedSerial_;
    lastChunk = lastChunk_;
}

// The caller must already hold lock_. With the serial at 0, further chunks are protocol errors
// until Arm is called with a new serial.
void ZekReplyAssembly::DisarmLocked()
{
    buffer_.Clear();
    armedSerial_ = 0;
    lastChunk_ = 0;
}

ZekReplyAssembly::Step ZekReplyAssembly::Take(const ZekChunkHeader& header, const AppendCallback& append,
                                              CZekBuffer& completed)
{
    std::lock_guard guard(lock_);
    const std::int32_t serial = header.messageSerial;
    const std::int32_t chunk = header.chunkNumber;
    if (armedSerial_ == 0) {
        return Step::ProtocolError;
    }
    // With serial 7 armed and chunk 2 taken, a chunk of serial 6 is ignored, serial 8 or chunk 4
    // disarms, chunk 2 is ignored as a repeat, and chunk 3 is appended.
    if (serial < armedSerial_) {
        return Step::Ignored;
    }
    if (serial > armedSerial_ || chunk > lastChunk_ + 1) {
        DisarmLocked();
        return Step::ProtocolError;
    }
    if (chunk <= lastChunk_) {
        return Step::Ignored;
    }
    if (!append(buffer_)) {
        ZekLog("reply %ld dropped: longer than the limit", static_cast<long>(serial));
        DisarmLocked();
        return Step::ProtocolError;
    }
    lastChunk_ = chunk;
    if (header.lastChunk != 1) {
        return Step::Taken;
    }
    // The serial stays armed after the swap, because ZekReplyHandOver::Store accepts the decoded
    // reply only while its serial is still armed, and disarms it then.
    completed.Swap(buffer_);
    buffer_.Clear();
    return Step::Complete;
}
