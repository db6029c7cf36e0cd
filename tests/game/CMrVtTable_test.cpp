#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>

#include "MrVtDeals.h"
#include "cardgame/CardHintSearch.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

// Every test runs with a program folder of its own, so no settings file is there unless it writes one.
class MrVtRules : public ::testing::Test {
protected:
    MrVtRules() { platform::SetProgramFolderForTesting(folder.Path()); }
    ~MrVtRules() override { platform::SetProgramFolderForTesting({}); }
    void WriteSettings(const std::string& text) const { std::ofstream(folder.Path() / "MrVtSvr.ini") << text; }

    testsupport::TempFolder folder{"mrvt-rules-"};
    platform::ManualClock clock;
};

TEST_F(MrVtRules, GameOrderOfValues)
{
    CMrVtTable table;
    struct Case {
        int id;
        int order;
    };
    // At level 1: the "2" 19, the "3" and "4"s 20, the "5" 4, the jokers 21 and 22.
    const Case cases[] = {{0, 19}, {54, 19}, {27, 20}, {2, 20}, {82, 20}, {3, 4}, {12, 13}, {52, 21}, {107, 22}};
    for (const Case& c : cases) {
        EXPECT_EQ(table.CardOrder(c.id, 1), c.order) << c.id;
    }
    EXPECT_EQ(table.GetLevel(), 1);
    // Level -1 maps no level but still puts the "3" and "4" at 20; levels 2 and 3 give 19.
    EXPECT_EQ(CMrVtTable::GetValueOrder(2, -1, 0), 20);
    EXPECT_EQ(CMrVtTable::GetValueOrder(3, -1, 0), 20);
    EXPECT_EQ(CMrVtTable::GetValueOrder(1, -1, 0), 1);
    EXPECT_EQ(CMrVtTable::GetValueOrder(2, 2, 0), 19);
    EXPECT_EQ(CMrVtTable::GetValueOrder(14, 14, 0), 21);

    // A scratch table of the card layer, made afterwards, leaves the game's order alone.
    UniteRecord none;
    none.Clear();
    std::int32_t out[64];
    UniteRecord result;
    const std::int32_t ids[] = {0, 13};
    EXPECT_EQ(SearchHintA(ids, 2, out, 64, none, result, UT_PAIR, 0), 1);
    EXPECT_EQ(result.nKey, 1);
    EXPECT_EQ(table.CardOrder(0, 1), 19);
}

TEST(ExchangeSort, DescendingAndNotStable)
{
    struct Case {
        std::vector<std::uint32_t> keys;
        std::vector<std::int32_t> after; // the ids 0, 1, 2, ... after the sort
    };
    const Case cases[] = {
        {{2, 2, 3}, {2, 1, 0}}, // the equal pair swaps
        {{3, 2, 2}, {0, 1, 2}}, {{1, 2, 3, 4}, {3, 2, 1, 0}}, {{5, 1, 5, 1}, {0, 2, 1, 3}}, {{7}, {0}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> keys = c.keys;
        std::vector<std::int32_t> ids(keys.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            ids[i] = static_cast<std::int32_t>(i);
        }
        ExchangeSortByKeys(keys.data(), ids.data(), static_cast<int>(ids.size()));
        EXPECT_EQ(ids, c.after);
        EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()));
    }
    std::mt19937 random(7);
    std::vector<std::uint32_t> keys(100);
    std::vector<std::int32_t> ids(100);
    for (int i = 0; i < 100; ++i) {
        keys[static_cast<std::size_t>(i)] = random() % 50;
        ids[static_cast<std::size_t>(i)] = i;
    }
    const std::vector<std::uint32_t> before = keys;
    ExchangeSortByKeys(keys.data(), ids.data(), 100);
    EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(before[static_cast<std::size_t>(ids[static_cast<std::size_t>(i)])],
                  keys[static_cast<std::size_t>(i)]);
    }
}

