// CardPlayState: what the card table view reads of a game's play state: the chair of the throw to
// beat (-1 while the player on turn leads freely), that throw, and the seat status words (bits 0x20
// and 0x8: the player is away). A game keeps these fields at the head of its own play state and
// hands the view a pointer to them. In memory only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cardgame/UniteRecord.h"

struct CardPlayState {
    std::int32_t nLastThrowChair = -1;
    UniteRecord lastThrow;
    std::int32_t nCardsDealt = 0;
    std::int32_t nLevel = 0;
    std::int32_t dwSeatStates[8] = {};
};
// The game's play state begins with these fields at these places.
static_assert(offsetof(CardPlayState, lastThrow) == 4);
static_assert(offsetof(CardPlayState, dwSeatStates) == 71 * 4);
