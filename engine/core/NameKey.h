// NameKey: the key by which every resource of the engine is found, three 32-bit hashes of one byte
// string (a base name followed by its category extension, "button.imge"). The name itself is never
// stored. Every map keyed by NameKey orders it with NameKeyLess. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string_view>

struct NameKey {
    std::uint32_t rsHash = 0; // RSHash of the name
    std::uint32_t jsHash = 0; // JSHash of the name
    std::uint32_t hash31 = 0; // Hash31 of the name

    friend bool operator==(const NameKey&, const NameKey&) = default;
};

// The three hashes. Each takes the text up to its first NUL. RSHash and JSHash take every byte as a
// signed 8-bit value (0x80-0xFF count as c - 256) and drop the top bit of the result; Hash31 takes
// bytes unsigned and keeps all 32 bits.
std::uint32_t RSHash(std::string_view text);
std::uint32_t JSHash(std::string_view text);
std::uint32_t Hash31(std::string_view text);

NameKey MakeNameKey(std::string_view name);
// True for the all-zero key, which stands for "nothing registered".
bool IsNullKey(const NameKey& key);

// Orders keys as unsigned numbers: first hash, then second, then third.
struct NameKeyLess {
    bool operator()(const NameKey& a, const NameKey& b) const;
};
