// LobbyMatchStartupRecord: the lobby's start-up record in a match room (copy-data type 1), 2548
// bytes: a 572-byte room block whose first 444 bytes are the GameRoomRecord (its 32-bit value at
// offset 288 is the period of the match notice), the GameTableRecord at 572, the own
// GamePlayerRecord at 748 and the GameMatchRecord at 1068. Any thread; a value type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/GameMatchRecord.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/core/GameRoomRecord.h"
#include "framework/core/GameTableRecord.h"

struct LobbyMatchStartupRecord {
    static constexpr std::size_t kBytes = 2548;
    static constexpr std::size_t kTableAt = 572;
    static constexpr std::size_t kPlayerAt = 748;
    static constexpr std::size_t kMatchAt = 1068;
    static constexpr std::size_t kNoticePeriodAt = 288;

    // False, with *error set, for a record shorter than 2548 bytes.
    static bool Parse(const std::uint8_t* record, std::size_t length, LobbyMatchStartupRecord* out, std::string* error);

    GameRoomRecord room;
    std::uint32_t noticePeriodSeconds = 0;
    GameTableRecord table;
    GamePlayerRecord own;
    GameMatchRecord match;
};
static_assert(LobbyMatchStartupRecord::kMatchAt + GameMatchRecord::kBytes == LobbyMatchStartupRecord::kBytes);
static_assert(LobbyMatchStartupRecord::kPlayerAt + GamePlayerRecord::kBytes == LobbyMatchStartupRecord::kMatchAt);
static_assert(LobbyMatchStartupRecord::kTableAt + GameTableRecord::kBytes == LobbyMatchStartupRecord::kPlayerAt);
