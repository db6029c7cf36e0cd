/*
 * Compresses or decompresses one whole block of memory with zlib, and keeps nothing between calls.
 * Transform checks the flags and picks the direction. Both directions feed the input in bounded
 * blocks, drain a fixed scratch area after each zlib call and append what it holds to output.
 * Input runs out without an end mark, so the end of the input is simply the end of the result.
 */
#include "net/CZekCompressor.h"

#include <zlib.h>

#include <algorithm>

#include "net/ZekFrame.h"
#include "net/ZekStageHeader.h"

namespace {

constexpr std::size_t kDeflateInputBlock = 32768;
constexpr std::size_t kDeflateOutputArea = 4096;
constexpr std::size_t kInflateInputBlock = 4096;
constexpr std::size_t kInflateOutputArea = 32768;

// The only results that mean zlib went on normally: anything else is a broken stream or a fault.
bool IsProgress(int result)
{
    // Z_BUF_ERROR only says that no progress was possible, as when the previous call filled the
    // area exactly and nothing was left to hand out.
    return result == Z_OK || result == Z_BUF_ERROR || result == Z_STREAM_END;
}

bool Deflate(const std::uint8_t* input, std::size_t length, std::vector<std::uint8_t>& output)
{
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        return false;
    }
    bool ok = true;
    std::uint8_t area[kDeflateOutputArea];
    // 70000 bytes go in as blocks of 32768, 32768 and 4464. Empty input skips the loop, leaves
    // output empty and so returns false.
    for (std::size_t done = 0; ok && done < length;) {
        const std::size_t block = std::min(kDeflateInputBlock, length - done);
        stream.next_in = const_cast<Bytef*>(input + done);
        stream.avail_in = static_cast<uInt>(block);
        // A full area may mean more output is pending, so the same block is drained until room is
        // left over; moving next_in earlier could lose input.
        do {
            stream.next_out = area;
            stream.avail_out = sizeof area;
            const int result = deflate(&stream, Z_SYNC_FLUSH);
            if (!IsProgress(result)) {
                ok = false;
                break;
            }
            output.insert(output.end(), area, area + (sizeof area - stream.avail_out));
        } while (stream.avail_out == 0);
        done += block;
    }
    deflateEnd(&stream);
    return ok && !output.empty();
}

bool Inflate(const std::uint8_t* input, std::size_t length, std::vector<std::uint8_t>& output)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    bool ok = true;
    std::vector<std::uint8_t> area(kInflateOutputArea);
    for (std::size_t done = 0; ok && done < length;) {
        const std::size_t block = std::min(kInflateInputBlock, length - done);
        stream.next_in = const_cast<Bytef*>(input + done);
        stream.avail_in = static_cast<uInt>(block);
        do {
            stream.next_out = area.data();
            stream.avail_out = static_cast<uInt>(area.size());
            const int result = inflate(&stream, Z_SYNC_FLUSH);
            if (!IsProgress(result)) {
                ok = false;
                break;
            }
            const std::size_t produced = area.size() - stream.avail_out;
            // Checked before the insert, so output never grows past the limit, however far a small
            // input expands.
            if (output.size() + produced > kZekMaxMessageBytes) {
                ok = false;
                break;
            }
            output.insert(output.end(), area.data(), area.data() + produced);
        } while (stream.avail_out == 0);
        done += block;
    }
    // The breaks leave only the inner loop and ok ends the outer one, so a failed stream is
    // released here too.
    inflateEnd(&stream);
    return ok && !output.empty();
}

} // namespace

int CZekCompressor::Transform(const std::uint8_t* input, std::size_t inputLength, std::vector<std::uint8_t>& output,
                              std::uint32_t flags)
{
    // Output is emptied before input is read, so input must not point into it.
    output.clear();
    if (!(flags & kZekMethodZlib) || (inputLength > 0 && input == nullptr)) {
        return 0;
    }
    bool ok = false;
    // With both direction bits set, encoding wins; with neither, ok stays false.
    if (flags & kZekEncode) {
        ok = Deflate(input, inputLength, output);
    } else if (flags & kZekDecode) {
        ok = Inflate(input, inputLength, output);
    }
    if (!ok) {
        // Drops what was produced before a failure, so the caller never sees a partial result.
        output.clear();
    }
    return ok ? 1 : 0;
}
