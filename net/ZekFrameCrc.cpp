#include "net/ZekFrameCrc.h"

#include "net/ZekCrc32.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEK_FRAME_CRC_FOLDING 1
#else
#define ZEK_FRAME_CRC_FOLDING 0
#endif

namespace {

#if ZEK_FRAME_CRC_FOLDING

// The folding constants of the reflected polynomial 0x04C11DB7: x^(k) mod P for the distances
// folded over (512 +- 32 and 128 +- 32 bits, then 64 and 32), and P with its Barrett quotient.
constexpr long long kFold512Low = 0x154442bd4;
constexpr long long kFold512High = 0x1c6e41596;
constexpr long long kFold128Low = 0x1751997d0;
constexpr long long kFold128High = 0x0ccaa009e;
constexpr long long kFold64 = 0x163cd6124;
constexpr long long kPolynomial = 0x1db710641;
constexpr long long kBarrettQuotient = 0x1f7011641;

bool CanFold()
{
    // The processor's features are read here, in case the first frame is built before main.
    static const bool can = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    }();
    return can;
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x moved forward by the distance whose constants k holds, added to the next 16 bytes.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// The bare CRC register (no complements) after length bytes: length is at least 64 and a
// multiple of 16.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t FoldBlocks(std::uint32_t reg, const std::uint8_t* p,
                                                                  std::size_t length)
{
    const __m128i k512 = _mm_set_epi64x(kFold512High, kFold512Low);
    const __m128i k128 = _mm_set_epi64x(kFold128High, kFold128Low);
    const __m128i k64 = _mm_set_epi64x(0, kFold64);
    const __m128i barrett = _mm_set_epi64x(kBarrettQuotient, kPolynomial);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);

    __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i x2 = Load(p + 16);
    __m128i x3 = Load(p + 32);
    __m128i x4 = Load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64) {
        x1 = Fold(x1, k512, Load(p));
        x2 = Fold(x2, k512, Load(p + 16));
        x3 = Fold(x3, k512, Load(p + 32));
        x4 = Fold(x4, k512, Load(p + 48));
    }
    x1 = Fold(x1, k128, x2);
    x1 = Fold(x1, k128, x3);
    x1 = Fold(x1, k128, x4);
    for (; length >= 16; p += 16, length -= 16) {
        x1 = Fold(x1, k128, Load(p));
    }
    // 128 bits to 64, 64 to 32, then the Barrett reduction to the 32-bit remainder.
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k128, 0x10), _mm_srli_si128(x1, 8));
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k64, 0x00), _mm_srli_si128(x1, 4));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(t, x1), 1));
}

#endif

} // namespace

std::uint32_t ZekFrameCrcUpdate(std::uint32_t crc, const void* data, std::size_t length)
{
    auto p = static_cast<const std::uint8_t*>(data);
#if ZEK_FRAME_CRC_FOLDING
    if (length >= 64 && CanFold()) {
        const std::size_t folded = length & ~static_cast<std::size_t>(15);
        crc = ~FoldBlocks(~crc, p, folded);
        p += folded;
        length -= folded;
    }
#endif
    return ZekCrc32Update(crc, p, length);
}
