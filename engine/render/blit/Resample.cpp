#include "engine/render/blit/Resample.h"

#include "engine/render/blit/PixelMath.h"
#include "engine/render/blit/Sampling.h"
#include "engine/render/pps/ImageFlags.h"
#include "engine/render/pps/ImageRecord.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A zeroed buffer, or null when the size is out of reason or memory runs out.
std::unique_ptr<std::uint8_t[]> AllocateZeroed(std::uint64_t bytes)
{
    if (bytes == 0 || bytes > kMaxImageBytes) {
        return nullptr;
    }
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]());
}

void StorePixel(std::uint8_t* p, DWORD v)
{
    std::memcpy(p, &v, sizeof v);
}

// Nearest-neighbour step in 10-bit fixed point, rounding: 0 when either side has a single pixel.
std::int64_t RoundingStep(int sourceSize, int drawSize)
{
    if (sourceSize < 2 || drawSize < 2) {
        return 0;
    }
    return (std::int64_t{sourceSize - 1} * 1024) / (drawSize - 1);
}

// Source offsets, for every draw coordinate in [from, to), of the rounding nearest rule.
std::vector<int> RoundingMap(int sourceSize, int drawSize, int from, int to)
{
    const std::int64_t step = RoundingStep(sourceSize, drawSize);
    std::vector<int> map;
    map.reserve(static_cast<std::size_t>(to - from));
    for (int x = from; x < to; ++x) {
        map.push_back(static_cast<int>(std::min<std::int64_t>((x * step + 512) >> 10, sourceSize - 1)));
    }
    return map;
}

// The same for the truncating rule of 8-bit images.
std::vector<int> TruncatingMap(int sourceSize, int drawSize, int from, int to)
{
    const std::int64_t step = (std::int64_t{sourceSize} * 1024) / drawSize;
    std::vector<int> map;
    map.reserve(static_cast<std::size_t>(to - from));
    for (int x = from; x < to; ++x) {
        map.push_back(static_cast<int>(std::min<std::int64_t>((x * step) >> 10, sourceSize - 1)));
    }
    return map;
}

bool WindowUsable(const ScaleRequest& r)
{
    return r.pixels != nullptr && r.sourceWidth > 0 && r.sourceHeight > 0 && r.drawWidth > 0 && r.drawHeight > 0 &&
           r.window.left >= 0 && r.window.top >= 0 && r.window.right <= r.drawWidth &&
           r.window.bottom <= r.drawHeight && r.window.left < r.window.right && r.window.top < r.window.bottom;
}

std::uint64_t WindowPixels(const RECT& w)
{
    return std::uint64_t(w.right - w.left) * std::uint64_t(w.bottom - w.top);
}

void ScaleNearest(const ScaleRequest& r, std::uint8_t* out)
{
    const std::vector<int> cols = RoundingMap(r.sourceWidth, r.drawWidth, r.window.left, r.window.right);
    const std::vector<int> rows = RoundingMap(r.sourceHeight, r.drawHeight, r.window.top, r.window.bottom);
    for (int sy : rows) {
        const std::uint8_t* line = r.pixels + (std::int64_t{r.sourceY + sy} * r.imageWidth + r.sourceX) * 4;
        for (int sx : cols) {
            std::memcpy(out, line + std::int64_t{sx} * 4, 4);
            out += 4;
        }
    }
}

void ScaleBilinear(const ScaleRequest& r, std::uint8_t* out)
{
    const auto step = [](int sourceSize, int drawSize) -> std::int64_t {
        if (sourceSize < 2 || drawSize < 2) {
            return 0;
        }
        return (std::int64_t{sourceSize - 1} * 65536) / (drawSize - 1);
    };
    const std::int64_t stepX = step(r.sourceWidth, r.drawWidth);
    const std::int64_t stepY = step(r.sourceHeight, r.drawHeight);
    const auto fetch = [&r](int x, int y) { return LoadPixel(r.pixels + (std::int64_t{y} * r.imageWidth + x) * 4); };
    const std::int64_t originX = std::int64_t{r.sourceX} * 65536;
    const std::int64_t originY = std::int64_t{r.sourceY} * 65536;
    // Per column: the source column, its fraction, and whether it lies on the rectangle's edge.
    struct Column {
        std::int64_t fx;
        std::int64_t ix;
        DWORD u;
        bool edge;
    };
    std::vector<Column> columns;
    columns.reserve(static_cast<std::size_t>(r.window.right - r.window.left));
    for (int x = r.window.left; x < r.window.right; ++x) {
        const std::int64_t fx = x * stepX;
        const std::int64_t ix = std::clamp<std::int64_t>(fx >> 16, 0, r.sourceWidth - 1);
        columns.push_back({fx, ix, static_cast<DWORD>((fx >> 8) & 255), ix == 0 || ix == r.sourceWidth - 1});
    }
    for (int y = r.window.top; y < r.window.bottom; ++y) {
        const std::int64_t fy = y * stepY;
        const std::int64_t iy = std::clamp<std::int64_t>(fy >> 16, 0, r.sourceHeight - 1);
        const bool edgeRow = iy == 0 || iy == r.sourceHeight - 1;
        const DWORD v = static_cast<DWORD>((fy >> 8) & 255);
        const std::uint8_t* upper = r.pixels + ((r.sourceY + iy) * r.imageWidth + r.sourceX) * 4;
        const std::uint8_t* lower = upper + std::int64_t{r.imageWidth} * 4;
        for (const Column& c : columns) {
            DWORD pixel;
            if (edgeRow || c.edge) {
                pixel = SampleClamped(fetch, r.imageWidth, r.imageHeight, c.fx + originX, fy + originY);
            } else {
                const std::uint8_t* a = upper + c.ix * 4;
                const std::uint8_t* b = lower + c.ix * 4;
                pixel = BlendFour(LoadPixel(a), LoadPixel(a + 4), LoadPixel(b), LoadPixel(b + 4), c.u, v);
            }
            StorePixel(out, pixel);
            out += 4;
        }
    }
}

