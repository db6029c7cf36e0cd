/*
 * Derives a card's value, suit, rank, points and order from its id by stateless arithmetic. Points
 * and card order go through the value, and the set at the end bundles all six for a table.
 */
#include "cardgame/CardFunctions.h"

int GetCardValue(int id, int flags)
{
    (void)flags;
    if (id < 0) {
        return 0;
    }
    // Folds the decks together: id 114 gives 6, hence value 7 and suit 0, just like id 6.
    const int card = id % kCardsPerDeck;
    if (card == 52) {
        return kSmallJokerValue;
    }
    if (card == 53) {
        return kBigJokerValue;
    }
    return card % 13 + 1;
}

int GetCardSuit(int id, int flags)
{
    (void)flags;
    if (id < 0) {
        return 0;
    }
    const int card = id % kCardsPerDeck;
    return card >= 52 ? kJokerSuit : card / 13;
}

int GetCardRank(int id, int flags)
{
    (void)flags;
    return id < 0 ? 0 : id % kCardsPerDeck % 13 + 1;
}

int GetCardPoints(int id, int flags)
{
    const int value = GetCardValue(id, flags);
    if (value == 4) {
        return 5;
    }
    return value == 9 || value == 12 ? 10 : 0;
}

int GetValueOrder(int value, int level, int flags)
{
    (void)flags;
    if (value == kSmallJokerValue) {
        return 21;
    }
    if (value == kBigJokerValue) {
        return 22;
    }
    // At 20 the level value passes every suited value (at most 13) but stays below the jokers,
    // which were handled first.
    return value == level ? 20 : value;
}

int GetCardOrder(int id, int level, int flags)
{
    return GetValueOrder(GetCardValue(id, flags), level, flags);
}

const CardFunctionSet kCardLayerFunctions = {GetCardValue,  GetCardSuit,  GetCardRank,
                                             GetCardPoints, GetCardOrder, GetValueOrder};
