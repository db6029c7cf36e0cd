#include "engine/render/blit/RotatedBlits.h"

#include <algorithm>
#include <cmath>

#include "engine/render/blit/CpuFeatures.h"
#include "engine/render/blit/PixelOps.h"
#include "engine/render/blit/PixelOpsAvx2.h"
#include "engine/render/blit/Sampling.h"

namespace {

// Angles in degrees turn into radians with pi taken as 3.14159.
constexpr double kPi = 3.14159;

// The rows and columns of the box that lie inside the clip, relative to the box's top-left.
struct BoxSpan {
    std::int64_t i0 = 0;
    std::int64_t i1 = 0;
    std::int64_t j0 = 0;
    std::int64_t j1 = 0;
};

bool ClipBox(const BlitJob& job, std::int64_t side, BoxSpan& span)
{
    span.i0 = std::max<std::int64_t>(0, job.clip.left - job.left);
    span.i1 = std::min<std::int64_t>(side, job.clip.right - job.left);
    span.j0 = std::max<std::int64_t>(0, job.clip.top - job.top);
    span.j1 = std::min<std::int64_t>(side, job.clip.bottom - job.top);
    return span.i0 < span.i1 && span.j0 < span.j1 && job.dest != nullptr && job.source != nullptr;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Narrows the columns [lo, hi) of a row to those where f = f0 + (i - from) * slope may lie in
// [low, high). The bounds are rounded outwards, so the walk still tests every pixel it visits; they
// only spare it the stretches of the box that map wholly outside the source.
void NarrowColumns(std::int64_t from, std::int64_t f0, std::int64_t slope, std::int64_t low, std::int64_t high,
                   std::int64_t& lo, std::int64_t& hi)
{
    if (slope == 0) {
        if (f0 < low || f0 >= high) {
            hi = lo;
        }
        return;
    }
    std::int64_t first = 0;
    std::int64_t end = 0;
    if (slope > 0) {
        first = FloorDiv(low - f0, slope);
        end = FloorDiv(high - f0, slope) + 1;
    } else {
        first = FloorDiv(f0 - high, -slope);
        end = FloorDiv(f0 - low, -slope) + 1;
    }
    lo = std::max(lo, from + first);
    hi = std::min(hi, from + end);
}

// What the nearest walk steps by: the rotation in 10-bit fixed point and the draw rectangle's size
// and half size.
struct NearestSteps {
    std::int64_t c = 0;
    std::int64_t s = 0;
    std::int64_t w = 0;
    std::int64_t h = 0;
    std::int64_t hw = 0;
    std::int64_t hh = 0;
};

// No row prefix is done before the per-pixel walk.
struct NoVectorRow {
    std::int64_t operator()(DWORD*, std::int64_t lo, std::int64_t, std::int64_t, std::int64_t,
                            const NearestSteps&) const
    {
        return lo;
    }
};

// Walks every box pixel inside the clip whose nearest source pixel lies in the draw rectangle.
// vectorRow(row, lo, hi, u, v, steps) may do a prefix of each row's columns [lo, hi) itself (u and v
// are the fixed-point source offsets at lo) and answers where the per-pixel walk goes on.
template <class Op, class VectorRow = NoVectorRow>
void WalkRotatedNearest(const BlitJob& job, const Op& op, const VectorRow& vectorRow = {})
{
    const std::int64_t r = RotationRadius(job.drawWidth, job.drawHeight);
    BoxSpan span;
    if (r == 0 || !ClipBox(job, 2 * r, span)) {
        return;
    }
    const auto [c, s] = ComputeRotation(job.angle, 1024);
    const NearestSteps steps{c, s, job.drawWidth, job.drawHeight, (job.drawWidth + 1) / 2, (job.drawHeight + 1) / 2};
    const std::int64_t w = steps.w;
    const std::int64_t h = steps.h;
    const std::int64_t hw = steps.hw;
    const std::int64_t hh = steps.hh;
    constexpr int kBytes = Op::kBytes;
    for (std::int64_t j = span.j0; j < span.j1; ++j) {
        const std::int64_t dy = r - j;
        const std::int64_t dx0 = span.i0 - r;
        std::int64_t u = dx0 * c + dy * s; // source x offset, 10-bit fixed point
        std::int64_t v = dy * c - dx0 * s; // source y offset upwards
        std::int64_t lo = span.i0;
        std::int64_t hi = span.i1;
        NarrowColumns(span.i0, u, c, -hw * 1024, (w - hw) * 1024, lo, hi);
        NarrowColumns(span.i0, v, -s, (hh - h + 1) * 1024, (hh + 1) * 1024, lo, hi);
        u += (lo - span.i0) * c;
        v -= (lo - span.i0) * s;
        DWORD* row = job.dest + (job.top + j) * job.destWidth + job.left;
        const std::int64_t done = lo < hi ? vectorRow(row, lo, hi, u, v, steps) : lo;
        u += (done - lo) * c;
        v -= (done - lo) * s;
        for (std::int64_t i = done; i < hi; ++i, u += c, v -= s) {
            const std::int64_t sx = hw + (u >> 10);
            const std::int64_t sy = hh - (v >> 10);
            if (sx < 0 || sx >= w || sy < 0 || sy >= h) {
                continue;
            }
            op(row[i], job.source + ((job.sourceY + sy) * job.rowLength + job.sourceX + sx) * kBytes);
        }
    }
}

#if defined(__x86_64__)
// Up to here the fixed-point offsets of a row stay inside 32-bit lanes: they never pass
// 6 x radius x 1024.
constexpr std::int64_t kMaxVectorRadius = 1 << 18;

// The nearest walk of a 32-bit source with alpha without matte, eight box pixels at a time: the
// source pixels are gathered (none where the offset falls outside the draw rectangle) and blended
// by the same rule as RgbAlphaOp. Answers the first column it did not do.
__attribute__((target("avx2"))) std::int64_t RotatedAlphaEights(const BlitJob& job, const GlobalAlpha& ga, DWORD* row,
                                                                std::int64_t lo, std::int64_t hi, std::int64_t u,
                                                                std::int64_t v, const NearestSteps& st)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i c = _mm256_set1_epi32(static_cast<int>(st.c));
    const __m256i s = _mm256_set1_epi32(static_cast<int>(st.s));
    __m256i us = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)), _mm256_mullo_epi32(lane, c));
    __m256i vs = _mm256_sub_epi32(_mm256_set1_epi32(static_cast<int>(v)), _mm256_mullo_epi32(lane, s));
    const __m256i stepU = _mm256_slli_epi32(c, 3);
    const __m256i stepV = _mm256_slli_epi32(s, 3);
    const __m256i hw = _mm256_set1_epi32(static_cast<int>(st.hw));
    const __m256i hh = _mm256_set1_epi32(static_cast<int>(st.hh));
    const __m256i w = _mm256_set1_epi32(static_cast<int>(st.w));
    const __m256i h = _mm256_set1_epi32(static_cast<int>(st.h));
    const __m256i none = _mm256_set1_epi32(-1);
    const __m256i originY = _mm256_set1_epi32(job.sourceY);
    const __m256i originX = _mm256_set1_epi32(job.sourceX);
    const __m256i rowLength = _mm256_set1_epi32(job.rowLength);
    const __m256i g = _mm256_set1_epi32(static_cast<int>(ga.g));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    const int* pixels = reinterpret_cast<const int*>(job.source);
    std::int64_t i = lo;
    for (; i + 8 <= hi; i += 8, us = _mm256_add_epi32(us, stepU), vs = _mm256_sub_epi32(vs, stepV)) {
        const __m256i sx = _mm256_add_epi32(hw, _mm256_srai_epi32(us, 10));
        const __m256i sy = _mm256_sub_epi32(hh, _mm256_srai_epi32(vs, 10));
        const __m256i inside =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(sx, none), _mm256_cmpgt_epi32(w, sx)),
                             _mm256_and_si256(_mm256_cmpgt_epi32(sy, none), _mm256_cmpgt_epi32(h, sy)));
        if (_mm256_movemask_epi8(inside) == 0) {
            continue;
        }
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_add_epi32(sy, originY), rowLength),
                                               _mm256_add_epi32(sx, originX));
        const __m256i src = _mm256_mask_i32gather_epi32(zero, pixels, index, inside, 4);
        const __m256i a = ga.full ? _mm256_srli_epi32(src, 24) : WeightedAlphas(src, g);
        const __m256i keep = _mm256_cmpeq_epi32(a, zero);
        if (_mm256_movemask_epi8(keep) == -1) {
            continue;
        }
        __m256i* out = reinterpret_cast<__m256i*>(row + i);
        const __m256i dst = _mm256_loadu_si256(out);
        // Only opaque and unplaced pixels (the common case at a picture's edge): a weight of 255
        // copies the pixel, which is opaque, and 0 keeps the destination.
        const __m256i copy = _mm256_cmpeq_epi32(a, full);
        if (_mm256_movemask_epi8(_mm256_or_si256(copy, keep)) == -1) {
            _mm256_storeu_si256(out, _mm256_blendv_epi8(dst, src, copy));
            continue;
        }
        _mm256_storeu_si256(out, BlendWeightedEight(src, dst, a));
    }
    return i;
}
#endif

