// GameResultRecord: a finished round as the table's settlement fills it, 432 bytes. Per-seat
// arrays have eight entries, of which the first seatCount are used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Holds one round's outcome in the same layout as its 432-byte record, with every member zero
// until Read fills it. Read builds a new value from bytes and Write puts the members back, while
// LevelTitle turns one seat's fixed text slot into a string. Neither Read nor Write takes a
// length, so callers must supply kBytes bytes. The members are public and nothing checks seatCount
// against kSeats, so code that loops over seats must keep its index below 8.
struct GameResultRecord {
    static constexpr std::size_t kBytes = 432;
    static constexpr int kSeats = 8;

    std::int32_t endKind = 0; // 2, 4 or 8
    std::int32_t resultFlags = 0;
    std::int32_t seatCount = 0;
    std::int32_t bout = 0;
    std::int32_t banker = 0;
    std::int32_t side[kSeats] = {};
    std::int32_t bankerSide = 0;
    std::int32_t points[kSeats] = {};
    std::int32_t baseScore = 0;
    std::int32_t baseSilver = 0;
    std::int32_t scoreBefore[kSeats] = {};
    std::int32_t silverBefore[kSeats] = {};
    std::int32_t scoreChange[kSeats] = {};
    std::int32_t silverChange[kSeats] = {};
    std::int32_t fee[kSeats] = {};
    std::int32_t newLevel[kSeats] = {};
    // Sixteen bytes per seat: seat 3's title starts at 288 + 3 * 16 = 336. Go through LevelTitle,
    // which also checks the seat.
    char levelTitle[kSeats][16] = {};
    std::int32_t startBase = 0;
    std::int32_t notPlayingMask = 0; // bit i: seat i has no playing player; its record is kept
    std::uint8_t unused424[8] = {};

    static GameResultRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    std::string LevelTitle(int seat) const;
};
// These checks stop the build when a member is moved or resized; the offsets must match those in
// the field table.
static_assert(sizeof(GameResultRecord) == GameResultRecord::kBytes);
static_assert(offsetof(GameResultRecord, side) == 20);
static_assert(offsetof(GameResultRecord, bankerSide) == 52);
static_assert(offsetof(GameResultRecord, points) == 56);
static_assert(offsetof(GameResultRecord, baseScore) == 88);
static_assert(offsetof(GameResultRecord, scoreBefore) == 96);
static_assert(offsetof(GameResultRecord, silverBefore) == 128);
static_assert(offsetof(GameResultRecord, scoreChange) == 160);
static_assert(offsetof(GameResultRecord, silverChange) == 192);
static_assert(offsetof(GameResultRecord, fee) == 224);
static_assert(offsetof(GameResultRecord, newLevel) == 256);
static_assert(offsetof(GameResultRecord, levelTitle) == 288);
static_assert(offsetof(GameResultRecord, startBase) == 416);
static_assert(offsetof(GameResultRecord, notPlayingMask) == 420);
