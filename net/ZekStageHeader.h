// ZekStageHeader: the 16-byte header in front of every codec stage, {method, pre-stage length, 0, 0},
// followed on the wire by a u32 stage length and the stage data. Method and direction codes of the
// codec.
#pragma once

#include <cstddef>
#include <cstdint>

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

    static ZekStageHeader Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(ZekStageHeader) == kZekStageHeaderBytes);
