// The per-pixel alpha rule of PixelOps.h eight pixels at a time, for the unrotated and rotated
// walks on processors with AVX2 (the callers check it at run time, CpuHasAvx2). Results are exactly
// those of the scalar rule. User-interface thread; no state.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

#include "engine/render/blit/PixelMath.h"

#define MRVT_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// The colour bytes of (s * w + d * (255 - w)) >> 8 for each pixel of weight w (one byte in each 32-bit
// lane), two channels to a 32-bit lane as MixColour does: blue and red in one pair of 16-bit halves,
// green (and alpha, dropped) in the other; every product and sum fits its half.
MRVT_AVX2_INLINE __m256i MixColours(__m256i s, __m256i d, __m256i w)
{
    const __m256i pairs = _mm256_set1_epi32(0x00FF00FF);
    const __m256i weight = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    const __m256i inverse = _mm256_sub_epi16(pairs, weight);
    const __m256i rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, pairs), weight),
                                                          _mm256_mullo_epi16(_mm256_and_si256(d, pairs), inverse)),
                                         8);
    const __m256i ga = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), weight),
                                        _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), inverse));
    return _mm256_or_si256(rb, _mm256_and_si256(ga, _mm256_set1_epi32(0x0000FF00)));
}

// The per-pixel alpha rule for eight pixels of drawing weight a (one byte in each 32-bit lane): weight
// 0 keeps the destination, onto transparent destination pixels the colour is copied, else mixed by
// the weight; the alpha becomes the larger of the weight and the destination's.
MRVT_AVX2_INLINE __m256i BlendWeightedEight(__m256i src, __m256i dst, __m256i a)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i da = _mm256_srli_epi32(dst, 24);
    __m256i w = _mm256_blendv_epi8(a, full, _mm256_cmpeq_epi32(da, zero));
    w = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, zero), w);
    __m256i colour = MixColours(src, dst, w);
    colour = _mm256_blendv_epi8(colour, src, _mm256_cmpeq_epi32(w, full));
    colour = _mm256_blendv_epi8(colour, dst, _mm256_cmpeq_epi32(w, zero));
    const __m256i alpha = _mm256_slli_epi32(_mm256_max_epu32(a, da), 24);
    return _mm256_blendv_epi8(colour, alpha, _mm256_set1_epi32(static_cast<int>(kAlphaMask)));
}

// At full global alpha the weight is the source alpha.
MRVT_AVX2_INLINE __m256i BlendOverEight(__m256i src, __m256i dst)
{
    return BlendWeightedEight(src, dst, _mm256_srli_epi32(src, 24));
}

// The first `count` (0 to 8) lanes, for loads and stores of a row's last pixels.
MRVT_AVX2_INLINE __m256i TailLanes(std::int64_t count)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// The drawing weights below full global alpha: each source alpha times g (every lane), shifted by
// 8. Alpha and g are bytes, so the product fits the low 16 bits of each lane.
MRVT_AVX2_INLINE __m256i WeightedAlphas(__m256i src, __m256i g)
{
    return _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(src, 24), g), 8);
}

#endif
