// MatchDetailRecord: a player's match detail as the detail box draws it, 160 bytes: the body of
// the server's match detail notification, or built here from the player's GameMatchPlayer. The
// box draws the character, the name, the rank fields, the game counts and this match's counts;
// the other fields are carried along. Any thread; a value type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct GameMatchPlayer;

struct MatchDetailRecord {
    static constexpr std::size_t kBytes = 160;

    std::int32_t userId = 0;
    std::int32_t extra4[3] = {};
    std::int32_t character = 0;
    char name[32] = {};
    char secondName[16] = {};
    std::int32_t rankLevel = 0; // frame of the rank image
    std::int32_t rankPoints = 0;
    std::int32_t nextLevelPoints = 0;
    std::int32_t won = 0;
    std::int32_t lost = 0;
    std::int32_t drawn = 0;
    std::int32_t extra92[2] = {};
    std::int32_t zero100 = 0;
    std::int32_t extra104[3] = {};
    std::int32_t matchWon = 0; // this match's
    std::int32_t matchLost = 0;
    std::int32_t matchDrawn = 0;
    std::int32_t extra128[2] = {};
    std::uint8_t unused136[24] = {};

    // The record of a body; none for a body shorter than the record.
    static std::optional<MatchDetailRecord> FromBody(const std::uint8_t* body, std::size_t length);
    static MatchDetailRecord FromMatchPlayer(const GameMatchPlayer& player);
    static MatchDetailRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    std::string Name() const;
};
static_assert(sizeof(MatchDetailRecord) == MatchDetailRecord::kBytes);
static_assert(offsetof(MatchDetailRecord, character) == 16);
static_assert(offsetof(MatchDetailRecord, rankLevel) == 68);
static_assert(offsetof(MatchDetailRecord, matchWon) == 116);