template <class Fetch> void WalkRotatedSmooth(const BlitJob& job, const Fetch& fetch)
{
    const GlobalAlpha ga = GlobalAlpha::From(job.alpha);
    const std::int64_t w = job.drawWidth;
    const std::int64_t h = job.drawHeight;
    const std::int64_t r = RotationRadius(job.drawWidth, job.drawHeight);
    BoxSpan span;
    if (!ga.visible || r == 0 || !ClipBox(job, 2 * r, span)) {
        return;
    }
    const auto [c, s] = ComputeRotation(job.angle, 65536);
    // The centre is (w + 1) / 2 without truncation.
    const std::int64_t cx = (w + 1) * 32768;
    const std::int64_t cy = (h + 1) * 32768;
    const std::int64_t originX = std::int64_t{job.sourceX} * 65536;
    const std::int64_t originY = std::int64_t{job.sourceY} * 65536;
    for (std::int64_t j = span.j0; j < span.j1; ++j) {
        const std::int64_t dy = r - j;
        const std::int64_t dx0 = span.i0 - r;
        std::int64_t fx = cx + dx0 * c + dy * s;
        std::int64_t fy = cy - (dy * c - dx0 * s);
        std::int64_t lo = span.i0;
        std::int64_t hi = span.i1;
        NarrowColumns(span.i0, fx, c, 0, w * 65536, lo, hi);
        NarrowColumns(span.i0, fy, s, 0, h * 65536, lo, hi);
        fx += (lo - span.i0) * c;
        fy += (lo - span.i0) * s;
        DWORD* row = job.dest + (job.top + j) * job.destWidth + job.left;
        for (std::int64_t i = lo; i < hi; ++i, fx += c, fy += s) {
            const std::int64_t ix = fx >> 16;
            const std::int64_t iy = fy >> 16;
            if (ix < 0 || ix >= w || iy < 0 || iy >= h) {
                continue;
            }
            const bool edge = ix == 0 || ix == w - 1 || iy == 0 || iy == h - 1;
            const DWORD sample = edge
                                     ? SampleClamped(fetch, job.rowLength, job.sourceHeight, fx + originX, fy + originY)
                                     : SampleBilinear(fetch, fx + originX, fy + originY);
            BlendSample(row[i], sample, ga);
        }
    }
}

