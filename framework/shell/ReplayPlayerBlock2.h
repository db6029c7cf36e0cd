// ReplayPlayerBlock2: one player of a layout-2 replay, 180 bytes, a projection of that player's
// GameMatchPlayer taken when recording begins and copied back when playback begins. Bytes no
// field names are kept as they came.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameMatchPlayer;

struct ReplayPlayerBlock2 {
    static constexpr std::size_t kBytes = 180;

    std::int32_t userId = 0;
    std::int32_t flags = 0;
    std::int32_t gender = 0;
    std::int32_t passThrough = 0;
    std::int32_t character = 0;
    char name[32] = {};
    char secondName[16] = {};
    std::int32_t rankLevel = 0;
    std::int32_t rankPoints = 0;
    std::int32_t nextLevelPoints = 0;
    std::uint8_t zero80[4] = {};
    std::int32_t rankKey = 0;
    std::int32_t matchScore = 0;
    std::int32_t matchSilver = 0;
    std::int32_t playerWon = 0;
    std::int32_t playerLost = 0;
    std::int32_t playerDrawn = 0;
    std::int32_t playerPlayed = 0;
    std::int32_t disconnections = 0;
    std::uint8_t zero116[64] = {};

    static ReplayPlayerBlock2 Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    static ReplayPlayerBlock2 FromMatchPlayer(const GameMatchPlayer& player);
    // Copies the block's fields back; the fields it does not carry keep their values.
    void ToMatchPlayer(GameMatchPlayer* player) const;
};
static_assert(sizeof(ReplayPlayerBlock2) == ReplayPlayerBlock2::kBytes);
static_assert(offsetof(ReplayPlayerBlock2, name) == 20);
static_assert(offsetof(ReplayPlayerBlock2, rankLevel) == 68);
static_assert(offsetof(ReplayPlayerBlock2, rankKey) == 84);
static_assert(offsetof(ReplayPlayerBlock2, matchSilver) == 92);