TEST_F(MrVtRules, DealFromAFixedOrder)
{
    ScriptTable table;
    const std::vector<std::int32_t> kept = KeptCards();
    ASSERT_EQ(kept.size(), 100u);
    table.DealFixed(2, kept);
    // Entry k goes to the chair k PrevSeat steps from the banker.
    const auto& entries = table.GetTableRecord().play.entries;
    const int firstChairs[] = {2, 1, 0, 4, 3, 2, 1};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(entries[k].nHolder, firstChairs[k]) << k;
        EXPECT_EQ(entries[k].nCardID, kept[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(entries[k].nState, CS_IN_HAND);
        EXPECT_EQ(entries[k].nPosition, 0);
    }
    std::multiset<int> ids;
    for (const CardEntry& e : entries) {
        ids.insert(e.nCardID);
    }
    EXPECT_EQ(ids.count(27), 1u);
    EXPECT_EQ(ids.count(82), 1u);
    for (int missing : {1, 14, 40, 55, 68, 81, 94, 28}) {
        EXPECT_EQ(ids.count(missing), 0u) << missing;
    }
    EXPECT_EQ(ids.size(), 100u);
    // Ids 27 and 82 are entries 25 and 75: both reach chair 2, which plays alone.
    EXPECT_EQ(table.GetEmperorChair(), 2);
    EXPECT_EQ(table.GetEmperorCardId(), 27);
    EXPECT_EQ(table.GetEmperorCardPosition(), 25);
    EXPECT_EQ(table.GetGuardChair(), 2);
    EXPECT_EQ(table.GetGuardCardId(), 82);
    EXPECT_EQ(table.GetSolo(), 1);
    for (int chair = 0; chair < 5; ++chair) {
        EXPECT_EQ(table.GetHandCount(chair), 20);
        EXPECT_EQ(table.Hand(chair).size(), 20u);
        const std::span<const std::int32_t> dealt = table.GetDealtHand(chair);
        ASSERT_EQ(dealt.size(), 64u);
        EXPECT_EQ(dealt[19] >= 0, true);
        EXPECT_EQ(dealt[20], -1);
    }
    EXPECT_EQ(table.GetTableRecord().play.nCardsDealt, 100);
    // Nothing is left to deal.
    EXPECT_EQ(table.DealOneCard(0), -1);
    EXPECT_EQ(table.GetHandCount(0), 20);
    // The deck check wants every card twice, which 100 of 108 cards never give.
    EXPECT_FALSE(table.CheckDeck());

    // Another order: the emperor and the guard apart.
    std::vector<std::int32_t> order = kept;
    std::swap(order[25], order[26]);
    table.DealFixed(0, order);
    EXPECT_EQ(table.GetEmperorChair(), 4); // entry 26 from banker 0: (0 - 26) mod 5
    EXPECT_EQ(table.GetGuardChair(), 0);   // entry 75
    EXPECT_EQ(table.GetSolo(), 0);
}

TEST_F(MrVtRules, TheSeededShuffleDealsAllKeptCards)
{
    CMrVtTable table;
    table.StartHand();
    std::set<int> ids;
    for (const CardEntry& e : table.GetTableRecord().play.entries) {
        ids.insert(e.nCardID);
    }
    const std::vector<std::int32_t> kept = KeptCards();
    EXPECT_EQ(ids, std::set<int>(kept.begin(), kept.end()));
}

// The bonus of a hand as the rules count it: each group of five or more of one value (the "3" with
// the "4"s) earns its size less four; three jokers earn 1 (two small) or 2 (two big), four earn 3.
int ReferenceBonus(const std::vector<std::int32_t>& hand)
{
    int counts[16] = {};
    for (int id : hand) {
        const int value = GetCardValue(id);
        ++counts[value == 2 ? 3 : value];
    }
    int bonus = 0;
    for (int v = 1; v < 16; ++v) {
        bonus += counts[v] >= 5 ? counts[v] - 4 : 0;
    }
    const int jokers = counts[14] + counts[15];
    if (jokers == 4) {
        bonus += 3;
    } else if (jokers == 3) {
        bonus += counts[15] == 2 ? 2 : 1;
    }
    return bonus;
}

// Hands with the given cards, the rest of the kept cards spread by value over the chairs in turn.
std::array<std::vector<std::int32_t>, 5> HandsWith(const std::array<std::vector<std::int32_t>, 5>& fixed)
{
    std::array<std::vector<std::int32_t>, 5> hands = fixed;
    std::vector<std::int32_t> rest;
    for (int id : KeptCards()) {
        bool taken = false;
        for (const auto& hand : fixed) {
            taken = taken || std::find(hand.begin(), hand.end(), id) != hand.end();
        }
        if (!taken) {
            rest.push_back(id);
        }
    }
    std::stable_sort(rest.begin(), rest.end(), [](int a, int b) { return GetCardValue(a) < GetCardValue(b); });
    int chair = 1;
    for (int id : rest) {
        while (hands[static_cast<std::size_t>(chair)].size() >= 20) {
            chair = (chair + 1) % 5;
        }
        hands[static_cast<std::size_t>(chair)].push_back(id);
        chair = (chair + 1) % 5;
    }
    return hands;
}

TEST_F(MrVtRules, BonusGroups)
{
    const std::vector<std::int32_t> nines = KeptOfValue(8);
    const std::vector<std::int32_t> fours = KeptOfValue(3); // 2, 15, 41, 56, 69, 82, 95
    std::array<std::vector<std::int32_t>, 5> fixed;
    // Chair 0: six "9"s, two small jokers and a big one; chair 1: the "3" with four "4"s.
    fixed[0] = {nines[0], nines[1], nines[2], nines[3], nines[4], nines[5], 52, 106, 53};
    fixed[1] = {27, fours[0], fours[1], fours[2], fours[3]};
    fixed[2] = {107};
    fixed[3] = {nines[6], nines[7]};
    ScriptTable table;
    table.DealHands(0, HandsWith(fixed));
    EXPECT_EQ(table.GetBonus(0), 3);
    for (int chair = 0; chair < 5; ++chair) {
        EXPECT_EQ(table.GetBonus(chair), ReferenceBonus(table.Hand(chair))) << chair;
    }
    EXPECT_GE(table.GetBonus(1), 1);
    // The groups: chair 0's "9"s, then its jokers; chair 1's group holds the "3".
    const BonusGroup& nineGroup = table.GetBonusGroup(0);
    EXPECT_EQ(nineGroup.nChairNO, 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(GetCardValue(nineGroup.nCardIDs[i]), 8);
    }
    EXPECT_EQ(nineGroup.nCardIDs[6], -1);
    const BonusGroup& jokerGroup = table.GetBonusGroup(1);
    EXPECT_EQ(jokerGroup.nChairNO, 0);
    EXPECT_EQ(GetCardSuit(jokerGroup.nCardIDs[0]), 5);
    EXPECT_EQ(jokerGroup.nCardIDs[3], -1);
    const BonusGroup& fourGroup = table.GetBonusGroup(2);
    EXPECT_EQ(fourGroup.nChairNO, 1);
    EXPECT_NE(std::find(std::begin(fourGroup.nCardIDs), std::end(fourGroup.nCardIDs), 27),
              std::end(fourGroup.nCardIDs));
}

TEST_F(MrVtRules, ValidateThrowChecksInOrder)
{
    ScriptTable table;
    table.DealFixed(0, KeptCards());
    // With the kept order and banker 0, chair c holds entries c', the chair of entry k being -k mod 5.
    table.StartPlay(kModeHiddenSolo);
    const int emperor = table.GetEmperorChair();
    const std::vector<std::int32_t> hand = table.Hand(emperor);
    // Two cards of one order in the emperor's hand, and one of another.
    std::int32_t a = -1;
    std::int32_t b = -1;
    std::int32_t other = -1;
    for (int x : hand) {
        for (int y : hand) {
            if (x < y && table.CardOrder(x, 1) == table.CardOrder(y, 1) && a < 0) {
                a = x;
                b = y;
            }
        }
    }
    for (int x : hand) {
        if (table.CardOrder(x, 1) != table.CardOrder(a, 1)) {
            other = x;
        }
    }
    ASSERT_GE(a, 0);
    ASSERT_GE(other, 0);
    const int elsewhere = table.Hand((emperor + 1) % 5)[0];
    std::vector<std::int32_t> many(41, a);

    struct Case {
        const char* name;
        int chair;
        std::vector<std::int32_t> ids;
        int check;
    };
    const Case cases[] = {
        {"41 cards", emperor, many, 1},
        {"not the current chair", (emperor + 1) % 5, {elsewhere}, 3},
        {"a card of another chair", emperor, {a, elsewhere}, 5},
        {"a count that leaves a place empty", emperor, {a, -1}, 6},
        {"an id twice", emperor, {a, a}, 7},
        {"two orders", emperor, {a, other}, 8},
        {"a valid pair", emperor, {a, b}, 0},
    };
    for (const Case& c : cases) {
        ThrowRecord record;
        record.nChairNO = c.chair;
        record.unite.nType = UT_PAIR;
        record.unite.nBeatMask = UT_PAIR;
        record.unite.nCardCount = static_cast<int>(c.ids.size());
        std::copy(c.ids.begin(), c.ids.begin() + std::min<std::size_t>(c.ids.size(), 64), record.unite.nCardIDs);
        EXPECT_EQ(table.CheckThrow(record), c.check) << c.name;
    }
    // Not the record's type: the pair bit missing.
    ThrowRecord single;
    single.nChairNO = emperor;
    single.unite.nType = UT_SINGLE;
    single.unite.nCardCount = 1;
    single.unite.nCardIDs[0] = a;
    EXPECT_EQ(table.CheckThrow(single), 8);

    // Check 2 before check 3, check 4 for a current chair that is none.
    table.SetStatus(TS_PLAYING);
    EXPECT_EQ(table.Throw(emperor, {a, b}), 2);
    table.EnterThrowState();
    table.SetCurrentChair(-1);
    EXPECT_EQ(table.Throw(-1, {a}), 4);

    // The pair goes down; the same cards again are no longer in the hand.
    table.SetTurn(emperor, 20);
    ASSERT_EQ(table.Throw(emperor, {a, b}), 0);
    EXPECT_EQ(table.GetTableRecord().play.nLastThrowChair, emperor);
    table.SetTurn(emperor, 20);
    EXPECT_EQ(table.Throw(emperor, {a, b}), 5);
    // A weaker or equal pair does not follow: check 9.
    const int next = (emperor + 4) % 5;
    table.SetTurn(next, 20);
    const std::vector<std::int32_t> nextHand = table.Hand(next);
    for (int x : nextHand) {
        for (int y : nextHand) {
            if (x < y && table.CardOrder(x, 1) == table.CardOrder(y, 1)) {
                const int expected = table.CardOrder(x, 1) > table.CardOrder(a, 1) ? 0 : 9;
                ThrowRecord probe;
                probe.nChairNO = next;
                probe.unite.nType = UT_PAIR;
                probe.unite.nBeatMask = UT_PAIR;
                probe.unite.nCardCount = 2;
                probe.unite.nCardIDs[0] = x;
                probe.unite.nCardIDs[1] = y;
                EXPECT_EQ(table.CheckThrow(probe), expected) << x << " " << y;
            }
        }
    }
}

TEST_F(MrVtRules, KeptCardsOfTheSecondDeckAreValidInThrows)
{
    ScriptTable table;
    std::array<std::vector<std::int32_t>, 5> hands;
    std::vector<std::int32_t> rest = KeptCards();
    // Chair 0 gets the two small jokers 52 and 106 and the "K"s 11 and 104.
    for (int id : {52, 106, 11, 104}) {
        hands[0].push_back(id);
        rest.erase(std::find(rest.begin(), rest.end(), id));
    }
    for (int chair = 0; chair < 5; ++chair) {
        while (hands[static_cast<std::size_t>(chair)].size() < 20) {
            hands[static_cast<std::size_t>(chair)].push_back(rest.back());
            rest.pop_back();
        }
    }
    table.DealHands(0, hands);
    table.StartPlay(kModeOpenSolo);
    table.SetTurn(0, 20);
    EXPECT_EQ(table.Throw(0, {11, 104}), 0); // a pair with id 104
    table.SetTurn(0, 20);
    EXPECT_EQ(table.Throw(0, {106, 52}), 0); // two small jokers follow, 106 among them
}

TEST_F(MrVtRules, CompareCardsOfTheGame)
{
    CMrVtTable table;
    const auto group = [](std::initializer_list<int> ids) {
        UniteRecord r;
        r.nType = UT_PAIR;
        r.nBeatMask = UT_PAIR;
        r.nCardCount = 0;
        for (int id : ids) {
            r.nCardIDs[r.nCardCount++] = id;
        }
        return r;
    };
    const UniteRecord fours = group({2, 15, 41});          // order 20
    const UniteRecord fives = group({3, 16, 29});          // order 4
    const UniteRecord kings = group({11, 24, 37});         // order 12
    const UniteRecord aces = group({12, 25, 38});          // order 13
    const UniteRecord twos = group({0, 13, 26});           // order 19
    const UniteRecord threeAndFours = group({27, 56, 69}); // order 20
    const UniteRecord pairOfFives = group({3, 16});
    const UniteRecord smallJokers = group({52, 106});
    const UniteRecord bigJokers = group({53, 107});
    struct Case {
        const char* name;
        const UniteRecord& previous;
        const UniteRecord& next;
        bool follows;
    };
    const Case cases[] = {
        {"5s after 4s", fours, fives, false},
        {"Ks after 5s", fives, kings, true},
        {"2s after As", aces, twos, true},
        {"3 and 4s after 2s", twos, threeAndFours, true},
        {"equal orders", fours, threeAndFours, false},
        {"fewer cards", fives, pairOfFives, false},
        {"more cards", pairOfFives, kings, false},
        {"big jokers after small", smallJokers, bigJokers, true},
        {"small after big", bigJokers, smallJokers, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.CompareCards(c.previous, c.next), c.follows) << c.name;
    }
    UniteRecord mixed = group({3, 11, 24});
    EXPECT_FALSE(table.CompareCards(fives, mixed));
    UniteRecord single = kings;
    single.nType = UT_SINGLE;
    single.nBeatMask = UT_SINGLE;
    EXPECT_FALSE(table.CompareCards(fives, single));
}

TEST_F(MrVtRules, GroupingAndTheBeatingSearch)
{
    CMrVtTable table;
    struct Case {
        const char* name;
        std::vector<std::int32_t> ids;
        bool group;
    };
    const Case cases[] = {
        {"two small jokers", {52, 106, -1}, true},
        {"a small and a big joker", {52, 53}, false},
        {"the 3 with the 4s", {27, 2, 95}, true},
        {"a 4 and a 5", {2, 3}, false},
        {"nothing", {-1, -1}, false},
        {"one card", {7}, true},
        {"an id past the game's", {132}, false},
    };
    for (const Case& c : cases) {
        UniteDetails details;
        EXPECT_EQ(table.GetUniteDetails(0, c.ids.data(), static_cast<int>(c.ids.size()), details, UT_PAIR), c.group)
            << c.name;
        if (c.group) {
            EXPECT_EQ(details.records[0].nType, UT_PAIR);
            EXPECT_EQ(details.records[0].nKey, table.CardOrder(c.ids[0], 1));
        }
    }
    UniteDetails none;
    const std::int32_t pair[] = {3, 16};
    EXPECT_FALSE(table.GetUniteDetails(0, pair, 2, none, UT_SINGLE));

    // Against a pair of "5"s: first the orders with exactly two cards, then those with more.
    const std::vector<std::int32_t> hand = {4,  17, 30, // three "6"s (order 5)
                                            8,  21,     // two "10"s (order 9)
                                            0,  13,     // two "2"s (order 19)
                                            52, 53, 3}; // jokers and a "5"
    UniteRecord previous;
    previous.nType = UT_PAIR;
    previous.nBeatMask = UT_PAIR;
    previous.nCardCount = 2;
    previous.nCardIDs[0] = 29;
    previous.nCardIDs[1] = 42;
    previous.nKey = 4;
    const int n = static_cast<int>(hand.size());
    UniteRecord found;
    std::vector<int> orders;
    int stepPast = 0;
    while (table.SearchGroup(hand.data(), n, &previous, stepPast, found)) {
        orders.push_back(found.nKey);
        EXPECT_EQ(found.nCardCount, 2);
        stepPast = found.nKey;
    }
    EXPECT_EQ(orders, (std::vector<int>{9, 19, 5}));
    ASSERT_TRUE(table.SearchGroup(hand.data(), n, &previous, 0, found));
    EXPECT_EQ(found.nCardIDs[0], 8);
    EXPECT_EQ(found.nCardIDs[1], 21);
    // After a big joker nothing follows; a previous record of mixed orders neither.
    previous.nCardIDs[0] = 53;
    previous.nCardIDs[1] = 107;
    EXPECT_FALSE(table.SearchGroup(hand.data(), n, &previous, 0, found));
    previous.nCardIDs[0] = 3;
    previous.nCardIDs[1] = 4;
    EXPECT_FALSE(table.SearchGroup(hand.data(), n, &previous, 0, found));
}

TEST_F(MrVtRules, EndTestOfEachMode)
{
    struct Case {
        const char* name;
        int mode;
        int emperor;
        int guard;
        std::array<int, 5> finished;
        bool ends;
    };
    const Case cases[] = {
        {"open guard: both roles out", kModeOpenGuard, 0, 1, {1, 1, 0, 0, 0}, true},
        {"open guard: the emperor alone out", kModeOpenGuard, 0, 1, {1, 0, 0, 0, 0}, false},
        {"hidden guard: the three rebels out", kModeHiddenGuard, 0, 1, {0, 0, 1, 1, 1}, true},
        {"hidden guard: two rebels out", kModeHiddenGuard, 0, 1, {0, 0, 1, 1, 0}, false},
        {"open solo: the emperor out", kModeOpenSolo, 2, 2, {0, 0, 1, 0, 0}, true},
        {"open solo: the four others out", kModeOpenSolo, 2, 2, {1, 1, 0, 1, 1}, true},
        {"hidden solo: three others out", kModeHiddenSolo, 2, 2, {1, 1, 0, 1, 0}, false},
        {"solo mode with a separate guard: rebels out", kModeHiddenSolo, 0, 1, {0, 0, 1, 1, 1}, false},
        {"solo mode with a separate guard: the guard out", kModeOpenSolo, 0, 1, {0, 1, 0, 0, 0}, false},
        {"no mode: the emperor out", kModeNone, 3, 1, {0, 0, 0, 1, 0}, true},
    };
    for (const Case& c : cases) {
        ScriptTable table;
        table.SetMode(c.mode);
        table.SetRoleChairs(c.emperor, c.guard);
        table.SetFinished(c.finished);
        std::array<int, 5> places{};
        int place = 0;
        for (int chair = 0; chair < 5; ++chair) {
            if (c.finished[static_cast<std::size_t>(chair)] != 0) {
                places[static_cast<std::size_t>(chair)] = ++place;
            }
        }
        table.SetPlaces(places);
        EXPECT_EQ(table.EndTest(), c.ends) << c.name;
        EXPECT_EQ(table.GetEndFlag(), 1) << c.name;
        EXPECT_EQ(table.IsGameOver(), c.ends) << c.name;
        if (c.ends) {
            // The chairs still playing get the places after the finished ones, in chair order.
            int next = place;
            for (int chair = 0; chair < 5; ++chair) {
                if (c.finished[static_cast<std::size_t>(chair)] == 0) {
                    EXPECT_EQ(table.GetPlace(chair), ++next) << c.name << " chair " << chair;
                }
            }
        }
    }
}

TEST_F(MrVtRules, ScoringTables)
{
    struct Case {
        int mode;
        int emperor;
        int guard;
        std::array<int, 5> places;
        std::array<int, 5> scores;
    };
    const Case cases[] = {
        // 明保: emperor 0, guard 1; s = 3, 2, 1, 0, -1, -2, -3.
        {1, 0, 1, {1, 2, 3, 4, 5}, {6, 6, -4, -4, -4}},
        {1, 0, 1, {1, 3, 2, 4, 5}, {3, 3, -2, -2, -2}},
        {1, 0, 1, {1, 4, 2, 3, 5}, {3, 3, -2, -2, -2}},
        {1, 0, 1, {1, 5, 2, 3, 4}, {0, 0, 0, 0, 0}},
        {1, 0, 1, {2, 5, 1, 3, 4}, {-3, -3, 2, 2, 2}},
        {1, 0, 1, {3, 5, 1, 2, 4}, {-3, -3, 2, 2, 2}},
        {1, 0, 1, {4, 5, 1, 2, 3}, {-6, -6, 4, 4, 4}},
        // 暗保.
        {2, 0, 1, {1, 2, 3, 4, 5}, {4, 2, -2, -2, -2}},
        {2, 0, 1, {2, 3, 1, 4, 5}, {2, 1, -1, -1, -1}},
        {2, 0, 1, {3, 2, 1, 4, 5}, {2, 1, -1, -1, -1}},
        {2, 0, 1, {3, 3, 1, 2, 5}, {0, 0, 0, 0, 0}},
        {2, 0, 1, {4, 3, 1, 2, 5}, {-2, -1, 1, 1, 1}},
        {2, 0, 1, {3, 5, 1, 2, 4}, {-2, -1, 1, 1, 1}},
        {2, 0, 1, {5, 4, 1, 2, 3}, {-4, -2, 2, 2, 2}},
        // 明独 and 暗独: only the emperor's place counts.
        {3, 2, 2, {2, 3, 1, 4, 5}, {-8, -8, 32, -8, -8}},
        {3, 2, 2, {1, 3, 2, 4, 5}, {-4, -4, 16, -4, -4}},
        {3, 2, 2, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}},
        {3, 2, 2, {1, 2, 4, 3, 5}, {4, 4, -16, 4, 4}},
        {3, 2, 2, {1, 2, 5, 3, 4}, {8, 8, -32, 8, 8}},
        {4, 2, 2, {2, 3, 1, 4, 5}, {-4, -4, 16, -4, -4}},
        {4, 2, 2, {1, 3, 2, 4, 5}, {-2, -2, 8, -2, -2}},
        {4, 2, 2, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}},
        {4, 2, 2, {1, 2, 4, 3, 5}, {2, 2, -8, 2, 2}},
        {4, 2, 2, {1, 2, 5, 3, 4}, {4, 4, -16, 4, 4}},
        // A solo mode with a separate guard: the guard scores as everyone else.
        {4, 0, 1, {1, 2, 3, 4, 5}, {16, -4, -4, -4, -4}},
    };
    for (const Case& c : cases) {
        ScriptTable table;
        table.SetMode(c.mode);
        table.SetRoleChairs(c.emperor, c.guard);
        table.SetPlaces(c.places);
        std::int32_t points[8] = {};
        table.CalcScores({}, points);
        for (int chair = 0; chair < 5; ++chair) {
            EXPECT_EQ(points[chair], c.scores[static_cast<std::size_t>(chair)])
                << "mode " << c.mode << " chair " << chair << " places " << c.places[0] << c.places[1] << c.places[2]
                << c.places[3] << c.places[4];
        }
    }
}

