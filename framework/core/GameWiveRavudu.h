// GameWiveRavudu: a player as the game server sends it (enter replies, the join and table-list
// notifications) and as the client sends its own with the enter request; 136 bytes. The
// application converts it to and from its player record field by field.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameWiveRavudu {
    static constexpr std::size_t kBytes = 136;

    std::int32_t userId = 0;
    std::int32_t flags = 0;
    std::int32_t state = 0;
    std::int32_t table = 0;
    std::int32_t seat = 0;
    std::int32_t gender = 0;
    std::int32_t passThrough = 0;
    std::int32_t netSpeed = 0;
    std::int32_t character = 0;
    char name[32] = {};
    char secondName[16] = {};
    std::int32_t silver = 0;
    std::int32_t level = 0; // index into the room's title list
    std::int32_t score = 0;
    std::int32_t disconnections = 0;
    std::int32_t won = 0;
    std::int32_t lost = 0;
    std::int32_t drawn = 0;
    std::int32_t played = 0;
    std::int32_t experienceSeconds = 0;
    std::uint8_t unused120[16] = {};

    static GameWiveRavudu Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(GameWiveRavudu) == GameWiveRavudu::kBytes);
static_assert(offsetof(GameWiveRavudu, name) == 36);
static_assert(offsetof(GameWiveRavudu, secondName) == 68);
static_assert(offsetof(GameWiveRavudu, silver) == 84);
static_assert(offsetof(GameWiveRavudu, experienceSeconds) == 116);
