#include "engine/core/EngineCompression.h"

#include <zlib.h>

// zlib's deflate never expands data by more than this ratio the other way: a stream of n bytes
// inflates to at most about 1032 x n bytes.
static constexpr std::uint64_t kMaxInflateRatio = 1032;

std::optional<std::vector<std::uint8_t>> CompressBuffer(const void* data, std::size_t length)
{
    if (data == nullptr && length != 0) {
        return std::nullopt;
    }
    static const std::uint8_t kEmpty = 0;
    const auto* source = length == 0 ? &kEmpty : static_cast<const Bytef*>(data);
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(length)));
    uLongf outLength = static_cast<uLongf>(out.size());
    if (compress(out.data(), &outLength, source, static_cast<uLong>(length)) != Z_OK) {
        return std::nullopt;
    }
    out.resize(outLength);
    return out;
}

std::optional<std::vector<std::uint8_t>> UncompressBuffer(std::size_t expectedLength, const void* data,
                                                          std::size_t length)
{
    if (data == nullptr || length == 0) {
        return std::nullopt;
    }
    // The expected length comes from outside (a replay header): refuse what no stream of this
    // length can inflate to before allocating for it.
    if (static_cast<std::uint64_t>(expectedLength) > static_cast<std::uint64_t>(length) * kMaxInflateRatio + 64) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(expectedLength);
    static std::uint8_t spare = 0;
    uLongf outLength = static_cast<uLongf>(expectedLength);
    const int result = uncompress(expectedLength == 0 ? &spare : out.data(), &outLength,
                                  static_cast<const Bytef*>(data), static_cast<uLong>(length));
    if (result != Z_OK || outLength != expectedLength) {
        return std::nullopt;
    }
    return out;
}