// Limits a requested rectangle to the image: negative offsets become 0, sizes end at the image edge.
bool ClipToImage(int imageWidth, int imageHeight, int& x, int& y, int& w, int& h)
{
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = static_cast<int>(std::min<std::int64_t>(w, std::int64_t{imageWidth} - x));
    h = static_cast<int>(std::min<std::int64_t>(h, std::int64_t{imageHeight} - y));
    return w > 0 && h > 0;
}

} // namespace

std::unique_ptr<std::uint8_t[]> ScaleSource(const ScaleRequest& request, bool smooth)
{
    if (!WindowUsable(request)) {
        return nullptr;
    }
    auto out = AllocateZeroed(WindowPixels(request.window) * 4);
    if (!out) {
        return nullptr;
    }
    const bool sameSize = request.sourceWidth == request.drawWidth && request.sourceHeight == request.drawHeight;
    if (sameSize || !smooth) {
        // At equal sizes the nearest map is the identity: the rectangle is copied unchanged.
        ScaleNearest(request, out.get());
    } else {
        ScaleBilinear(request, out.get());
    }
    return out;
}

std::unique_ptr<std::uint8_t[]> ScaleIndexed(const ScaleRequest& request, int bytesPerPixel)
{
    if (!WindowUsable(request) || (bytesPerPixel != 1 && bytesPerPixel != 2)) {
        return nullptr;
    }
    auto out = AllocateZeroed(WindowPixels(request.window) * 2);
    if (!out) {
        return nullptr;
    }
    const std::vector<int> cols =
        TruncatingMap(request.sourceWidth, request.drawWidth, request.window.left, request.window.right);
    const std::vector<int> rows =
        TruncatingMap(request.sourceHeight, request.drawHeight, request.window.top, request.window.bottom);
    std::uint8_t* p = out.get();
    for (int sy : rows) {
        const std::uint8_t* line =
            request.pixels +
            (std::int64_t{request.sourceY + sy} * request.imageWidth + request.sourceX) * bytesPerPixel;
        for (int sx : cols) {
            std::memcpy(p, line + std::int64_t{sx} * bytesPerPixel, static_cast<std::size_t>(bytesPerPixel));
            p += bytesPerPixel;
        }
    }
    return out;
}

std::unique_ptr<std::uint8_t[]> ResamplePixels(const std::uint8_t* pixels, int imageWidth, int imageHeight, int sourceX,
                                               int sourceY, int sourceWidth, int sourceHeight, int newWidth,
                                               int newHeight)
{
    if (!ClipToImage(imageWidth, imageHeight, sourceX, sourceY, sourceWidth, sourceHeight)) {
        return nullptr;
    }
    const ScaleRequest request{pixels,      imageWidth,   imageHeight, sourceX,   sourceY,
                               sourceWidth, sourceHeight, newWidth,    newHeight, RECT{0, 0, newWidth, newHeight}};
    return ScaleSource(request, false);
}

std::unique_ptr<std::uint8_t[]> ResampleIndexed(const std::uint8_t* pixels, int imageWidth, int imageHeight,
                                                int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                                                int newWidth, int newHeight, std::uint32_t imageFlags)
{
    if (!ClipToImage(imageWidth, imageHeight, sourceX, sourceY, sourceWidth, sourceHeight)) {
        return nullptr;
    }
    const ScaleRequest request{pixels,      imageWidth,   imageHeight, sourceX,   sourceY,
                               sourceWidth, sourceHeight, newWidth,    newHeight, RECT{0, 0, newWidth, newHeight}};
    return ScaleIndexed(request, (imageFlags & kImageAlpha) != 0 ? 2 : 1);
}
