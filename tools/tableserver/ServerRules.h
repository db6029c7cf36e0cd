// ServerRules: the game's rules class as the table server runs it. The server's one seeded
// generator draws the deal's shuffle keys and the first chair of the first game, so that a seed
// gives the same games again; later games begin at the chair that finished first in the game
// before. It adds what only the server does to the rules' state: handing the guard to another
// chair when the emperor asks for a card (要牌), the seat state bits the table record shows, and what
// a forced quit costs: a chair that leaves the running round with the others' leave loses as much
// as a round of the mode in force can cost anyone (明保 6 points, 暗保 4, 明独 32, 暗独 16; before
// the choice, the mode a silent choice takes), times the base score and, with a base silver, the
// base silver.
//
// Server thread.
#pragma once

#include <cstdint>
#include <random>

#include "game/CMrVtTable.h"

class ServerRules : public CMrVtTable {
public:
    ServerRules(std::int32_t roomId, std::int32_t tableNumber, std::uint32_t seed);

    // The seeded chair in the first game or when no chair finished first last time; else that chair.
    int ChooseFirstChair() override;
    // Keeps the first-place chair of the game that just ended, for the next game's first chair.
    void RememberFirstPlace();

    // The twin of a card: its copy in the other deck.
    static int TwinCard(int id) { return id < kCardsPerDeckIds ? id + kCardsPerDeckIds : id - kCardsPerDeckIds; }
    // The chair holding the card in its hand, or -1.
    int HolderInHand(int id) const;
    // The guard becomes the chair with its card (the emperor's card request).
    void GiveGuard(int chair, int cardId);
    // Sets or clears seat state bits.
    void SetSeatBits(int chair, DWORD bits, bool on);
    // The forced quit's penalty of the leaving seat (the one-seat settlement's points).
    void GetOneSeatPoints(int seat, std::int32_t& points, std::int32_t& scoreChange,
                          std::int32_t& silverChange) override;

    std::mt19937& Random() { return random_; }

private:
    static constexpr int kCardsPerDeckIds = 54;

    std::mt19937 random_;
    int lastFirstPlace_ = -1;
};
