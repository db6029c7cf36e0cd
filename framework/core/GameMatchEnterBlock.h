// GameMatchEnterBlock: the 68 bytes of the match enter reply that follow its first 260.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameMatchEnterBlock {
    static constexpr std::size_t kBytes = 68;

    std::uint8_t unused0[8] = {};
    std::int32_t kind = 0;     // match kind code: 500 after 211199, 600 after 211190
    std::int32_t signedUp = 0; // players signed up so far
    std::uint8_t unused16[16] = {};
    std::int32_t secondsLeft = 0;     // to the start; below 0, the seconds the match has been running
    std::int32_t nextLevelPoints = 0; // also the rank-point goal of the match
    std::uint8_t unused40[28] = {};

    static GameMatchEnterBlock Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(GameMatchEnterBlock) == GameMatchEnterBlock::kBytes);
static_assert(offsetof(GameMatchEnterBlock, kind) == 8);
static_assert(offsetof(GameMatchEnterBlock, secondsLeft) == 32);
static_assert(offsetof(GameMatchEnterBlock, nextLevelPoints) == 36);
