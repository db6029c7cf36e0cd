// CardEntry: what a card table knows of one card, 8 ints: the id and its value, suit and rank, its
// state, its holder, its position (in the deal, then in its throw) and the card count of its throw
// (for a card in a hand: its holder's hand count when a table record is built).
#pragma once

#include <cstddef>
#include <cstdint>

// Card states.
constexpr std::int32_t CS_NOT_DEALT = 0;
constexpr std::int32_t CS_IN_HAND = 1;
constexpr std::int32_t CS_ON_TABLE = 2; // thrown in the current trick
constexpr std::int32_t CS_PLAYED = 3;   // thrown in an earlier trick

struct CardEntry {
    static constexpr std::size_t kBytes = 32;

    std::int32_t nCardID = -1;
    std::int32_t nValue = 0;
    std::int32_t nSuit = 0;
    std::int32_t nRank = 0;
    std::int32_t nState = CS_NOT_DEALT;
    std::int32_t nHolder = -1;
    std::int32_t nPosition = 0;
    std::int32_t nCount = 0;

    static CardEntry Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    bool operator==(const CardEntry&) const = default;
};
static_assert(sizeof(CardEntry) == CardEntry::kBytes);
