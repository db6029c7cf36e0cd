// LobbyStartupRecord: the lobby's start-up record in a game room (copy-data type 1), read and checked
// whole before anything of it is used:
//
//   +0     GameRoomRecord (444 bytes); its +320 says a title list follows, its +328 (n) a room list
//   +444   GameTableRecord (176 bytes); +8 the seated count s (0-8), +12 the looker-on count k (0-64)
//   +620   s seated GamePlayerRecords (320 bytes each), each seat number (+144) within the table
//          then k looker-on GamePlayerRecords
//          then, with a title list, 360 bytes of text, items separated by '|'
//          then, with n > 0, the room list: (n + 2) x 64 bytes, a 128-byte head {+8 n again,
//          +12 the list's mode} and n entries of 64 bytes
//
// The record must hold every part its counts announce. Any thread; a value type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/GamePlayerRecord.h"
#include "framework/core/GameRoomRecord.h"
#include "framework/core/GameTableRecord.h"

struct LobbyStartupRecord {
    static constexpr std::size_t kFixedBytes = GameRoomRecord::kBytes + GameTableRecord::kBytes;
    static constexpr std::size_t kTitleListBytes = 360;
    static constexpr std::size_t kRoomEntryBytes = 64;
    static constexpr int kMaxSeated = 8;
    static constexpr int kMaxLookOn = 64;

    // Reads the record of length bytes; seatLimit is the number of seats at the client's table.
    // False, with *error saying what does not hold, for a record that is cut short, announces more
    // players than the client keeps, or seats a player outside the table.
    static bool Parse(const std::uint8_t* record, std::size_t length, int seatLimit, LobbyStartupRecord* out,
                      std::string* error);
    // The record's bytes as the lobby sends them: the room and table records as they are (their
    // counts are not made to agree with the lists), the players, the title list when the room says
    // so, and the room list head with the entries when the room's count is above 0.
    std::vector<std::uint8_t> Write() const;

    GameRoomRecord room;
    GameTableRecord table;
    std::vector<GamePlayerRecord> seated;
    std::vector<GamePlayerRecord> lookers;
    bool hasTitleList = false;
    std::string titleList; // up to its first zero, at most 360 bytes
    // The room list, when the record has one and its head repeats its count.
    bool hasRoomList = false;
    std::int32_t roomListMode = 0;
    std::vector<std::array<std::uint8_t, kRoomEntryBytes>> rooms;
};