template <template <bool, bool> class Op> void RunNearest(const BlitJob& job)
{
    RunWithOp<Op>(job, [&job](const auto& op) { WalkRotatedNearest(job, op); });
}

// Colour and alpha of an 8-bit source pixel: the key index counts as alpha 0.
struct IndexedFetch {
    const BlitJob& job;
    int bytes;
    DWORD operator()(int x, int y) const
    {
        const std::uint8_t* p = job.source + (std::int64_t{y} * job.rowLength + x) * bytes;
        const std::uint32_t index = p[0];
        const DWORD alpha = index == job.keyIndex ? 0u : (bytes == 2 ? DWORD{p[1]} : 255u);
        return WithAlpha(job.palette[index], alpha);
    }
};

struct InvertRgbOp {
    static constexpr int kBytes = 4;
    void operator()(DWORD& d, const std::uint8_t* p) const
    {
        if (AlphaOf(LoadPixel(p)) != 0) {
            d = InvertColour(d);
        }
    }
};

template <int Bytes> struct InvertIndexedOp {
    static constexpr int kBytes = Bytes;
    std::uint32_t keyIndex;
    void operator()(DWORD& d, const std::uint8_t* p) const
    {
        if (p[0] != keyIndex && (Bytes == 1 || p[1] != 0)) {
            d = InvertColour(d);
        }
    }
};

} // namespace

