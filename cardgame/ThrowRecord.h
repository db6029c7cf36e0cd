// ThrowRecord: a throw, 320 bytes little-endian: the body of the throw request and of the throw
// notification. Only the first 64 + 4 x nCardCount bytes travel; the ids after those are -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cardgame/UniteRecord.h"

// What a received throw or pass may hold: chairs below seatCount, at most maxIds ids, each -1 or
// below idLimit.
struct CardBodyLimits {
    int seatCount = 0;
    int maxIds = kIdListSize;
    int idLimit = 0;
};

struct ThrowRecord {
    static constexpr std::size_t kBytes = 320;
    static constexpr std::size_t kUniteOffset = 48;
    static constexpr std::size_t kFixedBodyBytes = kUniteOffset + UniteRecord::kHeadBytes; // 64

    std::int32_t nUserID = 0;
    std::int32_t nRoomID = 0;
    std::int32_t nTableNO = 0;
    std::int32_t nChairNO = 0;
    std::int32_t nReserved16 = 0;
    std::int32_t nNextChair = 0; // the sender: the chair after it; the rules: the chair that plays next
    std::int32_t nPlace = 0;     // the thrower's finishing place when this throw emptied its hand
    std::int32_t nSeconds = 0;   // the next chair's clock, filled by the server
    std::uint8_t reserved32[16] = {};
    UniteRecord unite;

    static ThrowRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    // The bytes that travel: the fixed part and nCardCount ids (nCardCount held to 0..64).
    std::vector<std::uint8_t> ToBody() const;
    // Reads a received body, refusing (with the reason in *why) one that is shorter than its fixed
    // part or its ids, counts more ids than the limits allow, or names a chair or an id out of range.
    static bool FromBody(const std::uint8_t* body, std::size_t length, const CardBodyLimits& limits, ThrowRecord& out,
                         std::string* why = nullptr);
};
static_assert(sizeof(ThrowRecord) == ThrowRecord::kBytes);
static_assert(offsetof(ThrowRecord, nChairNO) == 12);
static_assert(offsetof(ThrowRecord, nSeconds) == 28);
static_assert(offsetof(ThrowRecord, unite) == ThrowRecord::kUniteOffset);
