/*
 * Builds and checks wire frames, and converts payloads to and from length-prefixed pieces. On the
 * way out SplitChunks cuts a payload and ZekBuildFrame or ZekAppendFrame wraps a piece in a frame.
 * On the way in a frame should pass ZekValidateFrame before ZekAppendChunk copies its piece behind
 * the assembly envelope; JoinChunks then strips the length words. The functions share no state, so
 * the order of calls is the caller's duty.
 */
#include "net/ZekFrame.h"

#include <cstring>
#include <new>

#include "net/ZekBytes.h"
#include "net/ZekCrc32.h"
#include "net/ZekLog.h"

namespace {

// The CRC of a frame with its CRC flag and CRC field read as 0, without touching the bytes.
std::uint32_t FrameCrc(const std::uint8_t* frame, std::size_t frameBytes)
{
    // The 8 zeros stand in for the adjacent flag and CRC words, because ZekAppendFrame computes
    // the CRC while both are still 0. Hashing resumes right behind the CRC field.
    static constexpr std::uint8_t kZeros[8] = {};
    std::uint32_t crc = ZekCrc32Update(0, frame, kZekFrameCrcFlagOffset);
    crc = ZekCrc32Update(crc, kZeros, sizeof kZeros);
    const std::size_t rest = kZekFrameCrcOffset + 4;
    return ZekCrc32Update(crc, frame + rest, frameBytes - rest);
}

} // namespace

bool ZekBuildFrame(CZekBuffer& out, const ZekChunkHeader& header, const std::uint8_t* piece, std::int32_t length,
                   bool withCrc)
{
    // Checked here as well as in ZekAppendFrame, so that bad arguments return before out is
    // emptied.
    if (length < 0 || length > kZekMaxChunkBytes || (length > 0 && piece == nullptr)) {
        return false;
    }
    out.Clear();
    return ZekAppendFrame(out, header, piece, length, withCrc);
}

bool ZekAppendFrame(CZekBuffer& out, const ZekChunkHeader& header, const std::uint8_t* piece, std::int32_t length,
                    bool withCrc)
{
    if (length < 0 || length > kZekMaxChunkBytes || (length > 0 && piece == nullptr)) {
        return false;
    }
    // The length word does not count itself: a 10-byte piece makes a 70-byte frame, with 66 in the
    // first word and 10 in the piece length word.
    const std::size_t frameBytes = kZekFrameOverhead + static_cast<std::size_t>(length);
    std::uint8_t* frame = out.AppendSpace(frameBytes);
    StoreLe32(frame, static_cast<std::uint32_t>(frameBytes - 4));
    ZekChunkHeader h = header;
    // Works on a copy, so the caller's header keeps its own flag and CRC. Both must be 0 in the
    // bytes until the CRC has been taken.
    h.crcFlag = 0;
    h.crc = 0;
    h.Write(frame + kZekFrameHeaderOffset);
    StoreLe32(frame + kZekFramePieceLengthOffset, length);
    if (length > 0) {
        std::memcpy(frame + kZekFrameOverhead, piece, static_cast<std::size_t>(length));
    }
    if (withCrc) {
        // Must run after the piece is copied and before the flag and CRC are stored, or FrameCrc
        // on the receiving side gets another value.
        const std::uint32_t crc = ZekCrc32Update(0, frame, frameBytes);
        StoreLe32(frame + kZekFrameCrcFlagOffset, 1u);
        StoreLe32(frame + kZekFrameCrcOffset, crc);
    }
    return true;
}

bool ZekValidateFrame(const std::uint8_t* frame, std::size_t available, std::int32_t limit)
{
    if (frame == nullptr || available < 4) {
        return false;
    }
    // Held in 64 bits so that adding the extra bytes to limit cannot overflow. The lower bound
    // demands at least one piece byte.
    const std::int64_t n = LoadLe32Signed(frame);
    if (n < kZekFrameLengthExtra + 1 || n > static_cast<std::int64_t>(limit) + kZekFrameLengthExtra) {
        return false;
    }
    const std::size_t frameBytes = static_cast<std::size_t>(n) + 4;
    // Nothing beyond the first word is read until the whole frame is known to be there.
    if (available < frameBytes) {
        return false;
    }
    if (LoadLe32Signed(frame + kZekFramePieceLengthOffset) != n - kZekFrameLengthExtra) {
        return false;
    }
    // A zero flag means that no CRC was stored, so the length checks alone decide. With any other
    // value the CRC must match.
    if (LoadLe32(frame + kZekFrameCrcFlagOffset) == 0) {
        return true;
    }
    return FrameCrc(frame, frameBytes) == LoadLe32(frame + kZekFrameCrcOffset);
}

