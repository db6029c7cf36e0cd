/*
 * Checks the card functions against fixed answers, first from card ids to value, suit, rank and
 * points, then for the order at given levels. The last test gives one CCardTable a function set
 * that ranks values backwards and another the card layer's own, so a set shared between tables
 * would show up.
 */
#include <gtest/gtest.h>

#include "cardgame/CCardTable.h"
#include "cardgame/CardFunctions.h"

namespace {

TEST(CardFunctions, ValuesSuitsRanksAndPoints)
{
    struct Case {
        int id;
        int value;
        int suit;
        int rank;
        int points;
    };
    // Ids run in blocks of 54 per deck: four suits of 13, then two jokers. So 40 = 3 * 13 + 1 is
    // value 2 of suit 3, and 215 = 3 * 54 + 53 is the second joker of the fourth deck.
    const Case cases[] = {
        {0, 1, 0, 1, 0},  {12, 13, 0, 13, 0},  {13, 1, 1, 1, 0},   {40, 2, 3, 2, 0},   {3, 4, 0, 4, 5},
        {8, 9, 0, 9, 10}, {11, 12, 0, 12, 10}, {51, 13, 3, 13, 0}, {52, 14, 5, 1, 0},  {53, 15, 5, 2, 0},
        {54, 1, 0, 1, 0}, {106, 14, 5, 1, 0},  {107, 15, 5, 2, 0}, {215, 15, 5, 2, 0}, {-1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetCardValue(c.id), c.value) << c.id;
        EXPECT_EQ(GetCardSuit(c.id), c.suit) << c.id;
        EXPECT_EQ(GetCardRank(c.id), c.rank) << c.id;
        EXPECT_EQ(GetCardPoints(c.id), c.points) << c.id;
    }
}

TEST(CardFunctions, CardLayerOrder)
{
    EXPECT_EQ(GetCardOrder(0, 0, 0), 1);   // a "2" at level 0
    EXPECT_EQ(GetCardOrder(52, 0, 0), 21); // small joker
    EXPECT_EQ(GetCardOrder(107, 0, 0), 22);
    EXPECT_EQ(GetValueOrder(5, 5, 0), 20); // the level value
    EXPECT_EQ(GetValueOrder(5, -1, 0), 5); // level -1 maps nothing
}

// A set that turns the order of values upside down.
int ReversedOrder(int value, int level, int flags)
{
    (void)level;
    (void)flags;
    return 30 - value;
}

int ReversedCardOrder(int id, int level, int flags)
{
    return ReversedOrder(GetCardValue(id), level, flags);
}

TEST(CardFunctions, EachTableKeepsItsOwnSet)
{
    const CardFunctionSet reversed = {GetCardValue,  GetCardSuit,       GetCardRank,
                                      GetCardPoints, ReversedCardOrder, ReversedOrder};
    CardTableConfig config;
    config.totalCards = 108;
    config.decks = 2;
    CCardTable game(-1, -1, 1, 5, 0, 0, 3, config, reversed);
    // Card 0 has value 1, so the reversed set gives 30 - 1 = 29.
    EXPECT_EQ(game.CardOrder(0, 0), 29);
    {
        // A scratch table built later with the card layer's set leaves the first table's order alone.
        CCardTable scratch(-1, -1, 1, 8, 0, 0, 3, config, kCardLayerFunctions);
        EXPECT_EQ(scratch.CardOrder(0, 0), 1);
        EXPECT_EQ(game.CardOrder(0, 0), 29);
    }
    EXPECT_EQ(game.CardOrder(0, 0), 29);
    EXPECT_EQ(game.ValueOrder(14, 0), 16);
}

} // namespace
