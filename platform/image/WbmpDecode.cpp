#include "platform/image/WbmpDecode.h"

#include <utility>
#include <vector>

#include "platform/image/DecodeSupport.h"

namespace platform::image {

namespace {

// Three bytes of seven bits hold up to 2^21 - 1, more than any side the decoder accepts; a longer
// integer is refused before its value could overflow.
constexpr int kMaxIntegerBytes = 3;

// Reads a multi-byte integer at `at`; false when it runs past the end or past three bytes.
bool ReadInteger(const std::uint8_t* d, std::size_t n, std::size_t& at, std::uint32_t* value)
{
    std::uint32_t result = 0;
    for (int i = 0; i < kMaxIntegerBytes; ++i) {
        if (at >= n) {
            return false;
        }
        const std::uint8_t byte = d[at++];
        result = result << 7 | (byte & 0x7Fu);
        if ((byte & 0x80) == 0) {
            *value = result;
            return true;
        }
    }
    return false;
}

} // namespace

bool DecodeWbmp(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
                std::uint64_t maxBytes)
{
    std::size_t at = 0;
    std::uint32_t type = 0;
    if (!ReadInteger(data, length, at, &type) || type != 0) {
        return Fail(error, "not a WBMP file of type 0");
    }
    if (at >= length) {
        return Fail(error, "the WBMP ends inside its header");
    }
    // Type 0 has no extension headers: only a fixed header of 0 is one of its files.
    if (data[at++] != 0) {
        return Fail(error, "not a WBMP file of type 0 (its fixed header is not 0)");
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!ReadInteger(data, length, at, &width) || !ReadInteger(data, length, at, &height)) {
        return Fail(error, "the WBMP's size is cut off or longer than three bytes");
    }
    if (!CheckSize(width, height, 1, 1, maxBytes, error)) {
        return false;
    }
    const std::uint64_t rowBytes = (std::uint64_t{width} + 7) / 8;
    if (rowBytes * height > length - at) {
        return Fail(error, "the WBMP's rows run past the end of the file");
    }
    std::vector<std::uint8_t> indices(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = data + at + y * rowBytes;
        std::uint8_t* dest = indices.data() + std::size_t{y} * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            dest[x] = static_cast<std::uint8_t>((row[x / 8] >> (7 - x % 8)) & 1);
        }
    }
    static constexpr std::uint8_t kBlackWhite[] = {0, 0, 0, 255, 255, 255};
    FillPaletted(std::move(indices), static_cast<int>(width), static_cast<int>(height), kBlackWhite, 2, -1, out);
    return true;
}

} // namespace platform::image
