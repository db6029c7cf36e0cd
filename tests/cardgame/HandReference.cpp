/*
 * Works out by plain enumeration which readings a card set has and which keys a search through a
 * hand should visit, as a yardstick for the card table. Ids are first reduced to values, suits and
 * counts per value, and both halves build on those. RefClassify tests a whole set against each
 * type in a fixed order. RefHand lists the possible runs once when it is built, and CandidateKeys
 * then filters them for each type and length. It shares the type constants with the table but
 * calls none of its code, so a mistake there is not copied here.
 */
#include "HandReference.h"

#include <algorithm>
#include <array>
#include <set>

#include "cardgame/UniteRecord.h"

namespace {

using Counts = std::array<int, 16>;

// Decks repeat every 54 ids: 60 becomes 6 and gives value 7, and 106 becomes 52 and gives the
// joker value 14.
int Value(int id)
{
    const int card = id % 54;
    return card == 52 ? 14 : card == 53 ? 15 : card % 13 + 1;
}

// Jokers get 5, outside the suits 0 to 3, so they never enter a suit's runs.
int Suit(int id)
{
    const int card = id % 54;
    return card >= 52 ? 5 : card / 13;
}

// Expects lists without padding: a -1 would land in slot 0, which the loops over values skip, but
// it would still count towards the size of the set.
Counts CountOf(const std::vector<std::int32_t>& ids)
{
    Counts c{};
    for (int id : ids) {
        ++c[static_cast<std::size_t>(Value(id))];
    }
    return c;
}

// The values of a bit set (bit v for value v), ascending.
std::vector<int> ValuesOf(unsigned bits)
{
    std::vector<int> values;
    for (int v = 0; v < 16; ++v) {
        if ((bits >> v) & 1U) {
            values.push_back(v);
        }
    }
    return values;
}

// A run: consecutive values from the "3" to the "A".
bool IsRun(const std::vector<int>& values)
{
    // The values must come in ascending order, since only the first and last are checked against
    // the limits. Value 1 (the "2") and the jokers 14 and 15 fall outside.
    if (values.empty() || values.front() < 2 || values.back() > 13) {
        return false;
    }
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] != values[i - 1] + 1) {
            return false;
        }
    }
    return true;
}

// Every subset of the value groups present in counts, as bit sets.
std::vector<unsigned> Subsets(const Counts& c)
{
    std::vector<int> present;
    for (int v = 1; v < 16; ++v) {
        if (c[static_cast<std::size_t>(v)] > 0) {
            present.push_back(v);
        }
    }
    std::vector<unsigned> all;
    // Starts at 1 to leave out the empty subset. The mask counts positions in present, not values:
    // with the values 2 and 5 present, mask 2 means value 5 and sets bit 5.
    for (unsigned mask = 1; mask < (1U << present.size()); ++mask) {
        unsigned bits = 0;
        for (std::size_t i = 0; i < present.size(); ++i) {
            if ((mask >> i) & 1U) {
                bits |= 1U << present[i];
            }
        }
        all.push_back(bits);
    }
    return all;
}

} // namespace

// Ranks a value for comparison: the level value goes to 20, above the A at 13 and below the jokers
// at 21 and 22.
int RefOrder(int value, int level)
{
    if (value == 14) {
        return 21;
    }
    if (value == 15) {
        return 22;
    }
    return value == level ? 20 : value;
}

