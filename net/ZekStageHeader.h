// ZekStageHeader: the 16-byte header in front of every codec stage, {method, pre-stage length, 0, 0},
// followed on the wire by a u32 stage length and the stage data. Method and direction codes of the
// codec.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/ZekBytes.h"

constexpr std::uint32_t kZekMethodStored = 0;
constexpr std::uint32_t kZekMethodAes = 0x100;
constexpr std::uint32_t kZekMethodZlib = 0x400;
// The direction bit added to a method for one call of a stage object; never part of the settings.
constexpr std::uint32_t kZekEncode = 1;
constexpr std::uint32_t kZekDecode = 2;

constexpr std::size_t kZekStageHeaderBytes = 16;
constexpr std::size_t kZekStagePrefixBytes = 20; // header and stage length word

struct ZekStageHeader {
    std::uint32_t method = 0;
    std::uint32_t preStageLength = 0; // the data's length before the stage
    std::uint32_t reserved8 = 0;
    std::uint32_t reserved12 = 0;

    // Inline: the codec reads or writes one per stage of every message, and a call, or the copy of
    // words it does not use, costs more than the words themselves.
    static ZekStageHeader Read(const std::uint8_t* p)
    {
        ZekStageHeader h;
        h.method = LoadLe32(p + 0);
        h.preStageLength = LoadLe32(p + 4);
        h.reserved8 = LoadLe32(p + 8);
        h.reserved12 = LoadLe32(p + 12);
        return h;
    }
    void Write(std::uint8_t* p) const
    {
        StoreLe32(p + 0, method);
        StoreLe32(p + 4, preStageLength);
        StoreLe32(p + 8, reserved8);
        StoreLe32(p + 12, reserved12);
    }
};
static_assert(sizeof(ZekStageHeader) == kZekStageHeaderBytes);
