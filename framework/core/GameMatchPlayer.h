// GameMatchPlayer: a player of a match (the match info notification, the match enter reply),
// 288 bytes. The application keeps eight of them and projects each into a seat record.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameMatchPlayer {
    static constexpr std::size_t kBytes = 288;

    std::int32_t userId = 0;
    std::int32_t flags = 0;
    std::int32_t gender = 0;
    std::int32_t passThrough = 0;
    std::int32_t character = 0;
    char name[32] = {};
    char secondName[32] = {};
    std::uint8_t unused84[4] = {};
    std::int32_t value88 = 0; // non-zero: the seat shows its rank level
    std::uint8_t unused92[4] = {};
    std::int32_t rankLevel = 0;
    std::int32_t rankPoints = 0;
    std::uint8_t unused104[4] = {};
    std::int32_t won = 0;
    std::int32_t lost = 0;
    std::int32_t drawn = 0;
    std::int32_t detail120 = 0; // carried into the match detail record, not drawn
    std::int32_t detail124 = 0;
    std::uint8_t unused128[56] = {};
    std::int32_t rankKey = 0;
    std::int32_t matchScore = 0;
    std::int32_t matchSilver = 0;
    std::int32_t playerWon = 0;
    std::int32_t playerLost = 0;
    std::int32_t playerDrawn = 0;
    std::int32_t playerPlayed = 0;
    std::int32_t disconnections = 0;
    std::int32_t experienceSeconds = 0;
    std::uint8_t unused220[44] = {};
    std::int32_t nextLevelPoints = 0;
    std::uint8_t unused268[20] = {};

    static GameMatchPlayer Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(GameMatchPlayer) == GameMatchPlayer::kBytes);
static_assert(offsetof(GameMatchPlayer, value88) == 88);
static_assert(offsetof(GameMatchPlayer, rankLevel) == 96);
static_assert(offsetof(GameMatchPlayer, won) == 108);
static_assert(offsetof(GameMatchPlayer, rankKey) == 184);
static_assert(offsetof(GameMatchPlayer, matchSilver) == 192);
static_assert(offsetof(GameMatchPlayer, experienceSeconds) == 216);
static_assert(offsetof(GameMatchPlayer, nextLevelPoints) == 264);
