// UniteRecord: one combination of cards, 272 bytes little-endian, as it travels inside the throw
// record: its type (one bit), the types it may follow, the key that orders combinations of one type
// (larger is stronger), the number of cards and 64 ids, free places -1. UniteDetails holds what one
// analysis found: up to five readings of the same cards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cardgame/CardFunctions.h"

// Combination types and the masks of the types each may follow.
constexpr std::int32_t UT_SINGLE = 0x1;
constexpr std::int32_t UT_PAIR = 0x2;
constexpr std::int32_t UT_TRIPLE = 0x4;
constexpr std::int32_t UT_TRIPLE_PAIR = 0x20;
constexpr std::int32_t UT_STRAIGHT = 0x40;
constexpr std::int32_t UT_PAIR_STRAIGHT = 0x100;
constexpr std::int32_t UT_TRIPLE_STRAIGHT = 0x200;
constexpr std::int32_t UT_PLANE = 0x400;
constexpr std::int32_t UT_BOMB = 0x1000;
constexpr std::int32_t UT_STRAIGHT_FLUSH = 0x4000;
constexpr std::int32_t UT_BIG_BOMB = 0x8000;
constexpr std::int32_t UT_JOKER_BOMB = 0x80000;
constexpr std::int32_t UT_ANY = 0x10000000;
// Every type from single to bomb but the straight flush and the big bomb.
constexpr std::int32_t kBombBeats = 0x1767;
// kBombBeats and the joker bomb: the card layer's full analysis mask, with which the table view's
// throw check, its hints and the throw itself analyse.
constexpr std::int32_t kFullUniteMask = 0x81767;

struct UniteRecord {
    static constexpr std::size_t kBytes = 272;
    static constexpr std::size_t kHeadBytes = 16; // the fields before the ids

    std::int32_t nType = 0;
    std::int32_t nBeatMask = 0;
    std::int32_t nKey = 0;
    std::int32_t nCardCount = 0;
    std::int32_t nCardIDs[kIdListSize];

    UniteRecord();
    // Zero fields and every id -1.
    void Clear();

    static UniteRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    bool operator==(const UniteRecord&) const = default;
};
static_assert(sizeof(UniteRecord) == UniteRecord::kBytes);
static_assert(offsetof(UniteRecord, nCardCount) == 12);
static_assert(offsetof(UniteRecord, nCardIDs) == UniteRecord::kHeadBytes);

struct UniteDetails {
    static constexpr int kMaxRecords = 5;

    UniteRecord records[kMaxRecords];
    int count = 0;

    void Clear();
    bool IsFull() const { return count >= kMaxRecords; }
};
