// Fixed deals for the game's tests: the 100 kept cards, a key source that makes the shuffle give a
// chosen order, and the order that gives each chair a chosen hand. Test thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/CMrVtTable.h"

// The 100 ids the deal keeps, ascending.
std::vector<std::int32_t> KeptCards();
// The ids of the value's cards among the kept ones ("3" is 2, jokers 14 and 15), ascending.
std::vector<std::int32_t> KeptOfValue(int value);
// A key source under which the shuffle leaves the kept cards in the given order (entry k = order[k]).
CMrVtTable::KeySource KeysFor(const std::vector<std::int32_t>& order);
// The entry order that deals hands[c] to chair c from the banker (each 20 ids).
std::vector<std::int32_t> OrderFor(const std::array<std::vector<std::int32_t>, 5>& hands, int banker);
// Hands grouped by value: chair 0 (the emperor) all "5"s and "6"s and the "3" with three "4"s;
// chair 1 (the guard) the "7"s, "8"s and the other four "4"s; chair 2 the "9"s, "10"s and four
// "2"s; chair 3 the "J"s, "Q"s and the other "2"s; chair 4 the "K"s, "A"s and the four jokers.
std::array<std::vector<std::int32_t>, 5> GroupHands();

// A table whose banker and shuffle the test gives, and whose state it may arrange.
class ScriptTable : public CMrVtTable {
public:
    void DealFixed(int banker, const std::vector<std::int32_t>& order);
    void DealHands(int banker, const std::array<std::vector<std::int32_t>, 5>& hands);
    // Play starts: the mode, the emperor to throw, no standing throw.
    void StartPlay(int mode);
    int ChooseFirstChair() override { return banker_; }

    void SetPlaces(const std::array<int, 5>& places);
    void SetFinished(const std::array<int, 5>& finished);
    void SetBonus(const std::array<int, 5>& bonus);
    void SetRoleChairs(int emperor, int guard);
    void SetBaseScore(int base) { baseScore_ = base; }
    void SetBout(int bout) { bout_ = bout; }
    bool EndTest() { return RunEndTest(); }

    // Throws the ids for the chair as the server's record would carry them; returns CheckThrow's
    // number, and applies the throw when it is 0 (then *ended tells whether the game ended).
    int Throw(int chair, const std::vector<std::int32_t>& ids, bool* ended = nullptr, ThrowRecord* out = nullptr);
    // Passes for the chair; false when the pass is refused.
    bool Pass(int chair, PassRecord* out = nullptr);
    std::vector<std::int32_t> Hand(int chair) const;

private:
    int banker_ = 0;
};
