// LobbyLeaveRecord: the record that tells the lobby the client leaves (copy-data type 2, or 5 after
// the connection broke during a game), 188 bytes, plain: 47 integers, all zero but the first ten.
#pragma once

#include <cstddef>
#include <cstdint>

struct LobbyLeaveRecord {
    static constexpr std::size_t kBytes = 188;

    std::int32_t reason = 0; // the caller's; 0 after a failed connect
    std::int32_t userId = 0;
    std::int32_t table = 0;
    std::int32_t seat = 0;
    std::int32_t requiredMajor = 0; // the version the server asked for (0: none)
    std::int32_t lookOn = 0;
    std::int32_t playingAtBreak = 0; // a game was going on when the connection broke
    std::int32_t gameId = 0;
    std::int32_t requiredMinor = 0;
    std::int32_t roomId = 0;
    std::int32_t unused40[37] = {};

    static LobbyLeaveRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(LobbyLeaveRecord) == LobbyLeaveRecord::kBytes);
static_assert(offsetof(LobbyLeaveRecord, requiredMajor) == 16);
static_assert(offsetof(LobbyLeaveRecord, requiredMinor) == 32);
static_assert(offsetof(LobbyLeaveRecord, roomId) == 36);