// Lists the readings that use up the whole set. The order of the blocks is part of the result,
// because the tests compare it with the table's list position by position; an empty set has no
// reading, not even UT_ANY.
std::vector<RefUnite> RefClassify(const std::vector<std::int32_t>& ids, int level)
{
    std::vector<RefUnite> out;
    const int n = static_cast<int>(ids.size());
    if (n == 0) {
        return out;
    }
    const Counts c = CountOf(ids);
    std::vector<int> values;
    for (int v = 1; v < 16; ++v) {
        if (c[static_cast<std::size_t>(v)] > 0) {
            values.push_back(v);
        }
    }
    const auto count = [&](int v) { return c[static_cast<std::size_t>(v)]; };
    const bool oneValue = values.size() == 1;
    const auto everyCount = [&](int k) {
        return std::all_of(values.begin(), values.end(), [&](int v) { return count(v) == k; });
    };

    if (n == 1) {
        out.push_back({UT_SINGLE, RefOrder(values[0], level)});
    }
    if (n == 2 && oneValue) {
        out.push_back({UT_PAIR, RefOrder(values[0], level)});
    }
    if (n == 3 && oneValue) {
        out.push_back({UT_TRIPLE, RefOrder(values[0], level)});
    }
    if (n == 5 && values.size() == 2) {
        for (int t : values) {
            for (int p : values) {
                if (t != p && count(t) == 3 && count(p) == 2) {
                    // The factor 10000 lets the triple decide before the pair: at level 5, three
                    // of value 5 with two of value 9 give 20 * 10000 + 9 = 200009.
                    out.push_back({UT_TRIPLE_PAIR, RefOrder(t, level) * 10000 + RefOrder(p, level)});
                }
            }
        }
    }
    if (n == 5 && values.size() == 5 && IsRun(values)) {
        out.push_back({UT_STRAIGHT, values[0] + 100});
    }
    const int runLength = static_cast<int>(values.size());
    if (n >= 4 && everyCount(2) && IsRun(values) && runLength >= 2) {
        out.push_back({UT_PAIR_STRAIGHT, runLength * 1000 + values[0]});
    }
    if (n >= 6 && everyCount(3) && IsRun(values) && runLength >= 2) {
        out.push_back({UT_TRIPLE_STRAIGHT, runLength * 1000 + values[0]});
    }
    if (n >= 10 && n % 5 == 0) {
        std::vector<int> triples;
        std::vector<int> pairs;
        bool shaped = true;
        for (int v : values) {
            const int k = count(v);
            // A value held five times serves both the triple run and the pair run, so it goes into
            // both lists. Five cards each of 3 and 4 give triples {3, 4} and pairs {3, 4}, length
            // 2 and key 20303. Four of a value fit neither and spoil the shape.
            shaped = shaped && (k == 2 || k == 3 || k == 5);
            if (k == 3 || k == 5) {
                triples.push_back(v);
            }
            if (k == 2 || k == 5) {
                pairs.push_back(v);
            }
        }
        const int length = n / 5;
        if (shaped && static_cast<int>(triples.size()) == length && static_cast<int>(pairs.size()) == length &&
            IsRun(triples) && IsRun(pairs)) {
            out.push_back({UT_PLANE, length * 10000 + 100 * triples[0] + pairs[0]});
        }
    }
    if (n >= 4 && oneValue) {
        out.push_back({UT_BOMB, RefOrder(values[0], level) + 10000 * (n - 4)});
    }
    if (n == 5 && values.size() == 5) {
        std::set<int> suits;
        for (int id : ids) {
            suits.insert(Suit(id));
        }
        const bool oneSuit = suits.size() == 1 && *suits.begin() < 4;
        // The values are ascending, so the A stands last here although it is the low end of this
        // run. Its key 100 ranks below that of any other straight flush.
        if (oneSuit && values == std::vector<int>{1, 2, 3, 4, 13}) {
            out.push_back({UT_STRAIGHT_FLUSH, 100});
        } else if (oneSuit && values[0] >= 1 && values[4] == values[0] + 4 && values[4] <= 13) {
            // Five different ascending values that span four must be consecutive, so checking the
            // two ends is enough.
            out.push_back({UT_STRAIGHT_FLUSH, values[0] + 100});
        }
    }
    if (n >= 6 && n <= 8 && oneValue) {
        // Comes in addition to the UT_BOMB reading above, with the same key.
        out.push_back({UT_BIG_BOMB, RefOrder(values[0], level) + 10000 * (n - 4)});
    }
    if (n == 4 && count(14) == 2 && count(15) == 2) {
        out.push_back({UT_JOKER_BOMB, 1});
    }
    out.push_back({UT_ANY, 1});
    return out;
}

// Does the expensive work once, up to 32767 subsets for fifteen values, since the tests ask for
// keys of many types and lengths per hand. The counts are taken from hand_ because the parameter
// has been moved from by then.
RefHand::RefHand(std::vector<std::int32_t> hand, int decks, int level)
    : hand_(std::move(hand)), decks_(decks), level_(level)
{
    const Counts c = CountOf(hand_);
    for (int v = 0; v < 16; ++v) {
        counts_[v] = c[static_cast<std::size_t>(v)];
        if (v > 0 && counts_[v] > 0) {
            values_.push_back(v);
        }
    }
    for (unsigned bits : Subsets(c)) {
        std::vector<int> values = ValuesOf(bits);
        if (IsRun(values)) {
            runs_.push_back(std::move(values));
        }
    }
    for (int suit = 0; suit < 4; ++suit) {
        std::vector<std::int32_t> ofSuit;
        for (int id : hand_) {
            if (Suit(id) == suit) {
                ofSuit.push_back(id);
            }
        }
        for (unsigned bits : Subsets(CountOf(ofSuit))) {
            std::vector<int> values = ValuesOf(bits);
            // Keeps any five values of a suit, not just consecutive ones; CandidateKeys sorts out
            // the real runs, including the one with the low A that IsRun would refuse.
            if (values.size() == 5) {
                suitRuns_[suit].push_back(std::move(values));
            }
        }
    }
}

