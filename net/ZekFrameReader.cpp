/*
 * Cuts a received byte stream into frames: the caller appends bytes to the accumulator, then Scan
 * hands each complete frame to validate and, if accepted, to take. A lost framing persists in
 * ended_ until Reset.
 */
#include "net/ZekFrameReader.h"

#include "net/ZekBytes.h"
#include "net/ZekChunkHeader.h"
#include "net/ZekLog.h"

ZekFrameReader::Result ZekFrameReader::Scan(std::int32_t limit, const FrameCallback& validate,
                                            const FrameCallback& take)
{
    if (ended_) {
        accumulator_.Clear();
        return Result::Ok;
    }
    const std::int64_t longest = static_cast<std::int64_t>(limit) + kZekFrameLengthExtra;
    // With 4 bytes or fewer no frame can be complete, so they wait.
    while (accumulator_.Length() > 4) {
        const std::int64_t n = LoadLe32Signed(accumulator_.Data());
        if (n <= 0 || n > longest) {
            ZekLog("frame length error! len = %ld", static_cast<long>(n));
            accumulator_.Clear();
            ended_ = true;
            return Result::StreamEnded;
        }
        const std::size_t frameBytes = static_cast<std::size_t>(n) + 4;
        if (accumulator_.Length() < frameBytes) {
            return Result::Ok;
        }
        const std::int32_t n32 = static_cast<std::int32_t>(n);
        const bool taken = validate(accumulator_.Data(), n32) && take(accumulator_.Data(), n32);
        // Removed only after the callbacks have used the bytes, but before a refusal is reported,
        // so the next Scan starts at the following frame.
        accumulator_.Consume(frameBytes);
        if (!taken) {
            return Result::ProtocolError;
        }
    }
    return Result::Ok;
}

void ZekFrameReader::Reset()
{
    accumulator_.Clear();
    ended_ = false;
}