TEST_F(MrVtRules, BonusWinFlagsAndTheZeroSumGuard)
{
    ScriptTable table;
    table.SetMode(kModeOpenGuard);
    table.SetRoleChairs(0, 1);
    table.SetPlaces({1, 4, 2, 3, 5}); // s = 2 - 1 = 1
    table.SetBonus({3, 0, 1, 0, 0});
    std::vector<std::uint8_t> bytes(ResultRecord::kBytes, 0);
    std::int32_t points[8] = {};
    table.CalcScores(bytes, points);
    // 3, 3, -2, -2, -2, then 4 x own bonus minus the others'.
    const int expected[5] = {3 + 12 - 1, 3 - 4, -2 + 4 - 3, -2 - 4, -2 - 4};
    int sum = 0;
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(points[c], expected[c]) << c;
        sum += points[c];
    }
    EXPECT_EQ(sum, 0);
    const ResultRecord r = ResultRecord::Read(bytes.data());
    EXPECT_EQ(r.nWinFlags[0], 1);
    EXPECT_EQ(r.nWinFlags[1], 1); // won by the mode, though the bonus takes it below zero
    EXPECT_EQ(r.nWinFlags[2], 2);
    EXPECT_EQ(r.nRoleKinds[0], 5);
    EXPECT_EQ(r.nRoleKinds[1], kModeOpenGuard);
    EXPECT_EQ(r.nRoleKinds[2], 0);
    EXPECT_EQ(r.nEndFlag, -1);

    // A score of 0 before the bonus is an even game for that chair, whatever the bonus.
    table.SetPlaces({1, 5, 2, 3, 4}); // s = 0
    table.CalcScores(bytes, points);
    EXPECT_EQ(ResultRecord::Read(bytes.data()).nWinFlags[0], 0);
    EXPECT_EQ(points[0], 11);

    // One chair with both cards in a guard mode: the sums leave the tables and the zero-sum guard
    // clears every score.
    table.SetRoleChairs(2, 2);
    table.SetBonus({0, 0, 0, 0, 0});
    table.SetPlaces({2, 3, 1, 4, 5});
    table.CalcScores(bytes, points);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(points[c], 0);
    }
    EXPECT_EQ(ResultRecord::Read(bytes.data()).nRoleKinds[2], kModeOpenGuard);
    EXPECT_EQ(table.GetBonusSettlement(0, 1, 5), 0);
}

