#include "engine/render/blit/UnrotatedBlits.h"

#include <cstring>

#include "engine/render/blit/CpuFeatures.h"
#include "engine/render/blit/PixelOps.h"
#include "engine/render/blit/PixelOpsAvx2.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define MRVT_BLIT_X86 1
#endif

namespace {

// The draw rectangle after clipping, with the source position that goes with its top-left.
struct ClippedRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t sourceX = 0;
    std::int64_t sourceY = 0;
};

// Shrinks one axis of the draw rectangle to [low, high); the source position moves with the start.
void ClipAxis(std::int64_t& start, std::int64_t& length, std::int64_t& source, std::int64_t low, std::int64_t high)
{
    if (start < low) {
        const std::int64_t cut = low - start;
        length -= cut;
        source += cut;
        start = low;
    }
    if (start + length >= high) {
        length = high - start;
    }
}

// Shrinks the draw rectangle to the clip; false when nothing is left.
bool ClipDrawRect(const BlitJob& job, ClippedRect& r)
{
    r = ClippedRect{job.left, job.top, job.drawWidth, job.drawHeight, job.sourceX, job.sourceY};
    ClipAxis(r.left, r.width, r.sourceX, job.clip.left, job.clip.right);
    ClipAxis(r.top, r.height, r.sourceY, job.clip.top, job.clip.bottom);
    return r.width > 0 && r.height > 0 && job.dest != nullptr && job.source != nullptr;
}

// Calls row(destination row, source row, width) for each row of the clipped draw rectangle, the source
// having kBytes a pixel.
template <int kBytes, class Row> void WalkRows(const BlitJob& job, const Row& row)
{
    ClippedRect r;
    if (!ClipDrawRect(job, r)) {
        return;
    }
    for (std::int64_t y = 0; y < r.height; ++y) {
        row(job.dest + (r.top + y) * job.destWidth + r.left,
            job.source + ((r.sourceY + y) * job.rowLength + r.sourceX) * kBytes, r.width);
    }
}

template <class Op> void WalkRect(const BlitJob& job, const Op& op)
{
    constexpr int kBytes = Op::kBytes;
    WalkRows<kBytes>(job, [&op](DWORD* d, const std::uint8_t* s, std::int64_t width) {
        for (std::int64_t x = 0; x < width; ++x) {
            op(d[x], s + x * kBytes);
        }
    });
}

#if defined(MRVT_BLIT_X86)
// (s * w + d * (255 - w)) >> 8 on 16-bit channels; every sum stays below 65536.
__m128i Mix16(__m128i s, __m128i d, __m128i w)
{
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), w);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, w), _mm_mullo_epi16(d, inverse)), 8);
}

// Four pixels of the per-pixel alpha rule at full global alpha without matte, branch-free: weight 0
// where the source is transparent, 255 onto transparent destination pixels, else the source alpha;
// weight 255 copies and 0 keeps exactly; the alpha becomes the larger of both.
__m128i BlendOverFour(__m128i src, __m128i dst)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i sa = _mm_srli_epi32(src, 24);
    const __m128i da = _mm_srli_epi32(dst, 24);
    const __m128i destClear = _mm_cmpeq_epi32(da, zero);
    __m128i w = _mm_or_si128(_mm_and_si128(destClear, full), _mm_andnot_si128(destClear, sa));
    w = _mm_andnot_si128(_mm_cmpeq_epi32(sa, zero), w);
    const __m128i copy = _mm_cmpeq_epi32(w, full);
    const __m128i keep = _mm_cmpeq_epi32(w, zero);
    const __m128i pairs = _mm_or_si128(w, _mm_slli_epi32(w, 16));
    const __m128i low =
        Mix16(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi32(pairs, pairs));
    const __m128i high =
        Mix16(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi32(pairs, pairs));
    const __m128i mixed = _mm_packus_epi16(low, high);
    __m128i colour = _mm_or_si128(_mm_and_si128(copy, src), _mm_and_si128(keep, dst));
    colour = _mm_or_si128(colour, _mm_andnot_si128(_mm_or_si128(copy, keep), mixed));
    colour = _mm_and_si128(colour, _mm_set1_epi32(static_cast<int>(kColourMask)));
    return _mm_or_si128(colour, _mm_slli_epi32(_mm_max_epi16(sa, da), 24));
}

