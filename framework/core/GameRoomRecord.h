// GameRoomRecord: the room as the lobby's start-up record describes it, 444 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct GameRoomRecord {
    static constexpr std::size_t kBytes = 444;

    std::int32_t roomId = 0;
    std::uint8_t unused4[8] = {};
    std::int32_t noticeNumber = 0; // names the local notice file
    std::int32_t flags12 = 0;
    char zoneName[64] = {};
    char advertHost[64] = {};
    char noticeHost[64] = {};
    char roomName[64] = {};
    std::int32_t signInValue = 0; // the daily sign-in campaign's room value
    std::uint8_t unused280[12] = {};
    std::int32_t flags13 = 0;
    std::int32_t matchRoomValue = 0; // sent in the match enter record
    std::uint8_t unused300[4] = {};
    std::int32_t enterRoomValue = 0; // sent in the enter records and with 201221
    std::int32_t flags14 = 0;
    std::uint8_t unused312[8] = {};
    std::int32_t hasTitleList = 0; // non-zero: the start-up record carries the title list
    std::uint8_t unused324[4] = {};
    std::int32_t roomListCount = 0; // entries of the room list in the start-up record
    std::uint8_t unused332[112] = {};

    static GameRoomRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(GameRoomRecord) == GameRoomRecord::kBytes);
static_assert(offsetof(GameRoomRecord, flags12) == 16);
static_assert(offsetof(GameRoomRecord, zoneName) == 20);
static_assert(offsetof(GameRoomRecord, roomName) == 212);
static_assert(offsetof(GameRoomRecord, signInValue) == 276);
static_assert(offsetof(GameRoomRecord, flags13) == 292);
static_assert(offsetof(GameRoomRecord, enterRoomValue) == 304);
static_assert(offsetof(GameRoomRecord, flags14) == 308);
static_assert(offsetof(GameRoomRecord, hasTitleList) == 320);
static_assert(offsetof(GameRoomRecord, roomListCount) == 328);
