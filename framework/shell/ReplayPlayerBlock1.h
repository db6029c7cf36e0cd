// ReplayPlayerBlock1: one seat's player in a layout-1 replay, 192 bytes, a projection of the
// seat's GamePlayerRecord taken when recording begins and copied back when playback begins.
// Bytes no field names are kept as they came.
#pragma once

#include <cstddef>
#include <cstdint>

struct GamePlayerRecord;

struct ReplayPlayerBlock1 {
    static constexpr std::size_t kBytes = 192;

    std::int32_t userId = 0;
    std::int32_t flags = 0;
    std::int32_t state = 0;
    std::int32_t seat = 0;
    std::int32_t gender = 0;
    std::int32_t passThrough = 0;
    std::int32_t character = 0;
    char name[32] = {};
    char secondName[16] = {};
    std::int32_t silver = 0;
    std::int32_t level = 0;
    char levelTitle[16] = {};
    std::int32_t score = 0;
    std::int32_t disconnections = 0;
    std::int32_t won = 0;
    std::int32_t lost = 0;
    std::int32_t drawn = 0;
    std::int32_t played = 0;
    std::int32_t experienceSeconds = 0;
    std::uint8_t zero128[64] = {};

    static ReplayPlayerBlock1 Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    // The seat's record projected into a block; texts are cut to their fields with a terminator.
    static ReplayPlayerBlock1 FromPlayer(const GamePlayerRecord& player);
    // Copies the block's fields back into the record; the fields it does not carry keep their values.
    void ToPlayer(GamePlayerRecord* player) const;
};
static_assert(sizeof(ReplayPlayerBlock1) == ReplayPlayerBlock1::kBytes);
static_assert(offsetof(ReplayPlayerBlock1, name) == 28);
static_assert(offsetof(ReplayPlayerBlock1, silver) == 76);
static_assert(offsetof(ReplayPlayerBlock1, levelTitle) == 84);
static_assert(offsetof(ReplayPlayerBlock1, won) == 108);
