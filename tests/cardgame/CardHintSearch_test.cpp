#include <gtest/gtest.h>

#include <vector>

#include "cardgame/CardHintSearch.h"

namespace {

// Ids of cards of these values (first deck first, suits in turn).
std::vector<std::int32_t> Cards(std::initializer_list<int> values)
{
    std::vector<std::int32_t> ids;
    int next[16] = {};
    for (int v : values) {
        const int k = next[v]++;
        ids.push_back(v >= 14 ? 54 * k + (v == 14 ? 52 : 53) : 54 * (k / 4) + 13 * (k % 4) + v - 1);
    }
    return ids;
}

std::vector<int> Walk(const std::vector<std::int32_t>& hand, UniteRecord previous, int mask)
{
    std::vector<int> keys;
    std::int32_t out[64];
    UniteRecord result;
    while (SearchHintA(hand.data(), static_cast<int>(hand.size()), out, 64, previous, result, mask, 0) == 1) {
        keys.push_back(result.nKey);
        previous = result;
        if (keys.size() > 100) {
            break;
        }
    }
    return keys;
}

TEST(CardHintSearch, WalksOneTypeFromTheWeakestUp)
{
    const std::vector<std::int32_t> hand = Cards({3, 3, 7, 7, 7, 9, 9, 12});
    UniteRecord none;
    none.Clear();
    EXPECT_EQ(Walk(hand, none, UT_PAIR), (std::vector<int>{3, 7, 9}));
    EXPECT_EQ(Walk(hand, none, UT_SINGLE), (std::vector<int>{3, 7, 9, 12}));
}

TEST(CardHintSearch, ABombBeatsAPairWhateverTheValues)
{
    const std::vector<std::int32_t> hand = Cards({2, 2, 2, 2, 5, 13, 13});
    UniteRecord pair;
    pair.nType = UT_PAIR;
    pair.nBeatMask = UT_PAIR;
    pair.nKey = 12; // a pair of "K"
    pair.nCardCount = 2;
    std::int32_t out[64];
    UniteRecord result;
    ASSERT_EQ(SearchHintA(hand.data(), static_cast<int>(hand.size()), out, 64, pair, result, kFullUniteMask, 0), 1);
    EXPECT_EQ(result.nType, UT_PAIR);
    EXPECT_EQ(result.nKey, 13);
    // Past the pairs the bomb of "3"s is offered, although its key is below the pair's.
    ASSERT_EQ(SearchHintA(hand.data(), static_cast<int>(hand.size()), out, 64, result, result, UT_BOMB, 0), 1);
    EXPECT_EQ(result.nType, UT_BOMB);
    EXPECT_EQ(result.nKey, 2);
    EXPECT_EQ(out[0], 1);
    // A straight flush or a big bomb only answers a free lead.
    EXPECT_EQ(SearchHintA(hand.data(), static_cast<int>(hand.size()), out, 64, pair, result, UT_BIG_BOMB, 0), 0);
    EXPECT_EQ(result, pair);
}

TEST(CardHintSearch, RunsKeepTheirLength)
{
    const std::vector<std::int32_t> hand = Cards({3, 3, 4, 4, 5, 5, 6, 6});
    UniteRecord none;
    none.Clear();
    // From nothing the shortest run comes first, and the walk stays at that length.
    EXPECT_EQ(Walk(hand, none, UT_PAIR_STRAIGHT), (std::vector<int>{2003, 2004, 2005}));
    UniteRecord three;
    three.nType = UT_PAIR_STRAIGHT;
    three.nBeatMask = UT_PAIR_STRAIGHT;
    three.nKey = 3002;
    three.nCardCount = 6;
    EXPECT_EQ(Walk(hand, three, UT_PAIR_STRAIGHT), (std::vector<int>{3003, 3004}));
}

} // namespace
