// GameMatchRecord: the match from the lobby in match mode, 1480 bytes; the framework reads its
// name (also the window title) and the base address of the award pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct GameMatchRecord {
    static constexpr std::size_t kBytes = 1480;

    std::uint8_t unused0[72] = {};
    char matchName[128] = {};
    char awardUrl[256] = {};
    std::int32_t feeKind = 0; // the sign-up fee: 1 silver, 2 coins
    std::int32_t fee = 0;
    std::uint8_t unused464[1016] = {};

    static GameMatchRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    std::string MatchName() const;
    std::string AwardUrl() const;
};
static_assert(sizeof(GameMatchRecord) == GameMatchRecord::kBytes);
static_assert(offsetof(GameMatchRecord, matchName) == 72);
static_assert(offsetof(GameMatchRecord, awardUrl) == 200);
static_assert(offsetof(GameMatchRecord, feeKind) == 456);
