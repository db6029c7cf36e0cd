/*
 * Checks the card table's reading of card sets, and its searches through a hand, against the plain
 * reference in HandReference.h. Random hands go through ExpectAnalysisMatches, which compares
 * complete lists of readings, and ExpectWalksMatch, which calls each search again and again with
 * its own last find and passes the non-bomb finds back to the analysis. ExpectGroupSubsetsMatch
 * cuts further sets out of the same hands. The later tests use small fixed sets with the expected
 * keys written out, so they also pin down rules on which table and reference could otherwise agree
 * by mistake.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "HandReference.h"
#include "cardgame/CCardTable.h"

namespace {

// RefClassify also names straight flushes, big bombs and UT_ANY, so the mask has to ask for them
// or the two lists would differ in length.
constexpr int kEveryType = kFullUniteMask | UT_STRAIGHT_FLUSH | UT_BIG_BOMB | UT_ANY;

// A deck has 54 ids, so two decks use the ids 0 to 107 and 108 is the first id outside them.
CardTableConfig Decks(int decks)
{
    CardTableConfig config;
    config.totalCards = 54 * decks;
    config.decks = decks;
    return config;
}

// A card-layer table of some decks whose level the test chooses, so that the level's mapping of
// the value order shows in the keys.
class LevelTable : public CCardTable {
public:
    LevelTable(int decks, int level)
        : CCardTable(-1, -1, 1, 8, 0, 0, 3, Decks(decks), kCardLayerFunctions), level_(level)
    {
    }
    int GetLevel() const override { return level_; }

private:
    int level_;
};

// Ids of the cards of these values ("3" is 2, jokers 14 and 15), suits 0, 1, 2, ... in turn.
std::vector<std::int32_t> Cards(std::initializer_list<int> values)
{
    std::vector<std::int32_t> ids;
    int next[16] = {};
    for (int v : values) {
        int id = 0;
        if (v == 14 || v == 15) {
            // Jokers have one copy per deck: two of value 14 become 52 and 106, two of value 15
            // become 53 and 107.
            id = 54 * next[v] + (v == 14 ? 52 : 53);
        } else {
            // k counts the earlier copies of this value; four copies fill the suits of one deck,
            // then the next deck starts. Six cards of value 7 become 6, 19, 32, 45, 60 and 73.
            const int k = next[v];
            id = 54 * (k / 4) + 13 * (k % 4) + (v - 1);
        }
        ++next[v];
        ids.push_back(id);
    }
    return ids;
}

// Cards of one suit.
std::vector<std::int32_t> Suited(int suit, std::initializer_list<int> values)
{
    std::vector<std::int32_t> ids;
    for (int v : values) {
        // These ids lie in the first deck, so a value given twice would give the same id twice.
        // Suit 3 with value 13 is 39 + 12 = 51.
        ids.push_back(13 * suit + v - 1);
    }
    return ids;
}

// Pads the list with -1 to the 64 entries that are passed on; a longer list would be cut to 64.
// The result of GetUniteDetails is dropped because callers judge by details.count, which is 0 when
// nothing fits.
UniteDetails Analyse(CCardTable& table, const std::vector<std::int32_t>& ids, int mask)
{
    std::vector<std::int32_t> list(ids);
    list.resize(64, -1);
    UniteDetails details;
    table.GetUniteDetails(0, list.data(), 64, details, mask);
    return details;
}

std::string Describe(const std::vector<std::int32_t>& ids)
{
    std::string text;
    for (int id : ids) {
        text += std::to_string(id) + " ";
    }
    return text;
}

// The count is clamped to the array's range so that a wrong count shows up as a failed comparison
// and not as a read outside the record.
std::vector<std::int32_t> IdsOf(const UniteRecord& r)
{
    return std::vector<std::int32_t>(r.nCardIDs, r.nCardIDs + std::clamp(r.nCardCount, 0, 64));
}

// The analysis of a set gives exactly the reference's readings, each holding all the set's cards.
void ExpectAnalysisMatches(CCardTable& table, const std::vector<std::int32_t>& ids, int level)
{
    const UniteDetails details = Analyse(table, ids, kEveryType);
    const std::vector<RefUnite> expected = RefClassify(ids, level);
    // This must be fatal, since the loop below indexes expected by details.count. The readings are
    // compared by position, so the table and RefClassify have to list the types in the same order.
    ASSERT_EQ(details.count, static_cast<int>(expected.size())) << Describe(ids);
    std::vector<std::int32_t> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < details.count; ++i) {
        const UniteRecord& r = details.records[i];
        EXPECT_EQ(r.nType, expected[static_cast<std::size_t>(i)].type) << Describe(ids);
        EXPECT_EQ(r.nKey, expected[static_cast<std::size_t>(i)].key) << Describe(ids) << " type " << r.nType;
        // The order of cards within a reading is free, so both lists are sorted; duplicates stay
        // in and would be noticed.
        std::vector<std::int32_t> held = IdsOf(r);
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, sorted) << Describe(ids) << " type " << r.nType;
    }
}

// One search to run: the type picks the Find method in FindOnce, and the length is passed on only
// for straights, pair and triple runs and planes.
struct WalkType {
    int type;
    int length; // runs: the length; bombs 0 (every size)
};

// Runs one step of a search. r is both input and output: it holds the last find, and the search
// has to go on to the next stronger one. A type without a case returns false, which ends its walk
// with no finds.
bool FindOnce(CCardTable& t, const WalkType& w, const std::vector<std::int32_t>& hand, const ValueCounts& c, int wild,
              UniteRecord& r)
{
    const std::int32_t* ids = hand.data();
    const int n = static_cast<int>(hand.size());
    switch (w.type) {
    case UT_SINGLE:
        return t.FindSingle(ids, n, c, wild, r);
    case UT_PAIR:
        return t.FindPair(ids, n, c, wild, r);
    case UT_TRIPLE:
        return t.FindTriple(ids, n, c, wild, r);
    case UT_TRIPLE_PAIR:
        return t.FindTripleWithPair(ids, n, c, wild, r);
    case UT_STRAIGHT:
        return t.FindStraight(ids, n, c, wild, r, w.length);
    case UT_PAIR_STRAIGHT:
        return t.FindPairStraight(ids, n, c, wild, r, w.length);
    case UT_TRIPLE_STRAIGHT:
        return t.FindTripleStraight(ids, n, c, wild, r, w.length);
    case UT_PLANE:
        return t.FindPlane(ids, n, c, wild, r, w.length);
    case UT_BOMB:
        return t.FindBomb(ids, n, c, wild, r, 0);
    case UT_BIG_BOMB:
        return t.FindBigBomb(ids, n, c, wild, r, 0);
    case UT_STRAIGHT_FLUSH:
        return t.FindStraightFlush(ids, n, c, wild, r);
    case UT_JOKER_BOMB:
        return t.FindJokerBomb(ids, n, c, wild, r);
    default:
        return false;
    }
}

std::vector<WalkType> EveryWalk()
{
    std::vector<WalkType> walks = {{UT_SINGLE, 0},      {UT_PAIR, 0},           {UT_TRIPLE, 0},
                                   {UT_TRIPLE_PAIR, 0}, {UT_STRAIGHT, 5},       {UT_BOMB, 0},
                                   {UT_BIG_BOMB, 0},    {UT_STRAIGHT_FLUSH, 0}, {UT_JOKER_BOMB, 0}};
    // Runs use the values 2 to 13, so twelve is the longest one possible; single straights have
    // the fixed length 5 above.
    for (int length = 2; length <= 12; ++length) {
        walks.push_back({UT_PAIR_STRAIGHT, length});
        walks.push_back({UT_TRIPLE_STRAIGHT, length});
        walks.push_back({UT_PLANE, length});
    }
    return walks;
}

// Each search, started from an empty record and fed its own finds, walks exactly the reference's
// keys of its type from the weakest upward; every find is made of the hand's cards and is what it
// says it is.
void ExpectWalksMatch(CCardTable& table, const std::vector<std::int32_t>& hand, int decks, int level)
{
    const RefHand reference(hand, decks, level);
    ValueCounts counts;
    int wild = 0;
    table.CountCardValues(hand.data(), static_cast<int>(hand.size()), counts, wild);
    for (const WalkType& walk : EveryWalk()) {
        const std::vector<int> keys = reference.CandidateKeys(walk.type, walk.length);
        // The record lives outside the loop because each call continues from the find it holds. A
        // fresh record per call would give the weakest find again and again.
        UniteRecord record;
        std::size_t step = 0;
        while (FindOnce(table, walk, hand, counts, wild, record)) {
            // Stops a search that finds too much before keys[step] is read past its end; this also
            // ends a walk that would never finish.
            ASSERT_LT(step, keys.size()) << "type " << walk.type << " length " << walk.length << " hand "
                                         << Describe(hand);
            EXPECT_EQ(record.nType, walk.type);
            ASSERT_EQ(record.nKey, keys[step])
                << "type " << walk.type << " length " << walk.length << " hand " << Describe(hand);
            const std::vector<std::int32_t> found = IdsOf(record);
            EXPECT_TRUE(RefIsPartOf(found, hand)) << Describe(found);
            if (walk.type == UT_BOMB || walk.type == UT_BIG_BOMB) {
                // A bomb of more than eight cards is no set the analysis names; its cards are one value.
                const int size = static_cast<int>(found.size());
                // A bomb's key is the order of its value plus 10000 for each card above four, so
                // the size must be recoverable: for six cards of value 7, 20007 % 10000 is 7, and
                // 7 + 10000 * 2 is 20007 again.
                EXPECT_EQ(record.nKey % 10000 + 10000 * (size - 4), record.nKey);
                for (int id : found) {
                    EXPECT_EQ(table.CardValue(id), table.CardValue(found[0]));
                }
            } else {
                const std::vector<RefUnite> readings = RefClassify(found, level);
                // One set can have several readings, for example a straight that is also a
                // straight flush, so it is enough that one of them has the searched type and key.
                EXPECT_TRUE(std::any_of(readings.begin(), readings.end(),
                                        [&](const RefUnite& u) { return u.type == walk.type && u.key == record.nKey; }))
                    << "type " << walk.type << " find " << Describe(found);
                if (found.size() <= 64) {
                    ExpectAnalysisMatches(table, found, level);
                }
            }
            ++step;
        }
        // Catches a search that stops early, which the checks inside the loop cannot see.
        EXPECT_EQ(step, keys.size()) << "type " << walk.type << " length " << walk.length << " hand " << Describe(hand);
    }
}

// Sets made from every subset of the hand's value groups (a sample of them for hands of many
// values): all cards of each value, at most two, at most three, and the first half as triples with
// the rest as pairs.
void ExpectGroupSubsetsMatch(CCardTable& table, const std::vector<std::int32_t>& hand, int level, std::mt19937& random)
{
    // Only Values() is used from this reference, so the deck count given here, which matters for
    // bomb sizes, has no effect.
    const RefHand reference(hand, 4, level);
    const std::vector<int>& values = reference.Values();
    const unsigned all = 1U << values.size();
    std::vector<unsigned> masks;
    // Nine values give 511 subsets, few enough to try them all; with more values 400 masks are
    // drawn from 1 to all - 1, so the empty subset never comes up.
    if (values.size() <= 9) {
        for (unsigned m = 1; m < all; ++m) {
            masks.push_back(m);
        }
    } else {
        for (int i = 0; i < 400; ++i) {
            masks.push_back(1 + random() % (all - 1));
        }
    }
    for (unsigned mask : masks) {
        std::vector<int> chosen;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if ((mask >> i) & 1U) {
                chosen.push_back(values[i]);
            }
        }
        for (int shape = 0; shape < 4; ++shape) {
            std::vector<std::int32_t> set;
            for (std::size_t k = 0; k < chosen.size(); ++k) {
                // The cap is the number of cards taken per value. In the last shape five chosen
                // values give triples for k = 0, 1 and 2 and pairs for k = 3 and 4; with an even
                // number of values both halves are equal, as a plane needs.
                const int cap = shape == 0 ? 64 : shape == 1 ? 2 : shape == 2 ? 3 : (2 * k < chosen.size() ? 3 : 2);
                int taken = 0;
                for (int id : hand) {
                    if (table.CardValue(id) == chosen[k] && taken < cap) {
                        set.push_back(id);
                        ++taken;
                    }
                }
            }
            if (set.size() <= 64) {
                ExpectAnalysisMatches(table, set, level);
            }
        }
    }
}

// The seed is fixed so that a failing hand comes up again on the next run with the same library.
// One engine serves all sizes, so adding or removing a draw changes the hands that follow.
TEST(HandAnalysisReference, RandomHandsOfTwoAndFourDecks)
{
    std::mt19937 random(20240611);
    for (int decks : {2, 4}) {
        for (int size = 1; size <= 64; ++size) {
            // Half the hands draw from all cards, half from a few values so that runs, planes and
            // bombs come often.
            const bool dense = size % 2 == 0;
            std::vector<std::int32_t> pool;
            for (int id = 0; id < 54 * decks; ++id) {
                // Ids 52 and 53 of a deck are the jokers and become 14 and 15; the others count 1
                // to 13 within each suit.
                const int value = id % 54 >= 52 ? 14 + id % 54 - 52 : id % 54 % 13 + 1;
                if (!dense || (value >= 1 && value <= 7) || value >= 14) {
                    pool.push_back(id);
                }
            }
            std::shuffle(pool.begin(), pool.end(), random);
            // The dense pool of two decks has 7 * 8 + 4 = 60 cards, so the sizes 62 and 64 get a
            // hand of 60 there.
            std::vector<std::int32_t> hand(
                pool.begin(), pool.begin() + std::min<std::size_t>(static_cast<std::size_t>(size), pool.size()));
            // Every third size plays with level 5, which lifts value 5 to order 20. Both dense and
            // full pools meet it, at sizes 6 and 3 for example.
            const int level = size % 3 == 0 ? 5 : 0;
            LevelTable table(decks, level);
            SCOPED_TRACE("decks " + std::to_string(decks) + " size " + std::to_string(size) + " level " +
                         std::to_string(level));
            ExpectAnalysisMatches(table, hand, level);
            ExpectWalksMatch(table, hand, decks, level);
            // The subsets are the costly part, so above 24 cards only the sizes 32, 40, 48, 56 and
            // 64 run them. Those are even and therefore dense, with at most nine values, so their
            // subsets are tried in full.
            if (size <= 24 || size % 8 == 0) {
                ExpectGroupSubsetsMatch(table, hand, level, random);
            }
        }
    }
}

// --- The edge cases of the rules ---

TEST(HandAnalysis, ReadingsOfSmallSets)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> ids;
        int mask;
        std::vector<RefUnite> readings;
    };
    // The keys follow from the values: the triple with pair is 2 * 10000 + 4, a straight is its
    // lowest value + 100, three pairs from value 5 are 3 * 1000 + 5, and the plane of triples from
    // 3 and pairs from 9 is 2 * 10000 + 3 * 100 + 9. The A counts as 13, so the flush A 2 3 4 5
    // gets 100, just below the 101 of 2 to 6.
    const Case cases[] = {
        {"3 3 3 5 5 is a triple with pair", Cards({2, 2, 2, 4, 4}), kFullUniteMask, {{UT_TRIPLE_PAIR, 20004}}},
        {"3 to 7 is a straight", Cards({2, 3, 4, 5, 6}), kFullUniteMask, {{UT_STRAIGHT, 102}}},
        {"2 to 6 is no straight", Cards({1, 2, 3, 4, 5}), kFullUniteMask, {}},
        {"2 to 6 of one suit is a straight flush",
         Suited(1, {1, 2, 3, 4, 5}),
         UT_STRAIGHT_FLUSH,
         {{UT_STRAIGHT_FLUSH, 101}}},
        {"A 2 3 4 5 of one suit", Suited(3, {13, 1, 2, 3, 4}), UT_STRAIGHT_FLUSH, {{UT_STRAIGHT_FLUSH, 100}}},
        {"10 to A of one suit",
         Suited(0, {9, 10, 11, 12, 13}),
         UT_STRAIGHT | UT_STRAIGHT_FLUSH,
         {{UT_STRAIGHT, 109}, {UT_STRAIGHT_FLUSH, 109}}},
        {"six equal cards", Cards({7, 7, 7, 7, 7, 7}), UT_BOMB | UT_BIG_BOMB, {{UT_BOMB, 20007}, {UT_BIG_BOMB, 20007}}},
        {"both jokers twice", Cards({14, 14, 15, 15}), kFullUniteMask, {{UT_JOKER_BOMB, 1}}},
        {"two small jokers", Cards({14, 14}), kFullUniteMask, {{UT_PAIR, 21}}},
        {"three pairs in a run", Cards({5, 5, 6, 6, 7, 7}), kFullUniteMask, {{UT_PAIR_STRAIGHT, 3005}}},
        {"pairs that wrap past the A", Cards({13, 13, 1, 1}), kFullUniteMask, {}},
        {"two triples and two pairs", Cards({3, 3, 3, 4, 4, 4, 9, 9, 10, 10}), kFullUniteMask, {{UT_PLANE, 20309}}},
        {"a plane whose runs share values", Cards({3, 3, 3, 3, 3, 4, 4, 4, 4, 4}), kFullUniteMask, {{UT_PLANE, 20303}}},
        {"four of a kind and one", Cards({8, 8, 8, 8, 2}), kFullUniteMask, {}},
        {"anything", Cards({8, 2, 14}), UT_ANY, {{UT_ANY, 1}}},
    };
    // Card values start at 1, so with level 0 no value is raised and the keys show the plain
    // values.
    LevelTable table(4, 0);
    for (const Case& c : cases) {
        const UniteDetails d = Analyse(table, c.ids, c.mask);
        ASSERT_EQ(d.count, static_cast<int>(c.readings.size())) << c.name;
        for (int i = 0; i < d.count; ++i) {
            EXPECT_EQ(d.records[i].nType, c.readings[static_cast<std::size_t>(i)].type) << c.name;
            EXPECT_EQ(d.records[i].nKey, c.readings[static_cast<std::size_t>(i)].key) << c.name;
        }
    }
    // The six equal cards: the bomb follows most types, the big bomb none.
    const UniteDetails six = Analyse(table, Cards({7, 7, 7, 7, 7, 7}), UT_BOMB | UT_BIG_BOMB);
    EXPECT_EQ(six.records[0].nBeatMask, kBombBeats);
    EXPECT_EQ(six.records[1].nBeatMask, 0);
}

TEST(HandAnalysis, EmptyAndUnknownIdsFormNothing)
{
    LevelTable table(2, 0);
    UniteDetails details;
    std::int32_t none[64];
    std::fill(std::begin(none), std::end(none), -1);
    EXPECT_FALSE(table.GetUniteDetails(0, none, 64, details, kEveryType));
    EXPECT_EQ(details.count, 0);
    // Ids outside the two decks are no cards; a single of one is refused.
    none[0] = 108;
    EXPECT_FALSE(table.GetUniteDetails(0, none, 64, details, kEveryType));
    none[0] = -7;
    EXPECT_FALSE(table.GetUniteDetails(0, none, 1000, details, kEveryType));
}

TEST(HandAnalysis, JokerBombIsFoundOnce)
{
    LevelTable table(2, 0);
    const std::vector<std::int32_t> ids = Cards({14, 14, 15, 15, 3});
    ValueCounts counts;
    int wild = 0;
    table.CountCardValues(ids.data(), 5, counts, wild);
    UniteRecord record;
    ASSERT_TRUE(table.FindJokerBomb(ids.data(), 5, counts, wild, record));
    EXPECT_EQ(record.nKey, 1);
    // The find needs all four jokers, the two of value 14 first; the card of value 3 stays out.
    EXPECT_EQ(IdsOf(record), (std::vector<std::int32_t>{52, 106, 53, 107}));
    EXPECT_FALSE(table.FindJokerBomb(ids.data(), 5, counts, wild, record));
}

TEST(HandAnalysis, CompareIgnoresTheCardCount)
{
    LevelTable table(2, 0);
    UniteRecord three;
    three.nType = UT_PAIR_STRAIGHT;
    three.nBeatMask = UT_PAIR_STRAIGHT;
    three.nKey = 3000 + 9;
    three.nCardCount = 6;
    UniteRecord four = three;
    four.nKey = 4000 + 2;
    four.nCardCount = 8;
    // The second record is the one that tries to beat the first. The run length counts in
    // thousands, so four pairs from value 2 (4002) beat three pairs from value 9 (3009).
    EXPECT_TRUE(table.CompareCards(three, four));
    EXPECT_FALSE(table.CompareCards(four, three));
    UniteRecord bomb;
    bomb.nType = UT_BOMB;
    bomb.nBeatMask = kBombBeats;
    bomb.nKey = 2;
    // Across types the beat mask decides: the bomb wins although its key 2 is far below 4002.
    EXPECT_TRUE(table.CompareCards(four, bomb));
    EXPECT_FALSE(table.CompareCards(bomb, four));
    UniteRecord flush;
    flush.nType = UT_STRAIGHT_FLUSH;
    EXPECT_FALSE(table.CompareCards(bomb, flush)); // beats nothing
}

TEST(HandAnalysis, SelectionSteps)
{
    LevelTable table(2, 0);
    UniteDetails details;
    details.records[0].nType = UT_SINGLE;
    details.records[0].nBeatMask = UT_SINGLE;
    details.records[0].nKey = 9;
    details.records[1].nType = UT_ANY;
    details.records[1].nBeatMask = kFullUniteMask;
    details.records[1].nKey = 1;
    details.count = 2;
    UniteDetails best = details;
    EXPECT_TRUE(table.SelectBestUnite(best));
    ASSERT_EQ(best.count, 1);
    EXPECT_EQ(best.records[0].nType, UT_ANY);

    // The first record staying best keeps every record.
    UniteDetails kept = details;
    std::swap(kept.records[0], kept.records[1]);
    EXPECT_TRUE(table.SelectBestUnite(kept));
    // The count may stay at 2 after a successful choice, so callers should take records[0] and not
    // rely on the count being 1.
    EXPECT_EQ(kept.count, 2);

    UniteRecord previous;
    previous.nType = UT_SINGLE;
    previous.nBeatMask = UT_SINGLE;
    previous.nKey = 12;
    UniteDetails beating = details;
    // The single of key 9 cannot beat the previous 12, while the UT_ANY record gets through by its
    // mask although its key is only 1.
    EXPECT_TRUE(table.SelectBeatingUnite(previous, beating));
    ASSERT_EQ(beating.count, 1);
    EXPECT_EQ(beating.records[0].nType, UT_ANY);
    UniteDetails singles;
    singles.records[0] = details.records[0];
    singles.count = 1;
    EXPECT_FALSE(table.SelectBeatingUnite(previous, singles));
    // A failed selection leaves the list as it was.
    EXPECT_EQ(singles.count, 1);
}

TEST(HandAnalysis, GroupHelpers)
{
    LevelTable table(2, 3);
    ValueCounts counts = {};
    counts[2] = 2;
    counts[3] = 3; // the level value: order 20
    counts[9] = 4;
    counts[14] = 1;
    EXPECT_EQ(table.FindGroupValue(counts, 2, 0), 3);
    EXPECT_EQ(table.FindGroupValue(counts, 4, 0), 9);
    EXPECT_EQ(table.FindGroupValue(counts, 5, 0), -1);
    // The last argument is an order and not a value. After 2 comes 9, after 9 comes the level
    // value 3 with order 20, and above 20 only the one joker is left, which makes no pair.
    EXPECT_EQ(table.FindGroup(counts, 2, 0, 0), 2);
    EXPECT_EQ(table.FindGroup(counts, 2, 0, 2), 9);
    EXPECT_EQ(table.FindGroup(counts, 2, 0, 9), 3);
    EXPECT_EQ(table.FindGroup(counts, 2, 0, 20), -1);
    EXPECT_EQ(table.FindNextValue(counts, 9), 3);
    EXPECT_EQ(table.FindNextValue(counts, 20), 14);
    int first = 0;
    int second = 0;
    // The triple is value 9, whose four cards are enough, since the level value 3 ranks above it
    // by order; the pair is then the weakest other group, value 2.
    ASSERT_TRUE(table.FindTwoGroups(counts, 3, 2, 0, 0, first, second));
    EXPECT_EQ(first, 9);
    EXPECT_EQ(second, 2);
    int wild = 0;
    EXPECT_EQ(table.TakeGroup(counts, 3, wild), 3);
    EXPECT_EQ(counts[3], 0);
}

TEST(HandAnalysis, TakeCardsMovesInSourceOrderAndSortsWhatItAppends)
{
    LevelTable table(2, 0);
    std::int32_t source[] = {60, 18, 5, 31, 7}; // value 6 (the "7"): 18, 5 and 31
    std::int32_t out[6] = {40, -1, -1, -1, -1, -1};
    // Two cards of value 6 are wanted from any suit. 18 and 5 come first in the source and are
    // taken, leaving -1 in their places; they are appended as 5, 18 behind the 40, which keeps its
    // place.
    EXPECT_EQ(table.TakeCards(out, 6, source, 5, 6, 2, -1), 2);
    EXPECT_EQ(out[0], 40);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 18);
    EXPECT_EQ(source[0], 60);
    EXPECT_EQ(source[1], -1);
    EXPECT_EQ(source[2], -1);
    // Five are wanted but only 31 = 13 * 2 + 5 is of suit 2, so the result is the number really
    // taken. It goes behind the cards of the first call.
    EXPECT_EQ(table.TakeCards(out, 6, source, 5, 6, 5, 2), 1); // of suit 2 only: 31
    EXPECT_EQ(out[3], 31);
    EXPECT_EQ(out[4], -1);
}

} // namespace