int SplitChunks(CZekBuffer& in, CZekBuffer& out, std::int32_t limit)
{
    // Happens before the checks, so out ends up empty even when 0 is returned. in and out must be
    // different buffers, or the payload would be lost here.
    out.Clear();
    if (limit < 1 || limit > kZekMaxChunkBytes || in.Length() == 0) {
        return 0;
    }
    const std::size_t total = in.Length();
    const std::size_t step = static_cast<std::size_t>(limit);
    // Rounds up so that a short last piece counts: 2500 bytes with a limit of 1000 give (2500 +
    // 999) / 1000 = 3 pieces, and 2500 + 3 * 4 = 2512 bytes of output.
    const std::size_t pieces = (total + step - 1) / step;
    std::uint8_t* dst = out.AppendSpace(total + pieces * 4);
    const std::uint8_t* src = in.Data();
    for (std::size_t done = 0; done < total;) {
        const std::size_t n = std::min(step, total - done);
        StoreLe32(dst, static_cast<std::uint32_t>(n));
        std::memcpy(dst + 4, src + done, n);
        dst += 4 + n;
        done += n;
    }
    in.Clear();
    return static_cast<int>(pieces);
}

int JoinChunks(const CZekBuffer& in, CZekBuffer& out, std::int32_t limit)
{
    return JoinChunks(in.Data(), in.Length(), out, limit);
}

int JoinChunks(const std::uint8_t* in, std::size_t length, CZekBuffer& out, std::int32_t limit)
{
    const std::uint8_t* p = in;
    // A null pointer counts as an empty sequence, whatever length says.
    std::size_t left = in != nullptr ? length : 0;
    int pieces = 0;
    std::int64_t n = 0;
    try {
        out.Clear();
        // The lengths are checked first, so that the bytes are moved into a buffer of the right
        // size at once instead of one that grows piece by piece.
        std::size_t total = 0;
        // Walks the length words only. For pieces of 3 and 2 bytes left goes 13, 6, 0 and total
        // reaches 5. As left is above 4 inside the loop, left - 4 cannot wrap around.
        for (const std::uint8_t* q = p; left > 4; ++pieces) {
            n = LoadLe32Signed(q);
            if (n < 0 || n > limit || static_cast<std::uint64_t>(n) > left - 4) {
                ZekLog("packet length error! len = %ld", static_cast<long>(n));
                // Nothing has been appended yet, so a damaged sequence leaves out empty rather
                // than partly filled.
                return 0;
            }
            total += static_cast<std::size_t>(n);
            q += 4 + n;
            left -= 4 + static_cast<std::size_t>(n);
        }
        std::uint8_t* dst = out.AppendSpace(total);
        // The second pass starts again at p and relies on the first for every length, so the input
        // must not change in between or lie inside out.
        for (int i = 0; i < pieces; ++i) {
            n = LoadLe32Signed(p);
            // An empty piece copies nothing but still counts as a piece.
            if (n > 0) {
                std::memcpy(dst, p + 4, static_cast<std::size_t>(n));
            }
            dst += n;
            p += 4 + n;
        }
    } catch (const std::bad_alloc&) {
        ZekLog("packet decompose error! len = %ld", static_cast<long>(n));
        return 0;
    }
    return pieces;
}

bool ZekAppendChunk(CZekBuffer& assembly, const std::uint8_t* frame, const ZekChunkHeader& header,
                    std::int32_t socketHandle, std::int32_t connectionSerial)
{
    // The piece length is taken from the frame itself and not compared with the bytes present,
    // which is why the frame must have been validated before.
    const std::int64_t length = LoadLe32Signed(frame + kZekFramePieceLengthOffset);
    if (length < 0 || length > kZekMaxChunkBytes) {
        return false;
    }
    const std::size_t pieceBytes = 4 + static_cast<std::size_t>(length);
    const bool first = header.chunkNumber == 1;
    // The limit covers the piece sequence without its envelope: a buffer of 1028 bytes holds 1004.
    // Chunk 1 counts from 0 because it discards the old content.
    const std::size_t held = first || assembly.Length() < kZekEnvelopeBytes ? 0 : assembly.Length() - kZekEnvelopeBytes;
    // Tested before the buffer is touched, so a refused chunk 1 does not destroy the message held
    // there.
    if (held + pieceBytes > kZekMaxMessageBytes) {
        return false;
    }
    // Only number 1 is treated specially; gaps, repeats and order among later chunks are not
    // checked here.
    if (first) {
        assembly.Clear();
        std::uint8_t* envelope = assembly.AppendSpace(kZekEnvelopeBytes);
        StoreLe32(envelope + 0, socketHandle);
        StoreLe32(envelope + 4, header.messageSerial);
        StoreLe32(envelope + 8, header.replyExpected);
        StoreLe32(envelope + 12, connectionSerial);
        StoreLe32(envelope + 16, 0u);
        StoreLe32(envelope + 20, 0u);
    }
    // The length word and the piece are adjacent in the frame, so one copy takes both and the
    // bytes behind the envelope stay readable by JoinChunks.
    assembly.Append(frame + kZekFramePieceLengthOffset, pieceBytes);
    return true;
}