TEST_F(MrVtRules, SettingsFileAndItsDefaults)
{
    {
        CMrVtTable table;
        EXPECT_EQ(table.GetMingAnWait(), 10);
        EXPECT_EQ(table.GetLeastBout(), 0);
        table.StartHand();
        EXPECT_EQ(table.GetThrowWait(), 20);
        EXPECT_EQ(table.GetTableRecord().play.clocks[3].nSecondsPerThrow, 20);
    }
    WriteSettings("[TimeSet]\nThrowWait=15\nMingAnWait=7\n[leastbout]\n-1=3\n[basescore]\n-1=9\n");
    ScriptTable table;
    EXPECT_EQ(table.GetMingAnWait(), 7);
    EXPECT_EQ(table.GetLeastBout(), 3);
    table.DealFixed(0, KeptCards());
    EXPECT_EQ(table.GetThrowWait(), 15);
    EXPECT_EQ(table.GetTableRecord().play.clocks[0].nSecondsPerThrow, 15);
    // Below the least bouts the table counts as playing and the turn stays.
    table.SetBout(2);
    EXPECT_TRUE(table.IsStateBit0Set());
    EXPECT_FALSE(table.IsStateBit0Clear() && table.IsFirstBout());
    table.SetCurrentChair(1);
    clock.Advance(60000);
    EXPECT_EQ(table.CheckTurnTimeout(3, 5), 3);
    table.SetBout(3);
    EXPECT_FALSE(table.IsStateBit0Set());
    EXPECT_EQ(table.CheckTurnTimeout(3, 5), 1);
    // The result's base score comes from the setting.
    std::vector<std::uint8_t> bytes(ResultRecord::kBytes, 0);
    table.FillStartBase(bytes);
    EXPECT_EQ(ResultRecord::Read(bytes.data()).nBaseScore, 9);
}

TEST_F(MrVtRules, ChairWalksEndWhenNoChairHoldsCards)
{
    ScriptTable table;
    table.EnterThrowState();
    table.SetTurn(2, 20);
    // No deal: no chair holds a card; the turn steps stop after one round.
    ThrowRecord record;
    record.nChairNO = 2;
    EXPECT_EQ(table.AfterThrow(record), 0);
    EXPECT_GE(record.nNextChair, 0);
    PassRecord pass;
    pass.nChairNO = table.GetCurrentChair();
    ASSERT_TRUE(table.ValidatePass(pass));
    EXPECT_EQ(table.ApplyPass(pass), 0);
    EXPECT_EQ(pass.nTrickOver, 0);
    pass.nChairNO = 9;
    EXPECT_FALSE(table.ValidatePass(pass));
    EXPECT_EQ(table.GetPartnerChair(2), -1);
}

} // namespace
