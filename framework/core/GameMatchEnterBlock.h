// GameMatchEnterBlock: the 68 bytes of the match enter reply that follow its first 260.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameMatchEnterBlock {
    static constexpr std::size_t kBytes = 68;

    std::uint8_t unused0[8] = {};
    std::int32_t kind = 0; // match kind code: 500 after 211199, 600 after 211190
    std::uint8_t unused12[24] = {};
    std::int32_t nextLevelPoints = 0;
    std::uint8_t unused40[28] = {};

    static GameMatchEnterBlock Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(GameMatchEnterBlock) == GameMatchEnterBlock::kBytes);
static_assert(offsetof(GameMatchEnterBlock, kind) == 8);
static_assert(offsetof(GameMatchEnterBlock, nextLevelPoints) == 36);
