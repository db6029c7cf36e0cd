/*
 * Finds a playable combination among some ids by running a scratch table's searches in a fixed
 * order, from singles up to the joker bomb. The ids are counted once, and every search reads those
 * same counts. Each search is gated by the type mask and by the previous combination's type, and
 * the first success ends the chain. Its record then goes to the caller along with its ids.
 */
#include "cardgame/CardHintSearch.h"

#include <algorithm>

namespace {

constexpr int kScratchSeats = 8;
// FindRun takes start values 2 to 14 - n, so a run of 12 fits only at 2 to 13 and a run of 13
// would have no start.
constexpr int kLongestRun = 12;

// A recogniser runs when there is no previous type or the previous type is one it admits.
bool Admits(int previousType, int admitted)
{
    // An admitted mask of 0 passes only when there is no previous type, which is how straight
    // flushes and big bombs are limited to a free lead.
    return previousType == 0 || (previousType & admitted) != 0;
}

} // namespace

CardTableConfig CardLayerScratchConfig()
{
    CardTableConfig config;
    // Must agree with the decks: 4 x 54 = 216, so ids 0 to 215 count as table cards.
    config.totalCards = 216;
    config.decks = 4;
    config.handCapacity = kIdListSize;
    config.stored2[0] = 30;
    config.stored2[1] = 4;
    config.stored2[2] = 2;
    config.topBid = 400;
    config.bottomBid = 0;
    config.initialBid = 100;
    return config;
}

int SearchHintA(const std::int32_t* ids, int count, std::int32_t* out, int outLen, UniteRecord previous,
                UniteRecord& result, int mask, int wild)
{
    constexpr int kScratchFlags = 0;
    const int flags = wild != 0 ? kScratchFlags : kScratchFlags & ~kTableFlagCountWild;
    CCardTable table(-1, -1, 1, kScratchSeats, flags, 0, 3, CardLayerScratchConfig(), kCardLayerFunctions);
    count = CCardTable::BoundIds(count);
    ValueCounts counts;
    int wildCount = 0;
    table.CountCardValues(ids, count, counts, wildCount);

    // Set before any search, so a failed call hands back the previous record.
    result = previous;
    // A previous combination of another type sets no floor for this one: any bomb beats any pair.
    const auto from = [&](int type) {
        // The key in the record is the floor a find must exceed. It is kept for the same type, so
        // a previous pair makes FindPair look higher, while a bomb search after that pair starts
        // from a cleared record.
        UniteRecord start = previous;
        if (start.nType != type) {
            start.Clear();
        }
        return start;
    };
    const auto attempt = [&](int type, int admitted, auto&& search) {
        if ((mask & type) == 0 || !Admits(previous.nType, admitted)) {
            return false;
        }
        // Each search works on its own record, so a failed one leaves nothing behind in the
        // result.
        UniteRecord record = from(type);
        if (!search(record)) {
            return false;
        }
        result = record;
        return true;
    };
    const auto runs = [&](auto find) {
        // The finder is captured by copy because it is a parameter of the outer lambda and is gone
        // by the time the returned one runs.
        return [&, find](UniteRecord& record) {
            for (int length = 2; length <= kLongestRun; ++length) {
                if ((table.*find)(ids, count, counts, wildCount, record, length)) {
                    return true;
                }
            }
            return false;
        };
    };
    // The order decides the answer when several types fit: with no previous type and a mask of
    // singles and pairs, any single found is returned before pairs are tried.
    const bool found =
        attempt(UT_SINGLE, UT_SINGLE,
                [&](UniteRecord& r) { return table.FindSingle(ids, count, counts, wildCount, r); }) ||
        attempt(UT_PAIR, UT_PAIR, [&](UniteRecord& r) { return table.FindPair(ids, count, counts, wildCount, r); }) ||
        attempt(UT_TRIPLE, UT_TRIPLE,
                [&](UniteRecord& r) { return table.FindTriple(ids, count, counts, wildCount, r); }) ||
        attempt(UT_TRIPLE_PAIR, UT_TRIPLE_PAIR,
                [&](UniteRecord& r) { return table.FindTripleWithPair(ids, count, counts, wildCount, r); }) ||
        attempt(UT_STRAIGHT, UT_STRAIGHT,
                [&](UniteRecord& r) {
                    // Shortest first, so on a free lead a straight of five is returned before a
                    // longer one.
                    for (int length = 5; length <= kLongestRun; ++length) {
                        if (table.FindStraight(ids, count, counts, wildCount, r, length)) {
                            return true;
                        }
                    }
                    return false;
                }) ||
        attempt(UT_PAIR_STRAIGHT, UT_PAIR_STRAIGHT, runs(&CCardTable::FindPairStraight)) ||
        attempt(UT_TRIPLE_STRAIGHT, UT_TRIPLE_STRAIGHT, runs(&CCardTable::FindTripleStraight)) ||
        attempt(UT_PLANE, UT_PLANE, runs(&CCardTable::FindPlane)) ||
        attempt(UT_BOMB, kBombBeats,
                [&](UniteRecord& r) {
                    for (int size = 4; size <= 8; ++size) {
                        if (table.FindBomb(ids, count, counts, wildCount, r, size)) {
                            return true;
                        }
                    }
                    return false;
                }) ||
        attempt(UT_STRAIGHT_FLUSH, 0,
                [&](UniteRecord& r) { return table.FindStraightFlush(ids, count, counts, wildCount, r); }) ||
        attempt(UT_BIG_BOMB, 0,
                [&](UniteRecord& r) { return table.FindBigBomb(ids, count, counts, wildCount, r, 0); }) ||
        attempt(UT_JOKER_BOMB, kFullUniteMask,
                [&](UniteRecord& r) { return table.FindJokerBomb(ids, count, counts, wildCount, r); });
    if (!found) {
        return 0;
    }
    // Bounded by the find, the caller's room and the list length; a negative outLen copies
    // nothing. The result can therefore hold more ids than were copied to out.
    const int n = std::clamp(std::min(result.nCardCount, outLen), 0, kIdListSize);
    std::copy(result.nCardIDs, result.nCardIDs + n, out);
    return 1;
}

int SearchHintB(const std::int32_t* ids, int count, std::int32_t* out, int outLen, UniteRecord previous,
                UniteRecord& result, int mask, int wild)
{
    return SearchHintA(ids, count, out, outLen, previous, result, mask, wild);
}
