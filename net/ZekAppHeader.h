// ZekAppHeader: the 24 bytes at the head of every message payload, six 32-bit little-endian words.
// Only the second word has a meaning here: the request id of a request, the result code of a reply,
// the notification id of a pushed message (1 and 2 are the library's closed and error statuses).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kZekAppHeaderBytes = 24;

struct ZekAppHeader {
    std::int32_t word0 = 0;
    std::int32_t id = 0;
    std::int32_t word8 = 0;
    std::int32_t word12 = 0;
    std::int32_t word16 = 0;
    std::int32_t word20 = 0;

    static ZekAppHeader Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    friend bool operator==(const ZekAppHeader&, const ZekAppHeader&) = default;
};
static_assert(sizeof(ZekAppHeader) == kZekAppHeaderBytes);
