/*
 * Decides, chunk by chunk, whether a pushed message is still arriving in order, using the serial
 * and last chunk number kept from call to call; it reads headers only, and the caller appends the
 * bytes.
 */
#include "net/ZekMessageAssembly.h"

#include "net/ZekLog.h"

ZekMessageAssembly::Step ZekMessageAssembly::Accept(const ZekChunkHeader& header)
{
    const std::int32_t serial = header.messageSerial;
    const std::int32_t chunk = header.chunkNumber;
    if (serial_ == 0) {
        if (chunk != 1) {
            return Step::Drop;
        }
        Start(serial);
        return Step::Append;
    }
    if (serial == serial_ && chunk == lastChunk_ + 1) {
        lastChunk_ = chunk;
        return Step::Append;
    }
    if (chunk == 1 && serial != serial_) {
        // The sender has moved on to its next message; the unfinished one will never complete.
        ZekLog("message %ld dropped incomplete after chunk %ld", static_cast<long>(serial_),
               static_cast<long>(lastChunk_));
        Start(serial);
        return Step::Append;
    }
    // A repeated chunk ends up here too: with chunk 3 taken, a second chunk 3 is not 4, so the
    // whole message is given up.
    Reset();
    return Step::Drop;
}

void ZekMessageAssembly::Start(std::int32_t serial)
{
    serial_ = serial;
    lastChunk_ = 1;
}

void ZekMessageAssembly::Reset()
{
    serial_ = 0;
    lastChunk_ = 0;
    buffer_.Clear();
}