// A row at full global alpha, eight pixels at a time, the last few under a lane mask.
__attribute__((target("avx2"))) void BlendRowOverEights(DWORD* d, const std::uint8_t* s, std::int64_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    std::int64_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x * 4));
        const __m256i sa = _mm256_srli_epi32(src, 24);
        __m256i* out = reinterpret_cast<__m256i*>(d + x);
        // Opaque runs first: they are most of a picture.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, full)) == -1) {
            _mm256_storeu_si256(out, src);
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero)) == -1) {
            continue;
        }
        _mm256_storeu_si256(out, BlendOverEight(src, _mm256_loadu_si256(out)));
    }
    if (x < n) {
        // Lanes past the row read as alpha 0, which keeps them, and are not stored.
        const __m256i lanes = TailLanes(n - x);
        const __m256i src = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + x * 4), lanes);
        int* out = reinterpret_cast<int*>(d + x);
        const __m256i opaque = _mm256_cmpeq_epi32(_mm256_srli_epi32(src, 24), full);
        if (_mm256_movemask_epi8(_mm256_or_si256(opaque, _mm256_xor_si256(lanes, _mm256_set1_epi32(-1)))) == -1) {
            _mm256_maskstore_epi32(out, lanes, src);
            return;
        }
        _mm256_maskstore_epi32(out, lanes, BlendOverEight(src, _mm256_maskload_epi32(out, lanes)));
    }
}

// A row below full global alpha g (1 to 254): each weight is the source alpha times g, shifted by 8.
__attribute__((target("avx2"))) void BlendRowWeightedEights(DWORD* d, const std::uint8_t* s, std::int64_t n, DWORD g)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weight = _mm256_set1_epi32(static_cast<int>(g));
    std::int64_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x * 4));
        const __m256i a = WeightedAlphas(src, weight);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, zero)) == -1) {
            continue;
        }
        __m256i* out = reinterpret_cast<__m256i*>(d + x);
        _mm256_storeu_si256(out, BlendWeightedEight(src, _mm256_loadu_si256(out), a));
    }
    if (x < n) {
        const __m256i lanes = TailLanes(n - x);
        const __m256i src = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + x * 4), lanes);
        int* out = reinterpret_cast<int*>(d + x);
        _mm256_maskstore_epi32(out, lanes,
                               BlendWeightedEight(src, _mm256_maskload_epi32(out, lanes), WeightedAlphas(src, weight)));
    }
}

#endif

// One row of BlitRgbAlpha at full global alpha without matte, the commonest draw of the scene.
void BlendRowOver(DWORD* d, const std::uint8_t* s, std::int64_t n)
{
    std::int64_t x = 0;
#if defined(MRVT_BLIT_X86)
    if (CpuHasAvx2()) {
        BlendRowOverEights(d, s, n);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    for (; x + 4 <= n; x += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
        const __m128i sa = _mm_srli_epi32(src, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) {
            continue;
        }
        __m128i* out = reinterpret_cast<__m128i*>(d + x);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, full)) == 0xFFFF) {
            _mm_storeu_si128(out, src);
            continue;
        }
        _mm_storeu_si128(out, BlendOverFour(src, _mm_loadu_si128(out)));
    }
#endif
    const RgbAlphaOp<false, true> op{};
    for (; x < n; ++x) {
        op(d[x], s + x * 4);
    }
}

