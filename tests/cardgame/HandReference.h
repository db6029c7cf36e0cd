// A brute-force reference of the card layer's hand analysis for the tests, written from the rules
// of the combination types and not from the searches: a set of cards is classified by what it is
// as a whole, and the combinations a hand holds are found by going through every subset of the
// hand's value groups. No wild cards (the card layer has none). Test thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct RefUnite {
    int type;
    int key;
};

// The card layer's value order at a level: jokers 21 and 22, the level value 20, else the value.
int RefOrder(int value, int level);

// Every type of the card layer that the set forms as a whole, with its key, in the order in which the
// analysis tries the types.
std::vector<RefUnite> RefClassify(const std::vector<std::int32_t>& ids, int level);

// The combinations a hand holds, found through every subset of its value groups (taken once).
class RefHand {
public:
    RefHand(std::vector<std::int32_t> hand, int decks, int level);

    // The distinct keys, ascending, of the combinations of a type that the hand holds. For the runs
    // the length is given (values of a straight; pairs, triples, or triple-and-pair groups of a plane);
    // bombs count the sizes 4 up to 4 x decks, big bombs 6 to 10.
    std::vector<int> CandidateKeys(int type, int length) const;
    // The distinct values present, ascending.
    const std::vector<int>& Values() const { return values_; }

private:
    std::vector<std::int32_t> hand_;
    int decks_;
    int level_;
    std::vector<int> values_;
    int counts_[16] = {};
    std::vector<std::vector<int>> runs_;        // every subset of the value groups that is a run
    std::vector<std::vector<int>> suitRuns_[4]; // the same over each suit's cards, five values only
};

// True when part's ids are distinct and all in hand.
bool RefIsPartOf(const std::vector<std::int32_t>& part, const std::vector<std::int32_t>& hand);
