#include "engine/render/blit/Resample.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/render/blit/CpuFeatures.h"
#include "engine/render/blit/PixelMath.h"
#include "engine/render/blit/Sampling.h"
#include "engine/render/pps/ImageFlags.h"
#include "engine/render/pps/ImageRecord.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define MRVT_BLIT_X86 1
#endif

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

#if defined(MRVT_BLIT_X86)
// Eight pixels at a time while their source columns lie within sixteen of the first (any scale of
// one half or more): two loads and two lane permutes in place of eight loads. `readable` is how many
// pixels from line lie in its row. Answers how many pixels it did.
__attribute__((target("avx2"))) std::size_t GatherEights(const std::uint8_t* line, const int* cols, std::size_t n,
                                                         std::int64_t readable, std::uint8_t* out)
{
    const __m256i seven = _mm256_set1_epi32(7);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const int first = cols[i];
        if (cols[i + 7] - first > 15 || first + 16 > readable) {
            break;
        }
        const __m256i at =
            _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols + i)), _mm256_set1_epi32(first));
        const auto* from = reinterpret_cast<const __m256i*>(line + std::int64_t{first} * 4);
        // The permutes read the low three bits of each offset: 8 to 15 pick from the second load.
        const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(from), at);
        const __m256i high = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(from + 1), at);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4),
                            _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(at, seven)));
    }
    return i;
}
#endif

// out[i] = line[cols[i]] for 32-bit pixels; `readable` is how many pixels from line lie in its row.
// The scalar loop takes four at a time so that the loads overlap.
void GatherRow(const std::uint8_t* line, const std::vector<int>& cols, std::int64_t readable, std::uint8_t* out)
{
    const std::size_t n = cols.size();
    std::size_t i = 0;
#if defined(MRVT_BLIT_X86)
    if (CpuHasAvx2()) {
        i = GatherEights(line, cols.data(), n, readable, out);
    }
#endif
    for (; i + 4 <= n; i += 4) {
        const DWORD a = LoadPixel(line + std::int64_t{cols[i]} * 4);
        const DWORD b = LoadPixel(line + std::int64_t{cols[i + 1]} * 4);
        const DWORD c = LoadPixel(line + std::int64_t{cols[i + 2]} * 4);
        const DWORD d = LoadPixel(line + std::int64_t{cols[i + 3]} * 4);
        StorePixel(out + i * 4, a);
        StorePixel(out + i * 4 + 4, b);
        StorePixel(out + i * 4 + 8, c);
        StorePixel(out + i * 4 + 12, d);
    }
    for (; i < n; ++i) {
        StorePixel(out + i * 4, LoadPixel(line + std::int64_t{cols[i]} * 4));
    }
}

// Rows strideBytes apart; a row whose source row is the last one's is a copy of the row before.
void ScaleNearest(const ScaleRequest& r, std::uint8_t* out, std::size_t strideBytes)
{
    const std::vector<int> cols = RoundingMap(r.sourceWidth, r.drawWidth, r.window.left, r.window.right);
    const std::vector<int> rows = RoundingMap(r.sourceHeight, r.drawHeight, r.window.top, r.window.bottom);
    const std::size_t rowBytes = cols.size() * 4;
    const std::uint8_t* previous = nullptr;
    int previousRow = -1;
    for (int sy : rows) {
        if (sy == previousRow) {
            std::memcpy(out, previous, rowBytes);
        } else {
            GatherRow(r.pixels + (std::int64_t{r.sourceY + sy} * r.imageWidth + r.sourceX) * 4, cols,
                      std::int64_t{r.imageWidth} - r.sourceX, out);
        }
        previous = out;
        previousRow = sy;
        out += strideBytes;
    }
}

// The columns of a bilinear window: per column its source column and fraction, and the run of
// columns whose two source columns both lie inside the rectangle (the others sample its edge).
struct BilinearColumns {
    std::vector<std::int64_t> fx;      // 16.16 position in the rectangle
    std::vector<std::int32_t> offsets; // byte offset of the left source pixel in its row
    std::vector<DWORD> fractions;      // the fraction's byte in both 16-bit halves
    std::size_t innerBegin = 0;
    std::size_t innerEnd = 0;
};

BilinearColumns MakeColumns(const ScaleRequest& r, std::int64_t stepX)
{
    BilinearColumns c;
    const std::size_t count = static_cast<std::size_t>(r.window.right - r.window.left);
    c.fx.reserve(count);
    c.offsets.reserve(count);
    c.fractions.reserve(count);
    bool seenInner = false;
    for (int x = r.window.left; x < r.window.right; ++x) {
        const std::int64_t fx = x * stepX;
        const std::int64_t ix = std::clamp<std::int64_t>(fx >> 16, 0, r.sourceWidth - 1);
        const DWORD u = static_cast<DWORD>((fx >> 8) & 255);
        const bool inner = ix != 0 && ix != r.sourceWidth - 1;
        // The source column never goes back, so the inner columns are one run.
        if (inner && !seenInner) {
            c.innerBegin = c.fx.size();
            seenInner = true;
        }
        if (inner) {
            c.innerEnd = c.fx.size() + 1;
        }
        c.fx.push_back(fx);
        c.offsets.push_back(static_cast<std::int32_t>(ix * 4));
        c.fractions.push_back(u | (u << 16));
    }
    return c;
}

