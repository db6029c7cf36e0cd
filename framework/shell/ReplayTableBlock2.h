// ReplayTableBlock2: the match as a layout-2 replay records it when recording begins, 252 bytes, a
// projection of the application's GameMatchInfo copied back into it when playback begins; N player
// blocks follow it. Bytes no field names are kept as they came.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameMatchInfo;

struct ReplayTableBlock2 {
    static constexpr std::size_t kBytes = 252;
    // The spans of GameMatchInfo the block carries besides its first four words.
    static constexpr std::size_t kValuesAt = 116; // seven words, the last the replay upload switch
    static constexpr std::size_t kValueCount = 7;
    static constexpr std::size_t kText1At = 144;
    static constexpr std::size_t kText1Bytes = 16;
    static constexpr std::size_t kText2At = 160;
    static constexpr std::size_t kText2Bytes = 84; // to the end of the match info

    std::int32_t roomId = 0;
    std::int32_t matchValue = 0;
    std::int32_t tableNumber = 0;
    std::int32_t playerCount = 0; // player blocks that follow
    std::int32_t values[kValueCount] = {};
    char text1[16] = {};
    char text2[192] = {}; // at most kText2Bytes of it are the match info's

    static ReplayTableBlock2 Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    static ReplayTableBlock2 FromMatchInfo(const GameMatchInfo& info);
    // Copies the block's fields back to their places in the match info; the rest keeps its values.
    void ToMatchInfo(GameMatchInfo* info) const;
};
static_assert(sizeof(ReplayTableBlock2) == ReplayTableBlock2::kBytes);
static_assert(offsetof(ReplayTableBlock2, values) == 16);
static_assert(offsetof(ReplayTableBlock2, text1) == 44);
static_assert(offsetof(ReplayTableBlock2, text2) == 60);
