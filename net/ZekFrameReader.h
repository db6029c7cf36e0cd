// ZekFrameReader: a peer's receive accumulator and the framing loop over it. Network thread only.
//
// Received bytes are appended to the accumulator; Scan then takes every complete frame in turn to the
// socket's frame check and chunk handler. A frame length that cannot be a frame (0 or less, or above
// the chunk limit) means the stream has lost its framing: the accumulator is cleared, Scan reports
// StreamEnded once, and every byte that arrives later is dropped unread.
#pragma once

#include <cstdint>
#include <functional>

#include "net/CZekBuffer.h"

class ZekFrameReader {
public:
    enum class Result {
        Ok,            // every complete frame was taken; an incomplete one waits for more bytes
        ProtocolError, // a frame failed its check or its chunk handler; it was removed
        StreamEnded,   // the framing was lost; the accumulator was cleared
    };
    // frame points to the N word; n is N. The callbacks may change the frame's bytes.
    using FrameCallback = std::function<bool(std::uint8_t* frame, std::int32_t n)>;

    CZekBuffer& Accumulator() { return accumulator_; }
    // Takes the complete frames at the front of the accumulator. validate and take are the socket's
    // ValidateFrame and OnChunk; the pass stops at the first frame either refuses.
    [[nodiscard]] Result Scan(std::int32_t limit, const FrameCallback& validate, const FrameCallback& take);
    bool Ended() const { return ended_; }
    // Forgets the bytes and the lost framing, for a new connection.
    void Reset();

private:
    CZekBuffer accumulator_;
    bool ended_ = false;
};