// One row of BlitRgbAlpha below full global alpha, without matte: g is 1 to 254.
void BlendRowWeighted(DWORD* d, const std::uint8_t* s, std::int64_t n, DWORD g)
{
    std::int64_t x = 0;
#if defined(MRVT_BLIT_X86)
    if (CpuHasAvx2()) {
        BlendRowWeightedEights(d, s, n, g);
        return;
    }
#endif
    BlendInputs in;
    in.ga = GlobalAlpha{true, false, g};
    const RgbAlphaOp<false, false> op{in};
    for (; x < n; ++x) {
        op(d[x], s + x * 4);
    }
}

// One row of BlitRgb without matte: at full global alpha the pixels that are not the key are copied,
// below it they are mixed with the destination by G and made opaque. g is 1 to 255 (255: copy).
void RgbRow(DWORD* d, const std::uint8_t* s, std::int64_t n, DWORD g)
{
    std::int64_t x = 0;
#if defined(MRVT_BLIT_X86)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = _mm_set1_epi16(static_cast<short>(g));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kAlphaMask));
    for (; x + 4 <= n; x += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
        const __m128i key = _mm_cmpeq_epi32(_mm_srli_epi32(src, 24), zero);
        if (_mm_movemask_epi8(key) == 0xFFFF) {
            continue;
        }
        __m128i* out = reinterpret_cast<__m128i*>(d + x);
        const __m128i dst = _mm_loadu_si128(out);
        __m128i drawn = src;
        if (g != 255) {
            drawn = _mm_or_si128(
                _mm_packus_epi16(Mix16(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero), weight),
                                 Mix16(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero), weight)),
                opaque);
        }
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(key, dst), _mm_andnot_si128(key, drawn)));
    }
#endif
    BlendInputs in;
    in.ga = GlobalAlpha{true, g == 255, g};
    const RgbOp<false, true> copy{in};
    const RgbOp<false, false> mix{in};
    for (; x < n; ++x) {
        if (g == 255) {
            copy(d[x], s + x * 4);
        } else {
            mix(d[x], s + x * 4);
        }
    }
}

template <template <bool, bool> class Op> void Run(const BlitJob& job)
{
    RunWithOp<Op>(job, [&job](const auto& op) { WalkRect(job, op); });
}

} // namespace

void BlitOpaqueCopy(const BlitJob& job)
{
    if (!(job.alpha > 0.0)) {
        return;
    }
    WalkRows<4>(job, [](DWORD* d, const std::uint8_t* s, std::int64_t width) {
        std::memcpy(d, s, static_cast<std::size_t>(width) * 4);
    });
}

void BlitRgb(const BlitJob& job)
{
    const GlobalAlpha ga = GlobalAlpha::From(job.alpha);
    if (HasMatte(job.keyWord) || ga.g == 0) {
        Run<RgbOp>(job);
        return;
    }
    WalkRows<4>(job, [g = ga.g](DWORD* d, const std::uint8_t* s, std::int64_t width) { RgbRow(d, s, width, g); });
}
void BlitRgbAlpha(const BlitJob& job)
{
    const GlobalAlpha ga = GlobalAlpha::From(job.alpha);
    if (HasMatte(job.keyWord) || !ga.visible || ga.g == 0) {
        Run<RgbAlphaOp>(job);
        return;
    }
    if (ga.full) {
        WalkRows<4>(job, BlendRowOver);
        return;
    }
    WalkRows<4>(job,
                [g = ga.g](DWORD* d, const std::uint8_t* s, std::int64_t width) { BlendRowWeighted(d, s, width, g); });
}
void BlitRgbAlphaOnOpaque(const BlitJob& job)
{
    Run<RgbAlphaOnOpaqueOp>(job);
}
void BlitIndexed(const BlitJob& job)
{
    Run<IndexedOp>(job);
}
void BlitIndexedAlpha(const BlitJob& job)
{
    Run<IndexedAlphaOp>(job);
}
void BlitIndexedAlphaOnOpaque(const BlitJob& job)
{
    Run<IndexedAlphaOnOpaqueOp>(job);
}