#if defined(MRVT_BLIT_X86)
// The left and right pixels of eight column pairs of one row: (p[o], p[o + 4]) for each offset o.
__attribute__((target("avx2"), always_inline)) inline void
LoadPairs(const std::uint8_t* row, const std::int32_t* offsets, __m256i& left, __m256i& right)
{
    const auto pair = [row](std::int32_t offset) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset));
    };
    // a holds pairs 0, 1 (low lane) and 4, 5 (high lane), b pairs 2, 3 and 6, 7: the in-lane shuffle
    // below then leaves the eight left pixels (and the eight right ones) in column order.
    const __m256i a = _mm256_set_m128i(_mm_unpacklo_epi64(pair(offsets[4]), pair(offsets[5])),
                                       _mm_unpacklo_epi64(pair(offsets[0]), pair(offsets[1])));
    const __m256i b = _mm256_set_m128i(_mm_unpacklo_epi64(pair(offsets[6]), pair(offsets[7])),
                                       _mm_unpacklo_epi64(pair(offsets[2]), pair(offsets[3])));
    left = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88));
    right = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xDD));
}

// BlendFour for eight pixels at once: each channel is (sum of channel x weight) >> 8 over the four
// weights, which total 256, so every product and sum fits its 16-bit lane exactly.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendEightPixels(__m256i p00, __m256i p10, __m256i p01,
                                                                               __m256i p11, __m256i u, __m256i v)
{
    const __m256i w11 = _mm256_srli_epi16(_mm256_mullo_epi16(u, v), 8);
    const __m256i w10 = _mm256_sub_epi16(u, w11);
    const __m256i w01 = _mm256_sub_epi16(v, w11);
    const __m256i w00 = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(256), _mm256_add_epi16(w10, w01)), w11);
    const __m256i pairs = _mm256_set1_epi32(0x00FF00FF);
    // Blue and red are the low bytes of each 16-bit half, green and alpha the high ones.
    const __m256i rb = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(p00, pairs), w00),
                                                         _mm256_mullo_epi16(_mm256_and_si256(p10, pairs), w10)),
                                        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(p01, pairs), w01),
                                                         _mm256_mullo_epi16(_mm256_and_si256(p11, pairs), w11)));
    const __m256i ga = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p00, 8), w00),
                                                         _mm256_mullo_epi16(_mm256_srli_epi16(p10, 8), w10)),
                                        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p01, 8), w01),
                                                         _mm256_mullo_epi16(_mm256_srli_epi16(p11, 8), w11)));
    return _mm256_or_si256(_mm256_srli_epi16(rb, 8),
                           _mm256_and_si256(ga, _mm256_set1_epi32(static_cast<int>(0xFF00FF00u))));
}

// Columns x to x + 7 of one row.
__attribute__((target("avx2"), always_inline)) inline void BlendEight(const BilinearColumns& c,
                                                                      const std::uint8_t* upper,
                                                                      const std::uint8_t* lower, __m256i v,
                                                                      std::uint8_t* out, std::size_t x)
{
    __m256i p00;
    __m256i p10;
    __m256i p01;
    __m256i p11;
    LoadPairs(upper, c.offsets.data() + x, p00, p10);
    LoadPairs(lower, c.offsets.data() + x, p01, p11);
    const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.fractions.data() + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4), BlendEightPixels(p00, p10, p01, p11, u, v));
}

// The inner columns of one row, eight at a time, the last eight again where the run does not divide
// (a pixel blended twice comes out the same); answers the first column it did not do.
__attribute__((target("avx2"))) std::size_t BlendInnerEights(const BilinearColumns& c, const std::uint8_t* upper,
                                                             const std::uint8_t* lower, DWORD v, std::uint8_t* out)
{
    if (c.innerEnd - c.innerBegin < 8) {
        return c.innerBegin;
    }
    const __m256i vv = _mm256_set1_epi16(static_cast<short>(v));
    for (std::size_t x = c.innerBegin; x + 8 <= c.innerEnd; x += 8) {
        BlendEight(c, upper, lower, vv, out, x);
    }
    if ((c.innerEnd - c.innerBegin) % 8 != 0) {
        BlendEight(c, upper, lower, vv, out, c.innerEnd - 8);
    }
    return c.innerEnd;
}
#endif

// The inner columns of one row that the processor's vector unit does; answers the first left.
std::size_t BlendInnerColumns(const BilinearColumns& c, const std::uint8_t* upper, const std::uint8_t* lower, DWORD v,
                              std::uint8_t* out)
{
#if defined(MRVT_BLIT_X86)
    if (CpuHasAvx2()) {
        return BlendInnerEights(c, upper, lower, v, out);
    }
#endif
    (void)upper;
    (void)lower;
    (void)v;
    (void)out;
    return c.innerBegin;
}

