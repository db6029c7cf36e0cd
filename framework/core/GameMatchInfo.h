// GameMatchInfo: the head of the match info notification, 244 bytes, followed there by its count
// of match player records.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameMatchInfo {
    static constexpr std::size_t kBytes = 244;

    std::int32_t roomId = 0;
    std::int32_t matchValue = 0; // sent in the match enter record and with 201221
    std::int32_t tableNumber = 0;
    std::int32_t playerCount = 0;  // match player records that follow
    std::int32_t washoutRound = 0; // the elimination round; 0 outside one
    std::uint8_t unused20[120] = {};
    std::int32_t replayUpload = 0; // non-zero: saved match replays may be uploaded
    std::uint8_t unused144[100] = {};

    static GameMatchInfo Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(GameMatchInfo) == GameMatchInfo::kBytes);
static_assert(offsetof(GameMatchInfo, playerCount) == 12);
static_assert(offsetof(GameMatchInfo, washoutRound) == 16);
static_assert(offsetof(GameMatchInfo, replayUpload) == 140);
