// GameEnterRecord: the body of the enter request, 108 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameEnterRecord {
    static constexpr std::size_t kBytes = 108;

    std::int32_t userId = 0;
    std::int32_t flags = 0; // the own player record's flag word
    std::int32_t gameId = 0;
    std::int32_t roomId = 0;
    std::int32_t table = 0;
    std::int32_t seat = 0;
    char machineId[32] = {};
    std::int32_t lookOn = 0;
    std::uint8_t unused60[12] = {};
    std::int32_t enterExtra = 0;
    std::uint8_t unused76[12] = {};
    std::int32_t roomValue = 0; // the room record's enter value
    std::uint8_t unused92[16] = {};

    static GameEnterRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(GameEnterRecord) == GameEnterRecord::kBytes);
static_assert(offsetof(GameEnterRecord, machineId) == 24);
static_assert(offsetof(GameEnterRecord, lookOn) == 56);
static_assert(offsetof(GameEnterRecord, enterExtra) == 72);
static_assert(offsetof(GameEnterRecord, roomValue) == 88);
