/*
 * Turns a name into three independent 32-bit hashes that together stand for it. All three read the
 * same bytes, cut at the first NUL, and wrap modulo 2^32.
 */
#include "engine/core/NameKey.h"

#include <tuple>

namespace {

std::string_view UpToNul(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// A byte as the signed value the hashes add, in modulo 2^32 arithmetic.
std::uint32_t SignedByte(char c)
{
    // Going through signed char fixes the result whatever the sign of plain char: 0xFF becomes -1,
    // added as 0xFFFFFFFF.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
}

} // namespace

std::uint32_t RSHash(std::string_view text)
{
    std::uint32_t h = 0;
    std::uint32_t a = 63689;
    for (char c : UpToNul(text)) {
        h = h * a + SignedByte(c);
        a *= 378551;
    }
    return h & 0x7FFFFFFF;
}

std::uint32_t JSHash(std::string_view text)
{
    std::uint32_t h = 1315423911;
    for (char c : UpToNul(text)) {
        h ^= (h << 5) + SignedByte(c) + (h >> 2);
    }
    return h & 0x7FFFFFFF;
}

std::uint32_t Hash31(std::string_view text)
{
    std::uint32_t h = 0;
    for (char c : UpToNul(text)) {
        // "ab" gives 97 * 31 + 98 = 3105.
        h = h * 31 + static_cast<unsigned char>(c);
    }
    return h;
}

NameKey MakeNameKey(std::string_view name)
{
    // A name with no bytes still gets jsHash 1315423911, the seed, so its key is not the null key.
    return NameKey{RSHash(name), JSHash(name), Hash31(name)};
}

bool IsNullKey(const NameKey& key)
{
    return key.rsHash == 0 && key.jsHash == 0 && key.hash31 == 0;
}

bool NameKeyLess::operator()(const NameKey& a, const NameKey& b) const
{
    return std::tie(a.rsHash, a.jsHash, a.hash31) < std::tie(b.rsHash, b.jsHash, b.hash31);
}
