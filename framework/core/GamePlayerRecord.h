// GamePlayerRecord: a player as the application keeps it (seats and lookers-on) and as the lobby
// sends it, 320 bytes of 32-bit little-endian words and GBK text fields. Bytes the client does not
// use are kept as they came, so a record read and written again is the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct GamePlayerRecord {
    static constexpr std::size_t kBytes = 320;

    std::int32_t userId = 0; // 0: an empty record
    std::int32_t flags = 0;  // bit 0 paid member, bit 12 no chat rate limit
    std::int32_t state = 0;
    std::uint8_t unused12[8] = {};
    char name[32] = {};
    char secondName[16] = {};
    std::int32_t gender = 0;      // 0 male
    std::int32_t passThrough = 0; // an integer the server record carries
    std::int32_t character = 0;   // avatar id
    std::int32_t silver = 0;
    std::int32_t level = 0;
    char levelTitle[16] = {};
    std::int32_t score = 0;
    std::int32_t experience = 0; // minutes
    std::int32_t disconnections = 0;
    std::int32_t netSpeed = 0;
    std::int32_t won = 0;
    std::int32_t lost = 0;
    std::int32_t drawn = 0;
    std::int32_t played = 0;
    std::int32_t experienceSeconds = 0;
    std::int32_t table = 0; // 0-based
    std::int32_t seat = 0;  // for a looker-on, the seat watched
    std::int32_t lookOn = 0;
    std::uint8_t unused152[12] = {};
    std::int32_t cardViewRefusal = 0; // non-zero: requests to see this player's cards are ignored
    std::uint8_t unused168[152] = {};

    // Reads the kBytes at p; writes them at p.
    static GamePlayerRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    bool IsEmpty() const { return userId == 0; }
    std::string Name() const;
    std::string SecondName() const;
    std::string LevelTitle() const;
    // "name[second name]", or the name alone when the second name is empty.
    std::string DisplayName() const;
};
static_assert(sizeof(GamePlayerRecord) == GamePlayerRecord::kBytes);
static_assert(offsetof(GamePlayerRecord, name) == 20);
static_assert(offsetof(GamePlayerRecord, secondName) == 52);
static_assert(offsetof(GamePlayerRecord, gender) == 68);
static_assert(offsetof(GamePlayerRecord, levelTitle) == 88);
static_assert(offsetof(GamePlayerRecord, score) == 104);
static_assert(offsetof(GamePlayerRecord, experienceSeconds) == 136);
static_assert(offsetof(GamePlayerRecord, seat) == 144);
static_assert(offsetof(GamePlayerRecord, cardViewRefusal) == 164);
