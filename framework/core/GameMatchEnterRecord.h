// GameMatchEnterRecord: the body of the match enter request, 176 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameMatchEnterRecord {
    static constexpr std::size_t kBytes = 176;

    std::int32_t userId = 0;
    std::int32_t flags = 0;
    std::int32_t gameId = 0;
    std::int32_t matchValue = 0; // the match info's value
    std::int32_t roomId = 0;
    std::int32_t table = 0;
    std::int32_t seat = 0;
    char machineId[32] = {};
    std::int32_t lookOn = 0;
    std::int32_t matchRoomValue = 0; // the room record's match value
    std::int32_t enterRoomValue = 0; // the room record's enter value
    std::uint8_t unused72[104] = {};

    static GameMatchEnterRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(GameMatchEnterRecord) == GameMatchEnterRecord::kBytes);
static_assert(offsetof(GameMatchEnterRecord, machineId) == 28);
static_assert(offsetof(GameMatchEnterRecord, lookOn) == 60);
static_assert(offsetof(GameMatchEnterRecord, enterRoomValue) == 68);
