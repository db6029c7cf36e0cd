// GameLeaveRecord: the body of the leave requests, 96 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Holds a leave request in the order of its bytes: the target's ids and place, the sender's own,
// then the machine id.
struct GameLeaveRecord {
    static constexpr std::size_t kBytes = 96;

    std::int32_t targetUserId = 0;
    std::int32_t roomId = 0;
    std::int32_t table = 0;
    std::int32_t targetSeat = 0;
    std::int32_t notOwn = 0; // 1 when the target is another player
    std::int32_t ownTable = 0;
    std::int32_t ownSeat = 0;
    std::int32_t ownUserId = 0;
    char machineId[32] = {};
    std::uint8_t unused64[32] = {};

    static GameLeaveRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
// Eight 4-byte words take 32 bytes and the two arrays 64, which makes 96 with no padding.
static_assert(sizeof(GameLeaveRecord) == GameLeaveRecord::kBytes);
static_assert(offsetof(GameLeaveRecord, ownUserId) == 28);
static_assert(offsetof(GameLeaveRecord, machineId) == 32);
