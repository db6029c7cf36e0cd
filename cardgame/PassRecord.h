// PassRecord: a pass, 56 bytes little-endian: the body of the pass request and notification. Note
// the chair at 8 and the table at 12, the other way round from the throw record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cardgame/ThrowRecord.h"

struct PassRecord {
    static constexpr std::size_t kBytes = 56;

    std::int32_t nUserID = 0;
    std::int32_t nRoomID = 0;
    std::int32_t nChairNO = 0;
    std::int32_t nTableNO = 0;
    std::int32_t nNextChair = 0; // the sender: the chair whose throw stands; the rules: the chair that plays next
    std::int32_t nTrickOver = 0; // 1 when everyone else passed
    std::int32_t nWinner = 0;    // the chair whose throw won the trick
    std::int32_t nReserved28 = 0;
    std::int32_t nSeconds = 0; // the next chair's clock, filled by the server
    std::uint8_t reserved36[20] = {};

    static PassRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
    // Reads a received body, refusing (with the reason in *why) a short one or one whose chairs are
    // out of range.
    static bool FromBody(const std::uint8_t* body, std::size_t length, const CardBodyLimits& limits, PassRecord& out,
                         std::string* why = nullptr);
};
static_assert(sizeof(PassRecord) == PassRecord::kBytes);
static_assert(offsetof(PassRecord, nChairNO) == 8);
static_assert(offsetof(PassRecord, nSeconds) == 32);
static_assert(offsetof(PassRecord, reserved36) == 36);
