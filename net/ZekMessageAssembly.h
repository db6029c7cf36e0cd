// ZekMessageAssembly: the reassembly state of the pushed messages of one peer. Network thread only.
//
// Idle, a chunk 1 starts an assembly; assembling, the chunk after the last one taken continues it.
// A chunk 1 of another message starts that message and drops the incomplete one (logged); any other
// chunk out of order drops the assembly and itself, silently.
#pragma once

#include <cstdint>

#include "net/CZekBuffer.h"
#include "net/ZekChunkHeader.h"

class ZekMessageAssembly {
public:
    enum class Step {
        Append, // append the chunk to Buffer(); when it is the last, deliver Buffer() and Reset()
        Drop,   // ignore the chunk
    };

    // Decides about a message chunk whose serial and chunk number are above 0.
    Step Accept(const ZekChunkHeader& header);
    void Reset();

    CZekBuffer& Buffer() { return buffer_; }
    std::int32_t Serial() const { return serial_; } // 0 when idle
    std::int32_t LastChunk() const { return lastChunk_; }

private:
    void Start(std::int32_t serial);

    CZekBuffer buffer_;
    std::int32_t serial_ = 0;
    std::int32_t lastChunk_ = 0;
};