// Rows strideBytes apart. Pixels whose four neighbours lie inside the rectangle are blended; those
// on its edge take the clamped sample.
void ScaleBilinear(const ScaleRequest& r, std::uint8_t* out, std::size_t strideBytes)
{
    const auto step = [](int sourceSize, int drawSize) -> std::int64_t {
        if (sourceSize < 2 || drawSize < 2) {
            return 0;
        }
        return (std::int64_t{sourceSize - 1} * 65536) / (drawSize - 1);
    };
    const std::int64_t stepY = step(r.sourceHeight, r.drawHeight);
    const auto fetch = [&r](int x, int y) { return LoadPixel(r.pixels + (std::int64_t{y} * r.imageWidth + x) * 4); };
    const std::int64_t originX = std::int64_t{r.sourceX} * 65536;
    const std::int64_t originY = std::int64_t{r.sourceY} * 65536;
    const BilinearColumns c = MakeColumns(r, step(r.sourceWidth, r.drawWidth));
    const std::size_t count = c.fx.size();
    for (int y = r.window.top; y < r.window.bottom; ++y, out += strideBytes) {
        const std::int64_t fy = y * stepY;
        const std::int64_t iy = std::clamp<std::int64_t>(fy >> 16, 0, r.sourceHeight - 1);
        const auto edge = [&](std::size_t x) {
            StorePixel(out + x * 4, SampleClamped(fetch, r.imageWidth, r.imageHeight, c.fx[x] + originX, fy + originY));
        };
        if (iy == 0 || iy == r.sourceHeight - 1) {
            for (std::size_t x = 0; x < count; ++x) {
                edge(x);
            }
            continue;
        }
        const DWORD v = static_cast<DWORD>((fy >> 8) & 255);
        const std::uint8_t* upper = r.pixels + ((r.sourceY + iy) * r.imageWidth + r.sourceX) * 4;
        const std::uint8_t* lower = upper + std::int64_t{r.imageWidth} * 4;
        for (std::size_t x = 0; x < c.innerBegin; ++x) {
            edge(x);
        }
        std::size_t x = BlendInnerColumns(c, upper, lower, v, out);
        for (; x < c.innerEnd; ++x) {
            const std::uint8_t* a = upper + c.offsets[x];
            const std::uint8_t* b = lower + c.offsets[x];
            const DWORD u = c.fractions[x] & 255;
            StorePixel(out + x * 4, BlendFour(LoadPixel(a), LoadPixel(a + 4), LoadPixel(b), LoadPixel(b + 4), u, v));
        }
        for (x = std::max(c.innerEnd, c.innerBegin); x < count; ++x) {
            edge(x);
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

bool ScaleSourceInto(const ScaleRequest& request, bool smooth, std::uint8_t* out, std::size_t strideBytes)
{
    if (!WindowUsable(request) || out == nullptr) {
        return false;
    }
    const bool sameSize = request.sourceWidth == request.drawWidth && request.sourceHeight == request.drawHeight;
    if (sameSize || !smooth) {
        // At equal sizes the nearest map is the identity: the rectangle is copied unchanged.
        ScaleNearest(request, out, strideBytes);
    } else {
        ScaleBilinear(request, out, strideBytes);
    }
    return true;
}

std::unique_ptr<std::uint8_t[]> ScaleSource(const ScaleRequest& request, bool smooth)
{
    if (!WindowUsable(request)) {
        return nullptr;
    }
    auto out = AllocateZeroed(WindowPixels(request.window) * 4);
    if (!out) {
        return nullptr;
    }
    ScaleSourceInto(request, smooth, out.get(),
                    static_cast<std::size_t>(request.window.right - request.window.left) * 4);
    return out;
}

bool ScaleIndexedInto(const ScaleRequest& request, int bytesPerPixel, std::uint8_t* out, std::size_t strideBytes)
{
    if (!WindowUsable(request) || (bytesPerPixel != 1 && bytesPerPixel != 2) || out == nullptr) {
        return false;
    }
    const std::vector<int> cols =
        TruncatingMap(request.sourceWidth, request.drawWidth, request.window.left, request.window.right);
    const std::vector<int> rows =
        TruncatingMap(request.sourceHeight, request.drawHeight, request.window.top, request.window.bottom);
    for (int sy : rows) {
        const std::uint8_t* line =
            request.pixels +
            (std::int64_t{request.sourceY + sy} * request.imageWidth + request.sourceX) * bytesPerPixel;
        std::uint8_t* p = out;
        for (int sx : cols) {
            std::memcpy(p, line + std::int64_t{sx} * bytesPerPixel, static_cast<std::size_t>(bytesPerPixel));
            p += bytesPerPixel;
        }
        out += strideBytes;
    }
    return true;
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
    ScaleIndexedInto(request, bytesPerPixel, out.get(),
                     static_cast<std::size_t>(request.window.right - request.window.left) * bytesPerPixel);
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
