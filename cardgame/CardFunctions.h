// Card ids and the card functions. A card is an int id; -1 means no card and fills the free places
// of every id list. With D decks the ids run from 0 to 54 x D - 1 and the physical card is id mod
// 54: 0-51 the suited cards (suit (id mod 54) / 13, value (id mod 54) mod 13 + 1 counted from the
// "2"), 52 the small and 53 the big joker.
//
// What an id means is asked through a set of six functions that each card table holds (a game gives
// its own set where its order of values differs), so a table built for a scratch job never changes
// the order another table sees. Every order of a card is the set's value order of its value.
// Free functions without state; any thread.
#pragma once

constexpr int kNoCard = -1;
constexpr int kCardsPerDeck = 54;
constexpr int kIdListSize = 64;      // the length of an id list
constexpr int kValueCountSlots = 16; // value counts are indexed by value 1-15
constexpr int kSmallJokerValue = 14;
constexpr int kBigJokerValue = 15;
constexpr int kJokerSuit = 5;

// The six functions of a set, in the order a card table takes them. Each is a plain function of its
// arguments; the second int of the first four is ignored.
struct CardFunctionSet {
    int (*value)(int id, int flags);
    int (*suit)(int id, int flags);
    int (*rank)(int id, int flags);
    int (*points)(int id, int flags);
    int (*cardOrder)(int id, int level, int flags);
    int (*valueOrder)(int value, int level, int flags);
};

// 1 ("2") to 13 ("A"), 14 small joker, 15 big joker; 0 for a negative id.
int GetCardValue(int id, int flags = 0);
// 0 "方块", 1 "梅花", 2 "红桃", 3 "黑桃", 5 for the jokers; 0 for a negative id.
int GetCardSuit(int id, int flags = 0);
// (id mod 54) mod 13 + 1 for every card, the jokers included; 0 for a negative id.
int GetCardRank(int id, int flags = 0);
// 5 for the "5", 10 for the "10" and the "K", else 0.
int GetCardPoints(int id, int flags = 0);
// The card layer's value order: the jokers 21 and 22, the level value 20, every other value itself.
int GetValueOrder(int value, int level, int flags);
// The card layer's value order of the card's value.
int GetCardOrder(int id, int level, int flags);

// The card layer's own set.
extern const CardFunctionSet kCardLayerFunctions;