// Gives the keys that a search must visit, weakest first. The set drops keys that arise more than
// once, such as two cards of the same value for singles, and keeps the rest ascending. The length
// matters only for runs and planes.
std::vector<int> RefHand::CandidateKeys(int type, int length) const
{
    std::set<int> keys;
    const auto count = [&](int v) { return counts_[v]; };
    const int level = level_;
    switch (type) {
    case UT_SINGLE:
        for (int id : hand_) {
            keys.insert(RefOrder(Value(id), level));
        }
        break;
    case UT_PAIR:
    case UT_TRIPLE:
        for (int v : values_) {
            // At least this many, not exactly as in RefClassify: a hand may hold more cards of a
            // value than the find uses.
            if (count(v) >= (type == UT_PAIR ? 2 : 3)) {
                keys.insert(RefOrder(v, level));
            }
        }
        break;
    case UT_TRIPLE_PAIR:
        for (int t : values_) {
            for (int p : values_) {
                if (t != p && count(t) >= 3 && count(p) >= 2) {
                    keys.insert(RefOrder(t, level) * 10000 + RefOrder(p, level));
                }
            }
        }
        break;
    case UT_STRAIGHT:
    case UT_PAIR_STRAIGHT:
    case UT_TRIPLE_STRAIGHT: {
        const int per = type == UT_STRAIGHT ? 1 : type == UT_PAIR_STRAIGHT ? 2 : 3;
        for (const auto& values : runs_) {
            if (static_cast<int>(values.size()) != length ||
                !std::all_of(values.begin(), values.end(), [&](int v) { return count(v) >= per; })) {
                continue;
            }
            keys.insert(type == UT_STRAIGHT ? values[0] + 100 : length * 1000 + values[0]);
        }
        break;
    }
    case UT_PLANE:
        for (const auto& triples : runs_) {
            if (static_cast<int>(triples.size()) != length) {
                continue;
            }
            for (const auto& pairs : runs_) {
                if (pairs.size() != triples.size()) {
                    continue;
                }
                // Adds up both runs before comparing with the hand, so a value that lies in both
                // needs five cards.
                int need[16] = {};
                for (int v : triples) {
                    need[v] += 3;
                }
                for (int v : pairs) {
                    need[v] += 2;
                }
                bool fits = true;
                for (int v = 0; v < 16; ++v) {
                    fits = fits && need[v] <= count(v);
                }
                if (fits) {
                    keys.insert(length * 10000 + 100 * triples[0] + pairs[0]);
                }
            }
        }
        break;
    case UT_BOMB:
    case UT_BIG_BOMB: {
        const int lo = type == UT_BOMB ? 4 : 6;
        const int hi = type == UT_BOMB ? 4 * decks_ : 10;
        for (int v : values_) {
            // Each size up to the number held is a find of its own: six cards of value 7 give the
            // bomb keys 7, 10007 and 20007, but only 20007 as a big bomb.
            for (int s = lo; s <= hi && s <= count(v); ++s) {
                keys.insert(RefOrder(v, level) + 10000 * (s - 4));
            }
        }
        break;
    }
    case UT_STRAIGHT_FLUSH:
        for (const auto& runs : suitRuns_) {
            for (const auto& values : runs) {
                if (values == std::vector<int>{1, 2, 3, 4, 13}) {
                    keys.insert(100);
                } else if (values[4] == values[0] + 4 && values[4] <= 13) {
                    keys.insert(values[0] + 100);
                }
            }
        }
        break;
    case UT_JOKER_BOMB:
        // Exactly two of each are required, so a hand with three jokers of one value has no joker
        // bomb.
        if (count(14) == 2 && count(15) == 2) {
            keys.insert(1);
        }
        break;
    default:
        break;
    }
    return std::vector<int>(keys.begin(), keys.end());
}

bool RefIsPartOf(const std::vector<std::int32_t>& part, const std::vector<std::int32_t>& hand)
{
    const std::set<std::int32_t> distinct(part.begin(), part.end());
    // Checked first because the lookup below would accept the same card used twice. The comparison
    // goes by id, so another copy of equal value does not count as held.
    if (distinct.size() != part.size()) {
        return false;
    }
    const std::set<std::int32_t> held(hand.begin(), hand.end());
    return std::all_of(part.begin(), part.end(), [&](std::int32_t id) { return held.contains(id); });
}
