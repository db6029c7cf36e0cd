/*
 * Builds a PNG file in memory: EncodePng puts a filter byte before each row, packs all rows with
 * zlib and wraps header, pixels and end mark with PutChunk, which appends to the growing file.
 */
#include "PngWriter.h"

#include "platform/ByteOrder.h"

#include <cstring>
#include <string_view>
#include <zlib.h>

namespace {

// Writes length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data, so an empty IEND takes 12 bytes with length 0.
void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data)
{
    platform::AppendBe32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    platform::AppendBe32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

std::vector<std::uint8_t> EncodePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba)
{
    // In 64 bits, as a width of 1073741824 times 4 would wrap to 0 in 32.
    const std::uint64_t rowBytes = std::uint64_t{width} * 4;
    if (width == 0 || height == 0 || rgba.size() != rowBytes * height) {
        return {};
    }
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        raw.insert(raw.end(), rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                   rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
    }
    // The worst-case size goes in; compress puts the real size in its place, and the resize below
    // cuts the buffer to it.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    platform::AppendBe32(header, width);
    platform::AppendBe32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter set, no interlace
    // The format wants IHDR first and IEND last.
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}