int RotationRadius(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const double hw = width / 2.0;
    const double hh = height / 2.0;
    return static_cast<int>(std::sqrt(hw * hw + hh * hh));
}

RotationCoefficients ComputeRotation(double angleDegrees, std::int64_t factor)
{
    if (angleDegrees == 0.0 || !std::isfinite(angleDegrees)) {
        return {factor, 0};
    }
    if (angleDegrees == 90.0) {
        return {0, factor};
    }
    if (angleDegrees == 180.0) {
        return {-factor, 0};
    }
    if (angleDegrees == 270.0) {
        return {0, -factor};
    }
    const double theta = angleDegrees * kPi / 180.0;
    return {static_cast<std::int64_t>(std::cos(theta) * static_cast<double>(factor)),
            static_cast<std::int64_t>(std::sin(theta) * static_cast<double>(factor))};
}

void BlendSample(DWORD& destination, DWORD sample, const GlobalAlpha& alpha)
{
    if (!alpha.visible) {
        return;
    }
    BlendOver(destination, sample, alpha.Weight(AlphaOf(sample)));
}

void BlitRotatedRgb(const BlitJob& job)
{
    RunNearest<RgbOp>(job);
}
void BlitRotatedRgbAlpha(const BlitJob& job)
{
#if defined(__x86_64__)
    const GlobalAlpha ga = GlobalAlpha::From(job.alpha);
    if (CpuHasAvx2() && !HasMatte(job.keyWord) && ga.visible && ga.g != 0 &&
        RotationRadius(job.drawWidth, job.drawHeight) < kMaxVectorRadius) {
        const auto vectorRow = [&job, &ga](DWORD* row, std::int64_t lo, std::int64_t hi, std::int64_t u, std::int64_t v,
                                           const NearestSteps& steps) {
            return RotatedAlphaEights(job, ga, row, lo, hi, u, v, steps);
        };
        const BlendInputs in = BlendInputs::From(job);
        if (ga.full) {
            WalkRotatedNearest(job, RgbAlphaOp<false, true>{in}, vectorRow);
        } else {
            WalkRotatedNearest(job, RgbAlphaOp<false, false>{in}, vectorRow);
        }
        return;
    }
#endif
    RunNearest<RgbAlphaOp>(job);
}
void BlitRotatedIndexed(const BlitJob& job)
{
    RunNearest<IndexedOp>(job);
}
void BlitRotatedIndexedAlpha(const BlitJob& job)
{
    RunNearest<IndexedAlphaOp>(job);
}

void BlitSmoothRotated(const BlitJob& job)
{
    WalkRotatedSmooth(
        job, [&job](int x, int y) { return LoadPixel(job.source + (std::int64_t{y} * job.rowLength + x) * 4); });
}

void BlitSmoothRotatedIndexed(const BlitJob& job)
{
    WalkRotatedSmooth(job, IndexedFetch{job, 1});
}
void BlitSmoothRotatedIndexedAlpha(const BlitJob& job)
{
    WalkRotatedSmooth(job, IndexedFetch{job, 2});
}

void BlitInvertRgb(const BlitJob& job)
{
    if (job.alpha > 0.0) {
        WalkRotatedNearest(job, InvertRgbOp{});
    }
}

void BlitInvertIndexed(const BlitJob& job)
{
    if (!(job.alpha > 0.0)) {
        return;
    }
    if (job.indexAlphaPairs) {
        WalkRotatedNearest(job, InvertIndexedOp<2>{job.keyIndex});
    } else {
        WalkRotatedNearest(job, InvertIndexedOp<1>{job.keyIndex});
    }
}
