#include "engine/render/pps/PpsParts.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/render/pps/ImageFlags.h"
#include "engine/render/pps/PpsFormat.h"

namespace {

enum GroupKind : std::uint8_t { kShortRun = 0, kShortLiteral = 1, kLongRun = 2, kLongLiteral = 3 };

constexpr std::size_t kShortLimit = 64;

// Walks the groups of a run-length coding of count elements of size elementSize: an element is a
// run member when it equals a neighbour; consecutive run members of one value form a run group,
// consecutive other elements a literal group; a group closes at kPpsRleMaxGroup elements.
template <typename Visit>
void ForEachGroup(const std::uint8_t* plane, std::size_t count, std::size_t elementSize, Visit visit)
{
    auto same = [&](std::size_t a, std::size_t b) {
        return std::memcmp(plane + a * elementSize, plane + b * elementSize, elementSize) == 0;
    };
    auto isRun = [&](std::size_t i) { return (i > 0 && same(i, i - 1)) || (i + 1 < count && same(i, i + 1)); };
    std::size_t i = 0;
    while (i < count) {
        const bool run = isRun(i);
        std::size_t j = i + 1;
        while (j < count && j - i < kPpsRleMaxGroup) {
            if (run ? !(isRun(j) && same(j, i)) : isRun(j)) {
                break;
            }
            ++j;
        }
        visit(run, i, j - i);
        i = j;
    }
}

std::vector<std::uint8_t> RleEncode(const std::uint8_t* plane, std::size_t byteCount, std::size_t elementSize)
{
    const std::size_t count = plane == nullptr ? 0 : byteCount / elementSize;
    std::size_t total = 0;
    ForEachGroup(plane, count, elementSize, [&](bool run, std::size_t, std::size_t n) {
        total += (n < kShortLimit ? 1 : 2) + (run ? elementSize : n * elementSize);
    });
    std::vector<std::uint8_t> out(total);
    std::uint8_t* w = out.data();
    ForEachGroup(plane, count, elementSize, [&](bool run, std::size_t first, std::size_t n) {
        const bool longForm = n >= kShortLimit;
        const std::uint8_t kind = run ? (longForm ? kLongRun : kShortRun) : (longForm ? kLongLiteral : kShortLiteral);
        *w++ = static_cast<std::uint8_t>(((n & 63) << 2) | kind);
        if (longForm) {
            *w++ = static_cast<std::uint8_t>(n >> 6);
        }
        const std::size_t bytes = run ? elementSize : n * elementSize;
        std::memcpy(w, plane + first * elementSize, bytes);
        w += bytes;
    });
    return out;
}

// Fills bytes (a multiple of elementSize) with copies of one element, doubling the filled stretch.
void FillRun(std::uint8_t* out, const std::uint8_t* element, std::size_t elementSize, std::size_t bytes)
{
    if (bytes == 0) {
        return;
    }
    if (elementSize == 1) {
        std::memset(out, *element, bytes);
        return;
    }
    std::memcpy(out, element, elementSize);
    std::size_t filled = elementSize;
    while (filled < bytes) {
        const std::size_t chunk = std::min(filled, bytes - filled);
        std::memcpy(out + filled, out, chunk);
        filled += chunk;
    }
}

} // namespace

std::vector<std::uint8_t> PpsRleEncode8(const std::uint8_t* plane, std::size_t byteCount)
{
    return RleEncode(plane, byteCount, 1);
}

std::vector<std::uint8_t> PpsRleEncode24(const std::uint8_t* plane, std::size_t byteCount)
{
    return RleEncode(plane, byteCount, 3);
}

bool PpsRleDecode(const std::uint8_t* part, std::size_t partSize, std::uint8_t* plane, std::size_t planeSize,
                  unsigned elementSize)
{
    if (elementSize == 0 || (partSize > 0 && part == nullptr) || (planeSize > 0 && plane == nullptr)) {
        return false;
    }
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < partSize) {
        const std::uint8_t b0 = part[in++];
        const unsigned kind = b0 & 3u;
        std::uint64_t n = b0 >> 2;
        if (kind == kLongRun || kind == kLongLiteral) {
            if (in >= partSize) {
                return false;
            }
            n |= std::uint64_t{part[in++]} << 6;
        }
        const std::uint64_t bytes = n * elementSize;
        if (bytes > planeSize - out) {
            return false;
        }
        if (kind == kShortRun || kind == kLongRun) {
            if (elementSize > partSize - in) {
                return false;
            }
            FillRun(plane + out, part + in, elementSize, bytes);
            in += elementSize;
        } else {
            if (bytes > partSize - in) {
                return false;
            }
            std::memcpy(plane + out, part + in, bytes);
            in += bytes;
        }
        out += bytes;
    }
    return out == planeSize;
}

