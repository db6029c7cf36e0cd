// ReplayTableBlock1: the table as a layout-1 replay records it when recording begins, 216 bytes;
// N player blocks follow it. Its first words are laid out as the application's room update takes
// them, so playback hands the block itself to that update. Bytes no field names are kept as they
// came.
#pragma once

#include <cstddef>
#include <cstdint>

struct ReplayTableBlock1 {
    static constexpr std::size_t kBytes = 216;

    std::int32_t roomId = 0;
    std::int32_t tableId = 0;
    std::int32_t playerCount = 0; // player blocks that follow: the application's seat count
    std::uint8_t zero12[4] = {};
    std::int32_t flags12 = 0;
    std::int32_t silverRoom = 0; // bit 0x4 of flag word 12, as 0 or 1
    std::uint8_t zero24[4] = {};
    std::int32_t bout = 0;   // from the game data
    std::int32_t banker = 0; // chair
    std::uint8_t zero36[20] = {};
    std::int32_t baseScore = 0;
    std::int32_t baseSilver = 0;
    std::int32_t flags13 = 0;
    std::uint8_t zero68[148] = {};

    static ReplayTableBlock1 Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(ReplayTableBlock1) == ReplayTableBlock1::kBytes);
static_assert(offsetof(ReplayTableBlock1, flags12) == 16);
static_assert(offsetof(ReplayTableBlock1, bout) == 28);
static_assert(offsetof(ReplayTableBlock1, baseScore) == 56);
static_assert(offsetof(ReplayTableBlock1, flags13) == 64);
