// GameRankEntry: one 64-byte entry of a match's rank list.
#pragma once

#include <cstddef>
#include <cstdint>

// Carries one player's standing in a match: four 4-byte words, then 48 bytes that bring the entry
// to the fixed step by which GameRankList walks its array.
struct GameRankEntry {
    static constexpr std::size_t kBytes = 64;

    std::int32_t userId = 0;
    std::int32_t matchScore = 0;
    std::int32_t matchSilver = 0;
    std::int32_t rankKey = 0;
    std::uint8_t unused16[48] = {};

    static GameRankEntry Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(GameRankEntry) == GameRankEntry::kBytes);
static_assert(offsetof(GameRankEntry, rankKey) == 12);