std::optional<std::vector<std::uint8_t>> PpsDeflatePart(const std::uint8_t* plane, std::size_t byteCount)
{
    static const std::uint8_t empty = 0;
    if (plane == nullptr) {
        plane = &empty;
        byteCount = 0;
    }
    // compress gives the same stream whatever room it has, so one call with the bound suffices.
    uLongf capacity = compressBound(static_cast<uLong>(byteCount));
    std::vector<std::uint8_t> out(capacity);
    if (compress(out.data(), &capacity, plane, static_cast<uLong>(byteCount)) != Z_OK) {
        return std::nullopt;
    }
    out.resize(capacity);
    return out;
}

bool PpsInflatePart(const std::uint8_t* part, std::size_t partSize, std::uint8_t* plane, std::size_t planeSize)
{
    if (part == nullptr || partSize == 0 || plane == nullptr || planeSize == 0) {
        return false;
    }
    // libdeflate inflates a whole buffer two to three times as fast as zlib's streaming inflate, and
    // the start decodes a hundred pictures. A decompressor is a plain allocation, made for each part:
    // one kept per thread would register its destructor under the loader's lock, which the sound
    // thread holds while it opens its libraries at start, and the first picture would wait for it.
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (inflater == nullptr) {
        return false;
    }
    // Without a place for the size, a part that inflates to fewer bytes than the plane fails.
    return libdeflate_zlib_decompress(inflater.get(), part, partSize, plane, planeSize, nullptr) == LIBDEFLATE_SUCCESS;
}

std::optional<std::vector<std::uint8_t>> PpsEncodeBestPart(const std::uint8_t* plane, std::size_t byteCount,
                                                           std::uint32_t imageFlags, std::uint16_t& frameFlags)
{
    std::vector<std::uint8_t> rle =
        IsEightBitImage(imageFlags) ? PpsRleEncode8(plane, byteCount) : PpsRleEncode24(plane, byteCount);
    std::optional<std::vector<std::uint8_t>> zlib = PpsDeflatePart(plane, byteCount);
    if (zlib && zlib->size() < rle.size()) {
        frameFlags = static_cast<std::uint16_t>((frameFlags & ~kPpsFrameRle) | kPpsFrameZlib);
        return zlib;
    }
    frameFlags = static_cast<std::uint16_t>((frameFlags & ~kPpsFrameZlib) | kPpsFrameRle);
    return rle;
}

bool PpsDecodePart(const std::uint8_t* part, std::size_t partSize, std::uint8_t* plane, std::size_t planeSize,
                   std::uint16_t frameFlags)
{
    if ((frameFlags & kPpsFrameZlib) != 0) {
        return PpsInflatePart(part, partSize, plane, planeSize);
    }
    return PpsRleDecode(part, partSize, plane, planeSize, (frameFlags & kPpsFrameEightBit) != 0 ? 1 : 3);
}

void SplitAlphaPlane(const std::uint8_t* pixels, std::uint8_t* colour, std::uint8_t* alpha, std::size_t count, int bits)
{
    if (bits == 8) {
        for (std::size_t i = 0; i < count; ++i) {
            colour[i] = pixels[2 * i];
            alpha[i] = pixels[2 * i + 1];
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        colour[3 * i] = pixels[4 * i];
        colour[3 * i + 1] = pixels[4 * i + 1];
        colour[3 * i + 2] = pixels[4 * i + 2];
        alpha[i] = pixels[4 * i + 3];
    }
}

void MergeAlphaPlane(const std::uint8_t* colour, const std::uint8_t* alpha, std::uint8_t* pixels, std::size_t count,
                     int bits)
{
    if (bits == 8) {
        for (std::size_t i = 0; i < count; ++i) {
            pixels[2 * i] = colour[i];
            pixels[2 * i + 1] = alpha[i];
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        pixels[4 * i] = colour[3 * i];
        pixels[4 * i + 1] = colour[3 * i + 1];
        pixels[4 * i + 2] = colour[3 * i + 2];
        pixels[4 * i + 3] = alpha[i];
    }
}
